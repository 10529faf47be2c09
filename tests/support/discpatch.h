#pragma once

// Copies of a test disc whose tables are changed the way authoring tools lay real discs out,
// for what dvdauthor cannot make.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace discpatch
{

// Copies the disc's VIDEO_TS folder into folder (which then is the disc's root) and swaps
// the first two cells of title set titleSet's program chain `chain` (from 0) in its IFO and
// BUP, so that the chain plays its second cell first: cells out of sector order. False when
// the tables are not where a title set's are.
inline bool copyWithCellsSwapped(const std::string &disc, const std::string &folder, int titleSet,
                                 int chain)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::copy(disc + "/VIDEO_TS", folder + "/VIDEO_TS", fs::copy_options::recursive, error);
    if (error)
        return false;
    char name[16];
    for (const char *suffix : {"IFO", "BUP"}) {
        std::snprintf(name, sizeof name, "VTS_%02d_0.%s", titleSet, suffix);
        const std::string path = folder + "/VIDEO_TS/" + name;
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
        in.close();
        const auto u16 = [&](size_t at) { return size_t(b.at(at)) << 8 | b.at(at + 1); };
        const auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
        // vtsi_mat: the program chain table's sector at 0xcc; the table: a count, then 8-byte
        // entries whose second word is the chain's offset; a chain: its cell count at 3, the
        // offset of its 24-byte cell playback entries at 0xe8.
        const size_t table = u32(0xcc) * 2048;
        if (int(u16(table)) <= chain)
            return false;
        const size_t pgc = table + u32(table + 8 + 8 * chain + 4);
        if (b.at(pgc + 3) < 2)
            return false;
        const size_t cells = pgc + u16(pgc + 0xe8);
        for (size_t i = 0; i < 24; ++i)
            std::swap(b.at(cells + i), b.at(cells + 24 + i));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
        if (!out)
            return false;
    }
    return true;
}

} // namespace discpatch
