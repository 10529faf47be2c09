// Today's outputs through register.dat, with the options the shipped profile list gives
// them: keeping every track (of a file and of a DVD title), copying streams, and fitting a
// file size. What came out is read back with ffprobe and checked against libdvdread's
// reading of the disc.
#include "dvd/sectorstream.h"
#include "profiles/profilelist.h"
#include "tools/toolsupport.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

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

// What libdvdread reads of a title set of the film disc: the sectors of its first program
// chain, where its chapters start, and its streams' languages.
struct TitleFacts {
    long long first = 0;
    long long last = 0;
    std::vector<double> chapterStarts;
    std::vector<std::string> audioLanguages; // ISO 639-1, as the disc has them
    std::vector<std::string> subtitleLanguages;
};

double bcdSeconds(const dvd_time_t &time)
{
    const auto bcd = [](uint8_t v) { return (v >> 4) * 10 + (v & 15); };
    const double rate = (time.frame_u >> 6) == 1 ? 25.0 : 30000.0 / 1001;
    return bcd(time.hour) * 3600 + bcd(time.minute) * 60 + bcd(time.second) +
           bcd(time.frame_u & 0x3f) / rate;
}

std::string languageOf(uint16_t code)
{
    return code == 0 ? std::string() : std::string{char(code >> 8), char(code & 0xff)};
}

TitleFacts titleFacts(int titleSet)
{
    TitleFacts facts;
    dvd_reader_t *dvd = DVDOpen(filmDvdDir().c_str());
    if (!dvd)
        return facts;
    if (ifo_handle_t *ifo = ifoOpen(dvd, titleSet)) {
        const pgc_t *pgc = ifo->vts_pgcit->pgci_srp[0].pgc;
        facts.first = pgc->cell_playback[0].first_sector;
        facts.last = pgc->cell_playback[pgc->nr_of_cells - 1].last_sector;
        for (int p = 0; p < pgc->nr_of_programs; ++p) {
            double start = 0;
            for (int c = 0; c + 1 < pgc->program_map[p]; ++c)
                start += bcdSeconds(pgc->cell_playback[c].playback_time);
            facts.chapterStarts.push_back(start);
        }
        for (int i = 0; i < ifo->vtsi_mat->nr_of_vts_audio_streams; ++i)
            facts.audioLanguages.push_back(languageOf(ifo->vtsi_mat->vts_audio_attr[i].lang_code));
        for (int i = 0; i < ifo->vtsi_mat->nr_of_vts_subp_streams; ++i)
            facts.subtitleLanguages.push_back(
                languageOf(ifo->vtsi_mat->vts_subp_attr[i].lang_code));
        ifoClose(ifo);
    }
    DVDClose(dvd);
    return facts;
}

std::string titleInput(int titleSet, long long first, long long last)
{
    char text[64];
    std::snprintf(text, sizeof text, "vts://%02d*%lld*%lld*0x80*0*/", titleSet, first, last);
    return text + filmDvdDir();
}

// Matroska names languages by ISO 639-2's bibliographic codes, MP4 by its terminology
// codes; the disc by ISO 639-1.
std::vector<std::string> longNames(const std::vector<std::string> &codes, bool mp4 = false)
{
    const std::map<std::string, std::string> names = {
        {"en", "eng"}, {"fr", mp4 ? "fra" : "fre"}, {"de", mp4 ? "deu" : "ger"}};
    std::vector<std::string> result;
    for (const std::string &code : codes)
        result.push_back(names.count(code) ? names.at(code) : "und");
    return result;
}

std::vector<double> numbers(const std::vector<std::string> &lines)
{
    std::vector<double> result;
    for (const std::string &line : lines)
        result.push_back(std::atof(line.c_str()));
    return result;
}

// The subtitle at `seconds` drawn alone on black, as raw RGB.
std::string subtitleDrawn(const std::vector<std::string> &input, const std::string &stream,
                          double seconds)
{
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error"};
    argv.insert(argv.end(), input.begin(), input.end());
    argv.insert(argv.end(),
                {"-f", "lavfi", "-i", "color=black:size=720x480:rate=10:duration=13",
                 "-filter_complex", "[1:v][" + stream + "]overlay=eof_action=pass:format=rgb",
                 "-ss", std::to_string(seconds), "-frames:v", "1", "-pix_fmt", "rgb24", "-f",
                 "rawvideo", "-"});
    return process::runCaptured(argv).out;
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

TEST(RegisterModern, ADvdTitleKeptWholeHasItsShapeLanguagesSubtitlesAndChapters)
{
    TempDir dir;
    const TitleFacts film = titleFacts(1);
    ASSERT_GT(film.last, film.first);
    ASSERT_EQ(film.chapterStarts.size(), 3u);
    ASSERT_EQ(film.audioLanguages.size(), 2u);
    ASSERT_EQ(film.subtitleLanguages.size(), 2u);
    const std::string input = titleInput(1, film.first, film.last);

    // MKV keeping everything, at the title's own size as the converter asks for it.
    const std::string kept = dir.file("Title_01.mkv");
    const auto run = convert(input, {"-crf", "23", "-title", "Title_01"}, 138, kept);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ffprobe(kept, {"-select_streams", "v", "-show_entries",
                             "stream=codec_name,width,height,display_aspect_ratio"}),
              (std::vector<std::string>{"h264,720,480,16:9"}));
    EXPECT_EQ(ffprobe(kept, {"-select_streams", "a", "-show_entries", "stream_tags=language"}),
              longNames(film.audioLanguages));
    // AC-3 as it is; the disc's LPCM, which Matroska does not take, made lossless.
    EXPECT_EQ(ffprobe(kept, {"-select_streams", "a", "-show_entries", "stream=codec_name"}),
              (std::vector<std::string>{"ac3", "flac"}));
    EXPECT_NEAR(toneFrequency(kept, 0), 440, 30);
    EXPECT_NEAR(toneFrequency(kept, 1), 880, 30);
    EXPECT_EQ(ffprobe(kept, {"-select_streams", "s", "-show_entries", "stream=codec_name"}),
              (std::vector<std::string>{"dvd_subtitle", "dvd_subtitle"}));
    EXPECT_EQ(ffprobe(kept, {"-select_streams", "s", "-show_entries", "stream_tags=language"}),
              longNames(film.subtitleLanguages));
    // Subtitles are tracks to switch on, none shown unasked; the first sound plays; the
    // disc's director's comments say what they are.
    EXPECT_EQ(ffprobe(kept, {"-show_entries", "stream_disposition=default"}),
              (std::vector<std::string>{"1", "1", "0", "0", "0"}));
    EXPECT_EQ(ffprobe(kept, {"-show_entries", "stream_disposition=comment"}),
              (std::vector<std::string>{"0", "0", "1", "0", "0"}));
    const std::vector<double> starts =
        numbers(ffprobe(kept, {"-show_entries", "chapter=start_time"}));
    ASSERT_EQ(starts.size(), film.chapterStarts.size());
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i], film.chapterStarts[i], 0.5) << "chapter " << i + 1;
    EXPECT_EQ(ffprobe(kept, {"-show_entries", "format_tags=title"}),
              (std::vector<std::string>{"Title_01"}));

    // The subtitles in the title's own colours: drawn from the file as ffmpeg draws them
    // from the disc with the palette it reads from the IFO itself.
    const std::string vobs = dir.file("title.vob");
    {
        std::string bytes;
        for (int n = 1; fileExists(filmDvdDir() + "/VIDEO_TS/VTS_01_" + std::to_string(n) + ".VOB");
             ++n)
            bytes += readFile(filmDvdDir() + "/VIDEO_TS/VTS_01_" + std::to_string(n) + ".VOB");
        FILE *f = std::fopen(vobs.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const std::string fromDisc =
        subtitleDrawn({"-ifo_palette", filmDvdDir() + "/VIDEO_TS/VTS_01_0.IFO", "-probesize", "50M",
                       "-analyzeduration", "100M", "-f", "mpeg", "-i", "file:" + vobs},
                      "0:i:0x20", 2.0);
    const std::string fromFile = subtitleDrawn({"-i", "file:" + kept}, "0:s:0", 1.5);
    ASSERT_EQ(fromDisc.size(), 720u * 480 * 3);
    ASSERT_EQ(fromFile.size(), fromDisc.size());
    int lit = 0, differing = 0;
    for (size_t i = 0; i < fromDisc.size(); ++i) {
        lit += fromDisc[i] != 0 ? 1 : 0;
        differing += std::abs(int(uint8_t(fromDisc[i])) - int(uint8_t(fromFile[i]))) > 8 ? 1 : 0;
    }
    EXPECT_GT(lit, 1000);
    EXPECT_LT(differing, lit / 50) << differing << " of " << lit;

    // MP4 keeps every language and the chapters; the bitmap subtitles cannot go in.
    const std::string mp4 = dir.file("Title_01.mp4");
    const auto mp4Run =
        convert(input, {"-crf", "23", "-ab", "128000", "-ac", "2", "-keepall"}, 133, mp4);
    ASSERT_EQ(mp4Run.exitCode, 0) << mp4Run.err;
    EXPECT_EQ(ffprobe(mp4, {"-select_streams", "a", "-show_entries", "stream=codec_name"}),
              (std::vector<std::string>{"aac", "aac"}));
    EXPECT_EQ(ffprobe(mp4, {"-select_streams", "a", "-show_entries", "stream_tags=language"}),
              longNames(film.audioLanguages, true));
    EXPECT_NEAR(toneFrequency(mp4, 1), 880, 30);
    EXPECT_TRUE(
        ffprobe(mp4, {"-select_streams", "s", "-show_entries", "stream=codec_name"}).empty());
    EXPECT_EQ(numbers(ffprobe(mp4, {"-show_entries", "chapter=start_time"})).size(), 3u);
    EXPECT_NE(mp4Run.err.find("left out"), std::string::npos) << mp4Run.err;
}

TEST(RegisterModern, APartOfADvdTitleKeepsItsOwnChaptersAndStreams)
{
    TempDir dir;
    const TitleFacts film = titleFacts(1);
    ASSERT_EQ(film.chapterStarts.size(), 3u);
    // The second half of chapter 1 and chapter 2, by sectors: what a trimmed row asks for.
    dvd_reader_t *disc = DVDOpen(filmDvdDir().c_str());
    ASSERT_NE(disc, nullptr);
    ifo_handle_t *ifo = ifoOpen(disc, 1);
    ASSERT_NE(ifo, nullptr);
    const pgc_t *pgc = ifo->vts_pgcit->pgci_srp[0].pgc;
    const cell_playback_t &opening = pgc->cell_playback[0];
    const long long first = opening.first_sector + (opening.last_sector - opening.first_sector) / 2;
    const long long last = pgc->cell_playback[pgc->program_map[2] - 2].last_sector;
    ifoClose(ifo);
    DVDClose(disc);

    const std::string part = dir.file("part.mkv");
    const auto run = convert(titleInput(1, first, last), {"-crf", "23"}, 138, part);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The half cell counts by its sectors (the disc's rate is near constant).
    const double half = (film.chapterStarts[1] - film.chapterStarts[0]) / 2;
    const std::vector<double> starts =
        numbers(ffprobe(part, {"-show_entries", "chapter=start_time"}));
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[1], half, 0.5);
    EXPECT_EQ(ffprobe(part, {"-show_entries", "chapter_tags=title"}),
              (std::vector<std::string>{"Chapter 1", "Chapter 2"}));
    const std::vector<std::string> length =
        ffprobe(part, {"-select_streams", "v", "-show_entries", "stream_tags=DURATION"});
    ASSERT_EQ(length.size(), 1u);
    const double seconds = std::atof(length[0].substr(length[0].rfind(':') + 1).c_str()) +
                           60 * std::atof(length[0].substr(length[0].find(':') + 1).c_str());
    EXPECT_NEAR(seconds, half + film.chapterStarts[2] - film.chapterStarts[1], 0.5);
    // Both languages play here; of the subtitles only the French one shows in these seconds,
    // the English one is left out with a note.
    EXPECT_EQ(ffprobe(part, {"-select_streams", "a", "-show_entries", "stream_tags=language"}),
              longNames(film.audioLanguages));
    EXPECT_EQ(ffprobe(part, {"-select_streams", "s", "-show_entries", "stream_tags=language"}),
              (std::vector<std::string>{"fre"}));
    EXPECT_NE(run.err.find("0x20 was not found in this part of the title"), std::string::npos)
        << run.err;
}

TEST(RegisterModern, AFourByThreeDvdTitleKeepsItsShape)
{
    TempDir dir;
    const TitleFacts title = titleFacts(2);
    ASSERT_GT(title.last, title.first);
    const std::string kept = dir.file("Title_02.mkv");
    const auto run = convert(titleInput(2, title.first, title.last), {"-crf", "23"}, 138, kept);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ffprobe(kept, {"-select_streams", "v", "-show_entries",
                             "stream=width,height,display_aspect_ratio"}),
              (std::vector<std::string>{"720,480,4:3"}));
    EXPECT_EQ(ffprobe(kept, {"-select_streams", "a", "-show_entries", "stream_tags=language"}),
              longNames(title.audioLanguages));
    EXPECT_TRUE(
        ffprobe(kept, {"-select_streams", "s", "-show_entries", "stream=codec_name"}).empty());
}

// Subtitle streams that first show late (past what the look-ahead reads) are announced to
// ffmpeg by packs of empty subpictures after the first sector: ffmpeg, reading no further
// than those, knows both streams, and what it draws from them is what the disc holds.
TEST(RegisterModern, AnnouncedSubtitleStreamsAreKnownFromTheStart)
{
    TempDir dir;
    std::string vob;
    for (int n = 1; fileExists(filmDvdDir() + "/VIDEO_TS/VTS_01_" + std::to_string(n) + ".VOB");
         ++n)
        vob += readFile(filmDvdDir() + "/VIDEO_TS/VTS_01_" + std::to_string(n) + ".VOB");
    ASSERT_GT(vob.size(), 64u * 2048);
    const auto *packs = reinterpret_cast<const unsigned char *>(vob.data());
    std::optional<long long> pts;
    for (size_t i = 0; i < 64 && !pts; ++i)
        pts = dvd::PackScanner::videoPts(packs + i * 2048);
    ASSERT_TRUE(pts);
    // The picture time read from the packs is ffmpeg's first picture time.
    const std::string plain = dir.file("plain.vob");
    {
        FILE *f = std::fopen(plain.c_str(), "wb");
        std::fwrite(vob.data(), 1, vob.size(), f);
        std::fclose(f);
    }
    const std::vector<std::string> first =
        ffprobe(plain, {"-select_streams", "v", "-show_entries", "packet=pts", "-read_intervals",
                        "%+#100"});
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(std::atoll(first[0].c_str()), *pts);

    const std::string primer = dvd::PackScanner::subpicturePrimer(packs, {0x20, 0x21}, *pts);
    ASSERT_EQ(primer.size(), 2u * 2048);
    const std::string primed = dir.file("primed.vob");
    {
        FILE *f = std::fopen(primed.c_str(), "wb");
        std::fwrite(vob.data(), 1, 2048, f);
        std::fwrite(primer.data(), 1, primer.size(), f);
        std::fwrite(vob.data() + 2048, 1, vob.size() - 2048, f);
        std::fclose(f);
    }
    const auto subtitleStreams = [](const std::string &path) {
        return ffprobe(path, {"-probesize", "32768", "-analyzeduration", "0", "-select_streams",
                              "s", "-show_entries", "stream=id"});
    };
    EXPECT_EQ(subtitleStreams(primed), (std::vector<std::string>{"0x20", "0x21"}));
    EXPECT_TRUE(subtitleStreams(plain).empty()) << "the film's subtitles start past 32 KiB";
    // The empty subpictures draw nothing: the English words at 1 s are the disc's, and the
    // French track's first words come at their own time.
    const std::vector<std::string> input = {
        "-probesize", "32768",        "-analyzeduration",
        "0",          "-ifo_palette", filmDvdDir() + "/VIDEO_TS/VTS_01_0.IFO",
        "-f",         "mpeg",         "-i"};
    auto withFile = [&](const std::string &path) {
        std::vector<std::string> args = input;
        args.push_back("file:" + path);
        return args;
    };
    EXPECT_EQ(subtitleDrawn(withFile(primed), "0:i:0x20", 2.0),
              subtitleDrawn({"-probesize", "50M", "-analyzeduration", "100M", "-ifo_palette",
                             filmDvdDir() + "/VIDEO_TS/VTS_01_0.IFO", "-f", "mpeg", "-i",
                             "file:" + plain},
                            "0:i:0x20", 2.0));
    const std::vector<std::string> french =
        ffprobe(primed, {"-probesize", "32768", "-analyzeduration", "0", "-select_streams", "s:1",
                         "-show_entries", "packet=pts_time,size"});
    ASSERT_GE(french.size(), 2u);
    // The announcing pack first (10 bytes, showing nothing), then the disc's own.
    EXPECT_EQ(french[0].substr(french[0].find(',') + 1), "10");
    EXPECT_NEAR(std::atof(french[1].c_str()) - double(*pts) / 90000, 4.5, 0.1);
}
