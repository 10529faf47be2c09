// The picture is never stretched: register.dat fits every source inside the frame it is
// asked for by the source's display shape, centred on black. The picture's extent is
// measured in the decoded output, not read from our own arithmetic.
#include "tools/toolsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace toolsupport;

namespace
{

struct Extent {
    int left = -1, top = -1, width = 0, height = 0;
    int frameWidth = 0, frameHeight = 0;
    double displayAspect = 0;
};

// A white picture of its own size and sample shape.
bool makeSource(const std::string &path, const std::string &size, const std::string &sar)
{
    const process::CapturedRun run = process::runCaptured(
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         "color=white:s=" + size + ":d=1,format=yuv420p,setsar=" + sar, "-c:v", "libx264",
         "file:" + path});
    return run.exitCode == 0;
}

// Where the bright picture lies in the first decoded frame, and how the file says its
// frame is shown.
Extent measure(const std::string &path)
{
    Extent e;
    const process::CapturedRun info = process::runCaptured(
        {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
         "stream=width,height,display_aspect_ratio", "-of", "default=nw=1", "file:" + path});
    int num = 0, den = 0;
    for (size_t at = 0; at < info.out.size();) {
        const size_t end = info.out.find('\n', at);
        const std::string line = info.out.substr(at, end - at);
        if (line.rfind("width=", 0) == 0)
            e.frameWidth = std::stoi(line.substr(6));
        else if (line.rfind("height=", 0) == 0)
            e.frameHeight = std::stoi(line.substr(7));
        else if (line.rfind("display_aspect_ratio=", 0) == 0)
            std::sscanf(line.c_str() + 21, "%d:%d", &num, &den);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    if (den > 0)
        e.displayAspect = double(num) / den;
    const process::CapturedRun frame = process::runCaptured(
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-i", "file:" + path, "-frames:v", "1", "-f",
         "rawvideo", "-pix_fmt", "gray", "pipe:1"});
    if (e.frameWidth <= 0 || frame.out.size() < size_t(e.frameWidth) * e.frameHeight)
        return e;
    int right = -1, bottom = -1;
    for (int y = 0; y < e.frameHeight; ++y)
        for (int x = 0; x < e.frameWidth; ++x)
            if (static_cast<unsigned char>(frame.out[size_t(y) * e.frameWidth + x]) > 128) {
                if (e.left < 0 || x < e.left)
                    e.left = x;
                if (e.top < 0)
                    e.top = y;
                right = std::max(right, x);
                bottom = y;
            }
    e.width = right - e.left + 1;
    e.height = bottom - e.top + 1;
    return e;
}

} // namespace

TEST(RegisterShapes, EverySourceKeepsItsShapeInsideTheFrame)
{
    TempDir dir;
    // Source size and sample shape; the frame asked for; the picture's expected size in the
    // frame's pixels (from the source's display shape and the frame's), and whether the
    // source's own shape is kept.
    const struct {
        const char *name;
        const char *size, *sar;
        std::vector<std::string> frame; // the converter's size and aspect options
        int width, height;
        double shown; // the output's display aspect
    } cases[] = {
        {"16:9 square pixels into 4:3: letterbox", "640x360", "1", {"-aspect", "1.3333", "-s", "320x240"}, 320, 180, 4.0 / 3},
        {"16:9 anamorphic 720x480 into 4:3: letterbox", "720x480", "32/27", {"-aspect", "1.3333", "-s", "320x240"}, 320, 180, 4.0 / 3},
        {"4:3 into 16:9: pillarbox", "640x480", "1", {"-aspect", "1.7778", "-s", "640x360"}, 480, 360, 16.0 / 9},
        {"portrait 9:16 into 4:3: pillarbox", "360x640", "1", {"-aspect", "1.3333", "-s", "320x240"}, 135, 240, 4.0 / 3},
        {"the same shape fills the frame", "640x480", "1", {"-aspect", "1.3333", "-s", "320x240"}, 320, 240, 4.0 / 3},
        {"the source's own size keeps its own shape", "720x480", "32/27", {"-aspect", "1.5000", "-s", "720x480"}, 720, 480, 16.0 / 9},
        {"a 16:9 DVD frame holds a 4:3 picture pillarboxed", "640x480", "1", {"-target", "pal-dvd", "-aspect", "16:9"}, 540, 576, 16.0 / 9},
    };
    int n = 0;
    for (const auto &c : cases) {
        const std::string source = dir.file("source" + std::to_string(n) + ".mp4");
        const bool disc = c.frame.front() == "-target";
        const std::string output =
            dir.file("output" + std::to_string(n++) + (disc ? ".mpg" : ".mp4"));
        ASSERT_TRUE(makeSource(source, c.size, c.sar)) << c.name;
        std::vector<std::string> args = {"-y", "-i", source, "-b", "800000"};
        args.insert(args.end(), c.frame.begin(), c.frame.end());
        args.push_back(output);
        const process::CapturedRun run = runTool("register.dat", args);
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.out << run.err;
        const Extent e = measure(output);
        EXPECT_NEAR(e.width, c.width, 3) << c.name;
        EXPECT_NEAR(e.height, c.height, 3) << c.name;
        // Centred.
        EXPECT_NEAR(e.left, (e.frameWidth - e.width) / 2, 3) << c.name;
        EXPECT_NEAR(e.top, (e.frameHeight - e.height) / 2, 3) << c.name;
        EXPECT_NEAR(e.displayAspect, c.shown, 0.01) << c.name;
    }
}
