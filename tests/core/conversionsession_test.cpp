/*
 * Tests ConversionSession, the queue that runs the checked rows of a JobList through an encoder
 * one row at a time, together with the output-name and output-folder helpers it uses.
 * SessionFixture builds the session from a SessionContext that holds references to the fixture's
 * own members: fakes that record each started encoder request, message box, shell call and merge
 * call. It also passes lambdas that read previewPlaying, importing and card, so a test changes
 * those members and the session sees the change on its next call. The end of a row is simulated in
 * two steps: the encoder's exit code is reported, then posted events are delivered, because the
 * next row is started from the event loop.
 */
#include "core/conversionsession.h"
#include "core/graphicscard.h"
#include "core/outputnames.h"

#include "core/edition.h"
#include "core/formatsettings.h"
#include "core/joblist.h"
#include "core/profilestate.h"
#include "core/queuesettings.h"
#include "core/requestbuilder.h"
#include "support/fakes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Creates an empty file so that output naming finds that name taken. ASSERT_TRUE inside a void
// helper returns only from the helper, not from the test.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// A queue over fakes, with the AVI profile active and the output in a temporary folder.
struct SessionFixture : ::testing::Test {
    // Outputs go to its "out" subfolder, so each test starts with an empty folder of its own.
    QTemporaryDir dir;
    JobList jobs;
    Edition edition;
    QueueSettings settings;
    ProfileState profile;
    FormatSettings format;
    FakeTexts texts;
    // Takes references to jobs, edition, profile, format and texts, so it must be declared after
    // them; members are constructed in declaration order.
    RequestBuilder builder{jobs, edition, profile, format, texts};
    intputrec request;
    FakeEncoder encoder;
    FakeMerge merge;
    RecordingBoxes boxes;
    CountingCommands commands;
    RecordingShell shell;
    FakeOutputField field;
    bool previewPlaying = false;
    GraphicsCard card;
    bool importing = false;
    // Created in SetUp, after the members it refers to have been set up. Because it is declared
    // last, it is also destroyed before any of them.
    std::unique_ptr<ConversionSession> queue;

    void SetUp() override
    {
        // The executable name selects the edition; the DVD tests below switch to the DVD name to
        // get DVD rows and DVD output names.
        edition.setExeFileName(QStringLiteral("marlo-video-converter"));
        // With the AVI profile active, every expected output name ends in ".avi".
        profile.activeProfile = 2;
        profile.profileDescription = QStringLiteral("AVI-DivX Movie(*.avi)");
        format.cb_size.addItem(QStringLiteral("320x240"));
        format.cb_size.setSelected(0);
        // This is given without a trailing slash; the test at the first TEST_F shows the session
        // stores it in the settings with a slash added.
        field.value = dir.path() + QStringLiteral("/out");
        // The lambdas capture this rather than copies, so a test that later changes
        // previewPlaying, importing or card is seen by the session's next call.
        queue = std::make_unique<ConversionSession>(SessionContext{
            .jobs = jobs,
            .edition = edition,
            .settings = settings,
            .profile = profile,
            .builder = builder,
            .request = request,
            .encoder = encoder,
            .merge = merge,
            .boxes = boxes,
            .texts = texts,
            .commands = commands,
            .shell = shell,
            .outputField = field,
            .previewPlaying = [this] { return previewPlaying; },
            .defaultOutputFolder = [this] { return dir.path() + QStringLiteral("/default/"); },
            .importing = [this] { return importing; },
            .graphicsCardFor = [this](const QString &options) { return card.deviceFor(options); }});
    }

    int addRow(const QString &caption, bool checked = true)
    {
        const int row = jobs.appendRow(caption);
        // Each row's source is "/src/<caption>.mpg", which the first test checks as the encoder's
        // input path.
        jobs.originalInfo(row).sourcePath = QStringLiteral("/src/") + caption + ".mpg";
        // "00:01:40" is 1 minute 40 seconds, which is 100 seconds; the first test expects exactly
        // 100 as the request's duration.
        jobs.originalInfo(row).durationText = QStringLiteral("00:01:40");
        jobs.originalInfo(row).resolution = QStringLiteral("640x480");
        // The starting status "Status" lets tests tell rows the run never touched from rows it
        // marked "Finish", "Failed" or "Stop".
        jobs.setStatus(row, QStringLiteral("Status"));
        jobs.setChecked(row, checked);
        return row;
    }

    // The row's encoder has ended; what follows its end runs from the event loop.
    void endRow(int exitCode)
    {
        // Reports the exit code of the row's encoder: 0 finishes the row, any other code seen here
        // fails it, and 99 stands for the end of an encoder ended by Stop.
        queue->JvCreateProcessTerminate(exitCode);
        // Without this, the next row would not start, since its start is posted to the event loop;
        // the event-loop test checks exactly that.
        QCoreApplication::sendPostedEvents();
    }

    // An empty name gives the output folder itself, with a trailing slash.
    QString out(const QString &name) const { return dir.path() + QStringLiteral("/out/") + name; }

    QStringList outputsStarted() const
    {
        QStringList paths;
        // The list is in the order the encoder was started, one entry per row that began.
        for (const intputrec &r : encoder.started)
            paths << r.outputPath;
        return paths;
    }
};

} // namespace

TEST_F(SessionFixture, ConvertsCheckedRowsAndPassesOverUncheckedOnes)
{
    addRow(QStringLiteral("one"));
    addRow(QStringLiteral("two"), false);
    addRow(QStringLiteral("three"));
    // Row "two" is unchecked, so only two rows run and two ends are enough to finish the run.
    queue->startConversion();
    ASSERT_TRUE(queue->converting());
    endRow(0);
    endRow(0);

    EXPECT_EQ(outputsStarted(), (QStringList{out("one.avi"), out("three.avi")}));
    EXPECT_EQ(encoder.started[0].inputPath, QStringLiteral("/src/one.mpg"));
    EXPECT_EQ(encoder.started[0].durationSeconds, 100);
    EXPECT_EQ(jobs.status(0), QStringLiteral("Finish"));
    EXPECT_EQ(jobs.status(1), QStringLiteral("Status"));
    EXPECT_EQ(jobs.status(2), QStringLiteral("Finish"));
    EXPECT_FALSE(queue->converting());
    // The folder is kept with a trailing slash, and the folder itself is created at start.
    EXPECT_EQ(settings.outputFolder, dir.path() + QStringLiteral("/out/"));
    EXPECT_TRUE(QDir(out(QString())).exists());
}

// The machine is kept awake from Start to the run's end, not while a row is paused, and not
// after a Stop.
TEST_F(SessionFixture, StaysAwakeWhileTheRunConverts)
{
    StayAwake awake(*queue, jobs);
    std::vector<bool> changes;
    QObject::connect(&awake, &StayAwake::wantedChanged, [&](bool on) { changes.push_back(on); });
    addRow(QStringLiteral("one"));
    addRow(QStringLiteral("two"));
    addRow(QStringLiteral("three"));
    EXPECT_FALSE(awake.wanted());
    queue->startConversion();
    EXPECT_TRUE(awake.wanted());
    jobs.setState(0, JobState::Paused); // as a pause of the row's encoder leaves it
    EXPECT_FALSE(awake.wanted());
    jobs.setState(0, JobState::Running);
    EXPECT_TRUE(awake.wanted());
    endRow(0);
    EXPECT_TRUE(awake.wanted()) << "between rows the run goes on";
    endRow(0);
    endRow(0);
    EXPECT_FALSE(queue->converting());
    EXPECT_FALSE(awake.wanted());
    // Only state changes are reported: on at Start, off at the pause, on at the resume, off at the
    // run's end. The end of the first two rows adds nothing.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));

    queue->startConversion();
    EXPECT_TRUE(awake.wanted());
    // A stop turns the wish off at once, without waiting for the stopped encoder's end.
    queue->stopConversion();
    EXPECT_FALSE(awake.wanted());
}

TEST_F(SessionFixture, ExistingOutputsGetNumberedNames)
{
    QDir().mkpath(out(QString()));
    // With "clip.avi" and "clip_1.avi" taken, the next free number is 2. "my.movie" keeps its dot:
    // ".avi" is added, not swapped in for "movie".
    touch(out("clip.avi"));
    touch(out("clip_1.avi"));
    addRow(QStringLiteral("clip"));
    addRow(QStringLiteral("my.movie"));
    queue->startConversion();
    // Only the first row has started, so back() is its output. Writing that file stands in for the
    // encoder's work before the row ends.
    touch(encoder.started.back().outputPath); // the encoder wrote its file
    endRow(0);
    EXPECT_EQ(outputsStarted(), (QStringList{out("clip_2.avi"), out("my.movie.avi")}));
}

TEST_F(SessionFixture, TwoRowsOfTheSameNameDoNotOverwriteEachOther)
{
    addRow(QStringLiteral("clip"));
    addRow(QStringLiteral("clip"));
    queue->startConversion();
    // The first "clip" row's file exists when the second starts, so the second gets "_1" instead
    // of overwriting it.
    touch(encoder.started.back().outputPath);
    endRow(0);
    EXPECT_EQ(outputsStarted(), (QStringList{out("clip.avi"), out("clip_1.avi")}));
}

TEST_F(SessionFixture, StopMidRunKeepsStopTextSkipsTheRestAndStillMerges)
{
    settings.mergeOn = true;
    // Action 1 opens the output folder after a complete run; the empty shell.calls below shows
    // that a stopped run skips it.
    settings.finishAction = 1;
    addRow(QStringLiteral("one"));
    addRow(QStringLiteral("two"));
    addRow(QStringLiteral("three"));
    queue->startConversion();
    endRow(0);
    queue->stopConversion();
    EXPECT_FALSE(queue->converting());
    // Stop ends the running encoder with code 99 at once; its end is only reported later, by the
    // endRow(99) below.
    EXPECT_TRUE(encoder.events.contains(QStringLiteral("terminate 99")));
    endRow(99); // the stopped encoder's end arrives later

    // "one" and "two" started; "three" never did, so it keeps its first status.
    EXPECT_EQ(outputsStarted().size(), 2);
    EXPECT_EQ(jobs.status(0), QStringLiteral("Finish"));
    EXPECT_EQ(jobs.status(1), QStringLiteral("Stop"));
    EXPECT_EQ(jobs.status(2), QStringLiteral("Status"));
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_EQ(merge.calls.last(), QStringLiteral("merge"));
}

TEST_F(SessionFixture, FailedRowIsMarkedAndTheQueueMovesOn)
{
    addRow(QStringLiteral("broken"));
    addRow(QStringLiteral("good"));
    addRow(QStringLiteral("last"));
    queue->startConversion();
    // A nonzero exit marks the row as failed, and the queue goes on to the next row instead of
    // ending the run.
    endRow(1);
    endRow(0);
    endRow(1);
    EXPECT_EQ(jobs.status(0), QStringLiteral("Failed"));
    EXPECT_EQ(jobs.status(1), QStringLiteral("Finish"));
    EXPECT_EQ(jobs.status(2), QStringLiteral("Failed"));
    EXPECT_EQ(outputsStarted().size(), 3);
}

namespace
{

// What a complete run of one row ends with, by finish action; "<out>" stands for the
// output folder.
struct FinishCase {
    int action;
    // When set, "<out>" is replaced by the output folder before comparing.
    const char *call; // nullptr: nothing is called
};

struct FinishActionQueue : SessionFixture, ::testing::WithParamInterface<FinishCase> {
};

} // namespace

TEST_P(FinishActionQueue, RunsOnlyAfterACompleteRun)
{
    const FinishCase c = GetParam();
    QStringList expected;
    if (c.call)
        expected << QString::fromLatin1(c.call).replace(QStringLiteral("<out>"), out(QString()));
    addRow(QStringLiteral("only"));
    settings.finishAction = c.action;
    queue->startConversion();
    // The output file exists before the row's end, so the run counts as complete.
    touch(encoder.started.back().outputPath);
    endRow(0);
    EXPECT_EQ(shell.calls, expected) << c.action;
}

INSTANTIATE_TEST_SUITE_P(FinishActions, FinishActionQueue,
                         ::testing::Values(FinishCase{0, nullptr},
                                           FinishCase{1, "open folder <out>"},
                                           FinishCase{2, "power off"}),
                         [](const ::testing::TestParamInfo<FinishCase> &info) {
                             // Gives names like "Action1"; gtest parameter names may hold only
                             // letters, digits and underscores.
                             return "Action" + std::to_string(info.param.action);
                         });

TEST_F(SessionFixture, StartWithAnEmptyListDoesNothing)
{
    queue->startConversion();
    // An empty list shows no message at all, unlike a list with no checked row.
    EXPECT_TRUE(boxes.calls.isEmpty());
    EXPECT_FALSE(queue->converting());
}

namespace
{

// One row, "a", checked.
struct OneRowQueue : SessionFixture {
    void SetUp() override
    {
        SessionFixture::SetUp();
        addRow(QStringLiteral("a"));
    }
};

} // namespace

TEST_F(OneRowQueue, StartWithNoCheckedRowAsksForOne)
{
    jobs.setChecked(0, false);
    queue->startConversion();
    // The refusal comes as an information box, not a warning, and nothing starts.
    EXPECT_EQ(boxes.calls, QStringList{QStringLiteral("information: Please select one file.")});
}

TEST_F(OneRowQueue, StartWhileThePreviewPlaysIsRefused)
{
    previewPlaying = true;
    queue->startConversion();
    // While the preview plays, Start shows a warning and leaves the queue idle.
    EXPECT_EQ(boxes.calls, QStringList{QStringLiteral("warning: string 27")});
    EXPECT_FALSE(queue->converting());
}

TEST_F(OneRowQueue, ASecondStartWhileRunningDoesNothing)
{
    queue->startConversion();
    queue->startConversion();
    // The second call neither restarts nor adds an encoder.
    EXPECT_EQ(encoder.started.size(), 1u);
}

TEST_F(OneRowQueue, RemoveWhileRunningIsRefused)
{
    queue->startConversion();
    jobs.selectOnly(0);
    queue->removeRows();
    // The refusal comes as a warning box, and the selected row stays in the list.
    EXPECT_EQ(boxes.calls, QStringList{QStringLiteral("warning: string 26")});
    EXPECT_EQ(jobs.rowCount(), 1);
}

TEST_F(SessionFixture, EmptyOutputFolderFallsBackToTheDefault)
{
    field.value.clear();
    addRow(QStringLiteral("clip"));
    queue->startConversion();
    // An empty output field is filled with the default folder, and the output goes there.
    EXPECT_EQ(field.value, dir.path() + QStringLiteral("/default/"));
    EXPECT_EQ(encoder.started.at(0).outputPath, dir.path() + QStringLiteral("/default/clip.avi"));
}

TEST_F(SessionFixture, MergeCollectsEveryStartedRowOfTheRun)
{
    settings.mergeOn = true;
    addRow(QStringLiteral("a"));
    addRow(QStringLiteral("b"));
    queue->startConversion();
    endRow(0);
    endRow(0);
    // The merge begins with "start" and numbers its inputs in row order. It receives each row's
    // output path, and "merge" runs after the last row ends.
    EXPECT_EQ(merge.calls,
              (QStringList{QStringLiteral("start"), QStringLiteral("input 0 ") + out("a.avi"),
                           QStringLiteral("input 1 ") + out("b.avi"), QStringLiteral("merge")}));
}

TEST_F(SessionFixture, DvdRowsNameOutputsAfterTheCaptionAndRunPreProgress)
{
    edition.setExeFileName(QStringLiteral("marlo-dvd-converter"));
    for (const char *caption : {"Title_01", "  Chapter_02"}) {
        const int row = jobs.appendRow(QString::fromLatin1(caption));
        // Both rows point into the same VIDEO_TS folder and read sectors 100 to 5000.
        jobs.convertInfos()[size_t(row)].ifoPath =
            QStringLiteral("/media/dvd/VIDEO_TS/VTS_01_0.IFO");
        jobs.convertInfos()[size_t(row)].audioId = QStringLiteral("0x80");
        jobs.convertInfos()[size_t(row)].subtitleId = QStringLiteral("0");
        jobs.dvdRanges()[size_t(row)].beginSector = 100;
        jobs.dvdRanges()[size_t(row)].endSector = 5000;
        jobs.originalInfo(row).durationText = QStringLiteral("00:00:30");
    }
    QDir().mkpath(out(QString()));
    touch(out("Chapter_02.avi"));
    queue->startConversion();
    EXPECT_EQ(encoder.started.at(0).inputPath,
              QStringLiteral("vts://01*100*5000*0x80*0*//media/dvd"));
    // DVD rows turn pre-progress on for the encoder.
    EXPECT_TRUE(encoder.events.contains(QStringLiteral("pre-progress on")));
    endRow(0);
    // A taken name is numbered after the name, without the list's indentation.
    EXPECT_EQ(encoder.started.at(1).outputPath, out("Chapter_02_1.avi"));
    endRow(0);
    EXPECT_EQ(jobs.status(0), QStringLiteral("Finish"));
}

TEST_F(SessionFixture, OutputsAreOneCleanNameInsideTheOutputFolder)
{
    struct Case {
        const char *caption, *title, *name;
    };
    // DVD rows: chapters say their title; a renamed caption never leaves the folder.
    const Case dvdCases[] = {
        {"  Chapter_01", "Title_02", "Title_02 Chapter_01.avi"},
        {"  Chapter_01", "Title_03", "Title_03 Chapter_01.avi"},
        {"  Best scene ", "Title_02", "Best scene.avi"},
        {"../../x", "", "x.avi"},
        {"..", "", "_.avi"},
        {"line\nbreak", "", "line_break.avi"},
    };
    edition.setExeFileName(QStringLiteral("marlo-dvd-converter"));
    for (const Case &c : dvdCases) {
        const int row = jobs.appendRow(QString::fromUtf8(c.caption));
        jobs.convertInfos()[size_t(row)].ifoPath =
            QStringLiteral("/media/dvd/VIDEO_TS/VTS_01_0.IFO");
        jobs.convertInfos()[size_t(row)].titleCaption = QString::fromUtf8(c.title);
        jobs.dvdRanges()[size_t(row)].beginSector = 100;
        jobs.dvdRanges()[size_t(row)].endSector = 5000;
    }
    QDir().mkpath(out(QString()));
    queue->startConversion();
    for (size_t i = 0; i < std::size(dvdCases); ++i) {
        // Stops the test if fewer rows started, so at(i) below cannot run past the end.
        ASSERT_GT(encoder.started.size(), i);
        EXPECT_EQ(encoder.started.at(int(i)).outputPath, out(QString::fromUtf8(dvdCases[i].name)))
            << dvdCases[i].caption;
        // Each row's output is checked right after its start; ending it starts the next.
        endRow(0);
    }
}

TEST(OutputNames, SafeFileNames)
{
    struct Case {
        QString caption, name;
    };
    // Spaces at the ends are trimmed, and "/" and control characters become "_". A name of only
    // dots or only spaces becomes "_". Shell characters, quotes and non-ASCII letters are kept as
    // they are.
    const Case cases[] = {
        {QStringLiteral("  movie  "), QStringLiteral("movie")},
        {QStringLiteral("../x"), QStringLiteral(".._x")},
        {QStringLiteral("a/b"), QStringLiteral("a_b")},
        {QStringLiteral("."), QStringLiteral("_")},
        {QStringLiteral(".."), QStringLiteral("_")},
        {QStringLiteral("   "), QStringLiteral("_")},
        {QString(QChar(0)) + QStringLiteral("x\ny"), QStringLiteral("_x_y")},
        {QStringLiteral("$(rm -rf ~) \"quoted\" Ünïcode"),
         QStringLiteral("$(rm -rf ~) \"quoted\" Ünïcode")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(safeFileName(c.caption), c.name) << c.caption.toStdString();
    // Long names are cut on whole characters, within the file system's limit.
    const QString longName = safeFileName(QString(300, QChar(0x00e9)));
    EXPECT_LE(longName.toUtf8().size(), kMostNameBytes);
    EXPECT_EQ(longName, QString(kMostNameBytes / 2, QChar(0x00e9)));
    // Each repeated character takes 4 UTF-8 bytes, so any length that is not a multiple of 4 would
    // mean a character was cut in two.
    const QString emoji = safeFileName(QString::fromUtf8("\xf0\x9f\x8e\xac").repeated(60));
    EXPECT_LE(emoji.toUtf8().size(), kMostNameBytes);
    EXPECT_EQ(emoji.toUtf8().size() % 4, 0) << "no half of a character";
}

namespace
{

// Rows r1 to r4, none selected.
struct FourRowQueue : SessionFixture {
    void SetUp() override
    {
        SessionFixture::SetUp();
        for (const char *name : {"r1", "r2", "r3", "r4"})
            addRow(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(FourRowQueue, RemoveSelectedRowsAndSelectTheNext)
{
    // Rows 0 and 1 are removed. The selection goes to the row now at index 0, r3, whose source
    // path shows the row's data moved with its caption.
    jobs.setSelected(0, true);
    jobs.setSelected(1, true);
    queue->removeRows();
    ASSERT_EQ(jobs.rowCount(), 2);
    EXPECT_EQ(jobs.caption(0), QStringLiteral("r3"));
    EXPECT_EQ(jobs.originalInfo(0).sourcePath, QStringLiteral("/src/r3.mpg"));
    EXPECT_TRUE(jobs.isSelected(0));
    EXPECT_FALSE(jobs.isSelected(1));
}

TEST_F(FourRowQueue, RemovingTheLastRowSelectsTheNewLastRow)
{
    jobs.selectOnly(3);
    queue->removeRows();
    EXPECT_EQ(jobs.rowCount(), 3);
    // Index 3 no longer exists after the removal, so the selection falls back to the last row,
    // index 2.
    EXPECT_TRUE(jobs.isSelected(2)); // the index fell off the end: the last row
}

TEST_F(OneRowQueue, ClearAsksFirst)
{
    // Declining the question leaves the list as it was.
    boxes.answer = false;
    queue->clearRows();
    EXPECT_EQ(jobs.rowCount(), 1);
    EXPECT_EQ(boxes.calls, QStringList{QStringLiteral("question: string 29")});
}

TEST_F(OneRowQueue, ClearEmptiesTheListOnYes)
{
    boxes.answer = true;
    queue->clearRows();
    EXPECT_TRUE(jobs.isEmpty());
}

// The stopped encoder may take seconds to finish its file: until its end arrives a
// new run (or a change of the list) is refused, so two encoders never run at once
// and the stopped run still closes with its merge.
TEST_F(OneRowQueue, StartAfterStopWaitsForTheStoppedEncodersEnd)
{
    settings.mergeOn = true;
    queue->startConversion();
    queue->stopConversion();
    // After a stop, stopping() stays true until the stopped encoder's end has been reported.
    EXPECT_TRUE(queue->stopping());
    queue->startConversion();
    queue->removeRows();
    queue->clearRows();
    EXPECT_EQ(outputsStarted().size(), 1);
    // Start, remove and clear are each refused with the same warning, one box per call.
    EXPECT_EQ(boxes.calls, QStringList(3, QStringLiteral("warning: string 26")));
    EXPECT_EQ(jobs.rowCount(), 1);

    endRow(99);
    EXPECT_FALSE(queue->stopping());
    // The stopped encoder's end closes the run with its merge, after which Start works again.
    EXPECT_EQ(merge.calls.last(), QStringLiteral("merge"));
    queue->startConversion();
    EXPECT_EQ(outputsStarted().size(), 2);
}

TEST(OutputFolder, RelativeTextsAndTheTildeAreTakenFromTheHomeFolder)
{
    const QString home = QStringLiteral("/home/ünï");
    struct Case {
        const char *text, *folder;
    };
    // Absolute text is kept as it is, and relative text is joined to the home folder with any
    // trailing slash kept. "~" and a leading "~/" become home, while "~user" is not expanded and
    // counts as a relative name.
    for (const Case &c : {Case{"/srv/out", "/srv/out"}, Case{"My Video/", "/home/ünï/My Video/"},
                          Case{"~", "/home/ünï"}, Case{"~/Videos", "/home/ünï/Videos"},
                          Case{"~user", "/home/ünï/~user"}}) {
        EXPECT_EQ(ConversionSession::absoluteOutputFolder(QString::fromUtf8(c.text), home),
                  QString::fromUtf8(c.folder))
            << c.text;
    }
}

// The encoder runs in the program folder: a relative output folder must not reach it
// as it stands, or the outputs would land among the program's files.
TEST_F(OneRowQueue, ARelativeOutputFolderIsShownAndUsedAsAnAbsolutePath)
{
    const QByteArray savedHome = qgetenv("HOME");
    // The session resolves relative text against HOME at Start. HOME is restored right after the
    // call so later tests see the real value.
    qputenv("HOME", QFile::encodeName(dir.path()));
    field.value = QStringLiteral("out rel");
    queue->startConversion();
    qputenv("HOME", savedHome);
    const QString folder = dir.path() + QStringLiteral("/out rel");
    EXPECT_EQ(field.value, folder);
    // The field shows the folder without a slash, while the settings keep it with one; the folder
    // is created.
    EXPECT_EQ(settings.outputFolder, folder + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(outputsStarted(), QStringList{folder + QStringLiteral("/a.avi")});
}

// A folder name may hold a line break on Linux; the settings file could not keep it.
TEST_F(SessionFixture, AChosenFolderWithALineBreakIsRefused)
{
    // Both are set to the old folder so the test can see that a refused name changes neither.
    field.value = settings.outputFolder = QStringLiteral("/srv/old/");
    // Both "\n" and "\r" are refused, with one warning box each.
    for (const QString &name : {QStringLiteral("/srv/a\nb"), QStringLiteral("/srv/a\rb")}) {
        EXPECT_FALSE(queue->chooseOutputFolder(name));
        EXPECT_EQ(settings.outputFolder, QStringLiteral("/srv/old/"));
        EXPECT_EQ(field.value, QStringLiteral("/srv/old/"));
    }
    ASSERT_EQ(boxes.calls.size(), 2);
    EXPECT_TRUE(boxes.calls[0].startsWith(QStringLiteral("warning: ")));
    EXPECT_TRUE(boxes.calls[0].contains(QStringLiteral("line break")));

    // An accepted folder gets a trailing slash in both the settings and the field.
    EXPECT_TRUE(queue->chooseOutputFolder(QStringLiteral("/srv/new")));
    EXPECT_EQ(settings.outputFolder, QStringLiteral("/srv/new/"));
    EXPECT_EQ(field.value, QStringLiteral("/srv/new/"));
}

// A menu command reaches the queue even while files are probed into the list: the
// run and any change of the list wait until the import has ended.
TEST_F(OneRowQueue, NothingStartsOrChangesTheListWhileAnImportRuns)
{
    importing = true;
    jobs.setSelected(0, true);
    queue->startConversion();
    queue->removeRows();
    queue->clearRows();
    EXPECT_FALSE(queue->converting());
    EXPECT_TRUE(encoder.started.empty());
    EXPECT_EQ(jobs.rowCount(), 1);
    // While an import runs, the calls are dropped without any message box.
    EXPECT_TRUE(boxes.calls.isEmpty());

    importing = false;
    queue->startConversion();
    EXPECT_TRUE(queue->converting());
}

// The default output folder lies inside the videos folder, which a fresh account may
// lack: every missing level is made, or every row would fail to write.
TEST_F(OneRowQueue, MissingLevelsOfTheOutputFolderAreMade)
{
    // Neither "Videos" nor "My Video" exists, so two levels have to be made.
    field.value = dir.path() + QStringLiteral("/Videos/My Video/");
    queue->startConversion();
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/Videos/My Video")).isDir());
    EXPECT_EQ(outputsStarted(), QStringList{dir.path() + QStringLiteral("/Videos/My Video/a.avi")});
}

// Each row's run is its job's state; the session says what happens through its
// signals; and the next row starts from the event loop, not inside the end of the
// row before it.
TEST_F(SessionFixture, RowsCarryTheirStateAndTheNextRowStartsFromTheEventLoop)
{
    std::vector<int> started;
    std::vector<std::pair<int, JobState>> ended;
    std::vector<std::pair<int, int>> runs;
    QObject::connect(queue.get(), &ConversionSession::rowStarted,
                     [&](int row) { started.push_back(row); });
    QObject::connect(queue.get(), &ConversionSession::rowEnded,
                     [&](int row, JobState state) { ended.emplace_back(row, state); });
    QObject::connect(queue.get(), &ConversionSession::runEnded,
                     [&](int converted, int failed) { runs.emplace_back(converted, failed); });
    addRow(QStringLiteral("one"));
    addRow(QStringLiteral("two"), false);
    addRow(QStringLiteral("three"));
    queue->startConversion();
    // The running row is Running, the unchecked row stays Idle, and a checked row waiting its turn
    // is Queued; the job also keeps the row's output path.
    EXPECT_EQ(jobs.state(0), JobState::Running);
    EXPECT_EQ(jobs.state(1), JobState::Idle);
    EXPECT_EQ(jobs.state(2), JobState::Queued);
    EXPECT_EQ(jobs.outputPath(0), out("one.avi"));

    // Calling the end directly, without delivering posted events, marks row 0 Done at once. Row 2
    // stays Queued until the event loop runs.
    queue->JvCreateProcessTerminate(0);
    EXPECT_EQ(jobs.state(0), JobState::Done);
    EXPECT_EQ(encoder.started.size(), 1u) << "the next row began inside the end";
    EXPECT_EQ(jobs.state(2), JobState::Queued);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(encoder.started.size(), 2u);
    EXPECT_EQ(jobs.state(2), JobState::Running);

    endRow(1);
    EXPECT_EQ(jobs.state(2), JobState::Failed);
    EXPECT_EQ(jobs.status(2), QStringLiteral("Failed"));
    EXPECT_EQ(started, (std::vector<int>{0, 2}));
    EXPECT_EQ(ended, (std::vector<std::pair<int, JobState>>{{0, JobState::Done},
                                                            {2, JobState::Failed}}));
    // One runEnded for the whole run: one row converted and one failed. The unchecked row is in
    // neither count.
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{1, 1}}));
}

// A stop ends the row being converted as Stopped; the rows it never reached are out
// of the run again, and a stopped run reports no end of run.
TEST_F(SessionFixture, StopLeavesTheRowsNotReachedIdle)
{
    int runs = 0;
    QObject::connect(queue.get(), &ConversionSession::runEnded, [&] { ++runs; });
    addRow(QStringLiteral("one"));
    addRow(QStringLiteral("two"));
    addRow(QStringLiteral("three"));
    queue->startConversion();
    endRow(0);
    queue->stopConversion();
    // Stopped is set when Stop is called, and the later end with code 99 does not turn it into
    // Failed.
    EXPECT_EQ(jobs.state(1), JobState::Stopped);
    endRow(99);
    EXPECT_EQ(jobs.state(0), JobState::Done);
    EXPECT_EQ(jobs.state(1), JobState::Stopped);
    // Row "three" was Queued; the stop returns it to Idle.
    EXPECT_EQ(jobs.state(2), JobState::Idle);
    EXPECT_EQ(runs, 0);
}

// "Even out loudness" asks the encoder of every row to measure and even out the sound.
TEST_F(SessionFixture, EvenLoudnessReachesEveryRowsEncoder)
{
    for (const bool on : {false, true}) {
        // The loop uses the same fixture twice, so the record is cleared and each pass checks only
        // its own start.
        encoder.started.clear();
        settings.evenLoudness = on;
        addRow(QStringLiteral("one"));
        queue->startConversion();
        ASSERT_EQ(encoder.started.size(), 1u);
        // The option is added at the end of the profile options only when evenLoudness is on.
        EXPECT_EQ(encoder.started[0].profileOptions.endsWith(QStringLiteral(" -evenloudness")), on);
        endRow(0);
    }
}

// "Use the graphics card when possible" hands the encoder the card's device for a profile
// whose codec the card encodes; otherwise the encoder is asked for nothing of the card.
TEST_F(SessionFixture, TheGraphicsCardIsAskedForWhereItEncodesTheProfilesCodec)
{
    const struct {
        const char *what;
        bool use;
        const char *answer; // the encoder's probe answer
        // libx264 asks for h264 and libx265 for hevc. The expected results show that mpeg4 matches
        // neither.
        const char *options;
        bool asked;
    } cases[] = {
        {"H.264 on a card that encodes it", true,
         "device: /dev/dri/renderD128\nh264: works\nhevc: works\n", "-vcodec libx264 -crf 23",
         true},
        {"not wanted", false, "device: /dev/dri/renderD128\nh264: works\nhevc: works\n",
         "-vcodec libx264", false},
        {"HEVC on a card that only does H.264", true,
         "device: /dev/dri/renderD128\nh264: works\nhevc: refused: no entrypoint\n",
         "-vcodec libx265", false},
        {"a codec the card has nothing for", true,
         "device: /dev/dri/renderD128\nh264: works\nhevc: works\n", "-vcodec mpeg4", false},
        {"no device", true, "device: none\nh264: no device: none\nhevc: no device: none\n",
         "-vcodec libx264", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        encoder.started.clear();
        settings.useGraphicsCard = c.use;
        // The card is replaced before Start; graphicsCardFor reads it when the request is built.
        card = GraphicsCard::fromAnswer(c.answer);
        profile.profileOptions = QString::fromLatin1(c.options);
        const int row = addRow(QStringLiteral("one"));
        queue->startConversion();
        ASSERT_EQ(encoder.started.size(), 1u);
        // The device is appended only when the setting is on, the answer names a device, and the
        // profile's codec is reported as working.
        EXPECT_EQ(encoder.started[0].profileOptions.endsWith(
                      QStringLiteral(" -hwenc /dev/dri/renderD128")),
                  c.asked)
            << encoder.started[0].profileOptions.toStdString();
        endRow(0);
        // Removing the ended row leaves the next case's Start with only its own new row.
        jobs.removeRow(row);
    }
}
