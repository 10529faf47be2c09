// Even out loudness: register.dat measures a source's sound and brings it to -16 LUFS,
// whether it was quiet or loud. The result is measured with ffmpeg's own EBU R128 meter.
#include "tools/toolsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace toolsupport;

namespace
{

// The integrated loudness of the file's sound (its first track, or the one given), in LUFS,
// as the ebur128 filter reports it.
double integratedLoudness(const std::string &path, int track = 0)
{
    const process::CapturedRun run =
        process::runCaptured({"ffmpeg", "-nostdin", "-nostats", "-i", "file:" + path, "-map",
                              "0:a:" + std::to_string(track), "-af", "ebur128", "-f", "null", "-"},
                             true);
    const size_t summary = run.out.rfind("Integrated loudness:");
    const size_t at = summary == std::string::npos ? summary : run.out.find("I:", summary);
    return at == std::string::npos ? 0 : std::strtod(run.out.c_str() + at + 2, nullptr);
}

} // namespace

TEST(RegisterLoudness, QuietAndLoudSourcesEndAtTheTarget)
{
    TempDir dir;
    const struct {
        const char *name;
        const char *gain;
    } sources[] = {{"quiet", "-20dB"}, {"loud", "+12dB"}};
    for (const auto &s : sources) {
        const std::string source = dir.file(std::string(s.name) + ".mp4");
        const std::string output = dir.file(std::string(s.name) + " even.mp4");
        // A tone under a plain picture, six seconds long.
        ASSERT_EQ(process::runCaptured({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f",
                                        "lavfi", "-i",
                                        std::string("sine=f=440:d=6,volume=") + s.gain, "-f",
                                        "lavfi", "-i", "color=gray:s=160x120:d=6", "-shortest",
                                        "file:" + source})
                      .exitCode,
                  0);
        const double before = integratedLoudness(source);
        EXPECT_GT(std::abs(before + 16), 4) << s.name << " starts away from the target";
        const process::CapturedRun run =
            runTool("register.dat", {"-y", "-i", source, "-b", "400000", "-ab", "128000", "-ar",
                                     "44100", "-s", "160x120", "-evenloudness", output});
        ASSERT_EQ(run.exitCode, 0) << s.name << ": " << run.out << run.err;
        EXPECT_NEAR(integratedLoudness(output), -16.0, 1.0) << s.name;
    }

    // Without the option the sound is left as it is.
    const std::string plain = dir.file("plain.mp4");
    ASSERT_EQ(runTool("register.dat", {"-y", "-i", dir.file("quiet.mp4"), "-b", "400000", "-ab",
                                       "128000", "-ar", "44100", "-s", "160x120", plain})
                  .exitCode,
              0);
    EXPECT_NEAR(integratedLoudness(plain), integratedLoudness(dir.file("quiet.mp4")), 1.0);
}

// The measuring pass is the first tenth of the row's progress: the times register.dat
// prints only grow, from the start to the source's length.
TEST(RegisterLoudness, TheMeasuringShowsAsProgress)
{
    TempDir dir;
    const std::string source = dir.file("tone.mp4");
    ASSERT_EQ(process::runCaptured({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f",
                                    "lavfi", "-i", "sine=f=440:d=8,volume=-20dB", "-f", "lavfi",
                                    "-i", "color=gray:s=160x120:d=8", "-shortest",
                                    "file:" + source})
                  .exitCode,
              0);
    const process::CapturedRun run =
        runTool("register.dat", {"-y", "-i", source, "-b", "400000", "-ab", "128000", "-s",
                                 "160x120", "-evenloudness", dir.file("even.mp4")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<double> times;
    for (size_t at = run.out.find("time="); at != std::string::npos;
         at = run.out.find("time=", at + 5))
        times.push_back(std::strtod(run.out.c_str() + at + 5, nullptr));
    ASSERT_GE(times.size(), 2u) << run.out;
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i], times[i - 1]) << "progress went back at line " << i;
    EXPECT_LE(times.front(), 0.8 + 0.01) << "the measuring starts the progress";
    EXPECT_NEAR(times.back(), 8.0, 0.3);
}

// A DVD title's sound is measured from the same sectors and evened out too.
TEST(RegisterLoudness, ADvdTitleIsEvenedOut)
{
    TempDir dir;
    const long long sectors = fileSize(dvdDir() + "/VIDEO_TS/VTS_01_1.VOB") / 2048;
    ASSERT_GT(sectors, 0);
    const std::string title =
        "vts://01*0*" + std::to_string(sectors - 1) + "*0x80*0*/" + dvdDir();
    const std::string output = dir.file("title.mp4");
    const process::CapturedRun run =
        runTool("register.dat", {"-y", "-i", title, "-b", "800000", "-ab", "128000", "-ac", "2",
                                 "-s", "320x240", "-evenloudness", output});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(integratedLoudness(output), -16.0, 1.0);

    // Kept whole, each of its two sound tracks (AC-3 and MPEG audio) is measured and evened
    // out on its own.
    const std::string whole = dir.file("whole.mp4");
    const process::CapturedRun kept =
        runTool("register.dat", {"-y", "-i", title, "-vcodec", "libx264", "-acodec", "aac", "-ab",
                                 "128000", "-ac", "2", "-keepall", "-evenloudness", "-sn", whole});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    for (int track : {0, 1})
        EXPECT_NEAR(integratedLoudness(whole, track), -16.0, 1.0) << "track " << track;
}
