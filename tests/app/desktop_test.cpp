// The program's windows on a real display, the same test on an X server (xvfb-run) and on a
// headless Wayland compositor (weston-run.sh): the frameless window comes up, a clip plays in
// its preview panel with the clip's own picture (against ffmpeg's decoding of the same
// frame), and a DVD title plays in the trimming window's panel.
#include "app/converterapp.h"
#include "core/joblist.h"
#include "preview/previewengine.h"
#include "preview/previewplayback.h"
#include "shell/skin/imagebutton.h"
#include "shell/skin/skinengine.h"
#include "shell/widgets/dvdcutterwindow.h"
#include "shell/widgets/mainwindow.h"

#include "support/pictures.h"
#include "support/testenv.h"
#include "support/windowtesting.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

bool onRealDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
}

// Pixels of a widget's picture that are not black: a picture is on it.
int litPixels(QWidget *area)
{
    const QImage shot = area->grab().toImage();
    int lit = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            lit += qGray(shot.pixel(x, y)) > 40 ? 1 : 0;
    return lit;
}

void clickObject(skin::SkinnedWindow *window, const QString &name)
{
    skin::SkinObject *o = window->FindObject(name);
    ASSERT_NE(o, nullptr) << name.toStdString();
    QTest::mouseClick(window, Qt::LeftButton, {}, o->rect().center());
}

} // namespace

TEST(Desktop, TheWindowComesUpAndItsPreviewShowsTheClip)
{
    ASSERT_TRUE(onRealDisplay()) << QGuiApplication::platformName().toStdString();
    QTemporaryDir config;
    ConverterApp app(QStringLiteral("marlo-video-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    const std::string clip = (testenv::fixtureDir() + QStringLiteral("/clips/clip.mkv")).toStdString();
    dropOnWindow(w, {QString::fromStdString(clip)});
    waitFor([&] { return app.jobs().rowCount() == 1 && !app.importer().importing(); });
    ASSERT_EQ(app.jobs().rowCount(), 1);
    QWidget *panel = w.control(QStringLiteral("pl_play"));
    ASSERT_NE(panel, nullptr);

    PreviewPlayback &playback = app.playback();
    QTest::mouseClick(w.button(QStringLiteral("bt_play")), Qt::LeftButton); // returns at once
    ASSERT_TRUE(waitFor([&] {
        return playback.previewPlaying() &&
               w.objectText(QStringLiteral("play_time")) == QStringLiteral("00:00:01");
    }));
    // The program's own pause; then the paused picture is what the panel shows.
    playback.togglePause();
    ASSERT_TRUE(waitFor([&] { return app.previewEngine().isPaused(); }));
    waitFor([] { return false; }, 300);
    const double time = app.previewEngine().currentTime().value_or(-1);
    ASSERT_GT(time, 0.5);
    const QImage shown = panel->grab().toImage();
    ASSERT_EQ(shown.size(), panel->size());

    // The 4:3 clip is fitted into the panel with bars; its picture, a little inside its
    // edges, is ffmpeg's frame at that time.
    const QRect area = pictures::fitted(QSize(320, 240), panel->size());
    const QImage reference = pictures::referenceFrame(clip, time, area.size());
    ASSERT_FALSE(reference.isNull());
    const QRect inner = QRect(QPoint(), area.size()).adjusted(3, 3, -3, -3);
    const double off =
        pictures::difference(shown.copy(inner.translated(area.topLeft())), reference.copy(inner));
    EXPECT_LT(off, 14.0);
    EXPECT_GT(pictures::difference(shown.copy(inner.translated(area.topLeft())).mirrored(),
                                   reference.copy(inner)),
              2 * 14.0);

    playback.stopPreview();
    ASSERT_TRUE(waitFor([&] { return !playback.inPlay(); }));
    EXPECT_EQ(app.jobs().status(0), QStringLiteral("Stop"));
    w.close();
}

TEST(Desktop, ATitlePlaysInTheTrimmingWindow)
{
    ASSERT_TRUE(onRealDisplay());
    QTemporaryDir config;
    ConverterApp app(QStringLiteral("marlo-dvd-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    dropOnWindow(w, {testenv::fixtureDir() + QStringLiteral("/dvd")});
    ASSERT_EQ(app.jobs().rowCount(), 2);

    DvdCutterWindow &cutter = app.cutterWindow();
    skin::SkinnedWindow *face = w.skinEngine().SkinnedWindowOf(&cutter);
    const auto cutTime = [&] { return w.objectText(QStringLiteral("cut_play_time")); };
    int lit = 0;
    Script script({
        {[&] { return cutter.isVisible() && QTest::qWaitForWindowExposed(&cutter); },
         [&] { clickObject(face, QStringLiteral("play")); }},
        {[&] { return cutTime() == QStringLiteral("00:00:02"); },
         [&] {
             lit = litPixels(cutter.previewPanel());
             clickObject(face, QStringLiteral("cutclose"));
         }},
    });
    // Whatever happens, the modal window does not outlive the test.
    QTimer::singleShot(40000, &cutter, [&] {
        ADD_FAILURE() << "the script stopped at step " << script.reached() << ", time shown "
                      << cutTime().toStdString();
        app.playback().stopPreview();
        cutter.reject();
    });
    QTest::mouseClick(w.button(QStringLiteral("bt_cut")), Qt::LeftButton); // the modal window
    waitFor([&] { return script.done(); }, 30000);
    ASSERT_TRUE(script.done()) << script.reached();
    waitFor([&] { return !cutter.isVisible(); });
    EXPECT_FALSE(cutter.isVisible());
    EXPECT_GT(lit, 20) << "the title's picture is on the trimming window's panel";
    w.close();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
