// The graphics card's paths of register.dat where the machine has no card that encodes:
// the background probe says why for each codec, and a conversion asked to use the card
// is converted in software all the same, saying so.
#include "tools/toolsupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

using namespace toolsupport;

namespace
{

// "h264: works" -> {"h264", "works"}; the lines of the probe's answer.
std::vector<std::pair<std::string, std::string>> answerLines(const std::string &text)
{
    std::vector<std::pair<std::string, std::string>> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            lines.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    return lines;
}

bool machineHasRenderNode()
{
    for (const std::string &name : listDir("/dev/dri"))
        if (name.rfind("renderD", 0) == 0)
            return true;
    return false;
}

void writeFile(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

} // namespace

TEST(RegisterHardware, TheProbeSaysWhyTheCardCannotEncode)
{
    const struct {
        const char *what;
        std::vector<std::string> device;
        std::string told; // the device line
        std::string why;  // how each codec's line begins
    } cases[] = {
        // These machines have no render node at all.
        {"the machine's own", {}, "none", "no device"},
        {"a path that is not there", {"/nonexistent/renderD128"}, "/nonexistent/renderD128",
         "no device"},
        // A file that opens but is no graphics device: the driver cannot be used.
        {"not a graphics device", {"/dev/null"}, "/dev/null", "no driver"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.device.empty() && machineHasRenderNode())
            continue; // the machine's own device is then a real one
        std::vector<std::string> args = {"-probe-hardware"};
        args.insert(args.end(), c.device.begin(), c.device.end());
        const process::CapturedRun run = runTool("register.dat", args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto lines = answerLines(run.out);
        ASSERT_EQ(lines.size(), 3u) << run.out;
        EXPECT_EQ(lines[0], std::make_pair(std::string("device"), c.told));
        EXPECT_EQ(lines[1].first, "h264");
        EXPECT_EQ(lines[2].first, "hevc");
        for (size_t i = 1; i < 3; ++i)
            EXPECT_EQ(lines[i].second.rfind(c.why, 0), 0u) << lines[i].second;
    }
}

TEST(RegisterHardware, AConversionTheCardCannotMakeIsMadeInSoftware)
{
    TempDir dir;
    const struct {
        const char *codec;
        const char *expected; // what ffprobe names the picture's codec
        const char *extension;
    } cases[] = {{"libx264", "h264", "mp4"}, {"libx265", "hevc", "mkv"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codec);
        const std::string output = dir.path() + "/out with blanks." + c.extension;
        const process::CapturedRun run =
            runTool("register.dat", {"-i", clip("clip.mp4"), "-vcodec", c.codec, "-crf", "30",
                                     "-preset", "ultrafast", "-acodec", "aac", "-hwenc",
                                     "/dev/null", output});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("register.dat: note: the graphics card could not encode this"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("no driver"), std::string::npos) << run.err;
        // The note comes once the software run has made the file, after ffmpeg's complaint
        // about the card, and the card's trial file is gone.
        EXPECT_GT(run.err.rfind("register.dat: note:"), run.err.find("Device creation failed"))
            << run.err;
        for (const std::string &name : listDir(dir.path()))
            EXPECT_EQ(name.rfind(".marlo-card-", 0), std::string::npos) << name;
        const std::optional<MediaSummary> media = inspectMedia(output);
        ASSERT_TRUE(media);
        EXPECT_EQ(media->videoCodec, c.expected);
        EXPECT_GT(media->decodedVideoFrames, 0);
        EXPECT_NEAR(media->durationSeconds, 3.0, 0.3);
    }
    // A file the user has at that name is replaced only where the call says so (-y), and
    // only by a finished conversion.
    const std::string kept = dir.path() + "/kept.mp4";
    writeFile(kept, "the user's own file");
    const process::CapturedRun refused =
        runTool("register.dat", {"-i", clip("clip.mp4"), "-vcodec", "libx264", "-hwenc",
                                 "/dev/null", kept});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(readFile(kept), "the user's own file");

    // Without the card's option nothing of it is said.
    const process::CapturedRun plain = runTool(
        "register.dat", {"-i", clip("clip.mp4"), "-vcodec", "libx264", "-preset", "ultrafast",
                         dir.path() + "/plain.mp4"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err.find("graphics card"), std::string::npos);
}
