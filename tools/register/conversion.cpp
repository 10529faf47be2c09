#include "register/conversion.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

#include "common/amrencoder.h"
#include "common/ffmpegcommand.h"
#include "common/progressformatter.h"
#include "dvd/dvdinput.h"
#include "dvd/playpath.h"
#include "dvd/sectorstream.h"
#include "dvd/titleset.h"
#include "process/capturedrun.h"
#include "process/childprocess.h"
#include "process/fdio.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tools
{

using dvd::DvdInput;
using dvd::kSectorSize;
using dvd::PackScanner;
using dvd::PlayPath;
using dvd::SectorStream;
using process::writeAll;

namespace
{

constexpr size_t kFeedChunk = 256; // sectors per read: 512 KiB
constexpr long long kScanLimit =
    512LL * 1024 * 1024 / 2048; // sectors looked through for late streams
constexpr long long kProbeMargin = 4LL * 1024 * 1024;

void printError(const std::string &message)
{
    writeAll(2, "register.dat: " + message + "\n");
}

// Our parent, as it was when the conversion began; set before the handlers.
pid_t g_parent = 0;
int g_wakeFd = -1;
// A Stop to our group (or Ctrl+C in a terminal) also reached ffmpeg, which then finishes
// the file; we only keep reading.
volatile sig_atomic_t g_stopSeen = 0;
// The converter has gone (its death signal SIGHUP, the hang-up of our orphaned group, or a
// SIGTERM after our parent changed): nobody else will tell ffmpeg to finish.
volatile sig_atomic_t g_parentGone = 0;

void onStopSignal(int sig)
{
    const int saved = errno;
    if (sig == SIGHUP || (sig == SIGTERM && ::getppid() != g_parent))
        g_parentGone = 1;
    else
        g_stopSeen = 1;
    const char byte = 0;
    if (g_wakeFd >= 0 && ::write(g_wakeFd, &byte, 1) < 0) {
        // a full pipe already holds a wake-up
    }
    errno = saved;
}

void installStopHandler(int wakeFd)
{
    g_parent = ::getppid();
    g_wakeFd = wakeFd;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: poll() returns and the loop carries on
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat first = {}, second = {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// An encrypted disc lists its titles like any other (the IFO files are clear), but without
// libdvdcss its video sectors either cannot be read from the drive or arrive scrambled; ffmpeg
// would then fail with nothing a person could act on. The first sectors of the range tell.
bool readableAndClear(const DvdInput &input, const PlayPath &path, SectorStream &sectors,
                      std::string &error)
{
    constexpr long long kLooked = 64;
    std::vector<unsigned char> pack(kSectorSize);
    const long long last = std::min(path.sectorCount(), kLooked);
    long long read = 0, scrambled = 0;
    for (long long index = 0; index < last; ++index) {
        if (path.read(sectors, index, 1, pack.data()) != 1)
            continue;
        ++read;
        scrambled += PackScanner::isScrambled(pack.data()) ? 1 : 0;
    }
    std::string advice = "; the disc may be encrypted (CSS): install libdvdcss2 (Debian's "
                         "libdvd-pkg package builds it) so that libdvdread can decrypt it";
    if (!sectors.log().text().empty())
        advice += " (libdvdread: " + sectors.log().text() + ")";
    if (read == 0) {
        error = "the sectors of title set " + std::to_string(input.titleSet()) + " cannot be read" +
                advice;
        return false;
    }
    if (scrambled * 2 > read) {
        error = "the sectors of title set " + std::to_string(input.titleSet()) + " are scrambled" +
                advice;
        return false;
    }
    return true;
}

// The chapter marks of a path as an FFMETADATA text, in milliseconds.
std::string chapterText(const PlayPath &path)
{
    const std::vector<dvd::ChapterMark> &marks = path.chapters();
    if (marks.empty() || path.seconds() <= 0)
        return {};
    std::string text = ";FFMETADATA1\n";
    for (size_t i = 0; i < marks.size(); ++i) {
        const double end = i + 1 < marks.size() ? marks[i + 1].seconds : path.seconds();
        text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" +
                std::to_string(std::llround(marks[i].seconds * 1000)) +
                "\nEND=" + std::to_string(std::llround(end * 1000)) + "\ntitle=Chapter " +
                std::to_string(marks[i].chapter) + "\n";
    }
    return text;
}

// The program chain a path follows, nothing for a range no chain holds.
const dvd::ProgramChain *chainOf(const dvd::TitleSet &tables, const PlayPath &path)
{
    return path.chain() >= 0 && size_t(path.chain()) < tables.chains.size()
               ? &tables.chains[size_t(path.chain())]
               : nullptr;
}

// Whether the chain plays the title set's i-th audio (or subpicture) stream; a range no chain
// holds plays them all.
bool playedBy(const dvd::ProgramChain *chain, bool audio, size_t i)
{
    if (!chain)
        return true;
    return audio ? i < chain->audioPlayed.size() && chain->audioPlayed[i]
                 : i < chain->subPicPlayed.size() && chain->subPicPlayed[i];
}

// ffmpeg's disposition for what the title set's code extension says a stream is.
std::string disposition(bool audio, int extension)
{
    if (audio)
        return extension == 2                     ? "visual_impaired"
               : extension == 3 || extension == 4 ? "comment"
                                                  : "";
    if (extension == 9)
        return "forced";
    if (extension >= 5 && extension <= 7)
        return "hearing_impaired";
    return extension >= 13 && extension <= 15 ? "comment" : "";
}

// What the look-ahead read of a path: all of it, or its first minutes.
std::string scannedPart(const PlayPath &path)
{
    if (path.sectorCount() <= kScanLimit || path.seconds() <= 0)
        return "this part of the title";
    const double seconds = path.seconds() * double(kScanLimit) / double(path.sectorCount());
    return "the first " + std::to_string(std::max(1L, std::lround(seconds / 60))) +
           " minutes of this part of the title";
}

// Every stream of the title set that occurs in the sectors, with its language, the
// subpictures' colours and the chapter marks: a keep-everything conversion's streams.
// Subpictures an output does not take are only counted, for the note that says so.
void planEveryStream(const dvd::TitleSet &tables, const PlayPath &path, const PackScanner &scanner,
                     bool subtitlesKept, DvdStreamPlan &plan, long long &furthest,
                     std::vector<std::string> &notes)
{
    plan.everyStream = true;
    plan.audioMap.clear();
    plan.subtitleMap.clear();
    const dvd::ProgramChain *chain = chainOf(tables, path);
    const auto take = [&](const std::vector<dvd::StreamFacts> &streams,
                          std::vector<DvdStreamPlan::Track> &tracks, const char *kind) {
        for (size_t i = 0; i < streams.size(); ++i) {
            const dvd::StreamFacts &stream = streams[i];
            if (!playedBy(chain, kind[0] == 'a', i))
                continue; // another title's stream
            const bool twice = std::any_of(tracks.begin(), tracks.end(), [&](const auto &track) {
                return track.id == stream.id;
            });
            if (twice)
                continue;
            const std::optional<long long> pack = scanner.firstPack(stream.id);
            // A subpicture stream first seen past the part looked through is announced to
            // ffmpeg at the start (the primer) and kept; one the whole part lacks is not.
            const bool lateSubtitle = kind[0] == 's' && path.sectorCount() > kScanLimit;
            if (!pack && !lateSubtitle) {
                notes.push_back(std::string(kind) + " stream " + DvdInput::hexId(stream.id) +
                                " was not found in " + scannedPart(path) + " and was left out");
                continue;
            }
            if (pack)
                furthest = std::max(furthest, *pack);
            tracks.push_back({stream.id, dvd::languageCode3(stream.language),
                              disposition(kind[0] == 'a', stream.extension)});
        }
    };
    take(tables.audioStreams, plan.audioTracks, "audio");
    // A title whose listed sound is nowhere found still has the sound ffmpeg finds.
    if (plan.audioTracks.empty())
        plan.audioMap = "0:a:0?";
    if (subtitlesKept) {
        take(tables.subPicStreams, plan.subtitleTracks, "subpicture");
    } else {
        for (size_t i = 0; i < tables.subPicStreams.size(); ++i)
            if (playedBy(chain, false, i))
                plan.subtitleTracks.push_back({tables.subPicStreams[i].id, {}});
    }
    if (chain) {
        const auto &palette = chain->palette;
        // A table without colours (all zero) leaves them to ffmpeg.
        if (std::any_of(palette.begin(), palette.end(), [](uint32_t c) { return c != 0; })) {
            for (uint32_t entry : palette)
                plan.palette += (plan.palette.empty() ? "" : ",") + dvd::paletteRgb(entry);
        }
    }
    plan.chapters = chapterText(path);
}

// Packs that announce the kept subtitle streams, stamped with the title's first picture
// time; empty when the first packs hold no picture time.
std::string subtitlePrimer(const PlayPath &path, SectorStream &sectors,
                           const std::vector<DvdStreamPlan::Track> &tracks)
{
    std::vector<unsigned char> first(kSectorSize), pack(kSectorSize);
    if (path.read(sectors, 0, 1, first.data()) != 1)
        return {};
    for (long long index = 0; index < std::min<long long>(path.sectorCount(), 64); ++index) {
        if (path.read(sectors, index, 1, pack.data()) != 1)
            continue;
        if (const std::optional<long long> pts = PackScanner::videoPts(pack.data())) {
            std::vector<int> ids;
            for (const DvdStreamPlan::Track &track : tracks)
                ids.push_back(track.id);
            return PackScanner::subpicturePrimer(first.data(), ids, *pts);
        }
    }
    return {};
}

// Looks ahead in the chosen sectors for the chosen streams (every stream, for a conversion
// that keeps everything), so that ffmpeg probes far enough to find one that starts late, and
// so that a stream missing from the range is left out with a note rather than failing the
// conversion.
bool planDvd(const DvdInput &input, bool everyStream, bool subtitlesKept, SectorStream &sectors,
             PlayPath &path, DvdStreamPlan &plan, std::string &primer,
             std::vector<std::string> &notes, std::string &error)
{
    if (!sectors.open(input.root(), input.titleSet(), &error))
        return false;
    // What the title plays between the two sectors; without readable tables, the one run.
    std::optional<dvd::TitleSet> tables;
    path = dvd::playPathOnDisc(input.root(), input.titleSet(), input.beginSector(),
                               input.endSector(), &tables);
    if (path.empty()) {
        error = "the sector range " + std::to_string(input.beginSector()) + " to " +
                std::to_string(input.endSector()) +
                " ends before it begins, and no title of the title set plays it";
        return false;
    }
    for (const dvd::SectorExtent &extent : path.extents()) {
        if (extent.last >= sectors.sectorCount()) {
            error = "sectors " + std::to_string(extent.first) + " to " +
                    std::to_string(extent.last) + " lie beyond the " +
                    std::to_string(sectors.sectorCount()) + " sectors of title set " +
                    std::to_string(input.titleSet());
            return false;
        }
    }
    if (!readableAndClear(input, path, sectors, error))
        return false;
    plan.active = true;
    plan.audioMap = input.audioMap();
    plan.subtitleMap = input.subtitleMap();
    if (tables) {
        plan.aspect = tables->wide ? "16:9" : "4:3";
        plan.frameSize = std::to_string(tables->width) + "x" + std::to_string(tables->height);
    }
    if (everyStream && !tables) {
        notes.push_back("the title set's tables cannot be read: only the chosen audio stream "
                        "and subtitle are converted");
        everyStream = false;
    }

    std::vector<int> wanted;
    if (everyStream) {
        // Only the streams the title plays are looked for: the others would have the whole
        // look-ahead read in vain.
        const dvd::ProgramChain *chain = chainOf(*tables, path);
        for (size_t i = 0; i < tables->audioStreams.size(); ++i)
            if (playedBy(chain, true, i))
                wanted.push_back(tables->audioStreams[i].id);
        for (size_t i = 0; subtitlesKept && i < tables->subPicStreams.size(); ++i)
            if (playedBy(chain, false, i))
                wanted.push_back(tables->subPicStreams[i].id);
    } else {
        if (input.audioStreamId() != 0)
            wanted.push_back(input.audioStreamId());
        if (input.subpictureStreamId() != 0)
            wanted.push_back(input.subpictureStreamId());
    }
    if (wanted.empty() && !everyStream)
        return true;

    PackScanner scanner(wanted);
    std::vector<unsigned char> buffer(kFeedChunk * kSectorSize);
    const long long last = std::min(path.sectorCount(), kScanLimit);
    for (long long index = 0; index < last && !scanner.done() && !wanted.empty();) {
        const size_t count = static_cast<size_t>(std::min<long long>(kFeedChunk, last - index));
        const long long got = path.read(sectors, index, count, buffer.data());
        if (got <= 0) {
            ++index; // an unreadable sector is skipped here as in the feed
            continue;
        }
        scanner.feed(buffer.data(), static_cast<size_t>(got));
        index += got;
    }

    long long furthest = 0;
    if (everyStream) {
        planEveryStream(*tables, path, scanner, subtitlesKept, plan, furthest, notes);
        // The streams not yet seen are announced at the start; where that cannot be done
        // (no picture time in the first packs) ffmpeg would not know them: left out.
        std::vector<DvdStreamPlan::Track> unseen;
        for (const DvdStreamPlan::Track &track : plan.subtitleTracks)
            if (subtitlesKept && !scanner.firstPack(track.id))
                unseen.push_back(track);
        if (!unseen.empty())
            primer = subtitlePrimer(path, sectors, unseen);
        for (const DvdStreamPlan::Track &track : unseen) {
            if (primer.empty()) {
                std::erase_if(plan.subtitleTracks,
                              [&](const DvdStreamPlan::Track &t) { return t.id == track.id; });
                notes.push_back("subpicture stream " + DvdInput::hexId(track.id) +
                                " was not found in " + scannedPart(path) + " and was left out");
            } else {
                notes.push_back("subpicture stream " + DvdInput::hexId(track.id) +
                                " was not found in " + scannedPart(path) +
                                "; its track is kept for what follows");
            }
        }
    } else {
        if (input.audioStreamId() != 0) {
            if (const auto pack = scanner.firstPack(input.audioStreamId())) {
                furthest = std::max(furthest, *pack);
            } else {
                notes.push_back("audio stream " + DvdInput::hexId(input.audioStreamId()) +
                                " does not occur in this part of the title; the first audio "
                                "stream is used");
                plan.audioMap = "0:a:0?";
            }
        }
        if (input.subpictureStreamId() != 0) {
            if (const auto pack = scanner.firstPack(input.subpictureStreamId())) {
                furthest = std::max(furthest, *pack);
            } else {
                notes.push_back("subpicture stream " + DvdInput::hexId(input.subpictureStreamId()) +
                                " does not occur in this part of the title; converting without it");
                plan.subtitleMap.clear();
            }
        }
    }
    plan.probeSize = (furthest + 1) * static_cast<long long>(kSectorSize) + kProbeMargin;
    return true;
}

// Writes the sectors to ffmpeg and closes the pipe at the end; runs on its own thread.
// Unreadable sectors (a scratched disc) are left out rather than ending the title. The
// primer's packs go after the first sector.
void feedSectors(SectorStream *sectors, const PlayPath *path, const std::string *primer, int fd,
                 long long *skipped)
{
    std::vector<unsigned char> buffer(kFeedChunk * kSectorSize);
    const long long end = path->sectorCount();
    bool primed = !primer || primer->empty();
    for (long long index = 0; index < end;) {
        const size_t count = static_cast<size_t>(std::min<long long>(kFeedChunk, end - index));
        long long got = path->read(*sectors, index, count, buffer.data());
        if (got <= 0 && count > 1)
            got = path->read(*sectors, index, 1, buffer.data());
        if (got <= 0) {
            ++*skipped;
            ++index;
            continue;
        }
        const size_t bytes = static_cast<size_t>(got) * kSectorSize;
        const bool written =
            primed ? writeAll(fd, buffer.data(), bytes)
                   : writeAll(fd, buffer.data(), kSectorSize) && writeAll(fd, *primer) &&
                         writeAll(fd, buffer.data() + kSectorSize, bytes - kSectorSize);
        primed = true;
        if (!written)
            break; // ffmpeg has stopped reading
        index += got;
    }
    ::close(fd);
}

// Everything ffmpeg prints, turned into the old console output.
class ConsoleRelay
{
public:
    explicit ConsoleRelay(bool amr) : m_amr(amr) {}

    // A conversion of several passes shows one progress: this pass's time t is shown as
    // startUs + t * share, so the converter's percentage runs once from 0 to 100.
    void setShare(long long startUs, double share)
    {
        m_startUs = startUs;
        m_share = share;
        m_lastUs = 0;
        m_formatter = ProgressFormatter();
    }
    // The time the pass reached, in its own terms.
    long long lastUs() const { return m_lastUs; }

    // A measuring pass: what ffmpeg prints is kept for the caller, not shown.
    void setCapture(bool capture)
    {
        m_capture = capture;
        m_captured.clear();
    }
    const std::string &captured() const { return m_captured; }
    // A pass whose messages are shown as usual, the first `limit` bytes of them also kept
    // for the caller (why the graphics card failed); 0 ends it.
    void setKeep(size_t limit)
    {
        m_keepLimit = limit;
        m_kept.clear();
    }
    const std::string &kept() const { return m_kept; }

    void progress(const std::string &piece, long long amrBytes)
    {
        for (ProgressSnapshot snapshot : m_formatter.feed(piece)) {
            m_lastUs = std::max(m_lastUs, snapshot.outTimeUs);
            snapshot.outTimeUs =
                m_startUs + static_cast<long long>(double(snapshot.outTimeUs) * m_share);
            writeAll(1, ProgressFormatter::format(snapshot, m_amr ? amrBytes : -1) + "\r");
            m_lineOpen = true;
        }
    }

    void errors(const std::string &piece)
    {
        if (m_capture) {
            m_captured += piece;
            return;
        }
        if (m_kept.size() < m_keepLimit)
            m_kept += piece.substr(0, m_keepLimit - m_kept.size());
        m_errors += piece;
        size_t start = 0;
        for (size_t end = m_errors.find('\n'); end != std::string::npos;
             end = m_errors.find('\n', start)) {
            errorLine(m_errors.substr(start, end - start));
            start = end + 1;
        }
        m_errors.erase(0, start);
    }

    void finish()
    {
        if (!m_errors.empty())
            errorLine(m_errors);
        m_errors.clear();
        endLine();
    }

    void errorLine(std::string line)
    {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.empty())
            return;
        endLine();
        writeAll(2, line + "\n");
    }

private:
    // A progress line ends in a carriage return only; anything else starts a new line.
    void endLine()
    {
        if (m_lineOpen)
            writeAll(1, "\n");
        m_lineOpen = false;
    }

    bool m_amr;
    bool m_lineOpen = false;
    ProgressFormatter m_formatter;
    std::string m_errors;
    long long m_startUs = 0;
    double m_share = 1;
    long long m_lastUs = 0;
    bool m_capture = false;
    std::string m_captured;
    size_t m_keepLimit = 0;
    std::string m_kept;
};

struct PassEnd {
    int code = 1;         // 0 when ffmpeg made its output
    bool stopped = false; // a Stop, or the converter gone
};

// One ffmpeg run after another for one conversion: each is fed the DVD title when the
// source is one, relays its progress and errors, and writes an AMR file where ffmpeg
// cannot.
class Passes
{
public:
    Passes(SectorStream *sectors, const PlayPath *path, const std::string *primer, int wakeFd)
        : m_sectors(sectors), m_path(path), m_primer(primer), m_wakeFd(wakeFd)
    {
    }

    // A disposable pass (a try of a fit, a measurement) writes nothing the user keeps: on a
    // Stop its ffmpeg is ended at once instead of finishing its file.
    PassEnd run(const FfmpegPlan &plan, ConsoleRelay &console, const std::string &amrOutput = {},
                bool overwrite = false, bool disposable = false);

private:
    SectorStream *m_sectors;
    const PlayPath *m_path;
    const std::string *m_primer;
    int m_wakeFd;
};

PassEnd Passes::run(const FfmpegPlan &plan, ConsoleRelay &console, const std::string &amrOutput,
                    bool overwrite, bool disposable)
{
    PassEnd result;
    if (g_stopSeen || g_parentGone) {
        result.stopped = true;
        return result;
    }
    int amrFd = -1;
    AmrEncoder amr(plan.amrBitrate);
    long long amrBytes = 0;
    if (plan.amrOutput) {
        if (!amr.valid()) {
            printError("the AMR encoder could not be set up");
            return result;
        }
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
        amrFd = ::open(amrOutput.c_str(), flags, 0644);
        if (amrFd < 0) {
            printError("cannot write '" + amrOutput + "': " + std::strerror(errno));
            return result;
        }
        const std::string header = AmrEncoder::fileHeader();
        writeAll(amrFd, header);
        amrBytes = static_cast<long long>(header.size());
    }

    // ffmpeg stays in our process group, so that the converter's signals to the group
    // reach it; its descriptor 3 carries the -progress blocks.
    using Source = process::ChildFd::Source;
    process::ChildProcess ffmpeg;
    process::SpawnOptions setup;
    setup.ownProcessGroup = false;
    // Should we die, ffmpeg finishes the file rather than running on. The hang-up of an
    // orphaned group that was paused is ours to turn into one SIGTERM; it would kill
    // ffmpeg before its trailer.
    setup.parentDeathSignal = SIGTERM;
    // A file-size limit then fails the write with "File too large" instead of killing
    // ffmpeg without a word.
    setup.ignoredSignals = {SIGHUP, SIGXFSZ};
    const bool feeding = m_sectors != nullptr;
    setup.fds = {{0, feeding ? Source::ParentIn : Source::Null},
                 {1, plan.amrOutput ? Source::ParentOut : Source::Null},
                 {2, Source::ParentOut},
                 {3, Source::ParentOut}};
    std::string startError;
    if (!ffmpeg.start(plan.argv, setup, &startError)) {
        printError(startError);
        if (amrFd >= 0) {
            ::close(amrFd);
            ::unlink(amrOutput.c_str());
        }
        return result;
    }

    std::thread feeder;
    long long skippedSectors = 0;
    if (feeding) {
        // The feeding thread owns its descriptor and closes it to end ffmpeg's input.
        const int feedFd = ::fcntl(ffmpeg.parentFd(0), F_DUPFD_CLOEXEC, 3);
        ffmpeg.closeParentFd(0);
        sigset_t blocked, previous;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGINT);
        sigaddset(&blocked, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &blocked, &previous);
        feeder = std::thread(feedSectors, m_sectors, m_path, m_primer, feedFd, &skippedSectors);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    enum { kErrors, kProgress, kSamples };
    pollfd fds[4] = {{ffmpeg.parentFd(2), POLLIN, 0},
                     {ffmpeg.parentFd(3), POLLIN, 0},
                     {ffmpeg.parentFd(1), POLLIN, 0},
                     {m_wakeFd, POLLIN, 0}};
    int open = 0;
    for (int i = 0; i < 3; ++i)
        open += fds[i].fd >= 0 ? 1 : 0;
    bool amrWriteFailed = false;
    bool stopSent = false;
    std::string piece;
    bool killed = false;
    while (open > 0) {
        // A stop that came while ffmpeg was being started may have missed it; a disposable
        // pass is ended at once whatever it was told.
        if (disposable && (g_stopSeen || g_parentGone) && !killed) {
            ffmpeg.signal(SIGKILL);
            killed = stopSent = true;
        }
        // Exactly one SIGTERM: a second one would make ffmpeg abandon its trailer.
        if (g_parentGone && !g_stopSeen && !stopSent) {
            ffmpeg.signal(SIGTERM);
            stopSent = true;
        }
        if (::poll(fds, 4, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[3].revents & POLLIN) {
            char drained[64];
            while (::read(m_wakeFd, drained, sizeof drained) > 0) {
            }
        }
        for (int i = 0; i < 3; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (!process::readPiece(fds[i].fd, piece)) {
                fds[i].fd = -1;
                --open;
                continue;
            }
            if (i == kErrors) {
                console.errors(piece);
            } else if (i == kProgress) {
                console.progress(piece, amrBytes);
            } else {
                const std::string frames = amr.feed(piece.data(), piece.size());
                if (!amrWriteFailed && !writeAll(amrFd, frames))
                    amrWriteFailed = true;
                amrBytes += static_cast<long long>(frames.size());
            }
        }
    }
    ffmpeg.closeParentFds();
    const int ffmpegCode = ffmpeg.waitForEnd();
    if (feeder.joinable())
        feeder.join();

    if (amrFd >= 0) {
        const std::string last = amr.finish();
        if (!amrWriteFailed && !writeAll(amrFd, last))
            amrWriteFailed = true;
        amrBytes += static_cast<long long>(last.size());
        if (::close(amrFd) != 0)
            amrWriteFailed = true;
        if (amrWriteFailed)
            console.errorLine("writing '" + amrOutput + "' failed: " + std::strerror(errno));
        // A failed run that produced no sound leaves no file behind.
        if (ffmpegCode != 0 && amrBytes <= static_cast<long long>(AmrEncoder::fileHeader().size()))
            ::unlink(amrOutput.c_str());
    }
    // A crash or a kill from outside: ffmpeg could not say so itself.
    if (ffmpegCode > 128 && !stopSent && !g_stopSeen) {
        const int sig = ffmpegCode - 128;
        console.errorLine("register.dat: ffmpeg was ended by signal " + std::to_string(sig) + " (" +
                          ::strsignal(sig) + ")");
    }
    if (skippedSectors > 0)
        console.errorLine("register.dat: " + std::to_string(skippedSectors) +
                          " unreadable DVD sectors were left out");
    // ffmpeg's own codes (255 after a stop) say no more to the converter than "failed".
    result.code = ffmpegCode == 0 && !amrWriteFailed ? 0 : 1;
    result.stopped = g_stopSeen || g_parentGone;
    return result;
}

// A function of the probe module, which lives beside this program and is loaded only
// when a source is looked into (libavformat takes tens of milliseconds to load).
void *probeFunction(const char *name, std::string &error)
{
    std::string folder = "/proc/self/exe";
    char resolved[PATH_MAX];
    const ssize_t n = readlink(folder.c_str(), resolved, sizeof resolved - 1);
    folder = n > 0 ? std::string(resolved, size_t(n)) : std::string();
    folder = folder.substr(0, folder.find_last_of('/') + 1);
    void *module = dlopen((folder + "register-probe.so").c_str(), RTLD_LAZY | RTLD_LOCAL);
    void *function = module ? dlsym(module, name) : nullptr;
    if (!function)
        error = module ? std::string("no function ") + name : std::string(dlerror());
    return function;
}

// The probe module's facts of a file source; unknown facts and the reason when the
// file cannot be read.
SourceFacts sourceFacts(const std::string &input, const std::string &muxer, std::string &error)
{
    using FactsFunction = char *(*)(const char *, const char *, int *);
    auto read = reinterpret_cast<FactsFunction>(probeFunction("marlo_stream_facts", error));
    if (!read) {
        error = "cannot load the probe: " + error;
        return {};
    }
    int ok = 0;
    char *text = read(input.c_str(), muxer.c_str(), &ok);
    const std::string answer = text ? text : "";
    std::free(text);
    if (!ok) {
        error = "the source '" + input + "' cannot be read: " + answer;
        return {};
    }
    return SourceFacts::parse(answer);
}

// Fit to a file size: a first pass learns the picture, a second writes the file at the
// rate that fills the size; a file over the size (or well under it) is written again at
// a corrected rate. The file takes the output's name only once it fits.
int fitToSize(const EncoderArgs &args, const DvdStreamPlan &dvdPlan, const SourceFacts &facts,
              long long targetBytes, const std::vector<std::string> &soundFilter,
              std::vector<std::string> &notes, Passes &passes, ConsoleRelay &console,
              long long startUs, double share)
{
    const std::string &output = args.output();
    // A DVD title has its picture, and its sound where one was chosen.
    const bool hasVideo = !args.hasOption("-vn") && (dvdPlan.active || facts.count('V') > 0) &&
                          !FfmpegCommand::isAudioOnlyExtension(args.outputExtension());
    const bool hasAudio =
        !args.hasOption("-an") &&
        (dvdPlan.active ? !dvdPlan.audioMap.empty() || !dvdPlan.audioTracks.empty()
                        : facts.count('A') > 0);
    long long askedAudio = 128000;
    if (const auto rate = args.lastValue("-ab"))
        askedAudio = std::max(8000LL, std::atoll(rate->c_str()));
    if (const auto rate = args.lastValue("-b:a"))
        askedAudio = std::max(8000LL, std::atoll(rate->c_str()));
    // A source whose length is not known before (a DVD title) is measured by the first
    // pass, which learns the picture at a provisional rate; x264's log of it serves any rate.
    const bool lengthKnown = facts.durationUs > 0;
    FitRates rates = lengthKnown ? FfmpegCommand::fitRates(targetBytes, facts.durationUs,
                                                           askedAudio, hasVideo, hasAudio)
                                 : FitRates{2000000, askedAudio, {}};
    if (!lengthKnown && !hasVideo)
        rates.refusal = "the length of the source cannot be read, so no rate fits a size";
    if (!rates.refusal.empty()) {
        printError(rates.refusal);
        return 1;
    }
    const FfmpegPlan base = FfmpegCommand::build(args, dvdPlan, "ffmpeg", soundFilter, &facts);
    notes.insert(notes.end(), base.notes.begin(), base.notes.end());
    for (const std::string &note : notes)
        printError(note);

    // The pass log and the tries live in a folder of our own beside the output (the same
    // file system, so the best try is renamed into place), and go when we are done.
    std::string logDir = output.substr(0, output.find_last_of('/') + 1) + ".marlo-passlog-XXXXXX";
    if (output.find('/') == std::string::npos)
        logDir = ".marlo-passlog-XXXXXX";
    if (!::mkdtemp(logDir.data())) {
        printError("cannot make a folder for the pass log beside the output: " +
                   std::string(std::strerror(errno)));
        return 1;
    }
    const std::string log = logDir + "/pass";
    const std::string muxer = FfmpegCommand::muxerFor(args.outputExtension());
    const std::string extension = "." + args.outputExtension();
    const std::string trial = logDir + "/try" + extension;
    const std::string best = logDir + "/best" + extension;
    // The output's name is taken now, so that nothing else takes it during the passes; it
    // stays empty until the best try replaces it.
    const int reserved = ::open(output.c_str(),
                                O_WRONLY | O_CREAT | O_CLOEXEC | (args.overwrite() ? O_TRUNC : O_EXCL),
                                0644);
    bool outputDone = false;
    const auto cleanUp = [&] {
        for (const char *suffix : {"-0.log", "-0.log.mbtree", "-0.log.temp", "-0.log.mbtree.temp"})
            ::unlink((log + suffix).c_str());
        ::unlink(trial.c_str());
        ::unlink(best.c_str());
        ::rmdir(logDir.c_str());
        if (reserved >= 0 && !outputDone) {
            struct stat info = {};
            if (::stat(output.c_str(), &info) == 0 && info.st_size == 0)
                ::unlink(output.c_str());
        }
    };
    if (reserved < 0) {
        printError("cannot write '" + output + "': " + std::strerror(errno));
        cleanUp();
        return 1;
    }
    ::close(reserved);
    // Our own options go just before the output, so they win over the profile's.
    const auto withRates = [&](std::vector<std::string> extra, const std::string &target) {
        FfmpegPlan plan = base;
        plan.argv.pop_back();
        if (hasVideo)
            // No buffer limit: a still picture's few key frames need most of the bytes.
            extra.insert(extra.begin(), {"-b:v", std::to_string(rates.videoBps)});
        if (hasAudio && rates.audioBps > 0)
            extra.insert(extra.end(), {"-b:a", std::to_string(rates.audioBps)});
        plan.argv.insert(plan.argv.end(), extra.begin(), extra.end());
        plan.argv.push_back(target);
        return plan;
    };

    const double firstShare = hasVideo ? 0.4 : 0;
    long long durationUs = facts.durationUs;
    if (hasVideo) {
        console.setShare(startUs, share * firstShare);
        // Written through the output's own muxer, so that both passes see the same
        // pictures (an MP4 repeats pictures for a constant rate where "null" would not).
        const PassEnd first =
            passes.run(withRates({"-pass", "1", "-passlogfile", log, "-an", "-f", muxer},
                                 FfmpegCommand::fileUrl(trial)),
                       console, {}, false, true);
        if (first.code != 0 || first.stopped) {
            cleanUp();
            console.finish();
            return 1;
        }
        durationUs = std::max(durationUs, console.lastUs());
        if (!lengthKnown) {
            rates = FfmpegCommand::fitRates(targetBytes, durationUs, askedAudio, hasVideo,
                                            hasAudio);
            if (!rates.refusal.empty()) {
                console.errorLine("register.dat: " + rates.refusal);
                cleanUp();
                console.finish();
                return 1;
            }
        }
    }
    const long long secondStart =
        startUs + static_cast<long long>(double(durationUs) * share * firstShare);
    const double secondShare = share * (1 - firstShare);
    FitSearch search(targetBytes, durationUs, askedAudio, rates, hasVideo, hasAudio);
    for (bool again = true; again;) {
        rates = search.next();
        ::unlink(trial.c_str());
        std::vector<std::string> extra = {"-f", muxer};
        if (hasVideo)
            extra.insert(extra.begin(), {"-pass", "2", "-passlogfile", log});
        console.setShare(secondStart, secondShare);
        const PassEnd second =
            passes.run(withRates(extra, FfmpegCommand::fileUrl(trial)), console, {}, false, true);
        if (second.code != 0 || second.stopped) {
            cleanUp();
            console.finish();
            return 1;
        }
        struct stat info = {};
        const long long bytes =
            ::stat(trial.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
        again = search.record(bytes);
        if (search.lastIsBest() && ::rename(trial.c_str(), best.c_str()) != 0) {
            console.errorLine("register.dat: cannot keep a try beside the output: " +
                              std::string(std::strerror(errno)));
            cleanUp();
            console.finish();
            return 1;
        }
    }
    const long long bytes = search.bestBytes();
    if (bytes <= 0) {
        console.errorLine("register.dat: the file did not come under " +
                          std::to_string(targetBytes) + " bytes after " +
                          std::to_string(search.tries()) + " tries");
        cleanUp();
        console.finish();
        return 1;
    }
    if (bytes * 100 < targetBytes * 95)
        console.errorLine("register.dat: the source needs less than the size; its file is " +
                          std::to_string(bytes) + " bytes");
    // The best try takes the name reserved for it, unless something else has been put
    // there meanwhile.
    struct stat atOutput = {};
    if (::stat(output.c_str(), &atOutput) != 0 || atOutput.st_size != 0) {
        console.errorLine("register.dat: the output '" + output +
                          "' was changed by something else meanwhile; it is not overwritten");
        outputDone = true; // not ours any more
        cleanUp();
        console.finish();
        return 1;
    }
    outputDone = ::rename(best.c_str(), output.c_str()) == 0;
    if (!outputDone) {
        console.errorLine("register.dat: cannot name the file '" + output +
                          "': " + std::strerror(errno));
        cleanUp();
        console.finish();
        return 1;
    }
    cleanUp();
    console.errorLine("register.dat: fitted to " + std::to_string(bytes) + " of " +
                      std::to_string(targetBytes) + " bytes in " +
                      std::to_string(search.tries() + (hasVideo ? 1 : 0)) + " passes");
    console.finish();
    return 0;
}

} // namespace

namespace
{

// What probing one file prints: its report (true), or its name and why it cannot be read.
bool probeOne(const std::string &path, std::string &text)
{
    if (DvdInput::isDvdInput(path)) {
        text = path + ": a DVD input cannot be probed\r\n";
        return false;
    }
    using ProbeFunction = char *(*)(const char *, int *);
    static std::string error;
    static const auto probe =
        reinterpret_cast<ProbeFunction>(probeFunction("marlo_probe_report", error));
    if (!probe) {
        text = "register.dat: cannot load the probe: " + error + "\r\n";
        return false;
    }
    int ok = 0;
    char *report = probe(path.c_str(), &ok);
    text = report ? report : "";
    std::free(report);
    if (!ok)
        text = path + ": " + text + "\r\n";
    return ok != 0;
}

} // namespace

int runProbe(const EncoderArgs &args)
{
    std::string text;
    const bool ok = probeOne(args.input(), text);
    writeAll(ok ? 1 : 2, text);
    return ok ? 0 : 1;
}

int runProbeEach(const std::vector<std::string> &paths)
{
    // Standard error shares the converter's pipe with the framed reports: nothing else may
    // be written into it (a library's complaint would break the frames).
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, 2);
        ::close(null);
    }
    for (const std::string &path : paths) {
        std::string text;
        probeOne(path, text);
        if (!writeAll(1, "#marlo-probe " + std::to_string(text.size()) + "\n" + text))
            return 1; // nobody reads any more
    }
    return 0;
}

int runHardwareProbe(const std::vector<std::string> &args)
{
    // The device asked for, or the machine's first render node.
    std::string device = args.empty() ? std::string() : args.front();
    if (device.empty()) {
        std::vector<std::string> nodes;
        if (DIR *dri = ::opendir("/dev/dri")) {
            while (const dirent *entry = ::readdir(dri))
                if (std::strncmp(entry->d_name, "renderD", 7) == 0)
                    nodes.push_back(std::string("/dev/dri/") + entry->d_name);
            ::closedir(dri);
        }
        std::sort(nodes.begin(), nodes.end());
        if (!nodes.empty())
            device = nodes.front();
    }
    std::string report = "device: " + (device.empty() ? std::string("none") : device) + "\n";
    for (const auto &[codec, encoder] : {std::pair{"h264", "h264_vaapi"}, {"hevc", "hevc_vaapi"}}) {
        std::string result;
        if (device.empty()) {
            result = "no device: this machine has no graphics render device (/dev/dri/renderD*)";
        } else if (::access(device.c_str(), R_OK | W_OK) != 0) {
            result = "no device: " + device + " cannot be opened (" + std::strerror(errno) + ")";
        } else {
            const process::CapturedRun run =
                process::runCaptured(FfmpegCommand::hardwareTrial(encoder, device), true);
            if (!run.started)
                result = "refused: ffmpeg cannot be started (" + run.startError + ")";
            else
                result = run.exitCode == 0 ? "works"
                                           : FfmpegCommand::hardwareRefusal(run.exitCode, run.out);
        }
        report += std::string(codec) + ": " + result + "\n";
    }
    writeAll(1, report);
    return 0;
}

int runConversion(const EncoderArgs &args)
{
    const std::string &output = args.output();
    const bool dvdSource = DvdInput::isDvdInput(args.input());
    // Said up front in words a person can act on; ffmpeg would only name a "file:" URL.
    if (!dvdSource && ::access(args.input().c_str(), R_OK) != 0) {
        printError(errno == ENOENT ? "the source '" + args.input() + "' is missing"
                                   : "the source '" + args.input() +
                                         "' cannot be read: " + std::strerror(errno));
        return 1;
    }
    const size_t slash = output.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : output.substr(0, std::max<size_t>(slash, 1));
    struct stat info = {};
    int folderError = 0;
    if (::stat(folder.c_str(), &info) != 0)
        folderError = errno;
    else if (!S_ISDIR(info.st_mode))
        folderError = ENOTDIR;
    else if (::access(folder.c_str(), W_OK) != 0)
        folderError = errno;
    if (folderError != 0) {
        printError("cannot write in the output folder '" + folder +
                   "': " + std::strerror(folderError));
        return 1;
    }
    if (!dvdSource && sameFile(args.input(), output)) {
        printError("the output '" + output + "' is the input file; it is not overwritten");
        return 1;
    }
    if (!args.overwrite() && process::pathExists(output)) {
        printError("the output '" + output + "' exists already; it is not overwritten");
        return 1;
    }

    DvdStreamPlan dvdPlan;
    std::string primer; // packs announcing the kept subtitle streams, fed after the first
    SectorStream sectors;
    PlayPath dvdPath;
    std::optional<DvdInput> dvd;
    std::vector<std::string> notes;
    if (dvdSource) {
        std::string error;
        dvd = DvdInput::parse(args.input(), &error);
        // Only Matroska takes the title's subpictures as tracks of their own.
        const bool subtitlesKept = args.outputExtension() == "mkv" && !args.hasOption("-vn");
        if (!dvd || !planDvd(*dvd, args.hasOption("-keepall"), subtitlesKept, sectors, dvdPath,
                             dvdPlan, primer, notes, error)) {
            printError(error);
            return 1;
        }
    }

    // The source's streams, for the conversions that look at them first.
    const bool copying = args.lastValue("-vcodec").value_or(args.lastValue("-c:v").value_or("")) ==
                         "copy";
    const bool keepAll = args.hasOption("-keepall");
    const long long fitBytes =
        args.hasOption("-fitsize") ? std::atoll(args.lastValue("-fitsize").value_or("0").c_str())
                                   : 0;
    SourceFacts facts;
    if (!dvdSource && (copying || keepAll || fitBytes > 0)) {
        std::string error;
        facts = sourceFacts(args.input(), FfmpegCommand::muxerFor(args.outputExtension()), error);
        if (!facts.known) {
            printError(error);
            return 1;
        }
    }
    if (copying && !dvdSource) {
        const std::string refusal = FfmpegCommand::copyRefusal(facts, args.outputExtension());
        if (!refusal.empty()) {
            printError(refusal);
            return 1;
        }
    }
    if (args.hasOption("-fitsize") && fitBytes <= 0) {
        printError("the file size '" + args.lastValue("-fitsize").value_or("") +
                   "' is not a number of bytes");
        return 1;
    }

    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        printError(std::string("cannot set up the stop signal: ") + std::strerror(errno));
        return 1;
    }
    installStopHandler(wake[1]);

    Passes passes{dvdSource ? &sectors : nullptr, &dvdPath, &primer, wake[0]};
    const bool audioCopied =
        args.lastValue("-acodec").value_or(args.lastValue("-c:a").value_or("")) == "copy";
    // Even out loudness: the sound is measured first, in a pass of its own (a tenth of the
    // progress), and the conversion brings it to the target in one linear step.
    std::vector<std::string> soundFilter;
    ConsoleRelay console(args.outputExtension() == "amr");
    long long startUs = 0;
    double share = 1;
    if (args.hasOption("-evenloudness") && !args.hasOption("-an") && !audioCopied) {
        // Every sound track kept is measured and evened out on its own.
        std::vector<std::string> tracks;
        if (dvdPlan.everyStream && keepAll) {
            for (const DvdStreamPlan::Track &track : dvdPlan.audioTracks)
                tracks.push_back("0:i:" + DvdInput::hexId(track.id));
        } else if (!dvdSource && keepAll && facts.count('A') > 1) {
            for (int k = 0; k < facts.count('A'); ++k)
                tracks.push_back("0:a:" + std::to_string(k));
        }
        FfmpegPlan measure;
        measure.argv = FfmpegCommand::loudnessMeasurement(args, dvdPlan, "ffmpeg", tracks);
        console.setCapture(true);
        console.setShare(0, 0.1);
        const PassEnd end = passes.run(measure, console, {}, false, true);
        const std::string report = console.captured();
        console.setCapture(false);
        if (end.stopped) {
            printError("stopped before the conversion began");
            return 1;
        }
        soundFilter = FfmpegCommand::loudnessFilters(report, tracks.size());
        for (size_t k = 0; k < soundFilter.size(); ++k)
            if (soundFilter[k].empty())
                notes.push_back(
                    soundFilter.size() == 1
                        ? "the sound could not be measured; its loudness is left as it is"
                        : "sound track " + std::to_string(k + 1) +
                              " could not be measured; its loudness is left as it is");
        startUs = console.lastUs() / 10;
        share = 0.9;
    }

    if (fitBytes > 0)
        return fitToSize(args, dvdPlan, facts, fitBytes, soundFilter, notes, passes, console,
                         startUs, share);

    const FfmpegPlan plan = FfmpegCommand::build(args, dvdPlan, "ffmpeg", soundFilter, &facts);
    notes.insert(notes.end(), plan.notes.begin(), plan.notes.end());
    for (const std::string &note : notes)
        printError(note);
    // On the graphics card where asked (-hwenc DEVICE) and the picture is H.264 or HEVC;
    // should the card fail, the same conversion again in software.
    const std::optional<std::string> device = args.lastValue("-hwenc");
    std::optional<FfmpegPlan> hardware =
        device ? FfmpegCommand::hardwarePlan(plan, *device) : std::nullopt;
    std::string cardRefusal;
    if (hardware) {
        // The card writes beside the output under a name of its own, taken now; the output
        // itself is touched only once the card has made the file (or was stopped in it).
        const std::string suffix = "." + args.outputExtension();
        std::string trial = folder + "/.marlo-card-XXXXXX" + suffix;
        const int fd = ::mkstemps(trial.data(), static_cast<int>(suffix.size()));
        if (fd < 0) {
            cardRefusal = "refused: no trial file can be made beside the output (" +
                          std::string(std::strerror(errno)) + ")";
        } else {
            ::close(fd);
            hardware->argv.back() = FfmpegCommand::fileUrl(trial);
            for (std::string &arg : hardware->argv)
                if (arg == "-n")
                    arg = "-y"; // the trial file is ours, and empty
            console.setShare(startUs, share);
            console.setKeep(4096);
            const PassEnd tried = passes.run(*hardware, console, output, true);
            const std::string said = console.kept();
            console.setKeep(0);
            if (tried.code == 0 || tried.stopped) {
                // Made, or stopped with what was written so far: it becomes the output,
                // never over a file that is not to be overwritten.
                const bool placed = args.overwrite()
                                        ? ::rename(trial.c_str(), output.c_str()) == 0
                                        : ::link(trial.c_str(), output.c_str()) == 0;
                if (!placed)
                    console.errorLine("register.dat: the converted file cannot be put at '" +
                                      output + "': " + std::strerror(errno) + "; it is kept as '" +
                                      trial + "'");
                else if (!args.overwrite())
                    ::unlink(trial.c_str());
                if (tried.stopped && tried.code != 0 && console.lastUs() == 0)
                    console.errorLine("register.dat: stopped before the conversion began");
                console.finish();
                return tried.code == 0 && placed ? 0 : 1;
            }
            ::unlink(trial.c_str());
            console.finish();
            cardRefusal = FfmpegCommand::hardwareRefusal(tried.code, said);
        }
    }
    console.setShare(startUs, share);
    const PassEnd end = passes.run(plan, console, output, args.overwrite());
    if (end.stopped && end.code != 0 && console.lastUs() == 0)
        console.errorLine("register.dat: stopped before the conversion began");
    console.finish();
    if (!cardRefusal.empty())
        printError(end.code == 0 ? "note: the graphics card could not encode this, so it was "
                                   "converted in software; " + cardRefusal
                                 : "note: the graphics card could not encode this either; " +
                                       cardRefusal);
    return end.code == 0 ? 0 : 1;
}

} // namespace tools
