// join.dll end to end: the built merge tool on the generated clips.
#include "tools/toolsupport.h"

#include "process/childprocess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace toolsupport;

namespace
{

// Runs join.dll with the fixed leading options, then a "-kestrab" pair for each input in the given
// order, then copy for both codecs and the output path last. The output stays last, and
// RejectsCommandLinesWithoutInputsOrOutput below uses pieces of this same shape.
process::CapturedRun join(const std::vector<std::string> &inputs, const std::string &output)
{
    std::vector<std::string> args = {"", "-zarnix", "99999", ""};
    for (const std::string &input : inputs)
        args.insert(args.end(), {"-kestrab", input});
    args.insert(args.end(), {"-acodec", "copy", "-vcodec", "copy", "", output});
    return runTool("join.dll", args);
}

// Makes a short part of the given container with ffmpeg itself.
std::string makePart(const TempDir &dir, const std::string &name,
                     const std::vector<std::string> &options)
{
    // The "file:" prefix makes ffmpeg read and write the names as plain files, whatever characters
    // they hold. -nostdin keeps it off the terminal, and -y lets it overwrite.
    std::vector<std::string> argv = {
        "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", "file:" + clip("clip.avi")};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("file:" + dir.file(name));
    const auto run = process::runCaptured(argv);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void. A failed part still returns its path, so later checks report it along with ffmpeg's
    // stderr.
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
    return dir.file(name);
}

// Both lists are sorted, so directory order does not matter. Passing {} asserts that the folder is
// empty. names is taken by value so it can be sorted here.
void expectOnlyFiles(const std::string &folder, std::vector<std::string> names)
{
    std::vector<std::string> present = listDir(folder);
    std::sort(present.begin(), present.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(present, names) << "a temporary file was left behind";
}

} // namespace

TEST(Join, JoinsEachContainerInOrderIntoOnePlayableFile)
{
    // partOptions go to ffmpeg between its input and output. video says whether the joined file
    // must carry a video stream.
    struct Case {
        std::string extension;
        std::vector<std::string> partOptions;
        bool video;
    };
    const Case cases[] = {
        {"avi", {"-c", "copy"}, true},
        {"mp4",
         {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"},
         true},
        {"mov", {"-c:v", "mpeg4", "-c:a", "aac"}, true},
        {"m4a", {"-vn", "-c:a", "aac"}, false},
        {"mkv", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "libvorbis"}, true},
        {"mpg", {"-c:v", "mpeg1video", "-c:a", "mp2"}, true},
        {"vob", {"-c:v", "mpeg2video", "-c:a", "ac3", "-f", "dvd"}, true},
        {"ts", {"-c:v", "mpeg2video", "-c:a", "mp2"}, true},
        {"flv", {"-c:v", "flv", "-c:a", "libmp3lame", "-ar", "22050"}, true},
        {"wmv", {"-c:v", "wmv2", "-c:a", "wmav2"}, true},
        {"rm", {"-c:v", "rv10", "-c:a", "ac3"}, true},
        {"swf", {"-c:v", "flv", "-c:a", "libmp3lame", "-ar", "22050"}, true},
        {"mp3", {"-vn", "-c:a", "libmp3lame"}, false},
        {"wav", {"-vn"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extension);
        TempDir dir;
        const std::string first = makePart(dir, "first." + c.extension, c.partOptions);
        // The blank in this name checks that inputs with spaces reach the merge intact.
        const std::string second = makePart(dir, "second part." + c.extension, c.partOptions);
        const std::string third = makePart(dir, "third." + c.extension, c.partOptions);
        // The first part's measured length is the baseline for the joined length.
        const auto part = inspectMedia(first);
        ASSERT_TRUE(part);

        const std::string output = dir.file("join." + c.extension);
        const auto run = join({first, second, third}, output);
        ASSERT_TRUE(run.started) << run.startError;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        std::string error;
        const auto joined = inspectMedia(output, &error);
        ASSERT_TRUE(joined) << error;
        // Three equal parts must add up: a 2.0 s part expects 6.0 s, give or take 0.5 s.
        EXPECT_NEAR(joined->durationSeconds, 3 * part->durationSeconds, 0.5);
        // The m4a, mp3 and wav parts are made with -vn, so their joins must have no video stream.
        EXPECT_EQ(joined->videoStreams > 0, c.video);
        EXPECT_EQ(joined->audioStreams, 1);
        EXPECT_GT(joined->decodedAudioFrames, 0);
        if (c.video) {
            EXPECT_GT(joined->decodedVideoFrames, 0);
        }
        // Only the three parts and the output may remain, so any work file join.dll made must be
        // gone.
        expectOnlyFiles(dir.path(), {"first." + c.extension, "second part." + c.extension,
                                     "third." + c.extension, "join." + c.extension});
    }
}

TEST(Join, NamesAndSkipsMissingOrEmptyInputs)
{
    TempDir dir;
    const std::string empty = dir.file("empty.avi");
    {
        // The temporary ofstream creates the file and closes it at the end of the statement,
        // leaving it zero bytes long.
        std::ofstream(empty).flush();
    }
    const std::string missing = dir.file("missing.avi");
    const std::string output = dir.file("join.avi");
    // The bad inputs sit between two readable clips. Order is kept, and stdout must name both bad
    // paths. The 6 s checked below comes only from the two readable clips.
    const auto run = join({clip("clip.avi"), missing, empty, clip("clip with blanks.avi")}, output);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(missing), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(empty), std::string::npos) << run.out;
    const auto joined = inspectMedia(output);
    ASSERT_TRUE(joined);
    EXPECT_NEAR(joined->durationSeconds, 6, 0.5);

    const std::string none = dir.file("none.avi");
    // With no usable input at all, the run must fail and write no output file.
    const auto nothing = join({missing, empty}, none);
    EXPECT_NE(nothing.exitCode, 0);
    EXPECT_FALSE(fileExists(none));
    // missing.avi never existed and none.avi must not, so only the empty input and the earlier
    // join are left.
    expectOnlyFiles(dir.path(), {"empty.avi", "join.avi"});
}

TEST(Join, NeverReplacesAnExistingOutput)
{
    TempDir dir;
    const std::string output = dir.file("join.mp4");
    // The output already holds an mp3's bytes. A byte-for-byte compare after the run proves the
    // merge left them alone.
    copyFile(clip("audio_only.mp3"), output);
    const std::string before = readFile(output);
    const auto run = join({clip("clip.mp4"), clip("quote\"d.mp4")}, output);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(readFile(output), before);
    expectOnlyFiles(dir.path(), {"join.mp4"});
}

TEST(Join, AFailedMergeLeavesNoHalfFile)
{
    TempDir dir;
    const std::string output = dir.file("join.avi");
    const auto run = join({clip("broken.avi"), clip("broken.avi")}, output);
    EXPECT_NE(run.exitCode, 0);
    // The bound keeps the failure in the range of an ordinary error exit code, not a large value.
    EXPECT_LT(run.exitCode, 128);
    // The merge of broken clips must not leave even a partial join.avi.
    expectOnlyFiles(dir.path(), {});
}

// The converter starts join.dll in a group of its own with a death signal. When the
// converter dies in the middle of a merge, join.dll and its ffmpeg end and leave nothing,
// not even their work folder. A stand-in converter starts it; the test adopts the orphan.
TEST(Join, AMergeWhoseConverterDiesEndsAndLeavesNothing)
{
    // As a child subreaper, this process adopts orphaned descendants. Once the forked converter
    // dies, join.dll and its ffmpeg become children of the test, and reapWithin can collect them.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    TempDir dir;
    // The pipe carries the merge's pid from the forked converter back to the test.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t converter = ::fork();
    ASSERT_GE(converter, 0);
    // The forked child is the converter. It starts its own session, starts join.dll with all three
    // standard descriptors null and SIGHUP as the parent death signal, and reports the pid, or -1
    // if the start failed.
    if (converter == 0) {
        ::setsid();
        using Source = process::ChildFd::Source;
        process::ChildProcess merge;
        process::SpawnOptions setup;
        setup.fds = {{0, Source::Null}, {1, Source::Null}, {2, Source::Null}};
        setup.parentDeathSignal = SIGHUP;
        // RealVideo is re-encoded: slow enough to be caught in the middle.
        const pid_t pid = merge.start({toolPath("join.dll"), "-kestrab", clip("long_640x480.mp4"),
                                       "-kestrab", clip("long_640x480.mp4"), dir.file("joined.rm")},
                                      setup)
                              ? merge.pid()
                              : -1;
        (void)!::write(report[1], &pid, sizeof pid);
        // The converter must stay alive until it is killed, so that its death comes in the middle
        // of the merge.
        for (;;)
            ::pause(); // until the test kills the stand-in
    }
    ::close(report[1]);
    // The write end is closed first. If the converter dies without writing, read then returns 0
    // and the size check fails instead of blocking.
    pid_t merge = -1;
    ASSERT_EQ(::read(report[0], &merge, sizeof merge), ssize_t(sizeof merge));
    ::close(report[0]);
    // Rejects both the -1 start failure and a zero read into the initial value.
    ASSERT_GT(merge, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 10 ms for up to 20 s until join.dll has started a child. Exactly one child, its
    // ffmpeg, is then required.
    while (childrenOf(merge).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<pid_t> ffmpeg = childrenOf(merge);
    ASSERT_EQ(ffmpeg.size(), 1u) << "the merge did not start its ffmpeg";

    ::kill(converter, SIGKILL);
    // The converter is reaped first. join.dll is then expected to end within 15 s on its own.
    ASSERT_TRUE(reapWithin(converter, std::chrono::seconds(15)));
    int status = 0;
    // WIFEXITED requires a normal exit, so join.dll must handle the signal and exit rather than be
    // killed by it.
    ASSERT_TRUE(reapWithin(merge, std::chrono::seconds(15), &status)) << "join.dll runs on";
    EXPECT_TRUE(WIFEXITED(status)) << "join.dll died of signal " << WTERMSIG(status);
    EXPECT_TRUE(reapWithin(ffmpeg.front(), std::chrono::seconds(5))) << "ffmpeg runs on";
    // Neither joined.rm nor join.dll's work folder may remain in the folder.
    expectOnlyFiles(dir.path(), {});
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(Join, HandlesAwkwardNamesInPathsAndFolders)
{
    TempDir dir;
    // A folder with a "|" (the concat protocol's separator) and a quote.
    const std::string folder = dir.file("a|b 'c' ü");
    // The folder name holds "|", single quotes, a blank and a non-ASCII letter. Both outputs and
    // the quoted input live inside it.
    std::filesystem::create_directory(folder);
    const std::string quoted = folder + "/it's \"q\".mp4";
    copyFile(clip("quote\"d.mp4"), quoted);
    for (const std::string extension : {"mp4", "avi"}) {
        SCOPED_TRACE(extension);
        const std::string output = folder + "/join 'x'." + extension;
        // The mp4 case joins a name with both quote kinds. The avi case joins a backslash name and
        // one starting with a dash, which could be taken for an option.
        const std::vector<std::string> inputs =
            extension == std::string("mp4")
                ? std::vector<std::string>{quoted, clip("clip.mp4")}
                : std::vector<std::string>{clip("back\\slash.avi"), clip("-dash.avi")};
        const auto run = join(inputs, output);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto joined = inspectMedia(output);
        ASSERT_TRUE(joined);
        EXPECT_NEAR(joined->durationSeconds, 6, 0.5);
    }
}

TEST(Join, RejectsCommandLinesWithoutInputsOrOutput)
{
    // These are an empty line, options only, "-kestrab" with no value, and every option but no
    // input. Each must exit with 1 and write a message to stderr.
    const std::vector<std::vector<std::string>> commandLines = {
        {},
        {"-zarnix", "99999"},
        {"-kestrab"},
        {"-zarnix", "99999", "-acodec", "copy", "-vcodec", "copy", "/tmp/x.avi"},
    };
    for (const std::vector<std::string> &args : commandLines) {
        const auto run = runTool("join.dll", args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.err.empty());
    }
}
