// The information files of a damaged or hand-made disc: read as a title set's
// (VTS_01_0.IFO and its backup) the way the DVD tables read it, and as the disc's menu
// information (VIDEO_TS.IFO and its backup) the way a disc image is counted.
#include "dvd/ifoinfo.h"
#include "scratchfolder.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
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
    return 0;
}
