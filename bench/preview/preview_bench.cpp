// The preview in the real window: the time from a click on Play to the first picture on
// the panel, for a file row and for a DVD title, and the time from a release on the seek
// bar until the engine reports playback at the new place (medians of several runs; goal:
// under 150 ms each).
// Usage: preview_bench [RUNS]   (on a display: xvfb-run, or tests/support/weston-run.sh for
// Wayland; the platform is printed with the figures)
#include "app/converterapp.h"
#include "core/joblist.h"
#include "preview/previewengine.h"
#include "preview/previewplayback.h"
#include "process/capturedrun.h"
#include "shell/skin/imagebutton.h"
#include "shell/widgets/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Whether the panel shows a picture: enough of it is not black. The panel's own rendering
// (its OpenGL surface included), as Wayland lets no client read the screen: the same way on
// both platforms.
bool pictureOn(QWidget *panel)
{
    const QImage shot = panel->grab().toImage();
    int lit = 0;
    for (int y = 0; y < shot.height(); y += 8)
        for (int x = 0; x < shot.width(); x += 8)
            lit += qGray(shot.pixel(x, y)) > 40 ? 1 : 0;
    return lit > 20;
}

void waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 2);
}

void drop(MainWindow &w, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QDropEvent dropped(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &dropped);
}

struct Times {
    std::vector<double> firstPicture, seek;
};

// Plays the selected row `runs` times: Play, the first picture, a seek to the middle and
// its picture, then Stop. The Play button of a file row returns only when its preview has
// ended, so everything is measured from timers inside it.
Times measure(ConverterApp &app, int runs, int seekTo)
{
    MainWindow &w = app.mainWindow();
    QWidget *panel = w.control(QStringLiteral("pl_play"));
    PreviewEngine &engine = app.previewEngine();
    Times times;
    for (int run = 0; run < runs; ++run) {
        // A black panel first, so that the picture seen is this run's.
        waitUntil([&] { return !panel->isVisible() || !pictureOn(panel); }, 2000);
        QElapsedTimer clock;
        bool seekSent = false;
        double seekStart = 0;
        QTimer probe;
        probe.setInterval(2);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!app.playback().previewPlaying() || !panel->isVisible())
                return;
            if (times.firstPicture.size() <= size_t(run)) {
                if (pictureOn(panel))
                    times.firstPicture.push_back(double(clock.nsecsElapsed()) / 1e6);
                return;
            }
            if (!seekSent) {
                // As a release on the seek bar does it: the position timer stops until
                // the engine reports that playback runs again at the new place.
                seekSent = true;
                seekStart = double(clock.nsecsElapsed()) / 1e6;
                const int length = app.playback().rowLength(app.playback().previewRowIndex());
                w.SetSliderPosition(QStringLiteral("play_bar"), seekTo * 10000 / length);
                app.playback().onSeekRelease(QStringLiteral("play_bar"));
                return;
            }
            const auto now = engine.currentTime();
            if (app.playback().positionTimer().isActive() && now && *now >= seekTo - 1.0 &&
                *now <= seekTo + 1.0) {
                times.seek.push_back(double(clock.nsecsElapsed()) / 1e6 - seekStart);
                probe.stop();
                app.playback().stopPreview();
            }
        });
        probe.start();
        clock.start();
        w.button(QStringLiteral("bt_play"))->click();
        waitUntil([&] { return !probe.isActive() || clock.elapsed() > 10000; }, 12000);
        probe.stop();
        if (app.playback().previewPlaying())
            app.playback().stopPreview();
        waitUntil([&] { return !app.playback().previewPlaying(); }, 2000);
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString fixtures = QStringLiteral(MARLO_FIXTURE_DIR);
    for (const char *script : {"make_clips.sh", "make_dvd.sh"}) {
        const QString dir = fixtures + (QByteArray(script) == "make_clips.sh" ? QStringLiteral("/clips")
                                                                              : QStringLiteral("/dvd"));
        if (process::runCaptured({"bash", std::string(MARLO_SOURCE_DIR "/tests/fixtures/") + script,
                                  dir.toStdString()})
                .exitCode != 0) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(dir));
            return 1;
        }
    }
    QTemporaryDir config;
    {
        ConverterApp app(QStringLiteral("marlo-video-converter"), QStringLiteral(MARLO_PROGRAM_DIR),
                         config.path());
        app.mainWindow().show();
        waitUntil([] { return false; }, 500);
        drop(app.mainWindow(), fixtures + QStringLiteral("/clips/clip.mkv"));
        waitUntil([&] { return app.jobs().rowCount() == 1 && !app.importer().importing(); }, 20000);
        const Times file = measure(app, runs, 3);
        std::printf("%s, file row (6 s H.264 clip): Play to first picture %.0f ms, seek %.0f ms "
                    "(medians of %d; aim: 50 ms and 30 ms)\n",
                    qPrintable(QGuiApplication::platformName()), median(file.firstPicture),
                    median(file.seek), runs);
        app.mainWindow().close();
    }
    {
        ConverterApp app(QStringLiteral("marlo-dvd-converter"), QStringLiteral(MARLO_PROGRAM_DIR),
                         config.path());
        app.mainWindow().show();
        waitUntil([] { return false; }, 500);
        drop(app.mainWindow(), fixtures + QStringLiteral("/dvd"));
        if (app.jobs().rowCount() == 0) {
            std::fprintf(stderr, "the test DVD gave no rows\n");
            return 1;
        }
        app.jobs().selectOnly(0);
        const Times dvd = measure(app, runs, 9);
        std::printf("%s, DVD row (15 s MPEG-2 title): Play to first picture %.0f ms, seek %.0f ms "
                    "(medians of %d; aim: 50 ms and 30 ms)\n",
                    qPrintable(QGuiApplication::platformName()), median(dvd.firstPicture),
                    median(dvd.seek), runs);
        app.mainWindow().close();
    }
    return 0;
}
