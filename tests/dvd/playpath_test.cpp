// Which sectors a title plays between two sectors: the program chains' cells in playing order.
#include "dvd/playpath.h"
#include "dvd/titleset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dvd::Cell;
using dvd::PlayPath;
using dvd::ProgramChain;
using dvd::SectorExtent;
using dvd::TitleSet;

namespace
{

Cell cell(uint32_t first, uint32_t last, bool otherAngle = false)
{
    Cell c;
    c.firstSector = first;
    c.lastSector = last;
    c.otherAngle = otherAngle;
    return c;
}

ProgramChain chain(std::vector<Cell> cells)
{
    ProgramChain pgc;
    pgc.cells = std::move(cells);
    pgc.programMap = {1};
    return pgc;
}

std::string text(const PlayPath &path)
{
    std::string out;
    for (const SectorExtent &e : path.extents())
        out += (out.empty() ? "" : " ") + std::to_string(e.first) + "-" + std::to_string(e.last);
    return out;
}

} // namespace

TEST(PlayPath, ReadsTheCellsOfTheChainThatPlaysTheRange)
{
    TitleSet disc;
    disc.chains = {
        // Three episodes one after another.
        chain({cell(0, 999), cell(1000, 1999)}),
        chain({cell(2000, 2999), cell(3000, 3999)}),
        chain({cell(4000, 4999)}),
        // A title whose cells lie between the other titles' and out of sector order.
        chain({cell(7000, 7999), cell(5000, 5999), cell(9000, 9999)}),
        // An angle block: the second angle's cell lies between the first angle's cells.
        chain(
            {cell(10000, 10999), cell(11000, 11999), cell(12000, 12999, true), cell(13000, 13999)}),
        // "Play all": the three episodes, and a repeated cell.
        chain({cell(0, 999), cell(1000, 1999), cell(2000, 2999), cell(3000, 3999), cell(4000, 4999),
               cell(0, 999)}),
    };
    struct Case {
        long long begin, end;
        std::string path;
    };
    const Case cases[] = {
        {2000, 3999, "2000-3999"}, // the second episode alone, not the first one too
        {2300, 3999, "2300-3999"}, // from a sector inside its first cell
        {7000, 9999, "7000-7999 5000-5999 9000-9999"}, // out of sector order
        {7000, 5999, "7000-7999 5000-5999"},       // a chapter ending in a cell before its first
        {7500, 7600, "7500-7600"},                 // trimmed inside one cell
        {10000, 13999, "10000-11999 13000-13999"}, // the first angle only
        {1500, 2500, "1500-2500"},                 // the play-all chain joins two episodes
        {4500, 999, "4500-4999 0-999"},            // through its repeated cell
        {20000, 20100, "20000-20100"},             // no chain holds it: the one run
    };
    for (const Case &c : cases) {
        const PlayPath path = dvd::playPathFor(disc, c.begin, c.end);
        EXPECT_EQ(text(path), c.path) << c.begin << " to " << c.end;
    }
    EXPECT_TRUE(dvd::playPathFor(disc, 20100, 20000).empty()) << "backwards and held by no chain";
}

TEST(PlayPath, IndexesTheSectorsInPlayingOrder)
{
    const PlayPath path({{100, 109}, {110, 119}, {50, 54}, {60, 60}, {70, 69}});
    EXPECT_EQ(path.extents(), (std::vector<SectorExtent>{{100, 119}, {50, 54}, {60, 60}}))
        << "touching runs joined, empty ones dropped";
    EXPECT_EQ(path.sectorCount(), 26);
    struct Case {
        long long index, sector, run;
    };
    for (const Case &c :
         {Case{0, 100, 20}, Case{19, 119, 1}, Case{20, 50, 5}, Case{24, 54, 1}, Case{25, 60, 1}}) {
        const auto place = path.locate(c.index);
        ASSERT_TRUE(place) << c.index;
        EXPECT_EQ(place->sector, c.sector) << c.index;
        EXPECT_EQ(place->run, c.run) << c.index;
    }
    EXPECT_FALSE(path.locate(26));
    EXPECT_FALSE(path.locate(-1));
    // Cut at the end of VOBs of 105 sectors: what lies past it goes, a run that begins past it
    // too.
    EXPECT_EQ(path.clippedTo(105).extents(),
              (std::vector<SectorExtent>{{100, 104}, {50, 54}, {60, 60}}));
    EXPECT_EQ(path.clippedTo(55).extents(), (std::vector<SectorExtent>{{50, 54}}));
}

// Chapter marks as the cells' playing times give them: a chapter of several cells is one
// mark, a cell begun in its middle counts its time by its sectors, a range no chain holds has
// none.
TEST(PlayPath, MarksTheChaptersItMeetsAtTheirTimes)
{
    const auto timed = [](uint32_t first, uint32_t last, int seconds, int program) {
        Cell c = cell(first, last);
        c.time.seconds = uint8_t(seconds);
        c.time.framesPerSecond = 25;
        c.program = uint8_t(program);
        return c;
    };
    TitleSet disc;
    // Chapter 1 of one cell, chapter 2 of two, chapter 3 of one; a second chain (an extra)
    // after them.
    disc.chains = {chain({timed(0, 99, 4, 1), timed(100, 149, 2, 2), timed(150, 199, 2, 2),
                          timed(200, 399, 4, 3)}),
                   chain({timed(500, 599, 3, 1)})};
    disc.chains[0].programMap = {1, 2, 4};
    using dvd::ChapterMark;
    struct Case {
        long long begin, end;
        int chain;
        std::vector<ChapterMark> marks;
        double seconds;
    };
    const Case cases[] = {
        {0, 399, 0, {{0, 1}, {4, 2}, {8, 3}}, 12},
        {100, 199, 0, {{0, 2}}, 4},
        // From the middle of chapter 1 into the first half of chapter 3.
        {50, 299, 0, {{0, 1}, {2, 2}, {6, 3}}, 8},
        {200, 399, 0, {{0, 3}}, 4},
        {500, 599, 1, {{0, 1}}, 3},
        // No chain holds it: one run, no marks.
        {400, 499, -1, {}, 0},
    };
    for (const Case &c : cases) {
        const PlayPath path = dvd::playPathFor(disc, c.begin, c.end);
        EXPECT_EQ(path.chain(), c.chain) << c.begin;
        EXPECT_EQ(path.chapters(), c.marks) << c.begin;
        EXPECT_NEAR(path.seconds(), c.seconds, 0.01) << c.begin;
        // Cutting the path at the end of the VOBs keeps what the tables say.
        EXPECT_EQ(path.clippedTo(10000).chapters(), c.marks) << c.begin;
    }
}

TEST(TitleSetFaults, DamagedChainsAreNamed)
{
    TitleSet disc;
    disc.vobSectors = 10000;
    ProgramChain good = chain({cell(0, 999), cell(1000, 1999)});
    good.programMap = {1, 2};
    ProgramChain pastTheEnd = chain({cell(9000, 12000)});
    ProgramChain backwards = chain({cell(500, 100)});
    ProgramChain noCells;
    ProgramChain repeats = chain({cell(0, 999), cell(1000, 1999), cell(0, 999)});
    ProgramChain mapPastCells = chain({cell(0, 999)});
    mapPastCells.programMap = {1, 5};
    disc.chains = {good, pastTheEnd, backwards, noCells, repeats, mapPastCells};
    EXPECT_EQ(dvd::chainFault(disc, 0), "");
    EXPECT_EQ(dvd::chainFault(disc, 1), "its cells lie past the end of the title set's video");
    EXPECT_EQ(dvd::chainFault(disc, 2), "its cells lie past the end of the title set's video");
    EXPECT_EQ(dvd::chainFault(disc, 3), "its table names no cells");
    EXPECT_EQ(dvd::chainFault(disc, 4), "it plays the same cell twice");
    EXPECT_EQ(dvd::chainFault(disc, 5), "its chapter table does not fit its cells");
    EXPECT_FALSE(dvd::chainFault(disc, 6).empty());
}
