// Preview playback, trimming and stills over a scripted engine and the recording
// skin: positions, seeks, steps, pause, refusals, marks and still names.
#include "preview/previewplayback.h"
#include "preview/segmenttrimmer.h"

#include "core/joblist.h"
#include "core/timetext.h"
#include "support/fakes.h"

#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace
{

// Records every call. Play starts playback and returns; it plays until Stop, when the end is
// reported. With a script, Play runs the script as a user acting while the preview plays, and
// playback then ends by itself.
class ScriptedEngine : public PreviewCalls
{
public:
    // Every call recorded as text, in order. Tests read it through recorded(), which copies it
    // under the same lock that record() appends under.
    QStringList calls;
    // The seconds of each Seek, in call order. Seek is not written to calls, so seeks are checked
    // only here.
    std::vector<int32_t> seeks;
    // What every Seek returns; -1 makes a seek fail, which the tests expect to end the preview or
    // keep it from starting.
    int32_t seekResult = 0;
    // What GetBeginLBA reports as the sector on screen; -1 stands for no sector, which ends the
    // preview at the next position tick.
    int32_t sector = 5000;
    // Kept so a test can call it by hand for the engine's "playback runs" report, both for the
    // first picture and for a seek that has landed.
    std::function<void()> event;
    // A user script. When set, Play runs it and then finishes the playback, so the end is reported
    // before Play returns.
    std::function<void()> whilePlaying;

    // Only the call is recorded; surface and size are ignored.
    void InitPreviewWindow(preview::VideoSurface *, int, int) override { record(QStringLiteral("init")); }
    void SetEventFuntion(std::function<void()> callback) override { event = std::move(callback); }
    void SetEndFunction(std::function<void()> callback) override { end = std::move(callback); }
    // Without a script the fake stays playing until Stop, the way the real engine plays until it
    // is stopped.
    void Play(const QString &source) override
    {
        record(QStringLiteral("play ") + source);
        playing = true;
        if (whilePlaying) {
            whilePlaying();
            // Ends the scripted playback at once, as if the clip ran out while the user was still
            // acting.
            finish();
        }
    }
    // Playback is over: its end is reported.
    void finish()
    {
        // Reports each playback's end at most once. When a script has ended playback, a later Stop
        // from stopPreview records "stop" but does not call the end function again.
        if (!playing)
            return;
        playing = false;
        if (end)
            end();
    }
    std::function<void()> end;
    bool playing = false;
    // Returns seekResult without moving any position. The position the tests check comes from
    // PreviewPlayback's own bookkeeping.
    int32_t Seek(int32_t seconds) override
    {
        seeks.push_back(seconds);
        return seekResult;
    }
    void Pause() override { record(QStringLiteral("pause")); }
    void Stop() override
    {
        record(QStringLiteral("stop"));
        finish();
    }
    // Writes the sector unconditionally, whether or not anything plays.
    void GetBeginLBA(int32_t *s) override { *s = sector; }
    // Writes no file: only the path asked for is recorded, and picturesSaved decides the reported
    // result.
    bool CatchPicture(const QString &path) override
    {
        record(QStringLiteral("picture ") + path);
        return picturesSaved;
    }
    bool picturesSaved = true;
    void DestroyPreviewWindow() override { record(QStringLiteral("destroy")); }

    // A copy taken under the lock, so the test thread can poll it while playback started by
    // another thread records calls, as PauseResumeAndPlayAgain does.
    QStringList recorded()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return calls;
    }

private:
    void record(const QString &call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls << call;
    }
    std::mutex m_mutex;
};

// One JobList and one set of fakes shared by PreviewPlayback and SegmentTrimmer. Declaration order
// matters: the playback is built after everything it takes, and the trimmer after the playback it
// is handed.
struct Rig {
    JobList jobs;
    FakeSkin skin;
    CountingCommands commands;
    RecordingBoxes boxes;
    FakeTexts texts;
    ScriptedEngine engine;
    // Read through a lambda on every check, so a test can switch it between calls.
    bool converting = false;
    int previewRow = -1;
    // Shared with the playback, which clears it when the bar is released. Tests set it to stand
    // for a bar that is held.
    bool seekDragging = false;
    bool titleView = true, fileEdition = false;
    // recomputed counts recomputeOutputSizes calls; windowsShown counts showWindow calls.
    int recomputed = 0, windowsShown = 0;
    PreviewPlayback playback{{.jobs = jobs,
                              .skin = skin,
                              .commands = commands,
                              .boxes = boxes,
                              .texts = texts,
                              .engine = engine,
                              .converting = [this] { return converting; },
                              .showPanel = [](bool) { return PreviewPanel{}; },
                              .hidePanels = {},
                              .previewRow = previewRow,
                              .seekDragging = seekDragging}};
    SegmentTrimmer trimmer{{.jobs = jobs,
                            .playback = playback,
                            .engine = engine,
                            .skin = skin,
                            .boxes = boxes,
                            .texts = texts,
                            .converting = [this] { return converting; },
                            .titleView = [this] { return titleView; },
                            .fileEdition = [this] { return fileEdition; },
                            .recomputeOutputSizes = [this] { ++recomputed; },
                            .showWindow = [this] { ++windowsShown; }}};

    int addDvdRow(const QString &caption, int seconds)
    {
        const int row = jobs.appendRow(caption);
        TConvertInfo &info = jobs.convertInfos()[size_t(row)];
        info.ifoPath = QStringLiteral("/media/My Disc/VIDEO_TS/VTS_02_0.IFO");
        info.beginSector = 100;
        info.endSector = 900000;
        info.audioId = QStringLiteral("0x80");
        info.subtitleId = QStringLiteral("0");
        info.duration = seconds;
        info.endTime = seconds;
        jobs.dvdRanges()[size_t(row)] = {100, 900000, 0, seconds, 1};
        return row;
    }
    // The caption is the bare file name. The duration text gives the row's length, e.g. "00:01:40"
    // gives 100 s.
    int addFileRow(const QString &path, const QString &duration)
    {
        const int row = jobs.appendRow(QFileInfo(path).fileName());
        jobs.originalInfo(row).sourcePath = path;
        jobs.originalInfo(row).durationText = duration;
        return row;
    }
    // A DVD row playing in the main window, its first picture on screen.
    void playing(int row)
    {
        jobs.selectOnly(row);
        playback.play();
        ASSERT_TRUE(playback.previewPlaying());
        engine.event();
    }
    // Each tick counts one second of playback: 2700 ticks on a 5400 s row give 00:45:00.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            playback.onPositionTick();
    }
};

} // namespace

// The bar is scaled 0..10000 over the row. Halfway through 5400 s gives 2700 / 5400 * 10000 = 5000
// on both the slider and the playpos bar.
TEST(PreviewPlayback, PositionOfALongRowAndItsEnd)
{
    Rig r;
    r.addDvdRow(QStringLiteral("Title_01"), 5400);
    r.playing(0);
    EXPECT_EQ(r.playback.previewSource(),
              QStringLiteral("vts://02*100*900000*0x80*0*//media/My Disc"));
    EXPECT_TRUE(r.skin.visible.value(QStringLiteral("play_bar")));
    EXPECT_TRUE(r.playback.positionTimer().isActive());
    r.ticks(2700);
    EXPECT_EQ(r.skin.sliders.value(QStringLiteral("play_bar")), 5000);
    EXPECT_EQ(r.skin.bars.value(QStringLiteral("playpos")), 5000);
    EXPECT_EQ(r.skin.texts.value(QStringLiteral("play_time")), QStringLiteral("00:45:00"));
    // While the bar is held, the position counts on but is not shown.
    r.seekDragging = true;
    // The position moves on to 2701 s, but the time text keeps 00:45:00 while the bar is held.
    r.ticks(1);
    EXPECT_EQ(r.skin.texts.value(QStringLiteral("play_time")), QStringLiteral("00:45:00"));
    r.seekDragging = false;
    // The end of the row stops the preview.
    r.ticks(2699);
    EXPECT_FALSE(r.playback.previewPlaying());
    EXPECT_FALSE(r.playback.positionTimer().isActive());
    EXPECT_EQ(r.skin.texts.value(QStringLiteral("play_time")), QStringLiteral("00:00:00"));
    EXPECT_FALSE(r.skin.visible.value(QStringLiteral("play_bar")));
}

TEST(PreviewPlayback, NoSectorAnyMoreEndsThePreview)
{
    Rig r;
    r.addDvdRow(QStringLiteral("Title_01"), 60);
    r.playing(0);
    // From the next tick on, the engine has no sector to report, so the playback asks the engine
    // to stop.
    r.engine.sector = -1;
    r.ticks(1);
    EXPECT_FALSE(r.playback.previewPlaying());
    EXPECT_TRUE(r.engine.recorded().contains(QStringLiteral("stop")));
}

// On a 100 s row a slider value maps to slider / 100 seconds. Dragging only shows that time;
// releasing the bar seeks.
TEST(PreviewPlayback, SeekBarReleaseAndDrag)
{
    struct Case {
        int slider;
        int32_t engineResult;
        int32_t seekTo; // -1: no seek
        bool stillPlaying;
    };
    // A slider at 0 still seeks to second 1, and 10000 maps to 100, the row's length, which is
    // accepted here.
    const Case cases[] = {
        {0, 0, 1, true},       // never to second 0
        {5000, 0, 50, true},   // the middle of 100 s
        {10000, 0, 100, true}, // the very end is still inside
        {3000, -1, 30, false}, // a failed seek ends the preview
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slider);
        Rig r;
        r.addDvdRow(QStringLiteral("Title_01"), 100);
        r.playing(0);
        r.seekDragging = true;
        r.skin.sliders[QStringLiteral("play_bar")] = c.slider;
        r.playback.onSeekDrag(QStringLiteral("play_bar"));
        // While dragging, e.g. 5000 shows as 50 s, i.e. 00:00:50.
        EXPECT_EQ(r.skin.texts.value(QStringLiteral("play_time")),
                  secondsToTimeText(c.slider / 100));
        r.engine.seekResult = c.engineResult;
        r.playback.onSeekRelease(QStringLiteral("play_bar"));
        ASSERT_EQ(r.engine.seeks, std::vector<int32_t>{c.seekTo});
        EXPECT_EQ(r.playback.previewPlaying(), c.stillPlaying);
        EXPECT_FALSE(r.seekDragging);
        if (c.stillPlaying) {
            EXPECT_EQ(r.skin.bars.value(QStringLiteral("playpos")), c.slider);
            // The timer waits for the seek to land, then runs again.
            EXPECT_FALSE(r.playback.positionTimer().isActive());
            // Stands for the seek having landed, which restarts the position timer.
            r.engine.event();
            EXPECT_TRUE(r.playback.positionTimer().isActive());
        }
        r.playback.stopPreview();
    }
}

// The step is taken from the time text shown, and a target must lie strictly between 0 and the
// row's length.
TEST(PreviewPlayback, ThirtySecondStepsStayInsideTheRow)
{
    struct Case {
        QString shown;
        int seconds;
        int32_t seekTo; // -1: nothing
    };
    // 30 - 30 = 0 and 70 + 30 = 100 are refused; 31 - 30 = 1 and 69 + 30 = 99 are sought, and the
    // play position is set to the target.
    const Case cases[] = {
        {QStringLiteral("00:00:30"), -30, -1},
        {QStringLiteral("00:00:31"), -30, 1},
        {QStringLiteral("00:01:09"), 30, 99},
        {QStringLiteral("00:01:10"), 30, -1}, // 100 is not below the length
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString() + " " + std::to_string(c.seconds));
        Rig r;
        r.addDvdRow(QStringLiteral("Title_01"), 100);
        r.playing(0);
        r.skin.texts[QStringLiteral("play_time")] = c.shown;
        if (c.seconds < 0)
            r.playback.stepBack();
        else
            r.playback.stepForward();
        if (c.seekTo < 0) {
            EXPECT_TRUE(r.engine.seeks.empty());
        } else {
            EXPECT_EQ(r.engine.seeks, std::vector<int32_t>{c.seekTo});
            EXPECT_EQ(r.playback.playPosition(), c.seekTo);
        }
        r.playback.stopPreview();
    }
}

// Each toggle also pauses the engine, and the row's status text follows it: "Pause" stops the
// position timer, "Play" restarts it.
TEST(PreviewPlayback, PauseResumeAndPlayAgain)
{
    Rig r;
    r.addDvdRow(QStringLiteral("Title_01"), 100);
    r.playing(0);
    r.playback.togglePause();
    EXPECT_TRUE(r.playback.previewPaused());
    EXPECT_EQ(r.jobs.status(0), QStringLiteral("Pause"));
    EXPECT_FALSE(r.playback.positionTimer().isActive());
    // Play on a paused preview resumes it.
    r.playback.play();
    EXPECT_FALSE(r.playback.previewPaused());
    EXPECT_EQ(r.jobs.status(0), QStringLiteral("Play"));
    EXPECT_TRUE(r.playback.positionTimer().isActive());
    // One engine pause for pausing and one for resuming.
    EXPECT_EQ(r.engine.recorded().filter(QStringLiteral("pause")).size(), 2);
    // Stopping a paused preview and playing again starts unpaused.
    r.playback.togglePause();
    r.playback.stopPreview();
    EXPECT_FALSE(r.playback.previewPaused());
    r.playback.play();
    EXPECT_TRUE(r.playback.previewPlaying());
    EXPECT_FALSE(r.playback.previewPaused());
    // The new worker gets there in its own time.
    for (int i = 0; i < 500 && r.engine.recorded().filter(QStringLiteral("play vts://")).size() < 2;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(r.engine.recorded().filter(QStringLiteral("play vts://")).size(), 2);
    r.playback.stopPreview();
}

// A file row first seeks to 0, then plays its path inside Play. Once playback ends, the preview
// window is destroyed last, the status reads "Stop" and the bar returns to 0.
TEST(PreviewPlayback, FileRowsPlayTheirFileOnTheUiThread)
{
    Rig r;
    r.addFileRow(QStringLiteral("/videos/my movie.avi"), QStringLiteral("00:01:40"));
    EXPECT_EQ(r.playback.rowLength(0), 100);
    bool sawPlay = false;
    // Runs inside Play, so it sees the state while the file plays: status "Play" and
    // previewPlaying true.
    r.engine.whilePlaying = [&] {
        sawPlay = r.jobs.status(0) == QStringLiteral("Play") && r.playback.previewPlaying();
        r.engine.event();
        r.ticks(50);
    };
    // The Play button plays a file row as a file, not as a DVD source.
    r.playback.play();
    EXPECT_TRUE(sawPlay);
    EXPECT_EQ(r.engine.seeks, std::vector<int32_t>{0});
    EXPECT_TRUE(r.engine.recorded().contains(QStringLiteral("play /videos/my movie.avi")));
    EXPECT_EQ(r.engine.recorded().last(), QStringLiteral("destroy"));
    EXPECT_EQ(r.jobs.status(0), QStringLiteral("Stop"));
    EXPECT_FALSE(r.playback.previewPlaying());
    EXPECT_EQ(r.skin.sliders.value(QStringLiteral("play_bar")), 0);

    // A first seek that fails plays nothing.
    Rig failing;
    failing.addFileRow(QStringLiteral("/videos/broken.avi"), QStringLiteral("00:00:10"));
    failing.engine.seekResult = -1;
    // The initial seek fails, so Play is never called.
    failing.playback.togglePreview();
    EXPECT_TRUE(failing.engine.recorded().filter(QStringLiteral("play ")).isEmpty());
    EXPECT_FALSE(failing.playback.previewPlaying());
}

// Both kinds of rows are refused with the same warning, and the engine receives no call at all.
TEST(PreviewPlayback, RefusedWhileConverting)
{
    Rig r;
    r.addDvdRow(QStringLiteral("Title_01"), 100);
    r.addFileRow(QStringLiteral("/videos/a.avi"), QStringLiteral("00:00:10"));
    r.converting = true;
    r.jobs.selectOnly(0);
    r.playback.playDvdRow();
    r.jobs.selectOnly(1);
    r.playback.playFileRow();
    EXPECT_EQ(r.boxes.calls, (QStringList{"warning: string 26", "warning: string 26"}));
    EXPECT_FALSE(r.playback.previewPlaying());
    EXPECT_TRUE(r.engine.recorded().isEmpty());
}

// snapshotPath asks the predicate whether a name is taken and numbers the base name _1, _2 until
// one is free. Each test marks its result as taken before the next call.
TEST(Snapshots, NamesNeverTakeAnExistingFile)
{
    struct Case {
        QString caption;
        QStringList names; // the first three stills, in order
    };
    const Case cases[] = {
        {QStringLiteral("Title_03"), {"Title_03.bmp", "Title_03_1.bmp", "Title_03_2.bmp"}},
        // Numbered names are the first name's, blanks and extension gone as there.
        {QStringLiteral("  Chapter_02"),
         {"Chapter_02.bmp", "Chapter_02_1.bmp", "Chapter_02_2.bmp"}},
        {QStringLiteral("movie.avi"), {"movie.bmp", "movie_1.bmp", "movie_2.bmp"}},
        // A renamed caption stays one name inside the folder.
        {QStringLiteral("../../etc/x"), {"x.bmp", "x_1.bmp", "x_2.bmp"}},
        {QStringLiteral(".."), {"_.bmp", "__1.bmp", "__2.bmp"}},
    };
    // Each case starts with an empty set, so the first name is never numbered.
    for (const Case &c : cases) {
        QSet<QString> taken;
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            const QString path =
                PreviewPlayback::snapshotPath(QStringLiteral("/out/"), c.caption,
                                              [&](const QString &p) { return taken.contains(p); });
            taken.insert(path);
            // mid(5) drops the five characters of "/out/".
            names << path.mid(5);
        }
        EXPECT_EQ(names, c.names) << c.caption.toStdString();
    }
}

// Without a preview nothing is asked of the engine, and only the status line explains why. While
// playing, the missing folder is created before the picture is requested.
TEST(Snapshots, SavedIntoTheOutputFolderOnlyWhilePlaying)
{
    Rig r;
    r.addDvdRow(QStringLiteral("Title_01"), 100);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("new folder"));
    r.playback.saveSnapshot(folder);
    EXPECT_TRUE(r.engine.recorded().isEmpty());
    EXPECT_EQ(r.skin.status.size(), 1) << "the status line says why nothing was saved";
    r.playing(0);
    r.playback.saveSnapshot(folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(r.engine.recorded().contains(QStringLiteral("picture ") + folder +
                                             QStringLiteral("/Title_01.bmp")));
    r.playback.stopPreview();
}

// The folder as a conversion resolves it, made whole; a still that cannot be saved says so.
TEST(Snapshots, TheOutputFolderIsResolvedAndMadeWhole)
{
    // HOME points into a temporary folder so that "~" and relative texts resolve there.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    struct Case {
        QString text, folder; // folder: where the still goes, under the home folder
    };
    // "~" is the home folder itself, a trailing slash is dropped, and a relative text is placed
    // under home.
    const Case cases[] = {
        {QStringLiteral("~"), QString()},
        {QStringLiteral("~/Stills/2026/"), QStringLiteral("/Stills/2026")},
        {QStringLiteral("relative/deeper"), QStringLiteral("/relative/deeper")},
    };
    for (const Case &c : cases) {
        Rig r;
        r.addDvdRow(QStringLiteral("Title_01"), 100);
        r.playing(0);
        r.playback.saveSnapshot(c.text);
        EXPECT_TRUE(QFileInfo(home.path() + c.folder).isDir()) << c.text.toStdString();
        EXPECT_TRUE(r.engine.recorded().contains(QStringLiteral("picture ") + home.path() +
                                                 c.folder + QStringLiteral("/Title_01.bmp")))
            << c.text.toStdString() << " " << r.engine.recorded().join(' ').toStdString();
        r.playback.stopPreview();
    }
    // A folder that cannot be made, and a picture the engine could not save.
    Rig r;
    r.addDvdRow(QStringLiteral("Title_01"), 100);
    r.playing(0);
    // A plain file named "file" prevents "file/below" from being created as a folder.
    QFile blocker(home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Cleared so that the size checks count only the messages from the two failing saves below.
    r.skin.status.clear();
    r.playback.saveSnapshot(home.filePath(QStringLiteral("file/below")));
    ASSERT_EQ(r.skin.status.size(), 1);
    EXPECT_TRUE(r.skin.status.last().contains(QStringLiteral("cannot be made")));
    // The engine now reports failure, so the still is refused after the folder exists.
    r.engine.picturesSaved = false;
    r.playback.saveSnapshot(home.path());
    ASSERT_EQ(r.skin.status.size(), 2);
    EXPECT_TRUE(r.skin.status.last().contains(QStringLiteral("could not be saved")));
    r.playback.stopPreview();
    qputenv("HOME", oldHome);
}

namespace
{

// Rows are kept as caption, begin text and end text; -1 means no line is selected.
struct FakeTrimmerList : TrimmerList {
    QList<QStringList> rows;
    int selected = -1;
    void clearRows() override { rows.clear(); }
    void addRow(const QString &c, const QString &b, const QString &e) override
    {
        rows.append({c, b, e});
    }
    void setBeginText(int row, const QString &t) override { rows[row][1] = t; }
    void setEndText(int row, const QString &t) override { rows[row][2] = t; }
    int selectedRow() const override { return selected; }
    void selectRow(int row) override { selected = row; }
};

} // namespace

// The order of checks shows in the cases. Previewing together with converting gives string 27, not
// the converting-only string 26. A non-title view gives 28, and the file edition gets its own
// message; only the last case opens the window.
TEST(Trimming, RefusalsBeforeTheWindowOpens)
{
    struct Case {
        bool previewing, converting, titleView, fileEdition;
        QString box; // empty: the window opens
    };
    const Case cases[] = {
        {true, true, false, false, QStringLiteral("warning: string 27")},
        {false, true, false, false, QStringLiteral("warning: string 26")},
        {false, false, false, false, QStringLiteral("warning: string 28")},
        {false, false, true, true,
         QStringLiteral("information: Cutting works on DVD titles. Open "
                        "the DVD converter and add a DVD to cut its titles.")},
        {false, false, true, false, QString()},
    };
    for (const Case &c : cases) {
        Rig r;
        r.addDvdRow(QStringLiteral("Title_01"), 100);
        if (c.previewing)
            r.playing(0);
        r.converting = c.converting;
        r.titleView = c.titleView;
        r.fileEdition = c.fileEdition;
        r.trimmer.bt_cutClick();
        EXPECT_EQ(r.boxes.calls.value(0), c.box);
        EXPECT_EQ(r.windowsShown, c.box.isEmpty() ? 1 : 0);
        r.playback.stopPreview();
    }
}

// Only DVD rows are listed, each from 00:00:00 to its length. Marks take the time from
// cut_play_time and the sector from the engine.
TEST(Trimming, MarksGiveTheRowItsSegmentAndNewLength)
{
    Rig r;
    r.addDvdRow(QStringLiteral("Title_01"), 1200);
    r.addDvdRow(QStringLiteral("Title_02"), 3600);
    r.addFileRow(QStringLiteral("/videos/a.avi"), QStringLiteral("00:00:10")); // not listed
    FakeTrimmerList list;
    r.trimmer.windowShown(list);
    ASSERT_EQ(list.rows.size(), 2);
    EXPECT_EQ(list.rows[1], (QStringList{"Title_02", "00:00:00", "01:00:00"}));
    EXPECT_EQ(list.selected, 0) << "both span the same sectors: the first";
    EXPECT_TRUE(r.playback.trimmerOpen());

    list.selected = 1;
    // Loads the selected line, so cut_end_time shows row 1's length of 3600 s.
    r.trimmer.trimRowClick();
    EXPECT_EQ(r.skin.texts.value(QStringLiteral("cut_end_time")), QStringLiteral("01:00:00"));
    // Marks are ignored while nothing plays.
    r.trimmer.markBegin();
    EXPECT_EQ(r.jobs.convertInfos()[1].beginTime, 0);

    r.engine.whilePlaying = [&] {
        r.engine.event();
        // 600 ticks show 00:10:00 on the trimmer's own time text; the main window's text stays
        // empty.
        r.ticks(600);
        EXPECT_EQ(r.skin.texts.value(QStringLiteral("cut_play_time")), QStringLiteral("00:10:00"));
        EXPECT_EQ(r.skin.texts.value(QStringLiteral("play_time")), QString())
            << "the main window's objects stay as they were";
        r.engine.sector = 1234;
        r.trimmer.markBegin();
        r.skin.texts[QStringLiteral("cut_play_time")] = QStringLiteral("00:05:00");
        // 00:05:00 is 300 s, before the 600 s begin, so the end is refused with a message and not
        // stored.
        r.trimmer.markEnd(); // before the begin
        EXPECT_EQ(r.boxes.calls,
                  QStringList{"information: The begin time should be less than the end time."});
        r.skin.texts[QStringLiteral("cut_play_time")] = QStringLiteral("00:25:00");
        r.engine.sector = 98765;
        // 00:25:00 is 1500 s and is stored with sector 98765.
        r.trimmer.markEnd();
    };
    r.trimmer.trimPlay();
    EXPECT_FALSE(r.playback.previewPlaying());
    EXPECT_TRUE(r.engine.recorded().contains(
        QStringLiteral("play vts://02*100*900000*0x80*0*//media/My Disc")));
    const TConvertInfo &info = r.jobs.convertInfos()[1];
    EXPECT_EQ(info.beginTime, 600);
    EXPECT_EQ(info.endTime, 1500);
    EXPECT_EQ(r.jobs.dvdRanges()[1].beginSector, 1234);
    EXPECT_EQ(r.jobs.dvdRanges()[1].endSector, 98765);
    EXPECT_EQ(info.beginSector, 100) << "the record keeps the whole title for the preview";
    EXPECT_EQ(list.rows[1], (QStringList{"Title_02", "00:10:00", "00:25:00"}));

    // Closing writes each marked row's length, end minus begin: 1500 - 600 = 900 s, i.e. 00:15:00.
    // Unmarked row 0 keeps 00:20:00, the file row is unchanged, and output sizes are recomputed
    // once.
    r.trimmer.windowClosing();
    EXPECT_EQ(r.jobs.originalInfo(1).durationText, QStringLiteral("00:15:00"));
    EXPECT_EQ(r.jobs.cell(1, JobList::TimeColumn), QStringLiteral("00:15:00"));
    EXPECT_EQ(r.jobs.originalInfo(0).durationText, QStringLiteral("00:20:00"));
    EXPECT_EQ(r.jobs.originalInfo(2).durationText, QStringLiteral("00:00:10"));
    EXPECT_EQ(r.recomputed, 1);
    EXPECT_FALSE(r.playback.trimmerOpen());
}

// Set start and Set end mark the row that plays, in its own line of the list, and never pair
// the time shown before a 30-second step with the picture after it.
TEST(Trimming, MarksGoToThePlayingRowAndWaitForASeek)
{
    Rig r;
    r.addDvdRow(QStringLiteral("Title_01"), 3600);
    r.addDvdRow(QStringLiteral("Title_02"), 1200);
    FakeTrimmerList list;
    r.trimmer.windowShown(list);
    ASSERT_EQ(list.rows.size(), 2);
    list.selected = 0;
    r.trimmer.trimRowClick();
    const QString playTime = QStringLiteral("cut_play_time");
    r.engine.whilePlaying = [&] {
        r.engine.event();
        r.ticks(600);
        r.engine.sector = 40000;
        // After 600 ticks the end is 600 s at sector 40000.
        r.trimmer.markEnd(); // 00:10:00
        // Another line is selected while the first row plays.
        list.selected = 1;
        r.ticks(60);
        r.engine.sector = 30000;
        // 600 + 60 = 660 s lies after the 600 s end: refused, the first message.
        r.trimmer.markBegin(); // 00:11:00: after the end
        EXPECT_EQ(r.boxes.calls.size(), 1);
        // Back 30 s twice: the time shown follows at once, and a mark waits for the picture.
        r.trimmer.back();
        EXPECT_EQ(r.skin.texts.value(playTime), QStringLiteral("00:10:30"));
        r.trimmer.back();
        EXPECT_EQ(r.skin.texts.value(playTime), QStringLiteral("00:10:00"));
        r.engine.sector = 39000;
        r.trimmer.back();
        EXPECT_EQ(r.skin.texts.value(playTime), QStringLiteral("00:09:30"));
        // The seek has not landed yet, so this mark is dropped silently, with no message and no
        // begin stored.
        r.trimmer.markBegin(); // the picture is still the one before the seek
        EXPECT_EQ(r.jobs.convertInfos()[0].beginTime, 0);
        r.engine.event(); // the seek has reached the picture
        // Now the begin is stored as 570 s at sector 39000.
        r.trimmer.markBegin();
        // Forward past the end: refused, never a begin after the end.
        r.trimmer.forward();
        // 570 + 30 + 30 = 630 s, after the 600 s end.
        r.trimmer.forward();
        r.engine.event();
        EXPECT_EQ(r.skin.texts.value(playTime), QStringLiteral("00:10:30"));
        r.engine.sector = 41000;
        // Refused because it lies past the end, giving the second message.
        r.trimmer.markBegin();
        EXPECT_EQ(r.boxes.calls.size(), 2);
    };
    r.trimmer.trimPlay();
    const TConvertInfo &info = r.jobs.convertInfos()[0];
    EXPECT_EQ(info.beginTime, 9 * 60 + 30);
    EXPECT_EQ(info.endTime, 600);
    EXPECT_EQ(r.jobs.dvdRanges()[0].beginSector, 39000);
    EXPECT_EQ(r.jobs.dvdRanges()[0].endSector, 40000);
    EXPECT_EQ(list.rows[0], (QStringList{"Title_01", "00:09:30", "00:10:00"}));
    EXPECT_EQ(list.rows[1], (QStringList{"Title_02", "00:00:00", "00:20:00"}))
        << "the selected line is not the playing row";
    EXPECT_EQ(r.jobs.convertInfos()[1].beginTime, 0);
    r.trimmer.windowClosing();
}

// A seek bar released while a conversion runs, or while an earlier seek is still under way,
// ends the drag all the same: the position display goes on.
TEST(PreviewPlayback, AReleasedSeekBarAlwaysEndsTheDrag)
{
    for (int how = 0; how < 2; ++how) {
        Rig r;
        r.addDvdRow(QStringLiteral("Title_01"), 100);
        r.playing(0);
        r.seekDragging = true;
        if (how == 0)
            r.converting = true;
        if (how == 1)
            r.playback.positionTimer().stop(); // a seek still under way
        r.playback.onSeekRelease(QStringLiteral("play_bar"));
        EXPECT_FALSE(r.seekDragging) << how;
        r.converting = false;
        r.engine.event();
        // Three ticks after the event show 00:00:03, so the position display runs again after the
        // release.
        r.ticks(3);
        EXPECT_EQ(r.skin.texts.value(QStringLiteral("play_time")), QStringLiteral("00:00:03"))
            << how;
        r.playback.stopPreview();
    }
}
