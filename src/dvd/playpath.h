#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace dvd
{

class SectorStream;
struct TitleSet;

// A run of sectors of a title set's VOBs, first to last inclusive.
struct SectorExtent {
    long long first = 0;
    long long last = 0;

    long long count() const { return last - first + 1; }
    bool contains(long long sector) const { return sector >= first && sector <= last; }
    bool operator==(const SectorExtent &) const = default;
};

// Where a chapter (a program of the chain) begins on a path, in seconds from the path's start.
struct ChapterMark {
    double seconds = 0;
    int chapter = 1; // the program's number in its chain, from 1
    bool operator==(const ChapterMark &) const = default;
};

// The sectors a player reads, in the order it reads them: a title's cells in playing order,
// which need not be one run of the VOBs (cells of other titles between them, cells played out
// of sector order, angle blocks). Sector i of the path is the i-th sector read.
class PlayPath
{
public:
    PlayPath() = default;
    // Extents that touch are joined; empty ones are dropped.
    explicit PlayPath(const std::vector<SectorExtent> &extents);

    const std::vector<SectorExtent> &extents() const { return m_extents; }
    bool empty() const { return m_extents.empty(); }
    long long sectorCount() const { return m_count; }
    long long firstSector() const { return m_extents.empty() ? -1 : m_extents.front().first; }
    // The path cut at the end of VOBs of `sectors` sectors: what lies past it is dropped.
    PlayPath clippedTo(long long sectors) const;

    // The program chain the path follows (its index in the title set), -1 when it is one run
    // no chain holds; its chapters as the path meets them, the first at 0 (a cell begun in
    // its middle counts its time by its sectors); the path's playing time; all from the
    // cells' playing times (none for a path of one run).
    int chain() const { return m_chain; }
    const std::vector<ChapterMark> &chapters() const { return m_chapters; }
    double seconds() const { return m_seconds; }

    // The disc sector of the path's sector index, and how many sectors follow it on the disc
    // before its extent ends (itself included); nothing past the path's end.
    struct Place {
        long long sector;
        long long run;
    };
    std::optional<Place> locate(long long index) const;

    // Reads up to count sectors of the path from index on, within one extent: the number
    // read, 0 past the end, -1 on a read error.
    long long read(SectorStream &stream, long long index, std::size_t count,
                   unsigned char *buffer) const;

private:
    std::vector<SectorExtent> m_extents;
    std::vector<long long> m_starts; // path index of each extent's first sector
    long long m_count = 0;
    int m_chain = -1;
    std::vector<ChapterMark> m_chapters;
    double m_seconds = 0;

    friend PlayPath playPathFor(const TitleSet &titleSet, long long begin, long long end);
};

// What a player reads to play a title set's sectors begin to end: the program chain whose
// cells hold both (begin in a cell played no later than end's), read cell by cell in playing
// order, first angle only, the first cell from begin and the last to end. Where several
// chains hold them, the shortest way wins (a title's own chain rather than a "play all"
// chain that plays other titles in between); of equal ways, the first chain's. A range that
// no chain holds is read as the one run begin..end; nothing when end lies before begin then.
PlayPath playPathFor(const TitleSet &titleSet, long long begin, long long end);

// The same on a disc (the folder holding VIDEO_TS, a device or an image), with the title set's
// tables read by readTitleSet; without readable tables, the one run begin..end. The tables read
// are left in tables when it is given.
PlayPath playPathOnDisc(const std::string &root, int titleSet, long long begin, long long end,
                        std::optional<TitleSet> *tables = nullptr);

} // namespace dvd
