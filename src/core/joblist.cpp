/*
 * Keeps the job rows, and three per-row record vectors that must be at least rowCount long.
 * appendRow grows the vectors and resets the reused index. removeRow shifts records down before
 * erasing the row, and clearRows leaves them untouched. Setters ignore an invalid row, and getters
 * return a default for it. Row insertions, removals and clears are announced before and after;
 * content changes emit rowChanged and selection changes emit selectionChanged. setState keeps the
 * Status cell in step with the state, saving a row's text when it is queued. The encoder report of
 * each row is cut to its newest lines within a line and byte budget.
 */
#include "core/joblist.h"

#include <algorithm>
#include <cmath>
#include <utility>

JobList::JobList(QObject *parent) : QObject(parent) {}

int JobList::appendRow(const QString &caption)
{
    const int row = rowCount();
    emit rowAboutToBeAppended(row);
    Row added;
    added.caption = caption;
    m_rows.push_back(std::move(added));
    const size_t needed = m_rows.size();
    // These resizes only ever grow the vectors, and nothing here shrinks them, so earlier rows'
    // records may sit beyond rowCount.
    if (m_originalInfos.size() < needed)
        m_originalInfos.resize(needed);
    if (m_convertInfos.size() < needed)
        m_convertInfos.resize(needed);
    if (m_dvdRanges.size() < needed)
        m_dvdRanges.resize(needed);
    // A removed row leaves its old records in the tail; a new row must not inherit them.
    m_originalInfos[size_t(row)] = {};
    m_convertInfos[size_t(row)] = {};
    m_dvdRanges[size_t(row)] = {};
    emit rowAppended(row);
    return row;
}

void JobList::removeRow(int row)
{
    if (!isValidRow(row))
        return;
    emit rowAboutToBeRemoved(row);
    // The records shift down with the rows; the last element keeps its value.
    for (int i = row; i + 1 < rowCount(); ++i) {
        m_originalInfos[size_t(i)] = m_originalInfos[size_t(i + 1)];
        m_convertInfos[size_t(i)] = m_convertInfos[size_t(i + 1)];
        m_dvdRanges[size_t(i)] = m_dvdRanges[size_t(i + 1)];
    }
    m_rows.erase(m_rows.begin() + row);
    emit rowRemoved(row);
}

void JobList::clearRows()
{
    emit rowsAboutToBeCleared();
    // The records keep their contents; appendRow resets each index as it is reused.
    m_rows.clear();
    emit rowsCleared();
}

QString JobList::caption(int row) const
{
    return isValidRow(row) ? m_rows[size_t(row)].caption : QString();
}

void JobList::setCaption(int row, const QString &caption)
{
    if (!isValidRow(row))
        return;
    m_rows[size_t(row)].caption = caption;
    emit rowChanged(row);
}

QString JobList::cell(int row, Column column) const
{
    return isValidRow(row) ? m_rows[size_t(row)].cells[size_t(column)] : QString();
}

void JobList::setCell(int row, Column column, const QString &text)
{
    if (!isValidRow(row))
        return;
    m_rows[size_t(row)].cells[size_t(column)] = text;
    emit rowChanged(row);
}

bool JobList::isChecked(int row) const
{
    return isValidRow(row) && m_rows[size_t(row)].checked;
}

void JobList::setChecked(int row, bool checked)
{
    // An unchanged value emits nothing.
    if (!isValidRow(row) || m_rows[size_t(row)].checked == checked)
        return;
    m_rows[size_t(row)].checked = checked;
    emit rowChanged(row);
}

bool JobList::anyChecked() const
{
    for (const Row &r : m_rows)
        if (r.checked)
            return true;
    return false;
}

bool JobList::isSelected(int row) const
{
    return isValidRow(row) && m_rows[size_t(row)].selected;
}

void JobList::setSelected(int row, bool selected)
{
    if (!isValidRow(row) || m_rows[size_t(row)].selected == selected)
        return;
    m_rows[size_t(row)].selected = selected;
    // Emits selectionChanged, not rowChanged.
    emit selectionChanged();
}

void JobList::selectOnly(int row)
{
    // An out-of-range row such as -1 clears every selection. The signal is emitted even when
    // nothing changed.
    for (int i = 0; i < rowCount(); ++i)
        m_rows[size_t(i)].selected = (i == row);
    emit selectionChanged();
}

bool JobList::anySelected() const
{
    return firstSelected() >= 0;
}

int JobList::firstSelected() const
{
    for (int i = 0; i < rowCount(); ++i)
        if (m_rows[size_t(i)].selected)
            return i;
    return -1;
}

JobState JobList::state(int row) const
{
    return isValidRow(row) ? m_rows[size_t(row)].state : JobState::Idle;
}

void JobList::setState(int row, JobState state)
{
    if (!isValidRow(row))
        return;
    Row &r = m_rows[size_t(row)];
    // The previous state decides which Status text to write or restore.
    const JobState before = std::exchange(r.state, state);
    QString &status = r.cells[size_t(StatusColumn)];
    switch (state) {
    case JobState::Idle:
        // Only a row leaving Queued gets its saved text back. Idle reached from any other state
        // leaves Status as it is.
        if (before == JobState::Queued)
            status = r.idleStatus;
        break;
    case JobState::Queued:
        // Queued to Queued keeps the first saved text, rather than saving the queued text itself.
        if (before != JobState::Queued)
            r.idleStatus = status;
        status = m_stateTexts.queued;
        r.progress = -1;
        r.elapsed = r.remaining = 0;
        break;
    case JobState::Running:
        // Only the step from Queued shows 00.00%; resuming from Paused keeps the shown progress.
        if (before == JobState::Queued)
            status = progressText(0);
        break;
    case JobState::Done:
        status = m_stateTexts.finish;
        break;
    case JobState::Failed:
        status = m_stateTexts.failed;
        break;
    case JobState::Stopped:
        status = m_stateTexts.stop;
        break;
    // Paused lands here and leaves Status unchanged.
    default:
        break;
    }
    emit rowChanged(row);
}

QString JobList::progressText(double percent)
{
    // For 12.345: 1234.5 rounds (lround, halves away from zero) to 1235, giving "12.35%". For
    // 0.05: 5 is zero-padded to "0005", giving "00.05%". Negative input shows "00.00%"; 100 clamps
    // to 9999, giving "99.99%".
    const int hundredths = std::clamp(int(std::lround(percent * 100)), 0, 9999);
    const QString digits = QString::asprintf("%.4d", hundredths);
    return digits.left(2) + QLatin1Char('.') + digits.mid(2, 2) + QLatin1Char('%');
}

double JobList::progress(int row) const
{
    return isValidRow(row) ? m_rows[size_t(row)].progress : -1;
}

void JobList::setProgress(int row, double percent)
{
    if (!isValidRow(row))
        return;
    Row &r = m_rows[size_t(row)];
    // The clamp keeps the value at 99.99 or below, so the running row's Status never reads 100%.
    r.progress = std::clamp(percent, 0.0, 99.99);
    r.cells[size_t(StatusColumn)] = progressText(r.progress);
    emit rowChanged(row);
}

int32_t JobList::elapsedSeconds(int row) const
{
    return isValidRow(row) ? m_rows[size_t(row)].elapsed : 0;
}

int32_t JobList::remainingSeconds(int row) const
{
    return isValidRow(row) ? m_rows[size_t(row)].remaining : 0;
}

void JobList::setTimes(int row, int32_t elapsed, int32_t remaining)
{
    if (!isValidRow(row))
        return;
    // Unlike the other row setters, this emits no rowChanged.
    m_rows[size_t(row)].elapsed = elapsed;
    m_rows[size_t(row)].remaining = remaining;
}

QString JobList::outputPath(int row) const
{
    return isValidRow(row) ? m_rows[size_t(row)].outputPath : QString();
}

void JobList::setOutputPath(int row, const QString &path)
{
    if (isValidRow(row))
        m_rows[size_t(row)].outputPath = path;
}

void JobList::clearEncoderReport(int row)
{
    if (!isValidRow(row))
        return;
    Row &r = m_rows[size_t(row)];
    r.encoderLines.clear();
    r.encoderBytes = 0;
    // -1 marks the encoder as not yet ended, the same value exitCode returns for an invalid row.
    r.exitCode = -1;
}

void JobList::addEncoderLine(int row, const QString &line)
{
    if (!isValidRow(row))
        return;
    Row &r = m_rows[size_t(row)];
    // A single line longer than the whole budget keeps its end, where the reason is.
    QByteArray bytes = line.toUtf8();
    // A 10000-byte line starts at byte 1808. The loop then steps past continuation bytes
    // (10xxxxxx), so the kept part can fall a few bytes short of kReportBytes.
    if (bytes.size() > kReportBytes) {
        qsizetype from = bytes.size() - kReportBytes;
        while (from < bytes.size() && (uchar(bytes[from]) & 0xc0) == 0x80)
            ++from; // not inside a character
        bytes = bytes.mid(from);
    }
    r.encoderLines.append(QString::fromUtf8(bytes));
    r.encoderBytes += bytes.size();
    // Drops the oldest lines until both limits hold, subtracting each dropped line's UTF-8 size.
    while (r.encoderLines.size() > kReportLines || r.encoderBytes > kReportBytes) {
        r.encoderBytes -= r.encoderLines.first().toUtf8().size();
        r.encoderLines.removeFirst();
    }
}

QStringList JobList::encoderNotes(int row) const
{
    static const QString prefix = QStringLiteral("register.dat: ");
    QStringList notes;
    // Only lines that begin exactly with the prefix count; the text after it is trimmed.
    for (const QString &line : encoderLines(row))
        if (line.startsWith(prefix))
            notes << line.mid(prefix.size()).trimmed();
    return notes;
}

QStringList JobList::encoderLines(int row) const
{
    return isValidRow(row) ? m_rows[size_t(row)].encoderLines : QStringList();
}

void JobList::setExitCode(int row, int exitCode)
{
    if (!isValidRow(row))
        return;
    m_rows[size_t(row)].exitCode = exitCode;
    emit rowChanged(row);
}

int JobList::exitCode(int row) const
{
    return isValidRow(row) ? m_rows[size_t(row)].exitCode : -1;
}
