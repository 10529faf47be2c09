/*
 * Converts the job list to and from a compact JSON snapshot. take copies each JobList row into
 * plain records, and toJson writes them with a format number and the running row. parse reads such
 * text back, checking the format, the row count and each number's range before a row is kept.
 * restoreInto then replays a parsed snapshot into a JobList: it makes the running row ready again
 * and turns finished rows into done, unticked ones.
 */
#include "core/queuefile.h"

#include "core/joblist.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace
{

// toJson writes this number, and parse refuses any file whose "format" differs, including one
// without the key, since a missing key reads as -1.
constexpr int kFormat = 1;
// Upper limit on the rows parse accepts, checked before any row is read.
constexpr qsizetype kMostRows = 100000;

// JSON keys of the eleven info fields, in the same order as infoField lists them; the two must
// stay aligned index for index.
const char *const kInfoKeys[] = {"sourcePath",   "resolution",   "durationText", "unused",
                                 "videoBitrate", "audioBitrate", "videoFormat",  "audioFormat",
                                 "sampleRate",   "channels",     "frameRate"};

// Maps an index to the matching field of info without a bounds check. Both callers loop over
// 0..10; any other index lies outside the array.
QString *infoField(Toriginalinfo &info, int i)
{
    QString *fields[] = {&info.sourcePath,  &info.resolution,   &info.durationText,
                         &info.unused,      &info.videoBitrate, &info.audioBitrate,
                         &info.videoFormat, &info.audioFormat,  &info.sampleRate,
                         &info.channels,    &info.frameRate};
    return fields[i];
}

QJsonArray strings(const QStringList &list)
{
    QJsonArray a;
    for (const QString &s : list)
        a.append(s);
    return a;
}

// Reads numbers only where they fit; anything else is the file's fault.
bool readInt(const QJsonObject &o, const char *key, qint64 low, qint64 high, qint64 &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true; // absent: the default stays
    // A key that is present but not a number (a string, null, a bool) is refused rather than left
    // at the default.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // JSON numbers arrive as doubles, so the value must lie in [low, high] and be whole: 3.5 and
    // 1e20 are refused. The negated form also refuses NaN, which fails every comparison.
    if (!(d >= double(low) && d <= double(high)) || d != double(qint64(d)))
        return false;
    out = qint64(d);
    return true;
}

template <typename T>
bool readNumber(const QJsonObject &o, const char *key, T &field, qint64 low, qint64 high)
{
    // Starts from the field's current value, so an absent key leaves the field unchanged. The cast
    // back to T keeps the value only when low and high lie within T's range.
    qint64 value = qint64(field);
    if (!readInt(o, key, low, high, value))
        return false;
    field = T(value);
    return true;
}

} // namespace

QueueSnapshot QueueSnapshot::take(const JobList &jobs)
{
    QueueSnapshot s;
    // Reserved once, since exactly one record is pushed per list row.
    s.rows.reserve(size_t(jobs.rowCount()));
    for (int r = 0; r < jobs.rowCount(); ++r) {
        Row row;
        row.caption = jobs.caption(r);
        // Only the first four columns are kept, matching the four entries of cells.
        for (int c = 0; c < 4; ++c)
            row.cells[size_t(c)] = jobs.cell(r, JobList::Column(c));
        row.checked = jobs.isChecked(r);
        row.failed = jobs.isFailed(r);
        row.exitCode = jobs.exitCode(r);
        // Encoder lines are kept only for failed rows, the only rows restoreInto replays them for.
        if (row.failed)
            row.encoderLines = jobs.encoderLines(r);
        row.info = jobs.originalInfo(r);
        // Bounds-checked because these vectors may hold fewer entries than there are rows; a row
        // past their end keeps default records.
        if (size_t(r) < jobs.convertInfos().size())
            row.convert = jobs.convertInfos()[size_t(r)];
        if (size_t(r) < jobs.dvdRanges().size())
            row.range = jobs.dvdRanges()[size_t(r)];
        s.rows.push_back(std::move(row));
    }
    return s;
}

QByteArray QueueSnapshot::toJson() const
{
    QJsonArray rowArray;
    for (const Row &r : rows) {
        QJsonObject o;
        o[QStringLiteral("caption")] = r.caption;
        QJsonArray cells;
        for (const QString &c : r.cells)
            cells.append(c);
        o[QStringLiteral("cells")] = cells;
        o[QStringLiteral("checked")] = r.checked;
        o[QStringLiteral("failed")] = r.failed;
        o[QStringLiteral("exitCode")] = r.exitCode;
        // Left out when empty; parse reads a missing array as no lines.
        if (!r.encoderLines.isEmpty())
            o[QStringLiteral("encoderLines")] = strings(r.encoderLines);
        QJsonObject info;
        // infoField needs a non-const record, so the const row's info is copied first.
        Toriginalinfo copy = r.info;
        for (int i = 0; i < 11; ++i)
            info[QLatin1String(kInfoKeys[i])] = *infoField(copy, i);
        o[QStringLiteral("info")] = info;
        // DVD records are written only for rows with an IFO path. For other rows parse finds no
        // dvd or range object, so the strings come out empty and the numbers keep their defaults.
        if (!r.convert.ifoPath.isEmpty()) {
            QJsonObject dvd{{QStringLiteral("audioId"), r.convert.audioId},
                            {QStringLiteral("subtitleId"), r.convert.subtitleId},
                            {QStringLiteral("beginSector"), r.convert.beginSector},
                            {QStringLiteral("endSector"), r.convert.endSector},
                            {QStringLiteral("ifoPath"), r.convert.ifoPath},
                            {QStringLiteral("duration"), qint64(r.convert.duration)},
                            {QStringLiteral("beginTime"), r.convert.beginTime},
                            {QStringLiteral("endTime"), r.convert.endTime}};
            if (!r.convert.titleCaption.isEmpty())
                dvd[QStringLiteral("titleCaption")] = r.convert.titleCaption;
            o[QStringLiteral("dvd")] = dvd;
            // isTitle is written as 0 or 1, which is the range parse accepts for it.
            o[QStringLiteral("range")] =
                QJsonObject{{QStringLiteral("beginSector"), r.range.beginSector},
                            {QStringLiteral("endSector"), r.range.endSector},
                            {QStringLiteral("beginTime"), r.range.beginTime},
                            {QStringLiteral("endTime"), r.range.endTime},
                            {QStringLiteral("isTitle"), int(r.range.isTitle)}};
        }
        rowArray.append(o);
    }
    QJsonObject root{{QStringLiteral("format"), kFormat},
                     {QStringLiteral("program"), program},
                     {QStringLiteral("runningRow"), runningRow},
                     {QStringLiteral("rows"), rowArray}};
    // The tables are written only when not empty; parse then reads the absent key as an empty
    // object.
    if (!dvd.isEmpty())
        root[QStringLiteral("dvdTables")] = dvd;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<QueueSnapshot> QueueSnapshot::parse(const QByteArray &data, QString *error)
{
    // Stores the reason when a place for it was given and yields no snapshot, so each check ends
    // in a single return.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    // Anything that does not parse as a JSON object is refused here, whether it is broken, empty
    // or a valid array.
    if (!doc.isObject())
        return fail(QStringLiteral("not a saved job list: ") + parseError.errorString());
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toInt(-1) != kFormat)
        return fail(QStringLiteral("a saved job list of another format"));
    QueueSnapshot s;
    s.program = root.value(QStringLiteral("program")).toString();
    const QJsonArray rowArray = root.value(QStringLiteral("rows")).toArray();
    // Checked before runningRow, whose upper bound depends on the row count.
    if (rowArray.size() > kMostRows)
        return fail(QStringLiteral("too many rows"));
    qint64 running = -1;
    // The running row must be -1 or a valid index. With 3 rows the range is -1..2; with no rows it
    // is -1..-1, so only -1 or an absent key passes.
    if (!readInt(root, "runningRow", -1, rowArray.size() - 1, running))
        return fail(QStringLiteral("the converting row is not one of the rows"));
    s.runningRow = int(running);
    // Anything but an object gives an empty one; the tables are otherwise kept without checks.
    s.dvd = root.value(QStringLiteral("dvdTables")).toObject();
    for (const QJsonValue &value : rowArray) {
        if (!value.isObject())
            return fail(QStringLiteral("a row that is not a record"));
        const QJsonObject o = value.toObject();
        Row r;
        r.caption = o.value(QStringLiteral("caption")).toString();
        const QJsonArray cells = o.value(QStringLiteral("cells")).toArray();
        // Fewer than four cells leave the rest empty; extra cells are ignored.
        for (int c = 0; c < 4 && c < cells.size(); ++c)
            r.cells[size_t(c)] = cells.at(c).toString();
        // A row without "checked" counts as ticked, matching the Row default.
        r.checked = o.value(QStringLiteral("checked")).toBool(true);
        r.failed = o.value(QStringLiteral("failed")).toBool(false);
        if (!readNumber(o, "exitCode", r.exitCode, -1000000, 1000000))
            return fail(QStringLiteral("a row with a bad exit code"));
        // Entries that are not strings become empty lines.
        for (const QJsonValue &line : o.value(QStringLiteral("encoderLines")).toArray())
            r.encoderLines << line.toString();
        const QJsonObject info = o.value(QStringLiteral("info")).toObject();
        for (int i = 0; i < 11; ++i)
            *infoField(r.info, i) = info.value(QLatin1String(kInfoKeys[i])).toString();
        const QJsonObject dvd = o.value(QStringLiteral("dvd")).toObject();
        const QJsonObject range = o.value(QStringLiteral("range")).toObject();
        r.convert.audioId = dvd.value(QStringLiteral("audioId")).toString();
        r.convert.subtitleId = dvd.value(QStringLiteral("subtitleId")).toString();
        r.convert.ifoPath = dvd.value(QStringLiteral("ifoPath")).toString();
        r.convert.titleCaption = dvd.value(QStringLiteral("titleCaption")).toString();
        // Every sector and time must fit a 32-bit int, and a duration may not be negative.
        constexpr qint64 kLow = INT32_MIN, kHigh = INT32_MAX;
        const bool numbersFit =
            readNumber(dvd, "beginSector", r.convert.beginSector, kLow, kHigh) &&
            readNumber(dvd, "endSector", r.convert.endSector, kLow, kHigh) &&
            readNumber(dvd, "duration", r.convert.duration, 0, kHigh) &&
            readNumber(dvd, "beginTime", r.convert.beginTime, kLow, kHigh) &&
            readNumber(dvd, "endTime", r.convert.endTime, kLow, kHigh) &&
            readNumber(range, "beginSector", r.range.beginSector, kLow, kHigh) &&
            readNumber(range, "endSector", r.range.endSector, kLow, kHigh) &&
            readNumber(range, "beginTime", r.range.beginTime, kLow, kHigh) &&
            readNumber(range, "endTime", r.range.endTime, kLow, kHigh) &&
            readNumber(range, "isTitle", r.range.isTitle, 0, 1);
        if (!numbersFit)
            return fail(QStringLiteral("a DVD row with numbers out of range"));
        s.rows.push_back(std::move(r));
    }
    return s;
}

// Appends one row per snapshot row, in order. convertInfos and dvdRanges are indexed by the new
// row without a check, so this relies on appendRow having grown them to cover it.
void QueueSnapshot::restoreInto(JobList &jobs, const QString &finishedStatus,
                                const QString &readyStatus) const
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        const int row = jobs.appendRow(r.caption);
        for (int c = 0; c < 4; ++c)
            jobs.setCell(row, JobList::Column(c), r.cells[size_t(c)]);
        jobs.originalInfo(row) = r.info;
        jobs.convertInfos()[size_t(row)] = r.convert;
        jobs.dvdRanges()[size_t(row)] = r.range;
        bool checked = r.checked;
        // The running row comes before a failure or a zero exit code: whatever was recorded, it is
        // made ready and ticked.
        if (int(i) == runningRow) {
            // Interrupted: it runs again, into a new file beside whatever it left.
            jobs.setStatus(row, readyStatus);
            checked = true;
        } else if (r.failed) {
            jobs.setState(row, JobState::Failed);
            jobs.setStatus(row, r.cells[size_t(JobList::StatusColumn)]);
            for (const QString &line : r.encoderLines)
                jobs.addEncoderLine(row, line);
            jobs.setExitCode(row, r.exitCode);
        } else if (r.exitCode == 0) {
            jobs.setState(row, JobState::Done);
            jobs.setStatus(row, finishedStatus);
            jobs.setExitCode(row, 0);
            checked = false;
        }
        jobs.setChecked(row, checked);
    }
}
