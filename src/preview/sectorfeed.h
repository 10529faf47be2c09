#pragma once

#include "dvd/playpath.h"
#include "dvd/sectorstream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace preview
{

// What a DVD title plays from sector begin to sector end (dvd::playPathOnDisc, as the converter
// reads it) as one seekable byte stream, for the player to read as if it were a file.
class SectorFeed
{
public:
    // The path is cut at the end of the title set; false when nothing of it is there.
    bool open(const std::string &root, int titleSet, long long begin, long long end,
              std::string *error = nullptr);

    int64_t size() const { return m_size; }
    int64_t position() const { return m_position; }

    // Up to bytes bytes from the current position; 0 at the end, -1 on a read error.
    int64_t read(char *buffer, uint64_t bytes);
    // The new position, or -1 outside [0, size()].
    int64_t seek(int64_t position);

private:
    bool fill(long long index);

    dvd::SectorStream m_stream;
    dvd::PlayPath m_path;
    int64_t m_size = 0;
    int64_t m_position = 0;
    // The sectors read last: the player reads in pieces smaller than a useful disc read.
    std::vector<unsigned char> m_chunk;
    long long m_chunkSector = -1; // the path index of the chunk's first sector
    long long m_chunkSectors = 0;
};

} // namespace preview
