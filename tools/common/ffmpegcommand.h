#pragma once

#include "common/encoderargs.h"

#include <string>
#include <vector>

namespace tools
{

// How a DVD sector stream is handed to ffmpeg; inactive for file inputs.
struct DvdStreamPlan {
    bool active = false;
    std::string audioMap;    // "0:i:0x80", "0:a:0?" for the first audio stream, empty for none
    std::string subtitleMap; // "0:i:0x21" to burn in, empty for none
    long long probeSize = 0; // bytes ffmpeg must read before it has seen every chosen stream
};

// What the probe told of a file source (ProbeWriter::streamFacts): its length and its
// streams in order, each with whether the output's muxer takes it as it is.
struct SourceFacts {
    struct Stream {
        char kind = 'D'; // V, A, S or D
        std::string codec;
        int takes = -1; // 1 the muxer takes it as it is, 0 not, -1 unknown
    };
    bool known = false;
    long long durationUs = -1;
    std::vector<Stream> streams;

    static SourceFacts parse(const std::string &text);
    int count(char kind) const;
    const Stream *nth(char kind, int n) const; // the n-th stream of that kind, from 0
};

// The rates of one try at a file size: video and sound in bit/s.
struct FitRates {
    long long videoBps = 0;
    long long audioBps = 0;
    std::string refusal; // why the size cannot be reached; the rates are then 0
};

struct FfmpegPlan {
    std::vector<std::string> argv; // starts with the program
    bool amrOutput = false;        // ffmpeg writes 8000 Hz mono s16le to its standard output
    int amrBitrate = 12200;
    std::vector<std::string> notes; // obsolete options that were dropped, for the console
};

// Turns the converter's FFmpeg-style options into a call of a current ffmpeg. Later options
// still override earlier ones, as with the old encoder.
class FfmpegCommand
{
public:
    // soundFilter goes after the profile's own sound filters (the loudness of an even-out).
    // facts, when given, lets a keep-everything conversion map every track of a file.
    static FfmpegPlan build(const EncoderArgs &args, const DvdStreamPlan &dvd = {},
                            const std::string &program = "ffmpeg",
                            const std::string &soundFilter = {},
                            const SourceFacts *facts = nullptr);

    // "Even out loudness": the call that measures the source's sound (EBU R128), and the
    // filter that brings it to -16 LUFS with true peaks at or under -1.5 dBTP from what
    // that call printed; empty when the measurement says nothing usable (no sound,
    // silence).
    // The measurement reads the same input as the conversion (a DVD title from its pipe)
    // and reports its progress on descriptor 3.
    static std::vector<std::string> loudnessMeasurement(const EncoderArgs &args,
                                                        const DvdStreamPlan &dvd = {},
                                                        const std::string &program = "ffmpeg");
    static std::string loudnessFilter(const std::string &measurementOutput);

    // Current encoder name for a codec name the old encoder knew.
    static std::string modernCodec(const std::string &name, bool audio);
    // True for extensions whose format carries sound only.
    static bool isAudioOnlyExtension(const std::string &extension);
    // Paths go to ffmpeg with an explicit protocol, so "-x.avi" or "a:b.avi" stay file names.
    static std::string fileUrl(const std::string &path);
    // The filters that fit a picture into a width x height frame shown at the aspect
    // ratio, centred on black, never stretched.
    static std::string fitFilter(int width, int height, double aspect);
    // The muxer ffmpeg picks for an output extension ("mkv" gives "matroska").
    static std::string muxerFor(const std::string &extension);
    // Why a stream copy of this source into that extension's container cannot be made,
    // in words for the user; empty when it can. Looks at the first video and the first
    // audio stream, the two a copy keeps.
    static std::string copyRefusal(const SourceFacts &facts, const std::string &extension);
    // The first try at a file of targetBytes from a source of durationUs: the sound keeps
    // the asked rate where it leaves room for the picture; the rest, less what the
    // container needs, goes to the picture.
    static FitRates fitRates(long long targetBytes, long long durationUs, long long askedAudioBps,
                             bool hasVideo, bool hasAudio);
    // The video rate of the next try after a try at rate gave gotBytes.
    static long long nextFitRate(long long rate, long long targetBytes, long long gotBytes);

    // Old x264 preset names become today's -preset or -profile:v.
    static std::vector<std::string> presetOptions(const std::string &name);
};

} // namespace tools
