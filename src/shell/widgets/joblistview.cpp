/*
 * Shows the job list as a tree view where several rows can be selected, with a bold status column
 * and a progress fill. It accepts local files dropped from outside and offers a line edit for
 * renaming a row over its caption cell. The selection lives in two places, the view's selection
 * model and JobList, and m_syncing stops each side's update from echoing back to the other.
 * Rename1Click places and shows the line edit. edt_titExit, reached on focus loss or Return/Enter,
 * hides it and writes the caption into JobList.
 */
#include "shell/widgets/joblistview.h"

#include "core/joblist.h"
#include "shell/joblistmodel.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>

namespace
{

// The Status cell is what people look for while a list converts: bold, and in the
// danger colour when the row failed (its tool tip then holds the reason).
class StatusDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A converting row's cell fills as it goes, under its "12.34%".
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const auto state = JobState(index.data(JobListModel::StateRole).toInt());
        const double percent = index.data(JobListModel::ProgressRole).toDouble();
        // Only running or paused rows with progress above zero get a bar, and the base paint then
        // draws the text on top of it.
        if ((state == JobState::Running || state == JobState::Paused) && percent > 0) {
            QRect bar = option.rect.adjusted(2, 3, -2, -3);
            // The width scales with the percent, capped at 100: a 200-pixel cell inset to 196 at
            // 37.5% gives int(73.5) = 73 pixels.
            bar.setWidth(int(bar.width() * std::min(percent, 100.0) / 100.0));
            QColor fill = option.palette.color(QPalette::Highlight);
            // Paused rows get a fainter fill than running ones.
            fill.setAlpha(state == JobState::Paused ? 40 : 70);
            // save and restore keep the pen, brush and render hint from reaching the base paint.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(bar, 3, 3);
            painter->restore();
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setBold(true);
        // A non-empty tool tip marks a failed row. Selected rows keep the selection's text colour
        // against the highlight.
        if (!index.data(Qt::ToolTipRole).toString().isEmpty() &&
            !(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text, QColor(0xc0, 0x39, 0x2b));
    }
};

} // namespace

JobListView::JobListView(JobList &jobs, QWidget *parent)
    : QTreeView(parent), m_jobs(jobs), m_model(new JobListModel(jobs, this))
{
    setObjectName(QStringLiteral("lv"));
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    // The five columns fit the list's width: no sideways scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The first four columns get fixed widths, and the last one stretches to the view's width.
    setColumnWidth(JobListModel::CaptionColumn, 136);
    setColumnWidth(1, 104);
    setColumnWidth(2, 66);
    setColumnWidth(3, 90);
    setAlternatingRowColors(true);
    // The delegate goes on the model column that holds JobList's status cell, offset by the
    // model's first cell column.
    setItemDelegateForColumn(JobListModel::FirstCellColumn + JobList::StatusColumn,
                             new StatusDelegate(this));
    // Rows get their check boxes from the skin layout.
    m_model->setCheckBoxes(false);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &JobListView::selectionFromView);
    connect(&m_jobs, &JobList::selectionChanged, this, &JobListView::selectionFromJobs);
    // A row appended already selected shows its selection too.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                // m_syncing stops selectionFromView from writing each of these selections back
                // into JobList.
                for (int row = first; row <= last; ++row) {
                    if (!m_jobs.isSelected(row))
                        continue;
                    m_syncing = true;
                    selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::Select |
                                                                         QItemSelectionModel::Rows);
                    m_syncing = false;
                }
            });
    // The view takes over JobList's current selection at construction.
    selectionFromJobs();

    // Files dropped from a file manager join the list; rows are not dragged.
    setAcceptDrops(true);
    // With DropOnly and accepted drops, the view takes drops but never starts a drag.
    setDragDropMode(QAbstractItemView::DropOnly);

    // The edit is a child of the viewport, so its geometry uses the same coordinates as
    // visualRect.
    m_rename = new QLineEdit(viewport());
    m_rename->setObjectName(QStringLiteral("edt_tit"));
    m_rename->hide();
    m_rename->installEventFilter(this);
}

// Non-local URLs are left out, and null data gives an empty list.
QStringList JobListView::localPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

void JobListView::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag that carries no local file is refused here, so the view offers no drop for it.
    if (localPaths(event->mimeData()).isEmpty())
        return event->ignore();
    // CopyAction: the files stay where they are.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void JobListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (localPaths(event->mimeData()).isEmpty())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void JobListView::dropEvent(QDropEvent *event)
{
    const QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The view adds nothing itself; whoever listens to pathsDropped adds the files.
    emit pathsDropped(paths);
}

void JobListView::Rename1Click()
{
    if (!m_jobs.anySelected())
        return;
    const QModelIndex focused = currentIndex();
    if (!focused.isValid()) {
        // The first press only gives the selected row the focus.
        selectionModel()->setCurrentIndex(m_model->index(m_jobs.firstSelected(), 0),
                                          QItemSelectionModel::NoUpdate);
        return;
    }
    // The selected row is the one renamed: the focus may have stayed on another row (a
    // click on a check box, a row selected by the program).
    int row = focused.row();
    if (!m_jobs.isSelected(row)) {
        row = m_jobs.firstSelected();
        selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
    }
    const QRect r = visualRect(m_model->index(row, 0));
    // The edit covers the row's caption column from one pixel above it and is at least 18 pixels
    // tall: a 16-pixel row gives 16 + 2 = 18.
    m_rename->setGeometry(0, r.top() - 1, columnWidth(0), std::max(18, r.height() + 2));
    m_rename->setText(m_jobs.caption(row));
    // The row is kept so edt_titExit writes to it, and it is checked there in case the list has
    // changed since.
    m_renamedRow = row;
    m_rename->show();
    m_rename->setFocus();
    m_rename->selectAll();
}

void JobListView::edt_titExit()
{
    // hide() on the focused edit sends a FocusOut that comes back here, and m_committing stops
    // that second pass.
    if (m_rename->isHidden() || m_committing)
        return;
    m_committing = true;
    m_rename->hide();
    m_committing = false;
    const QString text = m_rename->text();
    // An emptied edit leaves the old caption unchanged.
    if (!text.isEmpty() && m_jobs.isValidRow(m_renamedRow))
        m_jobs.setCaption(m_renamedRow, text);
    // Focus returns to the list so keyboard use carries on there.
    setFocus();
}

bool JobListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rename) {
        if (event->type() == QEvent::FocusOut)
            edt_titExit();
        else if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                edt_titExit();
        }
    }
    // Events are always passed on, so the edit still handles its own keys and focus changes.
    return QTreeView::eventFilter(watched, event);
}

void JobListView::setColumnCaption(int column, const QString &caption)
{
    m_model->setHeaderData(column, Qt::Horizontal, caption);
}

void JobListView::selectionFromView()
{
    if (m_syncing)
        return;
    m_syncing = true;
    QItemSelectionModel *selection = selectionModel();
    // Every row is written, not just the ones that changed, so JobList ends up exactly as the view
    // shows it.
    for (int row = 0; row < m_jobs.rowCount(); ++row)
        m_jobs.setSelected(row, selection->isRowSelected(row, QModelIndex()));
    m_syncing = false;
}

void JobListView::selectionFromJobs()
{
    if (m_syncing)
        return;
    QItemSelection wanted;
    for (int row = 0; row < m_jobs.rowCount(); ++row) {
        if (m_jobs.isSelected(row))
            wanted.select(m_model->index(row, 0),
                          m_model->index(row, JobListModel::ColumnCount - 1));
    }
    m_syncing = true;
    // ClearAndSelect replaces the whole view selection in a single step.
    selectionModel()->select(wanted, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void JobListView::setCheckBoxes(bool on)
{
    m_model->setCheckBoxes(on);
}
