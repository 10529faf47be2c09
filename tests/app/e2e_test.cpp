// The whole program on a real X server: two generated clips are added through Add
// Files and its file dialog, converted with the information panel live, and end
// with "Finish" in both rows. Screenshots of the screen go into the build tree.
#include "app/converterapp.h"
#include "shell/skin/imagebutton.h"
#include "shell/skin/skinengine.h"
#include "shell/widgets/joblistview.h"
#include "shell/widgets/mainwindow.h"
#include "shell/widgets/pickerpanels.h"

#include "preview/previewplayback.h"
#include "shell/widgets/dvdcutterwindow.h"
#include "shell/widgets/folderdialog.h"

#include "support/testenv.h"
#include "support/windowtesting.h"
#include "tools/toolsupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// Key by key; letters beyond ASCII arrive as the text of their key event.
void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, char(c.unicode()));
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void screenshot(MainWindow &w, const char *name)
{
    QApplication::processEvents();
    const QString folder = testenv::programDir() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    // What the X server shows: the window as it was painted on screen.
    const QPixmap shot = w.screen()->grabWindow(w.winId());
    EXPECT_FALSE(shot.isNull());
    shot.save(folder + QStringLiteral("/e2e-") + QString::fromLatin1(name) +
              QStringLiteral(".png"));
}

// The X pointer goes to the middle of a control, as a person moves it, until the
// window has seen it get there.
void pointAt(QWidget *control, const std::function<bool()> &arrived)
{
    ASSERT_NE(control, nullptr);
    const QPoint target = control->mapToGlobal(control->rect().center());
    for (int attempt = 0; attempt < 5 && !arrived(); ++attempt) {
        QCursor::setPos(control->screen(), target);
        if (waitFor(arrived, 1000))
            break;
        QTest::mouseMove(control, control->rect().center());
        waitFor(arrived, 200);
    }
    ASSERT_TRUE(arrived()) << control->objectName().toStdString();
}

// A click on the skin's "profiles" object, the current profile's card.
void openPicker(MainWindow &w)
{
    skin::SkinObject *profiles = w.skinned()->FindObject(QStringLiteral("profiles"));
    ASSERT_NE(profiles, nullptr);
    QTest::mouseClick(w.skinned(), Qt::LeftButton, {}, profiles->rect().center());
    QApplication::processEvents();
}

} // namespace

TEST(EndToEnd, TwoClipsAreAddedThroughTheDialogAndConverted)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir config, sources, output;
    // Names a person might have: blanks and letters beyond ASCII.
    const QString clips = testenv::fixtureDir() + QStringLiteral("/clips/");
    ASSERT_TRUE(QFile::copy(clips + QStringLiteral("clip.avi"),
                            sources.filePath(QStringLiteral("first clip.avi"))));
    ASSERT_TRUE(QFile::copy(clips + QStringLiteral("clip.mp4"),
                            sources.filePath(QStringLiteral("zweiter Clip ü.mp4"))));

    ConverterApp app(QStringLiteral("marlo-video-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.setText(output.path());
    screenshot(w, "idle");

    // Add Files: the real file dialog, answered by typing as a person would.
    bool answered = false;
    QTimer::singleShot(300, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->setDirectory(sources.path());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return;
        name->setFocus();
        typeText(name, QStringLiteral("\"first clip.avi\" \"zweiter Clip ü.mp4\""));
        QTest::keyClick(name, Qt::Key_Return);
        answered = true;
    });
    skin::ImageButton *add = w.button(QStringLiteral("bt_dvdopen"));
    ASSERT_EQ(add->text(), QStringLiteral("Add Files"));
    QTest::mouseClick(add, Qt::LeftButton);
    // The dialog opens and the click returns; the choice arrives once it is answered.
    waitFor([&] { return answered; });
    ASSERT_TRUE(answered);
    QAbstractItemModel *model = w.jobListView()->model();
    waitFor([&] { return !app.importer().importing(); });
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_TRUE(w.jobListView()->isVisible());

    // The profile: the picker's video category, the MP4 sub-panel, its second button.
    PickerPanels &picker = w.pickerPanels();
    openPicker(w);
    ASSERT_TRUE(picker.panelVisible(QStringLiteral("pl_main")));
    pointAt(picker.category(1), [&] { return picker.category(1)->hovered(); });
    ASSERT_TRUE(picker.panelVisible(QStringLiteral("pl_video1")));
    screenshot(w, "picker-general");
    pointAt(picker.button(4), [&] { return picker.panelVisible(QStringLiteral("pl_mp4")); });
    pointAt(picker.button(119), [&] { return picker.button(119)->hovered(); });
    screenshot(w, "picker-subpanel");
    QTest::mouseClick(picker.button(119), Qt::LeftButton);
    EXPECT_FALSE(picker.panelVisible(QStringLiteral("pl_main")));
    EXPECT_EQ(app.profile().activeProfile, 119);
    EXPECT_EQ(w.objectText(QStringLiteral("profilestext")),
              QStringLiteral("MP4 - MPEG4 Video Normal(*.mp4)"));

    // Start, and watch the bar and the panel while the rows convert.
    QTest::mouseClick(w.button(QStringLiteral("bt_start")), Qt::LeftButton);
    ASSERT_TRUE(app.session().converting());
    int widest = 0;
    bool panelSeen = false, shotTaken = false;
    const bool ended = waitFor(
        [&] {
            if (app.session().converting()) {
                widest = std::max(widest, w.objectRect(QStringLiteral("convertpos")).width());
                if (w.objectShown(QStringLiteral("convertinfo")) &&
                    w.objectText(QStringLiteral("filesize")).endsWith(QStringLiteral(" KB")) &&
                    !w.objectText(QStringLiteral("usedtime")).isEmpty())
                    panelSeen = true;
                if (!shotTaken && widest > 0 && panelSeen) {
                    screenshot(w, "converting");
                    shotTaken = true;
                }
            }
            return !app.session().converting();
        },
        120000);
    ASSERT_TRUE(ended);
    EXPECT_GT(widest, 0);
    EXPECT_TRUE(panelSeen);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(model->index(row, 4).data().toString(), QStringLiteral("Finish")) << row;
    EXPECT_EQ(QDir(output.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files).size(), 2);
    EXPECT_FALSE(w.objectShown(QStringLiteral("convertinfo")));
    screenshot(w, "finished");
    w.close();
}

TEST(EndToEnd, ASinglePanelEditionShowsItsPanelAlone)
{
    QTemporaryDir config;
    ConverterApp app(QStringLiteral("marlo-ipod-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    openPicker(w);
    PickerPanels &picker = w.pickerPanels();
    ASSERT_TRUE(picker.panelVisible(QStringLiteral("pl_ipod")));
    EXPECT_FALSE(picker.panelVisible(QStringLiteral("pl_main")));
    pointAt(picker.button(29), [&] { return picker.button(29)->hovered(); });
    screenshot(w, "picker-ipod");
    QTest::mouseClick(picker.button(29), Qt::LeftButton);
    EXPECT_EQ(app.profile().activeProfile, 29);
    w.close();
}

namespace
{

// The one output of a run whose name starts with the given caption.
QString outputNamed(const QString &folder, const QString &name)
{
    const QStringList found = QDir(folder).entryList({name + QStringLiteral(".*")}, QDir::Files);
    return found.size() == 1 ? folder + QLatin1Char('/') + found.front() : QString();
}

// Starts the run with the Start button and waits for its end; the Status texts
// row `row` showed before the encoder's first report are collected.
void convertChecked(ConverterApp &app, MainWindow &w, int row, QStringList *before,
                    const char *shot = nullptr)
{
    QTest::mouseClick(w.button(QStringLiteral("bt_start")), Qt::LeftButton);
    ASSERT_TRUE(app.session().converting());
    bool shotTaken = shot == nullptr;
    waitFor(
        [&] {
            if (app.jobs().encoderLines(row).isEmpty() && before)
                before->append(app.jobs().status(row));
            if (!shotTaken && !app.jobs().encoderLines(row).isEmpty()) {
                screenshot(w, shot);
                shotTaken = true;
            }
            return !app.session().converting();
        },
        180000);
    ASSERT_FALSE(app.session().converting());
}

} // namespace

// The DVD edition on the generated test disc: Add DVD through the folder dialog lists
// its titles; a title converts with its second audio track and a late subtitle burnt
// in; the chapter view lists chapters and one of them converts alone.
TEST(EndToEnd, TheDvdEditionListsAndConvertsTitlesAndChapters)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir config, output;
    ConverterApp app(QStringLiteral("marlo-dvd-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.setText(output.path());
    JobList &jobs = app.jobs();

    // Add DVD: the folder dialog, answered with the disc's folder.
    const QString disc = testenv::fixtureDir() + QStringLiteral("/dvd");
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<FolderDialog *>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        answered = dialog->selectPath(disc);
        if (answered)
            QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("btn_ok")),
                              Qt::LeftButton);
    });
    answer.start(100);
    QTest::mouseClick(w.button(QStringLiteral("bt_dvdopen")), Qt::LeftButton);
    // The dialog opens and the click returns; the choice arrives once it is answered.
    waitFor([&] { return answered; });
    answer.stop();
    ASSERT_TRUE(answered);
    ASSERT_EQ(jobs.rowCount(), 2);
    EXPECT_EQ(jobs.caption(0), QStringLiteral("Title_01"));
    EXPECT_EQ(jobs.caption(1), QStringLiteral("Title_02"));
    EXPECT_EQ(jobs.cell(0, JobList::TimeColumn), QStringLiteral("00:00:15"));
    EXPECT_EQ(jobs.firstSelected(), 0) << "the longest title is selected";
    screenshot(w, "dvd-titles");

    // The first title with its second audio track, chosen in the list, and no subtitle.
    auto *audio = w.findChild<QComboBox *>(QStringLiteral("cb_audio"));
    auto *subtitles = w.findChild<QComboBox *>(QStringLiteral("cb_subtitle"));
    ASSERT_TRUE(audio && subtitles);
    EXPECT_EQ(jobs.convertInfos()[0].audioId, QStringLiteral("0x80"));
    audio->setFocus();
    QTest::keyClick(audio, Qt::Key_Down);
    EXPECT_EQ(jobs.convertInfos()[0].audioId, QStringLiteral("0xc0"));
    jobs.setChecked(1, false);
    QStringList before;
    convertChecked(app, w, 0, &before, "dvd-converting");
    ASSERT_EQ(jobs.status(0), QStringLiteral("Finish"))
        << jobs.encoderLines(0).join('\n').toStdString();
    const QString plain = outputNamed(output.path(), QStringLiteral("Title_01"));
    ASSERT_FALSE(plain.isEmpty());
    // Until the encoder reports, the Status cell shows only the pre-progress count.
    const QRegularExpression percent(QStringLiteral("^(\\d\\d\\.\\d\\d%|Status)$"));
    EXPECT_EQ(before.filter(percent).size(), before.size()) << before.join(' ').toStdString();

    // Again with the late French subtitle burnt in.
    subtitles->setFocus();
    QTest::keyClick(subtitles, Qt::Key_Down);
    QTest::keyClick(subtitles, Qt::Key_Down);
    EXPECT_EQ(jobs.convertInfos()[0].subtitleId, QStringLiteral("0x21"));
    convertChecked(app, w, 0, nullptr);
    ASSERT_EQ(jobs.status(0), QStringLiteral("Finish"))
        << jobs.encoderLines(0).join('\n').toStdString();
    // The name was taken: the caption with _1.
    const QString chosen = outputNamed(output.path(), QStringLiteral("Title_01_1"));
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_NEAR(toolsupport::toneFrequency(plain.toStdString()), 880, 44);
    EXPECT_NEAR(toolsupport::toneFrequency(chosen.toStdString()), 880, 44);
    auto changed = [&](double at) {
        const auto a = toolsupport::greyFrameAt(plain.toStdString(), at);
        const auto b = toolsupport::greyFrameAt(chosen.toStdString(), at);
        if (a.empty() || a.size() != b.size())
            return -1;
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += std::abs(int(a[i]) - int(b[i])) > 40 ? 1 : 0;
        return n;
    };
    EXPECT_LE(changed(4), 2) << "no subtitle before 9 s";
    EXPECT_GE(changed(10.5), 10) << "the subtitle is burnt in from 9 s";

    // Chapters: each title followed by its chapters, numbered as its programs; one chapter
    // (the second: one cell of 3 s) converts alone, named after its title too.
    QTest::mouseClick(w.button(QStringLiteral("bt_chapte")), Qt::LeftButton);
    QStringList captions;
    for (int row = 0; row < jobs.rowCount(); ++row)
        captions << jobs.caption(row);
    EXPECT_EQ(captions, (QStringList{"Title_01", "  Chapter_01", "  Chapter_02", "  Chapter_03",
                                     "  Chapter_04", "Title_02", "  Chapter_01"}));
    screenshot(w, "dvd-chapters");
    const int chapter = int(captions.indexOf(QStringLiteral("  Chapter_02")));
    for (int row = 0; row < jobs.rowCount(); ++row)
        jobs.setChecked(row, row == chapter);
    convertChecked(app, w, chapter, nullptr);
    ASSERT_EQ(jobs.status(chapter), QStringLiteral("Finish"))
        << jobs.encoderLines(chapter).join('\n').toStdString();
    const QString cut = outputNamed(output.path(), QStringLiteral("Title_01 Chapter_02"));
    ASSERT_FALSE(cut.isEmpty()) << QDir(output.path()).entryList().join(' ').toStdString();
    const auto media = toolsupport::inspectMedia(cut.toStdString());
    ASSERT_TRUE(media);
    EXPECT_NEAR(media->durationSeconds, 3, 1.0);
    screenshot(w, "dvd-finished");
    w.close();
}

namespace
{

// Pixels of a screen area that are not black: a picture is on it.
int litPixels(QWidget *area)
{
    const QImage shot =
        area->screen()
            ->grabWindow(0, area->mapToGlobal(QPoint()).x(), area->mapToGlobal(QPoint()).y(),
                         area->width(), area->height())
            .toImage();
    int lit = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            lit += qGray(shot.pixel(x, y)) > 40 ? 1 : 0;
    return lit;
}

void clickObject(skin::SkinnedWindow *window, const QString &name)
{
    skin::SkinObject *o = window ? window->FindObject(name) : nullptr;
    ASSERT_NE(o, nullptr) << name.toStdString();
    QTest::mouseClick(window, Qt::LeftButton, {}, o->rect().center());
}

} // namespace

// A clip plays in the preview panel with its picture and a moving seek bar; F12 saves
// the frame on screen as a bitmap named after the row; Space stops.
TEST(EndToEnd, AClipPlaysInThePreviewAndGivesAStill)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir config, output;
    ConverterApp app(QStringLiteral("marlo-video-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.setText(output.path());
    dropOnWindow(w, {testenv::fixtureDir() + QStringLiteral("/clips/clip.mkv")});
    waitFor([&] { return app.jobs().rowCount() == 1 && !app.importer().importing(); }, 20000);
    ASSERT_EQ(app.jobs().rowCount(), 1);
    QWidget *panel = w.control(QStringLiteral("pl_play"));
    ASSERT_NE(panel, nullptr);

    int lit = 0, barAt = 0;
    Script script({
        {[&] { return w.objectText(QStringLiteral("play_time")) == QStringLiteral("00:00:02"); },
         [&] {
             lit = litPixels(panel);
             barAt = w.GetSliderPosition(QStringLiteral("play_bar"));
             screenshot(w, "preview-playing");
             // Keys as the window system delivers them, to the window.
             QTest::keyClick(w.windowHandle(), Qt::Key_F12);
         }},
        {[] { return true; }, [&] { QTest::keyClick(w.windowHandle(), Qt::Key_Space); }},
    });
    QTest::mouseClick(w.button(QStringLiteral("bt_play")), Qt::LeftButton); // returns at once
    waitFor([&] { return script.done() && !app.playback().inPlay(); }, 20000);
    ASSERT_TRUE(script.done()) << script.reached();
    EXPECT_GT(lit, 20) << "the clip's picture is on the panel";
    EXPECT_GT(barAt, 2000) << "2 s of 6 s";
    EXPECT_FALSE(app.playback().previewPlaying());
    EXPECT_EQ(app.jobs().status(0), QStringLiteral("Stop"));
    EXPECT_LT(app.playback().playPosition(), 5) << "Space stopped it before the end";
    const QImage still(output.filePath(QStringLiteral("clip.bmp")));
    EXPECT_EQ(still.size(), QSize(320, 240));
    w.close();
}

// The trimming window plays a title; Set start at 3 s and Set end at 10 s cut it, and
// the conversion of the row lasts the marked seven seconds.
TEST(EndToEnd, ATitleCutWhilePlayingConvertsToTheMarkedLength)
{
    QTemporaryDir config, output;
    ConverterApp app(QStringLiteral("marlo-dvd-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.setText(output.path());
    dropOnWindow(w, {testenv::fixtureDir() + QStringLiteral("/dvd")});
    JobList &jobs = app.jobs();
    ASSERT_EQ(jobs.rowCount(), 2);
    const QString estimate = jobs.cell(0, JobList::OutputSizeColumn);

    DvdCutterWindow &cutter = app.cutterWindow();
    skin::SkinnedWindow *face = w.skinEngine().SkinnedWindowOf(&cutter);
    const auto cutTime = [&] { return w.objectText(QStringLiteral("cut_play_time")); };
    int lit = 0;
    Script script({
        {[&] { return cutter.isVisible() && QTest::qWaitForWindowExposed(&cutter); },
         [&] {
             EXPECT_EQ(cutter.list()->topLevelItemCount(), 2);
             EXPECT_EQ(cutter.geometry().topLeft(), w.geometry().topLeft() + QPoint(10, 80));
             clickObject(face, QStringLiteral("play"));
         }},
        {[&] { return cutTime() == QStringLiteral("00:00:03"); },
         [&] { clickObject(face, QStringLiteral("begin")); }},
        {[&] { return cutTime() == QStringLiteral("00:00:10"); },
         [&] {
             clickObject(face, QStringLiteral("end"));
             lit = litPixels(cutter.previewPanel());
             QApplication::processEvents();
             const QPixmap shot = cutter.screen()->grabWindow(cutter.winId());
             QDir().mkpath(testenv::programDir() + QStringLiteral("/../screenshots"));
             shot.save(testenv::programDir() + QStringLiteral("/../screenshots/e2e-trimming.png"));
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
    // The window goes once the preview drawing into it has ended.
    waitFor([&] { return !cutter.isVisible(); });
    EXPECT_FALSE(cutter.isVisible());
    EXPECT_GT(lit, 20) << "the title's picture is on the trimming window's panel";
    EXPECT_EQ(jobs.convertInfos()[0].beginTime, 3);
    EXPECT_EQ(jobs.convertInfos()[0].endTime, 10);
    EXPECT_EQ(jobs.cell(0, JobList::TimeColumn), QStringLiteral("00:00:07"));
    EXPECT_NE(jobs.cell(0, JobList::OutputSizeColumn), estimate);

    jobs.setChecked(1, false);
    convertChecked(app, w, 0, nullptr);
    ASSERT_EQ(jobs.status(0), QStringLiteral("Finish"))
        << jobs.encoderLines(0).join('\n').toStdString();
    const QString cut = outputNamed(output.path(), QStringLiteral("Title_01"));
    ASSERT_FALSE(cut.isEmpty());
    const auto media = toolsupport::inspectMedia(cut.toStdString());
    ASSERT_TRUE(media);
    EXPECT_NEAR(media->durationSeconds, 7, 1.0);
    w.close();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
