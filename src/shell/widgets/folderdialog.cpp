/*
 * Shows a fixed-size tree of places and folders, lets the user pick one, and hands the choice to a
 * callback once the dialog has closed. ShowFolderDialog stores the caption, file patterns and
 * callback, then opens the dialog window-modally. Each show the program asks for rebuilds the
 * model from the stored patterns and reselects the folder chosen before. OK accepts only when a
 * row is selected. done clears the result on any other ending, drops the patterns and runs the
 * callback once.
 */
#include "shell/widgets/folderdialog.h"

#include "shell/widgets/dialogplacement.h"
#include "shell/widgets/foldertreemodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

FolderDialog::FolderDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Tfm_dir"));
    setWindowTitle(QStringLiteral("Output Directory"));

    // The model gets the default places here so the tree is filled from the start; rebuildTree
    // replaces them on every show.
    m_model = new FolderTreeModel(this);
    m_model->setPlaces(FolderTreeModel::defaultPlaces());

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("ShellTreeView1"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);
    m_tree->setContextMenuPolicy(Qt::NoContextMenu);

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("btn_ok"));
    // Enter in the tree presses OK, which still does nothing until a row is selected.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btn_cancel"));
    connect(m_ok, &QPushButton::clicked, this, &FolderDialog::btn_okClick);
    connect(m_cancel, &QPushButton::clicked, this, &FolderDialog::btn_cancelClick);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(m_tree);
    layout->addLayout(buttons);

    setFixedSize(287, 248);
}

void FolderDialog::ShowFolderDialog(const QString &caption, const QStringList &filePatterns,
                                    std::function<void(const QString &chosen)> then)
{
    // A second call while the dialog is open would replace the pending callback, so it is ignored
    // and the first caller keeps its callback.
    if (isVisible())
        return;
    setWindowTitle(caption);
    m_filePatterns = filePatterns;
    m_then = std::move(then);
    // open() returns at once; the chosen folder arrives later through done(), not through a return
    // value.
    open();
}

bool FolderDialog::selectPath(const QString &path)
{
    const QModelIndex index = m_model->indexOf(path);
    if (!index.isValid())
        return false;
    // Every ancestor is expanded, from the row's parent up to its top-level place, so the row is
    // visible before it is scrolled to.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        m_tree->expand(up);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    return true;
}

QString FolderDialog::selectedPath() const
{
    const QModelIndexList rows = m_tree->selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : m_model->pathOf(rows.first());
}

void FolderDialog::btn_okClick()
{
    // With no selected row the result is empty and the dialog stays open.
    m_result = selectedPath();
    if (!m_result.isEmpty())
        accept();
}

void FolderDialog::btn_cancelClick()
{
    reject();
}

void FolderDialog::done(int result)
{
    if (result != QDialog::Accepted)
        m_result.clear();
    QDialog::done(result);
    m_filePatterns.clear();
    // std::exchange empties m_then before the call, so each callback runs at most once. A callback
    // that calls ShowFolderDialog again, with the dialog already hidden, keeps its new callback.
    if (const std::function<void(const QString &)> then = std::exchange(m_then, {}))
        then(m_result);
}

void FolderDialog::rebuildTree()
{
    // Folders and media come and go while the dialog sits hidden: list them afresh,
    // back at the folder that was selected last time.
    const QString selected = selectedPath();
    // Patterns go in before setPlaces because the model applies them only to folders listed after
    // that.
    m_model->setFilePatterns(m_filePatterns);
    m_model->setPlaces(FolderTreeModel::defaultPlaces());
    if (!selected.isEmpty())
        selectPath(selected);
}

void FolderDialog::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, not from open(), so only a show the
    // program asks for rebuilds the tree and recentres the dialog.
    if (!event->spontaneous()) {
        rebuildTree();
        centreOnOwner(*this);
    }
    QDialog::showEvent(event);
}
