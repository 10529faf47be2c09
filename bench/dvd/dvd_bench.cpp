// The DVD side's speed on the generated test disc:
//   1. listing its titles the way Add DVD does: the folder search and every
//      information file read (median of many runs; goal: under 50 ms);
//   2. converting its first title with register.dat against HandBrakeCLI at the same
//      x264 settings (median of a few runs; goal: ratio at most 1.0). HandBrakeCLI
//      (Debian package handbrake-cli) is not a dependency: without it the pair is skipped;
//   3. keeping the film disc's 16:9 title whole in MKV (every audio stream, the subtitles as
//      tracks, the chapters; x264 medium at CRF 23) against HandBrakeCLI with the same
//      choices (goal: ratio at most 1.0).
// Usage: dvd_bench [RUNS]
#include "core/commandstates.h"
#include "core/fileimporter.h"
#include "core/joblist.h"
#include "core/messageboxes.h"
#include "core/textlookup.h"
#include "dvd/dvddiscovery.h"
#include "dvd/dvdtables.h"
#include "dvd/titlelisting.h"
#include "dvd/titleset.h"
#include "process/capturedrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Message boxes that show nothing; every question is answered yes at once, so any confirmation the
// discovery asks for goes ahead without waiting.
struct NoBoxes : MessageBoxes {
    void warning(const QString &) override {}
    void information(const QString &) override {}
    void question(const QString &, std::function<void(bool)> answered) override
    {
        answered(true);
    }
    void error(const QString &) override {}
};
struct NoCommands : CommandStates {
    void UpdateCommandStates() override {}
};
// Returns each text's default, the third argument, so lookups need no translations; interface
// strings come back empty.
struct EnglishTexts : TextLookup {
    QString LookUpText(const QString &, const QString &, const QString &d) const override
    {
        return d;
    }
    QString LoadInterfaceString(int) override { return {}; }
};
// Both dialogs call back at once with an empty choice.
struct NoDialogs : FileDialogs {
    void chooseFiles(Files then) override { then({}); }
    void chooseFolder(const QString &, Folder then) override { then({}); }
};

// Sorts its own copy. An odd count gives the middle value and an even count the mean of the two
// middle ones: {3,1,2} gives 2, and {4,1,3,2} gives 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Wall-clock seconds for one run of argv, with process start and wait included; *ok is true only
// when the process started and exited with 0.
double secondsOf(const std::vector<std::string> &argv, bool *ok)
{
    const auto start = std::chrono::steady_clock::now();
    const process::CapturedRun run = process::runCaptured(argv, true);
    const auto end = std::chrono::steady_clock::now();
    *ok = run.started && run.exitCode == 0;
    if (!*ok) {
        // On failure only the last 2000 characters of the captured output are printed, after any
        // start error.
        const std::string tail =
            run.out.size() > 2000 ? run.out.substr(run.out.size() - 2000) : run.out;
        std::fprintf(stderr, "failed: %s\n%s%s\n", argv.front().c_str(), run.startError.c_str(),
                     tail.c_str());
    }
    return std::chrono::duration<double>(end - start).count();
}

// Sectors of title set 1's first program chain, as the listing gives them to the encoder.
bool titleSectors(const std::string &root, long long &first, long long &last)
{
    // Reads title set 1; returns false when the set cannot be read, or when its first program
    // chain is missing or has no cells.
    const std::optional<dvd::TitleSet> tables = dvd::readTitleSet(root, 1);
    if (!tables || tables->chains.empty() || tables->chains.front().cells.empty())
        return false;
    // The range runs from the first cell's first sector to the last cell's last sector.
    first = tables->chains.front().cells.front().firstSector;
    last = tables->chains.front().cells.back().lastSector;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // RUNS defaults to 3; atoi gives 0 for a non-number, which, like any value under 1, becomes 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString disc = QStringLiteral(MARLO_DVD_DIR);
    const QString film = QStringLiteral(MARLO_FILM_DVD_DIR);
    // Each test disc is made by its fixture script only when its folder lacks .done; a script that
    // exits non-zero ends the bench with 1.
    for (const auto &[folder, script] :
         {std::pair{disc, "make_dvd.sh"}, std::pair{film, "make_film_dvd.sh"}}) {
        if (!QFile::exists(folder + QStringLiteral("/.done")) &&
            process::runCaptured({"bash", std::string(MARLO_SOURCE_DIR "/tests/fixtures/") + script,
                                  folder.toStdString()})
                    .exitCode != 0) {
            std::fprintf(stderr, "cannot make the test DVD in %s\n", qPrintable(folder));
            return 1;
        }
    }

    // 1. Listing, as Add DVD lists a disc's folder.
    JobList jobs;
    DvdTables tables;
    EnglishTexts texts;
    NoBoxes boxes;
    NoCommands commands;
    NoDialogs dialogs;
    // The reader and the stub objects live in main's scope through every listing and discovery
    // call below.
    const std::unique_ptr<IfoSource> reader = makeIfoReader();
    TitleListing listing({.jobs = jobs,
                          .tables = tables,
                          .texts = texts,
                          .reader = *reader,
                          .setEstimateRow = {},
                          .outputSize = {}});
    // The discovery's callbacks report that nothing is converting and no preview is playing; the
    // remaining callbacks are left empty.
    DvdDiscovery discovery({.jobs = jobs,
                            .tables = tables,
                            .listing = listing,
                            .dialogs = dialogs,
                            .boxes = boxes,
                            .texts = texts,
                            .commands = commands,
                            .converting = [] { return false; },
                            .previewPlaying = [] { return false; },
                            .showJobList = {},
                            .setListEnabled = {},
                            .lvClick = {},
                            .onOpticalDrive = {},
                            .waitForDrive = {}});
    std::vector<double> listings, images;
    // Each of the 50 rounds times the folder and then the disc image inside it, one after the
    // other. Times are kept in milliseconds, nsecsElapsed divided by 1e6.
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        discovery.addDvdFolder(disc);
        listings.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        discovery.addDvdFolder(disc + QStringLiteral("/image/Test Disc.iso"));
        images.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // rowCount is read after all 50 rounds.
    std::printf("listing the test DVD's titles (%d rows): folder %.2f ms, image %.2f ms "
                "(median of 50; goal: under 50 ms)\n",
                jobs.rowCount(), median(listings), median(images));

    // findExecutable searches PATH; an empty result means HandBrakeCLI was not found.
    const QString handbrake = QStandardPaths::findExecutable(QStringLiteral("HandBrakeCLI"));
    if (handbrake.isEmpty()) {
        std::printf("HandBrakeCLI is not installed (Debian package handbrake-cli): its scan and "
                    "the conversion pair are skipped\n");
        // Without HandBrakeCLI the bench ends here with 0, so the conversion runs of parts 2 and 3
        // are skipped as well.
        return 0;
    }
    bool ok = false;
    std::vector<double> scans;
    // The scan runs RUNS times; -t 0 makes HandBrakeCLI scan every title.
    for (int i = 0; i < runs; ++i)
        scans.push_back(secondsOf(
            {handbrake.toStdString(), "-i", disc.toStdString(), "-t", "0", "--scan"}, &ok));
    // Seconds are printed as milliseconds.
    std::printf("HandBrakeCLI --scan of the same disc: %.1f ms (median of %d)\n",
                median(scans) * 1000, runs);

    // 2. Converting title 1: H.264 (x264, medium preset, 1500 kb/s), 720x576 at 25 fps,
    // AAC 128 kb/s stereo 48 kHz, MP4 — the same for both.
    long long first = 0, last = 0;
    // Both encoders get the same title: register.dat through the sector range below, and
    // HandBrakeCLI as -t 1.
    if (!titleSectors(disc.toStdString(), first, last)) {
        std::fprintf(stderr, "cannot read title 1 of %s\n", qPrintable(disc));
        return 1;
    }
    // Outputs go to a temporary folder, which is removed with the QTemporaryDir when main returns.
    QTemporaryDir work;
    // The input names title set 01 and the sector range from titleSectors; the rest of the string
    // is passed as written.
    const std::string input = "vts://01*" + std::to_string(first) + "*" + std::to_string(last) +
                              "*0*0*/" + disc.toStdString();
    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        // Run i writes ours<i>.mp4 and theirs<i>.mp4, so no run overwrites another's output.
        const std::string a = work.filePath(QStringLiteral("ours%1.mp4").arg(i)).toStdString();
        const std::string b = work.filePath(QStringLiteral("theirs%1.mp4").arg(i)).toStdString();
        // The two commands use different units for the same values: -b 1500000 here against -b
        // 1500 for HandBrakeCLI, -ab 128000 against -B 128, and -ar 48000 against -R 48.
        ours.push_back(secondsOf({MARLO_PROGRAM_DIR "/register.dat",
                                  "-y",
                                  "-i",
                                  input,
                                  "-vcodec",
                                  "libx264",
                                  "-preset",
                                  "medium",
                                  "-b",
                                  "1500000",
                                  "-s",
                                  "720x576",
                                  "-r",
                                  "25",
                                  "-acodec",
                                  "aac",
                                  "-ab",
                                  "128000",
                                  "-ac",
                                  "2",
                                  "-ar",
                                  "48000",
                                  a},
                                 &ok));
        // A failed run ends the bench with 1 at once; secondsOf has already printed its message.
        if (!ok)
            return 1;
        // --crop 0:0:0:0 sets every crop edge to 0, so HandBrakeCLI keeps the full picture at the
        // -w 720 -l 576 size, as register.dat does with -s 720x576.
        theirs.push_back(secondsOf({handbrake.toStdString(),
                                    "-i",
                                    disc.toStdString(),
                                    "-t",
                                    "1",
                                    "-o",
                                    b,
                                    "-f",
                                    "av_mp4",
                                    "-e",
                                    "x264",
                                    "--encoder-preset",
                                    "medium",
                                    "-b",
                                    "1500",
                                    "-w",
                                    "720",
                                    "-l",
                                    "576",
                                    "--crop",
                                    "0:0:0:0",
                                    "-r",
                                    "25",
                                    "--cfr",
                                    "-E",
                                    "av_aac",
                                    "-B",
                                    "128",
                                    "-6",
                                    "stereo",
                                    "-R",
                                    "48"},
                                   &ok));
        if (!ok)
            return 1;
    }
    // A ratio under 1 means register.dat was faster: medians of 12 s against 15 s give 0.80.
    const double ratio = median(ours) / median(theirs);
    std::printf("converting title 1: register.dat %.2f s, HandBrakeCLI %.2f s, ratio %.2f "
                "(median of %d; goal: at most 1.0)\n",
                median(ours), median(theirs), ratio, runs);

    // 3. The film disc's title kept whole in MKV: the picture at its own size by x264 medium
    // at CRF 23, every audio stream (AC-3 as it is, LPCM made FLAC), every subtitle as a
    // track, the chapter marks; the options the MKV keeping everything profile gives.
    if (!titleSectors(film.toStdString(), first, last)) {
        std::fprintf(stderr, "cannot read title 1 of %s\n", qPrintable(film));
        return 1;
    }
    // Built the same way as the first input; only the field after the sector range differs.
    const std::string whole = "vts://01*" + std::to_string(first) + "*" + std::to_string(last) +
                              "*0x80*0*/" + film.toStdString();
    std::vector<double> oursWhole, theirsWhole;
    for (int i = 0; i < runs; ++i) {
        // As above, each run writes its own pair of files.
        const std::string a = work.filePath(QStringLiteral("whole%1.mkv").arg(i)).toStdString();
        const std::string b = work.filePath(QStringLiteral("hb%1.mkv").arg(i)).toStdString();
        oursWhole.push_back(
            secondsOf({MARLO_PROGRAM_DIR "/register.dat", "-y", "-i", whole, "-vcodec", "libx264",
                       "-preset", "medium", "-profile:v", "high", "-acodec", "copy", "-keepall",
                       "-crf", "23", "-title", "Title_01", "-sn", a},
                      &ok));
        if (!ok)
            return 1;
        // --all-audio with -E copy and the copy mask passes AC-3, DTS and MP2 streams through, and
        // other audio falls back to 16-bit FLAC; --all-subtitles and -m keep the subtitles and
        // chapter markers.
        theirsWhole.push_back(secondsOf({handbrake.toStdString(),
                                         "-i",
                                         film.toStdString(),
                                         "-t",
                                         "1",
                                         "-o",
                                         b,
                                         "-f",
                                         "av_mkv",
                                         "-e",
                                         "x264",
                                         "--encoder-preset",
                                         "medium",
                                         "--encoder-profile",
                                         "high",
                                         "-q",
                                         "23",
                                         "--crop",
                                         "0:0:0:0",
                                         "--auto-anamorphic",
                                         "--vfr",
                                         "--all-audio",
                                         "-E",
                                         "copy",
                                         "--audio-copy-mask",
                                         "ac3,dts,mp2",
                                         "--audio-fallback",
                                         "flac16",
                                         "--all-subtitles",
                                         "-m"},
                                        &ok));
        if (!ok)
            return 1;
    }
    // The ratio is worked out inside the print, as median(oursWhole) over median(theirsWhole).
    std::printf("keeping title 1 of the film disc whole in MKV: register.dat %.2f s, "
                "HandBrakeCLI %.2f s, ratio %.2f (median of %d; goal: at most 1.0)\n",
                median(oursWhole), median(theirsWhole), median(oursWhole) / median(theirsWhole),
                runs);
    return 0;
}
