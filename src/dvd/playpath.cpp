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
        if (!m_extents.empty() && m_extents.back().last + 1 == extent.first) {
            m_extents.back().last = extent.last;
            continue;
        }
        m_extents.push_back(extent);
    }
    for (const SectorExtent &extent : m_extents) {
        m_starts.push_back(m_count);
        m_count += extent.count();
    }
}

std::optional<PlayPath::Place> PlayPath::locate(long long index) const
{
    if (index < 0 || index >= m_count)
        return std::nullopt;
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), index);
    const size_t at = size_t(next - m_starts.begin()) - 1;
    const long long offset = index - m_starts[at];
    return Place{m_extents[at].first + offset, m_extents[at].count() - offset};
}

PlayPath PlayPath::clippedTo(long long sectors) const
{
    std::vector<SectorExtent> clipped;
    for (SectorExtent extent : m_extents) {
        extent.last = std::min(extent.last, sectors - 1);
        clipped.push_back(extent);
    }
    return PlayPath(clipped);
}

long long PlayPath::read(SectorStream &stream, long long index, std::size_t count,
                         unsigned char *buffer) const
{
    const std::optional<Place> place = locate(index);
    if (!place || count == 0)
        return 0;
    return stream.read(place->sector, size_t(std::min<long long>(place->run, (long long)count)),
                       buffer);
}

namespace
{

bool holds(const Cell &cell, long long sector)
{
    return sector >= cell.firstSector && sector <= cell.lastSector;
}

// The way through one chain's cells from the cell at `from` holding begin to the first cell
// after it holding end; nothing when no later cell holds end.
std::optional<std::vector<SectorExtent>> wayThrough(const std::vector<const Cell *> &cells,
                                                    size_t from, long long begin, long long end)
{
    for (size_t to = from; to < cells.size(); ++to) {
        if (!holds(*cells[to], end) || (to == from && end < begin))
            continue;
        std::vector<SectorExtent> way;
        for (size_t c = from; c <= to; ++c) {
            way.push_back({c == from ? begin : (long long)cells[c]->firstSector,
                           c == to ? end : (long long)cells[c]->lastSector});
        }
        return way;
    }
    return std::nullopt;
}

long long sectorsOf(const std::vector<SectorExtent> &way)
{
    long long count = 0;
    for (const SectorExtent &extent : way)
        count += extent.count();
    return count;
}

} // namespace

PlayPath playPathFor(const TitleSet &titleSet, long long begin, long long end)
{
    std::optional<std::vector<SectorExtent>> best;
    long long bestCount = 0;
    for (const ProgramChain &chain : titleSet.chains) {
        std::vector<const Cell *> cells;
        for (const Cell &cell : chain.cells) {
            if (!cell.otherAngle && cell.firstSector <= cell.lastSector)
                cells.push_back(&cell);
        }
        for (size_t from = 0; from < cells.size(); ++from) {
            if (!holds(*cells[from], begin))
                continue;
            std::optional<std::vector<SectorExtent>> way = wayThrough(cells, from, begin, end);
            if (!way)
                continue;
            const long long count = sectorsOf(*way);
            if (!best || count < bestCount) {
                best = std::move(way);
                bestCount = count;
            }
        }
    }
    if (best)
        return PlayPath(*best);
    if (end < begin)
        return PlayPath();
    return PlayPath({{begin, end}});
}

PlayPath playPathOnDisc(const std::string &root, int titleSet, long long begin, long long end,
                        std::optional<TitleSet> *tables)
{
    std::optional<TitleSet> read = readTitleSet(root, titleSet);
    PlayPath path = read           ? playPathFor(*read, begin, end)
                    : begin <= end ? PlayPath({{begin, end}})
                                   : PlayPath();
    if (tables)
        *tables = std::move(read);
    return path;
}

} // namespace dvd
