/*
 * Reads the VOB sectors of one DVD title set through libdvdread and inspects the MPEG
 * program-stream packs they hold. openDisc installs a logger callback that routes libdvdread's
 * warnings and errors into a DiscLog instead of the terminal. SectorStream owns that log, the
 * reader and the opened file, and open must succeed before read returns any data. PackScanner's
 * static helpers each parse one 2048-byte pack from its pack start code, while a PackScanner
 * object keeps, across successive feed calls, the index of the first pack that carried each wanted
 * stream. subpicturePrimer builds whole new packs rather than parsing them.
 */
#include "dvd/sectorstream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include <dvdread/dvd_reader.h>

namespace dvd
{

namespace
{

// libdvdread's default logger prints banners on standard output and standard error.
void keepMessage(void *log, dvd_logger_level_t level, const char *format, va_list args)
{
    // The log pointer is the one given to DVDOpen2; info and debug messages, and every message
    // when there is no log, are dropped.
    if (!log || (level != DVD_LOGGER_LEVEL_ERROR && level != DVD_LOGGER_LEVEL_WARN))
        return;
    // vsnprintf cuts longer messages to 511 characters plus the terminator.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    static_cast<DiscLog *>(log)->add(text);
}

const dvd_logger_cb kLogger = {keepMessage};

} // namespace

void DiscLog::add(std::string message)
{
    // Trailing newlines and blanks are stripped so the joined text has no line breaks inside; a
    // message that was only blanks is then dropped.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (message.empty())
        return;
    // At the limit the oldest message is evicted, so the vector never grows beyond kMostMessages.
    if (m_messages.size() >= kMostMessages)
        m_messages.erase(m_messages.begin());
    m_messages.push_back(std::move(message));
}

std::string DiscLog::text() const
{
    std::string joined;
    for (const std::string &message : m_messages)
        joined += (joined.empty() ? "" : "; ") + message;
    return joined;
}

dvd_reader_s *openDisc(const std::string &root, DiscLog *log)
{
    return DVDOpen2(log, &kLogger, root.c_str());
}

SectorStream::~SectorStream()
{
    close();
}

bool SectorStream::open(const std::string &root, int titleSet, std::string *error)
{
    // Closing first releases any reader from an earlier open, and only then is the log reset, so
    // messages about a previous disc never mix with this one's.
    close();
    m_log = DiscLog();
    // The log is a member, so it lives as long as the reader; the destructor's close runs before
    // members are destroyed.
    m_dvd = openDisc(root, &m_log);
    if (!m_dvd) {
        if (error) {
            *error = "cannot open the DVD at '" + root + "'";
            if (!m_log.text().empty())
                *error += " (libdvdread: " + m_log.text() + ")";
        }
        return false;
    }
    m_file = DVDOpenFile(m_dvd, titleSet, DVD_READ_TITLE_VOBS);
    if (!m_file) {
        if (error)
            *error = "the DVD at '" + root + "' has no title set " + std::to_string(titleSet);
        // close drops the reader too, so a failed open leaves sectorCount at 0, while log() still
        // holds what libdvdread said.
        close();
        return false;
    }
    m_sectors = DVDFileSize(m_file);
    // DVDFileSize counts 2048-byte blocks; zero and a negative error value both count as failure.
    if (m_sectors <= 0) {
        if (error)
            *error = "title set " + std::to_string(titleSet) + " of the DVD is empty";
        close();
        return false;
    }
    return true;
}

void SectorStream::close()
{
    if (m_file)
        DVDCloseFile(m_file);
    if (m_dvd)
        DVDClose(m_dvd);
    m_file = nullptr;
    m_dvd = nullptr;
    m_sectors = 0;
}

long long SectorStream::read(long long sector, size_t count, unsigned char *buffer)
{
    // A read before a successful open, or from a sector outside 0..sectorCount-1, fails without
    // touching the buffer.
    if (!m_file || sector < 0 || sector >= m_sectors)
        return -1;
    // count is clamped to the sectors left: with 1000 sectors, asking for 32 from sector 990
    // requests 10.
    count =
        static_cast<size_t>(std::min<long long>(static_cast<long long>(count), m_sectors - sector));
    const ssize_t got = DVDReadBlocks(m_file, static_cast<int>(sector), count, buffer);
    return got < 0 ? -1 : static_cast<long long>(got);
}

PackScanner::PackScanner(std::vector<int> wanted) : m_wanted(std::move(wanted)) {}

// With no wanted ids all_of is true, so such a scanner is done at once.
bool PackScanner::done() const
{
    return std::all_of(m_wanted.begin(), m_wanted.end(),
                       [this](int id) { return m_found.count(id) > 0; });
}

std::optional<long long> PackScanner::firstPack(int id) const
{
    const auto it = m_found.find(id);
    if (it == m_found.end())
        return std::nullopt;
    return it->second;
}

bool PackScanner::feed(const unsigned char *packs, size_t count)
{
    // m_packs advances once per pack over the scanner's whole life, so indices keep counting
    // across calls.
    for (size_t i = 0; i < count; ++i, ++m_packs) {
        for (int id : streamsInPack(packs + i * kSectorSize)) {
            // emplace keeps an existing entry, so only the first pack holding an id is recorded;
            // ids not wanted are ignored.
            if (std::find(m_wanted.begin(), m_wanted.end(), id) != m_wanted.end())
                m_found.emplace(id, m_packs);
        }
    }
    return done();
}

bool PackScanner::isScrambled(const unsigned char *pack)
{
    // Only MPEG-2 packs qualify: pack start code 00 00 01 BA and the '01' marker bits at the top
    // of byte 4.
    if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xba || (pack[4] & 0xc0) != 0x40)
        return false;
    // The low three bits of byte 13 are the stuffing length, so the first packet starts between
    // bytes 14 and 21; at + 7 keeps the flag byte inside the sector.
    const size_t at = 14 + (pack[13] & 0x07);
    if (at + 7 > kSectorSize || pack[at] != 0 || pack[at + 1] != 0 || pack[at + 2] != 1)
        return false;
    const int streamId = pack[at + 3];
    // Only the first packet is judged: private stream 1 or an audio or video stream; any other
    // first packet makes the pack count as not scrambled.
    const bool media = streamId == 0xbd || (streamId >= 0xc0 && streamId <= 0xef);
    // The PES header's scrambling-control bits, which CSS sets on every encrypted pack.
    return media && (pack[at + 6] & 0x30) != 0;
}

std::vector<int> PackScanner::streamsInPack(const unsigned char *pack)
{
    std::vector<int> ids;
    auto startCode = [pack](size_t at) {
        return pack[at] == 0 && pack[at + 1] == 0 && pack[at + 2] == 1;
    };
    if (!startCode(0) || pack[3] != 0xba)
        return ids;
    // MPEG-2 pack headers are 14 bytes plus stuffing, MPEG-1 ones 12.
    size_t at = (pack[4] & 0xc0) == 0x40 ? 14 + (pack[13] & 0x07) : 12;
    // The walk follows each packet's 16-bit length field and stops at the sector's end or at the
    // first offset without a start code.
    while (at + 6 <= kSectorSize && startCode(at)) {
        const int streamId = pack[at + 3];
        const size_t length = (static_cast<size_t>(pack[at + 4]) << 8) | pack[at + 5];
        // For private stream 1 the substream id is the first byte after the PES header, whose size
        // is byte 8: a packet at 14 with header length 5 has it at 28; it counts only inside both
        // sector and packet.
        if (streamId == 0xbd) {
            if (at + 9 < kSectorSize) {
                const size_t headerEnd = at + 9 + pack[at + 8];
                if (headerEnd < kSectorSize && headerEnd < at + 6 + length)
                    ids.push_back(pack[headerEnd]);
            }
        } else if (streamId >= 0xc0 && streamId <= 0xef) {
            // Offsetting by 0x100 keeps PES ids apart from substream ids: video 0xE0 becomes
            // 0x1E0.
            ids.push_back(0x100 | streamId);
        }
        at += 6 + length;
    }
    return ids;
}

std::optional<long long> PackScanner::videoPts(const unsigned char *pack)
{
    if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xba || (pack[4] & 0xc0) != 0x40)
        return std::nullopt;
    size_t at = 14 + (pack[13] & 0x07);
    // 14 bytes cover the fixed PES header and a five-byte PTS, so the decode below stays inside
    // the sector.
    while (at + 14 <= kSectorSize && pack[at] == 0 && pack[at + 1] == 0 && pack[at + 2] == 1) {
        const int streamId = pack[at + 3];
        const size_t length = (static_cast<size_t>(pack[at + 4]) << 8) | pack[at + 5];
        // An MPEG-2 PES header whose flags say a PTS follows.
        if (streamId >= 0xe0 && streamId <= 0xef && (pack[at + 6] & 0xc0) == 0x80 &&
            (pack[at + 7] & 0x80) && pack[at + 8] >= 5 && length >= 8) {
            // The 33 bits come in groups of 3, 15 and 15, each group shifted past its marker bit.
            const unsigned char *t = pack + at + 9;
            return (static_cast<long long>((t[0] >> 1) & 7) << 30) |
                   (static_cast<long long>(t[1]) << 22) |
                   (static_cast<long long>(t[2] >> 1) << 15) | (static_cast<long long>(t[3]) << 7) |
                   (t[4] >> 1);
        }
        at += 6 + length;
    }
    return std::nullopt;
}

std::string PackScanner::subpicturePrimer(const unsigned char *pack, const std::vector<int> &ids,
                                          long long pts)
{
    if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xba || (pack[4] & 0xc0) != 0x40)
        return {};
    // The pack header without its stuffing.
    std::string header(reinterpret_cast<const char *>(pack), 14);
    // Clearing the stuffing-length bits makes the 14 copied bytes a complete header.
    header[13] = char(pack[13] & 0xf8);
    // Same five-byte layout videoPts reads, with the '0010' PTS-only prefix and marker bits set.
    const unsigned char time[5] = {static_cast<unsigned char>(0x21 | ((pts >> 29) & 0x0e)),
                                   static_cast<unsigned char>((pts >> 22) & 0xff),
                                   static_cast<unsigned char>(((pts >> 14) & 0xfe) | 1),
                                   static_cast<unsigned char>((pts >> 7) & 0xff),
                                   static_cast<unsigned char>(((pts << 1) & 0xfe) | 1)};
    // A subpicture of 10 bytes: its size, where its one control sequence starts, and that
    // sequence: at once, the last, "stop showing".
    const unsigned char empty[10] = {0, 10, 0, 4, 0, 0, 0, 4, 0x02, 0xff};
    std::string primer;
    for (int id : ids) {
        std::string pes = {'\0', '\0', '\1', char(0xbd)};
        // Payload after the length field: 3 flag bytes, 5 PTS bytes, the substream id and the
        // 10-byte subpicture, 19 in all.
        const size_t length = 3 + sizeof time + 1 + sizeof empty;
        pes += char(length >> 8);
        pes += char(length & 0xff);
        // 0x81 is the MPEG-2 '10' marker with the original flag, 0x80 says a PTS alone follows,
        // then the header-data length 5.
        pes += {char(0x81), char(0x80), char(sizeof time)};
        pes.append(reinterpret_cast<const char *>(time), sizeof time);
        pes += char(id);
        pes.append(reinterpret_cast<const char *>(empty), sizeof empty);
        std::string one = header + pes;
        // The rest of the sector is a padding stream.
        const size_t padding = kSectorSize - one.size() - 6;
        one += {'\0', '\0', '\1', char(0xbe), char(padding >> 8), char(padding & 0xff)};
        one.append(padding, char(0xff));
        // One pack per id, in the order given; no ids give an empty string.
        primer += one;
    }
    return primer;
}

} // namespace dvd
