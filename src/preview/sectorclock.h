#pragma once

#include "dvd/playpath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace preview
{

// Which sector of a DVD title set shows a given moment: the first sector (the NAV pack) of
// the VOBU whose pictures are presented at that MPEG presentation time (90 kHz). A converter
// started or ended at that sector cuts within one VOBU (about half a second) of the moment.
//
// The VOBU addresses come from the title set's IFO (its VOBU address map); a VOBU's times are
// read from its NAV pack only when a lookup needs them. A lookup is a binary search, about
// log2(VOBUs) sector reads the first time (14 for a two-hour title) and one or two for a
// lookup a little after the previous one, as during playback.
//
// The VOBUs are taken in the order the title plays them (dvd::PlayPath), which need not be
// the order of the sectors. Presentation times must rise along that way: on a disc whose
// timestamps restart inside it, or whose angles interleave, lookups land in the wrong part.
// Not thread-safe.
class SectorClock
{
public:
    // Reads one 2048-byte sector of the title set's VOBs; false on a read error.
    using SectorReader = std::function<bool(long long sector, unsigned char *buffer)>;

    // vobuStarts: the title set's VOBU start sectors in rising order; those outside the path
    // are ignored. Empty: the VOBUs are found by hopping from NAV pack to NAV pack along the
    // path, as far as lookups need (one read per VOBU).
    SectorClock(const std::vector<long long> &vobuStarts, dvd::PlayPath path, SectorReader read);
    // The one run of sectors begin..end.
    SectorClock(const std::vector<long long> &vobuStarts, long long begin, long long end,
                SectorReader read);
    ~SectorClock();
    SectorClock(const SectorClock &) = delete;
    SectorClock &operator=(const SectorClock &) = delete;

    // The clock of what a title set on a disc (the folder holding VIDEO_TS, a device or an
    // image) plays from sector begin to sector end (dvd::playPathOnDisc), reading the disc
    // itself; null when it cannot be opened.
    static std::unique_ptr<SectorClock> open(const std::string &root, int titleSet, long long begin,
                                             long long end, std::string *error = nullptr);

    // The first VOBU's start time: where playback of the range begins.
    std::optional<int64_t> startTime();

    // The first sector of the VOBU presenting time ptm: the last VOBU starting at or before
    // it, the first VOBU for earlier times. Nullopt when no NAV pack can be read.
    std::optional<long long> sectorAt(int64_t ptm);

    // NAV packs read so far, for measuring how lazy the lookups are.
    long long navReads() const { return m_navReads; }

    static constexpr int64_t kTicksPerSecond = 90000;

private:
    struct Vobu {
        long long sector = 0;
        bool known = false; // its NAV pack has been read
        bool valid = false; // ...and it was one
        int64_t start = 0;
        int64_t end = 0;
        long long next = -1; // the following VOBU's sector, from the DSI
        size_t extent = 0;   // the path's extent that holds it
    };

    bool readNav(Vobu &vobu);
    bool valid(size_t index);
    bool hop();
    bool findNav(size_t extent, long long from);
    std::optional<size_t> indexAt(int64_t ptm);

    std::vector<Vobu> m_vobus;
    dvd::PlayPath m_path;
    SectorReader m_read;
    bool m_complete;                  // every VOBU of the range is listed
    std::optional<size_t> m_previous; // the last lookup's answer, where the next one starts
    long long m_navReads = 0;
    std::vector<unsigned char> m_buffer;
};

} // namespace preview
