#include "common/ffmpegcommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <string_view>

namespace tools
{

namespace
{

bool oneOf(std::string_view value, std::initializer_list<std::string_view> choices)
{
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

std::string joinFilters(const std::vector<std::string> &parts)
{
    std::string joined;
    for (const std::string &part : parts) {
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += ',';
        joined += part;
    }
    return joined;
}

// Encoders that cannot take yuv420p (or must not be forced to it).
bool keepsOwnPixelFormat(const std::string &codec)
{
    return oneOf(codec, {"copy",     "mjpeg",       "ljpeg",     "png",     "apng",    "bmp",
                         "gif",      "tiff",        "huffyuv",   "ffvhuff", "dvvideo", "rawvideo",
                         "prores",   "prores_ks",   "prores_aw", "dnxhd",   "qtrle",   "jpegls",
                         "jpeg2000", "libopenjpeg", "utvideo",   "v210",    "r210",    "targa",
                         "ppm",      "pam",         "pgm",       "svq1"});
}

// "12200", "12.2k" or "12k" in bit/s; fallback when it is none of these.
int bitrateOf(const std::string &text, int fallback)
{
    if (text.empty())
        return fallback;
    char *end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return fallback;
    if (*end == 'k' || *end == 'K')
        value *= 1000;
    else if (*end == 'M' || *end == 'm')
        value *= 1000000;
    if (value <= 0 || value > 1e9)
        return fallback;
    return static_cast<int>(value + 0.5);
}

const std::string *findValue(const std::vector<EncoderOption> &options,
                             std::initializer_list<std::string_view> names)
{
    const std::string *found = nullptr;
    for (const EncoderOption &option : options) {
        if (option.hasValue && oneOf(option.name, names))
            found = &option.value;
    }
    return found;
}

// ffmpeg's names for picture sizes.
bool namedSize(const std::string &name, int &width, int &height)
{
    static const struct {
        const char *name;
        int width, height;
    } sizes[] = {{"sqcif", 128, 96},    {"qcif", 176, 144},   {"cif", 352, 288},
                 {"4cif", 704, 576},    {"16cif", 1408, 1152}, {"qqvga", 160, 120},
                 {"qvga", 320, 240},    {"vga", 640, 480},    {"svga", 800, 600},
                 {"xga", 1024, 768},    {"uxga", 1600, 1200}, {"hd480", 852, 480},
                 {"hd720", 1280, 720},  {"hd1080", 1920, 1080}, {"ntsc", 720, 480},
                 {"pal", 720, 576},     {"film", 352, 240},   {"ntsc-film", 352, 240},
                 {"2k", 2048, 1080},    {"4k", 4096, 2160},   {"uhd2160", 3840, 2160}};
    for (const auto &s : sizes)
        if (name == s.name) {
            width = s.width;
            height = s.height;
            return true;
        }
    return false;
}

// "320x240" or a name; false for anything else.
bool parseSize(const std::string &text, int &width, int &height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return namedSize(lowerAscii(text), width, height);
    char *end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x)
        return false;
    const long h = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0' || w < 2 || h < 2 || w > 16384 || h > 16384)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

// "16:9", "16/9" or "1.7778" as a ratio; 0 for anything else.
double parseAspect(const std::string &text)
{
    char *end = nullptr;
    const double first = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || first <= 0)
        return 0;
    if (*end == ':' || *end == '/') {
        const char *from = end + 1;
        const double second = std::strtod(from, &end);
        if (end == from || *end != '\0' || second <= 0)
            return 0;
        return first / second;
    }
    return *end == '\0' ? first : 0;
}

// The standard frame of a disc target ("pal-dvd", "ntsc-vcd", ...).
bool targetFrame(const std::string &target, int &width, int &height)
{
    const std::string t = lowerAscii(target);
    const bool pal = t.rfind("pal", 0) == 0;
    if (t.find("svcd") != std::string::npos) {
        width = 480;
        height = pal ? 576 : 480;
    } else if (t.find("vcd") != std::string::npos) {
        width = 352;
        height = pal ? 288 : 240;
    } else if (t.find("dvd") != std::string::npos || t.find("dv") != std::string::npos) {
        width = 720;
        height = pal ? 576 : 480;
    } else {
        return false;
    }
    return true;
}

std::string decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

} // namespace

std::string FfmpegCommand::fitFilter(int width, int height, double aspect)
{
    // The output's pixels are S wide for 1 high; the picture keeps the source's display
    // shape (dar, sample aspect included) inside the frame, centred on black. A source
    // already of the frame's size is kept as it is, with its own shape.
    const std::string w = std::to_string(width), h = std::to_string(height);
    const std::string s = decimal(aspect * height / width);
    const std::string same = "eq(iw," + w + ")*eq(ih," + h + ")";
    return "scale=w='if(" + same + ",iw,min(" + w + ",2*trunc(" + h + "*dar/" + s + "/2)))'" +
           ":h='if(" + same + ",ih,min(" + h + ",2*trunc(" + w + "*" + s + "/dar/2)))'" +
           ",pad=" + w + ":" + h + ":(ow-iw)/2:(oh-ih)/2:black" +
           // The scaled picture's sample shape comes out within rounding of S: made exact.
           ",setsar='if(lt(abs(sar-" + s + "),0.02)," + s + ",sar)'";
}

std::string FfmpegCommand::modernCodec(const std::string &name, bool audio)
{
    const std::string codec = lowerAscii(name);
    if (audio) {
        if (oneOf(codec, {"libfaac", "faac", "libvo_aacenc", "aac_latm"}))
            return "aac";
        if (oneOf(codec, {"mp3", "libmp3lame", "mp3lame"}))
            return "libmp3lame";
        if (oneOf(codec, {"vorbis", "libvorbis"}))
            return "libvorbis";
        // Debian's ffmpeg encodes no AMR; only .amr outputs get it, through our own encoder.
        if (oneOf(codec, {"amr_nb", "libopencore_amrnb", "libamr_nb", "samr", "amr_wb", "libamr_wb",
                          "libvo_amrwbenc", "sawb"}))
            return "aac";
        return name;
    }
    if (oneOf(codec, {"xvid", "libxvid"}))
        return "libxvid";
    if (oneOf(codec, {"h264", "x264", "libx264", "avc"}))
        return "libx264";
    if (oneOf(codec, {"h265", "hevc", "x265", "libx265"}))
        return "libx265";
    if (codec == "divx")
        return "mpeg4";
    if (codec == "wmv3")
        return "wmv2";
    if (codec == "flv1")
        return "flv";
    if (codec == "mpeg1")
        return "mpeg1video";
    if (codec == "mpeg2")
        return "mpeg2video";
    if (codec == "theora")
        return "libtheora";
    if (codec == "vp8")
        return "libvpx";
    return name;
}

bool FfmpegCommand::isAudioOnlyExtension(const std::string &extension)
{
    return oneOf(lowerAscii(extension),
                 {"mp3", "wav", "aac", "ac3", "ogg", "oga", "mp2", "wma", "ra", "aiff", "aif", "au",
                  "m4a", "amr", "flac", "opus", "mka", "dts"});
}

std::string FfmpegCommand::fileUrl(const std::string &path)
{
    return "file:" + path;
}

std::vector<std::string> FfmpegCommand::presetOptions(const std::string &name)
{
    const std::string preset = lowerAscii(name);
    if (oneOf(preset, {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow",
                       "slower", "veryslow", "placebo"}))
        return {"-preset", preset};
    if (oneOf(preset, {"baseline", "main", "high"}))
        return {"-profile:v", preset};
    if (preset.rfind("ipod", 0) == 0)
        return {"-profile:v", "baseline"};
    if (oneOf(preset, {"hq", "max", "slowfirstpass"}))
        return {"-preset", "slow"};
    if (oneOf(preset, {"normal", "default"}))
        return {"-preset", "medium"};
    if (preset == "fastfirstpass")
        return {"-preset", "fast"};
    return {};
}

namespace
{
std::string base64(const std::string &bytes)
{
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? uint8_t(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k)
            text += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

// The input options and the input: a file by its URL, or a DVD title from the pipe. A
// conversion of every stream of a title reads the subpictures in the title's colours and
// takes its chapter marks from a second input.
void appendInput(std::vector<std::string> &argv, const EncoderArgs &args, const DvdStreamPlan &dvd,
                 bool conversion = false)
{
    for (const EncoderOption &option : args.inputOptions()) {
        argv.push_back(option.name);
        if (option.hasValue)
            argv.push_back(option.value);
    }
    if (!dvd.active) {
        argv.insert(argv.end(), {"-i", FfmpegCommand::fileUrl(args.input())});
        return;
    }
    argv.insert(argv.end(), {"-f", "mpeg"});
    // A subtitle that starts late is only found when the probe reads that far.
    if (dvd.probeSize > 0)
        argv.insert(argv.end(), {"-probesize", std::to_string(std::max(dvd.probeSize, 5000000LL)),
                                 "-analyzeduration", "3600000000"});
    const bool everyStream = conversion && dvd.everyStream && args.hasOption("-keepall");
    // Only Matroska takes the subtitles (keepEveryDvdStream).
    if (everyStream && !dvd.subtitleTracks.empty() && !dvd.palette.empty() &&
        args.outputExtension() == "mkv")
        argv.insert(argv.end(), {"-palette", dvd.palette});
    argv.insert(argv.end(), {"-i", "pipe:0"});
    if (everyStream && !dvd.chapters.empty())
        argv.insert(argv.end(),
                    {"-f", "ffmetadata", "-i", "data:text/plain;base64," + base64(dvd.chapters)});
}

constexpr const char *kLoudnessTarget = "I=-16:TP=-1.5:LRA=11";

// The value of "key" : "value" in loudnorm's JSON report; empty when absent.
std::string reportValue(const std::string &report, const std::string &key)
{
    const size_t at = report.rfind("\"" + key + "\"");
    if (at == std::string::npos)
        return {};
    const size_t open = report.find('"', report.find(':', at) + 1);
    const size_t close = open == std::string::npos ? open : report.find('"', open + 1);
    if (close == std::string::npos)
        return {};
    return report.substr(open + 1, close - open - 1);
}
} // namespace

std::vector<std::string> FfmpegCommand::loudnessMeasurement(const EncoderArgs &args,
                                                            const DvdStreamPlan &dvd,
                                                            const std::string &program,
                                                            const std::vector<std::string> &tracks)
{
    std::vector<std::string> argv = {program, "-nostdin", "-hide_banner", "-nostats",
                                     "-progress", "pipe:3"};
    appendInput(argv, args, dvd);
    // The part of the source the conversion takes.
    std::vector<std::string> part;
    for (const EncoderOption &option : args.outputOptions())
        if (oneOf(option.name, {"-ss", "-t", "-to"}) && option.hasValue)
            part.insert(part.end(), {option.name, option.value});
    const std::string meter = std::string("loudnorm=") + kLoudnessTarget + ":print_format=json";
    if (tracks.size() <= 1) {
        if (!tracks.empty())
            argv.insert(argv.end(), {"-map", tracks.front()});
        else if (dvd.active)
            argv.insert(argv.end(), {"-map", dvd.audioMap.empty() ? "0:a:0?" : dvd.audioMap});
        argv.insert(argv.end(), part.begin(), part.end());
        argv.insert(argv.end(), {"-vn", "-sn", "-dn", "-af", meter, "-f", "null", "-"});
        return argv;
    }
    // Several tracks in one reading of the source: meter k is the graph's loudnorm k.
    std::string graph;
    for (size_t k = 0; k < tracks.size(); ++k)
        graph += (k ? ";[" : "[") + tracks[k] + "]" + meter + "[m" + std::to_string(k) + "]";
    argv.insert(argv.end(), {"-filter_complex", graph});
    for (size_t k = 0; k < tracks.size(); ++k) {
        argv.insert(argv.end(), {"-map", "[m" + std::to_string(k) + "]"});
        argv.insert(argv.end(), part.begin(), part.end());
        argv.insert(argv.end(), {"-f", "null", "-"});
    }
    return argv;
}

std::vector<std::string> FfmpegCommand::loudnessFilters(const std::string &measurementOutput,
                                                        size_t tracks)
{
    if (tracks <= 1)
        return {loudnessFilter(measurementOutput)};
    // Each meter prints its report under its own name; the last one counts (a change of
    // the sound's layout has a meter report again), as with one track.
    std::vector<std::string> filters;
    for (size_t k = 0; k < tracks; ++k) {
        const std::string name = "[Parsed_loudnorm_" + std::to_string(k) + " ";
        const size_t at = measurementOutput.rfind(name);
        const size_t next = at == std::string::npos
                                ? at
                                : measurementOutput.find("[Parsed_loudnorm_", at + name.size());
        filters.push_back(at == std::string::npos
                              ? std::string()
                              : loudnessFilter(measurementOutput.substr(at, next - at)));
    }
    return filters;
}

std::string FfmpegCommand::loudnessFilter(const std::string &measurementOutput)
{
    const char *keys[] = {"input_i", "input_tp", "input_lra", "input_thresh", "target_offset"};
    const char *names[] = {"measured_I", "measured_TP", "measured_LRA", "measured_thresh",
                           "offset"};
    std::string filter = std::string("loudnorm=") + kLoudnessTarget;
    for (size_t i = 0; i < 5; ++i) {
        const std::string value = reportValue(measurementOutput, keys[i]);
        char *end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (value.empty() || end == value.c_str() || !std::isfinite(number))
            return {};
        filter += std::string(":") + names[i] + "=" + value;
    }
    // loudnorm works at 192 kHz; the profile's own rate, if any, follows.
    return filter + ":linear=true,aresample=48000";
}

namespace
{

// The highest picture rate a fit asks for (x264 takes its rates as 32-bit numbers).
constexpr long long kMostFitRate = 400000000;

bool isTextSubtitle(const std::string &codec)
{
    return oneOf(codec, {"mov_text", "subrip", "srt", "ass", "ssa", "webvtt", "text", "microdvd",
                         "sami", "realtext", "subviewer", "subviewer1", "jacosub", "mpl2",
                         "pjs", "vplayer", "stl", "eia_608"});
}

std::string upper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

std::string kindWord(char kind)
{
    return kind == 'V' ? "picture" : kind == 'A' ? "sound" : "subtitle";
}

// The maps and codecs of a keep-everything conversion: the picture, every sound track
// as it is, every subtitle track the container takes (text ones it does not take are
// turned into SubRip), attachments, chapters and metadata.
void keepEverything(std::vector<std::string> &argv, const SourceFacts *facts,
                    const std::string &extension, bool videoOff, bool audioOff,
                    std::vector<std::string> &notes)
{
    if (!videoOff)
        argv.insert(argv.end(), {"-map", "0:V:0?"});
    if (!audioOff)
        argv.insert(argv.end(), {"-map", "0:a?"});
    const bool matroska = extension == "mkv" || extension == "mka";
    int taken = 0;
    if (!facts || !facts->known) {
        argv.insert(argv.end(), {"-map", "0:s?", "-c:s", "copy"});
    } else {
        for (int i = 0, n = facts->count('S'); i < n; ++i) {
            const SourceFacts::Stream *sub = facts->nth('S', i);
            const std::string index = std::to_string(i);
            std::string codec;
            if (sub->takes == 1)
                codec = "copy";
            else if (isTextSubtitle(sub->codec))
                codec = matroska ? "srt" : extension == "mp4" ? "mov_text" : "copy";
            if (codec.empty()) {
                notes.push_back("subtitle track " + std::to_string(i + 1) + " (" + sub->codec +
                                ") cannot go into a ." + extension + " file and was left out");
                continue;
            }
            argv.insert(argv.end(), {"-map", "0:s:" + index});
            // The output numbers only the subtitle tracks taken.
            argv.insert(argv.end(), {"-c:s:" + std::to_string(taken++), codec});
        }
    }
    if (matroska)
        argv.insert(argv.end(), {"-map", "0:t?"});
    argv.insert(argv.end(), {"-map_metadata", "0", "-map_chapters", "0"});
}

// The maps and codecs of every stream of a DVD title: each audio stream with its language
// (copied, but LPCM, which no container takes as the disc has it, made lossless FLAC),
// each subpicture stream as a subtitle track of DVD bitmaps in the title's colours where
// the container takes them (Matroska), none shown by default, and the chapter marks.
// MP4 names languages by ISO 639-2's terminology codes where they differ from the
// bibliographic ones Matroska takes.
std::string terminologyCode(const std::string &code)
{
    static const std::pair<const char *, const char *> kCodes[] = {
        {"alb", "sqi"}, {"arm", "hye"}, {"baq", "eus"}, {"bur", "mya"}, {"chi", "zho"},
        {"cze", "ces"}, {"dut", "nld"}, {"fre", "fra"}, {"geo", "kat"}, {"ger", "deu"},
        {"gre", "ell"}, {"ice", "isl"}, {"mac", "mkd"}, {"mao", "mri"}, {"may", "msa"},
        {"per", "fas"}, {"rum", "ron"}, {"slo", "slk"}, {"tib", "bod"}, {"wel", "cym"}};
    for (const auto &[bibliographic, terminology] : kCodes)
        if (code == bibliographic)
            return terminology;
    return code;
}

// The codecs' options go into `codecs`, which follows the profile's own options: ffmpeg
// takes the last of the options that name a stream.
void keepEveryDvdStream(std::vector<std::string> &argv, std::vector<std::string> &codecs,
                        const DvdStreamPlan &dvd, const std::string &extension, bool videoOff,
                        bool audioOff, bool copyAudio, std::vector<std::string> &notes)
{
    const bool matroska = extension == "mkv" || extension == "mka";
    const auto streamMap = [](int id) {
        char text[16];
        std::snprintf(text, sizeof text, "0:i:0x%x", unsigned(id));
        return std::string(text);
    };
    for (size_t i = 0; !audioOff && i < dvd.audioTracks.size(); ++i) {
        const DvdStreamPlan::Track &track = dvd.audioTracks[i];
        const std::string index = std::to_string(i);
        argv.insert(argv.end(), {"-map", streamMap(track.id)});
        if (!track.language.empty())
            codecs.insert(codecs.end(), {"-metadata:s:a:" + index,
                                         "language=" + (oneOf(extension, {"mp4", "m4v", "mov"})
                                                            ? terminologyCode(track.language)
                                                            : track.language)});
        if (copyAudio && (track.id & 0xf8) == 0xa0)
            codecs.insert(codecs.end(), {"-c:a:" + index, matroska ? "flac" : "aac"});
        // The first sound plays by default; commentary and the like say what they are.
        std::string flags = i == 0 ? "default" : "";
        if (!track.disposition.empty())
            flags += (flags.empty() ? "" : "+") + track.disposition;
        codecs.insert(codecs.end(), {"-disposition:a:" + index, flags.empty() ? "0" : flags});
    }
    if (!videoOff)
        codecs.insert(codecs.end(), {"-disposition:v:0", "default"});
    // (The sound ffmpeg found where none of the listed ones was, mapped before.)
    if (!audioOff && dvd.audioTracks.empty() && !dvd.audioMap.empty())
        codecs.insert(codecs.end(), {"-disposition:a:0", "default"});
    const size_t subtitles = dvd.subtitleTracks.size();
    if (!videoOff && subtitles > 0 && extension == "mkv") {
        for (size_t i = 0; i < subtitles; ++i) {
            const DvdStreamPlan::Track &track = dvd.subtitleTracks[i];
            argv.insert(argv.end(), {"-map", streamMap(track.id)});
            if (!track.language.empty())
                codecs.insert(codecs.end(),
                              {"-metadata:s:s:" + std::to_string(i), "language=" + track.language});
            // None is shown unasked; a forced track (the words of a scene in another
            // language) is marked so, for players to show it.
            codecs.insert(codecs.end(), {"-disposition:s:" + std::to_string(i),
                                         track.disposition.empty() ? "0" : track.disposition});
        }
        // Coded again as they are, so that the file carries the title's colours.
        codecs.insert(codecs.end(), {"-c:s", "dvdsub"});
        if (!dvd.frameSize.empty())
            codecs.insert(codecs.end(), {"-s:s", dvd.frameSize});
        if (!dvd.palette.empty())
            codecs.insert(codecs.end(), {"-palette", dvd.palette});
    } else if (!videoOff && subtitles > 0) {
        notes.push_back(std::string("the title's ") +
                        (subtitles == 1 ? "subtitle track is pictures, which players do not "
                                          "take from a ."
                                        : std::to_string(subtitles) +
                                              " subtitle tracks are pictures, which players do "
                                              "not take from a .") +
                        extension + " file; " + (subtitles == 1 ? "it was" : "they were") +
                        " left out (MKV keeping everything keeps them)");
    }
    if (!dvd.chapters.empty())
        argv.insert(argv.end(), {"-map_chapters", "1"});
}

} // namespace

SourceFacts SourceFacts::parse(const std::string &text)
{
    SourceFacts facts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("duration_us=", 0) == 0) {
            facts.durationUs = std::atoll(line.c_str() + 12);
            facts.known = true;
            continue;
        }
        const size_t blank = line.find(' '), second = line.rfind(' ');
        if (line.size() < 5 || blank != 1 || second <= blank || !oneOf(line.substr(0, 1), {"V", "A", "S", "D"}))
            continue;
        Stream stream;
        stream.kind = line[0];
        stream.codec = line.substr(2, second - 2);
        stream.takes = std::atoi(line.c_str() + second + 1);
        facts.streams.push_back(stream);
    }
    return facts;
}

int SourceFacts::count(char kind) const
{
    return int(std::count_if(streams.begin(), streams.end(),
                             [kind](const Stream &s) { return s.kind == kind; }));
}

const SourceFacts::Stream *SourceFacts::nth(char kind, int n) const
{
    for (const Stream &s : streams)
        if (s.kind == kind && n-- == 0)
            return &s;
    return nullptr;
}

std::string FfmpegCommand::muxerFor(const std::string &extension)
{
    const std::string e = lowerAscii(extension);
    if (e == "mkv" || e == "mka")
        return "matroska";
    if (e == "m4v" || e == "m4a")
        return "mp4";
    if (e == "ts" || e == "m2ts" || e == "mts")
        return "mpegts";
    if (e == "mpg" || e == "mpeg")
        return "mpeg";
    return e;
}

std::string FfmpegCommand::copyRefusal(const SourceFacts &facts, const std::string &extension)
{
    if (!facts.known)
        return {};
    const bool matroska = lowerAscii(extension) == "mkv";
    const std::string container = matroska ? "an MKV" : "an " + upper(extension);
    const std::string instead = matroska ? "choose a profile that re-encodes"
                                         : "copy into MKV instead, or choose a profile that "
                                           "re-encodes";
    for (const char kind : {'V', 'A'}) {
        const SourceFacts::Stream *stream = facts.nth(kind, 0);
        if (!stream || stream->takes != 0)
            continue;
        return "the " + kindWord(kind) + " (" + stream->codec + ") cannot go into " + container +
               " file without re-encoding: " + instead;
    }
    if (!facts.nth('V', 0) && !facts.nth('A', 0))
        return "the source has neither picture nor sound to copy";
    return {};
}

FitRates FfmpegCommand::fitRates(long long targetBytes, long long durationUs,
                                 long long askedAudioBps, bool hasVideo, bool hasAudio)
{
    FitRates rates;
    if (durationUs <= 0) {
        rates.refusal = "the length of the source cannot be read, so no rate fits a size";
        return rates;
    }
    const double seconds = double(durationUs) / 1e6;
    // The container's own bytes: an index that grows with the length, and a little more.
    const double overhead = 16 * 1024 + seconds * 600;
    const double bits = (double(targetBytes) * 0.98 - overhead) * 8;
    const double perSecond = bits / seconds;
    constexpr double kLeastVideo = 32000, kLeastAudio = 24000;
    if (!hasVideo) {
        rates.audioBps = (long long)std::min<double>(askedAudioBps, perSecond);
    } else {
        double audio = hasAudio ? double(askedAudioBps) : 0;
        // The sound gives way down to a floor before the picture would starve.
        if (hasAudio && perSecond - audio < 4 * audio)
            audio = std::max(kLeastAudio, std::min(audio, perSecond / 5));
        rates.audioBps = (long long)audio;
        rates.videoBps = std::min(kMostFitRate, (long long)(perSecond - audio));
        if (rates.videoBps < kLeastVideo) {
            const double least = (kLeastVideo + audio) * seconds / 8 / 0.98 + overhead;
            char text[64];
            std::snprintf(text, sizeof text, "%.1f MB", least / 1e6);
            rates = {};
            rates.refusal = std::string("this size is too small for the length of the source; "
                                        "it needs at least ") + text;
        }
    }
    if (!hasVideo && rates.audioBps < 8000) {
        rates = {};
        rates.refusal = "this size is too small for the length of the source";
    }
    return rates;
}

long long FfmpegCommand::nextFitRate(long long rate, long long targetBytes, long long gotBytes)
{
    if (gotBytes <= 0)
        return rate;
    // Aim a little under the size; the encoder's own miss is what is corrected.
    // A file far under the size means the source needs less: the rate grows by half at
    // most, so that a try or two shows the file no longer grows.
    const double factor = std::clamp(double(targetBytes) * 0.975 / double(gotBytes), 0.5, 1.5);
    return std::clamp((long long)(double(rate) * factor), 1000LL, kMostFitRate);
}

FitSearch::FitSearch(long long targetBytes, long long durationUs, long long askedAudioBps,
                     const FitRates &first, bool hasVideo, bool hasAudio)
    : m_target(targetBytes), m_durationUs(durationUs), m_askedAudio(askedAudioBps),
      m_hasVideo(hasVideo), m_hasAudio(hasAudio), m_next(first)
{
}

long long FitSearch::knob(const FitRates &rates) const
{
    return m_hasVideo ? rates.videoBps : rates.audioBps;
}

void FitSearch::setKnob(FitRates &rates, long long value) const
{
    (m_hasVideo ? rates.videoBps : rates.audioBps) = std::clamp(value, 1000LL, kMostFitRate);
}

bool FitSearch::fillWithSound()
{
    // The picture stays as the best try had it; the sound takes the bytes left, up to the
    // rate the user chose.
    if (!m_hasVideo || !m_hasAudio || !m_under || m_durationUs <= 0)
        return false;
    const double left = double(m_target) * 0.975 - double(m_under->bytes);
    const long long audio = std::min(
        m_askedAudio, m_under->rates.audioBps + (long long)(left * 8e6 / double(m_durationUs)));
    if (audio < m_under->rates.audioBps * 102 / 100)
        return false;
    m_next = m_under->rates;
    m_next.audioBps = audio;
    m_filling = true;
    return true;
}

bool FitSearch::record(long long bytes)
{
    ++m_tries;
    const Try now{m_next, bytes};
    m_lastIsBest = bytes > 0 && bytes <= m_target && (!m_under || bytes > m_under->bytes);
    std::optional<Try> previousUnder = m_lastUnder;
    if (bytes > 0 && bytes <= m_target) {
        if (m_lastIsBest)
            m_under = now;
        m_lastUnder = now;
    } else if (bytes > m_target && (!m_over || bytes < m_over->bytes)) {
        m_over = now;
    }
    if (m_under && m_under->bytes * 100 >= m_target * 95)
        return false;
    if (m_filling || m_tries >= kMostTries)
        return false;
    if (m_tries + 1 == kMostTries)
        return fillWithSound();
    if (m_under && m_over) {
        const long long low = knob(m_under->rates), high = knob(m_over->rates);
        if (high - low <= low / 50)
            return fillWithSound();
        // Between the ends of the bracket, where the line through them meets the aim.
        const double aim = double(m_target) * 0.975;
        const double share =
            (aim - double(m_under->bytes)) / double(m_over->bytes - m_under->bytes);
        const long long value = low + (long long)(double(high - low) * std::clamp(share, 0.1, 0.9));
        // The same rate again would give the same file.
        if (value == knob(now.rates))
            return fillWithSound();
        setKnob(m_next, value);
        return true;
    }
    if (bytes <= m_target && previousUnder && knob(previousUnder->rates) < knob(now.rates) &&
        bytes * 100 < previousUnder->bytes * 102)
        return fillWithSound(); // a higher rate no longer makes the file larger
    setKnob(m_next, FfmpegCommand::nextFitRate(knob(now.rates), m_target, bytes));
    return true;
}

FfmpegPlan FfmpegCommand::build(const EncoderArgs &args, const DvdStreamPlan &dvd,
                                const std::string &program,
                                const std::vector<std::string> &soundFilters,
                                const SourceFacts *facts)
{
    FfmpegPlan plan;
    std::vector<std::string> &argv = plan.argv;
    const std::string extension = args.outputExtension();
    const std::vector<EncoderOption> &options = args.outputOptions();

    // Progress comes as key=value blocks on descriptor 3; errors alone on standard error.
    argv = {program,     "-nostdin", "-hide_banner", "-nostats",
            "-loglevel", "error",    "-progress",    "pipe:3"};
    argv.push_back(args.overwrite() ? "-y" : "-n");
    appendInput(argv, args, dvd, true);

    if (extension == "amr") {
        plan.amrOutput = true;
        if (const std::string *rate = findValue(options, {"-ab", "-b:a", "-b:a:0"}))
            plan.amrBitrate = bitrateOf(*rate, 12200);
        for (const EncoderOption &option : options) {
            if (oneOf(option.name, {"-ss", "-t", "-to", "-af", "-filter:a", "-async"}) &&
                option.hasValue) {
                argv.push_back(option.name);
                argv.push_back(option.value);
            }
        }
        if (dvd.active && !dvd.audioMap.empty())
            argv.insert(argv.end(), {"-map", dvd.audioMap});
        argv.insert(argv.end(), {"-vn", "-sn", "-ac", "1", "-ar", "8000", "-c:a", "pcm_s16le", "-f",
                                 "s16le", "pipe:1"});
        return plan;
    }

    const bool audioOnly = isAudioOnlyExtension(extension);
    const bool videoOff = audioOnly || args.hasOption("-vn");
    const bool audioOff = args.hasOption("-an");
    const bool discTarget = args.hasOption("-target");
    // -deinterlace asks for every picture; a DVD title is deinterlaced where its pictures
    // say they are interlaced, and film stored progressive is left as it is (and is faster).
    const bool deinterlaceAll = args.hasOption("-deinterlace");
    const bool copyingPicture = [&] {
        std::string codec;
        for (const EncoderOption &option : options)
            if (oneOf(option.name, {"-vcodec", "-c:v", "-codec:v"}))
                codec = option.value;
        return codec == "copy";
    }();
    const bool deinterlaceDvd = dvd.active && !discTarget && !deinterlaceAll && !copyingPicture;
    // Keep everything: every sound and subtitle track of a file, its chapters and its
    // metadata, beside the picture; every stream of a DVD title with its chapter marks.
    const bool keepAll = args.hasOption("-keepall") && (!dvd.active || dvd.everyStream);

    std::vector<std::string> translated;
    std::vector<std::string> userFilters;
    std::string videoCodec;
    int crop[4] = {0, 0, 0, 0}; // top, bottom, left, right
    bool cropping = false;
    for (const EncoderOption &option : options) {
        std::string name = option.name;
        std::string value = option.value;
        if (name == "-b")
            name = "-b:v";
        else if (name == "-ab")
            name = "-b:a";
        else if (name == "-qscale")
            name = "-q:v";
        if (oneOf(name, {"-vcodec", "-c:v", "-codec:v"})) {
            value = modernCodec(value, false);
            videoCodec = value;
        } else if (oneOf(name, {"-acodec", "-c:a", "-codec:a"})) {
            value = modernCodec(value, true);
        } else if (oneOf(name, {"-vf", "-filter:v"})) {
            userFilters.push_back(value);
            continue;
        } else if (oneOf(name, {"-deinterlace", "-evenloudness", "-keepall", "-fitsize", "-hwenc"})) {
            continue;
        } else if (name == "-sn" && keepAll) {
            continue;
        } else if (name == "-sameq") {
            plan.notes.push_back("-sameq is no longer supported; the bit rate is used instead");
            continue;
        } else if (oneOf(name, {"-croptop", "-cropbottom", "-cropleft", "-cropright"})) {
            const int index = name == "-croptop"      ? 0
                              : name == "-cropbottom" ? 1
                              : name == "-cropleft"   ? 2
                                                      : 3;
            crop[index] = std::max(0, std::atoi(value.c_str()));
            cropping = true;
            continue;
        } else if (oneOf(name, {"-padtop", "-padbottom", "-padleft", "-padright", "-padcolor"})) {
            plan.notes.push_back(name + " is no longer supported and was ignored");
            continue;
        } else if (oneOf(name, {"-title", "-author", "-comment", "-copyright", "-album"})) {
            const std::string key = name == "-author" ? "artist" : name.substr(1);
            translated.insert(translated.end(), {"-metadata", key + "=" + value});
            continue;
        } else if (name == "-vpre") {
            const std::vector<std::string> preset = presetOptions(value);
            if (preset.empty())
                plan.notes.push_back("unknown preset '" + value + "' was ignored");
            translated.insert(translated.end(), preset.begin(), preset.end());
            continue;
        } else if (oneOf(name, {"-apre", "-fpre", "-spre"})) {
            plan.notes.push_back(name + " is no longer supported and was ignored");
            continue;
        } else if (name == "-flags") {
            for (size_t at = value.find("4mv"); at != std::string::npos;
                 at = value.find("4mv", at + 3))
                value.replace(at, 3, "mv4");
        }
        translated.push_back(name);
        if (option.hasValue)
            translated.push_back(value);
    }

    // A stream that is copied takes no encoder or filter options: ffmpeg would refuse them.
    const auto codecOf = [&](std::initializer_list<std::string_view> names) {
        std::string codec;
        for (size_t i = 0; i + 1 < translated.size(); ++i)
            if (oneOf(translated[i], names))
                codec = translated[i + 1];
        return codec;
    };
    const bool copyVideo = codecOf({"-vcodec", "-c:v", "-codec:v"}) == "copy";
    const bool copyAudio = codecOf({"-acodec", "-c:a", "-codec:a"}) == "copy";
    for (size_t i = 0; i < translated.size();) {
        const std::string &name = translated[i];
        const bool drop = (copyVideo && oneOf(name, {"-r", "-b:v", "-s", "-aspect", "-crf",
                                                     "-preset", "-profile:v", "-pix_fmt", "-g",
                                                     "-qmin", "-qmax", "-q:v"})) ||
                          (copyAudio && oneOf(name, {"-ac", "-ar", "-b:a", "-af", "-filter:a"}));
        if (!drop) {
            ++i;
            continue;
        }
        // Each of these takes a value.
        translated.erase(translated.begin() + long(i),
                         translated.begin() + long(std::min(i + 2, translated.size())));
    }
    if (copyVideo)
        userFilters.clear();

    // A source kept at its own size may not fit the codec's blocks (an odd width for
    // 4:2:0 video, rv10's 16-pixel blocks): round the size down to what the codec takes.
    if (!videoOff) {
        const int step = videoCodec == "rv10" ? 16 : videoCodec == "rv20" ? 4 : 2;
        for (size_t i = 0; i + 1 < translated.size(); ++i) {
            if (translated[i] != "-s")
                continue;
            const std::string &size = translated[i + 1];
            const size_t x = size.find('x');
            char *end = nullptr;
            const long width = x == std::string::npos ? 0 : std::strtol(size.c_str(), &end, 10);
            const bool widthOk = end == size.c_str() + x;
            const long height = widthOk ? std::strtol(size.c_str() + x + 1, &end, 10) : 0;
            if (!widthOk || *end != '\0' || width < step || height < step)
                continue;
            if (width % step == 0 && height % step == 0)
                continue;
            const std::string fitted =
                std::to_string(width - width % step) + "x" + std::to_string(height - height % step);
            plan.notes.push_back("the picture size " + size + " was made " + fitted +
                                 " to suit the codec");
            translated[i + 1] = fitted;
        }
    }

    // Never stretched: the picture is fitted inside the frame by its display shape. The
    // frame is the last -s (or the disc target's), its shape the last -aspect (or square
    // pixels; 4:3 for a disc); the fit sets the output's sample shape itself.
    std::string fit;
    if (!videoOff && videoCodec != "copy") {
        int width = 0, height = 0;
        double aspect = 0;
        bool sized = false;
        for (size_t i = 0; i + 1 < translated.size(); ++i) {
            if (translated[i] == "-s")
                sized = parseSize(translated[i + 1], width, height);
            else if (translated[i] == "-aspect")
                aspect = parseAspect(translated[i + 1]);
        }
        if (!sized && discTarget) {
            for (const EncoderOption &option : options)
                if (option.name == "-target" && option.hasValue)
                    sized = targetFrame(option.value, width, height);
            if (sized && aspect <= 0)
                aspect = 4.0 / 3.0;
        }
        if (sized) {
            if (aspect <= 0)
                aspect = double(width) / height;
            fit = fitFilter(width, height, aspect);
            for (size_t i = 0; i + 1 < translated.size();) {
                if (translated[i] == "-aspect")
                    translated.erase(translated.begin() + long(i), translated.begin() + long(i) + 2);
                else
                    ++i;
            }
        }
    }

    // A DVD title kept at its own size is shown at the shape its tables give, the shape a
    // player shows it at.
    // (A cropped picture has another shape: it is left to ffmpeg.)
    if (dvd.active && !videoOff && !copyVideo && !discTarget && fit.empty() && !cropping &&
        !dvd.aspect.empty()) {
        bool aspectGiven = false;
        for (size_t i = 0; i + 1 < translated.size(); ++i)
            aspectGiven = aspectGiven || translated[i] == "-aspect" || translated[i] == "-s";
        if (!aspectGiven)
            translated.insert(translated.end(), {"-aspect", dvd.aspect});
    }

    if (audioOnly && !args.hasOption("-vn"))
        argv.push_back("-vn");
    if (!videoOff && !keepsOwnPixelFormat(videoCodec))
        argv.insert(argv.end(), {"-pix_fmt", "yuv420p"});

    std::vector<std::string> before;
    if (deinterlaceAll)
        before.push_back("yadif");
    else if (deinterlaceDvd)
        before.push_back("yadif=deint=interlaced");
    if (cropping) {
        before.push_back("crop=iw-" + std::to_string(crop[2] + crop[3]) + ":ih-" +
                         std::to_string(crop[0] + crop[1]) + ":" + std::to_string(crop[2]) + ":" +
                         std::to_string(crop[0]));
    }
    const std::string beforeChain = joinFilters(before);
    std::vector<std::string> after = userFilters;
    after.push_back(fit);
    const std::string afterChain = joinFilters(after);
    if (!videoOff) {
        if (dvd.active && !dvd.subtitleMap.empty() && copyVideo) {
            plan.notes.push_back("a copied picture cannot carry burnt-in subtitles; they were "
                                 "left out");
            argv.insert(argv.end(), {"-map", "0:v:0"});
        } else if (dvd.active && !dvd.subtitleMap.empty()) {
            std::string graph = "[0:v:0]";
            if (!beforeChain.empty())
                graph += beforeChain + "[base];[base]";
            graph += "[" + dvd.subtitleMap + "]overlay=eof_action=pass";
            if (!afterChain.empty())
                graph += "," + afterChain;
            graph += "[v]";
            argv.insert(argv.end(), {"-filter_complex", graph, "-map", "[v]"});
        } else {
            if (dvd.active)
                argv.insert(argv.end(), {"-map", "0:v:0"});
            const std::string chain = joinFilters({beforeChain, afterChain});
            if (!chain.empty())
                argv.insert(argv.end(), {"-vf", chain});
        }
    }
    if (dvd.active && !audioOff && !dvd.audioMap.empty())
        argv.insert(argv.end(), {"-map", dvd.audioMap});
    std::vector<std::string> streamCodecs;
    if (keepAll && dvd.active)
        keepEveryDvdStream(argv, streamCodecs, dvd, extension, videoOff, audioOff, copyAudio,
                           plan.notes);
    else if (keepAll)
        keepEverything(argv, facts, extension, videoOff, audioOff, plan.notes);
    else if (videoCodec == "copy" && !dvd.active && facts && facts->known)
        // A copy keeps the picture and the first sound, the ones its check looked at.
        argv.insert(argv.end(), {"-map", "0:V:0?", "-map", "0:a:0?"});

    if (soundFilters.size() == 1 && !soundFilters.front().empty() && !audioOff && !copyAudio) {
        // After the profile's own sound filter, in one chain.
        const std::string &soundFilter = soundFilters.front();
        bool merged = false;
        for (size_t i = 0; i + 1 < translated.size(); ++i)
            if (oneOf(translated[i], {"-af", "-filter:a"})) {
                translated[i + 1] += "," + soundFilter;
                merged = true;
            }
        if (!merged)
            translated.insert(translated.end(), {"-af", soundFilter});
    } else if (soundFilters.size() > 1 && !audioOff && !copyAudio) {
        // One filter for each sound track, each after the profile's own.
        std::string own;
        for (size_t i = 0; i + 1 < translated.size(); ++i)
            if (oneOf(translated[i], {"-af", "-filter:a"}))
                own = translated[i + 1];
        for (size_t k = 0; k < soundFilters.size(); ++k) {
            const std::string chain = joinFilters({own, soundFilters[k]});
            if (!chain.empty() && !soundFilters[k].empty())
                streamCodecs.insert(streamCodecs.end(), {"-filter:a:" + std::to_string(k), chain});
        }
    }
    argv.insert(argv.end(), translated.begin(), translated.end());
    argv.insert(argv.end(), streamCodecs.begin(), streamCodecs.end());
    // A .vob without NAV packs does not play as DVD video.
    if (extension == "vob" && !args.hasOption("-f"))
        argv.insert(argv.end(), {"-f", "dvd"});
    argv.push_back(fileUrl(args.output()));
    return plan;
}

std::optional<FfmpegPlan> FfmpegCommand::hardwarePlan(const FfmpegPlan &software,
                                                     const std::string &device)
{
    std::vector<std::string> argv = software.argv;
    if (argv.size() < 2 || device.empty() || software.amrOutput)
        return std::nullopt;
    const std::string output = argv.back();
    argv.pop_back();
    // The encoder: H.264 and HEVC have VAAPI counterparts; the last -c:v is the one used.
    std::optional<size_t> codecAt;
    for (size_t i = 0; i + 1 < argv.size(); ++i)
        if (oneOf(argv[i], {"-vcodec", "-c:v", "-codec:v"}))
            codecAt = i + 1;
    if (!codecAt)
        return std::nullopt;
    const std::string hardware = argv[*codecAt] == "libx264"   ? "h264_vaapi"
                                 : argv[*codecAt] == "libx265" ? "hevc_vaapi"
                                                               : std::string();
    if (hardware.empty())
        return std::nullopt;
    argv[*codecAt] = hardware;
    // Options of the software encoders that the card's encoders do not take; x264's quality
    // scale becomes the card's constant quantiser, which reads about the same.
    std::vector<std::string> kept;
    bool uploaded = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string &name = argv[i];
        const bool valued = i + 1 < argv.size();
        if (valued && oneOf(name, {"-preset", "-tune", "-x264opts", "-x264-params", "-x265-params",
                                   "-pix_fmt", "-qmin", "-qmax"})) {
            ++i;
            continue;
        }
        // A device's limits stay: the card names x264's baseline "constrained_baseline" and
        // its levels without ".0".
        if (valued && name == "-profile:v") {
            const std::string &profile = argv[i + 1];
            kept.insert(kept.end(), {name, profile == "baseline" ? "constrained_baseline" : profile});
            ++i;
            continue;
        }
        if (valued && name == "-level") {
            std::string level = argv[i + 1];
            if (level.size() > 2 && level.compare(level.size() - 2, 2, ".0") == 0)
                level.erase(level.size() - 2);
            kept.insert(kept.end(), {name, level});
            ++i;
            continue;
        }
        if (valued && name == "-crf") {
            kept.insert(kept.end(), {"-qp", argv[i + 1]});
            ++i;
            continue;
        }
        // The pictures go up to the card after every other filter.
        if (valued && oneOf(name, {"-vf", "-filter:v"})) {
            kept.insert(kept.end(), {name, argv[i + 1] + ",format=nv12,hwupload"});
            uploaded = true;
            ++i;
            continue;
        }
        if (valued && name == "-filter_complex") {
            std::string graph = argv[i + 1];
            const size_t label = graph.rfind("[v]");
            if (label == std::string::npos)
                return std::nullopt;
            graph.insert(label, ",format=nv12,hwupload");
            kept.insert(kept.end(), {name, graph});
            uploaded = true;
            ++i;
            continue;
        }
        kept.push_back(name);
    }
    // The device before everything, as a global option.
    const std::vector<std::string> global = {"-init_hw_device", "vaapi=marlo:" + device,
                                             "-filter_hw_device", "marlo"};
    kept.insert(kept.begin() + 1, global.begin(), global.end());
    if (!uploaded)
        kept.insert(kept.end(), {"-vf", "format=nv12,hwupload"});
    kept.push_back(output);
    FfmpegPlan plan = software;
    plan.argv = std::move(kept);
    return plan;
}

std::vector<std::string> FfmpegCommand::hardwareTrial(const std::string &encoder,
                                                      const std::string &device,
                                                      const std::string &program)
{
    return {program, "-hide_banner", "-nostdin", "-loglevel", "error", "-init_hw_device",
            "vaapi=marlo:" + device, "-filter_hw_device", "marlo", "-f", "lavfi", "-i",
            "testsrc2=duration=1:size=640x360:rate=30", "-vf", "format=nv12,hwupload", "-c:v",
            encoder, "-f", "null", "-"};
}

std::string FfmpegCommand::hardwareRefusal(int exitCode, const std::string &said)
{
    if (exitCode == 0)
        return {};
    // ffmpeg's first complaint names the cause; what follows sums it up. libva's notes on
    // what it tried are no complaint.
    std::string first;
    for (size_t start = 0; start < said.size();) {
        size_t end = said.find('\n', start);
        if (end == std::string::npos)
            end = said.size();
        std::string line = said.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty() && line.rfind("libva info:", 0) != 0) {
            first = line;
            break;
        }
    }
    const bool noDriver = said.find("Device creation failed") != std::string::npos ||
                          said.find("vaInitialize failed") != std::string::npos ||
                          said.find("Failed to initialise VAAPI") != std::string::npos ||
                          said.find("va_openDriver() returns -1") != std::string::npos;
    std::string why = noDriver ? "no driver: the graphics card's driver cannot be used"
                               : "refused: the graphics card does not encode this";
    if (!first.empty())
        why += " (" + first + ")";
    return why;
}

} // namespace tools
