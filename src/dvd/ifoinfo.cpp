/*
 * Gives the listing a handle-based set of calls over one title set's tables. ifoOpen turns an IFO
 * path into a disc root and a title set number, reads the tables whole and moves them into a heap
 * IfoFile. The getters read only from that copy, after checking the handle and any index, and
 * ifoClose deletes it. ifoGetPGCICells writes each cell into the caller's buffer as a packed
 * 17-byte little-endian record, laid out field by field so that the host's byte order and struct
 * layout do not matter.
 */
#include "dvd/ifoinfo.h"

#include "dvd/titleset.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The listing's calls over the title set's tables (dvd/titleset.h).

namespace fs = std::filesystem;

// The handle owns the tables by value, so every text handed out points into it until ifoClose.
struct IfoFile {
    dvd::TitleSet tables;
};

namespace
{

IfoHandle fileOf(std::optional<dvd::TitleSet> tables)
{
    // A failed read gives a null handle instead of an allocation.
    return tables ? new IfoFile{std::move(*tables)} : nullptr;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Only ASCII letters are folded; every other byte must match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// VTS_NN_0.IFO in any case gives NN (1 to 99); anything else 0.
int titleSetNumberOf(std::string_view fileName)
{
    // The name is 12 characters: "vts_", two digits, "_0.ifo". "VTS_05_0.IFO" gives 5;
    // VIDEO_TS.IFO and "VTS_00_0.IFO" give 0 and are refused by the caller.
    if (fileName.size() != 12 || !equalsIgnoringCase(fileName.substr(0, 4), "vts_") ||
        !equalsIgnoringCase(fileName.substr(6), "_0.ifo"))
        return 0;
    const char tens = fileName[4];
    const char units = fileName[5];
    if (tens < '0' || tens > '9' || units < '0' || units > '9')
        return 0;
    return (tens - '0') * 10 + (units - '0');
}

IfoHandle openTitleSetFile(const fs::path &given)
{
    std::error_code error;
    // Making the path absolute gives a bare file name a parent folder to open; if that fails, the
    // given path is used as it stands.
    fs::path path = fs::absolute(given, error);
    if (error)
        path = given;
    path = path.lexically_normal();
    const int titleSet = titleSetNumberOf(path.filename().native());
    if (titleSet < 1)
        return nullptr;

    const fs::path folder = path.parent_path();
    // A path that is not a regular file, or that cannot be checked, is tried as a name inside an
    // image.
    if (!fs::is_regular_file(path, error)) {
        // A file inside a disc image, named <image>/VIDEO_TS/VTS_NN_0.IFO: libdvdread
        // reads the image itself.
        const fs::path image = folder.parent_path();
        if (!equalsIgnoringCase(folder.filename().native(), "video_ts") ||
            !fs::is_regular_file(image, error))
            return nullptr;
        return fileOf(dvd::readTitleSet(image.string(), titleSet));
    }
    // At the disc root libdvdread can read a mounted disc through its drive; it finds
    // VIDEO_TS there only when the folder name is all upper or all lower case, so the
    // file's own folder is the fallback.
    std::vector<fs::path> roots;
    // The parent of VIDEO_TS comes before the file's own folder; the first root whose tables can
    // be read wins.
    if (equalsIgnoringCase(folder.filename().native(), "video_ts") && folder.has_parent_path())
        roots.push_back(folder.parent_path());
    roots.push_back(folder);
    for (const fs::path &root : roots) {
        if (IfoHandle file = fileOf(dvd::readTitleSet(root.string(), titleSet)))
            return file;
    }
    return nullptr;
}

const dvd::ProgramChain *chainAt(IfoHandle handle, int pgc)
{
    if (!handle || pgc < 0 || pgc >= static_cast<int>(handle->tables.chains.size()))
        return nullptr;
    return &handle->tables.chains[static_cast<std::size_t>(pgc)];
}

const char *textAt(const std::vector<std::string> &texts, int index)
{
    // An out-of-range index gives an empty text instead of reading past the vector.
    if (index < 0 || index >= static_cast<int>(texts.size()))
        return "";
    return texts[static_cast<std::size_t>(index)].c_str();
}

// Least significant byte first, whatever the host: 0x00012345 is written as 45 23 01 00.
void putLe32(uint8_t *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

IfoHandle ifoOpen(const char *path, int)
{
    if (!path || !*path)
        return nullptr;
    try {
        return openTitleSetFile(fs::path(path));
    } catch (const std::exception &) {
        // Path conversion or allocation failures count as an unreadable file.
        return nullptr;
    }
}

int ifoGetNumPGCI(IfoHandle handle)
{
    return handle ? static_cast<int>(handle->tables.chains.size()) : 0;
}

int ifoGetPGCIInfo(IfoHandle handle, int pgc, IfoPlayingTime *time)
{
    const dvd::ProgramChain *chain = chainAt(handle, pgc);
    // The time is written even when the chain is missing, as zeros; the spare byte is always 0.
    if (time) {
        *time = chain
                    ? IfoPlayingTime{chain->time.hours, chain->time.minutes, chain->time.seconds, 0}
                    : IfoPlayingTime{};
    }
    return chain ? static_cast<int>(chain->cells.size()) : 0;
}

int ifoGetPGCICells(IfoHandle handle, int pgc, void *cells)
{
    const dvd::ProgramChain *chain = chainAt(handle, pgc);
    if (!chain || !cells)
        return 0;
    auto *out = static_cast<uint8_t *>(cells);
    for (const dvd::Cell &cell : chain->cells) {
        // Each record is zeroed first, so its spare bytes are 0 and nothing from an earlier use of
        // the buffer is left.
        std::memset(out, 0, kIfoCellRecordSize);
        putLe32(out + offsetof(IfoCellRecord, firstSector), cell.firstSector);
        putLe32(out + offsetof(IfoCellRecord, lastSector), cell.lastSector);
        out[offsetof(IfoCellRecord, otherAngle)] = cell.otherAngle ? 1 : 0;
        out[offsetof(IfoCellRecord, programNumber)] = cell.program;
        out[offsetof(IfoCellRecord, hours)] = cell.time.hours;
        out[offsetof(IfoCellRecord, minutes)] = cell.time.minutes;
        out[offsetof(IfoCellRecord, seconds)] = cell.time.seconds;
        out[offsetof(IfoCellRecord, frames)] = cell.time.frames;
        out[offsetof(IfoCellRecord, framesPerSecond)] = cell.time.framesPerSecond;
        out += kIfoCellRecordSize;
    }
    // The count matches what ifoGetPGCIInfo returns for the same chain, which is what the caller
    // sized the buffer from.
    return static_cast<int>(chain->cells.size());
}

const char *ifoGetVideoDesc(IfoHandle handle)
{
    return handle ? handle->tables.videoDesc.c_str() : "";
}

int ifoGetNumAudio(IfoHandle handle)
{
    return handle ? static_cast<int>(handle->tables.audioDescs.size()) : 0;
}

const char *ifoGetAudioDesc(IfoHandle handle, int index)
{
    return handle ? textAt(handle->tables.audioDescs, index) : "";
}

int ifoGetNumSubPic(IfoHandle handle)
{
    return handle ? static_cast<int>(handle->tables.subPicDescs.size()) : 0;
}

const char *ifoGetSubPicDesc(IfoHandle handle, int index)
{
    return handle ? textAt(handle->tables.subPicDescs, index) : "";
}

const dvd::TitleSet *ifoTitleSet(IfoHandle handle)
{
    // The pointer lives only as long as the handle.
    return handle ? &handle->tables : nullptr;
}

void ifoClose(IfoHandle handle)
{
    delete handle;
}

int dvdTitleSetCount(const char *root)
{
    // A null or empty root is refused with -1 before any read.
    if (!root || !*root)
        return -1;
    return dvd::titleSetCount(root);
}
