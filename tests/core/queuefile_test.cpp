// The job list kept on disk for a restart after an unclean end: what it holds, what a
// damaged file gives, and the keeper that writes it, hands it over once and removes it.
#include "core/joblist.h"
#include "core/queuefile.h"
#include "core/queuekeeper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Rows as a run leaves them: finished, failed with its reason, converting, still to do,
// unticked; a DVD row with its records and trim marks.
void fill(JobList &jobs)
{
    const QStringList captions{"done.avi", "bad.avi", "running.avi", "next.avi", "skipped.avi"};
    for (const QString &c : captions) {
        const int row = jobs.appendRow(c);
        // The path holds a non-ASCII letter, quotes, a newline and slashes, so the JSON round trip
        // must keep every one of them.
        jobs.originalInfo(row).sourcePath = QStringLiteral("/videos/ü \"q\"\n/") + c;
        jobs.originalInfo(row).durationText = QStringLiteral("00:01:00");
        jobs.setCell(row, JobList::SizeColumn, QStringLiteral("320x240"));
        jobs.setStatus(row, QStringLiteral("Status"));
    }
    // Row 0 ends finished with exit code 0. Row 1 fails with an encoder line as its reason and
    // exit code 1. Row 2 shows a progress percentage, as if it were converting, and row 4 is
    // unticked.
    jobs.setStatus(0, QStringLiteral("Finish"));
    jobs.setExitCode(0, 0);
    jobs.setState(1, JobState::Failed);
    jobs.setStatus(1, QStringLiteral("Failed"));
    jobs.addEncoderLine(1, QStringLiteral("register.dat: No space left on device"));
    jobs.setExitCode(1, 1);
    jobs.setStatus(2, QStringLiteral("42.10%"));
    jobs.setChecked(4, false);
    // Row 5 is the DVD row. Its entries in convertInfos and dvdRanges are indexed by row, and the
    // test later reads each field back: audio and subtitle ids, IFO path, duration 5400, begin
    // 600, end 1500, sectors 1234 to 56789 and isTitle 1.
    const int dvd = jobs.appendRow(QStringLiteral("Title_01"));
    jobs.convertInfos()[size_t(dvd)] = {QStringLiteral("0xc0"), QStringLiteral("0x21"), 300, 99999,
                                       QStringLiteral("/media/disc/VIDEO_TS/VTS_01_0.IFO"), 5400, 600, 1500};
    jobs.dvdRanges()[size_t(dvd)] = {1234, 56789, 0, 5400, 1};
}

} // namespace

TEST(QueueFile, ARestoredListGoesOnWhereTheRunStopped)
{
    JobList jobs;
    fill(jobs);
    // take copies the rows. program, runningRow and dvd are set on the snapshot afterwards, and
    // toJson followed by parse must give them back.
    QueueSnapshot saved = QueueSnapshot::take(jobs);
    saved.program = QStringLiteral("marlo-video-converter");
    saved.runningRow = 2;
    saved.dvd = QJsonObject{{QStringLiteral("titleView"), false}};
    QString error;
    const std::optional<QueueSnapshot> read = QueueSnapshot::parse(saved.toJson(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->program, saved.program);
    EXPECT_EQ(read->dvd, saved.dvd);

    JobList restored;
    // The two texts are the finished and ready status words. The test expects the row showing the
    // first to come back unticked, and the running row 2 to come back ready with the second word
    // and exit code -1.
    read->restoreInto(restored, QStringLiteral("Finish"), QStringLiteral("Status"));
    ASSERT_EQ(restored.rowCount(), 6);
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(restored.caption(row), jobs.caption(row));
        EXPECT_EQ(restored.originalInfo(row).sourcePath, jobs.originalInfo(row).sourcePath);
        EXPECT_EQ(restored.cell(row, JobList::SizeColumn), jobs.cell(row, JobList::SizeColumn));
    }
    EXPECT_EQ(restored.status(0), QStringLiteral("Finish"));
    EXPECT_FALSE(restored.isChecked(0)) << "a finished row is not converted again";
    EXPECT_TRUE(restored.isFailed(1));
    EXPECT_EQ(restored.encoderLines(1), jobs.encoderLines(1));
    EXPECT_TRUE(restored.isChecked(1));
    EXPECT_EQ(restored.status(2), QStringLiteral("Status")) << "the interrupted row is ready again";
    EXPECT_TRUE(restored.isChecked(2));
    EXPECT_EQ(restored.exitCode(2), -1);
    EXPECT_TRUE(restored.isChecked(3));
    EXPECT_FALSE(restored.isChecked(4));
    const TConvertInfo &info = restored.convertInfos()[5];
    EXPECT_EQ(info.audioId, QStringLiteral("0xc0"));
    EXPECT_EQ(info.subtitleId, QStringLiteral("0x21"));
    EXPECT_EQ(info.ifoPath, QStringLiteral("/media/disc/VIDEO_TS/VTS_01_0.IFO"));
    EXPECT_EQ(info.duration, 5400);
    EXPECT_EQ(info.beginTime, 600);
    EXPECT_EQ(info.endTime, 1500);
    EXPECT_EQ(restored.dvdRanges()[5].beginSector, 1234);
    EXPECT_EQ(restored.dvdRanges()[5].endSector, 56789);
    EXPECT_EQ(restored.dvdRanges()[5].isTitle, 1);
}

TEST(QueueFile, DamagedFilesAreRefusedWithAReason)
{
    // Each input must be refused with a non-empty reason. They are: empty or non-JSON text, a
    // top-level array, an unknown format number, a runningRow beyond the single row, and a row
    // that is not an object. The rest are a sector too large, a negative duration, an isTitle of 2
    // and a fractional exit code.
    const QByteArray cases[] = {
        "",
        "not json at all",
        "[1, 2, 3]",
        R"({"format": 2, "rows": []})",
        R"({"format": 1, "runningRow": 3, "rows": [{}]})",
        R"({"format": 1, "rows": [7]})",
        R"({"format": 1, "rows": [{"dvd": {"beginSector": 1e12}}]})",
        R"({"format": 1, "rows": [{"dvd": {"duration": -5}}]})",
        R"({"format": 1, "rows": [{"range": {"isTitle": 2}}]})",
        R"({"format": 1, "rows": [{"exitCode": 0.5}]})",
    };
    for (const QByteArray &data : cases) {
        QString error;
        EXPECT_FALSE(QueueSnapshot::parse(data, &error)) << data.toStdString();
        EXPECT_FALSE(error.isEmpty()) << data.toStdString();
    }
    // Fields it does not know or lacks are no fault.
    const auto sparse = QueueSnapshot::parse(R"({"format": 1, "new": 1, "rows": [{"caption": "a"}]})");
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->rows.front().caption, QStringLiteral("a"));
    // A file without runningRow reads as -1, no row running.
    EXPECT_EQ(sparse->runningRow, -1);
}

TEST(QueueKeeper, KeepsTheListHandsItOverOnceAndRemovesItOnACleanEnd)
{
    QTemporaryDir state;
    const QString program = QStringLiteral("marlo-video-converter");
    int running = -1;
    JobList jobs;
    // runningRow is a callback, so the value of running set below is read at save time and not
    // fixed here. The empty dvdTables is accepted.
    QueueKeeper keeper({.jobs = jobs, .stateFolder = state.path(), .program = program,
                        .runningRow = [&] { return running; }, .dvdTables = {}});
    // start gives a snapshot only when an earlier run left a file; on an empty folder it gives
    // none but the keeper still starts keeping.
    EXPECT_FALSE(keeper.start()) << "nothing was left";
    ASSERT_TRUE(keeper.keeping());
    fill(jobs);
    running = 2;
    // The change is written after a moment, by itself.
    QElapsedTimer t;
    t.start();
    // The keeper writes by itself a while after the job list changes. The loop runs the event loop
    // in 20 ms slices for up to 10 s until the file appears, and saveNow then writes at once.
    while (!QFile::exists(keeper.filePath()) && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(QFile::exists(keeper.filePath()));
    keeper.saveNow();

    // A second program of the same edition leaves the file alone.
    JobList other;
    QueueKeeper second({.jobs = other, .stateFolder = state.path(), .program = program,
                        .runningRow = {}, .dvdTables = {}});
    // On the same folder and program the second keeper neither offers the file nor keeps it,
    // because the first one still holds it.
    EXPECT_FALSE(second.start());
    EXPECT_FALSE(second.keeping());

    // What an unclean end leaves: the file, whose lock dies with the program.
    QFile file(keeper.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray left = file.readAll();
    file.close();
    // finish deletes the file. The bytes read just before are written back by hand to recreate
    // what an unclean end leaves.
    keeper.finish();
    EXPECT_FALSE(QFile::exists(keeper.filePath())) << "a clean end removes it";
    {
        QFile again(keeper.filePath());
        ASSERT_TRUE(again.open(QIODevice::WriteOnly));
        again.write(left);
    }
    JobList next;
    QueueKeeper restart({.jobs = next, .stateFolder = state.path(), .program = program,
                         .runningRow = {}, .dvdTables = {}});
    const std::optional<QueueSnapshot> offered = restart.start();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->rows.size(), 6u);
    EXPECT_EQ(offered->runningRow, 2);

    // Another edition's program is not offered this one's list.
    QTemporaryDir other2;
    // The copy carries the other program's file name, so the program stored inside the file
    // decides, and start offers nothing.
    QFile::copy(keeper.filePath(), other2.filePath(QStringLiteral("marlo-dvd-converter.queue")));
    JobList dvdJobs;
    QueueKeeper dvd({.jobs = dvdJobs, .stateFolder = other2.path(),
                     .program = QStringLiteral("marlo-dvd-converter"), .runningRow = {}, .dvdTables = {}});
    EXPECT_FALSE(dvd.start());

    // Emptied, there is nothing to take up again.
    offered->restoreInto(next, QStringLiteral("Finish"), QStringLiteral("Status"));
    restart.saveNow();
    next.clearRows();
    restart.saveNow();
    EXPECT_FALSE(QFile::exists(restart.filePath()));
}
