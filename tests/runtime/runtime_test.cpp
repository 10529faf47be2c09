// The file edition end to end without a window: real register.dat and join.dll on
// generated clips, driven through the queue, the encoder run and the importer.

#include "core/consoleencoderprocess.h"
#include "core/conversionsession.h"
#include "core/edition.h"
#include "core/encoderrun.h"
#include "core/fileimporter.h"
#include "core/formatsettings.h"
#include "core/joblist.h"
#include "core/merger.h"
#include "core/pipedprocess.h"
#include "core/probereport.h"
#include "core/profilestate.h"
#include "core/queuesettings.h"
#include "core/requestbuilder.h"
#include "core/timetext.h"
#include "process/capturedrun.h"
#include "platform/inifile.h"
#include "platform/qtuiposter.h"
#include "profiles/profileselector.h"
#include "profiles/rememberedchoices.h"
#include "support/fakes.h"
#include "support/profilerig.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

QString clip(const QString &name)
{
    // Full path of a generated test clip in the clips folder of the fixture directory.
    return testenv::fixtureDir() + QStringLiteral("/clips/") + name;
}

// Polls done while running the Qt event loop, so process signals and posted callbacks are
// delivered during the wait. Returns false once timeoutMs has passed without done turning true.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Events are processed for at most 20 ms per round, and the 5 ms sleep keeps the loop from
        // spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Seconds of a media file as ffprobe reads it; -1 when it cannot be read.
double mediaSeconds(const QString &path)
{
    QProcess probe;
    // ffprobe prints only the format duration, as a bare CSV value. The "file:" prefix stops a
    // name with a leading dash or a colon from being read as an option or a protocol.
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=duration"), QStringLiteral("-of"),
                 QStringLiteral("csv=p=0"), QStringLiteral("file:") + path});
    // A run longer than 30 s, a non-zero exit, or output that is not a number all give -1, which
    // fails the tests' greater-than checks.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return -1;
    bool ok = false;
    const double s = probe.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? s : -1;
}

// Answers the file and folder dialogs at once with preset values, calling the continuation before
// returning.
struct FakeDialogs : FileDialogs {
    QStringList files;
    QString folder;
    void chooseFiles(Files then) override { then(files); }
    void chooseFolder(const QString &, Folder then) override { then(folder); }
};

// Wires the real session, encoder run, merger and importer around recording fakes for message
// boxes, commands, the shell and the output field. Members not declared here, such as jobs,
// builder, boxes, texts, selector and remembered, come from ProfileRig.
struct Runtime : ::testing::Test, ProfileRig {
    QTemporaryDir dir;
    QueueSettings settings;
    intputrec request;
    CountingCommands commands;
    RecordingShell shell;
    FakeOutputField field;
    FakeDialogs dialogs;
    // Receiver of the fixture's signal connection and timer callbacks, and parent object handed to
    // the poster.
    QObject context;
    QtUiPoster poster{&context};
    PipedProcess piped{poster};
    // The choices file sits in the temporary folder and has a space in its name.
    IniFile choices{dir.filePath(QStringLiteral("pro test.ini"))};
    std::unique_ptr<Merger> merge;
    std::unique_ptr<EncoderRun> encoder;
    std::unique_ptr<ConversionSession> queue;
    std::unique_ptr<FileImporter> importer;

    // The importer's wiring, with the probes run by the runner given.
    FileImporter::Context importerContext(PipedRunner &runner)
    {
        // Every importer shares these dependencies, and only the probe runner differs. converting
        // stays false until the session exists.
        return FileImporter::Context{.jobs = jobs,
                                     .builder = builder,
                                     .runner = runner,
                                     .dialogs = dialogs,
                                     .boxes = boxes,
                                     .texts = texts,
                                     .commands = commands,
                                     .encoderPath = request.encoderPath,
                                     .workDir = request.workDir,
                                     .converting = [this] { return queue && queue->converting(); },
                                     .showJobList = [] {},
                                     .lvClick = [] {}};
    }
    // Caption the encoder run last asked to show on its pause button.
    QString pauseCaption;
    std::vector<int> bestProgress; // highest percentage in hundredths seen per row

    void SetUp() override
    {
        // The real encoder must be present in the tool folder, or the fixture stops here.
        ASSERT_TRUE(QFile::exists(testenv::toolPath(QStringLiteral("register.dat"))));
        request.encoderPath = testenv::toolPath(QStringLiteral("register.dat"));
        request.workDir = testenv::programDir();
        // The output folder name holds a space and a non-ASCII letter.
        field.value = dir.path() + QStringLiteral("/out folder ü");
        // Remembered choices are written to the temporary ini file.
        remembered.setFile(&choices);
        merge = std::make_unique<Merger>(Merger::Context{.jobs = jobs,
                                                         .settings = settings,
                                                         .profile = profile,
                                                         .request = request,
                                                         .runner = piped,
                                                         .programFolder = testenv::programDir()});
        // The session is created after the encoder run, so these callbacks reach it through queue
        // at the moment they are called. The encoder's exit code is handed to the session's
        // JvCreateProcessTerminate.
        encoder = std::make_unique<EncoderRun>(EncoderRun::Context{
            .jobs = jobs,
            .skin = skin,
            .texts = texts,
            .boxes = boxes,
            .makeProcess = [this] { return std::make_unique<ConsoleEncoderProcess>(poster); },
            .rowPointer = [this] { return queue->rowPointer(); },
            .converting = [this] { return queue->converting(); },
            .setPauseCaption = [this](const QString &c) { pauseCaption = c; },
            .ended = [this](int code) { queue->JvCreateProcessTerminate(code); }});
        queue = std::make_unique<ConversionSession>(SessionContext{
            .jobs = jobs,
            .edition = edition,
            .settings = settings,
            .profile = profile,
            .builder = builder,
            .request = request,
            .encoder = *encoder,
            .merge = *merge,
            .boxes = boxes,
            .texts = texts,
            .commands = commands,
            .shell = shell,
            .outputField = field,
            .previewPlaying = [] { return false; },
            .defaultOutputFolder = [this] { return dir.path() + QStringLiteral("/default/"); },
            .importing = [this] { return importer && importer->importing(); }});
        importer = std::make_unique<FileImporter>(importerContext(piped));
        // Keeps, for each row, the highest progress seen, in hundredths of a percent, so 99.5
        // becomes 9950. Negative progress is ignored, and rows not yet seen are filled with -1 as
        // the vector grows.
        QObject::connect(&jobs, &JobList::rowChanged, &context, [this](int row) {
            if (jobs.progress(row) < 0)
                return;
            if (bestProgress.size() <= size_t(row))
                bestProgress.resize(size_t(row) + 1, -1);
            const int value = int(std::lround(jobs.progress(row) * 100));
            bestProgress[size_t(row)] = std::max(bestProgress[size_t(row)], value);
        });

        // Every test converts with profile 2 at 320x240 and with quality positions 3, unless it
        // changes them.
        selector.selectProfile(2); // AVI, DivX
        format.cb_size.setTypedText(QStringLiteral("320x240"));
        format.cb_videobitrate.setSelected(3);
        format.cb_audiobitrate.setSelected(3);
    }

    void TearDown() override
    {
        // A run still going is stopped, and the shared piped runner is awaited, so no process
        // outlives the fixture.
        if (queue->converting())
            queue->stopConversion();
        waitUntil([this] { return !piped.busy(); }, 30000);
    }

    // Adds one clip through the importer and waits for its probe. Returns the new row with its
    // check box set as asked, or -1 when no row was added.
    int addClip(const QString &name, bool checked = true)
    {
        const int before = jobs.rowCount();
        importer->addFilePaths({clip(name)});
        EXPECT_TRUE(waitUntil([this] { return !importer->importing(); }, 60000));
        EXPECT_EQ(jobs.rowCount(), before + 1) << name.toStdString();
        if (jobs.rowCount() == before)
            return -1;
        jobs.setChecked(before, checked);
        return before;
    }

    // Starts the queue and waits until it stops converting, for two minutes by default.
    bool runToEnd(int timeoutMs = 120000)
    {
        queue->startConversion();
        return waitUntil([this] { return !queue->converting(); }, timeoutMs);
    }

    // The name is appended straight to the output folder the session set from the output field.
    QString out(const QString &name) const { return settings.outputFolder + name; }
};

} // namespace

TEST_F(Runtime, ConvertsCheckedRowsWithProgressAndNumberedNames)
{
    addClip(QStringLiteral("clip.avi"));
    // The unchecked mpg row is never converted and stays Ready.
    addClip(QStringLiteral("clip.mpg"), false);
    addClip(QStringLiteral("odd_322x242.avi"));
    addClip(QStringLiteral("clip.mp4"));
    // An empty clip.avi already in the output folder means the clip.avi outputs have to take
    // numbered names.
    QDir().mkpath(field.value);
    QFile existing(field.value + QStringLiteral("/clip.avi"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(boxes.calls.isEmpty()) << boxes.calls.join('\n').toStdString();
    // Three checked rows share two captions; the existing clip.avi stays untouched.
    EXPECT_EQ(QFileInfo(out("clip.avi")).size(), 0);
    // Rows 0 and 3 both have the caption clip, so they get clip_1 and clip_2. A clip_3 would mean
    // the unchecked row ran.
    for (const char *name : {"clip_1.avi", "odd_322x242.avi", "clip_2.avi"})
        EXPECT_GT(mediaSeconds(out(QString::fromUtf8(name))), 1.5) << name;
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("clip_3.avi"))));
    EXPECT_EQ(jobs.status(0), QStringLiteral("Finish"));
    EXPECT_EQ(jobs.status(1), QStringLiteral("Ready"));
    EXPECT_EQ(jobs.status(2), QStringLiteral("Finish"));
    EXPECT_EQ(jobs.status(3), QStringLiteral("Finish"));
    for (int row : {0, 2, 3}) {
        ASSERT_GT(bestProgress.size(), size_t(row));
        // More than 9900 hundredths means each converted row got past 99%.
        EXPECT_GT(bestProgress[size_t(row)], 9900) << row;
    }
    // The convertinfo panel is hidden again once the run ends.
    EXPECT_FALSE(skin.visible.value(QStringLiteral("convertinfo")));
}

TEST_F(Runtime, HostileFileNamesConvertEndToEnd)
{
    // Names with blanks, a quote, a backslash, a leading dash and non-Latin letters must pass
    // through the probe, the encoder's arguments and the output naming.
    const QStringList names = {QStringLiteral("clip with blanks.avi"),
                               QStringLiteral("quote\"d.mp4"), QStringLiteral("back\\slash.avi"),
                               QStringLiteral("-dash.avi"), QStringLiteral("ünïcødé 映像.mpg")};
    for (const QString &name : names)
        addClip(name);
    ASSERT_EQ(jobs.rowCount(), names.size());
    ASSERT_TRUE(runToEnd());
    for (int row = 0; row < jobs.rowCount(); ++row) {
        EXPECT_EQ(jobs.status(row), QStringLiteral("Finish")) << names[row].toStdString();
        // Each output is named from the row's caption plus the ".avi" of profile 2.
        EXPECT_GT(mediaSeconds(out(jobs.caption(row) + QStringLiteral(".avi"))), 1.5)
            << names[row].toStdString();
    }
}

TEST_F(Runtime, StopDuringTheSecondRowLeavesAPlayablePartAndStillMerges)
{
    // Merging and a finish action are both on. The test checks that no shell command runs after a
    // stopped run.
    settings.mergeOn = true;
    settings.finishAction = 1;
    addClip(QStringLiteral("clip.avi"));
    addClip(QStringLiteral("long_640x480.mp4"));
    addClip(QStringLiteral("clip.mpg"));
    // A large picture keeps the second row busy long enough to stop it halfway.
    format.cb_size.setTypedText(QStringLiteral("1920x1440"));
    format.cb_videobitrate.setSelected(0);
    queue->startConversion();
    // Waits until the second row is converting and past 5%.
    ASSERT_TRUE(waitUntil(
        [this] {
            return queue->rowPointer() == 1 && jobs.progress(1) > 5.0;
        },
        120000));
    // Stop returns at once: the session stops converting and the row shows Stop while the encoder
    // ends in the background.
    queue->stopConversion();
    EXPECT_FALSE(queue->converting());
    EXPECT_EQ(jobs.status(1), QStringLiteral("Stop"));
    // The stopped encoder's end closes the run and starts the merge.
    ASSERT_TRUE(
        waitUntil([this] { return !request.outputPath.endsWith("long_640x480.avi"); }, 30000));
    ASSERT_TRUE(waitUntil([this] { return !piped.busy(); }, 60000));
    // The partial output lasts between 0.5 s and 19 s, so it is playable but shorter than the
    // whole clip.
    const double part = mediaSeconds(out(QStringLiteral("long_640x480.avi")));
    EXPECT_GT(part, 0.5);
    EXPECT_LT(part, 19.0);
    EXPECT_EQ(jobs.status(0), QStringLiteral("Finish"));
    EXPECT_EQ(jobs.status(2), QStringLiteral("Ready"));
    // The third row never ran, so it has no output.
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("clip.mpg.avi"))));
    EXPECT_TRUE(shell.calls.isEmpty());
    // The join lasts as long as the first row plus the stopped part, within one second.
    EXPECT_NEAR(mediaSeconds(out(QStringLiteral("join.avi"))),
                mediaSeconds(out(QStringLiteral("clip.avi"))) + part, 1.0);
}

// The stopped encoder may take a while to finish its file. Start meanwhile must not
// begin a second encoder, nor take the stopped run's merge away.
TEST_F(Runtime, StartAfterStopWaitsForTheStoppedEncoder)
{
    settings.mergeOn = true;
    addClip(QStringLiteral("long_640x480.mp4"));
    format.cb_size.setTypedText(QStringLiteral("1920x1440"));
    format.cb_videobitrate.setSelected(0);
    queue->startConversion();
    ASSERT_TRUE(waitUntil([this] { return jobs.progress(0) > 0; }, 60000));
    queue->stopConversion();
    // While stopping, a new start is refused with one warning. No run begins, and the row keeps
    // Stop.
    ASSERT_TRUE(queue->stopping());
    queue->startConversion();
    EXPECT_FALSE(queue->converting());
    EXPECT_EQ(boxes.calls, QStringList{QStringLiteral("warning: string 26")});
    EXPECT_EQ(jobs.status(0), QStringLiteral("Stop"));

    // Once the stopped encoder has ended, the run closes with its merge.
    ASSERT_TRUE(waitUntil([this] { return !queue->stopping(); }, 30000));
    // The merge still names the stopped row's output.
    EXPECT_TRUE(merge->mergeCommand().contains(QStringLiteral("long_640x480.avi")));
    ASSERT_TRUE(waitUntil([this] { return !piped.busy(); }, 60000));
    EXPECT_GT(mediaSeconds(out(QStringLiteral("join.avi"))), 0.1);
    EXPECT_EQ(jobs.status(0), QStringLiteral("Stop"));

    // A second run at a small size converts the whole row. Its output is numbered _1, because the
    // stopped part kept the plain name.
    format.cb_size.setTypedText(QStringLiteral("320x240"));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(jobs.status(0), QStringLiteral("Finish"));
    EXPECT_GT(mediaSeconds(out(QStringLiteral("long_640x480_1.avi"))), 19.0);
}

// Files are probed several at once; each row gets the facts of its own file's probe, and the
// rows keep the order the files were given in.
TEST_F(Runtime, ProbesRunTogetherAndEachRowKeepsItsOwnReport)
{
    // Two names appear twice, so reports for the same file name must still land on separate rows
    // in the given order.
    const QStringList names = {QStringLiteral("clip.mp4"), QStringLiteral("odd_322x242.avi"),
                               QStringLiteral("clip.mp4"), QStringLiteral("odd_322x242.avi"),
                               QStringLiteral("clip.avi")};
    QStringList paths;
    for (const QString &name : names)
        paths << clip(name);
    // At least two probes must run at once for the ordering to be tested.
    ASSERT_GE(FileImporter::parallelProbes(), 2);
    importer->addFilePaths(paths);
    EXPECT_TRUE(importer->importing()) << "the probes run in the background";
    ASSERT_TRUE(waitUntil([this] { return !importer->importing(); }, 60000));
    ASSERT_EQ(jobs.rowCount(), names.size());
    for (int row = 0; row < jobs.rowCount(); ++row) {
        EXPECT_EQ(jobs.originalInfo(row).sourcePath, paths[row]);
        const bool odd = names[row].startsWith(QLatin1String("odd"));
        EXPECT_EQ(jobs.cell(row, JobList::SizeColumn),
                  odd ? QStringLiteral("322x242") : QStringLiteral("320x240"));
        // The audio format of clip.avi is not compared.
        if (names[row] != QLatin1String("clip.avi"))
            EXPECT_EQ(jobs.originalInfo(row).audioFormat,
                      odd ? QStringLiteral("mp3") : QStringLiteral("aac"));
    }
}

TEST_F(Runtime, AddCommandsAreRefusedWhileAnImportRuns)
{
    dialogs.files = {clip(QStringLiteral("clip.avi")), clip(QStringLiteral("clip.mp4"))};
    dialogs.folder = QFileInfo(clip(QStringLiteral("clip.avi"))).absolutePath();
    bool sawImporting = false;
    // The timer fires on the first pass of the event loop, while the first addFiles is still
    // importing. The add commands given then are refused.
    QTimer::singleShot(0, &context, [&] {
        sawImporting = importer->importing();
        importer->addFiles();
        importer->addFolder();
    });
    // addFiles returns with its probes still running, which is why the timer sees importing as
    // true.
    importer->addFiles();
    ASSERT_TRUE(waitUntil([this] { return !importer->importing(); }, 60000));
    EXPECT_TRUE(sawImporting);
    // Only the two files of the first batch arrive, in the dialog's order.
    ASSERT_EQ(jobs.rowCount(), 2);
    EXPECT_EQ(jobs.caption(0), QStringLiteral("clip"));
    EXPECT_TRUE(jobs.originalInfo(0).sourcePath.endsWith(QStringLiteral("clip.avi")));
    EXPECT_TRUE(jobs.originalInfo(1).sourcePath.endsWith(QStringLiteral("clip.mp4")));
}

TEST_F(Runtime, PauseFreezesTheOutputAndContinueResumesIt)
{
    addClip(QStringLiteral("long_640x480.mp4"));
    // A large picture keeps the encoder busy long enough to pause it halfway.
    format.cb_size.setTypedText(QStringLiteral("1920x1440"));
    format.cb_videobitrate.setSelected(0);
    queue->startConversion();
    const QString output = out(QStringLiteral("long_640x480.avi"));
    ASSERT_TRUE(waitUntil(
        [&] { return QFileInfo(output).size() > 0 && jobs.progress(0) > 0; }, 60000));
    ASSERT_LT(jobs.status(0), QStringLiteral("60.00%"));
    // Pausing leaves the encoder not running, so the output must not grow while paused.
    encoder->togglePause();
    EXPECT_EQ(pauseCaption, QStringLiteral("Continue"));
    EXPECT_FALSE(encoder->encoderRunning());
    // After 300 ms for writes already in flight, the size is taken. It is checked again 1.5 s
    // later, using a never-true waitUntil as a sleep that keeps events flowing.
    QThread::msleep(300);
    const qint64 frozen = QFileInfo(output).size();
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(QFileInfo(output).size(), frozen);
    encoder->togglePause();
    EXPECT_EQ(pauseCaption, QStringLiteral("Pause"));
    // After continuing, the file must grow, unless the run ends first.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(output).size() > frozen || !queue->converting(); },
                          30000));
    EXPECT_GT(QFileInfo(output).size(), frozen);
}

TEST_F(Runtime, CorruptSourceFailsAndTheQueueGoesOn)
{
    // A row is added by hand with a broken source and a three-second duration, so it reaches the
    // encoder without being probed.
    const int broken = jobs.appendRow(QStringLiteral("broken"));
    jobs.originalInfo(broken).sourcePath = clip(QStringLiteral("broken.avi"));
    jobs.originalInfo(broken).durationText = QStringLiteral("00:00:03");
    addClip(QStringLiteral("clip.avi"));
    settings.mergeOn = true;
    ASSERT_TRUE(runToEnd());
    // The failed row does not halt the queue, and the next row finishes.
    EXPECT_EQ(jobs.status(0), QStringLiteral("Failed"));
    EXPECT_EQ(jobs.status(1), QStringLiteral("Finish"));
    // The failed row keeps why, in the encoder's words.
    const QString report = jobs.encoderLines(0).join(QLatin1Char('\n'));
    EXPECT_TRUE(report.contains(QStringLiteral("Invalid data"))) << report.toStdString();
    EXPECT_NE(jobs.exitCode(0), 0);
    EXPECT_EQ(jobs.exitCode(1), 0);
    ASSERT_TRUE(waitUntil([this] { return !piped.busy(); }, 60000));
    // Only the good output is joined.
    EXPECT_FALSE(merge->mergeCommand().contains(QStringLiteral("broken.avi")));
    EXPECT_NEAR(mediaSeconds(out(QStringLiteral("join.avi"))),
                mediaSeconds(out(QStringLiteral("clip.avi"))), 0.5);
}

TEST_F(Runtime, MergedFileOfAThreeRowRunHasTheSummedDuration)
{
    settings.mergeOn = true;
    addClip(QStringLiteral("clip.avi"));
    addClip(QStringLiteral("clip with blanks.avi"));
    addClip(QStringLiteral("odd_322x242.avi"));
    QDir().mkpath(field.value);
    // An empty join.avi already exists, so the merge must write join_1.avi and leave join.avi
    // empty.
    QFile taken(field.value + QStringLiteral("/join.avi"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(waitUntil([this] { return !piped.busy(); }, 60000));
    double sum = 0;
    for (int row = 0; row < 3; ++row)
        sum += mediaSeconds(out(jobs.caption(row) + QStringLiteral(".avi")));
    EXPECT_EQ(QFileInfo(out(QStringLiteral("join.avi"))).size(), 0);
    // The merged duration must match the sum of the three outputs within 0.6 s.
    EXPECT_NEAR(mediaSeconds(out(QStringLiteral("join_1.avi"))), sum, 0.6);
}

TEST_F(Runtime, AddFolderProbesEachTakenFileAndSkipsUnreadableOnes)
{
    const QString folder = dir.path() + QStringLiteral("/mixed ü");
    // A folder named sub.mpg must not be taken as a file.
    QDir().mkpath(folder + QStringLiteral("/sub.mpg"));
    for (const char *name : {"clip.avi", "clip.mp4", "broken.avi", "video_only.mkv", "clip.webm",
                             "clip.ogv", "audio_only.mp3"})
        QFile::copy(clip(QString::fromUtf8(name)), folder + '/' + QString::fromUtf8(name));
    // A phone's and a camera's files, and a transport stream.
    QFile::copy(clip(QStringLiteral("rgb.mov")), folder + QStringLiteral("/phone.MOV"));
    QFile::copy(clip(QStringLiteral("clip.mpg")), folder + QStringLiteral("/camera.mts"));
    QFile::copy(clip(QStringLiteral("clip.mpg")), folder + QStringLiteral("/Holiday.2009.MPG"));
    QFile notes(folder + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a video");
    notes.close();

    dialogs.folder = folder;
    importer->addFolder();
    ASSERT_TRUE(waitUntil([this] { return !importer->importing(); }, 60000));
    QStringList captions;
    for (int row = 0; row < jobs.rowCount(); ++row)
        captions << jobs.caption(row);
    // sub.mpg is a folder, notes.txt and the .mp3 are not taken, broken.avi does not probe.
    EXPECT_EQ(captions, (QStringList{"Holiday.2009", "camera", "clip", "clip", "clip", "clip",
                                     "phone", "video_only"}));
    // The first row is selected once the import ends.
    EXPECT_TRUE(jobs.isSelected(0));
    // One notice after the batch names the file left out and why, in the decoder's words.
    ASSERT_EQ(boxes.calls.size(), 1) << boxes.calls.join('\n').toStdString();
    EXPECT_TRUE(boxes.calls[0].startsWith(QStringLiteral("information: ")));
    EXPECT_TRUE(boxes.calls[0].contains(QStringLiteral("broken.avi: ")));

    // Rows follow the file-name order, with capitals first. Holiday.2009.MPG is row 0, and
    // clip.mp4, after clip.avi, is row 3.
    const Toriginalinfo &mpg = jobs.originalInfo(0);
    EXPECT_EQ(mpg.sourcePath, folder + QStringLiteral("/Holiday.2009.MPG"));
    EXPECT_EQ(mpg.resolution, QStringLiteral("320x240"));
    EXPECT_EQ(mpg.videoFormat, QStringLiteral("mpeg1video"));
    EXPECT_EQ(mpg.audioFormat, QStringLiteral("mp2"));
    EXPECT_EQ(mpg.audioBitrate, QStringLiteral("128"));
    // Only the first part of the duration text is checked.
    EXPECT_EQ(mpg.durationText.left(7), QStringLiteral("00:00:0"));
    EXPECT_EQ(jobs.cell(0, JobList::SizeColumn), QStringLiteral("320x240"));
    EXPECT_EQ(jobs.cell(0, JobList::TimeColumn), mpg.durationText);
    EXPECT_TRUE(jobs.cell(0, JobList::OutputSizeColumn).endsWith(QStringLiteral("MB")));
    EXPECT_EQ(jobs.status(0), QStringLiteral("Ready"));
    const Toriginalinfo &mp4 = jobs.originalInfo(3);
    EXPECT_EQ(mp4.videoFormat, QStringLiteral("h264"));
    EXPECT_EQ(mp4.audioFormat, QStringLiteral("aac"));
    // The channel and sample-rate texts keep a leading space.
    EXPECT_EQ(mp4.channels, QStringLiteral(" stereo"));
    EXPECT_EQ(mp4.sampleRate, QStringLiteral(" 44100 Hz"));
}

// Files that cannot be converted are left out of Add Files with one notice for the batch:
// each named, with the reason the probe gave.
TEST_F(Runtime, SkippedFilesAreNamedWithTheirReasonsInOneNotice)
{
    // The first 3000 bytes of clip.mp4 make a file that is cut short.
    const QString truncated = dir.path() + QStringLiteral("/cut short.mp4");
    {
        QFile whole(clip(QStringLiteral("clip.mp4")));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile part(truncated);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(whole.read(3000));
    }
    const QString noise = dir.path() + QStringLiteral("/noise.avi");
    {
        QFile file(noise);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 20000 bytes of a computed pattern that no demuxer recognises.
        QByteArray bytes(20000, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        file.write(bytes);
    }
    dialogs.files = {truncated, clip(QStringLiteral("clip.avi")), noise,
                     clip(QStringLiteral("audio_only.mp3"))};
    importer->addFiles();
    ASSERT_TRUE(waitUntil([this] { return !importer->importing(); }, 60000));
    ASSERT_EQ(jobs.rowCount(), 1);
    EXPECT_EQ(jobs.caption(0), QStringLiteral("clip"));
    ASSERT_EQ(boxes.calls.size(), 1) << boxes.calls.join('\n').toStdString();
    const QString notice = boxes.calls[0];
    EXPECT_TRUE(notice.startsWith(QStringLiteral("information: ")));
    // Each skipped file is named with its reason. The audio-only file is refused for having no
    // video stream.
    for (const char *line : {"cut short.mp4: Invalid data found when processing input",
                             "noise.avi: Invalid data found when processing input",
                             "audio_only.mp3: no video stream"})
        EXPECT_TRUE(notice.contains(QString::fromUtf8(line))) << line << " in " << notice.toStdString();
}

TEST_F(Runtime, AMissingEncoderIsReportedAndStopClosesTheRun)
{
    addClip(QStringLiteral("clip.avi"));
    request.encoderPath = dir.path() + QStringLiteral("/no such/register.dat");
    // Starting with a missing encoder raises one error, and that error names register.dat.
    queue->startConversion();
    ASSERT_EQ(boxes.calls.size(), 1);
    EXPECT_TRUE(boxes.calls[0].startsWith(QStringLiteral("error: ")));
    EXPECT_TRUE(boxes.calls[0].contains(QStringLiteral("register.dat")));
    EXPECT_TRUE(queue->converting()); // the run stays open until the user stops it
    queue->stopConversion();
    // After the stop, the encoder run's timer ends within five seconds.
    EXPECT_TRUE(waitUntil([this] { return !encoder->convertUsedTimer().isActive(); }, 5000));
    EXPECT_EQ(jobs.status(0), QStringLiteral("Stop"));
}

// The probe report of each clip, read back by the program's own parse rules, agrees
// with what ffprobe finds in the file.
TEST_F(Runtime, ProbeReportsReadBackAsFfprobeSeesTheClips)
{
    const QStringList names = {"clip.avi",       "clip.mp4",         "clip.mpg",
                               "video_only.mkv", "audio_only.mp3",   "odd_322x242.avi",
                               "cover_art.mp3",  "long_640x480.mp4", "ünïcødé 映像.mpg"};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // The encoder run with only -i reports on its input, and the piped runner captures that
        // report.
        ASSERT_TRUE(piped.runPiped({request.encoderPath, QStringLiteral("-i"), clip(name)},
                                   request.workDir));
        piped.waitUntilDone();
        const ProbeReport report = parseProbeReport(QString::fromUtf8(piped.output()));

        QProcess ffprobe;
        // ffprobe prints flat key=value lines: the duration, and each stream's codec, size, sample
        // rate, channels and cover-picture flag.
        ffprobe.start(QStringLiteral("ffprobe"),
                      {"-v", "error", "-show_entries",
                       "format=duration:stream=codec_type,codec_name,width,height,sample_rate,"
                       "channels:stream_disposition=attached_pic",
                       "-of", "flat", QStringLiteral("file:") + clip(name)});
        ASSERT_TRUE(ffprobe.waitForFinished(30000));
        QHash<QString, QString> facts;
        QString videoPrefix, audioPrefix;
        for (const QByteArray &line : ffprobe.readAllStandardOutput().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QString key = QString::fromUtf8(line.left(eq));
            const QString value = QString::fromUtf8(line.mid(eq + 1)).remove('"');
            facts[key] = value;
            // "streams.stream.N." for every key of stream N
            const QString prefix = key.section('.', 0, 2) + '.';
            // The video stream compared is the first one that is not an attached picture. When a
            // stream's attached_pic=1 line comes after its codec_type, the stream taken too early
            // is dropped again.
            if (key.endsWith(".codec_type") && value == "video" && videoPrefix.isEmpty() &&
                facts.value(prefix + "disposition.attached_pic") != "1")
                videoPrefix = prefix;
            if (key.endsWith(".codec_type") && value == "audio" && audioPrefix.isEmpty())
                audioPrefix = prefix;
            if (key.endsWith(".disposition.attached_pic") && value == "1" && videoPrefix == prefix)
                videoPrefix.clear();
        }
        // ffprobe's seconds are truncated to whole seconds to match the report's time text.
        const int seconds = int(facts.value("format.duration").toDouble());
        EXPECT_EQ(timeTextToSeconds(report.duration), seconds);
        bool ok = false;
        report.bitrate.toInt(&ok);
        EXPECT_TRUE(ok) << report.bitrate.toStdString();
        if (videoPrefix.isEmpty()) {
            EXPECT_TRUE(report.videoFormat.isEmpty()) << report.videoFormat.toStdString();
        } else {
            EXPECT_EQ(report.videoFormat, facts.value(videoPrefix + "codec_name"));
            EXPECT_EQ(report.size, facts.value(videoPrefix + "width") + 'x' +
                                       facts.value(videoPrefix + "height"));
        }
        if (audioPrefix.isEmpty()) {
            EXPECT_TRUE(report.audioFormat.isEmpty());
        } else {
            EXPECT_EQ(report.audioFormat, facts.value(audioPrefix + "codec_name"));
            EXPECT_EQ(report.sampleRate,
                      QStringLiteral(" ") + facts.value(audioPrefix + "sample_rate") + " Hz");
            const QString channels = facts.value(audioPrefix + "channels");
            // Channel counts other than 1 and 2 are not compared.
            EXPECT_EQ(report.channels, channels == "1"   ? QStringLiteral(" mono")
                                       : channels == "2" ? QStringLiteral(" stereo")
                                                         : report.channels);
        }
    }
}

int main(int argc, char **argv)
{
    // The runners, timers and waitUntil need a QCoreApplication and its event loop.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace
{

// Probes with the real register.dat, file by file, framed as one probe of several files
// gives them; a file named "dies" ends the probe as a crash would, so nothing after it in
// the same process is reported.
struct DyingProbe : PipedRunner {
    QStringList started; // the files of each probe process, joined by "|"
    bool runPiped(const QStringList &, const QString &) override { return false; }
    void startJob(const QStringList &arguments, const QString &,
                  std::function<void(const Result &)> done) override
    {
        // Arguments from index 2 on are taken as the files of this probe.
        started << arguments.mid(2).join(QLatin1Char('|'));
        // Each file's report is preceded by a marker line that gives its byte length. That is the
        // framing of one probe process that reads several files.
        Result result{0, {}};
        for (const QString &file : arguments.mid(2)) {
            // A file named "dies" ends the loop, so its report and those after it are missing,
            // while the exit code stays 0.
            if (file.contains(QLatin1String("dies")))
                break;
            const process::CapturedRun alone = process::runCaptured(
                {testenv::toolPath(QStringLiteral("register.dat")).toStdString(), "-i",
                 file.toStdString()},
                true);
            result.output += "#marlo-probe " + QByteArray::number(qsizetype(alone.out.size())) +
                             "\n" + QByteArray::fromStdString(alone.out);
        }
        // done is posted to the event loop, so it runs after startJob returns, as it would for a
        // real process.
        QTimer::singleShot(0, [done, result] { done(result); });
    }
    bool busy() const override { return false; }
    void waitUntilDone() override {}
    QByteArray output() const override { return {}; }
    int exitCode() const override { return 0; }
};

} // namespace

// A probe process that dies on one file costs only that file: the files after it in the
// same process are probed again, and every row comes in the order given.
TEST_F(Runtime, AProbeThatDiesOnAFileCostsOnlyThatFile)
{
    DyingProbe probes;
    // A second importer over the same job list, built with the dying runner.
    FileImporter batch(importerContext(probes));
    const QString dies = dir.path() + QStringLiteral("/dies.avi");
    ASSERT_TRUE(QFile::copy(clip(QStringLiteral("clip.avi")), dies));
    QStringList paths;
    // Past the first few alone, so that the file that dies sits inside a process of several.
    for (int i = 0; i < 6; ++i)
        paths << clip(QStringLiteral("clip.mp4"));
    paths << clip(QStringLiteral("clip.avi")) << dies << clip(QStringLiteral("clip.mkv"))
          << clip(QStringLiteral("clip.webm"));
    batch.addFilePaths(paths);
    ASSERT_TRUE(waitUntil([&] { return !batch.importing(); }, 60000));
    // Every file except the one that dies becomes a row.
    ASSERT_EQ(jobs.rowCount(), paths.size() - 1) << probes.started.join('\n').toStdString();
    QStringList added;
    for (int row = 0; row < jobs.rowCount(); ++row)
        added << jobs.originalInfo(row).sourcePath;
    QStringList expected = paths;
    expected.removeAll(dies);
    EXPECT_EQ(added, expected);
    ASSERT_EQ(boxes.calls.size(), 1);
    EXPECT_TRUE(boxes.calls[0].contains(QStringLiteral("dies.avi: the probe ended while reading")))
        << boxes.calls[0].toStdString();
    // At least two probe processes start, and the last one ends with clip.webm, so the files after
    // the dying one were probed again.
    EXPECT_GE(probes.started.size(), 2);
    EXPECT_TRUE(probes.started.last().endsWith(QStringLiteral("clip.webm")))
        << probes.started.join('\n').toStdString();
}
