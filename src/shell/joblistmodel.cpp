/*
 * Presents a JobList as a five-column Qt table model: column 0 is the caption with an optional
 * check box, and columns 1 to 4 map onto the job list's own cells. The constructor turns each pair
 * of the job list's before and after signals into the model's matching begin and end calls, so
 * views see inserts, removals, resets and row changes in the order Qt requires. data serves
 * display text, check state, two custom roles and a Status tool tip. setData and flags let only
 * the caption column be checked, and only while check boxes are on.
 */
#include "shell/joblistmodel.h"

#include "core/joblist.h"

JobListModel::JobListModel(JobList &jobs, QObject *parent)
    : QAbstractTableModel(parent),
      m_jobs(jobs), m_headers{QStringLiteral("File Name"), QStringLiteral("Width * Height"),
                              QStringLiteral("Time"), QStringLiteral("Output Size"),
                              QStringLiteral("Status")}
{
    // Each begin call here covers exactly one row, row to row, so every about-to signal has to be
    // followed by its matching done signal for a single-row change.
    connect(&m_jobs, &JobList::rowAboutToBeAppended, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(&m_jobs, &JobList::rowAppended, this, [this] { endInsertRows(); });
    connect(&m_jobs, &JobList::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(&m_jobs, &JobList::rowRemoved, this, [this] { endRemoveRows(); });
    // Clearing resets the whole model instead of removing rows one by one.
    connect(&m_jobs, &JobList::rowsAboutToBeCleared, this, [this] { beginResetModel(); });
    connect(&m_jobs, &JobList::rowsCleared, this, [this] { endResetModel(); });
    // A changed row repaints all of its columns, 0 to ColumnCount - 1, for every role.
    connect(&m_jobs, &JobList::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); });
}

int JobListModel::rowCount(const QModelIndex &parent) const
{
    // The table has no child items: any valid parent gets zero rows and zero columns.
    return parent.isValid() ? 0 : m_jobs.rowCount();
}

int JobListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace
{
// A tool tip does not wrap plain text: long notes are broken at blanks.
QString wrapped(const QString &text, int width = 90)
{
    // A greedy wrap at single spaces: a word stays on the current line while line, blank and word
    // fit in width, and otherwise it starts a new line. At width 90, a line of 85 characters and a
    // 6-letter word give 85 + 1 + 6 = 92, so the break comes first. A word longer than width still
    // sits whole on its own line.
    QString result;
    qsizetype lineStart = 0;
    for (const QString &word : text.split(QLatin1Char(' '))) {
        // result.size() > lineStart means the current line already holds text, so the first word
        // of a line never causes a break and never gets a leading blank.
        if (result.size() > lineStart && result.size() - lineStart + 1 + word.size() > width) {
            result += QLatin1Char('\n');
            lineStart = result.size();
        } else if (result.size() > lineStart) {
            result += QLatin1Char(' ');
        }
        result += word;
    }
    return result;
}
} // namespace

QString JobListModel::failureText(const JobList &jobs, int row)
{
    // Out-of-range rows and rows that have not failed give an empty string, and data then shows no
    // failure tool tip.
    if (!jobs.isValidRow(row) || !jobs.isFailed(row))
        return QString();
    QStringList lines = jobs.encoderLines(row);
    // The exit code line is added after the encoder's lines, so it always ends the text.
    lines.append(QStringLiteral("Exit code %1").arg(jobs.exitCode(row)));
    return lines.join(QLatin1Char('\n'));
}

QVariant JobListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    // An invalid index or a row out of range answers every role with an empty QVariant.
    if (!index.isValid() || !m_jobs.isValidRow(row))
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == CaptionColumn)
            return m_jobs.caption(row);
        // Columns 1 to 4 become the job list's columns 0 to 3 by subtracting FirstCellColumn.
        return m_jobs.cell(row, JobList::Column(column - FirstCellColumn));
    case Qt::CheckStateRole:
        // While check boxes are off, no check state is given, so views draw no box.
        if (column == CaptionColumn && m_checkBoxes)
            return m_jobs.isChecked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    // StateRole and ProgressRole answer on any column, not only on the caption.
    case StateRole:
        return int(m_jobs.state(row));
    case ProgressRole:
        return m_jobs.progress(row);
    case Qt::ToolTipRole:
        // Only the Status column has a tool tip: the failure text first, else the notes of a Done
        // row, each note wrapped by itself and then joined by line breaks.
        if (column == FirstCellColumn + JobList::StatusColumn) {
            const QString why = failureText(m_jobs, row);
            if (!why.isEmpty())
                return why;
            // A converted row tells what the encoder noted on the way.
            if (m_jobs.state(row) == JobState::Done)
                if (QStringList notes = m_jobs.encoderNotes(row); !notes.isEmpty()) {
                    for (QString &note : notes)
                        note = wrapped(note);
                    return notes.join(QLatin1Char('\n'));
                }
        }
        return {};
    default:
        return {};
    }
}

void JobListModel::setCheckBoxes(bool on)
{
    // Setting the same value again emits nothing.
    if (on == m_checkBoxes)
        return;
    m_checkBoxes = on;
    // Only the caption column's check state changes, so only that column is announced for all
    // rows; an empty list sends no signal.
    if (rowCount() > 0)
        emit dataChanged(index(0, CaptionColumn), index(rowCount() - 1, CaptionColumn),
                         {Qt::CheckStateRole});
}

bool JobListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Writes are taken only for the check state of the caption column while check boxes are on;
    // anything else returns false and leaves the job list alone.
    if (!index.isValid() || !m_checkBoxes || index.column() != CaptionColumn || role != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked counts as checked, so a partially checked value clears the mark. No
    // dataChanged is emitted here; the rowChanged connection is this model's only way to announce
    // the change.
    m_jobs.setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags JobListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == CaptionColumn && m_checkBoxes)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text is served; vertical headers and other roles get an empty
    // QVariant.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_headers.size())
        return {};
    return m_headers[section];
}

bool JobListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                 int role)
{
    // EditRole and DisplayRole set the same text, because each section keeps one string.
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) ||
        section < 0 || section >= m_headers.size())
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}
