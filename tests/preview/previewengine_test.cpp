#include "dvdfixture.h"

#include "dvd/sectorstream.h"
#include "preview/previewengine.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>

// The engine headless and untimed, as the tests of the program run it: no window, no
// sound, playback as fast as it decodes. A playback that never ends on its own is stopped
// by a guard timer and fails the test, instead of hanging it.

namespace
{

constexpr int kGuardMs = 60000;

std::string clip(const char *name)
{
    return (testenv::fixtureDir() + QStringLiteral("/clips/") + QString::fromUtf8(name))
        .toStdString();
}

class PreviewEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.setUntimed(true);
        engine.InitPreviewWindow(nullptr, 320, 240);
        engine.SetEventFuntion([this] {
            ++restarts;
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                calledOffUiThread = true;
            if (onRestart)
                onRestart(restarts);
        });
    }
    void TearDown() override { engine.DestroyPreviewWindow(); }

    // Plays and waits here (the test's own loop) until the engine reports the end;
    // onRestart(n) runs at the n-th "playback runs" call. Returns how often the end was
    // reported.
    int play(const std::string &source)
    {
        QEventLoop loop;
        int ends = 0;
        engine.SetEndFunction([&] {
            ++ends;
            loop.quit();
        });
        QTimer guard;
        guard.setSingleShot(true);
        bool guardFired = false;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            guardFired = true;
            engine.Stop();
        });
        guard.start(kGuardMs);
        engine.Play(source);
        EXPECT_EQ(ends, 0) << "the end is reported from the event loop, never inside Play";
        loop.exec();
        // A second report would come now.
        QCoreApplication::processEvents();
        EXPECT_FALSE(guardFired) << "playback did not end on its own";
        EXPECT_FALSE(engine.isPlaying());
        EXPECT_EQ(ends, 1);
        engine.SetEndFunction({});
        return ends;
    }

    int32_t lba()
    {
        int32_t value = 12345;
        engine.GetBeginLBA(&value);
        return value;
    }

    PreviewEngine engine;
    int restarts = 0;
    bool calledOffUiThread = false;
    std::function<void(int)> onRestart;
};

} // namespace

TEST_F(PreviewEngineTest, PlaysClipsToTheirEnd)
{
    for (const char *name : {"clip.avi", "clip.mp4", "clip.mpg", "clip.mkv"}) {
        SCOPED_TRACE(name);
        restarts = 0;
        int32_t during = -1;
        onRestart = [&](int) { during = lba(); };
        play(clip(name));
        EXPECT_EQ(restarts, 1);
        EXPECT_GE(during, 0);
        EXPECT_LT(lba(), 0);
    }
    EXPECT_FALSE(calledOffUiThread);
}

TEST_F(PreviewEngineTest, UnplayableSourcesReturnAtOnce)
{
    const auto cells = dvdfixture::cells(dvdfixture::root(), 1);
    ASSERT_FALSE(cells.empty());
    const std::string sources[] = {
        clip("missing.avi"),
        clip("broken.avi"),
        dvdfixture::source(QStringLiteral("/nonexistent/disc"), 1, 0, 100, 0, 0),
        dvdfixture::source(dvdfixture::root(), 9, 0, 100, 0, 0),         // no such title set
        dvdfixture::source(dvdfixture::root(), 1, 900000, 900100, 0, 0), // past its end
        "vts://01*0*100*0*0*/",                                          // no disc folder
        "vts://01*zero*100*0*0*/" + dvdfixture::root().toStdString(),
    };
    for (const std::string &source : sources) {
        SCOPED_TRACE(source);
        restarts = 0;
        play(source);
        EXPECT_EQ(restarts, 0);
        EXPECT_LT(lba(), 0);
        EXPECT_LT(engine.Seek(0), 0);
    }
}

TEST_F(PreviewEngineTest, SeeksInsideTheSourceOnly)
{
    std::optional<double> landed;
    onRestart = [&](int n) {
        if (n == 1) {
            engine.Pause();
            EXPECT_EQ(engine.Seek(3), 0);
            EXPECT_LT(engine.Seek(7), 0) << "clip.mkv lasts 6 s";
            EXPECT_LT(engine.Seek(100000), 0);
            EXPECT_LT(engine.Seek(-1), 0);
        } else if (n == 2) {
            landed = engine.currentTime();
            EXPECT_EQ(engine.Seek(0), 0);
        } else if (n == 3) {
            engine.Pause();
        }
    };
    play(clip("clip.mkv"));
    EXPECT_EQ(restarts, 3) << "start, then one call after each seek";
    ASSERT_TRUE(landed);
    EXPECT_NEAR(*landed, 3.0, 0.05);
    EXPECT_LT(engine.Seek(0), 0) << "nothing plays any more";
}

TEST_F(PreviewEngineTest, SeekBeforePlaySetsTheStart)
{
    EXPECT_LT(engine.Seek(-1), 0);
    EXPECT_EQ(engine.Seek(0), 0);
    EXPECT_EQ(engine.Seek(2), 0);
    // In real time, so that the picture read is the first one shown.
    engine.setUntimed(false);
    std::optional<double> first;
    onRestart = [&](int n) {
        if (n == 1) {
            engine.Pause();
            first = engine.currentTime();
            engine.Stop();
        }
    };
    play(clip("clip.mkv"));
    ASSERT_TRUE(first);
    EXPECT_NEAR(*first, 2.0, 0.1);

    // With no preview prepared there is nothing to start.
    PreviewEngine bare;
    EXPECT_LT(bare.Seek(0), 0);
}

TEST_F(PreviewEngineTest, PauseToggles)
{
    std::vector<bool> states;
    onRestart = [&](int n) {
        if (n != 1)
            return;
        engine.Pause();
        states.push_back(engine.isPaused());
        engine.Pause();
        states.push_back(engine.isPaused());
        engine.Pause();
        states.push_back(engine.isPaused());
        engine.Pause();
    };
    play(clip("clip.mkv"));
    EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(engine.isPaused());
}

TEST_F(PreviewEngineTest, StopFromTheUiThreadEndsPlay)
{
    onRestart = [&](int n) {
        if (n == 1) {
            engine.Pause(); // holds the untimed playback until the timer stops it
            QTimer::singleShot(0, &engine, [this] { engine.Stop(); });
        }
    };
    play(clip("clip.mkv"));
    EXPECT_EQ(restarts, 1);
    EXPECT_LT(lba(), 0);

    // The stopped playback's late end does not end the next one.
    restarts = 0;
    onRestart = nullptr;
    play(clip("clip.mp4"));
    EXPECT_EQ(restarts, 1);
}

TEST_F(PreviewEngineTest, DestroyDuringPlayStopsFirst)
{
    onRestart = [&](int n) {
        if (n == 1) {
            engine.Pause();
            engine.DestroyPreviewWindow();
        }
    };
    play(clip("clip.mkv"));
    EXPECT_EQ(restarts, 1);
    EXPECT_LT(lba(), 0);
    EXPECT_LT(engine.Seek(0), 0) << "no player any more";

    // The next preview makes a new one.
    restarts = 0;
    onRestart = nullptr;
    engine.InitPreviewWindow(nullptr, 320, 240);
    play(clip("clip.mp4"));
    EXPECT_EQ(restarts, 1);
}

// Play returns at once; the end comes from the event loop, after a Stop or by itself.
TEST_F(PreviewEngineTest, PlayReturnsAtOnceAndReportsItsEnd)
{
    for (bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "to the end");
        restarts = 0;
        int32_t during = -1;
        bool playingAfterPlay = false;
        onRestart = [&](int n) {
            if (n == 1 && stop) {
                engine.Pause();
                during = lba();
                engine.Stop();
            }
        };
        QEventLoop loop;
        int ends = 0;
        engine.SetEndFunction([&] {
            ++ends;
            loop.quit();
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
            engine.Stop();
            loop.quit();
        });
        guard.start(kGuardMs);
        engine.Play(clip("clip.mkv"));
        playingAfterPlay = engine.isPlaying();
        loop.exec();
        EXPECT_TRUE(playingAfterPlay) << "Play returns while the clip plays";
        EXPECT_TRUE(guard.isActive()) << "the end was not reported";
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(restarts, 1);
        if (stop) {
            EXPECT_GE(during, 0);
        }
        EXPECT_LT(lba(), 0);
        engine.SetEndFunction({});
    }
    EXPECT_FALSE(calledOffUiThread) << "the event function runs on the UI thread";
}

TEST_F(PreviewEngineTest, PlayWhilePlayingReturnsAtOnce)
{
    bool stillPlaying = false;
    onRestart = [&](int n) {
        if (n != 1)
            return;
        engine.Pause();
        engine.Play(clip("clip.mp4")); // while the first one plays
        stillPlaying = engine.isPlaying();
        engine.Pause();
    };
    play(clip("clip.mkv"));
    EXPECT_TRUE(stillPlaying);
    EXPECT_EQ(restarts, 1);
}

TEST_F(PreviewEngineTest, CatchPictureWritesTheFrameOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString still = dir.filePath(QStringLiteral("still.bmp"));
    const QString existing = dir.filePath(QStringLiteral("existing.bmp"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    EXPECT_FALSE(engine.catchPicture(still)) << "nothing plays yet";
    EXPECT_FALSE(QFile::exists(still));

    bool first = false;
    bool again = false;
    bool overExisting = true;
    onRestart = [&](int n) {
        if (n != 1)
            return;
        engine.Pause();
        first = engine.catchPicture(still);
        again = engine.catchPicture(still);
        overExisting = engine.catchPicture(existing);
        engine.Pause();
    };
    play(clip("clip.avi"));
    EXPECT_TRUE(first);
    EXPECT_FALSE(again);
    EXPECT_FALSE(overExisting);

    QImage image;
    ASSERT_TRUE(image.load(still, "BMP"));
    EXPECT_EQ(image.size(), QSize(320, 240));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a picture"));

    const QString after = dir.filePath(QStringLiteral("after.bmp"));
    EXPECT_FALSE(engine.catchPicture(after));
    EXPECT_FALSE(QFile::exists(after));
}

// DVD rows: the chosen streams play, and the sector shown is a VOBU start inside the row.
namespace
{

struct DvdCase {
    const char *name;
    bool image;
    int titleSet;
    int audio; // as the DVD input text writes it
    int subpicture;
    int expectedAudio; // as the player numbers the stream
};

class PreviewDvdTest : public PreviewEngineTest, public ::testing::WithParamInterface<DvdCase>
{
};

bool isVobuStart(const std::vector<long long> &vobus, long long sector)
{
    return std::binary_search(vobus.begin(), vobus.end(), sector);
}

} // namespace

TEST_P(PreviewDvdTest, PlaysTheChosenStreams)
{
    const DvdCase &c = GetParam();
    const QString root = c.image ? dvdfixture::isoImage() : dvdfixture::root();
    const auto cells = dvdfixture::cells(dvdfixture::root(), c.titleSet);
    const auto vobus = dvdfixture::vobuStarts(dvdfixture::root(), c.titleSet);
    ASSERT_FALSE(cells.empty());
    const long long first = cells.front().first;
    const long long last = cells.back().last;

    int audio = -1;
    int subpicture = -1;
    int32_t atStart = -1;
    int32_t afterSeek = -1;
    int32_t beyond = 0;
    onRestart = [&](int n) {
        if (n == 1) {
            engine.Pause();
            audio = engine.currentAudioStreamId();
            subpicture = engine.currentSubpictureStreamId();
            atStart = lba();
            EXPECT_EQ(engine.Seek(4), 0);
            beyond = engine.Seek(60);
        } else if (n == 2) {
            afterSeek = lba();
            engine.Pause();
        }
    };
    play(dvdfixture::source(root, c.titleSet, first, last, c.audio, c.subpicture));
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(audio, c.expectedAudio);
    EXPECT_EQ(subpicture, c.subpicture);
    // Untimed playback has moved on a little by the time the start is read.
    EXPECT_GE(atStart, first);
    EXPECT_LE(atStart, cells.front().last);
    EXPECT_TRUE(isVobuStart(vobus, atStart)) << atStart;
    EXPECT_LT(beyond, 0);
    EXPECT_GE(afterSeek, first);
    EXPECT_LE(afterSeek, last);
    EXPECT_TRUE(isVobuStart(vobus, afterSeek)) << afterSeek;
    EXPECT_GT(afterSeek, atStart);
    EXPECT_LT(lba(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PreviewDvdTest,
    ::testing::Values(DvdCase{"folder_mpeg_audio", false, 1, 0xc0, 0x20, 0x1c0},
                      DvdCase{"image_ac3_no_subtitle", true, 1, 0x80, 0, 0x80},
                      DvdCase{"first_audio", false, 1, 0, 0, 0x80},
                      DvdCase{"dts", false, 2, 0x88, 0x20, 0x88},
                      DvdCase{"lpcm_image", true, 2, 0xa0, 0, 0xa0}),
    [](const ::testing::TestParamInfo<DvdCase> &info) { return std::string(info.param.name); });

// Subpicture 0x21 is first shown 9 s into the title, far past what the player looks at
// when it opens the row: it is chosen once the player meets it.
TEST_F(PreviewEngineTest, LateSubtitleIsChosenWhenItAppears)
{
    const auto cells = dvdfixture::cells(dvdfixture::root(), 1);
    ASSERT_FALSE(cells.empty());
    int atStart = -1;
    int later = -1;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        later = engine.currentSubpictureStreamId();
        if (later == 0x21 || ++polls > 10000) {
            poll.stop();
            engine.Stop();
        }
    });
    onRestart = [&](int n) {
        if (n == 1) {
            engine.Pause();
            atStart = engine.currentSubpictureStreamId();
            engine.Seek(10);
        } else if (n == 2) {
            // Paused, the player still reads ahead to the subpicture.
            poll.start(0);
        }
    };
    play(dvdfixture::source(dvdfixture::root(), 1, cells.front().first, cells.back().last, 0x80,
                            0x21));
    EXPECT_EQ(atStart, 0);
    EXPECT_EQ(later, 0x21);
}

namespace
{

QStringList probeArguments(const QString &file, const QString &entries)
{
    return {
        QStringLiteral("-v"),  QStringLiteral("error"),         QStringLiteral("-select_streams"),
        QStringLiteral("v:0"), QStringLiteral("-show_entries"), entries,
        QStringLiteral("-of"), QStringLiteral("csv=p=0"),       file};
}

std::vector<double> probe(const QString &file, const QString &entries)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"), probeArguments(file, entries));
    std::vector<double> values;
    if (!process.waitForFinished(60000))
        return values;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const double value = line.trimmed().toDouble(&ok);
        if (ok)
            values.push_back(value);
    }
    return values;
}

// Sectors first..last of title set 1 as a file, as the converter reads them.
bool writeSectors(const QString &file, long long first, long long last)
{
    dvd::SectorStream stream;
    if (!stream.open(QFile::encodeName(dvdfixture::root()).toStdString(), 1))
        return false;
    QByteArray bytes((last - first + 1) * 2048LL, '\0');
    if (stream.read(first, last - first + 1, reinterpret_cast<unsigned char *>(bytes.data())) !=
        last - first + 1)
        return false;
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace

// A segment marked in the preview is converted from the marked sectors: the video those
// sectors hold must start and end within a second of the marked times. Times count from the
// row's start as the player and the converter both take it, the earliest timestamp of any
// stream (audio, at a cell inside a title).
TEST_F(PreviewEngineTest, MarkedSectorsHoldTheMarkedTimes)
{
    const auto cells = dvdfixture::cells(dvdfixture::root(), 1);
    ASSERT_EQ(cells.size(), 5u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    struct Row {
        long long first;
        long long last;
        int markIn;
        int markOut;
    };
    for (const Row &row :
         {Row{cells[0].first, cells[4].last, 2, 11}, Row{cells[2].first, cells[4].last, 1, 7}}) {
        SCOPED_TRACE(row.first);
        int32_t in = -1;
        int32_t out = -1;
        restarts = 0;
        onRestart = [&](int n) {
            if (n == 1) {
                engine.Pause();
                engine.Seek(row.markIn);
            } else if (n == 2) {
                in = lba();
                engine.Seek(row.markOut);
            } else if (n == 3) {
                out = lba();
                engine.Stop();
            }
        };
        play(dvdfixture::source(dvdfixture::root(), 1, row.first, row.last, 0x80, 0));
        ASSERT_GE(in, row.first);
        ASSERT_GT(out, in);
        ASSERT_LE(out, row.last);

        const QString whole = dir.filePath(QStringLiteral("row.vob"));
        const QString segment = dir.filePath(QStringLiteral("segment.vob"));
        ASSERT_TRUE(writeSectors(whole, row.first, row.last));
        ASSERT_TRUE(writeSectors(segment, in, out));
        const std::vector<double> zero = probe(whole, QStringLiteral("format=start_time"));
        const std::vector<double> times = probe(segment, QStringLiteral("packet=pts_time"));
        ASSERT_EQ(zero.size(), 1u);
        ASSERT_FALSE(times.empty());
        const double begins = *std::min_element(times.begin(), times.end()) - zero.front();
        const double ends = *std::max_element(times.begin(), times.end()) - zero.front();
        EXPECT_NEAR(begins, row.markIn, 1.0);
        EXPECT_NEAR(ends, row.markOut, 1.0);
    }
}
