#include "dvdfixture.h"

#include "dvd/sectorstream.h"
#include "support/testenv.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>

#include <QFile>

#include <cstring>
#include <memory>

namespace dvdfixture
{

namespace
{

// Lets unique_ptr call DVDClose, so every early return releases the disc.
struct DiscCloser {
    void operator()(dvd_reader_s *disc) const { DVDClose(disc); }
};
struct IfoCloser {
    void operator()(ifo_handle_t *ifo) const { ifoClose(ifo); }
};
using DiscPtr = std::unique_ptr<dvd_reader_s, DiscCloser>;
using IfoPtr = std::unique_ptr<ifo_handle_t, IfoCloser>;

// Decodes one packed BCD byte; for example, 0x59 gives 5*10+9 = 59.
int bcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0f);
}

double seconds(const dvd_time_t &time)
{
    const double rate = (time.frame_u >> 6) == 3 ? 30000.0 / 1001.0 : 25.0;
    return bcd(time.hour) * 3600 + bcd(time.minute) * 60 + bcd(time.second) +
           bcd(time.frame_u & 0x3f) / rate;
}

} // namespace

QString root()
{
    return testenv::fixtureDir() + QStringLiteral("/dvd");
}

QString isoImage()
{
    return root() + QStringLiteral("/image/Test Disc.iso");
}

std::vector<Cell> cells(const QString &rootPath, int titleSet)
{
    std::vector<Cell> result;
    DiscPtr disc(dvd::openDisc(QFile::encodeName(rootPath).toStdString()));
    if (!disc)
        return result;
    IfoPtr ifo(ifoOpen(disc.get(), titleSet));
    if (!ifo || !ifo->vts_pgcit || ifo->vts_pgcit->nr_of_pgci_srp == 0)
        return result;
    // Only the first program chain is read. Its cells are laid end to end, each starting where the
    // previous cell's playback time ended.
    const pgc_t *pgc = ifo->vts_pgcit->pgci_srp[0].pgc;
    double at = 0;
    for (int c = 0; c < pgc->nr_of_cells; ++c) {
        const cell_playback_t &cell = pgc->cell_playback[c];
        const double length = seconds(cell.playback_time);
        result.push_back(Cell{
            .first = cell.first_sector, .last = cell.last_sector, .start = at, .end = at + length});
        at += length;
    }
    return result;
}

std::vector<long long> vobuStarts(const QString &rootPath, int titleSet)
{
    std::vector<long long> result;
    DiscPtr disc(dvd::openDisc(QFile::encodeName(rootPath).toStdString()));
    if (!disc)
        return result;
    IfoPtr ifo(ifoOpen(disc.get(), titleSet));
    if (!ifo || !ifo->vts_vobu_admap)
        return result;
    const vobu_admap_t *map = ifo->vts_vobu_admap;
    // last_byte is the offset of the table's final byte. So last_byte + 1, minus the
    // VOBU_ADMAP_SIZE header, leaves only the 32-bit sector entries to count.
    const size_t count = (map->last_byte + 1 - VOBU_ADMAP_SIZE) / sizeof(uint32_t);
    result.assign(map->vobu_start_sectors, map->vobu_start_sectors + count);
    return result;
}

int64_t navStart(const QString &rootPath, int titleSet, long long sector)
{
    dvd::SectorStream stream;
    if (!stream.open(QFile::encodeName(rootPath).toStdString(), titleSet))
        return -1;
    unsigned char buffer[dvd::kSectorSize];
    if (stream.read(sector, 1, buffer) != 1)
        return -1;
    static constexpr unsigned char kPrivate2[] = {0, 0, 1, 0xbf};
    // A nav pack holds two packets with the kPrivate2 start code: PCI at 0x26 with substream byte
    // 0, and DSI at 0x400 with substream byte 1. Any other sector gives -1.
    if (std::memcmp(buffer + 0x26, kPrivate2, 4) != 0 || buffer[0x2c] != 0 ||
        std::memcmp(buffer + 0x400, kPrivate2, 4) != 0 || buffer[0x406] != 1)
        return -1;
    pci_t pci;
    navRead_PCI(&pci, buffer + 0x2d);
    // vobu_s_ptm is the VOBU's start presentation time in 90 kHz MPEG clock ticks.
    return pci.pci_gi.vobu_s_ptm;
}

std::string source(const QString &rootPath, int titleSet, long long first, long long last,
                   int audio, int subpicture)
{
    char head[80];
    std::snprintf(head, sizeof head, "vts://%02d*%lld*%lld*%d*%d*/", titleSet, first, last, audio,
                  subpicture);
    return head + rootPath.toStdString();
}

} // namespace dvdfixture
