// register.dat on the test DVD: sectors read with libdvdread and fed to ffmpeg.
#include "tools/toolsupport.h"
#include "dvd/sectorstream.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <sys/stat.h>

using namespace toolsupport;

namespace
{

// First and last sector numbers of one cell, as the IFO reader gives them.
struct Cell {
    long long first;
    long long last;
};

// The cells of the title set's first program chain, as the IFO reader numbers their sectors.
std::vector<Cell> cellsOf(int titleSet)
{
    std::vector<Cell> cells;
    // Returns an empty list if the disc folder cannot be opened, and every caller checks for that.
    dvd_reader_t *dvd = DVDOpen(dvdDir().c_str());
    if (!dvd)
        return cells;
    // Only program chain 0 of the title set is read. Its cells are kept in playback order, so
    // front() and back() bound the whole title.
    if (ifo_handle_t *ifo = ifoOpen(dvd, titleSet)) {
        if (ifo->vts_pgcit && ifo->vts_pgcit->nr_of_pgci_srp > 0) {
            const pgc_t *pgc = ifo->vts_pgcit->pgci_srp[0].pgc;
            for (int c = 0; c < pgc->nr_of_cells; ++c)
                cells.push_back(
                    {pgc->cell_playback[c].first_sector, pgc->cell_playback[c].last_sector});
        }
        // The IFO handle is closed before the reader it was opened from.
        ifoClose(ifo);
    }
    DVDClose(dvd);
    return cells;
}

std::string dvdInput(int titleSet, long long begin, long long end, const std::string &audio,
                     const std::string &subpicture, const std::string &root = dvdDir())
{
    char text[64];
    std::snprintf(text, sizeof text, "vts://%02d*%lld*%lld*", titleSet, begin, end);
    return text + audio + "*" + subpicture + "*/" + root;
}

std::string wholeTitle(int titleSet, const std::string &audio, const std::string &subpicture)
{
    const std::vector<Cell> cells = cellsOf(titleSet);
    EXPECT_FALSE(cells.empty());
    // EXPECT marks the failure but lets the caller go on. The empty input then makes its
    // conversion fail too.
    if (cells.empty())
        return {};
    return dvdInput(titleSet, cells.front().first, cells.back().last, audio, subpicture);
}

process::CapturedRun convert(const std::string &input, const std::string &output)
{
    // These fixed settings give 320x240 at 25 fps with 44.1 kHz stereo audio and subtitles off.
    // The tests check the 320 width.
    return runTool("register.dat",
                   {"-y", "-i", input, "-r", "25", "-b", "800000", "-ab", "128000", "-ac", "2",
                    "-aspect", "1.3333", "-s", "320x240", "-ar", "44100", "-sn", output});
}

// Pixels that changed clearly (a burnt-in text), or -1 when the pictures are missing.
int changedPixels(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    // Frames that are missing or of unequal size give -1, so a failed frame grab cannot pass as
    // "no change".
    if (a.empty() || a.size() != b.size())
        return -1;
    int changed = 0;
    // Only byte differences above 40 count, so small encoding noise between the two conversions is
    // ignored.
    for (size_t i = 0; i < a.size(); ++i)
        changed += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > 40 ? 1 : 0;
    return changed;
}

} // namespace

TEST(RegisterDvd, ConvertsATitleWithTheChosenAudioStream)
{
    struct Case {
        int titleSet;
        std::string audio;
        double tone;
        double duration;
    };
    // Each audio id has its own test tone, checked within 5%: 880 Hz passes from 836 to 924 Hz.
    // "0" must give the same 440 Hz tone as 0x80.
    const Case cases[] = {
        {1, "0x80", 440, 15}, // AC3
        {1, "0xc0", 880, 15}, // MPEG audio: 0x1c0 in the stream
        {2, "0xa0", 660, 8},  // LPCM
        {2, "0x88", 330, 8},  // DTS
        {1, "0", 440, 15},    // no choice: the first audio stream
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.titleSet) + " " + c.audio);
        const std::string output =
            dir.file("title" + std::to_string(c.titleSet) + c.audio + ".mp4");
        const auto run = convert(wholeTitle(c.titleSet, c.audio, "0"), output);
        ASSERT_TRUE(run.started);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("time="), std::string::npos) << run.out;
        const auto media = inspectMedia(output);
        ASSERT_TRUE(media);
        EXPECT_EQ(media->videoStreams, 1);
        EXPECT_EQ(media->audioStreams, 1);
        EXPECT_EQ(media->width, 320);
        EXPECT_NEAR(media->durationSeconds, c.duration, 1.0);
        EXPECT_NEAR(toneFrequency(output), c.tone, c.tone * 0.05);
    }
}

// The image of the same disc, at a path with a blank: the same sectors, the same result.
TEST(RegisterDvd, ConvertsATitleFromTheDiscImage)
{
    // The disc image has no IFO reader here. The sector range comes from the folder copy of the
    // same disc, which must hold the same sectors.
    const std::vector<Cell> cells = cellsOf(1);
    ASSERT_FALSE(cells.empty());
    const std::string image = dvdDir() + "/image/Test Disc.iso";
    TempDir dir;
    const std::string output = dir.file("from image.mp4");
    const auto run =
        convert(dvdInput(1, cells.front().first, cells.back().last, "0xc0", "0", image), output);
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto media = inspectMedia(output);
    ASSERT_TRUE(media);
    EXPECT_NEAR(media->durationSeconds, 15, 1.0);
    EXPECT_NEAR(toneFrequency(output), 880, 880 * 0.05);
}

TEST(RegisterDvd, BurnsInASubtitleThatStartsLate)
{
    TempDir dir;
    const std::string plain = dir.file("plain.mp4");
    const std::string subtitled = dir.file("subtitled.mp4");
    ASSERT_EQ(convert(wholeTitle(1, "0x80", "0"), plain).exitCode, 0);
    // Only the subpicture id differs from the plain conversion. stderr must not contain "does not
    // occur" for the late subtitle.
    const auto run = convert(wholeTitle(1, "0x80", "0x21"), subtitled);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("does not occur"), std::string::npos) << run.err;

    // Stream 0x21 is shown from 9 s on: the same before, different after.
    const int before = changedPixels(greyFrameAt(plain, 4), greyFrameAt(subtitled, 4));
    EXPECT_GE(before, 0);
    EXPECT_LE(before, 2);
    EXPECT_GE(changedPixels(greyFrameAt(plain, 10.5), greyFrameAt(subtitled, 10.5)), 10);
}

TEST(RegisterDvd, ConvertsOneChapterBySectors)
{
    const std::vector<Cell> cells = cellsOf(1);
    // The disc is known to have five cells in this chain, so cells[3] is the fourth cell.
    ASSERT_EQ(cells.size(), 5u);
    TempDir dir;
    const std::string output = dir.file("chapter3.mkv");
    // Chapter 3 is the fourth cell (9 to 12 s), where the late subtitle shows.
    const auto run = convert(dvdInput(1, cells[3].first, cells[3].last, "0xc0", "0x21"), output);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto media = inspectMedia(output);
    ASSERT_TRUE(media);
    // A 3 s cell is allowed 0.8 s either way. 44 Hz is 5% of the 880 Hz tone of stream 0xc0.
    EXPECT_NEAR(media->durationSeconds, 3, 0.8);
    EXPECT_NEAR(toneFrequency(output), 880, 44);
}

TEST(RegisterDvd, BadDvdInputsFailWithAMessage)
{
    const std::vector<Cell> cells = cellsOf(1);
    ASSERT_FALSE(cells.empty());
    TempDir dir;
    // In order: an end past the title by 100000 sectors, title set 9, a root folder that does not
    // exist, begin after end (100 > 50), and an empty root.
    const std::string inputs[] = {
        dvdInput(1, cells.front().first, cells.back().last + 100000, "0x80", "0"),
        dvdInput(9, 0, 100, "0x80", "0"),
        dvdInput(1, 0, 100, "0x80", "0", dir.file("no disc here")),
        "vts://01*100*50*0x80*0*/" + dvdDir(),
        "vts://01*0*100*0x80*0*/",
    };
    for (const std::string &input : inputs) {
        SCOPED_TRACE(input);
        const auto run = convert(input, dir.file("out.mp4"));
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.err.empty());
        // Every case uses the same output path. Checking after each run that no file exists keeps
        // the cases independent.
        EXPECT_FALSE(fileExists(dir.file("out.mp4")));
    }
}

// A copy of the disc whose packs carry CSS's scrambled marks, as an encrypted disc read without
// libdvdcss arrives: the title fails with a reason a person can act on, and leaves no file.
TEST(RegisterDvd, AnEncryptedDiscFailsWithTheReasonAndTheRemedy)
{
    const std::vector<Cell> cells = cellsOf(1);
    ASSERT_FALSE(cells.empty());
    TempDir dir;
    const std::string root = dir.file("encrypted disc");
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/VIDEO_TS").c_str(), 0755), 0);
    // The copy goes into a folder whose name has a blank. Only the VOB is changed afterwards.
    for (const std::string &name : listDir(dvdDir() + "/VIDEO_TS"))
        copyFile(dvdDir() + "/VIDEO_TS/" + name, root + "/VIDEO_TS/" + name);

    std::string vob = readFile(root + "/VIDEO_TS/VTS_01_1.VOB");
    ASSERT_GT(vob.size(), dvd::kSectorSize);
    int marked = 0;
    // Walks whole sectors only, and ignores a short tail.
    for (size_t at = 0; at + dvd::kSectorSize <= vob.size(); at += dvd::kSectorSize) {
        auto *pack = reinterpret_cast<unsigned char *>(vob.data() + at);
        // The PES header starts after the 14-byte MPEG pack header plus its stuffing bytes. Their
        // count is in the low three bits of byte 13.
        const size_t pes = 14 + (pack[13] & 0x07);
        const int id = pack[pes + 3];
        // Marks private stream 1 (0xbd) and the MPEG audio and video stream ids (0xc0 to 0xef).
        // Other packs, such as navigation packs, are left clear.
        if (id == 0xbd || (id >= 0xc0 && id <= 0xef)) {
            // Sets a bit in the PES scrambling control field. The loop below also changes the
            // payload bytes from offset pes + 64 on.
            pack[pes + 6] |= 0x10;
            for (size_t i = pes + 64; i < dvd::kSectorSize; ++i)
                pack[i] ^= 0x5a;
            ++marked;
        }
    }
    // More than 100 marked packs makes the copy look scrambled throughout, not in a stray pack.
    ASSERT_GT(marked, 100);
    {
        std::FILE *f = std::fopen((root + "/VIDEO_TS/VTS_01_1.VOB").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(vob.data(), 1, vob.size(), f), vob.size());
        std::fclose(f);
    }

    const std::string output = dir.file("out.mp4");
    const auto run = convert(dvdInput(1, cells.front().first, cells.back().last, "0x80", "0", root),
                             output);
    ASSERT_TRUE(run.started);
    // A scrambled disc must fail with exit 1 and write no file. The message must name both the
    // cause and libdvdcss.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("encrypted"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("libdvdcss"), std::string::npos) << run.err;
    EXPECT_FALSE(fileExists(output));

    // The clear disc is not taken for an encrypted one.
    EXPECT_EQ(convert(wholeTitle(1, "0x80", "0"), dir.file("clear.mp4")).exitCode, 0);
}
