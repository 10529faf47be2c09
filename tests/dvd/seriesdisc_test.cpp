// The listing on a disc laid out as series and feature discs are (tests/fixtures/
// make_series_dvd.sh): title set 1 holds three episodes as three program chains and a title
// that begins with a short intro cell, with a short logo between the first two episodes; title
// set 2 one feature whose chapters have two cells.
// Every row is checked against what libdvdread itself reads from the same disc.
#include "dvd/dvdtables.h"
#include "dvd/playpath.h"
#include "dvd/titlelisting.h"
#include "dvd/titleset.h"

#include "core/joblist.h"
#include "core/textlookup.h"

#include "support/disclisting.h"
#include "support/testenv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

QString discRoot()
{
    return testenv::fixtureDir() + QStringLiteral("/series_dvd");
}

QString imagePath()
{
    return discRoot() + QStringLiteral("/image/Series Disc.iso");
}

// A row as the listing should make it, worked out from libdvdread's tables.
struct Expected {
    bool title;
    QString caption;
    long long beginSector, endSector; // of TConvertInfo
    long long rangeBegin;             // of TDvdRange
    int duration, beginTime;
};

int bcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0f);
}

double secondsOf(const dvd_time_t &t)
{
    const int rate = (t.frame_u >> 6) == 1 ? 25 : (t.frame_u >> 6) == 3 ? 30 : 0;
    return bcd(t.hour) * 3600 + bcd(t.minute) * 60 + bcd(t.second) +
           (rate ? bcd(t.frame_u & 0x3f) / double(rate) : 0.0);
}

// libdvdread's program chains of one title set, read into the rows the listing should give:
// a title from its own first cell (300 sectors into the first long cell that its first program
// goes on after), a chapter per program from its first cell to its last.
std::vector<Expected> expectedRows(const std::string &root, int titleSet, bool chapters,
                                   int &titleNumber)
{
    std::vector<Expected> rows;
    dvd_reader_t *dvd = DVDOpen(root.c_str());
    if (!dvd)
        return rows;
    ifo_handle_t *ifo = ifoOpen(dvd, titleSet);
    for (int p = 0; ifo && p < ifo->vts_pgcit->nr_of_pgci_srp; ++p) {
        const pgc_t *pgc = ifo->vts_pgcit->pgci_srp[p].pgc;
        const int whole = bcd(pgc->playback_time.hour) * 3600 +
                          bcd(pgc->playback_time.minute) * 60 + bcd(pgc->playback_time.second);
        std::vector<int> programOf(pgc->nr_of_cells, 1);
        for (int k = 0; k < pgc->nr_of_programs; ++k)
            for (int c = pgc->program_map[k] - 1; c < pgc->nr_of_cells; ++c)
                programOf[c] = k + 1;
        const cell_playback_t *cells = pgc->cell_playback;
        const int n = pgc->nr_of_cells;
        long long begin = cells[0].first_sector;
        int beginCell = 0;
        for (int c = 0; c + 1 < n; ++c) {
            if (secondsOf(cells[c].playback_time) >= 2 && programOf[c + 1] == 1) {
                begin = cells[c].first_sector + 300;
                beginCell = c;
                break;
            }
        }
        // Chains without time, or shorter than 1000 sectors, are no titles (the logo).
        long long sectors = cells[beginCell].last_sector - begin + 1;
        for (int c = beginCell + 1; c < n; ++c)
            sectors += cells[c].last_sector - cells[c].first_sector + 1;
        if (whole == 0 || sectors < 1000)
            continue;
        const QString title =
            QStringLiteral("Title_%1").arg(++titleNumber, 2, 10, QLatin1Char('0'));
        rows.push_back({true, title, begin, cells[n - 1].last_sector,
                        chapters ? (long long)cells[0].first_sector : begin, whole, 0});
        if (!chapters)
            continue;
        double offset = 0;
        for (int k = 0; k < pgc->nr_of_programs; ++k) {
            const int first = pgc->program_map[k] - 1;
            const int last = k + 1 < pgc->nr_of_programs ? pgc->program_map[k + 1] - 2 : n - 1;
            double seconds = 0;
            for (int c = first; c <= last; ++c)
                seconds += secondsOf(cells[c].playback_time);
            const int from = int(std::lround(offset));
            const int to = int(std::lround(offset + seconds));
            offset += seconds;
            rows.push_back({false,
                            QStringLiteral("  Chapter_%1").arg(k + 1, 2, 10, QLatin1Char('0')),
                            cells[first].first_sector, cells[last].last_sector,
                            cells[first].first_sector, to - from, from});
        }
    }
    if (ifo)
        ifoClose(ifo);
    DVDClose(dvd);
    return rows;
}

} // namespace

TEST(SeriesDisc, EveryRowAgreesWithLibdvdreadsTables)
{
    ASSERT_TRUE(QFileInfo::exists(discRoot() + QStringLiteral("/.done")));
    // The folder and the image of the same disc list the same rows.
    for (const QString &root : {discRoot(), imagePath()}) {
        for (bool chapters : {false, true}) {
            SCOPED_TRACE(root.toStdString() + (chapters ? " chapters" : " titles"));
            const ListedDisc disc(root, {1, 2}, chapters);
            const JobList &jobs = disc.jobs;
            std::vector<Expected> expected;
            int titleNumber = 0;
            for (int titleSet : {1, 2}) {
                for (const Expected &e : expectedRows(QFile::encodeName(root).toStdString(),
                                                      titleSet, chapters, titleNumber))
                    expected.push_back(e);
            }
            ASSERT_EQ(jobs.rowCount(), int(expected.size()));
            ASSERT_EQ(expected.size(), chapters ? 16u : 5u) << "4 + 1 titles, 2+2+2+2+3 chapters";
            QString title;
            for (int row = 0; row < jobs.rowCount(); ++row) {
                const Expected &e = expected[size_t(row)];
                const TConvertInfo &info = jobs.convertInfos()[size_t(row)];
                const TDvdRange &range = jobs.dvdRanges()[size_t(row)];
                SCOPED_TRACE(e.caption.toStdString() + " at row " + std::to_string(row));
                EXPECT_EQ(jobs.caption(row), e.caption);
                EXPECT_EQ(range.isTitle, e.title ? 1 : 0);
                EXPECT_EQ(info.beginSector, e.beginSector);
                EXPECT_EQ(info.endSector, e.endSector);
                EXPECT_EQ(range.beginSector, e.rangeBegin);
                EXPECT_EQ(range.endSector, e.endSector);
                EXPECT_EQ(info.duration, e.duration);
                EXPECT_EQ(info.beginTime, e.beginTime);
                EXPECT_EQ(info.endTime, e.beginTime + e.duration);
                EXPECT_EQ(range.beginTime, e.beginTime);
                EXPECT_EQ(range.endTime, e.beginTime + e.duration);
                if (e.title)
                    title = e.caption;
                EXPECT_EQ(info.titleCaption, e.title ? QString() : title);
            }
        }
    }
}

TEST(SeriesDisc, EachTitleReadsItsOwnCellsOnly)
{
    // What a title row's sectors make the encoder and the preview read: that title's cells,
    // from its begin, whichever other titles lie in the same title set.
    const std::string root = QFile::encodeName(discRoot()).toStdString();
    dvd_reader_t *dvd = DVDOpen(root.c_str());
    ASSERT_TRUE(dvd);
    for (int titleSet : {1, 2}) {
        ifo_handle_t *ifo = ifoOpen(dvd, titleSet);
        ASSERT_TRUE(ifo);
        for (int p = 0; p < ifo->vts_pgcit->nr_of_pgci_srp; ++p) {
            const pgc_t *pgc = ifo->vts_pgcit->pgci_srp[p].pgc;
            const cell_playback_t *cells = pgc->cell_playback;
            long long sectors = 0;
            for (int c = 0; c < pgc->nr_of_cells; ++c)
                sectors += cells[c].last_sector - cells[c].first_sector + 1;
            const dvd::PlayPath path = dvd::playPathOnDisc(root, titleSet, cells[0].first_sector,
                                                           cells[pgc->nr_of_cells - 1].last_sector);
            EXPECT_EQ(path.sectorCount(), sectors) << titleSet << "/" << p;
            EXPECT_EQ(path.firstSector(), cells[0].first_sector) << titleSet << "/" << p;
        }
        ifoClose(ifo);
    }
    DVDClose(dvd);
}

TEST(SeriesDisc, OurReaderKeepsTheVobuMapLibdvdreadReads)
{
    const std::string root = QFile::encodeName(discRoot()).toStdString();
    dvd_reader_t *dvd = DVDOpen(root.c_str());
    ASSERT_TRUE(dvd);
    for (int titleSet : {1, 2}) {
        ifo_handle_t *ifo = ifoOpen(dvd, titleSet);
        ASSERT_TRUE(ifo && ifo->vts_vobu_admap);
        const vobu_admap_t *map = ifo->vts_vobu_admap;
        const std::vector<uint32_t> theirs(map->vobu_start_sectors,
                                           map->vobu_start_sectors +
                                               (map->last_byte + 1 - VOBU_ADMAP_SIZE) / 4);
        const std::optional<dvd::TitleSet> ours = dvd::readTitleSet(root, titleSet);
        ASSERT_TRUE(ours);
        EXPECT_EQ(ours->vobuStarts, theirs) << titleSet;
        EXPECT_GT(ours->vobSectors, theirs.back()) << titleSet;
        ifoClose(ifo);
    }
    DVDClose(dvd);
}
