// The information files of a damaged or hand-made disc: read as a title set's
// (VTS_01_0.IFO and its backup) the way the DVD tables read it, and as the disc's menu
// information (VIDEO_TS.IFO and its backup) the way a disc image is counted. The cells read
// are walked as the listing lists them (both views) and as the encoder and the preview read
// them (the play path between any two of their sectors).
#include "core/joblist.h"
#include "core/textlookup.h"
#include "dvd/dvdtables.h"
#include "dvd/ifoinfo.h"
#include "dvd/playpath.h"
#include "dvd/titlelisting.h"
#include "dvd/titleset.h"
#include "scratchfolder.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace
{

class Texts : public TextLookup
{
public:
    QString LookUpText(const QString &, const QString &, const QString &def) const override
    {
        return def;
    }
    QString LoadInterfaceString(int) override { return {}; }
};

// Paths between the first and last sectors of a few cells: in the disc's sectors, in order.
void walkCells(const dvd::TitleSet &tables)
{
    std::vector<long long> sectors;
    for (size_t c = 0; c < tables.chains.size(); ++c) {
        (void)dvd::chainFault(tables, c);
        for (const dvd::Cell &cell : tables.chains[c].cells) {
            if (sectors.size() < 16) {
                sectors.push_back(cell.firstSector);
                sectors.push_back(cell.lastSector);
            }
        }
    }
    for (long long begin : sectors) {
        for (long long end : sectors) {
            const dvd::PlayPath path = dvd::playPathFor(tables, begin, end);
            long long count = 0;
            for (const dvd::SectorExtent &extent : path.extents()) {
                if (extent.last < extent.first)
                    std::abort();
                count += extent.count();
            }
            if (count != path.sectorCount() || (!path.empty() && path.firstSector() != begin))
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (const std::optional<dvd::TitleSet> tables = dvd::parseTitleSet(data, size))
        walkCells(*tables);

    for (const char *name : {"VTS_01_0.IFO", "VTS_01_0.BUP", "VIDEO_TS.IFO", "VIDEO_TS.BUP"})
        ScratchFolder::write(QStringLiteral("VIDEO_TS/") + QLatin1String(name), data, size);
    (void)dvdTitleSetCount(QFile::encodeName(ScratchFolder::path()).constData());

    const QString path = ScratchFolder::path() + QStringLiteral("/VIDEO_TS/VTS_01_0.IFO");
    const IfoFilePtr file(ifoOpen(QFile::encodeName(path).constData(), 0));
    if (!file)
        return 0;

    // Every call answers within the sizes the reader reports.
    const int chains = ifoGetNumPGCI(file.get());
    for (int pgc = 0; pgc < chains; ++pgc) {
        IfoPlayingTime time{};
        const int cells = ifoGetPGCIInfo(file.get(), pgc, &time);
        std::vector<uint8_t> records(std::size_t(cells) * kIfoCellRecordSize);
        if (ifoGetPGCICells(file.get(), pgc, records.data()) != cells)
            std::abort();
    }
    const auto checkText = [](const char *text) {
        if (!text || std::strlen(text) > 256)
            std::abort();
    };
    checkText(ifoGetVideoDesc(file.get()));
    for (int i = 0; i < ifoGetNumAudio(file.get()); ++i)
        checkText(ifoGetAudioDesc(file.get(), i));
    for (int i = 0; i < ifoGetNumSubPic(file.get()); ++i)
        checkText(ifoGetSubPicDesc(file.get(), i));

    // Both views of the listing over the file's chains.
    for (bool chapters : {false, true}) {
        JobList jobs;
        DvdTables dvdTables;
        dvdTables.titleView = !chapters;
        Texts texts;
        const std::unique_ptr<IfoSource> reader = makeIfoReader();
        TitleListing listing({.jobs = jobs, .tables = dvdTables, .texts = texts, .reader = *reader,
                              .setEstimateRow = {}, .outputSize = {}});
        dvdTables.ifoFiles.push_back({});
        listing.readIfo(path);
        for (int row = 0; row < jobs.rowCount(); ++row) {
            const TConvertInfo &info = jobs.convertInfos()[size_t(row)];
            if (info.duration <= 0 || info.endTime < info.beginTime)
                std::abort();
        }
    }
    return 0;
}
