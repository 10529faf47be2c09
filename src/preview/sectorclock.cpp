/*
 * Maps a presentation timestamp to the first sector of the DVD VOBU holding it, within a play path
 * made of sector extents. Given a sorted, non-empty list of VOBU start sectors from the title
 * set's tables, the clock builds its whole VOBU list up front; otherwise hop builds it on demand,
 * following each NAV pack's DSI pointer to the next VOBU and scanning for the first NAV pack of
 * each new extent. NAV packs are read lazily through the SectorReader, and each entry caches its
 * PCI start and end times. sectorAt remembers its last answer, so the next lookup first walks a
 * few entries forward before falling back to a binary search.
 */
#include "preview/sectorclock.h"

#include "dvd/sectorstream.h"
#include "dvd/titleset.h"

#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>

#include <algorithm>
#include <cstring>

namespace preview
{

namespace
{

// A VOBU lasts at most about a second, a few hundred sectors: a range whose first NAV pack
// is further in is not a DVD title.
constexpr long long kNavSearchLimit = 4096;

// Lookups during playback come about once a second, two VOBUs after the previous one.
constexpr int kForwardWalk = 8;

// The fixed layout of a NAV pack: pack header, system header, the PCI packet at 0x26
// (substream 0) and the DSI packet at 0x400 (substream 1).
bool isNavPack(const unsigned char *sector)
{
    static constexpr unsigned char kPack[] = {0, 0, 1, 0xba};
    static constexpr unsigned char kSystem[] = {0, 0, 1, 0xbb};
    static constexpr unsigned char kPrivate2[] = {0, 0, 1, 0xbf};
    // Start codes are checked at all four places, plus the two substream bytes: 0x00 for the PCI
    // and 0x01 for the DSI.
    return std::memcmp(sector, kPack, 4) == 0 && std::memcmp(sector + 0x0e, kSystem, 4) == 0 &&
           std::memcmp(sector + 0x26, kPrivate2, 4) == 0 && sector[0x2c] == 0x00 &&
           std::memcmp(sector + 0x400, kPrivate2, 4) == 0 && sector[0x406] == 0x01;
}

} // namespace

SectorClock::SectorClock(const std::vector<long long> &vobuStarts, dvd::PlayPath path,
                         SectorReader read)
    : m_path(std::move(path)), m_read(std::move(read)), m_complete(!vobuStarts.empty()),
      m_buffer(dvd::kSectorSize)
{
    // An empty or unsorted list leaves the clock incomplete, so hop finds the VOBUs by reading NAV
    // packs instead.
    if (!std::is_sorted(vobuStarts.begin(), vobuStarts.end()))
        m_complete = false;
    // Each extent keeps the listed starts inside [first, last], tagged with the extent's index:
    // starts 100, 300 and 500 with extents [0,200] and [400,600] give 100 (extent 0) and 500
    // (extent 1).
    for (size_t e = 0; m_complete && e < m_path.extents().size(); ++e) {
        const dvd::SectorExtent &extent = m_path.extents()[e];
        for (auto it = std::lower_bound(vobuStarts.begin(), vobuStarts.end(), extent.first);
             it != vobuStarts.end() && *it <= extent.last; ++it)
            m_vobus.push_back(Vobu{.sector = *it, .extent = e});
    }
}

SectorClock::SectorClock(const std::vector<long long> &vobuStarts, long long begin, long long end,
                         SectorReader read)
    : SectorClock(vobuStarts, dvd::PlayPath({{begin, end}}), std::move(read))
{
}

SectorClock::~SectorClock() = default;

std::unique_ptr<SectorClock> SectorClock::open(const std::string &root, int titleSet,
                                               long long begin, long long end, std::string *error)
{
    auto stream = std::make_shared<dvd::SectorStream>();
    if (!stream->open(root, titleSet, error))
        return nullptr;
    std::optional<dvd::TitleSet> tables;
    // The path is clipped to the sectors the stream holds; without tables, starts stays empty and
    // the clock walks NAV packs.
    const dvd::PlayPath path =
        dvd::playPathOnDisc(root, titleSet, begin, end, &tables).clippedTo(stream->sectorCount());
    std::vector<long long> starts;
    if (tables)
        starts.assign(tables->vobuStarts.begin(), tables->vobuStarts.end());
    // The lambda shares ownership of the stream, so the stream stays open as long as the clock
    // holds the reader.
    auto read = [stream](long long sector, unsigned char *buffer) {
        return stream->read(sector, 1, buffer) == 1;
    };
    return std::make_unique<SectorClock>(starts, path, std::move(read));
}

bool SectorClock::readNav(Vobu &vobu)
{
    // The entry is marked known even when the read fails, so valid() never reads the same sector
    // twice.
    vobu.known = true;
    vobu.valid = false;
    ++m_navReads;
    if (!m_read(vobu.sector, m_buffer.data()) || !isNavPack(m_buffer.data()))
        return false;
    pci_t pci;
    dsi_t dsi;
    // Each packet body starts one byte after the substream id that isNavPack checked.
    navRead_PCI(&pci, m_buffer.data() + 0x2d);
    navRead_DSI(&dsi, m_buffer.data() + 0x407);
    vobu.valid = true;
    vobu.start = pci.pci_gi.vobu_s_ptm;
    vobu.end = pci.pci_gi.vobu_e_ptm;
    // vobu_ea is the VOBU's last sector counted from its NAV pack, so a NAV pack at 1000 with
    // vobu_ea 199 gives next 1200; 0 means no next VOBU.
    vobu.next = dsi.dsi_gi.vobu_ea > 0 ? vobu.sector + dsi.dsi_gi.vobu_ea + 1 : -1;
    return true;
}

bool SectorClock::valid(size_t index)
{
    Vobu &vobu = m_vobus[index];
    if (!vobu.known)
        readNav(vobu);
    return vobu.valid;
}

// The first NAV pack of the path's extent at or after sector from, within a VOBU's length.
bool SectorClock::findNav(size_t extent, long long from)
{
    if (extent >= m_path.extents().size())
        return false;
    const dvd::SectorExtent &run = m_path.extents()[extent];
    // The scan stops at the extent's end or kNavSearchLimit sectors on, whichever comes first;
    // each sector tried costs a read.
    const long long last = std::min(run.last, from + kNavSearchLimit);
    for (long long sector = from; sector <= last; ++sector) {
        Vobu vobu{.sector = sector, .extent = extent};
        if (readNav(vobu)) {
            m_vobus.push_back(vobu);
            return true;
        }
    }
    return false;
}

// Without an address map: the next VOBU, from the DSI of the last one found, or the first one
// of the path's next extent.
bool SectorClock::hop()
{
    // A complete list, whether from the tables or a finished walk, is never extended.
    if (m_complete)
        return false;
    bool found = false;
    if (m_vobus.empty()) {
        found = !m_path.empty() && findNav(0, m_path.extents().front().first);
    } else {
        const Vobu last = m_vobus.back();
        const dvd::SectorExtent &run = m_path.extents()[last.extent];
        // The DSI pointer is followed only within the same extent; otherwise the walk moves to the
        // next extent's first NAV pack.
        if (last.next >= 0 && run.contains(last.next)) {
            Vobu vobu{.sector = last.next, .extent = last.extent};
            found = readNav(vobu);
            if (found)
                m_vobus.push_back(vobu);
        } else if (last.extent + 1 < m_path.extents().size()) {
            found = findNav(last.extent + 1, m_path.extents()[last.extent + 1].first);
        }
    }
    // Any failure ends the walk for good; the clock keeps what it has found.
    if (!found)
        m_complete = true;
    return found;
}

std::optional<size_t> SectorClock::indexAt(int64_t ptm)
{
    // Walks on until a VOBU starts after ptm, so the entry holding ptm and its successor are both
    // known before searching.
    while (!m_complete && (m_vobus.empty() || m_vobus.back().start <= ptm)) {
        if (!hop())
            break;
    }
    const size_t count = m_vobus.size();
    size_t low = 0;
    std::optional<size_t> found;
    // From the previous answer, up to kForwardWalk valid entries are walked forward; once-a-second
    // playback lookups usually end here.
    if (m_previous && *m_previous < count && valid(*m_previous) &&
        m_vobus[*m_previous].start <= ptm) {
        size_t at = *m_previous;
        found = at;
        for (int step = 0; step < kForwardWalk; ++step) {
            size_t next = at + 1;
            while (next < count && !valid(next))
                ++next;
            if (next == count || m_vobus[next].start > ptm)
                return at;
            at = next;
            found = at;
        }
        // Still not past ptm after kForwardWalk steps: the binary search starts from the last
        // entry reached.
        low = at;
    }
    // The last valid VOBU in [low, high) starting at or before ptm.
    size_t high = count;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        size_t probe = mid;
        // Entries whose NAV pack is unreadable are skipped by probing right of mid; when none up
        // to high is valid, the upper half is dropped.
        while (probe < high && !valid(probe))
            ++probe;
        if (probe == high) {
            high = mid;
        } else if (m_vobus[probe].start <= ptm) {
            found = probe;
            low = probe + 1;
        } else {
            high = mid;
        }
    }
    if (found)
        return found;
    // ptm lies before every valid start, so the first valid VOBU is returned.
    for (size_t i = 0; i < count; ++i) {
        if (valid(i))
            return i;
    }
    return std::nullopt;
}

std::optional<int64_t> SectorClock::startTime()
{
    // With no list yet, one hop finds the first NAV pack; the earliest valid start is the source's
    // time zero.
    if (m_vobus.empty())
        hop();
    for (size_t i = 0; i < m_vobus.size(); ++i) {
        if (valid(i))
            return m_vobus[i].start;
    }
    return std::nullopt;
}

std::optional<long long> SectorClock::sectorAt(int64_t ptm)
{
    // The answer is kept as the starting point for the next lookup; it is nullopt when no VOBU is
    // valid.
    m_previous = indexAt(ptm);
    if (!m_previous)
        return std::nullopt;
    return m_vobus[*m_previous].sector;
}

} // namespace preview
