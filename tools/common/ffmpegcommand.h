#pragma once

#include "common/encoderargs.h"

#include <optional>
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

    // Every stream of the title (a keep-everything conversion, -keepall): the audio and
    // subpicture streams the title set lists that occur in the sectors, in its order, each
    // with its ISO 639-2 language (empty when none is known). Subpictures become subtitle
    // tracks, none shown by default.
    struct Track {
        int id = 0; // the MPEG-PS id as ffmpeg numbers it
        std::string language;
        std::string disposition = {}; // ffmpeg's flags for what it is: "comment", "forced", ...
    };
    bool everyStream = false;
    std::vector<Track> audioTracks;
    std::vector<Track> subtitleTracks;
    std::string palette;   // the subpictures' 16 colours, "rrggbb,..."; empty: ffmpeg guesses
    std::string frameSize; // "720x480": the stored picture, the subtitles' canvas
    // The picture's display shape as the title set gives it ("16:9", "4:3"): a picture kept
    // at its own size is shown at it.
    std::string aspect;
    // The chapter marks (and nothing else) as an FFMETADATA text; empty for none.
    std::string chapters;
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

// The search for the rates of a fit to a size, one written try after another: proportional
// steps until the size is bracketed, then between the bracket's ends; where the picture's
// rate no longer moves the size finely enough (a still picture's few key frames), the
// sound's rate fills what is left. The best try at or under the size is the result.
class FitSearch
{
public:
    FitSearch(long long targetBytes, long long durationUs, long long askedAudioBps,
              const FitRates &first, bool hasVideo, bool hasAudio);

    const FitRates &next() const { return m_next; }
    // The size the try at next() gave; false once the search is over.
    bool record(long long bytes);
    // The try just recorded is the best so far at or under the size: keep its file.
    bool lastIsBest() const { return m_lastIsBest; }
    long long bestBytes() const { return m_under ? m_under->bytes : -1; }
    int tries() const { return m_tries; }

    static constexpr int kMostTries = 6;

private:
    struct Try {
        FitRates rates;
        long long bytes = 0;
    };
    long long knob(const FitRates &rates) const;
    void setKnob(FitRates &rates, long long value) const;
    bool fillWithSound();

    long long m_target;
    long long m_durationUs;
    long long m_askedAudio;
    bool m_hasVideo;
    bool m_hasAudio;
    FitRates m_next;
    std::optional<Try> m_under, m_over, m_lastUnder;
    bool m_lastIsBest = false;
    bool m_filling = false;
    int m_tries = 0;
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
    // soundFilters go after the profile's own sound filters (the loudness of an even-out): one
    // for every sound track, or one for all. facts, when given, lets a keep-everything
    // conversion map every track of a file.
    static FfmpegPlan build(const EncoderArgs &args, const DvdStreamPlan &dvd = {},
                            const std::string &program = "ffmpeg",
                            const std::vector<std::string> &soundFilters = {},
                            const SourceFacts *facts = nullptr);

    // "Even out loudness": the call that measures the source's sound (EBU R128), and the
    // filter that brings it to -16 LUFS with true peaks at or under -1.5 dBTP from what
    // that call printed; empty when the measurement says nothing usable (no sound,
    // silence).
    // The measurement reads the same input as the conversion (a DVD title from its pipe)
    // and reports its progress on descriptor 3. Given several tracks (maps such as
    // "0:i:0x80" or "0:a:1"), it measures each in the same reading, and loudnessFilters
    // gives each its filter, in their order.
    static std::vector<std::string>
    loudnessMeasurement(const EncoderArgs &args, const DvdStreamPlan &dvd = {},
                        const std::string &program = "ffmpeg",
                        const std::vector<std::string> &tracks = {});
    static std::string loudnessFilter(const std::string &measurementOutput);
    static std::vector<std::string> loudnessFilters(const std::string &measurementOutput,
                                                    size_t tracks);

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

    // The same conversion encoded by the graphics card through VAAPI on the render device
    // (h264_vaapi, hevc_vaapi), the pictures uploaded after the other filters; nothing when
    // the plan's picture is not H.264 or HEVC made by the software encoders.
    static std::optional<FfmpegPlan> hardwarePlan(const FfmpegPlan &software,
                                                  const std::string &device);
    // A one-second encode of a test picture by that VAAPI encoder on the device.
    static std::vector<std::string> hardwareTrial(const std::string &encoder,
                                                  const std::string &device,
                                                  const std::string &program = "ffmpeg");
    // Why an encode on the card failed, from ffmpeg's exit code and what it printed:
    // "no driver: ..." when the device could not be opened, "refused: ..." otherwise; empty
    // when it worked.
    static std::string hardwareRefusal(int exitCode, const std::string &said);

    // Old x264 preset names become today's -preset or -profile:v.
    static std::vector<std::string> presetOptions(const std::string &name);
};

} // namespace tools
