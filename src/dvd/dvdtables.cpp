/*
 * Keeps the DVD job list's state beside its rows: the tick marks of each view (titles, or titles
 * with chapters), the audio and subtitle choice of each row, and the row range of each information
 * file read. The per-row vectors are indexed by row. Reads past their end give 0, and writes grow
 * them. removeRow closes up the choices, the current view's marks and the files' ranges, and flags
 * that view so that forgetMarksAfterRemoval drops its marks when the view is listed again. toJson
 * and fromJson carry everything except those two flags, and resetDvdTables empties it all together
 * with the per-row records.
 */
#include "dvd/dvdtables.h"

#include <QJsonArray>

#include <algorithm>

int longestRow(const std::vector<TConvertInfo> &infos, int rowCount)
{
    int best = 0;
    int64_t bestSpan = 0;
    // The loop stops at rowCount or at the end of infos, whichever comes first, so rows without a
    // record are never read; spans 5, 9, 9 give row 1.
    for (int i = 0; i < rowCount && size_t(i) < infos.size(); ++i) {
        const int64_t span = int64_t(infos[size_t(i)].endSector) - infos[size_t(i)].beginSector;
        if (span > bestSpan) {
            bestSpan = span;
            best = i;
        }
    }
    return best;
}

namespace
{

int32_t at(const std::vector<int32_t> &v, int row)
{
    // Any row outside the vector, negative included, reads 0, which is also the value of a row
    // never chosen.
    return row >= 0 && size_t(row) < v.size() ? v[size_t(row)] : 0;
}

void put(std::vector<int32_t> &v, int row, int32_t value)
{
    if (row < 0)
        return;
    // Growing pads with zeros, so skipped rows read as unchosen: with size 2, put at row 4 gives
    // size 5, with rows 2 and 3 at 0.
    if (v.size() <= size_t(row))
        v.resize(size_t(row) + 1, 0);
    v[size_t(row)] = value;
}

} // namespace

void DvdTables::store(int row, bool checked)
{
    if (row < 0)
        return;
    std::optional<std::vector<bool>> &marks = current();
    // A view with no list gets an empty one here, so after the first store the view counts as
    // having stored marks.
    if (!marks)
        marks.emplace();
    // Padding with true keeps rows never stored ticked: an empty list, after store(3, false),
    // holds true, true, true, false.
    if (marks->size() <= size_t(row))
        marks->resize(size_t(row) + 1, true);
    (*marks)[size_t(row)] = checked;
}

int32_t DvdTables::audioChoiceOf(int row) const
{
    return at(audioChoice, row);
}

int32_t DvdTables::subtitleChoiceOf(int row) const
{
    return at(subtitleChoice, row);
}

void DvdTables::setAudioChoice(int row, int32_t position)
{
    put(audioChoice, row, position);
}

void DvdTables::setSubtitleChoice(int row, int32_t position)
{
    put(subtitleChoice, row, position);
}

void DvdTables::clearChoices()
{
    // The sizes stay; a 0 reads the same as a missing entry, so every row now reads as unchosen.
    std::fill(audioChoice.begin(), audioChoice.end(), 0);
    std::fill(subtitleChoice.begin(), subtitleChoice.end(), 0);
}

void DvdTables::removeRow(int row)
{
    if (row < 0)
        return;
    // A vector that ends before the row already reads 0 there and is left as it is.
    for (std::vector<int32_t> *choices : {&audioChoice, &subtitleChoice}) {
        if (size_t(row) < choices->size())
            choices->erase(choices->begin() + row);
    }
    std::optional<std::vector<bool>> &marks = current();
    if (marks && size_t(row) < marks->size())
        marks->erase(marks->begin() + row);
    // A file that starts after the row moves up one, and a file whose range holds the row shrinks
    // by one. With firstRow 3 and rowEnd 7, removing row 4 gives 3 and 6, and removing row 1 gives
    // 2 and 6.
    for (TIFOSelint &file : ifoFiles) {
        if (file.firstRow > row)
            --file.firstRow;
        if (file.rowEnd > row)
            --file.rowEnd;
    }
    (titleView ? m_titleRowsRemoved : m_chapterRowsRemoved) = true;
}

void DvdTables::forgetMarksAfterRemoval()
{
    // This is the flag of the view now shown. The marks become absent, which makes switchView tick
    // every row. The flag is cleared whether or not it was set.
    bool &removed = titleView ? m_titleRowsRemoved : m_chapterRowsRemoved;
    if (removed)
        current().reset();
    removed = false;
}

namespace
{

QJsonArray marksToJson(const std::optional<std::vector<bool>> &marks)
{
    QJsonArray a;
    if (marks)
        for (bool m : *marks)
            a.append(m);
    return a;
}

std::optional<std::vector<bool>> marksFromJson(const QJsonValue &value)
{
    // A missing or non-array value gives absent marks, the state of a view that never stored any.
    if (!value.isArray())
        return std::nullopt;
    std::vector<bool> marks;
    for (const QJsonValue &m : value.toArray())
        marks.push_back(m.toBool(true));
    return marks;
}

std::vector<int32_t> choicesFromJson(const QJsonValue &value)
{
    std::vector<int32_t> choices;
    for (const QJsonValue &c : value.toArray())
        choices.push_back(int32_t(std::clamp(c.toInt(0), 0, 1000)));
    return choices;
}

} // namespace

QJsonObject DvdTables::toJson() const
{
    QJsonArray files;
    for (const TIFOSelint &f : ifoFiles)
        files.append(QJsonObject{{QStringLiteral("ifoPath"), f.ifoPath},
                                 {QStringLiteral("firstRow"), f.firstRow},
                                 {QStringLiteral("rowEnd"), f.rowEnd},
                                 {QStringLiteral("audioDescs"), QJsonArray::fromStringList(f.audioDescs)},
                                 {QStringLiteral("subPicDescs"), QJsonArray::fromStringList(f.subPicDescs)}});
    QJsonObject o{{QStringLiteral("ifoFiles"), files}, {QStringLiteral("titleView"), titleView}};
    // Absent mark lists are left out rather than written empty, so fromJson reads them back as
    // absent.
    if (titleChecks)
        o[QStringLiteral("titleChecks")] = marksToJson(titleChecks);
    if (chapterChecks)
        o[QStringLiteral("chapterChecks")] = marksToJson(chapterChecks);
    QJsonArray audio, subtitles;
    for (int32_t c : audioChoice)
        audio.append(c);
    for (int32_t c : subtitleChoice)
        subtitles.append(c);
    o[QStringLiteral("audioChoice")] = audio;
    o[QStringLiteral("subtitleChoice")] = subtitles;
    return o;
}

void DvdTables::fromJson(const QJsonObject &json)
{
    *this = DvdTables();
    for (const QJsonValue &value : json.value(QStringLiteral("ifoFiles")).toArray()) {
        const QJsonObject f = value.toObject();
        TIFOSelint file;
        file.ifoPath = f.value(QStringLiteral("ifoPath")).toString();
        // A negative firstRow becomes 0 and rowEnd is held at or above it, so a range never runs
        // backwards: firstRow 4 with rowEnd 1 gives 4 and 4.
        file.firstRow = std::max(0, f.value(QStringLiteral("firstRow")).toInt(0));
        file.rowEnd = std::max(file.firstRow, f.value(QStringLiteral("rowEnd")).toInt(0));
        for (const QJsonValue &d : f.value(QStringLiteral("audioDescs")).toArray())
            file.audioDescs << d.toString();
        for (const QJsonValue &d : f.value(QStringLiteral("subPicDescs")).toArray())
            file.subPicDescs << d.toString();
        // The counts are not saved; they are taken from the description lists.
        file.audioCount = int32_t(file.audioDescs.size());
        file.subPicCount = int32_t(file.subPicDescs.size());
        ifoFiles.push_back(file);
    }
    titleView = json.value(QStringLiteral("titleView")).toBool(true);
    titleChecks = marksFromJson(json.value(QStringLiteral("titleChecks")));
    chapterChecks = marksFromJson(json.value(QStringLiteral("chapterChecks")));
    audioChoice = choicesFromJson(json.value(QStringLiteral("audioChoice")));
    subtitleChoice = choicesFromJson(json.value(QStringLiteral("subtitleChoice")));
}

void resetDvdTables(DvdTables &tables, std::vector<TConvertInfo> &convertInfos)
{
    // This needs friend access to clear the private removal flags. clearChoices zeroes the choice
    // vectors but keeps their lengths.
    tables.ifoFiles.clear();
    convertInfos.clear();
    tables.titleChecks.reset();
    tables.chapterChecks.reset();
    tables.clearChoices();
    tables.m_titleRowsRemoved = false;
    tables.m_chapterRowsRemoved = false;
}
