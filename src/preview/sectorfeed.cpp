/*
 * Serves the sectors a title plays between two sectors as one seekable byte stream. open builds
 * the play path, cut to the sectors the stream has; read copies from a cached chunk of up to 64
 * path sectors and refills it when the position leaves it; seek only moves the position.
 */
#include "preview/sectorfeed.h"

#include <algorithm>
#include <cstring>

namespace preview
{

namespace
{

constexpr long long kChunkSectors = 64;

} // namespace

bool SectorFeed::open(const std::string &root, int titleSet, long long begin, long long end,
                      std::string *error)
{
    if (!m_stream.open(root, titleSet, error))
        return false;
    // A negative begin gives an empty path, which the check below refuses.
    m_path =
        begin < 0
            ? dvd::PlayPath()
            : dvd::playPathOnDisc(root, titleSet, begin, end).clippedTo(m_stream.sectorCount());
    if (m_path.empty()) {
        if (error)
            *error = "the sectors " + std::to_string(begin) + " to " + std::to_string(end) +
                     " are not in title set " + std::to_string(titleSet);
        m_stream.close();
        return false;
    }
    m_size = m_path.sectorCount() * static_cast<int64_t>(dvd::kSectorSize);
    m_position = 0;
    m_chunk.resize(kChunkSectors * dvd::kSectorSize);
    m_chunkSector = -1;
    m_chunkSectors = 0;
    return true;
}

bool SectorFeed::fill(long long index)
{
    const long long got = m_path.read(m_stream, index, kChunkSectors, m_chunk.data());
    if (got <= 0) {
        m_chunkSector = -1;
        return false;
    }
    m_chunkSector = index;
    m_chunkSectors = got;
    return true;
}

int64_t SectorFeed::read(char *buffer, uint64_t bytes)
{
    if (m_position >= m_size || bytes == 0)
        return 0;
    const long long index = m_position / static_cast<int64_t>(dvd::kSectorSize);
    // Chunks start at path indexes, not disc sectors: with 2048-byte sectors, position 300000 is
    // index 146, which lies inside a chunk filled from 128 with 64 sectors, so no refill happens.
    if (m_chunkSector < 0 || index < m_chunkSector || index >= m_chunkSector + m_chunkSectors) {
        if (!fill(index))
            return -1;
    }
    const int64_t chunkStart = m_chunkSector * static_cast<int64_t>(dvd::kSectorSize);
    const int64_t offset = m_position - chunkStart;
    const int64_t available = m_chunkSectors * static_cast<int64_t>(dvd::kSectorSize) - offset;
    // One call copies at most to the chunk's end; the caller reads again for more.
    const int64_t count =
        std::min<int64_t>(available, static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX)));
    std::memcpy(buffer, m_chunk.data() + offset, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int64_t SectorFeed::seek(int64_t position)
{
    // Seeking to size() itself is allowed; read then returns 0.
    if (position < 0 || position > m_size)
        return -1;
    m_position = position;
    return m_position;
}

} // namespace preview
