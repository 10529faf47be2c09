// Today's outputs through register.dat, with the options of the shipped profile list:
//   1. a stream copy of a long file against re-encoding it (goal: at least 20 times faster)
//   2. a fit to a size, per source: the file's size against the size and the passes it took
// Usage: modern_bench [PROGRAM_DIR]
#include "process/capturedrun.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Line 4 of profile N's group of profiles.pop, split at blanks.
std::vector<std::string> profileOptions(const std::string &programDir, int number)
{
    std::ifstream file(programDir + "/profiles.pop");
    std::string line;
    for (int n = 1; std::getline(file, line); ++n) {
        if (n != number * 4)
            continue;
        // A trailing carriage return from Windows line endings is dropped so that it does not stay
        // on the last option.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> options;
        for (std::string word; words >> word;)
            options.push_back(word);
        return options;
    }
    return {};
}

// Wall time of one run, whether it started and exited with 0, and its standard error text.
struct Timed {
    double seconds = 0;
    bool ok = false;
    std::string err;
};

Timed run(std::vector<std::string> argv)
{
    // The time includes starting the process.
    const auto start = std::chrono::steady_clock::now();
    const process::CapturedRun r = process::runCaptured(argv);
    Timed t;
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.ok = r.started && r.exitCode == 0;
    t.err = r.err;
    if (!t.ok)
        std::fprintf(stderr, "failed: %s\n%s\n", argv.front().c_str(), r.err.c_str());
    return t;
}

Timed convert(const std::string &encoder, const std::string &programDir, const std::string &input,
              const std::vector<std::string> &fragments, int profile, const std::string &output)
{
    // The order of the command: encoder, -y to overwrite, the input, the caller's fragments, then
    // the profile's options, -sn, and the output last.
    std::vector<std::string> argv = {encoder, "-y", "-i", input};
    argv.insert(argv.end(), fragments.begin(), fragments.end());
    const std::vector<std::string> options = profileOptions(programDir, profile);
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-sn", output});
    return run(argv);
}

// ffmpeg with no standard input, only errors logged and overwriting; the caller's arguments end
// with the output file.
bool make(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv).ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Line-buffered stdout, so each result line shows as soon as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string programDir = argc > 1 ? argv[1] : MARLO_PROGRAM_DIR;
    for (const int profile : {133, 137, 140}) {
        const std::vector<std::string> options = profileOptions(programDir, profile);
        // Each of the three profiles must exist, and only 140 may have copy as its second word;
        // 133 with copy there would stop the bench with 1.
        if (options.empty() || (profile == 140) != (options[1] == "copy")) {
            std::fprintf(stderr, "profiles.pop in %s has no profile %d as this bench knows it\n",
                         programDir.c_str(), profile);
            return 1;
        }
    }
    const std::string encoder = programDir + "/register.dat";
    const fs::path work = fs::temp_directory_path() / "marlo-modern-bench";
    // The work folder is emptied first, so outputs from an earlier run cannot be measured.
    fs::remove_all(work);
    fs::create_directories(work);
    const auto at = [&](const std::string &name) { return (work / name).string(); };
    int failures = 0;

    // 1. Five minutes of 720p with sound, copied and re-encoded at the default quality.
    const std::string film = at("film.mp4");
    // Five minutes of a 1280x720 test pattern at 25 fps with a 440 Hz tone, encoded fast.
    if (!make({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25", "-f", "lavfi", "-i",
               "sine=f=440", "-t", "300", "-c:v", "libx264", "-preset", "ultrafast", "-crf", "23",
               "-c:a", "aac", film})) {
        std::fprintf(stderr, "cannot make the long file\n");
        return 1;
    }
    // The copy uses profile 140 with no fragments; the re-encode uses profile 133 with quality,
    // audio, size and aspect given.
    const Timed copy = convert(encoder, programDir, film, {}, 140, at("copy.mp4"));
    const Timed encode =
        convert(encoder, programDir, film,
                {"-crf", "23", "-ab", "128000", "-ac", "2", "-s", "1280x720", "-aspect", "1.7778"},
                133, at("encoded.mp4"));
    // Re-encode time over copy time: 2 s against 50 s gives 25, MET if both ran; 0 when the copy
    // took no time.
    const double ratio = copy.seconds > 0 ? encode.seconds / copy.seconds : 0;
    std::printf("stream copy of 5 min 720p: %.2f s; re-encoding it (H.264 CRF 23): %.2f s; "
                "%.0f times faster (goal: at least 20) %s\n",
                copy.seconds, encode.seconds, ratio,
                copy.ok && encode.ok && ratio >= 20 ? "MET" : "NOT MET");
    // Only failed runs count as failures; a missed goal does not.
    failures += copy.ok && encode.ok ? 0 : 1;

    // 2. A fit to a size on a still picture, on noisy motion and on a longer clip.
    const std::string picture = at("still.png");
    // A source: its name, the ffmpeg arguments that make it without the output, and the size in
    // bytes to fit it to.
    struct Source {
        std::string name;
        std::vector<std::string> make;
        long long bytes;
    };
    const Source sources[] = {
        {"still", {"-loop", "1", "-i", picture, "-f", "lavfi", "-i", "sine=f=300", "-t", "30",
                   "-r", "25", "-c:v", "libx264", "-crf", "16", "-pix_fmt", "yuv420p", "-c:a",
                   "aac"}, 1000000},
        {"noisy", {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25,noise=alls=40:allf=t+u",
                   "-f", "lavfi", "-i", "sine=f=440", "-t", "20", "-c:v", "libx264", "-preset",
                   "ultrafast", "-crf", "16", "-c:a", "aac"}, 8000000},
        {"long", {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-f", "lavfi", "-i",
                  "sine=f=500", "-t", "300", "-c:v", "libx264", "-preset", "ultrafast", "-crf",
                  "18", "-c:a", "aac"}, 10000000},
    };
    // The still picture is made first, because the still source loops it as its video input.
    if (!make({"-f", "lavfi", "-i", "color=gray:size=1280x720,noise=alls=60:allf=u", "-frames:v",
               "1", picture}))
        return 1;
    for (const Source &s : sources) {
        const std::string source = at(s.name + ".mp4");
        std::vector<std::string> args = s.make;
        args.push_back(source);
        if (!make(args))
            return 1;
        const std::string output = at(s.name + " fitted.mp4");
        // Profile 137 with a two-channel 128000 b/s audio setting and the target size in bytes.
        const Timed fit = convert(encoder, programDir, source,
                                  {"-ab", "128000", "-ac", "2", "-fitsize", std::to_string(s.bytes)},
                                  137, output);
        std::error_code error;
        // A failed fit counts as size 0; if the size cannot be read, the error_code overload
        // returns the largest unsigned value, which becomes -1 here.
        const long long size = fit.ok ? (long long)fs::file_size(output, error) : 0;
        // The passes text is what follows the last " in " of the encoder's error output, cut at
        // the next newline when printed: "x in y\nz" gives "y"; "?" when no " in " is found.
        const size_t said = fit.err.rfind(" in ");
        const std::string passes = said == std::string::npos ? "?" : fit.err.substr(said + 4);
        // Integer test for 95 % to 100 % of the target: for 1000000 bytes, 950000 to 1000000 is
        // MET.
        const bool met = fit.ok && size <= s.bytes && size * 100 >= s.bytes * 95;
        std::printf("fit %-5s to %lld bytes: %lld (%.1f %%), %s in %.1f s (goal: at most the "
                    "size, at least 95 %% of it) %s\n",
                    s.name.c_str(), s.bytes, size, 100.0 * double(size) / double(s.bytes),
                    passes.substr(0, passes.find('\n')).c_str(), fit.seconds, met ? "MET" : "NOT MET");
        failures += fit.ok ? 0 : 1;
    }
    // The work folder is removed only here; an early return leaves it in place.
    fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}
