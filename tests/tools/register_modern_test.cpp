// Today's outputs through register.dat, with the options the shipped profile list gives
// them: keeping every track, copying streams, and fitting a file size. What came out is
// read back with ffprobe.
#include "profiles/profilelist.h"
#include "tools/toolsupport.h"

#include <QString>
#include <QStringList>

#include <cstdio>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace toolsupport;

namespace
{

// The options of a profile of the shipped list, split as the converter splits them.
std::vector<std::string> profileOptions(int number)
{
    const ProfileGroup group = readProfileGroup(
        QString::fromStdString(programDir()) + QStringLiteral("/profiles.pop"), number);
    std::vector<std::string> options;
    if (group.options)
        for (const QString &word : group.options->split(QLatin1Char(' '), Qt::SkipEmptyParts))
            options.push_back(word.toStdString());
    return options;
}

// register.dat's call for one output: the input, the converter's fragments, the profile's
// options and the fixed ending of every command line.
process::CapturedRun convert(const std::string &input, const std::vector<std::string> &fragments,
                             int profile, const std::string &output)
{
    std::vector<std::string> args = {"-y", "-i", input};
    args.insert(args.end(), fragments.begin(), fragments.end());
    const std::vector<std::string> options = profileOptions(profile);
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-sn", output});
    return runTool("register.dat", args);
}

// One line per entry as ffprobe prints it ("audio", "subtitle", ...).
std::vector<std::string> ffprobe(const std::string &path, const std::vector<std::string> &what)
{
    std::vector<std::string> argv = {"ffprobe", "-v", "error"};
    argv.insert(argv.end(), what.begin(), what.end());
    argv.insert(argv.end(), {"-of", "csv=p=0", "file:" + path});
    const process::CapturedRun run = process::runCaptured(argv);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = run.out.find('\n'); end != std::string::npos;
         start = end + 1, end = run.out.find('\n', start)) {
        std::string line = run.out.substr(start, end - start);
        while (!line.empty() && (line.back() == ',' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

bool makeClip(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    return process::runCaptured(argv).exitCode == 0;
}

} // namespace

TEST(RegisterModern, KeepingEverythingKeepsEveryTrackChapterAndTitle)
{
    TempDir dir;
    // A film of two sound tracks in two languages, a subtitle track in the MP4's own text
    // format (which MKV does not take as it is), two chapters and a title.
    const std::string subtitles = dir.file("film.srt");
    const std::string chapters = dir.file("chapters.txt");
    {
        FILE *f = std::fopen(subtitles.c_str(), "w");
        std::fputs("1\n00:00:01,000 --> 00:00:02,500\nHello\n\n", f);
        std::fclose(f);
        f = std::fopen(chapters.c_str(), "w");
        std::fputs(";FFMETADATA1\ntitle=The Film\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\n"
                   "title=One\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\ntitle=Two\n",
                   f);
        std::fclose(f);
    }
    const std::string film = dir.file("film.mp4");
    ASSERT_TRUE(makeClip({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=4", "-f",
                          "lavfi", "-i", "sine=f=440:d=4", "-f", "lavfi", "-i", "sine=f=880:d=4",
                          "-i", subtitles, "-i", chapters, "-map", "0", "-map", "1", "-map", "2",
                          "-map", "3", "-map_metadata", "4", "-map_chapters", "4", "-c:v",
                          "libx264", "-c:a", "aac", "-c:s", "mov_text", "-metadata:s:a:0",
                          "language=eng", "-metadata:s:a:1", "language=fra", film}));
    ASSERT_EQ(ffprobe(film, {"-select_streams", "a", "-show_entries", "stream=codec_type"}).size(),
              2u);

    const std::string kept = dir.file("film kept.mkv");
    const auto run = convert(film, {"-crf", "23", "-s", "320x180", "-aspect", "1.7778"}, 138, kept);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ffprobe(kept, {"-show_entries", "stream=codec_type,codec_name"}),
              (std::vector<std::string>{"h264,video", "aac,audio", "aac,audio",
                                        "subrip,subtitle"}));
    EXPECT_EQ(ffprobe(kept, {"-show_entries", "stream_tags=language", "-select_streams", "a"}),
              (std::vector<std::string>{"eng", "fra"}));
    EXPECT_EQ(ffprobe(kept, {"-show_entries", "chapter_tags=title"}),
              (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(ffprobe(kept, {"-show_entries", "format_tags=title"}),
              (std::vector<std::string>{"The Film"}));
}

TEST(RegisterModern, CopyingKeepsTheStreamsOrRefusesWithTheReason)
{
    TempDir dir;
    // VP8 cannot go into an MP4 as it is; MKV takes it.
    const std::string webm = clip("clip.webm");
    const auto source = ffprobe(webm, {"-show_entries", "stream=codec_name,codec_type"});
    ASSERT_FALSE(source.empty());

    const std::string mp4 = dir.file("clip.mp4");
    const auto refused = convert(webm, {}, 140, mp4);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("vp8"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("MP4"), std::string::npos) << refused.err;
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{}) << "nothing is left behind";

    const std::string mkv = dir.file("clip.mkv");
    const auto copied = convert(webm, {}, 141, mkv);
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_EQ(ffprobe(mkv, {"-show_entries", "stream=codec_name,codec_type"}), source);

    // Into MP4, what MP4 takes: the same packets, not re-encoded.
    const std::string avi = clip("clip.avi");
    const std::string fromAvi = dir.file("from avi.mp4");
    ASSERT_EQ(convert(avi, {}, 140, fromAvi).exitCode, 0);
    EXPECT_EQ(ffprobe(fromAvi, {"-show_entries", "stream=codec_name,codec_type"}),
              ffprobe(avi, {"-show_entries", "stream=codec_name,codec_type"}));
    EXPECT_EQ(ffprobe(fromAvi, {"-select_streams", "v", "-show_entries", "packet=size"}),
              ffprobe(avi, {"-select_streams", "v", "-show_entries", "packet=size"}));
}

TEST(RegisterModern, AFitToASizeEndsAtOrUnderItAndNearIt)
{
    TempDir dir;
    const std::string still = dir.file("still.mp4");
    const std::string noisy = dir.file("noisy.mp4");
    const std::string longer = dir.file("long.mp4");
    const std::string picture = dir.file("still.png");
    ASSERT_TRUE(makeClip({"-f", "lavfi", "-i", "color=gray:size=640x360,noise=alls=60:allf=u",
                          "-frames:v", "1", picture}));
    ASSERT_TRUE(makeClip({"-loop", "1", "-i", picture, "-f", "lavfi", "-i", "sine=f=300", "-t",
                          "8", "-r", "25", "-c:v", "libx264", "-crf", "18", "-pix_fmt", "yuv420p",
                          "-c:a", "aac", still}));
    ASSERT_TRUE(makeClip({"-f", "lavfi", "-i", "testsrc2=size=480x270:rate=25,noise=alls=40:allf=t+u",
                          "-f", "lavfi", "-i", "sine=f=440", "-t", "6", "-c:v", "libx264", "-crf",
                          "18", "-c:a", "aac", noisy}));
    ASSERT_TRUE(makeClip({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi",
                          "-i", "sine=f=500", "-t", "60", "-c:v", "libx264", "-crf", "23",
                          "-c:a", "aac", longer}));
    const struct {
        std::string source;
        long long bytes;
    } cases[] = {{still, 160000}, {noisy, 700000}, {longer, 1000000}};
    for (const auto &c : cases) {
        const std::string output = c.source.substr(0, c.source.size() - 4) + " fitted.mp4";
        const auto run = convert(c.source,
                                 {"-ab", "128000", "-ac", "2", "-fitsize", std::to_string(c.bytes)},
                                 137, output);
        ASSERT_EQ(run.exitCode, 0) << c.source << ": " << run.err;
        const long long size = fileSize(output);
        EXPECT_LE(size, c.bytes) << c.source;
        EXPECT_GE(size * 100, c.bytes * 95) << c.source << ": " << size << " of " << c.bytes;
        EXPECT_NE(run.err.find("passes"), std::string::npos) << run.err;
    }
    // The pass log and the trial file are gone.
    for (const std::string &name : listDir(dir.path())) {
        EXPECT_EQ(name.find(".marlo"), std::string::npos) << name;
        EXPECT_EQ(name.find(".fitting"), std::string::npos) << name;
    }

    // A size the sound alone would fill is refused, and says how much is needed.
    const std::string tiny = dir.file("tiny.mp4");
    const auto refused = convert(longer, {"-ab", "128000", "-fitsize", "100000"}, 137, tiny);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("at least"), std::string::npos) << refused.err;
    EXPECT_FALSE(fileExists(tiny));
}
