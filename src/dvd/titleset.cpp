#include "dvd/titleset.h"

#include "dvd/sectorstream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_types.h>

// libdvdread finds the information files on the disc and reads their bytes; the tables are
// read here, with ifo_types.h giving where each field lies. libdvdread's own ifoOpen is not
// used: it crashes on some damaged tables (libdvdread 6.1 writes through the null of a
// program chain it could not read).

namespace dvd
{

double PlayingTime::exactSeconds() const
{
    return wholeSeconds() + (framesPerSecond > 0 ? double(frames) / framesPerSecond : 0.0);
}

namespace
{

constexpr int kMaxAudioStreams = 8;
constexpr int kMaxSubPicStreams = 32;

struct Language {
    char code[3];
    char code3[4]; // ISO 639-2, bibliographic
    const char *name;
};

// ISO 639-1 with the ISO 639-2 codes Matroska takes (none for Serbo-Croatian, which has
// none), plus the 1988 codes (iw, in, ji) that some authoring tools still write.
// Names stay plain ASCII without parentheses: the description is split at "(" and ")".
// clang-format off
constexpr Language kLanguages[] = {
    {"aa", "aar", "Afar"}, {"ab", "abk", "Abkhazian"}, {"ae", "ave", "Avestan"},
    {"af", "afr", "Afrikaans"}, {"ak", "aka", "Akan"}, {"am", "amh", "Amharic"},
    {"an", "arg", "Aragonese"}, {"ar", "ara", "Arabic"}, {"as", "asm", "Assamese"},
    {"av", "ava", "Avaric"}, {"ay", "aym", "Aymara"}, {"az", "aze", "Azerbaijani"},
    {"ba", "bak", "Bashkir"}, {"be", "bel", "Belarusian"}, {"bg", "bul", "Bulgarian"},
    {"bh", "bih", "Bihari"}, {"bi", "bis", "Bislama"}, {"bm", "bam", "Bambara"},
    {"bn", "ben", "Bengali"}, {"bo", "tib", "Tibetan"}, {"br", "bre", "Breton"},
    {"bs", "bos", "Bosnian"}, {"ca", "cat", "Catalan"}, {"ce", "che", "Chechen"},
    {"ch", "cha", "Chamorro"}, {"co", "cos", "Corsican"}, {"cr", "cre", "Cree"},
    {"cs", "cze", "Czech"}, {"cu", "chu", "Slavonic"}, {"cv", "chv", "Chuvash"},
    {"cy", "wel", "Welsh"}, {"da", "dan", "Danish"}, {"de", "ger", "German"},
    {"dv", "div", "Divehi"}, {"dz", "dzo", "Dzongkha"}, {"ee", "ewe", "Ewe"},
    {"el", "gre", "Greek"}, {"en", "eng", "English"}, {"eo", "epo", "Esperanto"},
    {"es", "spa", "Spanish"}, {"et", "est", "Estonian"}, {"eu", "baq", "Basque"},
    {"fa", "per", "Persian"}, {"ff", "ful", "Fulah"}, {"fi", "fin", "Finnish"},
    {"fj", "fij", "Fijian"}, {"fo", "fao", "Faroese"}, {"fr", "fre", "French"},
    {"fy", "fry", "Frisian"}, {"ga", "gle", "Irish"}, {"gd", "gla", "Gaelic"},
    {"gl", "glg", "Galician"}, {"gn", "grn", "Guarani"}, {"gu", "guj", "Gujarati"},
    {"gv", "glv", "Manx"}, {"ha", "hau", "Hausa"}, {"he", "heb", "Hebrew"}, {"hi", "hin", "Hindi"},
    {"ho", "hmo", "Hiri Motu"}, {"hr", "hrv", "Croatian"}, {"ht", "hat", "Haitian"},
    {"hu", "hun", "Hungarian"}, {"hy", "arm", "Armenian"}, {"hz", "her", "Herero"},
    {"ia", "ina", "Interlingua"}, {"id", "ind", "Indonesian"}, {"ie", "ile", "Interlingue"},
    {"ig", "ibo", "Igbo"}, {"ii", "iii", "Sichuan Yi"}, {"ik", "ipk", "Inupiaq"},
    {"in", "ind", "Indonesian"}, {"io", "ido", "Ido"}, {"is", "ice", "Icelandic"},
    {"it", "ita", "Italian"}, {"iu", "iku", "Inuktitut"}, {"iw", "heb", "Hebrew"},
    {"ja", "jpn", "Japanese"}, {"ji", "yid", "Yiddish"}, {"jv", "jav", "Javanese"},
    {"ka", "geo", "Georgian"}, {"kg", "kon", "Kongo"}, {"ki", "kik", "Kikuyu"},
    {"kj", "kua", "Kuanyama"}, {"kk", "kaz", "Kazakh"}, {"kl", "kal", "Kalaallisut"},
    {"km", "khm", "Khmer"}, {"kn", "kan", "Kannada"}, {"ko", "kor", "Korean"},
    {"kr", "kau", "Kanuri"}, {"ks", "kas", "Kashmiri"}, {"ku", "kur", "Kurdish"},
    {"kv", "kom", "Komi"}, {"kw", "cor", "Cornish"}, {"ky", "kir", "Kirghiz"},
    {"la", "lat", "Latin"}, {"lb", "ltz", "Luxembourgish"}, {"lg", "lug", "Ganda"},
    {"li", "lim", "Limburgish"}, {"ln", "lin", "Lingala"}, {"lo", "lao", "Lao"},
    {"lt", "lit", "Lithuanian"}, {"lu", "lub", "Luba-Katanga"}, {"lv", "lav", "Latvian"},
    {"mg", "mlg", "Malagasy"}, {"mh", "mah", "Marshallese"}, {"mi", "mao", "Maori"},
    {"mk", "mac", "Macedonian"}, {"ml", "mal", "Malayalam"}, {"mn", "mon", "Mongolian"},
    {"mr", "mar", "Marathi"}, {"ms", "may", "Malay"}, {"mt", "mlt", "Maltese"},
    {"my", "bur", "Burmese"}, {"na", "nau", "Nauru"}, {"nb", "nob", "Norwegian Bokmal"},
    {"nd", "nde", "North Ndebele"}, {"ne", "nep", "Nepali"}, {"ng", "ndo", "Ndonga"},
    {"nl", "dut", "Dutch"}, {"nn", "nno", "Norwegian Nynorsk"}, {"no", "nor", "Norwegian"},
    {"nr", "nbl", "South Ndebele"}, {"nv", "nav", "Navajo"}, {"ny", "nya", "Chichewa"},
    {"oc", "oci", "Occitan"}, {"oj", "oji", "Ojibwa"}, {"om", "orm", "Oromo"},
    {"or", "ori", "Oriya"}, {"os", "oss", "Ossetian"}, {"pa", "pan", "Punjabi"},
    {"pi", "pli", "Pali"}, {"pl", "pol", "Polish"}, {"ps", "pus", "Pashto"},
    {"pt", "por", "Portuguese"}, {"qu", "que", "Quechua"}, {"rm", "roh", "Romansh"},
    {"rn", "run", "Rundi"}, {"ro", "rum", "Romanian"}, {"ru", "rus", "Russian"},
    {"rw", "kin", "Kinyarwanda"}, {"sa", "san", "Sanskrit"}, {"sc", "srd", "Sardinian"},
    {"sd", "snd", "Sindhi"}, {"se", "sme", "Northern Sami"}, {"sg", "sag", "Sango"},
    {"sh", "", "Serbo-Croatian"}, {"si", "sin", "Sinhala"}, {"sk", "slo", "Slovak"},
    {"sl", "slv", "Slovenian"}, {"sm", "smo", "Samoan"}, {"sn", "sna", "Shona"},
    {"so", "som", "Somali"}, {"sq", "alb", "Albanian"}, {"sr", "srp", "Serbian"},
    {"ss", "ssw", "Swati"}, {"st", "sot", "Sotho"}, {"su", "sun", "Sundanese"},
    {"sv", "swe", "Swedish"}, {"sw", "swa", "Swahili"}, {"ta", "tam", "Tamil"},
    {"te", "tel", "Telugu"}, {"tg", "tgk", "Tajik"}, {"th", "tha", "Thai"},
    {"ti", "tir", "Tigrinya"}, {"tk", "tuk", "Turkmen"}, {"tl", "tgl", "Tagalog"},
    {"tn", "tsn", "Tswana"}, {"to", "ton", "Tonga"}, {"tr", "tur", "Turkish"},
    {"ts", "tso", "Tsonga"}, {"tt", "tat", "Tatar"}, {"tw", "twi", "Twi"},
    {"ty", "tah", "Tahitian"}, {"ug", "uig", "Uighur"}, {"uk", "ukr", "Ukrainian"},
    {"ur", "urd", "Urdu"}, {"uz", "uzb", "Uzbek"}, {"ve", "ven", "Venda"},
    {"vi", "vie", "Vietnamese"}, {"vo", "vol", "Volapuk"}, {"wa", "wln", "Walloon"},
    {"wo", "wol", "Wolof"}, {"xh", "xho", "Xhosa"}, {"yi", "yid", "Yiddish"},
    {"yo", "yor", "Yoruba"}, {"za", "zha", "Zhuang"}, {"zh", "chi", "Chinese"},
    {"zu", "zul", "Zulu"},
};
// clang-format on

// The "?" is what the stream lists look for to show their "Unknown" items.
constexpr const char *kUnknownLanguage = "Unknown?";

const Language *languageOf(uint16_t langCode)
{
    char code[3] = {static_cast<char>(langCode >> 8), static_cast<char>(langCode & 0xff), 0};
    for (char &c : code) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    for (const Language &language : kLanguages) {
        if (code[0] == language.code[0] && code[1] == language.code[1])
            return &language;
    }
    return nullptr;
}

std::string languageName(uint16_t langCode)
{
    const Language *language = languageOf(langCode);
    return language ? language->name : kUnknownLanguage;
}

std::string languageCode(uint16_t langCode)
{
    const Language *language = languageOf(langCode);
    return language ? language->code : std::string();
}

uint8_t fromBcd(uint8_t value)
{
    return static_cast<uint8_t>((value >> 4) * 10 + (value & 0x0f));
}

// An information file's whole sectors. Reads past the end give 0, so a table is believed
// only after has() says the file holds it.
class FileBytes
{
public:
    explicit FileBytes(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    bool has(uint64_t at, uint64_t count) const
    {
        return at <= m_bytes.size() && count <= m_bytes.size() - at;
    }
    bool holds(uint64_t at, std::string_view text) const
    {
        return has(at, text.size()) &&
               std::memcmp(m_bytes.data() + at, text.data(), text.size()) == 0;
    }
    uint8_t u8(uint64_t at) const { return has(at, 1) ? m_bytes[at] : 0; }
    uint16_t u16(uint64_t at) const { return static_cast<uint16_t>(u8(at) << 8 | u8(at + 1)); }
    uint32_t u32(uint64_t at) const { return uint32_t{u16(at)} << 16 | u16(at + 2); }

private:
    std::vector<uint8_t> m_bytes;
};

// Hours, minutes and seconds in BCD, then the frame byte: the rate in bits 7-6 (01: 25,
// 11: 29.97 frames a second), the frame number in BCD in bits 5-0.
PlayingTime playingTimeAt(const FileBytes &file, uint64_t at)
{
    const uint8_t frameByte = file.u8(at + 3);
    const unsigned rate = frameByte >> 6;
    return PlayingTime{fromBcd(file.u8(at)), fromBcd(file.u8(at + 1)), fromBcd(file.u8(at + 2)),
                       fromBcd(frameByte & 0x3f),
                       static_cast<uint8_t>(rate == 1   ? 25
                                            : rate == 3 ? 30
                                                        : 0)};
}

// One program chain of the title set's table, with the stream controls the descriptions
// number the streams by.
struct ChainTables {
    ProgramChain chain;
    std::array<uint16_t, kMaxAudioStreams> audioControl{};
    std::array<uint32_t, kMaxSubPicStreams> subPicControl{};
};

// The program chain at byte `at`. Nothing when the file does not hold it or a table it points
// to whole; libdvdread leaves such a chain out too, and the title shows it without cells.
std::optional<ChainTables> programChainAt(const FileBytes &file, uint64_t at)
{
    if (!file.has(at, PGC_SIZE))
        return std::nullopt;
    const unsigned programs = file.u8(at + offsetof(pgc_t, nr_of_programs));
    const unsigned cells = file.u8(at + offsetof(pgc_t, nr_of_cells));
    const uint64_t commands = file.u16(at + offsetof(pgc_t, command_tbl_offset));
    const uint64_t programMap = file.u16(at + offsetof(pgc_t, program_map_offset));
    const uint64_t cellPlayback = file.u16(at + offsetof(pgc_t, cell_playback_offset));
    const uint64_t cellPosition = file.u16(at + offsetof(pgc_t, cell_position_offset));
    if (commands != 0) {
        const uint64_t table = at + commands;
        const uint64_t count =
            uint64_t{file.u16(table)} + file.u16(table + 2) + file.u16(table + 4);
        if (!file.has(table, PGC_COMMAND_TBL_SIZE + count * COMMAND_DATA_SIZE))
            return std::nullopt;
    }
    const bool hasMap = programMap != 0 && programs > 0;
    const bool hasCells = cellPlayback != 0 && cells > 0;
    if ((hasMap && !file.has(at + programMap, programs)) ||
        (hasCells && !file.has(at + cellPlayback, cells * sizeof(cell_playback_t))) ||
        (cellPosition != 0 && cells > 0 &&
         !file.has(at + cellPosition, cells * sizeof(cell_position_t))))
        return std::nullopt;

    ChainTables tables;
    tables.chain.time = playingTimeAt(file, at + offsetof(pgc_t, playback_time));
    for (unsigned k = 0; hasMap && k < programs; ++k)
        tables.chain.programMap.push_back(file.u8(at + programMap + k));
    for (int i = 0; i < kMaxAudioStreams; ++i)
        tables.audioControl[i] = file.u16(at + offsetof(pgc_t, audio_control) + 2 * i);
    for (int i = 0; i < kMaxSubPicStreams; ++i)
        tables.subPicControl[i] = file.u32(at + offsetof(pgc_t, subp_control) + 4 * i);
    for (size_t i = 0; i < tables.chain.palette.size(); ++i)
        tables.chain.palette[i] = file.u32(at + offsetof(pgc_t, palette) + 4 * i);
    for (int i = 0; i < kMaxAudioStreams; ++i)
        tables.chain.audioPlayed[size_t(i)] = (tables.audioControl[i] & 0x8000) != 0;
    for (int i = 0; i < kMaxSubPicStreams; ++i)
        tables.chain.subPicPlayed[size_t(i)] = (tables.subPicControl[i] & 0x80000000u) != 0;
    if (!hasCells)
        return tables;
    tables.chain.cells.reserve(cells);
    for (unsigned c = 0; c < cells; ++c) {
        const uint64_t cellAt = at + cellPlayback + c * sizeof(cell_playback_t);
        Cell cell;
        // Program k (from 1) starts at the 1-based cell map[k-1]; a cell belongs to the last
        // program that starts at or before it.
        for (unsigned k = 0; hasMap && k < programs; ++k) {
            if (file.u8(at + programMap + k) <= c + 1)
                cell.program = static_cast<uint8_t>(k + 1);
        }
        // The first byte: block mode in bits 7-6 (1: the block's first cell), block type in
        // bits 5-4 (1: an angle block).
        const uint8_t category = file.u8(cellAt);
        cell.otherAngle = ((category >> 4) & 3) == 1 && (category >> 6) != 1;
        cell.time = playingTimeAt(file, cellAt + offsetof(cell_playback_t, playback_time));
        cell.firstSector = file.u32(cellAt + offsetof(cell_playback_t, first_sector));
        cell.lastSector = file.u32(cellAt + offsetof(cell_playback_t, last_sector));
        tables.chain.cells.push_back(cell);
    }
    return tables;
}

// The resolution is bits 5-3 of the video attributes' second byte, where authoring tools write
// it (libdvdread reads it one bit too low).
bool wideVideo(const FileBytes &file)
{
    return ((file.u8(offsetof(vtsi_mat_t, vts_video_attr)) >> 2) & 3) == 3;
}

struct VideoFacts {
    int width;
    int height;
    bool pal;
    bool wide;
    bool mpeg1;
};

VideoFacts videoFactsOf(const FileBytes &file)
{
    static const int kWidths[4] = {720, 704, 352, 352};
    const uint64_t at = offsetof(vtsi_mat_t, vts_video_attr);
    const unsigned first = file.u8(at);
    unsigned resolution = (file.u8(at + 1) >> 3) & 7;
    resolution = resolution <= 3 ? resolution : 0;
    const bool pal = ((first >> 4) & 3) == 1;
    const int fullHeight = pal ? 576 : 480;
    return VideoFacts{kWidths[resolution], resolution == 3 ? fullHeight / 2 : fullHeight, pal,
                      wideVideo(file), (first >> 6) == 0};
}

std::string videoDescription(const FileBytes &file)
{
    const VideoFacts video = videoFactsOf(file);
    std::string text = video.mpeg1 ? "MPEG-1" : "MPEG-2";
    text += ' ' + std::to_string(video.width) + 'x' + std::to_string(video.height);
    text += video.pal ? " PAL" : " NTSC";
    text += video.wide ? " 16:9" : " 4:3";
    return text;
}

std::string streamIdText(int id)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", id & 0xff);
    return text;
}

const char *audioFormatName(int format)
{
    switch (format) {
    case 0:
        return "AC3";
    case 2:
        return "MPEG-1";
    case 3:
        return "MPEG-2";
    case 4:
        return "LPCM";
    case 6:
        return "DTS";
    case 7:
        return "SDDS";
    default:
        return "Unknown?";
    }
}

// First stream id of each format in the private stream 1 / MPEG audio numbering.
int audioIdBase(int format)
{
    switch (format) {
    case 2:
    case 3:
        return 0xc0;
    case 4:
        return 0xa0;
    case 6:
        return 0x88;
    case 7:
        return 0x90;
    default:
        return 0x80;
    }
}

uint64_t audioAttributes(int index)
{
    static_assert(sizeof(audio_attr_t) == 8);
    return offsetof(vtsi_mat_t, vts_audio_attr) + sizeof(audio_attr_t) * index;
}

int audioFormat(const FileBytes &file, int index)
{
    return file.u8(audioAttributes(index)) >> 5;
}

// The stream's number within its format as the program chains give it (bit 15 present,
// bits 10-8 the number). A stream no chain describes is assumed to be numbered in list
// order among the streams of its format.
int physicalAudioNumber(const FileBytes &file,
                        const std::vector<std::optional<ChainTables>> &chains, int index)
{
    for (const std::optional<ChainTables> &chain : chains) {
        if (!chain)
            continue;
        const uint16_t control = chain->audioControl[index];
        if (control & 0x8000)
            return (control >> 8) & 7;
    }
    const int base = audioIdBase(audioFormat(file, index));
    int number = 0;
    for (int i = 0; i < index; ++i) {
        if (audioIdBase(audioFormat(file, i)) == base)
            ++number;
    }
    return std::min(number, 7);
}

// Bit 31 present; 5-bit numbers at bits 24 (4:3), 16 (wide), 8 (letterbox), 0 (pan-scan).
int physicalSubPicNumber(const std::vector<std::optional<ChainTables>> &chains, int index,
                         bool wide)
{
    for (const std::optional<ChainTables> &chain : chains) {
        if (!chain)
            continue;
        const uint32_t control = chain->subPicControl[index];
        if (control & 0x80000000u)
            return static_cast<int>((control >> (wide ? 16 : 24)) & 0x1f);
    }
    return index;
}

// The stream id in the descriptions' numbering (MPEG audio 0xc0+n).
int audioStreamId(const FileBytes &file, const std::vector<std::optional<ChainTables>> &chains,
                  int index)
{
    return audioIdBase(audioFormat(file, index)) + physicalAudioNumber(file, chains, index);
}

std::string audioDescription(const FileBytes &file,
                             const std::vector<std::optional<ChainTables>> &chains, int index)
{
    const uint64_t at = audioAttributes(index);
    const int format = audioFormat(file, index);
    const int id = audioStreamId(file, chains, index);
    return languageName(file.u16(at + 2)) + ' ' + audioFormatName(format) + ' ' +
           std::to_string((file.u8(at + 1) & 7) + 1) + "ch (" + streamIdText(id) + ')';
}

int subPicStreamId(const std::vector<std::optional<ChainTables>> &chains, int index, bool wide)
{
    return 0x20 + physicalSubPicNumber(chains, index, wide);
}

uint64_t subPicAttributes(int index)
{
    static_assert(sizeof(subp_attr_t) == 6);
    return offsetof(vtsi_mat_t, vts_subp_attr) + sizeof(subp_attr_t) * index;
}

std::string subPicDescription(const FileBytes &file,
                              const std::vector<std::optional<ChainTables>> &chains, int index)
{
    const int id = subPicStreamId(chains, index, wideVideo(file));
    return languageName(file.u16(subPicAttributes(index) + 2)) + " (" + streamIdText(id) + ')';
}

// Whether the table a header field points to is held whole: a non-zero sector, and the
// length its "last byte" field gives, no shorter than its own header.
bool holdsTable(const FileBytes &file, uint64_t pointer, uint64_t lastByteAt, uint64_t headerSize)
{
    const uint64_t at = uint64_t{file.u32(pointer)} * kSectorSize;
    if (at == 0 || !file.has(at, headerSize))
        return false;
    const uint64_t length = uint64_t{file.u32(at + lastByteAt)} + 1;
    return length >= headerSize && file.has(at, length);
}

// The VOBU address map: its last-byte field, then one 32-bit sector per VOBU.
std::vector<uint32_t> vobuStartsOf(const FileBytes &file)
{
    const uint64_t table = uint64_t{file.u32(offsetof(vtsi_mat_t, vts_vobu_admap))} * kSectorSize;
    const uint64_t length = uint64_t{file.u32(table + offsetof(vobu_admap_t, last_byte))} + 1;
    std::vector<uint32_t> starts;
    if (length < VOBU_ADMAP_SIZE || !file.has(table, length))
        return starts;
    const uint64_t count = (length - VOBU_ADMAP_SIZE) / sizeof(uint32_t);
    starts.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
        starts.push_back(file.u32(table + VOBU_ADMAP_SIZE + i * sizeof(uint32_t)));
    // A damaged map is worth nothing: its users then find the VOBUs themselves.
    if (!std::is_sorted(starts.begin(), starts.end()))
        starts.clear();
    return starts;
}

// A file is taken as libdvdread takes it: it says it is a title set's, and holds its header
// and the four tables every title set has.
std::optional<TitleSet> titleSetOf(const FileBytes &file)
{
    if (!file.has(0, sizeof(vtsi_mat_t)) || !file.holds(0, "DVDVIDEO-VTS") ||
        !holdsTable(file, offsetof(vtsi_mat_t, vts_ptt_srpt), offsetof(vts_ptt_srpt_t, last_byte),
                    VTS_PTT_SRPT_SIZE) ||
        !holdsTable(file, offsetof(vtsi_mat_t, vts_c_adt), offsetof(c_adt_t, last_byte),
                    C_ADT_SIZE) ||
        !holdsTable(file, offsetof(vtsi_mat_t, vts_vobu_admap), offsetof(vobu_admap_t, last_byte),
                    VOBU_ADMAP_SIZE))
        return std::nullopt;
    const uint64_t table = uint64_t{file.u32(offsetof(vtsi_mat_t, vts_pgcit))} * kSectorSize;
    const unsigned count = file.u16(table + offsetof(pgcit_t, nr_of_pgci_srp));
    if (table == 0 || !file.has(table, PGCIT_SIZE + uint64_t{count} * PGCI_SRP_SIZE))
        return std::nullopt;

    std::vector<std::optional<ChainTables>> chains;
    chains.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const uint64_t pointer = table + PGCIT_SIZE + i * PGCI_SRP_SIZE;
        chains.push_back(
            programChainAt(file, table + file.u32(pointer + offsetof(pgci_srp_t, pgc_start_byte))));
    }

    TitleSet result;
    for (const std::optional<ChainTables> &chain : chains)
        result.chains.push_back(chain ? chain->chain : ProgramChain{});
    result.vobuStarts = vobuStartsOf(file);
    result.videoDesc = videoDescription(file);
    const int audioCount =
        std::min<int>(file.u8(offsetof(vtsi_mat_t, nr_of_vts_audio_streams)), kMaxAudioStreams);
    for (int i = 0; i < audioCount; ++i) {
        result.audioDescs.push_back(audioDescription(file, chains, i));
        const int id = audioStreamId(file, chains, i);
        result.audioStreams.push_back({(id & 0xf0) == 0xc0 ? 0x100 + id : id,
                                       languageCode(file.u16(audioAttributes(i) + 2)),
                                       file.u8(audioAttributes(i) + 5)});
    }
    const int subPicCount =
        std::min<int>(file.u8(offsetof(vtsi_mat_t, nr_of_vts_subp_streams)), kMaxSubPicStreams);
    for (int i = 0; i < subPicCount; ++i) {
        result.subPicDescs.push_back(subPicDescription(file, chains, i));
        result.subPicStreams.push_back({subPicStreamId(chains, i, wideVideo(file)),
                                        languageCode(file.u16(subPicAttributes(i) + 2)),
                                        file.u8(subPicAttributes(i) + 5)});
    }
    const VideoFacts video = videoFactsOf(file);
    result.width = video.width;
    result.height = video.height;
    result.wide = video.wide;
    return result;
}

struct DvdCloser {
    void operator()(dvd_reader_t *dvd) const { DVDClose(dvd); }
};

// The whole sectors of an information file or its backup, read as libdvdread reads them (a
// part-filled last sector is not); nothing when it cannot be read, or is larger than any
// title set's.
std::optional<FileBytes> informationFile(dvd_reader_t *dvd, int titleSet, dvd_read_domain_t domain)
{
    constexpr ssize_t kMaxSectors = 8192;
    dvd_file_t *file = DVDOpenFile(dvd, titleSet, domain);
    if (!file)
        return std::nullopt;
    std::optional<FileBytes> bytes;
    const ssize_t sectors = DVDFileSize(file);
    if (sectors > 0 && sectors <= kMaxSectors) {
        std::vector<uint8_t> data(static_cast<std::size_t>(sectors) * kSectorSize);
        if (DVDReadBytes(file, data.data(), data.size()) == static_cast<ssize_t>(data.size()))
            bytes.emplace(std::move(data));
    }
    DVDCloseFile(file);
    return bytes;
}

} // namespace

std::optional<TitleSet> parseTitleSet(const uint8_t *data, std::size_t size)
{
    if (!data)
        return std::nullopt;
    return titleSetOf(FileBytes(std::vector<uint8_t>(data, data + size)));
}

std::optional<TitleSet> readTitleSet(const std::string &root, int titleSet, DiscLog *log)
{
    if (titleSet < 1 || titleSet > 99)
        return std::nullopt;
    std::unique_ptr<dvd_reader_t, DvdCloser> dvd(openDisc(root, log));
    if (!dvd)
        return std::nullopt;
    for (const dvd_read_domain_t domain : {DVD_READ_INFO_FILE, DVD_READ_INFO_BACKUP_FILE}) {
        if (const std::optional<FileBytes> bytes = informationFile(dvd.get(), titleSet, domain)) {
            if (std::optional<TitleSet> tables = titleSetOf(*bytes)) {
                tables->vobSectors = 0;
                if (dvd_file_t *vobs = DVDOpenFile(dvd.get(), titleSet, DVD_READ_TITLE_VOBS)) {
                    tables->vobSectors = std::max<ssize_t>(0, DVDFileSize(vobs));
                    DVDCloseFile(vobs);
                }
                return tables;
            }
        }
    }
    return std::nullopt;
}

std::string chainFault(const TitleSet &titleSet, std::size_t chain)
{
    if (chain >= titleSet.chains.size())
        return "the title set has no such title";
    const ProgramChain &pgc = titleSet.chains[chain];
    if (pgc.cells.empty())
        return "its table names no cells";
    for (size_t c = 0; c < pgc.cells.size(); ++c) {
        const Cell &cell = pgc.cells[c];
        if (cell.lastSector < cell.firstSector ||
            (titleSet.vobSectors >= 0 && cell.lastSector >= titleSet.vobSectors))
            return "its cells lie past the end of the title set's video";
        for (size_t earlier = 0; earlier < c; ++earlier) {
            if (pgc.cells[earlier].firstSector == cell.firstSector &&
                pgc.cells[earlier].lastSector == cell.lastSector)
                return "it plays the same cell twice";
        }
    }
    for (size_t k = 0; k < pgc.programMap.size(); ++k) {
        const unsigned first = pgc.programMap[k];
        if (first < 1 || first > pgc.cells.size() || (k == 0 && first != 1) ||
            (k > 0 && first <= pgc.programMap[k - 1]))
            return "its chapter table does not fit its cells";
    }
    return {};
}

int titleSetCount(const std::string &root, DiscLog *log)
{
    std::unique_ptr<dvd_reader_t, DvdCloser> dvd(openDisc(root, log));
    if (!dvd)
        return -1;
    // Read from the header here: libdvdread's ifoOpen reads every table of the menu
    // information, and frees one twice when it cannot read it (libdvdread 6.1).
    for (const dvd_read_domain_t domain : {DVD_READ_INFO_FILE, DVD_READ_INFO_BACKUP_FILE}) {
        const std::optional<FileBytes> bytes = informationFile(dvd.get(), 0, domain);
        if (bytes && bytes->has(0, sizeof(vmgi_mat_t)) && bytes->holds(0, "DVDVIDEO-VMG"))
            return bytes->u16(offsetof(vmgi_mat_t, vmg_nr_of_title_sets));
    }
    return -1;
}

std::string languageCode3(const std::string &code2)
{
    if (code2.size() != 2)
        return {};
    const Language *language = languageOf(uint16_t(uint8_t(code2[0]) << 8 | uint8_t(code2[1])));
    return language ? std::string(language->code3) : std::string();
}

std::string paletteRgb(uint32_t entry)
{
    // Studio-range BT.601, as DVD players show it.
    const double y = 1.164 * (double((entry >> 16) & 0xff) - 16);
    const double cr = double((entry >> 8) & 0xff) - 128;
    const double cb = double(entry & 0xff) - 128;
    const auto channel = [](double value) {
        return static_cast<unsigned>(std::clamp(std::lround(value), 0L, 255L));
    };
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", channel(y + 1.596 * cr),
                  channel(y - 0.813 * cr - 0.391 * cb), channel(y + 2.018 * cb));
    return text;
}

} // namespace dvd
