/*
 * A frameless modal dialog for trimming DVD titles. It holds a checkable list of rows and a black
 * preview panel laid over the skin's face, and it implements TrimmerList over that list. Other
 * code hooks in through its std::function members. onShown and onClosing bracket the window's
 * life, onRowClick reports clicks on the list, and previewInPanel with stopPreview hold back the
 * close until the player has released the panel. Each hook may be left empty.
 */
#include "shell/widgets/dvdcutterwindow.h"

#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>

DvdCutterWindow::DvdCutterWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfm_dvdcutter"));
    setWindowTitle(QStringLiteral("Cut"));
    // The skin draws the title strip and the close button.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lv"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {QStringLiteral("Title"), QStringLiteral("Begin Time"), QStringLiteral("End Time")});
    m_list->setColumnWidth(0, 120);
    m_list->setColumnWidth(1, 90);
    m_list->setColumnWidth(2, 90);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #dde1e7; "
                                         "border-bottom: 1px solid #dde1e7; }"));
    m_list->setGeometry(16, 404, 488, 140);
    // The click hook gets no item; the receiver asks selectedRow().
    connect(m_list, &QTreeWidget::itemClicked, this, [this] {
        if (onRowClick)
            onRowClick();
    });

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pl_play"));
    m_panel->setAutoFillBackground(true);
    QPalette black = m_panel->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_panel->setPalette(black);
    // Built-in places, used until placeControls applies the layout file's places.
    m_panel->setGeometry(16, 44, 488, 240);
    // Hidden until the code that runs the preview shows it.
    m_panel->hide();
}

void DvdCutterWindow::placeControls(const QRect &panel, const QRect &list)
{
    m_panel->setGeometry(panel);
    m_list->setGeometry(list);
}

void DvdCutterWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Above the skin's face, which is created when the form is given.
    m_list->raise();
    m_panel->raise();
    // Where the window system lets a program place its windows (X11); on Wayland the
    // compositor places it.
    if (parentWidget())
        move(parentWidget()->x() + 10, parentWidget()->y() + 80);
    if (onShown)
        onShown();
}

// While previewInPanel reports true, the method asks the preview to stop and tries again 10 ms
// later. stopPreview is therefore called on every retry. onClosing runs only once, on the pass
// that really closes the window.
void DvdCutterWindow::done(int result)
{
    // The player still draws into the panel's surface: the window goes once the preview has
    // ended and let go of it.
    if (previewInPanel && previewInPanel()) {
        if (stopPreview)
            stopPreview();
        QTimer::singleShot(10, this, [this, result] { done(result); });
        return;
    }
    if (onClosing)
        onClosing();
    QDialog::done(result);
}

void DvdCutterWindow::clearRows()
{
    m_list->clear();
}

void DvdCutterWindow::addRow(const QString &caption, const QString &begin, const QString &end)
{
    auto *item = new QTreeWidgetItem(m_list, {caption, begin, end});
    // Each new row starts checked in its first column.
    item->setCheckState(0, Qt::Checked);
}

void DvdCutterWindow::setBeginText(int row, const QString &text)
{
    // A row that is out of range is ignored, because topLevelItem returns null for it.
    if (QTreeWidgetItem *item = m_list->topLevelItem(row))
        item->setText(1, text);
}

void DvdCutterWindow::setEndText(int row, const QString &text)
{
    if (QTreeWidgetItem *item = m_list->topLevelItem(row))
        item->setText(2, text);
}

int DvdCutterWindow::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    // With several rows selected, only the first item that selectedItems() returns counts. The
    // method returns -1 when nothing is selected.
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.front());
}

void DvdCutterWindow::selectRow(int row)
{
    // The selection is replaced, not added to. An out-of-range row leaves it as it was.
    if (QTreeWidgetItem *item = m_list->topLevelItem(row)) {
        m_list->clearSelection();
        item->setSelected(true);
        m_list->setCurrentItem(item);
    }
}
