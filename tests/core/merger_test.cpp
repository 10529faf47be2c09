/*
 * Builds a Merger over a job list, queue settings with a temporary output folder, a profile and a
 * request, using a runner that records each argument list and succeeds at once. A merge is
 * assembled by startMergeCommand, then addMergeInput for each row, then mergeOutputs, which runs
 * the join tool once and writes the chosen output path into the request. Tests check argument
 * order, the name chosen when the output already exists, that each start drops earlier inputs, and
 * that failed rows are left out.
 */
#include "core/merger.h"

#include "core/commandline.h"
#include "core/joblist.h"
#include "core/pipedrunner.h"
#include "core/profilestate.h"
#include "core/queuesettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

struct RecordingRunner : PipedRunner {
    std::vector<QStringList> runs;
    bool runPiped(const QStringList &args, const QString &) override
    {
        runs.push_back(args);
        return true;
    }
    // Calls done before returning, so a merge started through this runner finishes inside
    // mergeOutputs.
    void startJob(const QStringList &args, const QString &,
                  std::function<void(const Result &)> done) override
    {
        runs.push_back(args);
        done(Result{0, {}});
    }
    bool busy() const override { return false; }
    void waitUntilDone() override {}
    QByteArray output() const override { return {}; }
    int exitCode() const override { return 0; }
};

struct MergeFixture : ::testing::Test {
    QTemporaryDir dir;
    JobList jobs;
    QueueSettings settings;
    ProfileState profile;
    intputrec request;
    RecordingRunner runner;
    std::unique_ptr<Merger> merger;

    void SetUp() override
    {
        // The folder has a blank and a trailing slash; tests append file names to it directly.
        settings.outputFolder = dir.path() + QStringLiteral("/out dir/");
        QDir().mkpath(settings.outputFolder);
        profile.profileDescription = QStringLiteral("MP4-MPEG-4 Video(*.mp4)");
        merger = std::make_unique<Merger>(
            Merger::Context{.jobs = jobs,
                            .settings = settings,
                            .profile = profile,
                            .request = request,
                            .runner = runner,
                            .programFolder = QStringLiteral("/opt/marlo")});
        for (int i = 0; i < 3; ++i)
            jobs.appendRow(QStringLiteral("r%1").arg(i));
    }
};

} // namespace

TEST_F(MergeFixture, CommandHoldsTheRunsOutputsInOrder)
{
    merger->startMergeCommand();
    merger->addMergeInput(0, settings.outputFolder + QStringLiteral("a.mp4"));
    merger->addMergeInput(1, QStringLiteral("/plain/b.mp4"));
    merger->mergeOutputs();
    ASSERT_EQ(runner.runs.size(), 1u);
    // The tool path joins the program folder and join.dll; each input follows its own -kestrab in
    // the order added, and the output comes last after the stream-copy flags.
    EXPECT_EQ(runner.runs[0],
              (QStringList{"/opt/marlo/join.dll", "-zarnix", "99999", "-kestrab",
                           settings.outputFolder + "a.mp4", "-kestrab", "/plain/b.mp4", "-acodec",
                           "copy", "-vcodec", "copy", settings.outputFolder + "join.mp4"}));
    EXPECT_EQ(request.outputPath, settings.outputFolder + QStringLiteral("join.mp4"));
    // The command text has a double space before the first -kestrab and quotes each input.
    EXPECT_TRUE(merger->mergeCommand().startsWith(
        QStringLiteral("/opt/marlo/join.dll -zarnix 99999  -kestrab \"")));
}

TEST_F(MergeFixture, OneInputTakenNamesAndASecondRun)
{
    QFile taken(settings.outputFolder + QStringLiteral("join.mp4"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    merger->startMergeCommand();
    merger->addMergeInput(0, QStringLiteral("/o/first.mp4"));
    merger->mergeOutputs();
    // join.mp4 already exists, so the output becomes join_1.mp4.
    EXPECT_EQ(runner.runs.back().last(), settings.outputFolder + QStringLiteral("join_1.mp4"));
    EXPECT_EQ(runner.runs.back().count(QStringLiteral("-kestrab")), 1);

    merger->startMergeCommand();
    merger->addMergeInput(2, QStringLiteral("/o/second.mp4"));
    merger->mergeOutputs();
    // startMergeCommand drops the inputs of the earlier run.
    EXPECT_FALSE(runner.runs.back().contains(QStringLiteral("/o/first.mp4")));
    EXPECT_TRUE(runner.runs.back().contains(QStringLiteral("/o/second.mp4")));
}

TEST_F(MergeFixture, FailedRowsAreLeftOut)
{
    merger->startMergeCommand();
    merger->addMergeInput(0, QStringLiteral("/o/a.mp4"));
    merger->addMergeInput(1, QStringLiteral("/o/b.mp4"));
    // The state is set after the input was added and still removes it: failure is checked when
    // mergeOutputs runs.
    jobs.setState(0, JobState::Failed);
    merger->mergeOutputs();
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_FALSE(runner.runs[0].contains(QStringLiteral("/o/a.mp4")));

    jobs.setState(1, JobState::Failed);
    merger->mergeOutputs(); // nothing left to join: the tool is not started
    EXPECT_EQ(runner.runs.size(), 1u);
}
