#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dvd
{

class DiscLog;

// A playing time as the tables give it, in plain numbers (not BCD).
struct PlayingTime {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t frames = 0;
    uint8_t framesPerSecond = 0; // 25, 30 (29.97), or 0 when the table names no rate

    int wholeSeconds() const { return hours * 3600 + minutes * 60 + seconds; }
    double exactSeconds() const;
};

// One cell of a program chain: a run of sectors of the title set's VOBs, played whole.
struct Cell {
    uint32_t firstSector = 0;
    uint32_t lastSector = 0;
    uint8_t program = 1; // the program (chapter) it belongs to, counted from 1
    PlayingTime time;
    // A cell of an angle block that is not its first angle: a player showing the first
    // angle skips it.
    bool otherAngle = false;
};

// One program chain: a title (or a part of one) with its cells in playing order.
struct ProgramChain {
    PlayingTime time;
    // The 1-based first cell of each program, as the table gives it.
    std::vector<uint8_t> programMap;
    std::vector<Cell> cells;
    // The subpictures' colours, 0x00YYCrCb as the table gives them.
    std::array<uint32_t, 16> palette{};
    // The title set's audio and subpicture streams (in its order) the chain plays: a title
    // need not use every stream its title set lists.
    std::array<bool, 8> audioPlayed{};
    std::array<bool, 32> subPicPlayed{};
};

// An audio or subpicture stream of a title set: its MPEG-PS id as ffmpeg numbers it (AC3
// 0x80+n, DTS 0x88+n, LPCM 0xa0+n, MPEG audio 0x1c0+n, subpictures 0x20+n) and its language
// as the table gives it, an ISO 639-1 code in lower case ("en"); empty when it names none
// the reader knows.
struct StreamFacts {
    int id = 0;
    std::string language;
    // What the stream is, as the table's code extension says: for sound 2 for the visually
    // impaired, 3 and 4 director's comments; for subpictures 5 to 7 captions, 9 forced, 13
    // to 15 director's comments; 0 or 1 plain.
    int extension = 0;
    bool operator==(const StreamFacts &) const = default;
};

// The tables of one title set's information file (VTS_NN_0.IFO) that the converter uses.
struct TitleSet {
    std::vector<ProgramChain> chains;
    // First sectors of the VOBUs, rising: the VOBU address map. Empty when the map is
    // damaged or unsorted.
    std::vector<uint32_t> vobuStarts;
    // Sectors of the title set's VOBs; -1 when they were not looked at (parseTitleSet).
    long long vobSectors = -1;
    std::string videoDesc;                // "MPEG-2 720x576 PAL 16:9"
    std::vector<std::string> audioDescs;  // "English AC3 2ch (0x80)"
    std::vector<std::string> subPicDescs; // "French (0x21)"
    // The same streams, in the same order, as facts.
    std::vector<StreamFacts> audioStreams;
    std::vector<StreamFacts> subPicStreams;
    // The picture as the table gives it: its stored size and its display shape.
    int width = 720;
    int height = 576;
    bool wide = false; // shown at 16:9, else 4:3
};

// The ISO 639-2 code of an ISO 639-1 one, in the bibliographic form Matroska asks for
// ("de" gives "ger"); empty for a code it does not know.
std::string languageCode3(const std::string &code2);

// A palette entry of the tables (0x00YYCrCb, studio range) as the "rrggbb" text ffmpeg's
// DVD subtitle coder takes.
std::string paletteRgb(uint32_t entry);

// The tables of an information file's bytes; nothing when they are not a title set's
// (wrong header, a table the file does not hold whole). A program chain the file does not
// hold whole comes without cells.
std::optional<TitleSet> parseTitleSet(const uint8_t *data, std::size_t size);

// Title set titleSet (1 to 99) of a disc: the folder holding VIDEO_TS, a device or an image.
// Read from VTS_NN_0.IFO, or from its backup VTS_NN_0.BUP when that one is missing or damaged.
// libdvdread's messages go to log (when given).
std::optional<TitleSet> readTitleSet(const std::string &root, int titleSet, DiscLog *log = nullptr);

// Why a program chain cannot be played as its tables say, in words for the user ("its cells
// lie past the end of the title set's video"); empty when nothing is wrong with it.
std::string chainFault(const TitleSet &titleSet, std::size_t chain);

// The number of title sets of a disc, from its VIDEO_TS.IFO (or backup); -1 when it cannot be
// read as a DVD.
int titleSetCount(const std::string &root, DiscLog *log = nullptr);

} // namespace dvd
