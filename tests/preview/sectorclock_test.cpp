/*
 * Checks the sector clock, which maps presentation times in ticks to the sector of the VOBU that
 * plays them within a sector range, and the sector feed, which serves a sector range of a title
 * set as one seekable byte file. Clocks are made either by SectorClock::open on a disc path or by
 * clockWith, which hands a VOBU start list and a one-sector reader over a dvd::SectorStream; an
 * empty list makes the clock hop from NAV pack to NAV pack. Every answer is checked against the
 * fixture's cell table, VOBU list and NAV pack times, or against bytes read straight from a
 * SectorStream.
 */
#include "dvdfixture.h"
#include "support/discpatch.h"
#include "support/testenv.h"

#include <QTemporaryDir>

#include "dvd/sectorstream.h"
#include "preview/sectorclock.h"
#include "preview/sectorfeed.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using preview::SectorClock;
using preview::SectorFeed;

namespace
{

// Seconds become ticks by multiplying with this and rounding with std::llround, as in the time
// loops below.
constexpr int64_t kTicks = SectorClock::kTicksPerSecond;

std::string path(const QString &root)
{
    // QFile::encodeName gives the path in the local 8-bit file name encoding, so a folder with
    // non-ASCII characters reaches the stream as the file system's bytes.
    return QFile::encodeName(root).toStdString();
}

// A clock over the disc's sectors with the given VOBU list, counting nothing but reads.
std::unique_ptr<SectorClock> clockWith(std::vector<long long> starts, long long first,
                                       long long last, const QString &root = dvdfixture::root())
{
    // The stream is shared and captured by the reader, so it lives as long as the clock keeps that
    // reader; a failed open gives nullptr, which the tests' ASSERT_TRUE(clock) catches.
    auto stream = std::make_shared<dvd::SectorStream>();
    if (!stream->open(path(root), 1))
        return nullptr;
    return std::make_unique<SectorClock>(std::move(starts), first, last,
                                         [stream](long long sector, unsigned char *buffer) {
                                             // A read counts only when exactly one sector came
                                             // back; a short read is a failure for the clock.
                                             return stream->read(sector, 1, buffer) == 1;
                                         });
}

// Cells are half-open, [start, end): a time on a boundary belongs to the later cell, and a time
// past the last end gives nullptr.
const dvdfixture::Cell *cellAt(const std::vector<dvdfixture::Cell> &cells, double seconds)
{
    for (const auto &cell : cells) {
        if (seconds >= cell.start && seconds < cell.end)
            return &cell;
    }
    return nullptr;
}

// Parameterised by the disc root, folder or ISO image; SetUp always reads the cell table from the
// folder, so both kinds are checked against the same cells.
class SectorClockTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        cells = dvdfixture::cells(dvdfixture::root(), 1);
        ASSERT_EQ(cells.size(), 5u) << "the test DVD's first title has five cells";
    }
    std::vector<dvdfixture::Cell> cells;
};

} // namespace

// The times a user marks, each in the cell that plays it, on the folder and on the image.
TEST_P(SectorClockTest, TimesFallInTheCellThatPlaysThem)
{
    std::string error;
    // The range is the whole title, from its first cell's first sector to its last cell's last
    // sector.
    auto clock =
        SectorClock::open(path(GetParam()), 1, cells.front().first, cells.back().last, &error);
    ASSERT_TRUE(clock) << error;
    const auto start = clock->startTime();
    ASSERT_TRUE(start);
    const std::vector<long long> vobus = dvdfixture::vobuStarts(dvdfixture::root(), 1);

    long long previous = -1;
    for (double seconds : {0.0, 3.0, 6.0, 9.0, 12.0, 14.9}) {
        SCOPED_TRACE(seconds);
        // Each sector must lie in the cell that plays the time, grow strictly from one time to the
        // next and be one of the title's VOBU starts.
        const auto sector = clock->sectorAt(*start + std::llround(seconds * kTicks));
        ASSERT_TRUE(sector);
        const dvdfixture::Cell *cell = cellAt(cells, seconds);
        ASSERT_TRUE(cell);
        EXPECT_GE(*sector, cell->first);
        EXPECT_LE(*sector, cell->last);
        EXPECT_GT(*sector, previous);
        previous = *sector;
        EXPECT_TRUE(std::binary_search(vobus.begin(), vobus.end(), *sector));
        // The VOBU begins at or before the time, less than a VOBU (12 frames) before it.
        const int64_t vobuStart = dvdfixture::navStart(dvdfixture::root(), 1, *sector);
        ASSERT_GE(vobuStart, 0) << "not a NAV pack";
        // Together these bound the VOBU's own time: for 3.0 s it must fall in (2.5 s, 3.0 s] after
        // the start, counted in ticks.
        EXPECT_LE(vobuStart - *start, std::llround(seconds * kTicks));
        EXPECT_GT(vobuStart - *start, std::llround((seconds - 0.5) * kTicks));
    }
}

INSTANTIATE_TEST_SUITE_P(Disc, SectorClockTest,
                         ::testing::Values(dvdfixture::root(), dvdfixture::isoImage()),
                         [](const ::testing::TestParamInfo<QString> &info) {
                             // Test names come from the suffix: a path ending in ".iso" is
                             // "image", anything else "folder".
                             return info.param.endsWith(QStringLiteral(".iso")) ? "image"
                                                                                : "folder";
                         });

TEST(SectorClock, AnswersStayInsideTheRange)
{
    const auto cells = dvdfixture::cells(dvdfixture::root(), 1);
    ASSERT_EQ(cells.size(), 5u);
    // Cells 3 to 5: the range starts 6 s into the title.
    auto clock =
        clockWith(dvdfixture::vobuStarts(dvdfixture::root(), 1), cells[2].first, cells[4].last);
    ASSERT_TRUE(clock);
    const auto start = clock->startTime();
    ASSERT_TRUE(start);
    // Over a part of the title, the start time is that of the range's first NAV pack, not of the
    // title's first one.
    EXPECT_EQ(dvdfixture::navStart(dvdfixture::root(), 1, cells[2].first), *start);

    struct Case {
        int64_t ptm;
        long long low;
        long long high;
    };
    // Times before the range are clamped to its first sector, and times past its end to a sector
    // of the last cell.
    const Case cases[] = {
        {0, cells[2].first, cells[2].first},                   // long before the range
        {*start - kTicks, cells[2].first, cells[2].first},     // just before it
        {*start, cells[2].first, cells[2].first},              // its first picture
        {*start + 4 * kTicks, cells[3].first, cells[3].last},  // inside
        {*start + 60 * kTicks, cells[4].first, cells[4].last}, // after its end: the last VOBU
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ptm);
        const auto sector = clock->sectorAt(c.ptm);
        ASSERT_TRUE(sector);
        EXPECT_GE(*sector, c.low);
        EXPECT_LE(*sector, c.high);
    }
}

// Without an address map the clock hops from NAV pack to NAV pack and must agree with the map.
TEST(SectorClock, HoppingAgreesWithTheAddressMap)
{
    const auto cells = dvdfixture::cells(dvdfixture::root(), 1);
    ASSERT_FALSE(cells.empty());
    const long long first = cells.front().first;
    const long long last = cells.back().last;
    auto mapped = clockWith(dvdfixture::vobuStarts(dvdfixture::root(), 1), first, last);
    // An empty VOBU list makes this clock find sectors by reading NAV packs one after another.
    auto hopping = clockWith({}, first, last);
    ASSERT_TRUE(mapped && hopping);
    const auto start = mapped->startTime();
    ASSERT_TRUE(start);
    EXPECT_EQ(hopping->startTime(), start);
    // Forwards, as during playback, then backwards, as after seeks.
    std::vector<int64_t> times;
    // Times run from one second before the start to just under 16 s after it, a fifth of a second
    // apart; the reversed copy then repeats them from the end, so both directions of lookup are
    // compared.
    for (int64_t t = -kTicks; t < 16 * kTicks; t += kTicks / 5)
        times.push_back(*start + t);
    std::vector<int64_t> backwards(times.rbegin(), times.rend());
    times.insert(times.end(), backwards.begin(), backwards.end());
    for (int64_t t : times) {
        SCOPED_TRACE(t - *start);
        EXPECT_EQ(hopping->sectorAt(t), mapped->sectorAt(t));
    }
}

// A two-hour title has some 14000 VOBUs and a disc read is slow: lookups read few NAV packs.
TEST(SectorClock, LookupsReadFewNavPacks)
{
    const auto vobus = dvdfixture::vobuStarts(dvdfixture::root(), 1);
    const auto cells = dvdfixture::cells(dvdfixture::root(), 1);
    ASSERT_FALSE(cells.empty());
    auto clock = clockWith(vobus, cells.front().first, cells.back().last);
    ASSERT_TRUE(clock);
    const auto start = clock->startTime();
    ASSERT_TRUE(start);
    // The bound is a binary search's: log2 of the VOBU count, rounded, plus 2; for 14000 VOBUs
    // log2 is about 13.8, so 14 + 2 = 16 reads.
    const long long perLookup = std::lround(std::log2(static_cast<double>(vobus.size()))) + 2;

    long long before = clock->navReads();
    ASSERT_TRUE(clock->sectorAt(*start + 10 * kTicks));
    EXPECT_LE(clock->navReads() - before, perLookup);

    // Once a second during playback: the answer is found next to the previous one.
    for (int second = 11; second < 15; ++second) {
        before = clock->navReads();
        ASSERT_TRUE(clock->sectorAt(*start + second * kTicks));
        // Lookups a second after the previous one may read at most four NAV packs, because the
        // search starts next to the last answer.
        EXPECT_LE(clock->navReads() - before, 4) << second;
    }
}

TEST(SectorClock, UnreadableDiscGivesNoSector)
{
    // A reader that always fails leaves both the mapped and the hopping clock without a start time
    // or any sector.
    SectorClock clock({0, 100, 200}, 0, 300, [](long long, unsigned char *) { return false; });
    EXPECT_FALSE(clock.startTime());
    EXPECT_FALSE(clock.sectorAt(0));
    EXPECT_FALSE(clock.sectorAt(90000));

    SectorClock hopping({}, 0, 300, [](long long, unsigned char *) { return false; });
    EXPECT_FALSE(hopping.sectorAt(90000));

    std::string error;
    // Opening a missing disc fails and fills the error text.
    EXPECT_FALSE(SectorClock::open("/nonexistent/disc", 1, 0, 100, &error));
    EXPECT_FALSE(error.empty());
}

// The player reads a row's sectors as one file: the same bytes, cut at the title set's end.
TEST(SectorFeed, ServesTheRangesBytes)
{
    const auto cells = dvdfixture::cells(dvdfixture::root(), 1);
    ASSERT_EQ(cells.size(), 5u);
    const long long first = cells[1].first;
    const long long last = cells[1].last;
    SectorFeed feed;
    std::string error;
    ASSERT_TRUE(feed.open(path(dvdfixture::root()), 1, first, last, &error)) << error;
    const long long sectors = last - first + 1;
    // The feed's size is the range's sector count times 2048 bytes per sector.
    ASSERT_EQ(feed.size(), sectors * 2048);

    dvd::SectorStream stream;
    ASSERT_TRUE(stream.open(path(dvdfixture::root()), 1));
    std::vector<unsigned char> expected(sectors * 2048);
    ASSERT_EQ(stream.read(first, sectors, expected.data()), sectors);

    // Odd-sized reads cross the feed's internal chunks.
    std::vector<unsigned char> got;
    // 5000 is not a multiple of 2048, so reads straddle sector and chunk edges; a read of 0 bytes
    // marks the end.
    std::vector<char> piece(5000);
    for (;;) {
        const int64_t n = feed.read(piece.data(), piece.size());
        ASSERT_GE(n, 0);
        if (n == 0)
            break;
        got.insert(got.end(), piece.begin(), piece.begin() + n);
    }
    EXPECT_TRUE(got == expected);

    // Seeks: back into the middle, to the end, outside.
    const int64_t middle = 123457;
    // seek returns the new position; 123457 lies inside a sector, so the 16 bytes compared start
    // mid-sector.
    ASSERT_EQ(feed.seek(middle), middle);
    ASSERT_EQ(feed.read(piece.data(), 16), 16);
    EXPECT_EQ(std::memcmp(piece.data(), expected.data() + middle, 16), 0);
    EXPECT_EQ(feed.seek(feed.size()), feed.size());
    EXPECT_EQ(feed.read(piece.data(), 16), 0);
    // Seeking to the size is allowed and then reads give 0 bytes; positions below 0 or past the
    // size give -1.
    EXPECT_EQ(feed.seek(-1), -1);
    EXPECT_EQ(feed.seek(feed.size() + 1), -1);
}

TEST(SectorFeed, RangeIsCutAtTheTitleSetsEnd)
{
    const auto cells = dvdfixture::cells(dvdfixture::root(), 2);
    ASSERT_FALSE(cells.empty());
    dvd::SectorStream stream;
    ASSERT_TRUE(stream.open(path(dvdfixture::root()), 2));
    const long long count = stream.sectorCount();

    SectorFeed feed;
    // A range running past the title set's last sector is cut: count - 10 to count + 1000 serves
    // 10 sectors, 20480 bytes.
    ASSERT_TRUE(feed.open(path(dvdfixture::root()), 2, count - 10, count + 1000));
    EXPECT_EQ(feed.size(), 10 * 2048);
    // A range beginning at or after the title set's end is refused, and so is the open for title
    // 7.
    EXPECT_FALSE(feed.open(path(dvdfixture::root()), 2, count, count + 10));
    EXPECT_FALSE(feed.open(path(dvdfixture::root()), 7, 0, 10));
}

// A title whose cells are played out of sector order: the player reads them as it plays them,
// the second cell on the disc first.
TEST(SectorFeed, ServesATitlesCellsInPlayingOrder)
{
    QTemporaryDir dir;
    // The fixture disc is copied into the temporary folder with title 1's cells swapped, so the
    // first cell played lies later on the disc.
    ASSERT_TRUE(discpatch::copyWithCellsSwapped(
        path(testenv::fixtureDir() + QStringLiteral("/series_dvd")), path(dir.path()), 1, 0));
    const auto cells = dvdfixture::cells(dir.path(), 1);
    ASSERT_GE(cells.size(), 2u);
    ASSERT_GT(cells[0].first, cells[1].last) << "the chain's first cell lies after its second";
    SectorFeed feed;
    std::string error;
    ASSERT_TRUE(feed.open(path(dir.path()), 1, cells[0].first, cells[1].last, &error)) << error;
    // The size is the sum of the two cells' lengths, not the span from cells[0].first to
    // cells[1].last, which here runs backwards on the disc.
    const long long sectors =
        (cells[0].last - cells[0].first + 1) + (cells[1].last - cells[1].first + 1);
    ASSERT_EQ(feed.size(), sectors * 2048);

    dvd::SectorStream stream;
    ASSERT_TRUE(stream.open(path(dir.path()), 1));
    std::vector<unsigned char> expected(size_t(sectors) * 2048);
    const long long firstPart = cells[0].last - cells[0].first + 1;
    // The expected bytes are built in playing order: all of cell 0, then cell 1.
    ASSERT_EQ(stream.read(cells[0].first, size_t(firstPart), expected.data()), firstPart);
    ASSERT_EQ(stream.read(cells[1].first, size_t(sectors - firstPart),
                          expected.data() + firstPart * 2048),
              sectors - firstPart);
    std::vector<unsigned char> got(expected.size());
    for (size_t at = 0; at < got.size();) {
        // Each read must give at least one byte until the buffer is full, so a feed that ends
        // early fails the test instead of looping.
        const int64_t n = feed.read(reinterpret_cast<char *>(got.data() + at), 100000);
        ASSERT_GT(n, 0);
        at += size_t(n);
    }
    EXPECT_TRUE(got == expected);
}
