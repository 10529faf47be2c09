// The preview as the window shows it, on a real display: the engine renders through libmpv's
// render API into the panel's OpenGL surface. The same test runs on an X server (xvfb-run)
// and on a headless Wayland compositor (weston-run.sh); the grabbed picture must be the
// clip's own frame as ffmpeg decodes it.
#include "preview/previewengine.h"
#include "shell/widgets/previewsurface.h"
#include "support/pictures.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace
{

using pictures::difference;

std::string clip(const char *name)
{
    return (testenv::fixtureDir() + QStringLiteral("/clips/") + QString::fromUtf8(name))
        .toStdString();
}

bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A window with a black panel, shown before the surface is put in it, as the program does.
struct Window {
    QWidget top;
    QWidget *panel = nullptr;
    PreviewSurface *surface = nullptr;

    Window()
    {
        top.resize(400, 300);
        panel = new QWidget(&top);
        panel->setGeometry(40, 30, 320, 240);
        panel->setAutoFillBackground(true);
        panel->setPalette(QPalette(Qt::black));
        top.show();
        waitFor([this] { return top.windowHandle() && top.windowHandle()->isExposed(); });
        surface = new PreviewSurface(panel);
        surface->setGeometry(panel->rect());
        surface->show();
    }
};

struct Caught {
    bool ended = false;
    bool started = false;
    double time = -1;
    QImage frame;  // the surface's framebuffer
    QImage window; // the panel's part of the whole window
    bool still = false;
    int32_t sector = -1;
};

// Plays the source from the second, pauses on the first picture, grabs it and stops.
Caught playAndGrab(PreviewEngine &engine, Window &w, const std::string &source, int from,
                   const QString &stillPath)
{
    Caught c;
    engine.InitPreviewWindow(w.surface, w.panel->width(), w.panel->height());
    engine.Seek(from);
    engine.SetEventFuntion([&] {
        if (c.started)
            return;
        c.started = true;
        engine.Pause();
    });
    engine.SetEndFunction([&] { c.ended = true; });
    engine.Play(source);
    EXPECT_TRUE(waitFor([&] { return c.started || c.ended; }, 60000)) << "no picture came";
    if (c.started && !c.ended) {
        // Frames painted once paused: the paused picture is on the surface.
        const int painted = w.surface->framesShown();
        waitFor([&] { return w.surface->framesShown() > painted + 1; }, 3000);
        waitFor([] { return false; }, 200);
        c.time = engine.currentTime().value_or(-1);
        c.frame = w.surface->grabFramebuffer();
        c.window = w.top.grab(w.panel->geometry()).toImage();
        c.still = engine.catchPicture(stillPath);
        engine.GetBeginLBA(&c.sector);
        engine.Stop();
    }
    EXPECT_TRUE(waitFor([&] { return c.ended; }, 30000)) << "playback did not end";
    engine.DestroyPreviewWindow();
    return c;
}

} // namespace

TEST(PreviewWindow, ShowsTheClipsPictureInThePanel)
{
    const QString platform = QGuiApplication::platformName();
    ASSERT_TRUE(platform == QLatin1String("xcb") || platform == QLatin1String("wayland"))
        << platform.toStdString();
    Window w;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PreviewEngine engine;

    // Twice into the same surface: the second preview makes its renderer in the same context.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::string source = clip(round == 0 ? "clip.avi" : "clip.mp4");
        const QString still = dir.filePath(QStringLiteral("still%1.bmp").arg(round));
        const Caught c = playAndGrab(engine, w, source, 1, still);
        ASSERT_TRUE(c.started);
        ASSERT_GE(c.time, 0.9);

        const QImage reference = pictures::referenceFrame(source, c.time, c.frame.size());
        ASSERT_FALSE(reference.isNull());
        ASSERT_EQ(c.frame.size(), QSize(320, 240));
        // Close to ffmpeg's own picture, and far from it turned upside down or from black:
        // the check tells a right picture from a wrong one.
        EXPECT_LT(difference(c.frame, reference), 12.0);
        EXPECT_GT(difference(c.frame.mirrored(false, true), reference), 3 * 12.0);
        QImage black(reference.size(), QImage::Format_RGB888);
        black.fill(Qt::black);
        EXPECT_GT(difference(black, reference), 3 * 12.0);
        // What the window shows in the panel is that picture too.
        EXPECT_LT(difference(c.window.scaled(reference.size()), reference), 12.0);

        EXPECT_GE(c.sector, 0);
        ASSERT_TRUE(c.still);
        QImage stillImage;
        ASSERT_TRUE(stillImage.load(still, "BMP"));
        EXPECT_EQ(stillImage.size(), QSize(320, 240));
        EXPECT_LT(difference(stillImage, reference), 12.0);
    }
    // Nothing plays: the surface is black again.
    const QImage idle = w.surface->grabFramebuffer();
    QImage black(idle.size(), QImage::Format_RGB888);
    black.fill(Qt::black);
    EXPECT_LT(difference(idle, black), 1.0);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
