// The engine drawing into a real native window on an X server (xvfb-run), as the preview
// panel uses it: the video output must come up inside the window and give stills.
#include "preview/previewengine.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

namespace
{

std::string clip(const char *name)
{
    return (testenv::fixtureDir() + QStringLiteral("/clips/") + QString::fromUtf8(name))
        .toStdString();
}

} // namespace

TEST(PreviewWindow, PlaysIntoANativeWindow)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWindow panel;
    panel.resize(320, 240);
    panel.show();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString still = dir.filePath(QStringLiteral("still.bmp"));

    PreviewEngine engine;
    engine.InitPreviewWindow(panel.winId(), panel.width(), panel.height());
    int restarts = 0;
    bool caught = false;
    int32_t sector = -1;
    engine.SetEventFuntion([&] {
        if (++restarts != 1)
            return;
        engine.Pause();
        caught = engine.catchPicture(still);
        engine.GetBeginLBA(&sector);
        engine.Stop();
    });
    QEventLoop loop;
    engine.SetEndFunction([&] { loop.quit(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { engine.Stop(); });
    guard.start(60000);
    engine.Play(clip("clip.avi"));
    loop.exec();
    EXPECT_TRUE(guard.isActive()) << "playback did not end";
    engine.DestroyPreviewWindow();

    EXPECT_EQ(restarts, 1);
    EXPECT_GE(sector, 0);
    ASSERT_TRUE(caught);
    QImage image;
    ASSERT_TRUE(image.load(still, "BMP"));
    EXPECT_EQ(image.size(), QSize(320, 240));
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
