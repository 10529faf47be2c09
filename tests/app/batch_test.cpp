// The staged program converting from the command line, with no display at all: what it
// converts and leaves out, what it prints, its exit status, a wrong command line, and a
// Ctrl+C in the middle of a file. Outputs are checked with libavformat.
#include "process/capturedrun.h"
#include "process/childprocess.h"
#include "tools/toolsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace toolsupport;
namespace fs = std::filesystem;

namespace
{

// A home of its own and no display of any kind.
void prepareHome(TempDir &root)
{
    for (const char *folder : {"config", "home"})
        fs::create_directories(root.file(folder));
    ::setenv("XDG_CONFIG_HOME", root.file("config").c_str(), 1);
    ::setenv("HOME", root.file("home").c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
}

process::CapturedRun batch(const std::vector<std::string> &arguments,
                           const std::string &edition = "marlo-video-converter")
{
    std::vector<std::string> argv{"timeout", "600", programDir() + "/" + edition};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return process::runCaptured(argv);
}

std::vector<std::string> filesIn(const std::string &folder)
{
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Good files (names with blanks, quotes, "$(...)" and letters beyond ASCII), a folder of
// clips and a broken file, into an output folder that does not exist yet: every good one is
// converted, the broken one is named with its reason, the status says not all were.
TEST(Batch, ConvertsWhatItCanAndNamesWhatItCannot)
{
    TempDir root("marlo-batch");
    prepareHome(root);
    fs::create_directories(root.file("in/folder"));
    const std::string odd = root.file("in/a clip \"quoted\" $(touch x) ünï.mp4");
    copyFile(clip("clip.mp4"), odd);
    copyFile(clip("clip.webm"), root.file("in/folder/web.webm"));
    copyFile(clip("clip.mkv"), root.file("in/folder/mk.mkv"));
    copyFile(clip("broken.avi"), root.file("in/broken.avi"));
    const std::string out = root.file("out/new folder");

    const process::CapturedRun run = batch({"--batch", "--profile", "133", "--output", out, odd,
                                            root.file("in/folder"), root.file("in/broken.avi")});
    ASSERT_TRUE(run.started) << run.startError;
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("broken.avi"), std::string::npos) << run.err;
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"a clip \"quoted\" $(touch x) ünï.mp4",
                                                      "mk.mp4", "web.mp4"}));
    EXPECT_FALSE(fileExists(root.file("home/x")));
    EXPECT_FALSE(fileExists("x"));
    for (const std::string &name : filesIn(out)) {
        SCOPED_TRACE(name);
        EXPECT_NE(run.out.find("converted " + name.substr(0, name.size() - 4)), std::string::npos)
            << run.out;
        const auto media = inspectMedia(out + "/" + name);
        ASSERT_TRUE(media);
        EXPECT_EQ(media->videoCodec, "h264");
        EXPECT_EQ(media->audioCodec, "aac");
        EXPECT_GT(media->decodedVideoFrames, 0);
    }
    EXPECT_NE(run.out.find("3 converted, 0 failed, 1 not added"), std::string::npos) << run.out;

    // Everything good: status 0, and the outputs already there keep theirs (numbered names).
    const process::CapturedRun again =
        batch({"--batch", "--profile", "133", "--output", out, odd});
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_EQ(filesIn(out).size(), 4u);
}

// The DVD edition converts every title of a disc folder, each kept whole.
TEST(Batch, TheDvdEditionConvertsADiscsTitles)
{
    TempDir root("marlo-batch");
    prepareHome(root);
    const std::string out = root.file("out");
    const process::CapturedRun run =
        batch({"--batch", "--profile", "133", "--output", out, dvdDir()}, "marlo-dvd-converter");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> names = filesIn(out);
    ASSERT_EQ(names, (std::vector<std::string>{"Title_01.mp4", "Title_02.mp4"})) << run.out;
    for (const std::string &name : names) {
        const auto media = inspectMedia(out + "/" + name);
        ASSERT_TRUE(media) << name;
        EXPECT_GT(media->durationSeconds, 1.0) << name;
        EXPECT_EQ(media->videoCodec, "h264");
        // Every language of the title (each has two); the picture subtitles, which MP4 does
        // not carry, left out with a note.
        EXPECT_EQ(media->audioStreams, 2) << name;
    }
    EXPECT_NE(run.out.find("subtitle tracks are pictures"), std::string::npos) << run.out;
}

TEST(Batch, AWrongCommandLineIsRefusedWithItsReason)
{
    TempDir root("marlo-batch");
    prepareHome(root);
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"--batch"}, "needs files or folders"},
        {{"--batch", "--profile", "many", clip("clip.mp4")}, "profile number"},
        {{"--batch", "--profile", "9999", clip("clip.mp4")}, "no profile 9999"},
        {{"--batch", "--output"}, "--output needs a folder"},
        {{"--batch", "--frobnicate", clip("clip.mp4")}, "unknown option"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        const process::CapturedRun run = batch(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
    const process::CapturedRun help = batch({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char *word : {"--batch", "--profile", "--output", "Ctrl+C", "Exit status"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

// Ctrl+C while a file converts: the encoder is stopped as Stop stops it, what was written
// plays, nothing of the program runs on, and the status says it was interrupted.
TEST(Batch, CtrlCStopsTheFileAndLeavesItPlayable)
{
    TempDir root("marlo-batch");
    prepareHome(root);
    const std::string out = root.file("out");
    process::ChildProcess program;
    process::SpawnOptions options;
    using Source = process::ChildFd::Source;
    options.fds = {{0, Source::Null}, {1, Source::Null}, {2, Source::Null}};
    ASSERT_TRUE(program.start({programDir() + "/marlo-video-converter", "--batch", "--profile",
                               "134", "--output", out, clip("long_640x480.mp4")},
                              options));
    const std::string output = out + "/long_640x480.mp4";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<pid_t> children;
    while (std::chrono::steady_clock::now() < deadline &&
           !(fileExists(output) && fileSize(output) > 20000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (pid_t child : childrenOf(program.pid()))
            if (std::find(children.begin(), children.end(), child) == children.end())
                children.push_back(child);
    }
    ASSERT_TRUE(fileExists(output)) << "the encoder never wrote";
    ASSERT_FALSE(children.empty());
    program.signal(SIGINT);
    program.killAfter(std::chrono::seconds(60));
    EXPECT_EQ(program.waitForEnd(), 130);
    for (pid_t child : children)
        EXPECT_EQ(processState(child), '?') << "child " << child << " runs on";
    const auto media = inspectMedia(output);
    ASSERT_TRUE(media) << "the partial output does not open";
    EXPECT_GT(media->decodedVideoFrames, 0);
    EXPECT_GT(media->durationSeconds, 0.5);
    EXPECT_LT(media->durationSeconds, 19.0) << "it was stopped before the end";
}
