/*
 * Turns a title set's sector range into the sectors a player reads, in order. playPathFor looks in
 * every chain for a played cell holding begin and a later (or the same) cell holding end, and
 * keeps the way with the fewest sectors. It builds the path's extents, chapter marks and playing
 * time from those cells. The PlayPath constructor joins touching extents and records where each
 * extent starts, so locate can map a path index to a disc sector by binary search and read can
 * fetch sectors one extent at a time.
 */
#include "dvd/playpath.h"

#include "dvd/sectorstream.h"
#include "dvd/titleset.h"

#include <algorithm>

namespace dvd
{

PlayPath::PlayPath(const std::vector<SectorExtent> &extents)
{
    for (const SectorExtent &extent : extents) {
        if (extent.last < extent.first)
            continue;
        // Only an extent that directly follows the one kept before it is joined: {10,19} and
        // {20,29} become {10,29}; overlapping extents stay apart.
        if (!m_extents.empty() && m_extents.back().last + 1 == extent.first) {
            m_extents.back().last = extent.last;
            continue;
        }
        m_extents.push_back(extent);
    }
    // Start indices: {10,29} and {50,59} give starts 0 and 20, and a count of 30.
    for (const SectorExtent &extent : m_extents) {
        m_starts.push_back(m_count);
        m_count += extent.count();
    }
}

std::optional<PlayPath::Place> PlayPath::locate(long long index) const
{
    if (index < 0 || index >= m_count)
        return std::nullopt;
    // The extent holding index is the one before the first start above it. Since the first start
    // is 0, it always exists. With starts 0 and 20, index 25 gives sector 55 with a run of 5.
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), index);
    const size_t at = size_t(next - m_starts.begin()) - 1;
    const long long offset = index - m_starts[at];
    return Place{m_extents[at].first + offset, m_extents[at].count() - offset};
}

PlayPath PlayPath::clippedTo(long long sectors) const
{
    std::vector<SectorExtent> clipped;
    for (SectorExtent extent : m_extents) {
        // An extent lying wholly past the cut gets last below first and is dropped by the
        // constructor: cutting {50,59} at 40 sectors removes it, while cutting at 55 sectors gives
        // {50,54}.
        extent.last = std::min(extent.last, sectors - 1);
        clipped.push_back(extent);
    }
    PlayPath path(clipped);
    path.m_chain = m_chain;
    path.m_chapters = m_chapters;
    path.m_seconds = m_seconds;
    return path;
}

long long PlayPath::read(SectorStream &stream, long long index, std::size_t count,
                         unsigned char *buffer) const
{
    const std::optional<Place> place = locate(index);
    if (!place || count == 0)
        return 0;
    // A read never crosses an extent's end; the count is held to the sectors left in it.
    return stream.read(place->sector, size_t(std::min<long long>(place->run, (long long)count)),
                       buffer);
}

namespace
{

bool holds(const Cell &cell, long long sector)
{
    return sector >= cell.firstSector && sector <= cell.lastSector;
}

// The way through one chain's cells: from the cell at `from` holding begin to the first cell
// after it holding end; nothing when no later cell holds end.
struct Way {
    size_t from = 0;
    size_t to = 0;
    long long sectors = 0;
};

std::optional<Way> wayThrough(const std::vector<const Cell *> &cells, size_t from, long long begin,
                              long long end)
{
    for (size_t to = from; to < cells.size(); ++to) {
        // The first cell from `from` on that holds end is taken. In the begin cell itself, end
        // must not lie before begin.
        if (!holds(*cells[to], end) || (to == from && end < begin))
            continue;
        Way way{from, to, 0};
        for (size_t c = from; c <= to; ++c) {
            // The first cell counts from begin, the last up to end, and the cells between count
            // whole. With begin 150 in 100..199, a middle cell 300..399 and end 520 in 500..599,
            // the total is 50+100+21 = 171.
            const long long first = c == from ? begin : (long long)cells[c]->firstSector;
            const long long last = c == to ? end : (long long)cells[c]->lastSector;
            way.sectors += last - first + 1;
        }
        return way;
    }
    return std::nullopt;
}

std::vector<const Cell *> playedCells(const ProgramChain &chain)
{
    std::vector<const Cell *> cells;
    for (const Cell &cell : chain.cells) {
        // Cells of other angles and empty cells are skipped. A Way's indices refer to this
        // filtered list, so playPathFor builds the same list again for the chosen chain.
        if (!cell.otherAngle && cell.firstSector <= cell.lastSector)
            cells.push_back(&cell);
    }
    return cells;
}

} // namespace

PlayPath playPathFor(const TitleSet &titleSet, long long begin, long long end)
{
    std::optional<Way> best;
    size_t bestChain = 0;
    for (size_t k = 0; k < titleSet.chains.size(); ++k) {
        const std::vector<const Cell *> cells = playedCells(titleSet.chains[k]);
        for (size_t from = 0; from < cells.size(); ++from) {
            if (!holds(*cells[from], begin))
                continue;
            const std::optional<Way> way = wayThrough(cells, from, begin, end);
            // Strict comparison keeps the earlier chain, and the earlier begin cell within it, on
            // equal counts.
            if (way && (!best || way->sectors < best->sectors)) {
                best = way;
                bestChain = k;
            }
        }
    }
    if (!best)
        return end < begin ? PlayPath() : PlayPath({{begin, end}});

    const std::vector<const Cell *> cells = playedCells(titleSet.chains[bestChain]);
    std::vector<SectorExtent> extents;
    std::vector<ChapterMark> chapters;
    double seconds = 0;
    for (size_t c = best->from; c <= best->to; ++c) {
        const Cell &cell = *cells[c];
        const SectorExtent whole{cell.firstSector, cell.lastSector};
        const SectorExtent played{c == best->from ? begin : whole.first,
                                  c == best->to ? end : whole.last};
        extents.push_back(played);
        // A mark is added each time the program changes, at the time played so far.
        if (chapters.empty() || chapters.back().chapter != cell.program)
            chapters.push_back({seconds, cell.program});
        // A partly played cell counts its time by its share of sectors: 25 of its 100 sectors in a
        // 4-second cell add 1 second.
        seconds += cell.time.exactSeconds() * double(played.count()) / double(whole.count());
    }
    PlayPath path(extents);
    path.m_chain = int(bestChain);
    path.m_chapters = std::move(chapters);
    path.m_seconds = seconds;
    return path;
}

PlayPath playPathOnDisc(const std::string &root, int titleSet, long long begin, long long end,
                        std::optional<TitleSet> *tables)
{
    std::optional<TitleSet> read = readTitleSet(root, titleSet);
    // Without readable tables the range is one run, or empty when end lies before begin.
    PlayPath path = read           ? playPathFor(*read, begin, end)
                    : begin <= end ? PlayPath({{begin, end}})
                                   : PlayPath();
    // The tables are handed over only after the path has been built from them.
    if (tables)
        *tables = std::move(read);
    return path;
}

} // namespace dvd
