/*
 * Reads a media file through libavformat into a ProbeInfo and turns it into two texts: an
 * ffmpeg-style "Input #0" report, and a plain list of each stream's kind and codec and whether an
 * output muxer accepts it. read opens the file and copies the container's and each stream's
 * parameters. It drops any stored stream rate above the whole file's rate, then has measureRates
 * sample packets to fill in the audio and video rates still missing. format works out one overall
 * rate through overallKbps and keeps the report's comma-separated fields in fixed places.
 * streamFacts asks containerTakes about each stream's codec.
 */
#include "common/probewriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

namespace tools
{

namespace
{

// Commas separate the fields the converter counts, and the first "x" of a video line is
// taken as the size: neither may appear in the fields before it.
std::string field(const std::string &text, bool beforeSize = false)
{
    std::string clean;
    for (char c : text) {
        if (c == ',' || c == '\r' || c == '\n')
            continue;
        clean += beforeSize && c == 'x' ? 'X' : c;
    }
    // An empty field would still be counted, so "unknown" holds its place.
    return clean.empty() ? "unknown" : clean;
}

std::string timeText(long long us)
{
    if (us < 0)
        us = 0;
    // Rounds to the nearest hundredth of a second: 1,234,567 us gives (1234567 + 5000) / 10000 =
    // 123 centiseconds, printed as 00:00:01.23; the hours are not wrapped.
    const long long centis = (us + 5000) / 10000;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld.%02lld", centis / 360000,
                  centis / 6000 % 60, centis / 100 % 60, centis % 100);
    return buffer;
}

std::string avError(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

// Matroska, WebM and Ogg mostly store no rate per stream, so one is measured from the packets of
// the first seconds: long enough to even out a key frame, short enough to keep the probe quick.
constexpr int64_t kSampleUs = 3 * AV_TIME_BASE;
// kMaxPackets and kMaxBytes stop the reading however long the sample has run; the byte limit
// counts every packet delivered, not only the sampled streams'.
constexpr int64_t kShortestSampleUs = AV_TIME_BASE / 2; // below this a rate says little
constexpr int kMaxPackets = 4000;
constexpr int64_t kMaxBytes = 8 << 20;

// What one stream's packets add up to during the sampling; coveredUs turns it into the time the
// counted bytes stand for.
struct RateSample {
    int64_t bytes = 0;
    int packets = 0;
    int stamped = 0;            // packets with a time stamp
    bool lastUndurated = false; // the latest-ending packet had no duration
    int64_t firstUs = AV_NOPTS_VALUE;
    int64_t endUs = AV_NOPTS_VALUE; // latest time stamp plus duration
    int64_t durationsUs = 0;
    bool complete = false;

    // The stream time the counted bytes stand for.
    int64_t coveredUs() const
    {
        // The span runs from the earliest stamp to the latest stamp plus its duration. For
        // example, 4 stamped packets spanning 300,000 us whose last has no duration become 300,000
        // + 300,000 / 3 = 400,000 us.
        int64_t span = stamped > 0 ? endUs - firstUs : 0;
        // Without its duration the last packet is left out of the span: add an average one.
        if (lastUndurated && stamped > 1)
            span += span / (stamped - 1);
        // Packets without time stamps (inside an Ogg page) still carry their durations.
        return std::max(span, durationsUs);
    }
};

void measureRates(AVFormatContext *context, std::vector<ProbeStream> &streams)
{
    // Indexed by the libav stream number; read sets each ProbeStream's index to that number, so
    // the lookup stays in range. Only video and audio streams with no known rate are sampled.
    std::vector<ProbeStream *> targets(context->nb_streams, nullptr);
    int remaining = 0;
    for (ProbeStream &stream : streams) {
        const bool media =
            stream.kind == ProbeStream::Kind::Video || stream.kind == ProbeStream::Kind::Audio;
        if (media && stream.bitRate <= 0) {
            targets[static_cast<size_t>(stream.index)] = &stream;
            ++remaining;
        }
    }
    if (remaining == 0)
        return;
    // The demuxer skips the packets of the other streams instead of handing them over.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (!targets[i])
            context->streams[i]->discard = AVDISCARD_ALL;
    }

    std::vector<RateSample> samples(context->nb_streams);
    AVPacket *packet = av_packet_alloc();
    int64_t startUs = AV_NOPTS_VALUE;
    int64_t bytes = 0;
    // The loop ends when the packet cannot be allocated, when the packet or byte limit is reached,
    // when reading fails or the file ends, or when every sampled stream has covered kSampleUs.
    for (int packets = 0; packet && remaining > 0 && packets < kMaxPackets && bytes < kMaxBytes &&
                          av_read_frame(context, packet) >= 0;
         ++packets) {
        bytes += packet->size;
        const auto index = static_cast<size_t>(packet->stream_index);
        // A stream that turns up after probing has no slot and is skipped.
        if (index >= targets.size() || !targets[index]) {
            av_packet_unref(packet);
            continue;
        }
        const AVRational timeBase = context->streams[index]->time_base;
        RateSample &sample = samples[index];
        sample.bytes += packet->size;
        ++sample.packets;
        // Durations are rescaled to microseconds; a missing or zero duration adds nothing.
        const int64_t durationUs =
            packet->duration > 0 ? av_rescale_q(packet->duration, timeBase, AV_TIME_BASE_Q) : 0;
        sample.durationsUs += durationUs;
        // The presentation stamp is preferred and the decoding stamp stands in for it; both are
        // read before the packet is released.
        const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        av_packet_unref(packet);
        if (stamp != AV_NOPTS_VALUE) {
            const int64_t us = av_rescale_q(stamp, timeBase, AV_TIME_BASE_Q);
            ++sample.stamped;
            if (sample.firstUs == AV_NOPTS_VALUE || us < sample.firstUs)
                sample.firstUs = us;
            // The comparison uses >= so that a later packet ending at the same time decides
            // whether the last packet lacked a duration.
            if (sample.endUs == AV_NOPTS_VALUE || us + durationUs >= sample.endUs) {
                sample.endUs = us + durationUs;
                sample.lastUndurated = durationUs == 0;
            }
            // startUs is the first stamp seen on any sampled stream, so every stream is measured
            // against one start.
            if (startUs == AV_NOPTS_VALUE)
                startUs = us;
            // A stream with nothing in the first seconds must not keep the reading going.
            if (us - startUs > 2 * kSampleUs)
                break;
        }
        // Each stream counts down remaining only once, on the packet that takes it to kSampleUs.
        if (!sample.complete && sample.coveredUs() >= kSampleUs) {
            sample.complete = true;
            --remaining;
        }
    }
    av_packet_free(&packet);

    for (size_t i = 0; i < targets.size(); ++i) {
        const RateSample &sample = samples[i];
        const int64_t coveredUs = sample.coveredUs();
        // A rate needs more than one packet and at least half a second. For example, 375,000 bytes
        // over 3,000,000 us give 375000 * 8 * 1000000 / 3000000 = 1,000,000 bit/s.
        if (targets[i] && sample.packets > 1 && coveredUs >= kShortestSampleUs)
            targets[i]->bitRate = sample.bytes * 8 * AV_TIME_BASE / coveredUs;
    }
}

} // namespace

long long ProbeWriter::overallKbps(const ProbeInfo &info)
{
    // The container's rate comes first, then file size over duration, then the sum of the stream
    // rates. For example, 10,000,000 bytes over 80,000,000 us give 10000000 * 8 * 1000 / 80000000
    // = 1000 kb/s.
    if (info.bitRate > 0)
        return info.bitRate / 1000;
    if (info.fileSize > 0 && info.durationUs > 0)
        return info.fileSize * 8 * 1000 / info.durationUs;
    long long sum = 0;
    for (const ProbeStream &stream : info.streams)
        sum += stream.bitRate;
    return sum / 1000;
}

std::string ProbeWriter::format(const ProbeInfo &info)
{
    std::string report;
    char buffer[512];
    const long long overall = overallKbps(info);
    // A stream rate above the whole file's is a header's maximum, not a measurement
    // (MPEG-1 video reports 104857 kb/s).
    auto streamKbps = [overall](const ProbeStream &stream) -> long long {
        const long long kbps = stream.bitRate / 1000;
        if (kbps <= 0 || (overall > 0 && kbps > overall))
            return 0;
        return kbps;
    };
    // The audio total is what the video line subtracts when its own rate is missing.
    long long audioKbps = 0;
    for (const ProbeStream &stream : info.streams) {
        if (stream.kind == ProbeStream::Kind::Audio)
            audioKbps += streamKbps(stream);
    }

    report += "Input #0, " + field(info.formatName) + ":\r\n";
    // The sign is printed apart from the magnitude so that the division and remainder stay
    // positive: -1,500,000 us prints as -1.500000.
    const long long startUs = info.startUs < 0 ? -info.startUs : info.startUs;
    std::snprintf(buffer, sizeof buffer,
                  "  Duration: %s, start: %s%lld.%06lld, bitrate: %lld kb/s\r\n",
                  timeText(info.durationUs).c_str(), info.startUs < 0 ? "-" : "", startUs / 1000000,
                  startUs % 1000000, overall);
    report += buffer;

    for (const ProbeStream &stream : info.streams) {
        std::string line = "    Stream #0." + std::to_string(stream.index) + ": ";
        switch (stream.kind) {
        case ProbeStream::Kind::Video: {
            line += "Video: " + field(stream.codec, true) + ", " + field(stream.pixelFormat, true) +
                    ", " + std::to_string(stream.width) + "x" + std::to_string(stream.height);
            // The display aspect is width times SAR over height times SAR, reduced: 720x480 at
            // 32:27 gives 23040:12960, and dividing by their gcd of 1440 gives 16:9.
            if (stream.sarNum > 0 && stream.sarDen > 0 && stream.width > 0 && stream.height > 0) {
                long long darNum = static_cast<long long>(stream.width) * stream.sarNum;
                long long darDen = static_cast<long long>(stream.height) * stream.sarDen;
                const long long divisor = std::gcd(darNum, darDen);
                std::snprintf(buffer, sizeof buffer, " [PAR %d:%d DAR %lld:%lld]", stream.sarNum,
                              stream.sarDen, darNum / divisor, darDen / divisor);
                line += buffer;
            }
            // The rate field must be there so that the frame rate stays the fourth field:
            // without a measured rate, what the audio leaves of the whole.
            long long kbps = streamKbps(stream);
            // For example, an overall rate of 1000 kb/s with 128 kb/s of audio gives 872; when the
            // audio reaches the overall rate, the video is shown the whole of it.
            if (kbps == 0)
                kbps = overall > audioKbps ? overall - audioKbps : overall;
            // An unknown frame rate stays at its default and is printed as such.
            std::snprintf(buffer, sizeof buffer, ", %lld kb/s, %.2f tb(r)", kbps, stream.frameRate);
            line += buffer;
            break;
        }
        case ProbeStream::Kind::Audio: {
            line += "Audio: " + field(stream.codec) + ", " + std::to_string(stream.sampleRate) +
                    " Hz, " + field(stream.channelLayout);
            // An audio line ends after its layout, so a rate that is not known is simply left out.
            if (const long long kbps = streamKbps(stream); kbps > 0)
                line += ", " + std::to_string(kbps) + " kb/s";
            break;
        }
        case ProbeStream::Kind::Subtitle:
            line += "Subtitle: " + field(stream.codec);
            break;
        case ProbeStream::Kind::Data:
            line += "Data: " + field(stream.codec);
            break;
        }
        report += line + "\r\n";
    }
    return report;
}

std::optional<ProbeInfo> ProbeWriter::read(const std::string &path, std::string *error)
{
    auto fail = [error](const std::string &message) -> std::optional<ProbeInfo> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // The report is the only output; the library's own messages would interleave with it.
    av_log_set_level(AV_LOG_QUIET);

    AVFormatContext *context = nullptr;
    // The "file:" protocol keeps names such as "a:b.avi" from being read as another protocol.
    const std::string url = "file:" + path;
    int rc = avformat_open_input(&context, url.c_str(), nullptr, nullptr);
    if (rc < 0)
        return fail(avError(rc));
    rc = avformat_find_stream_info(context, nullptr);
    if (rc < 0) {
        // The opened input must be closed on this failure too.
        avformat_close_input(&context);
        return fail(avError(rc));
    }

    ProbeInfo info;
    // Demuxer names can be comma-separated lists ("mov,mp4,m4a,..."), and only the first name is
    // kept.
    std::string name = context->iformat && context->iformat->name ? context->iformat->name : "";
    info.formatName = name.substr(0, name.find(','));
    info.bitRate = context->bit_rate;
    info.startUs = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
    // avio_size is negative when the size is unknown; overallKbps only uses a positive size.
    if (context->pb)
        info.fileSize = avio_size(context->pb);
    long long streamDurationUs = -1;

    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *st = context->streams[i];
        const AVCodecParameters *par = st->codecpar;
        // The longest stream's duration stands in when the container states none; it is taken
        // before attached pictures are skipped.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
            const long long us = av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q);
            if (us > streamDurationUs)
                streamDurationUs = us;
        }
        // Cover art is left out of the streams, but the numbering of the rest is kept, so the
        // indices can have gaps.
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        ProbeStream stream;
        stream.index = static_cast<int>(i);
        stream.codec = avcodec_get_name(par->codec_id);
        if (const AVCodec *encoder = avcodec_find_encoder(par->codec_id))
            stream.encoder = encoder->name;
        stream.bitRate = par->bit_rate;
        switch (par->codec_type) {
        case AVMEDIA_TYPE_VIDEO: {
            stream.kind = ProbeStream::Kind::Video;
            if (const char *pix = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format)))
                stream.pixelFormat = pix;
            stream.width = par->width;
            stream.height = par->height;
            // The stream's sample aspect ratio is preferred over the codec parameters' one.
            AVRational sar =
                st->sample_aspect_ratio.num ? st->sample_aspect_ratio : par->sample_aspect_ratio;
            if (sar.num > 0 && sar.den > 0) {
                stream.sarNum = sar.num;
                stream.sarDen = sar.den;
            }
            // The average frame rate is used when it is valid, and the real base rate otherwise.
            AVRational rate = st->avg_frame_rate.num && st->avg_frame_rate.den ? st->avg_frame_rate
                                                                               : st->r_frame_rate;
            if (rate.num && rate.den)
                stream.frameRate = av_q2d(rate);
            break;
        }
        case AVMEDIA_TYPE_AUDIO: {
            stream.kind = ProbeStream::Kind::Audio;
            stream.sampleRate = par->sample_rate;
            stream.channels = par->ch_layout.nb_channels;
            char layout[128] = {};
            if (av_channel_layout_describe(&par->ch_layout, layout, sizeof layout) > 0)
                stream.channelLayout = layout;
            if (stream.bitRate <= 0) {
                // Uncompressed audio states no rate but has a fixed one.
                const int bits = av_get_bits_per_sample(par->codec_id);
                // For example, 16-bit PCM at 48000 Hz in stereo gives 16 * 48000 * 2 = 1,536,000
                // bit/s.
                if (bits > 0)
                    stream.bitRate = static_cast<long long>(bits) * par->sample_rate *
                                     par->ch_layout.nb_channels;
            }
            break;
        }
        case AVMEDIA_TYPE_SUBTITLE:
            stream.kind = ProbeStream::Kind::Subtitle;
            break;
        default:
            stream.kind = ProbeStream::Kind::Data;
            break;
        }
        info.streams.push_back(stream);
    }
    info.durationUs = context->duration != AV_NOPTS_VALUE && context->duration > 0
                          ? context->duration
                          : streamDurationUs;
    // A stored rate above the whole file's is a header's maximum (MPEG-1 video): measure it.
    if (const long long overall = overallKbps(info); overall > 0) {
        for (ProbeStream &stream : info.streams) {
            if (stream.bitRate / 1000 > overall)
                stream.bitRate = 0;
        }
    }
    // The sampling reads packets, so the context stays open until it is done.
    measureRates(context, info.streams);
    avformat_close_input(&context);

    bool media = false;
    for (const ProbeStream &stream : info.streams) {
        media = media || stream.kind == ProbeStream::Kind::Video ||
                stream.kind == ProbeStream::Kind::Audio;
    }
    // A file with only subtitle or data streams is refused, after its context has been closed.
    if (!media)
        return fail("no audio or video stream found");
    return info;
}

int ProbeWriter::containerTakes(const std::string &muxer, const std::string &codec)
{
    const AVOutputFormat *format = av_guess_format(muxer.c_str(), nullptr, nullptr);
    const AVCodecDescriptor *descriptor = avcodec_descriptor_get_by_name(codec.c_str());
    if (!format || !descriptor)
        return -1;
    // avformat_query_codec answers 1 when the muxer takes the codec, 0 when it does not and a
    // negative value when it cannot tell; these become 1, 0 and -1.
    const int answer = avformat_query_codec(format, descriptor->id, FF_COMPLIANCE_NORMAL);
    return answer < 0 ? -1 : answer > 0 ? 1 : 0;
}

std::string ProbeWriter::streamFacts(const ProbeInfo &info, const std::string &muxer)
{
    // One line gives the duration, then one line per stream in report order holds its kind letter,
    // its codec and containerTakes' answer, separated by spaces.
    std::string text = "duration_us=" + std::to_string(info.durationUs) + "\n";
    for (const ProbeStream &stream : info.streams) {
        const char kind = stream.kind == ProbeStream::Kind::Video      ? 'V'
                          : stream.kind == ProbeStream::Kind::Audio    ? 'A'
                          : stream.kind == ProbeStream::Kind::Subtitle ? 'S'
                                                                       : 'D';
        text += std::string(1, kind) + " " + stream.codec + " " +
                std::to_string(containerTakes(muxer, stream.codec)) + "\n";
    }
    return text;
}

} // namespace tools
