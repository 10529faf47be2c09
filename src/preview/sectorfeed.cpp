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
    end = std::min(end, m_stream.sectorCount() - 1);
    if (begin < 0 || begin > end) {
        if (error)
            *error = "the sectors " + std::to_string(begin) + " to " + std::to_string(end) +
                     " are not in title set " + std::to_string(titleSet);
        m_stream.close();
        return false;
    }
    m_begin = begin;
    m_size = (end - begin + 1) * static_cast<int64_t>(dvd::kSectorSize);
    m_position = 0;
    m_chunk.resize(kChunkSectors * dvd::kSectorSize);
    m_chunkSector = -1;
    m_chunkSectors = 0;
    return true;
}

bool SectorFeed::fill(long long sector)
{
    const long long last = m_begin + m_size / static_cast<int64_t>(dvd::kSectorSize) - 1;
    const long long count = std::min(kChunkSectors, last - sector + 1);
    const long long got = m_stream.read(sector, static_cast<size_t>(count), m_chunk.data());
    if (got <= 0) {
        m_chunkSector = -1;
        return false;
    }
    m_chunkSector = sector;
    m_chunkSectors = got;
    return true;
}

int64_t SectorFeed::read(char *buffer, uint64_t bytes)
{
    if (m_position >= m_size || bytes == 0)
        return 0;
    const long long sector = m_begin + m_position / static_cast<int64_t>(dvd::kSectorSize);
    if (m_chunkSector < 0 || sector < m_chunkSector || sector >= m_chunkSector + m_chunkSectors) {
        if (!fill(sector))
            return -1;
    }
    const int64_t chunkStart = (m_chunkSector - m_begin) * static_cast<int64_t>(dvd::kSectorSize);
    const int64_t offset = m_position - chunkStart;
    const int64_t available = m_chunkSectors * static_cast<int64_t>(dvd::kSectorSize) - offset;
    const int64_t count =
        std::min<int64_t>(available, static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX)));
    std::memcpy(buffer, m_chunk.data() + offset, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int64_t SectorFeed::seek(int64_t position)
{
    if (position < 0 || position > m_size)
        return -1;
    m_position = position;
    return m_position;
}

} // namespace preview
