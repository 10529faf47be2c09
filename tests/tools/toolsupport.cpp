/*
 * Test helpers that locate fixture clips and the built tools, run those tools, and check their
 * results from outside. TempDir gives each test a scratch folder that is deleted with its contents
 * when the object goes out of scope. The /proc helpers all rely on readStat, so childrenOf,
 * processState and reapWithin can watch and collect processes the tools spawn. inspectMedia
 * decodes a file in-process with libavformat and libavcodec, while toneFrequency and greyFrameAt
 * run the ffmpeg command and read raw samples or pixels from its standard output. The last two
 * functions pass text through the converter's own parsers so tests can compare with them.
 */
#include "tools/toolsupport.h"

#include "core/encoderrun.h"
#include "core/probereport.h"

#include "support/testenv.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <sys/wait.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

namespace fs = std::filesystem;

namespace toolsupport
{

std::string programDir()
{
    return testenv::programDir().toStdString();
}
std::string clipsDir()
{
    return testenv::fixtureDir().toStdString() + "/clips";
}
std::string clip(const std::string &name)
{
    return clipsDir() + "/" + name;
}
std::string dvdDir()
{
    return testenv::fixtureDir().toStdString() + "/dvd";
}
std::string filmDvdDir()
{
    return testenv::fixtureDir().toStdString() + "/film_dvd";
}
std::string toolPath(const std::string &name)
{
    return programDir() + "/" + name;
}

TempDir::TempDir(const std::string &prefix)
{
    // mkdtemp needs a pattern ending in six X characters, and it overwrites them in place with a
    // unique suffix. That is why the string's own buffer is passed.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // On failure m_path stays empty, so path() returns an empty string and the destructor removes
    // nothing.
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
}

TempDir::~TempDir()
{
    // Using the error_code overload makes remove_all report failures there instead of throwing
    // from a destructor.
    std::error_code ec;
    if (!m_path.empty())
        fs::remove_all(m_path, ec);
}

process::CapturedRun runTool(const std::string &tool, const std::vector<std::string> &args)
{
    // The tool is resolved against programDir(), so tests run the built binary rather than
    // whatever is on PATH.
    std::vector<std::string> argv{toolPath(tool)};
    argv.insert(argv.end(), args.begin(), args.end());
    return process::runCaptured(argv);
}

namespace
{

// The state letter and parent of a process; false when there is none.
bool readStat(pid_t pid, char &state, int &parent)
{
    // If the process is gone the stream fails and text is empty, so rfind finds no ')' and the
    // function returns false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const size_t close = text.rfind(')');
    // Reading starts after the last ')', so a name such as "a) b" cannot shift the state and
    // parent fields.
    return close != std::string::npos &&
           std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2;
}

} // namespace

std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> found;
    for (const std::string &name : listDir("/proc")) {
        // Only all-digit entries under /proc are processes; entries like "self" or "cpuinfo" are
        // skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        // A process that exits between listing and reading fails readStat and is left out instead
        // of raising an error.
        if (readStat(pid, state, ppid) && ppid == parent)
            found.push_back(pid);
    }
    return found;
}

char processState(pid_t pid)
{
    char state = 0;
    int parent = 0;
    return readStat(pid, state, parent) ? state : '?';
}

bool reapWithin(pid_t pid, std::chrono::seconds timeout, int *status)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int ignored = 0;
    for (;;) {
        // With WNOHANG, waitpid returns 0 while the process is still running, so the loop keeps
        // polling instead of blocking past the deadline.
        const pid_t r = ::waitpid(pid, status ? status : &ignored, WNOHANG);
        if (r == pid)
            return true;
        // waitpid fails when the pid is not our child, for example an orphan not yet reparented to
        // us. It is treated as finished only if kill with signal 0 also reports that no such
        // process exists.
        if (r < 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            return true; // reaped by another
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Polls every 20 ms, so the wait can run up to one interval past the timeout.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<MediaSummary> inspectMedia(const std::string &path, std::string *error)
{
    auto fail = [error](const std::string &message) -> std::optional<MediaSummary> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // Quiets all library logging for the process so probing does not clutter test output.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext *context = nullptr;
    const std::string url = "file:" + path;
    if (avformat_open_input(&context, url.c_str(), nullptr, nullptr) < 0)
        return fail("cannot open " + path);
    if (avformat_find_stream_info(context, nullptr) < 0) {
        avformat_close_input(&context);
        return fail("no stream info in " + path);
    }
    MediaSummary summary;
    summary.format = context->iformat->name;
    // A duration that is unknown or not positive leaves durationSeconds at 0.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        summary.durationSeconds = static_cast<double>(context->duration) / AV_TIME_BASE;

    // Decoders are indexed by stream number. Streams without a usable decoder keep a null entry
    // and their packets are skipped.
    std::vector<AVCodecContext *> decoders(context->nb_streams, nullptr);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVCodecParameters *par = context->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++summary.videoStreams;
            // Codec, size and pixel format come from the first video stream only; the same holds
            // for the first audio codec.
            if (summary.videoCodec.empty()) {
                summary.videoCodec = avcodec_get_name(par->codec_id);
                summary.width = par->width;
                summary.height = par->height;
                if (const char *pix = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format)))
                    summary.pixelFormat = pix;
            }
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++summary.audioStreams;
            if (summary.audioCodec.empty())
                summary.audioCodec = avcodec_get_name(par->codec_id);
        } else {
            ++summary.dataStreams;
            // Streams that are neither video nor audio are only counted and get no decoder.
            continue;
        }
        const AVCodec *codec = avcodec_find_decoder(par->codec_id);
        if (!codec)
            continue;
        AVCodecContext *decoder = avcodec_alloc_context3(codec);
        if (avcodec_parameters_to_context(decoder, par) < 0 ||
            avcodec_open2(decoder, codec, nullptr) < 0) {
            avcodec_free_context(&decoder);
            continue;
        }
        decoders[i] = decoder;
    }

    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // One send can yield zero or more frames, so each decoder is drained until receive_frame stops
    // returning success.
    auto drain = [&](AVCodecContext *decoder) {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO)
                ++summary.decodedVideoFrames;
            else
                ++summary.decodedAudioFrames;
            av_frame_unref(frame);
        }
    };
    // Reading stops after 300 packets across all streams, so the frame counts cover only the start
    // of long files.
    for (int packets = 0; packets < 300 && av_read_frame(context, packet) >= 0; ++packets) {
        const auto index = static_cast<size_t>(packet->stream_index);
        AVCodecContext *decoder = index < decoders.size() ? decoders[index] : nullptr;
        if (decoder && avcodec_send_packet(decoder, packet) >= 0)
            drain(decoder);
        av_packet_unref(packet);
    }
    for (AVCodecContext *decoder : decoders) {
        if (!decoder)
            continue;
        // A null packet puts the decoder into flush mode, so the final drain collects frames it
        // was still holding.
        avcodec_send_packet(decoder, nullptr);
        drain(decoder);
        avcodec_free_context(&decoder);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&context);
    return summary;
}

double toneFrequency(const std::string &path, int audioStream)
{
    const process::CapturedRun run =
        process::runCaptured({"ffmpeg", "-nostdin", "-v", "error", "-i", "file:" + path, "-map",
                              "0:a:" + std::to_string(audioStream), "-ac", "1", "-ar", "48000",
                              "-f", "s16le", "-c:a", "pcm_s16le", "-"});
    // ffmpeg writes mono 16-bit samples at 48000 Hz, so each sample is two bytes; a failed run
    // gives count 0 and a result of 0.
    const size_t count = run.out.size() / 2;
    const auto *samples = reinterpret_cast<const int16_t *>(run.out.data());
    // Skip the first half second (encoder start-up) and count crossings with some hysteresis.
    const size_t first = std::min<size_t>(count, 24000);
    int crossings = 0;
    int sign = 0;
    for (size_t i = first; i < count; ++i) {
        // Samples within ±200 count as neither sign, so noise near zero cannot add crossings; the
        // last nonzero sign carries over those samples.
        const int now = samples[i] > 200 ? 1 : samples[i] < -200 ? -1 : 0;
        if (now != 0 && sign != 0 && now != sign)
            ++crossings;
        if (now != 0)
            sign = now;
    }
    const double seconds = static_cast<double>(count - first) / 48000.0;
    // A period has two crossings. Example: 2 s after the skip holding 4000 crossings gives 4000 /
    // 2 / 2 = 1000 Hz.
    return seconds > 0 ? crossings / 2.0 / seconds : 0;
}

std::vector<unsigned char> greyFrameAt(const std::string &path, double seconds)
{
    // Putting -ss before -i makes ffmpeg seek in the input. A decoded frame gives 64 × 48 = 3072
    // bytes, one per pixel; if no frame is produced the output is empty.
    const process::CapturedRun run = process::runCaptured(
        {"ffmpeg", "-nostdin", "-v", "error", "-ss", std::to_string(seconds), "-i", "file:" + path,
         "-frames:v", "1", "-s", "64x48", "-pix_fmt", "gray", "-f", "rawvideo", "-"});
    return std::vector<unsigned char>(run.out.begin(), run.out.end());
}

bool fileExists(const std::string &path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling symlink still counts as existing; a
    // lookup error yields false.
    return fs::exists(fs::symlink_status(path, ec));
}

long long fileSize(const std::string &path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // Returns -1 for a missing path or any other error, including directories, for which file_size
    // reports an error.
    return ec ? -1 : static_cast<long long>(size);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void copyFile(const std::string &from, const std::string &to)
{
    // Uses the throwing overload, so a failed copy raises std::filesystem::filesystem_error in the
    // test.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::vector<std::string> listDir(const std::string &path)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable directory leaves ec set and gives an empty list; names come in
    // directory order, unsorted.
    for (const auto &entry : fs::directory_iterator(path, ec))
        names.push_back(entry.path().filename().string());
    return names;
}

LegacyProbe parseLegacyProbe(const std::string &report)
{
    const ProbeReport p = parseProbeReport(QString::fromStdString(report));
    return LegacyProbe{p.duration.toStdString(),     p.bitrate.toStdString(),
                       p.videoBitrate.toStdString(), p.audioBitrate.toStdString(),
                       p.size.toStdString(),         p.videoFormat.toStdString(),
                       p.frameRate.toStdString(),    p.audioFormat.toStdString(),
                       p.sampleRate.toStdString(),   p.channels.toStdString()};
}

long long legacyProgressSeconds(const std::string &line)
{
    return parseEncoderSeconds(QString::fromStdString(line));
}

} // namespace toolsupport
