// register.dat end to end: the built program on the generated clips.
#include "tools/toolsupport.h"
#include "core/fileimporter.h"

#include "process/childprocess.h"
#include "process/fdio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <poll.h>
#include <regex>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

using namespace toolsupport;

namespace
{

// Splits the output at every CR and at every LF and drops the empty pieces, so CR-overwritten
// progress lines and CRLF report lines both come out one per entry; "a\r\r\nb\r" gives {"a", "b"}.
std::vector<std::string> segments(const std::string &output)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : output) {
        if (c == '\r' || c == '\n') {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

// Every progress line in the old form; returns the last time the converter would read.
long long checkProgress(const std::string &output)
{
    // The whole segment must match: the frame/fps/q part is optional, as an audio-only output such
    // as the AMR one prints only size, time and bitrate, while time always has two decimals and
    // bitrate one, e.g. "size=      12kB time=1.00 bitrate=  98.3kbits/s".
    static const std::regex line(R"(^(frame= *\d+ fps= *\d+ q=-?\d+\.\d )?)"
                                 R"(size= *\d+kB time=\d+\.\d\d bitrate= *\d+\.\dkbits/s$)");
    // Stays -1 when the output holds no segment at all, which fails every caller's EXPECT_GE.
    long long seconds = -1;
    for (const std::string &segment : segments(output)) {
        EXPECT_TRUE(std::regex_match(segment, line)) << "[" << segment << "]";
        // Each segment overwrites the result, so the last progress line decides; any segment that
        // is not a progress line fails the match above, so standard output must carry nothing
        // else.
        seconds = legacyProgressSeconds(segment);
    }
    return seconds;
}

// The converter's command line for a file row, as argument vector.
std::vector<std::string> convertArgs(const std::string &input, const std::string &output,
                                     const std::vector<std::string> &options = {})
{
    // A fixed 25 fps, 320x240, 44.1 kHz stereo conversion, so the size checks in the container
    // test hold for every input.
    std::vector<std::string> args = {"-y",     "-i",  input,     "-r",  "25",   "-b",
                                     "600000", "-ab", "128000",  "-ac", "2",    "-aspect",
                                     "1.3333", "-s",  "320x240", "-ar", "44100"};
    // Extra options go after the fixed ones, so a repeated option such as -vcodec is added rather
    // than replaced, and -sn with the output always come last.
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-sn", output});
    return args;
}

// True only when every LF has a CR just before it and the text ends in LF; "a\r\nb\n" is false,
// and so is an empty report.
bool endsEveryLineWithCrLf(const std::string &report)
{
    // An LF at position 0 has no character before it and counts as a bare LF.
    for (size_t at = report.find('\n'); at != std::string::npos; at = report.find('\n', at + 1)) {
        if (at == 0 || report[at - 1] != '\r')
            return false;
    }
    return !report.empty() && report.back() == '\n';
}

} // namespace

// Probing is -i with no output; each clip's report is parsed back by the same legacy-layout parser
// and compared field by field.
TEST(RegisterProbe, ReportsEveryReadableClipInTheOldLayout)
{
    struct Case {
        std::string file;
        std::string videoFormat; // empty: no video line
        std::string size;
        std::string audioFormat; // empty: no audio line
        std::string duration;
    };
    // Blanks, a quote, a backslash, a leading dash and non-ASCII characters in names check that
    // the path reaches the prober unmangled.
    const Case cases[] = {
        {"clip.avi", "mpeg4", "320x240", "mp3", "00:00:03"},
        {"clip.mp4", "h264", "320x240", "aac", "00:00:03"},
        {"clip.mpg", "mpeg1video", "320x240", "mp2", "00:00:03"},
        {"video_only.mkv", "mpeg4", "320x240", "", "00:00:02"},
        {"audio_only.mp3", "", "", "mp3", "00:00:03"},
        {"cover_art.mp3", "", "", "mp3", "00:00:03"}, // the picture is no video
        {"odd_322x242.avi", "mpeg4", "322x242", "mp3", "00:00:02"},
        {"clip.mkv", "h264", "320x240", "aac", "00:00:06"},
        {"clip.ogv", "theora", "320x240", "vorbis", "00:00:06"},
        {"short.mkv", "mpeg4", "320x240", "aac", "00:00:00"},
        {"rgb.mov", "qtrle", "160x120", "", "00:00:02"},
        {"clip with blanks.avi", "mpeg4", "320x240", "mp3", "00:00:03"},
        {"quote\"d.mp4", "h264", "320x240", "aac", "00:00:03"},
        {"back\\slash.avi", "mpeg4", "320x240", "mp3", "00:00:03"},
        {"-dash.avi", "mpeg4", "320x240", "mp3", "00:00:03"},
        {"ünïcødé 映像.mpg", "mpeg1video", "320x240", "mp2", "00:00:03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const auto run = runTool("register.dat", {"-i", clip(c.file)});
        ASSERT_TRUE(run.started) << run.startError;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(endsEveryLineWithCrLf(run.out)) << run.out;
        // parseLegacyProbe reads the fields out of the CRLF report checked just above.
        const LegacyProbe probe = parseLegacyProbe(run.out);
        EXPECT_EQ(probe.duration, c.duration) << run.out;
        // The converter skips a file whose overall rate is no integer.
        ASSERT_FALSE(probe.bitrate.empty()) << run.out;
        // The bitrate must be digits only: no sign, unit or decimal point.
        EXPECT_EQ(probe.bitrate.find_first_not_of("0123456789"), std::string::npos) << run.out;
        EXPECT_GT(std::stoll(probe.bitrate), 0);
        EXPECT_EQ(probe.videoFormat, c.videoFormat) << run.out;
        EXPECT_EQ(probe.size, c.size) << run.out;
        EXPECT_EQ(probe.audioFormat, c.audioFormat) << run.out;
        if (!c.videoFormat.empty()) {
            EXPECT_EQ(probe.videoBitrate.find_first_not_of("0123456789"), std::string::npos);
            EXPECT_LT(std::stoll(probe.videoBitrate), 100000) << run.out;
            // The rate only has to contain "25.00" somewhere, so any text around it is accepted.
            EXPECT_NE(probe.frameRate.find("25.00"), std::string::npos) << run.out;
        }
        if (!c.audioFormat.empty()) {
            // The expected values keep the leading blank, as the parser returns the field text
            // after its separator.
            EXPECT_EQ(probe.sampleRate, " 44100 Hz");
            EXPECT_EQ(probe.channels, " stereo");
        }
    }
}

namespace
{

struct StreamRate {
    // Integer division of the header's bits per second; a header without a rate gives 0.
    long long storedKbps = 0; // what the header says
    double packetKbps = 0;    // the packets of the whole file over the time they span
};

// The first video and the first audio stream of a file, read to the end the way ffprobe's
// packet list adds up.
struct FileRates {
    StreamRate video;
    StreamRate audio;
};

// Measures the file with libavformat directly, so the expected rates do not come from
// register.dat's own arithmetic; on any open or probe failure every field stays 0, which the
// callers' ASSERT_GT then rejects.
FileRates wholeFileRates(const std::string &path)
{
    FileRates rates;
    // Keeps libavformat's own log lines out of the test output.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext *context = nullptr;
    const std::string url = "file:" + path;
    if (avformat_open_input(&context, url.c_str(), nullptr, nullptr) < 0)
        return rates;
    // The context opened above must be closed on this path too.
    if (avformat_find_stream_info(context, nullptr) < 0) {
        avformat_close_input(&context);
        return rates;
    }
    // One accumulator per stream; first starts at +infinity and end at -infinity, so the first
    // stamped packet sets both, and a stream with no stamps keeps end below first.
    struct Span {
        StreamRate *rate = nullptr;
        long long bytes = 0;
        double first = HUGE_VAL;
        double end = -HUGE_VAL;
    };
    // Indexed by stream number; only the first video and the first audio stream get a rate
    // pointer, so packets of every other stream are read and ignored.
    std::vector<Span> spans(context->nb_streams);
    bool video = false;
    bool audio = false;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVCodecParameters *par = context->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !video) {
            video = true;
            spans[i].rate = &rates.video;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && !audio) {
            audio = true;
            spans[i].rate = &rates.audio;
        }
        if (spans[i].rate)
            spans[i].rate->storedKbps = par->bit_rate / 1000;
    }
    AVPacket *packet = av_packet_alloc();
    // Reads every packet to the end of the file, so the rate covers the whole file rather than a
    // probed prefix.
    while (av_read_frame(context, packet) >= 0) {
        Span &span = spans[static_cast<size_t>(packet->stream_index)];
        // Falls back to dts when the packet has no pts; with neither, the packet still adds its
        // bytes but not its time.
        const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (span.rate)
            span.bytes += packet->size;
        if (span.rate && stamp != AV_NOPTS_VALUE) {
            const double unit = av_q2d(context->streams[packet->stream_index]->time_base);
            span.first = std::min(span.first, stamp * unit);
            // The span ends where the last packet ends, not where it starts: packets stamped 0 s
            // and 1.96 s with 0.04 s durations give 2.0 s.
            span.end = std::max(span.end, (stamp + packet->duration) * unit);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    for (const Span &span : spans) {
        // The guard skips streams without a positive span, so there is no division by zero; 250000
        // bytes over 2 s give 250000 * 8 / 2 / 1000 = 1000 kbit/s.
        if (span.rate && span.end > span.first)
            span.rate->packetKbps = span.bytes * 8 / (span.end - span.first) / 1000;
    }
    return rates;
}

} // namespace

// Each case says per stream whether register.dat should show the header's rate, one measured from
// the packets, or none.
TEST(RegisterProbe, ShowsEveryStreamsStoredRateElseOneMeasuredFromItsPackets)
{
    enum class Rate {
        Stored,
        Measured,
        // For None the audio rate must be empty and the video rate must equal the overall bitrate.
        None, // audio: no rate; video: what the audio leaves of the whole
    };
    struct Case {
        std::string file;
        Rate video;
        Rate audio;
    };
    const Case cases[] = {
        {"clip.mkv", Rate::Measured, Rate::Measured},
        {"clip.webm", Rate::Measured, Rate::Measured},
        // The Vorbis header's rate is kept, though a sine tone needs far less.
        {"clip.ogv", Rate::Measured, Rate::Stored},
        {"video_only.mkv", Rate::Measured, Rate::None},
        // MPEG-1 video states its maximum, which is no measurement.
        {"clip.mpg", Rate::Measured, Rate::Stored},
        {"clip.mp4", Rate::Stored, Rate::Stored},
        {"clip.avi", Rate::Stored, Rate::Stored},
        {"short.mkv", Rate::None, Rate::None},
    };
    for (const Case &c : cases) {
        const auto run = runTool("register.dat", {"-i", clip(c.file)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        SCOPED_TRACE(c.file + "\n" + run.out);
        const LegacyProbe probe = parseLegacyProbe(run.out);
        const FileRates rates = wholeFileRates(clip(c.file));
        // References into the probe and the rates, so the loop below checks video and audio with
        // the same switch.
        const struct {
            Rate expected;
            const StreamRate &file;
            const std::string &shown;
            bool video;
        } streams[] = {{c.video, rates.video, probe.videoBitrate, true},
                       {c.audio, rates.audio, probe.audioBitrate, false}};
        for (const auto &stream : streams) {
            SCOPED_TRACE(stream.video ? "video" : "audio");
            switch (stream.expected) {
            case Rate::Stored:
                // The header must carry a rate, and it must appear exactly as its integer kbit/s.
                ASSERT_GT(stream.file.storedKbps, 0);
                EXPECT_EQ(stream.shown, std::to_string(stream.file.storedKbps));
                break;
            case Rate::Measured:
                // A measured rate passes within 25 %: with 1000 kbit/s measured, anything from 750
                // to 1250 is accepted.
                ASSERT_GT(stream.file.packetKbps, 0);
                ASSERT_FALSE(stream.shown.empty());
                EXPECT_NEAR(std::stod(stream.shown), stream.file.packetKbps,
                            stream.file.packetKbps * 0.25);
                break;
            case Rate::None:
                // Video with no own rate shows the whole file's bitrate; audio shows nothing.
                EXPECT_EQ(stream.shown, stream.video ? probe.bitrate : "");
                break;
            }
        }
    }
}

TEST(RegisterProbe, UnreadableInputGivesOneErrorLineAndNoReport)
{
    // A damaged file, a path that does not exist and a directory must all fail the same way.
    for (const std::string &path : {clip("broken.avi"), clip("no such file.avi"), clipsDir()}) {
        SCOPED_TRACE(path);
        const auto run = runTool("register.dat", {"-i", path});
        // Exit code 1, with no Duration line on either stream, so no partial report escapes.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out.find("Duration:"), std::string::npos);
        EXPECT_EQ(run.err.find("Duration:"), std::string::npos);
        // The error is one line, counted with the same CR/LF splitting as the progress output.
        EXPECT_EQ(segments(run.err).size(), 1u) << run.err;
    }
}

// Several files in one probe process: each report is exactly what probing the file alone
// prints, standard output and errors together as the converter reads them.
TEST(RegisterProbe, ProbingSeveralFilesGivesEachItsOwnReport)
{
    const std::vector<std::string> files = {
        clip("clip.avi"),        clip("clip.mp4"),         clip("broken.avi"),
        clip("clip.webm"),       clip("audio_only.mp3"),   clip("no such file.avi"),
        clip("clip with blanks.avi"), clip("quote\"d.mp4"), clip("ünïcødé 映像.mpg"),
        "vts://01*0*10*0x80*0*/disc", clip("-dash.avi"),  clipsDir(),
        clip("clip.mkv")};
    std::vector<std::string> args = {"-probe-each"};
    args.insert(args.end(), files.begin(), files.end());
    const auto many = runTool("register.dat", args);
    // In this mode every report, error reports included, must reach standard output, and the
    // process still exits 0.
    EXPECT_EQ(many.exitCode, 0) << many.err;
    EXPECT_EQ(many.err, "");
    // Splits standard output back into one report per file; the count must equal the number of
    // files, failed ones included.
    const QList<QByteArray> reports =
        FileImporter::splitProbeReports(QByteArray::fromStdString(many.out));
    ASSERT_EQ(size_t(reports.size()), files.size()) << many.out;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const auto alone = runTool("register.dat", {"-i", files[i]});
        // Each report must equal the single-file run's standard output followed by its errors.
        EXPECT_EQ(reports[qsizetype(i)].toStdString(), alone.out + alone.err);
    }
}

TEST(RegisterConvert, ConvertsToTheContainerOfTheExtension)
{
    struct Case {
        std::string input;
        std::string output;
        std::vector<std::string> options;
        std::string format;
        bool video;
    };
    // Format strings are libavformat demuxer names; a .vob gives "mpeg", and upper.MP4 shows the
    // extension is matched without regard to case.
    const Case cases[] = {
        {"clip.avi", "out.mp4", {}, "mov,mp4,m4a,3gp,3g2,mj2", true},
        {"clip with blanks.avi",
         "out with blanks.avi",
         {"-vcodec", "mpeg4", "-vtag", "DIVX"},
         "avi",
         true},
        {"quote\"d.mp4", "quote\"d out.mkv", {}, "matroska,webm", true},
        {"-dash.avi", "-dash out.flv", {}, "flv", true},
        {"ünïcødé 映像.mpg", "ünïcødé out.mpg", {}, "mpeg", true},
        {"back\\slash.avi",
         "back\\slash.wmv",
         {"-vcodec", "wmv2", "-acodec", "wmav2"},
         "asf",
         true},
        {"audio_only.mp3", "sound.wav", {}, "wav", false},
        {"clip.mp4", "sound.mp3", {}, "mp3", false},
        {"clip.avi", "disc.vob", {}, "mpeg", true},
        {"clip.avi", "upper.MP4", {"-vcodec", "libx264"}, "mov,mp4,m4a,3gp,3g2,mj2", true},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        const std::string output = dir.file(c.output);
        const auto run = runTool("register.dat", convertArgs(clip(c.input), output, c.options));
        ASSERT_TRUE(run.started) << run.startError;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The last progress line must reach at least one second of the clip.
        EXPECT_GE(checkProgress(run.out), 1) << run.out;
        std::string error;
        const auto media = inspectMedia(output, &error);
        ASSERT_TRUE(media) << error;
        EXPECT_EQ(media->format, c.format);
        EXPECT_EQ(media->videoStreams > 0, c.video);
        // Every case, audio-only ones included, must keep exactly one audio stream.
        EXPECT_EQ(media->audioStreams, 1);
        EXPECT_GT(media->decodedAudioFrames, 0);
        if (c.video) {
            EXPECT_EQ(media->width, 320);
            EXPECT_EQ(media->height, 240);
            EXPECT_GT(media->decodedVideoFrames, 0);
        }
    }
}

TEST(RegisterConvert, VobOutputCarriesNavPacks)
{
    TempDir dir;
    const auto run = runTool("register.dat", convertArgs(clip("clip.avi"), dir.file("a.vob")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole output file is read as bytes to search for the start code.
    const std::string vob = readFile(dir.file("a.vob"));
    // A NAV pack holds a private stream 2 packet (00 00 01 BF) right after its system header.
    EXPECT_NE(vob.find(std::string("\x00\x00\x01\xbf", 4)), std::string::npos);
}

// rgb.mov is the qtrle clip; the output must be converted to yuv420p rather than keep an RGB
// format.
TEST(RegisterConvert, RgbSourcesGivePlayableYuv420Outputs)
{
    TempDir dir;
    const std::string output = dir.file("rgb.mp4");
    const auto run =
        runTool("register.dat", convertArgs(clip("rgb.mov"), output, {"-vcodec", "libx264"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto media = inspectMedia(output);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->pixelFormat, "yuv420p");
}

// AMR narrowband takes 8 kHz mono; 12200 bit/s is passed as the audio rate.
TEST(RegisterConvert, AmrOutputIsEncodedWithOpenCore)
{
    TempDir dir;
    const std::string output = dir.file("voice.amr");
    const auto run = runTool("register.dat", {"-y", "-i", clip("clip.mp4"), "-ab", "12200", "-ac",
                                              "1", "-ar", "8000", "-sn", output});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A conversion of a 3 s clip must report at least 2 s of progress.
    EXPECT_GE(checkProgress(run.out), 2) << run.out;
    // The file must start with the 6-byte AMR magic text.
    EXPECT_EQ(readFile(output).substr(0, 6), "#!AMR\n");
    const auto media = inspectMedia(output);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->format, "amr");
    EXPECT_EQ(media->audioCodec, "amr_nb");
    EXPECT_GT(media->decodedAudioFrames, 100); // 3 s of 20 ms frames
    // 3 s of 32-byte frames and the header.
    EXPECT_NEAR(static_cast<double>(fileSize(output)), 6 + 150 * 32, 4 * 32);
}

// The input is copied into a temporary folder first, so the shared clip can never be harmed by
// this test.
TEST(RegisterConvert, NeverOverwritesTheInputOrAnExistingOutput)
{
    TempDir dir;
    const std::string source = dir.file("source.avi");
    copyFile(clip("clip.avi"), source);
    const std::string original = readFile(source);

    // The output is the input itself, also under another spelling of its path.
    for (const std::string &output : {source, dir.path() + "/./source.avi"}) {
        // -y is part of convertArgs, so overwriting is allowed and only the check of input against
        // output can refuse.
        const auto run = runTool("register.dat", convertArgs(source, output));
        EXPECT_NE(run.exitCode, 0);
        EXPECT_FALSE(run.err.empty());
        // The source must stay byte for byte as it was.
        EXPECT_EQ(readFile(source), original);
    }

    // Without -y an existing output stays as it was.
    const std::string existing = dir.file("existing.mp4");
    copyFile(clip("clip.mp4"), existing);
    const std::string before = readFile(existing);
    // No -y here, so the existing file must be refused and left untouched.
    const auto run = runTool("register.dat", {"-i", source, "-s", "160x120", "-sn", existing});
    EXPECT_NE(run.exitCode, 0);
    // The refusal must name the cause with the word "exists".
    EXPECT_NE(run.err.find("exists"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(existing), before);
}

TEST(RegisterConvert, BadInputsFailWithAMessage)
{
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string said; // empty: any message
    };
    // The missing-source and missing-folder cases expect exact messages, the latter including the
    // system text for ENOENT; the others accept any non-empty message.
    const Case cases[] = {
        {convertArgs(clip("broken.avi"), dir.file("a.mp4")), ""},
        {convertArgs(clip("missing.avi"), dir.file("b.mp4")),
         "the source '" + clip("missing.avi") + "' is missing"},
        {convertArgs(clip("clip.avi"), dir.file("no folder/c.mp4")),
         "cannot write in the output folder '" + dir.file("no folder") +
             "': " + std::strerror(ENOENT)},
        {convertArgs(clip("clip.avi"), dir.file("d.unknownextension")), ""},
        {{"-y", "-i", clip("clip.avi"), "-vcodec", "no_such_codec", dir.file("e.avi")}, ""},
        {{"-i"}, ""},
    };
    for (const Case &c : cases) {
        const auto run = runTool("register.dat", c.args);
        ASSERT_TRUE(run.started);
        EXPECT_GT(run.exitCode, 0);
        EXPECT_LT(run.exitCode, 128) << "killed by a signal";
        EXPECT_FALSE(run.err.empty());
        // An empty expected text is found at position 0, so it accepts any message.
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

TEST(RegisterConvert, MissingFfmpegIsReportedByName)
{
    // PATH points at an empty folder, so no ffmpeg can be found by name.
    TempDir empty;
    const char *path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    ::setenv("PATH", empty.path().c_str(), 1);
    // PATH is restored before any ASSERT can return, so a failure here cannot leave later tests
    // without ffmpeg.
    const auto run = runTool("register.dat", convertArgs(clip("clip.avi"), empty.file("a.mp4")));
    ::setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 1);
    // The error must name ffmpeg, the program that could not be found.
    EXPECT_NE(run.err.find("ffmpeg"), std::string::npos) << run.err;
}

namespace
{

// register.dat in its own process group, as the converter runs it, with its output read
// as it comes.
class GroupRun
{
public:
    // stdin is null; stdout and stderr go to two parent pipes read by readSome. group() returns
    // the child pid, which the tests pass negated to kill, so they rely on the child leading its
    // own group.
    explicit GroupRun(const std::vector<std::string> &args)
    {
        std::vector<std::string> argv{toolPath("register.dat")};
        argv.insert(argv.end(), args.begin(), args.end());
        using Source = process::ChildFd::Source;
        process::SpawnOptions setup;
        setup.fds = {{0, Source::Null}, {1, Source::ParentOut}, {2, Source::ParentOut}};
        m_started = m_child.start(argv, setup);
    }

    bool started() const { return m_started; }
    pid_t group() const { return m_child.pid(); }

    // Reads until the first progress line is there.
    bool waitForProgress()
    {
        // Returns false if both pipes close before any "time=" appears, e.g. when register.dat
        // exits at once.
        while (m_out.find("time=") == std::string::npos) {
            if (!readSome())
                return false;
        }
        return true;
    }

    int finish()
    {
        // Drains both pipes until both are closed, then waits, so a full pipe cannot block the
        // child's exit.
        while (readSome()) {
        }
        return m_child.waitForEnd();
    }

    const std::string &out() const { return m_out; }
    const std::string &err() const { return m_err; }

private:
    // Returns false only when both pipes are closed; a failed poll returns true so the caller
    // simply polls again.
    bool readSome()
    {
        pollfd fds[2] = {{m_child.parentFd(1), POLLIN, 0}, {m_child.parentFd(2), POLLIN, 0}};
        if (fds[0].fd < 0 && fds[1].fd < 0)
            return false;
        // Waits without a timeout; poll ignores a negative fd, so a pipe already closed drops out.
        if (::poll(fds, 2, -1) < 0)
            return true;
        char buffer[4096];
        std::string *targets[2] = {&m_out, &m_err};
        for (int i = 0; i < 2; ++i) {
            // A hang-up sets revents too, and its read of 0 bytes closes that side.
            if (fds[i].fd < 0 || !fds[i].revents)
                continue;
            // A read of 0 or an error closes that pipe for good.
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                targets[i]->append(buffer, static_cast<size_t>(n));
            } else if (i == 0) {
                m_child.closeParentFd(1);
            } else {
                m_child.closeParentFd(2);
            }
        }
        return true;
    }

    process::ChildProcess m_child;
    bool m_started = false;
    std::string m_out;
    std::string m_err;
};

// A long 640x480 clip encoded with libx264's slow preset at 2 Mbit/s, so the conversion is still
// running when the signals arrive; a full run gives the 20 s the pause test expects.
std::vector<std::string> slowArgs(const std::string &output)
{
    return {"-y",      "-i",      clip("long_640x480.mp4"),
            "-r",      "25",      "-b",
            "2000000", "-ab",     "128000",
            "-ac",     "2",       "-s",
            "640x480", "-ar",     "44100",
            "-vcodec", "libx264", "-vpre",
            "slow",    "-sn",     output};
}

} // namespace

TEST(RegisterSignals, StopLeavesAPlayablePartialFile)
{
    TempDir dir;
    const std::string output = dir.file("partial.mp4");
    GroupRun run(slowArgs(output));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForProgress()) << run.err();
    // A negative pid sends SIGTERM to the whole group: register.dat and its ffmpeg alike.
    ASSERT_EQ(::kill(-run.group(), SIGTERM), 0);
    const int code = run.finish();
    // register.dat itself does not die of the signal; ffmpeg ends the file and reports it.
    EXPECT_EQ(code, 1) << run.err();
    const auto media = inspectMedia(output);
    ASSERT_TRUE(media) << "the partial mp4 has no index";
    EXPECT_GT(media->decodedVideoFrames, 0);
    EXPECT_GT(media->durationSeconds, 0);
    // Shorter than the full 20 s, so the file was cut by the Stop rather than finished.
    EXPECT_LT(media->durationSeconds, 19.5);
}

// A fit to a size writes tries nobody keeps: a Stop ends it at once and leaves nothing in
// the output folder, not even the name it had reserved.
TEST(RegisterSignals, AStoppedFitLeavesNothingBehind)
{
    TempDir dir;
    std::vector<std::string> args = slowArgs(dir.file("fitted.mp4"));
    // Inserted before the last argument, so the output file stays last.
    args.insert(args.end() - 1, {"-fitsize", "1500000"});
    GroupRun run(args);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForProgress()) << run.err();
    ASSERT_EQ(::kill(-run.group(), SIGTERM), 0);
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(run.finish(), 1) << run.err();
    // The stop must end the run within 5 s rather than let the fit finish.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
    // The output folder must be empty: no tries, no output, no reserved name.
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
}

// ffmpeg cannot tell of its own death: register.dat does, and fails.
TEST(RegisterSignals, AnFfmpegKilledFromOutsideIsReported)
{
    TempDir dir;
    GroupRun run(slowArgs(dir.file("killed.mp4")));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForProgress()) << run.err();
    // Exactly one child of register.dat is taken to be its ffmpeg.
    const std::vector<pid_t> ffmpeg = childrenOf(run.group());
    ASSERT_EQ(ffmpeg.size(), 1u);
    // Only ffmpeg is killed, not the group, so register.dat must notice the death itself.
    ASSERT_EQ(::kill(ffmpeg.front(), SIGKILL), 0);
    EXPECT_EQ(run.finish(), 1);
    EXPECT_NE(run.err().find("ffmpeg was ended by signal 9"), std::string::npos) << run.err();
}

TEST(RegisterSignals, PauseAndContinueFinishTheConversion)
{
    TempDir dir;
    const std::string output = dir.file("paused.mp4");
    std::vector<std::string> args = slowArgs(output);
    GroupRun run(args);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForProgress()) << run.err();
    // SIGSTOP goes to the whole group, as the converter's Pause does.
    ASSERT_EQ(::kill(-run.group(), SIGSTOP), 0);
    // The whole group stops: the wrapper as well as its ffmpeg.
    for (char state = processState(run.group()); state != 'T'; state = processState(run.group())) {
        // A zombie means the process ended, and the state would never become 'T'.
        ASSERT_NE(state, 'Z') << "ended before it could be paused";
        std::this_thread::yield();
    }
    ASSERT_EQ(::kill(-run.group(), SIGCONT), 0);
    EXPECT_EQ(run.finish(), 0) << run.err();
    const auto media = inspectMedia(output);
    ASSERT_TRUE(media);
    // After the pause and continue, the whole 20 s clip must be in the output.
    EXPECT_NEAR(media->durationSeconds, 20, 0.5);
    EXPECT_GE(checkProgress(run.out()), 19);
}

// The converter starts register.dat with a death signal (SIGHUP; SIGTERM from a launcher
// of one thread is told apart by the changed parent). When the converter dies, running,
// paused or already stopped, register.dat has ffmpeg finish the file with exactly one
// SIGTERM; when register.dat itself is killed, ffmpeg does not run on. A stand-in converter
// in a session of its own (as on a desktop) starts the encoder; the test adopts orphans.
TEST(RegisterSignals, NothingRunsOnWhenTheConverterOrTheEncoderDies)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    enum class Then { ConverterDies, PausedConverterDies, StoppedConverterDies, EncoderDies };
    struct Case {
        const char *name;
        int deathSignal;
        Then then;
    };
    const Case cases[] = {
        {"converter dies", SIGHUP, Then::ConverterDies},
        {"converter with SIGTERM as death signal dies", SIGTERM, Then::ConverterDies},
        {"paused converter dies", SIGHUP, Then::PausedConverterDies},
        {"converter dies just after Stop", SIGHUP, Then::StoppedConverterDies},
        {"encoder dies", SIGHUP, Then::EncoderDies},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string output = dir.file("partial.mp4");
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t converter = ::fork();
        ASSERT_GE(converter, 0);
        if (converter == 0) {
            ::setsid();
            std::vector<std::string> argv{toolPath("register.dat")};
            const std::vector<std::string> args = slowArgs(output);
            argv.insert(argv.end(), args.begin(), args.end());
            using Source = process::ChildFd::Source;
            process::ChildProcess encoder;
            process::SpawnOptions setup;
            setup.fds = {{0, Source::Null}, {1, Source::ParentOut}, {2, Source::Null}};
            setup.parentDeathSignal = c.deathSignal;
            pid_t pid = -1;
            if (encoder.start(argv, setup)) {
                std::string out, piece;
                while (out.find("time=") == std::string::npos &&
                       process::readPiece(encoder.parentFd(1), piece))
                    out += piece;
                if (out.find("time=") != std::string::npos)
                    pid = encoder.pid();
            }
            (void)!::write(report[1], &pid, sizeof pid);
            for (;;)
                ::pause(); // until the test kills the stand-in
        }
        ::close(report[1]);
        pid_t encoder = -1;
        ASSERT_EQ(::read(report[0], &encoder, sizeof encoder), ssize_t(sizeof encoder));
        ::close(report[0]);
        ASSERT_GT(encoder, 0) << "register.dat did not start converting";
        const std::vector<pid_t> ffmpegs = childrenOf(encoder);
        ASSERT_EQ(ffmpegs.size(), 1u);
        const pid_t ffmpeg = ffmpegs.front();

        if (c.then == Then::EncoderDies) {
            ::kill(encoder, SIGKILL);
            // ffmpeg, now ours, ends of itself.
            EXPECT_TRUE(reapWithin(ffmpeg, std::chrono::seconds(15))) << "ffmpeg runs on";
            ::kill(converter, SIGKILL);
            ASSERT_TRUE(reapWithin(converter, std::chrono::seconds(15)));
            EXPECT_TRUE(reapWithin(encoder, std::chrono::seconds(15)));
            continue;
        }
        if (c.then == Then::PausedConverterDies) {
            // register.dat's pid is used as its group id, so ffmpeg is stopped along with it.
            ASSERT_EQ(::kill(-encoder, SIGSTOP), 0);
            for (pid_t p : {encoder, ffmpeg}) {
                // Waits until both are really stopped before the converter is killed.
                while (processState(p) != 'T')
                    std::this_thread::yield();
            }
        }
        if (c.then == Then::StoppedConverterDies) {
            // The Stop has been sent to the group but register.dat is not waited for, so the
            // converter dies while ffmpeg is still closing the file.
            ASSERT_EQ(::kill(-encoder, SIGTERM), 0); // Stop; ffmpeg is closing the file
        }
        ::kill(converter, SIGKILL);
        ASSERT_TRUE(reapWithin(converter, std::chrono::seconds(15)));
        int status = 0;
        ASSERT_TRUE(reapWithin(encoder, std::chrono::seconds(30), &status))
            << "register.dat runs on after the converter died";
        // register.dat must exit normally rather than die of the death signal.
        EXPECT_TRUE(WIFEXITED(status)) << "register.dat died of signal " << WTERMSIG(status);
        // Signal 0 only probes: -1 means ffmpeg no longer exists, not even as an unreaped zombie.
        EXPECT_EQ(::kill(ffmpeg, 0), -1) << "ffmpeg runs on";
        const auto media = inspectMedia(output);
        ASSERT_TRUE(media) << "the partial mp4 has no index";
        // The file that ffmpeg closed must hold some, but not all, of the clip.
        EXPECT_GT(media->durationSeconds, 0);
        EXPECT_LT(media->durationSeconds, 19.5);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}
