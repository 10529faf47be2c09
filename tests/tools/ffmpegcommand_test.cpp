#include "common/ffmpegcommand.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using tools::DvdStreamPlan;
using tools::EncoderArgs;
using tools::FfmpegCommand;
using tools::FfmpegPlan;

namespace
{

using Args = std::vector<std::string>;

// A DVD title read with one audio and one subtitle stream.
DvdStreamPlan oneStream(const std::string &audio, const std::string &subtitle, long long probe)
{
    DvdStreamPlan plan;
    plan.active = true;
    plan.audioMap = audio;
    plan.subtitleMap = subtitle;
    plan.probeSize = probe;
    return plan;
}

FfmpegPlan build(const Args &args, const DvdStreamPlan &dvd = {})
{
    std::string error;
    const auto parsed = EncoderArgs::parse(args, &error);
    EXPECT_TRUE(parsed) << error;
    return parsed ? FfmpegCommand::build(*parsed, dvd) : FfmpegPlan{};
}

// Position of the run of arguments, or -1.
long findRun(const Args &argv, const Args &run)
{
    const auto it = std::search(argv.begin(), argv.end(), run.begin(), run.end());
    return it == argv.end() ? -1 : static_cast<long>(it - argv.begin());
}

std::string joined(const Args &argv)
{
    std::string text;
    for (const auto &arg : argv)
        text += "[" + arg + "]";
    return text;
}

} // namespace

TEST(FfmpegCommand, TranslatesOldOptionsAndKeepsTheirOrder)
{
    struct Case {
        Args args;
        std::vector<Args> present; // in this order
        std::vector<Args> absent;
    };
    const Case cases[] = {
        // The converter's own line: -b and -ab become per-stream rates.
        {{"-y", "-i", "in.mpg", "-r", "25", "-b", "1500000", "-ab", "128000", "-ac", "2", "-aspect",
          "1.3333", "-s", "320x240", "-ar", "44100", "-sn", "out.avi"},
         {{"-nostdin"},
          {"-progress", "pipe:3"},
          {"-y"},
          {"-i", "file:in.mpg"},
          {"-r", "25"},
          {"-b:v", "1500000"},
          {"-b:a", "128000"},
          {"-ac", "2"},
          {"-s", "320x240"},
          {"-ar", "44100"},
          {"-sn"},
          {"file:out.avi"}},
         // The frame's shape goes into the fit of the picture (see below), not a stretch.
         {{"-b"}, {"-ab"}, {"-n"}, {"-aspect"}}},
        // Without -y nothing is overwritten, and no prompt waits for a key.
        {{"-i", "in.avi", "out.avi"}, {{"-nostdin"}, {"-n"}}, {{"-y"}}},
        // Profile options placed later override the size; both stay, in order.
        {{"-i", "a.avi", "-s", "320x240", "-s", "640x480", "o.avi"},
         {{"-s", "320x240"}, {"-s", "640x480"}},
         {}},
        // Codecs and options that ffmpeg no longer knows under their old names.
        {{"-i", "a.avi", "-vcodec", "xvid", "-acodec", "libfaac", "-flags", "+4mv+aic", "-qscale",
          "3", "o.avi"},
         {{"-vcodec", "libxvid"}, {"-acodec", "aac"}, {"-flags", "+mv4+aic"}, {"-q:v", "3"}},
         {}},
        {{"-i", "a.avi", "-acodec", "vorbis", "-acodec", "mp3", "-vcodec", "h264", "o.mkv"},
         {{"-acodec", "libvorbis"}, {"-acodec", "libmp3lame"}, {"-vcodec", "libx264"}},
         {}},
        {{"-i", "a.avi", "-acodec", "amr_nb", "o.3gp"}, {{"-acodec", "aac"}}, {}},
        {{"-i", "a.avi", "-title", "My clip", "-author", "Me", "o.mp4"},
         {{"-metadata", "title=My clip"}, {"-metadata", "artist=Me"}},
         {{"-title"}}},
        {{"-i", "a.avi", "-vpre", "hq", "-vpre", "ipod640", "o.mp4"},
         {{"-preset", "slow"}, {"-profile:v", "baseline"}},
         {{"-vpre"}}},
        {{"-i", "a.avi", "-deinterlace", "-croptop", "8", "-cropbottom", "8", "-vf", "hflip",
          "o.avi"},
         {{"-vf", "yadif,crop=iw-0:ih-16:0:8,hflip"}},
         {{"-deinterlace"}, {"-croptop"}, {"hflip"}}},
        // 4:4:4 sources must not give 4:4:4 outputs; copied or audio-only streams are left be.
        {{"-i", "a.mov", "-vcodec", "libx264", "o.mp4"}, {{"-pix_fmt", "yuv420p"}}, {}},
        {{"-i", "a.mov", "-vcodec", "copy", "o.mp4"}, {}, {{"-pix_fmt"}}},
        {{"-i", "a.avi", "-ab", "128000", "o.mp3"}, {{"-vn"}}, {{"-pix_fmt"}}},
        {{"-i", "a.avi", "-vn", "o.mkv"}, {{"-vn"}}, {{"-pix_fmt"}}},
        // .vob needs the DVD muxer for its NAV packs.
        {{"-i", "a.avi", "-target", "pal-dvd", "o.vob"},
         {{"-target", "pal-dvd"}, {"-f", "dvd", "file:o.vob"}},
         {}},
        {{"-i", "a.avi", "-f", "mpeg", "o.vob"}, {{"-f", "mpeg", "file:o.vob"}}, {{"-f", "dvd"}}},
        // Paths are always files, whatever they start with.
        {{"-i", "-dash.avi", "-sn", "-out.avi"}, {{"-i", "file:-dash.avi"}, {"file:-out.avi"}}, {}},
    };
    for (const Case &c : cases) {
        const FfmpegPlan plan = build(c.args);
        long last = -1;
        for (const Args &run : c.present) {
            const long at = findRun(plan.argv, run);
            EXPECT_GE(at, 0) << joined(run) << " missing in " << joined(plan.argv);
            EXPECT_GT(at, last) << joined(run) << " out of order in " << joined(plan.argv);
            last = std::max(last, at);
        }
        for (const Args &run : c.absent)
            EXPECT_EQ(findRun(plan.argv, run), -1) << joined(run) << " in " << joined(plan.argv);
        EXPECT_EQ(plan.argv.front(), "ffmpeg");
        EXPECT_EQ(std::count(plan.argv.begin(), plan.argv.end(), ""), 0);
    }
}

TEST(FfmpegCommand, PictureSizesAreFittedToTheCodec)
{
    const struct {
        Args args;
        std::string size;
    } cases[] = {
        {{"-i", "a.avi", "-s", "321x241", "-vcodec", "mpeg4", "o.avi"}, "320x240"},
        {{"-i", "a.avi", "-s", "320x240", "-vcodec", "mpeg4", "o.avi"}, "320x240"},
        {{"-i", "a.avi", "-s", "321x241", "-vcodec", "rv10", "o.rm"}, "320x240"},
        {{"-i", "a.avi", "-s", "330x250", "-vcodec", "rv10", "o.rm"}, "320x240"},
        {{"-i", "a.avi", "-s", "330x250", "-vcodec", "rv20", "o.rm"}, "328x248"},
        {{"-i", "a.avi", "-s", "hd720", "o.mp4"}, "hd720"},
    };
    for (const auto &c : cases) {
        const FfmpegPlan plan = build(c.args);
        EXPECT_GE(findRun(plan.argv, {"-s", c.size}), 0) << joined(plan.argv);
    }
}

// The picture is fitted into the frame the converter asks for, by the frame's shape; a
// stream copy, sound only, or no size leave the picture as it is. (The fit itself is
// measured on decoded pictures in register_shapes_test.)
TEST(FfmpegCommand, ThePictureIsFittedIntoTheFrameNotStretched)
{
    const struct {
        Args args;
        std::string fit; // empty: no fit
    } cases[] = {
        {{"-i", "a.avi", "-aspect", "1.7778", "-s", "640x360", "o.mp4"},
         FfmpegCommand::fitFilter(640, 360, 1.7778)},
        {{"-i", "a.avi", "-aspect", "16:9", "-s", "hd720", "o.mp4"},
         FfmpegCommand::fitFilter(1280, 720, 16.0 / 9)},
        {{"-i", "a.avi", "-s", "320x240", "-aspect", "4/3", "-vf", "hflip", "o.avi"},
         "hflip," + FfmpegCommand::fitFilter(320, 240, 4.0 / 3)},
        {{"-i", "a.avi", "-s", "320x240", "o.avi"}, FfmpegCommand::fitFilter(320, 240, 320.0 / 240)},
        {{"-i", "a.avi", "-target", "ntsc-dvd", "-aspect", "16:9", "o.mpg"},
         FfmpegCommand::fitFilter(720, 480, 16.0 / 9)},
        {{"-i", "a.avi", "-target", "pal-vcd", "o.mpg"}, FfmpegCommand::fitFilter(352, 288, 4.0 / 3)},
        {{"-i", "a.avi", "-aspect", "1.3333", "-s", "320x240", "-vcodec", "copy", "o.mkv"}, ""},
        {{"-i", "a.avi", "-s", "320x240", "o.mp3"}, ""},
        {{"-i", "a.avi", "-vcodec", "libx264", "o.mp4"}, ""},
    };
    for (const auto &c : cases) {
        const FfmpegPlan plan = build(c.args);
        if (c.fit.empty()) {
            EXPECT_EQ(findRun(plan.argv, {"-vf"}), -1) << joined(plan.argv);
            continue;
        }
        EXPECT_GE(findRun(plan.argv, {"-vf", c.fit}), 0) << joined(plan.argv);
        EXPECT_EQ(findRun(plan.argv, {"-aspect"}), -1) << joined(plan.argv);
    }
    EXPECT_NE(FfmpegCommand::fitFilter(320, 240, 4.0 / 3).find("pad=320:240:"), std::string::npos);
}

TEST(FfmpegCommand, OutputPathComesLast)
{
    const FfmpegPlan plan = build({"-i", "a.avi", "-vcodec", "mpeg4", "-sn", "/out/b c.avi"});
    EXPECT_EQ(plan.argv.back(), "file:/out/b c.avi");
}

TEST(FfmpegCommand, ObsoleteOptionsAreDroppedWithANote)
{
    const FfmpegPlan plan = build({"-i", "a.avi", "-sameq", "-padtop", "8", "o.avi"});
    EXPECT_EQ(findRun(plan.argv, {"-sameq"}), -1);
    EXPECT_EQ(findRun(plan.argv, {"-padtop"}), -1);
    EXPECT_EQ(plan.notes.size(), 2u);
}

TEST(FfmpegCommand, DvdInputIsReadFromThePipeWithTheChosenStreams)
{
    struct Case {
        Args args;
        DvdStreamPlan dvd;
        std::vector<Args> present;
        std::vector<Args> absent;
    };
    const std::string dvd = "vts://01*100*900*0x80*0x21*//media/dvd";
    const Case cases[] = {
        // Interlaced DVD pictures are deinterlaced before the subtitle is burnt in; progressive
        // ones pass.
        {{"-y", "-i", dvd, "-s", "320x240", "o.mp4"},
         oneStream("0:i:0x80", "0:i:0x21", 12000000),
         {{"-f", "mpeg", "-probesize", "12000000"},
          {"-i", "pipe:0"},
          {"-filter_complex",
           "[0:v:0]yadif=deint=interlaced[base];[base][0:i:0x21]overlay=eof_action=pass," +
               FfmpegCommand::fitFilter(320, 240, 320.0 / 240) + "[v]",
           "-map", "[v]"},
          {"-map", "0:i:0x80"},
          {"-s", "320x240"}},
         {{"-vf"}}},
        // Disc targets keep the interlaced picture; profile filters follow the overlay.
        {{"-i", dvd, "-target", "pal-dvd", "-vf", "hflip", "o.vob"},
         oneStream("0:i:0x1c0", "0:i:0x20", 0),
         {{"-filter_complex", "[0:v:0][0:i:0x20]overlay=eof_action=pass,hflip," +
                                  FfmpegCommand::fitFilter(720, 576, 4.0 / 3) + "[v]"},
          {"-map", "0:i:0x1c0"}},
         {{"-probesize"}, {"yadif"}}},
        {{"-i", dvd, "-vf", "hflip", "o.avi"},
         oneStream("0:a:0?", "", 0),
         {{"-map", "0:v:0"}, {"-vf", "yadif=deint=interlaced,hflip"}, {"-map", "0:a:0?"}},
         {{"-filter_complex"}}},
        // Sound only: no picture is mapped.
        {{"-i", dvd, "o.mp3"},
         oneStream("0:i:0xa0", "0:i:0x21", 0),
         {{"-vn"}, {"-map", "0:i:0xa0"}},
         {{"-map", "0:v:0"}, {"-filter_complex"}}},
    };
    for (const Case &c : cases) {
        const FfmpegPlan plan = build(c.args, c.dvd);
        for (const Args &run : c.present)
            EXPECT_GE(findRun(plan.argv, run), 0)
                << joined(run) << " missing in " << joined(plan.argv);
        for (const Args &run : c.absent)
            EXPECT_EQ(findRun(plan.argv, run), -1) << joined(run) << " in " << joined(plan.argv);
    }
}

TEST(FfmpegCommand, AmrOutputHandsRawSamplesToTheOwnEncoder)
{
    const FfmpegPlan plan = build({"-y", "-i", "a.mp4", "-r", "25", "-b", "800000", "-ab", "7400",
                                   "-ac", "1", "-s", "176x144", "-ar", "8000", "-sn", "o.amr"});
    EXPECT_TRUE(plan.amrOutput);
    EXPECT_EQ(plan.amrBitrate, 7400);
    EXPECT_GE(findRun(plan.argv, {"-vn", "-sn", "-ac", "1", "-ar", "8000", "-c:a", "pcm_s16le",
                                  "-f", "s16le", "pipe:1"}),
              0)
        << joined(plan.argv);
    for (const Args &run : std::vector<Args>{{"-b:v"}, {"-s"}, {"-b:a"}, {"file:o.amr"}})
        EXPECT_EQ(findRun(plan.argv, run), -1) << joined(run);

    EXPECT_EQ(build({"-i", "a.mp4", "o.AMR"}).amrBitrate, 12200);
    EXPECT_EQ(build({"-i", "a.mp4", "-ab", "10.2k", "o.amr"}).amrBitrate, 10200);
    EXPECT_FALSE(build({"-i", "a.mp4", "o.3gp"}).amrOutput);
}

// A copy takes no encoder or filter options, and none of a DVD title's own filters.
TEST(FfmpegCommand, ACopyTakesNoEncoderOptions)
{
    const Args argv = build({"-y", "-i", "in.avi", "-r", "25", "-b", "800000", "-ab", "128000",
                             "-ac", "2", "-s", "640x480", "-aspect", "1.3333", "-ar", "44100",
                             "-vcodec", "copy", "-acodec", "copy", "-sn", "out.mkv"})
                          .argv;
    for (const char *gone : {"-r", "-b:v", "-b:a", "-ac", "-s", "-aspect", "-ar", "-vf", "-pix_fmt"})
        EXPECT_EQ(std::find(argv.begin(), argv.end(), gone), argv.end()) << gone << joined(argv);
    EXPECT_GE(findRun(argv, {"-vcodec", "copy", "-acodec", "copy", "-sn"}), 0) << joined(argv);

    DvdStreamPlan dvd;
    dvd.active = true;
    dvd.audioMap = "0:i:0x80";
    dvd.subtitleMap = "0:i:0x21";
    const FfmpegPlan title = build(
        {"-y", "-i", "vts://01*0*10*0x80*0x21*/disc", "-vcodec", "copy", "-acodec", "copy",
         "out.mkv"},
        dvd);
    EXPECT_EQ(joined(title.argv).find("yadif"), std::string::npos) << joined(title.argv);
    EXPECT_EQ(joined(title.argv).find("overlay"), std::string::npos) << joined(title.argv);
    EXPECT_GE(findRun(title.argv, {"-map", "0:v:0", "-map", "0:i:0x80"}), 0) << joined(title.argv);
    ASSERT_EQ(title.notes.size(), 1u);
}

// Every stream of a DVD title: each sound with its language (the LPCM one, which no
// container takes as the disc has it, lossless), the subpictures as tracks in the title's
// colours where Matroska takes them (none shown unasked), the chapters from the second input,
// the title's own shape; the ids chosen for the device profiles play no part.
TEST(FfmpegCommand, EveryStreamOfADvdTitleIsATrackOfItsOwn)
{
    DvdStreamPlan dvd;
    dvd.active = true;
    dvd.everyStream = true;
    dvd.audioTracks = {{0x80, "eng"}, {0xa0, "fre", "comment"}, {0x1c0, ""}};
    dvd.subtitleTracks = {{0x20, "eng"}, {0x21, "fre", "forced"}};
    dvd.palette = "000000,ffffff";
    dvd.frameSize = "720x480";
    dvd.aspect = "16:9";
    dvd.chapters = ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=4000\ntitle=Chapter 1\n";
    const std::string input = "vts://01*0*10*0x80*0x21*/disc";
    struct Case {
        Args args;
        std::vector<Args> present;
        std::vector<Args> absent;
        size_t notes;
    };
    const Case cases[] = {
        {{"-y", "-i", input, "-vcodec", "libx264", "-acodec", "copy", "-keepall", "-crf", "23",
          "-sn", "t.mkv"},
         {{"-palette", "000000,ffffff", "-i", "pipe:0", "-f", "ffmetadata", "-i"},
          {"-map", "0:v:0"},
          {"-map", "0:i:0x80", "-map", "0:i:0xa0", "-map", "0:i:0x1c0", "-map", "0:i:0x20", "-map",
           "0:i:0x21", "-map_chapters", "1"},
          {"-metadata:s:a:0",
           "language=eng",
           "-disposition:a:0",
           "default",
           "-metadata:s:a:1",
           "language=fre",
           "-c:a:1",
           "flac",
           "-disposition:a:1",
           "comment",
           "-disposition:a:2",
           "0",
           "-disposition:v:0",
           "default",
           "-metadata:s:s:0",
           "language=eng",
           "-disposition:s:0",
           "0",
           "-metadata:s:s:1",
           "language=fre",
           "-disposition:s:1",
           "forced",
           "-c:s",
           "dvdsub",
           "-s:s",
           "720x480",
           "-palette",
           "000000,ffffff"},
          {"-aspect", "16:9"},
          {"-vf", "yadif=deint=interlaced"}},
         {{"-sn"}, {"-filter_complex"}, {"-metadata:s:a:2"}, {"-c:a:0"}, {"-c:a:2"}},
         0},
        // MP4: every sound, re-encoded by the profile; the bitmap subtitles left out, said so.
        {{"-y", "-i", input, "-vcodec", "libx264", "-acodec", "aac", "-keepall", "-s", "1280x720",
          "-sn", "t.mp4"},
         {{"-map", "0:i:0x80", "-map", "0:i:0xa0", "-map", "0:i:0x1c0", "-map_chapters", "1"},
          {"-acodec", "aac"}},
         {{"-map", "0:i:0x20"}, {"-c:s", "dvdsub"}, {"-c:a:1", "flac"}, {"-palette"}, {"-aspect"}},
         1},
        // Without -keepall the title is read as the device profiles read it.
        {{"-y", "-i", input, "-vcodec", "libx264", "-acodec", "aac", "t.mp4"},
         {{"-i", "pipe:0"}},
         {{"-map", "0:i:0xa0"}, {"ffmetadata"}, {"-palette"}},
         0},
    };
    for (const Case &c : cases) {
        const FfmpegPlan plan = build(c.args, dvd);
        for (const Args &run : c.present)
            EXPECT_GE(findRun(plan.argv, run), 0)
                << joined(run) << " missing in " << joined(plan.argv);
        for (const Args &run : c.absent)
            EXPECT_EQ(findRun(plan.argv, run), -1) << joined(run) << " in " << joined(plan.argv);
        EXPECT_EQ(plan.notes.size(), c.notes) << joined(plan.notes);
    }
    // The per-stream codecs follow the profile's own -acodec: ffmpeg takes the last.
    const Args argv = build(cases[0].args, dvd).argv;
    EXPECT_LT(findRun(argv, {"-acodec", "copy"}), findRun(argv, {"-c:a:1", "flac"}));

    // No listed sound found: the sound ffmpeg finds, still the one played by default.
    DvdStreamPlan silent = dvd;
    silent.audioTracks.clear();
    silent.audioMap = "0:a:0?";
    const Args fallback = build(cases[0].args, silent).argv;
    EXPECT_GE(findRun(fallback, {"-map", "0:a:0?"}), 0) << joined(fallback);
    EXPECT_GE(findRun(fallback, {"-disposition:a:0", "default"}), 0) << joined(fallback);
}

// Several sound tracks are measured in one reading, each by a meter of its own, and each is
// evened out by its own filter after the profile's.
TEST(FfmpegCommand, EverySoundTrackIsEvenedOutOnItsOwn)
{
    const auto parsed = EncoderArgs::parse(
        {"-y", "-i", "in.mkv", "-t", "60", "-acodec", "aac", "-af", "volume=2", "out.mp4"});
    ASSERT_TRUE(parsed);
    const EncoderArgs &args = *parsed;
    const Args measure = FfmpegCommand::loudnessMeasurement(args, {}, "ffmpeg", {"0:a:0", "0:a:1"});
    const std::string graph = measure[size_t(findRun(measure, {"-filter_complex"}) + 1)];
    EXPECT_EQ(graph.find("[0:a:0]loudnorm="), 0u) << graph;
    EXPECT_NE(graph.find(";[0:a:1]loudnorm="), std::string::npos) << graph;
    EXPECT_GE(findRun(measure, {"-map", "[m0]", "-t", "60", "-f", "null", "-", "-map", "[m1]", "-t",
                                "60", "-f", "null", "-"}),
              0)
        << joined(measure);

    // What the meters print, in the order they end (the first twice: the sound's layout
    // changed, and the last report counts), and a third that said nothing.
    const auto report = [](int k, const char *level) {
        return "[Parsed_loudnorm_" + std::to_string(k) + " @ 0x5]\n{\n\t\"input_i\" : \"" + level +
               "\",\n\t\"input_tp\" : \"-3.0\",\n\t\"input_lra\" : \"1.0\",\n\t\"input_thresh\" : "
               "\"-30.0\",\n\t\"target_offset\" : \"0.1\"\n}\n";
    };
    const std::vector<std::string> filters = FfmpegCommand::loudnessFilters(
        report(0, "-inf") + report(1, "-30.5") + report(0, "-20.5"), 3);
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_NE(filters[0].find("measured_I=-20.5"), std::string::npos) << filters[0];
    EXPECT_NE(filters[1].find("measured_I=-30.5"), std::string::npos) << filters[1];
    EXPECT_TRUE(filters[2].empty());

    const Args argv = FfmpegCommand::build(args, {}, "ffmpeg", filters).argv;
    EXPECT_GE(findRun(argv, {"-filter:a:0", "volume=2," + filters[0]}), 0) << joined(argv);
    EXPECT_GE(findRun(argv, {"-filter:a:1", "volume=2," + filters[1]}), 0) << joined(argv);
    EXPECT_EQ(findRun(argv, {"-filter:a:2"}), -1) << "a track not measured keeps its loudness";
    // One filter serves every track, as before.
    const Args one = FfmpegCommand::build(args, {}, "ffmpeg", {filters[0]}).argv;
    EXPECT_GE(findRun(one, {"-af", "volume=2," + filters[0]}), 0) << joined(one);
}

TEST(FfmpegCommand, KeepingEverythingMapsEveryTrackTheContainerTakes)
{
    const tools::SourceFacts facts = tools::SourceFacts::parse(
        "duration_us=4000000\nV h264 1\nA aac 1\nA ac3 1\nS mov_text 0\nS hdmv_pgs_subtitle 1\n"
        "S weird_bitmap 0\nD bin_data -1\n");
    ASSERT_TRUE(facts.known);
    EXPECT_EQ(facts.durationUs, 4000000);
    EXPECT_EQ(facts.count('A'), 2);
    EXPECT_EQ(facts.nth('S', 1)->codec, "hdmv_pgs_subtitle");
    const auto parsed = EncoderArgs::parse({"-y", "-i", "in.mp4", "-crf", "23", "-vcodec",
                                            "libx264", "-acodec", "copy", "-keepall", "-sn",
                                            "out.mkv"});
    ASSERT_TRUE(parsed);
    const FfmpegPlan plan = FfmpegCommand::build(*parsed, {}, "ffmpeg", {}, &facts);
    const Args &argv = plan.argv;
    EXPECT_EQ(std::find(argv.begin(), argv.end(), "-sn"), argv.end()) << joined(argv);
    EXPECT_GE(findRun(argv, {"-map", "0:V:0?", "-map", "0:a?"}), 0) << joined(argv);
    // Text the container does not take becomes SubRip; a bitmap it takes is copied; one it
    // does not take is left out with a note. The output numbers only the tracks taken.
    EXPECT_GE(findRun(argv, {"-map", "0:s:0", "-c:s:0", "srt"}), 0) << joined(argv);
    EXPECT_GE(findRun(argv, {"-map", "0:s:1", "-c:s:1", "copy"}), 0) << joined(argv);
    EXPECT_EQ(findRun(argv, {"-map", "0:s:2"}), -1) << joined(argv);
    EXPECT_EQ(plan.notes.size(), 1u);
    EXPECT_GE(findRun(argv, {"-map", "0:t?", "-map_metadata", "0", "-map_chapters", "0"}), 0)
        << joined(argv);
}

TEST(FfmpegCommand, ACopyIsRefusedForWhatTheContainerCannotTake)
{
    const auto facts = [](const char *text) { return tools::SourceFacts::parse(text); };
    const struct {
        const char *facts;
        const char *extension;
        const char *refusal; // a piece of the reason, or "" for none
    } cases[] = {
        {"duration_us=1\nV h264 1\nA aac 1\n", "mp4", ""},
        {"duration_us=1\nV vp8 0\nA vorbis 0\n", "mp4", "picture (vp8) cannot go into an MP4"},
        {"duration_us=1\nV h264 1\nA vorbis 0\n", "mp4", "sound (vorbis)"},
        {"duration_us=1\nV h264 1\nA aac 1\nA vorbis 0\n", "mp4", ""}, // only the first sound
        {"duration_us=1\nV wmv3 0\n", "mkv", "choose a profile that re-encodes"},
        {"duration_us=1\nV h264 -1\n", "mkv", ""}, // libavformat cannot tell: ffmpeg decides
        {"duration_us=1\nS subrip 1\n", "mkv", "neither picture nor sound"},
    };
    for (const auto &c : cases) {
        const std::string reason = FfmpegCommand::copyRefusal(facts(c.facts), c.extension);
        if (*c.refusal == '\0')
            EXPECT_EQ(reason, "") << c.facts;
        else
            EXPECT_NE(reason.find(c.refusal), std::string::npos) << c.facts << ": " << reason;
    }
    EXPECT_EQ(FfmpegCommand::copyRefusal(tools::SourceFacts{}, "mp4"), "") << "nothing known";
}

TEST(FfmpegCommand, AFitToASizeSharesTheBytesAndCorrectsItsRate)
{
    // Ten minutes into 50 MB with 128 kb/s of sound: what is left, less the container's
    // share, goes to the picture, and the whole stays under the size.
    const tools::FitRates rates =
        FfmpegCommand::fitRates(50000000, 600000000, 128000, true, true);
    ASSERT_EQ(rates.refusal, "");
    EXPECT_EQ(rates.audioBps, 128000);
    const double bytes = double(rates.videoBps + rates.audioBps) * 600 / 8;
    EXPECT_LT(bytes, 50000000 * 0.98);
    EXPECT_GT(bytes, 50000000 * 0.9);
    // Where the sound would leave the picture little, it gives way to a floor.
    const tools::FitRates tight = FfmpegCommand::fitRates(5000000, 600000000, 320000, true, true);
    EXPECT_LT(tight.audioBps, 320000);
    EXPECT_GE(tight.audioBps, 24000) << "speech stays intelligible";
    EXPECT_GT(tight.videoBps, tight.audioBps) << "the picture gets the larger share";
    EXPECT_LT(double(tight.videoBps + tight.audioBps) * 600 / 8, 5000000.0);
    // Too small, or no length: refused with a reason.
    EXPECT_NE(FfmpegCommand::fitRates(100000, 600000000, 128000, true, true).refusal.find(
                  "at least"),
              std::string::npos);
    EXPECT_NE(FfmpegCommand::fitRates(5000000, -1, 128000, true, true).refusal, "");
    // A try over the size lowers the rate, one far under raises it by half at most.
    EXPECT_LT(FfmpegCommand::nextFitRate(1000000, 1000, 1100), 1000000 * 1000 / 1100);
    EXPECT_EQ(FfmpegCommand::nextFitRate(1000000, 1000, 100), 1500000);
    EXPECT_EQ(FfmpegCommand::nextFitRate(1000000000, 1000, 100), 400000000) << "x264's ceiling";
}

// The search on made-up encoders: one whose size follows the rate, one whose picture jumps
// from one size to another (a still picture's key frame), one that cannot get small enough.
TEST(FfmpegCommand, AFitSearchEndsAtOrUnderTheSizeAndNearIt)
{
    const long long target = 160000, seconds = 8;
    const auto sound = [&](const tools::FitRates &r) { return r.audioBps * seconds / 8; };
    const struct {
        const char *name;
        std::function<long long(const tools::FitRates &)> size;
        bool fits;
    } encoders[] = {
        {"smooth", [&](const tools::FitRates &r) { return r.videoBps * 11 / 10 + sound(r); }, true},
        {"steps",
         [&](const tools::FitRates &r) { return (r.videoBps < 115000 ? 100000 : 170000) + sound(r); },
         true},
        {"stubborn", [&](const tools::FitRates &r) { return 400000 + sound(r); }, false},
    };
    for (const auto &e : encoders) {
        tools::FitSearch search(target, seconds * 1000000, 128000, {108000, 27000, {}}, true, true);
        long long kept = -1;
        for (bool again = true; again;) {
            const long long bytes = e.size(search.next());
            again = search.record(bytes);
            if (search.lastIsBest())
                kept = bytes;
        }
        EXPECT_LE(search.tries(), tools::FitSearch::kMostTries) << e.name;
        EXPECT_EQ(kept, search.bestBytes()) << e.name << ": the kept file is the best";
        if (!e.fits) {
            EXPECT_EQ(search.bestBytes(), -1) << e.name;
            continue;
        }
        EXPECT_LE(search.bestBytes(), target) << e.name;
        EXPECT_GE(search.bestBytes() * 100, target * 95) << e.name << ": " << search.bestBytes();
    }
}

TEST(FfmpegCommand, TheGraphicsCardTakesTheSameConversionWithItsOwnOptions)
{
    const struct {
        const char *what;
        Args args;
        std::string encoder; // empty: nothing for the card
        Args present, absent;
    } cases[] = {
        {"x264 with quality, preset, profile and level",
         {"-i", "in.mp4", "-vcodec", "libx264", "-crf", "23", "-preset", "fast", "-profile:v",
          "baseline", "-level", "3.0", "-s", "640x480", "out.mp4"},
         "h264_vaapi",
         {"-qp", "23", "-profile:v", "constrained_baseline", "-level", "3"},
         {"-preset", "-crf", "-pix_fmt", "fast"}},
        {"x265", {"-i", "in.mkv", "-vcodec", "libx265", "-crf", "28", "out.mkv"}, "hevc_vaapi",
         {"-qp", "28"}, {"-crf"}},
        {"the old name of H.264", {"-i", "in.avi", "-vcodec", "h264", "out.mp4"}, "h264_vaapi", {}, {}},
        {"MPEG-4 Part 2 has no card encoder here", {"-i", "in.avi", "-vcodec", "mpeg4", "out.avi"}, "", {}, {}},
        {"a copy stays a copy", {"-i", "in.mkv", "-vcodec", "copy", "out.mkv"}, "", {}, {}},
        {"sound only", {"-i", "in.mkv", "-acodec", "libmp3lame", "out.mp3"}, "", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const FfmpegPlan software = build(c.args);
        const std::optional<FfmpegPlan> hardware =
            FfmpegCommand::hardwarePlan(software, "/dev/dri/renderD128");
        ASSERT_EQ(hardware.has_value(), !c.encoder.empty()) << joined(software.argv);
        if (!hardware)
            continue;
        const Args &argv = hardware->argv;
        EXPECT_EQ(argv.front(), software.argv.front());
        EXPECT_EQ(argv.back(), software.argv.back()); // the same output
        // The device is opened before the input and the pictures go up after every filter.
        const long device = findRun(argv, {"-init_hw_device", "vaapi=marlo:/dev/dri/renderD128",
                                           "-filter_hw_device", "marlo"});
        ASSERT_GE(device, 0) << joined(argv);
        EXPECT_LT(device, findRun(argv, {"-i"}));
        const auto vf = std::find(argv.begin(), argv.end(), "-vf");
        ASSERT_NE(vf, argv.end()) << joined(argv);
        const std::string chain = *(vf + 1);
        EXPECT_TRUE(chain.size() >= 20 && chain.compare(chain.size() - 20, 20, "format=nv12,hwupload") == 0) << chain;
        EXPECT_TRUE(findRun(argv, {"-c:v", c.encoder}) >= 0 ||
                    findRun(argv, {"-vcodec", c.encoder}) >= 0)
            << joined(argv);
        for (size_t i = 0; i + 1 < c.present.size(); i += 2)
            EXPECT_GE(findRun(argv, {c.present[i], c.present[i + 1]}), 0)
                << c.present[i] << " in " << joined(argv);
        for (const std::string &gone : c.absent)
            EXPECT_EQ(std::count(argv.begin(), argv.end(), gone), 0) << gone << " in " << joined(argv);
    }
}

TEST(FfmpegCommand, TheCardsRefusalIsToldByItsCause)
{
    const struct {
        int exitCode;
        std::string said;
        std::string starts; // empty: it worked
        std::string names;
    } cases[] = {
        {0, "", "", ""},
        {1, "Device creation failed: -542398533.\nFailed to set value 'vaapi=marlo:/dev/null' for option 'init_hw_device'\n",
         "no driver", "Device creation failed: -542398533."},
        {1, "libva info: va_openDriver() returns -1\nvaInitialize failed with error code -1\n",
         "no driver", "vaInitialize failed with error code -1"},
        {1, "libva info: VA-API version 1.17.0\nlibva info: va_openDriver() returns 0\n"
            "[h264_vaapi @ 0x2] No usable encoding entrypoint found for profile VAProfileH264Main.\n",
         "refused", "No usable encoding entrypoint"},
        {1, "\n[h264_vaapi @ 0x1] No usable encoding entrypoint found for profile VAProfileH264High.\nError initializing output stream\n",
         "refused", "No usable encoding entrypoint"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        const std::string why = FfmpegCommand::hardwareRefusal(c.exitCode, c.said);
        if (c.starts.empty()) {
            EXPECT_TRUE(why.empty());
            continue;
        }
        EXPECT_EQ(why.rfind(c.starts, 0), 0u) << why;
        EXPECT_NE(why.find(c.names), std::string::npos) << why;
    }
}
