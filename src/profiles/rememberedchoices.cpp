/*
 * Keeps, per profile number, the position each of the four format lists starts at, and which of
 * those positions are written back to the settings file. A static table groups profile numbers
 * into inclusive ranges. ruleFor turns a number into one row, with separate defaults for the file
 * edition and the DVD edition. storeProfileChoices writes the flagged lists under a section named
 * by the profile number, and restoreProfileChoices reads them back with the table's default as
 * fallback.
 */
#include "profiles/rememberedchoices.h"

#include "core/choicelist.h"
#include "core/edition.h"
#include "core/formatsettings.h"
#include "platform/inifile.h"

#include <array>
#include <initializer_list>

namespace
{

// A default of -1 leaves that list's selection untouched on restore.
constexpr int kNotRead = -1;

struct Range {
    int from;
    int to;
};

// file and dvd hold start positions for size, video quality, audio quality and channel, in kKeys
// order; stored says which of those are saved.
struct TableRow {
    std::initializer_list<Range> profiles;
    std::array<int, 4> file;
    std::array<int, 4> dvd;
    std::array<bool, 4> stored;
};

constexpr int N = kNotRead;
constexpr std::array<bool, 4> kAll = {true, true, true, true};
constexpr std::array<bool, 4> kAudioOnly = {false, false, true, true};
constexpr std::array<bool, 4> kNone = {false, false, false, false};

// Example: profile 120 falls in the 118..123 row, starting at size 5 in the file edition and size
// 2 in the DVD edition, with video quality 2, audio quality 2 and channel 1 in both.
const std::array<TableRow, 16> &table()
{
    static const std::array<TableRow, 16> rows = {{
        {{{1, 1}, {112, 114}}, {0, 5, 5, 1}, {0, 2, 2, 1}, kAll},
        {{{2, 3}, {5, 6}, {10, 13}, {102, 108}, {125, 130}}, {4, 5, 5, 1}, {4, 2, 2, 1}, kAll},
        {{{4, 4}, {110, 110}}, {5, 5, 5, 1}, {2, 2, 2, 1}, kAll},
        {{{7, 7}, {14, 14}}, {1, 5, 5, 1}, {1, 2, 2, 1}, kAll},
        {{{8, 9}, {111, 111}}, {2, 5, 5, 1}, {2, 2, 2, 1}, kAll},
        {{{15, 25}, {71, 71}, {80, 80}}, {N, N, 2, 1}, {N, N, 2, 1}, kAudioOnly},
        {{{27, 32},
          {34, 39},
          {41, 44},
          {46, 51},
          {53, 54},
          {56, 57},
          {60, 60},
          {70, 70},
          {72, 73},
          {75, 76},
          {78, 79},
          {81, 81},
          {86, 88},
          {115, 116}},
         {0, 2, 2, 1},
         {0, 2, 2, 1},
         kAll},
        {{{33, 33}, {40, 40}, {45, 45}, {59, 59}}, {N, N, 2, 1}, {N, N, 2, 1}, kNone},
        {{{55, 55}, {58, 58}, {61, 66}, {68, 68}, {91, 97}}, {2, 2, 2, 1}, {2, 2, 2, 1}, kAll},
        {{{69, 69}, {77, 77}, {83, 85}, {89, 89}}, {1, 2, 2, 1}, {1, 2, 2, 1}, kAll},
        {{{99, 100}}, {4, 2, 2, 1}, {4, 2, 2, 1}, kAll},
        {{{118, 123}}, {5, 2, 2, 1}, {2, 2, 2, 1}, kAll},
        {{{131, 131}}, {N, N, N, N}, {4, 2, 2, 1}, kNone},
        // Today's profiles: the source's size (the item after six sizes), "Normal"
        // quality, 128 kb/s stereo; a fit starts at 25 MB; a copy has no choices.
        {{{133, 136}, {138, 138}}, {6, 2, 2, 1}, {6, 2, 2, 1}, kAll},
        {{{137, 137}}, {2, 2, 2, 1}, {2, 2, 2, 1}, kAll},
        {{{140, 141}}, {N, N, N, N}, {N, N, N, N}, kNone},
    }};
    return rows;
}

const QString kKeys[4] = {QStringLiteral("size"), QStringLiteral("video bitrate"),
                          QStringLiteral("audio bitrate"), QStringLiteral("Channel")};

ChoiceList &listAt(FormatSettings &s, int i)
{
    switch (i) {
    case 0:
        return s.cb_size;
    case 1:
        return s.cb_videobitrate;
    case 2:
        return s.cb_audiobitrate;
    default:
        return s.cb_channel;
    }
}

} // namespace

RememberedChoices::RememberedChoices(const Edition &edition, FormatSettings &settings)
    : m_edition(edition), m_settings(settings)
{
}

// Rows are searched in order and the first matching range wins. A number in no range, such as 109
// or 132, gets a rule that reads nothing, stores nothing and is not known.
RememberedChoices::Rule RememberedChoices::ruleFor(int profile)
{
    Rule rule{{N, N, N, N}, {N, N, N, N}, {false, false, false, false}, false};
    for (const TableRow &row : table()) {
        for (const Range &r : row.profiles) {
            if (profile >= r.from && profile <= r.to) {
                for (int i = 0; i < 4; ++i) {
                    rule.file[i] = row.file[size_t(i)];
                    rule.dvd[i] = row.dvd[size_t(i)];
                    rule.stored[i] = row.stored[size_t(i)];
                }
                rule.known = true;
                return rule;
            }
        }
    }
    return rule;
}

void RememberedChoices::storeProfileChoices(int profile)
{
    // Without a settings file nothing is saved.
    if (!m_file)
        return;
    const Rule rule = ruleFor(profile);
    const QString section = QString::number(profile);
    for (int i = 0; i < 4; ++i)
        if (rule.stored[i])
            m_file->writeInt(section, kKeys[i], listAt(m_settings, i).selected());
}

void RememberedChoices::restoreProfileChoices(int profile)
{
    const Rule rule = ruleFor(profile);
    // Lists whose stored flag is false are still read, so their position comes from the file when
    // the key is present and from the default otherwise.
    const int *defaults = m_edition.isFileEdition() ? rule.file : rule.dvd;
    const QString section = QString::number(profile);
    for (int i = 0; i < 4; ++i) {
        if (defaults[i] == kNotRead)
            continue;
        // With no file the default applies directly, so the lists are still reset to the table's
        // positions.
        const int position = m_file ? m_file->readInt(section, kKeys[i], defaults[i]) : defaults[i];
        listAt(m_settings, i).setSelected(position);
    }
}
