#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class FolderTreeModel;
class QPushButton;
class QTreeView;

// The folder dialog `Tfm_dir`, shared by every command that asks for a folder. It
// lives for the whole run; its result, the chosen folder, stays set between uses.
class FolderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FolderDialog(QWidget *parent = nullptr);

    // Sets the caption and opens the dialog, modal, and returns; its result reaches
    // `then` once it has closed. With patterns, the files that match them are listed
    // beside the folders: a folder or such a file is the result. While the dialog is
    // open, a second call does nothing.
    void ShowFolderDialog(const QString &caption, const QStringList &filePatterns,
                          std::function<void(const QString &chosen)> then);

    // The folder chosen with OK; empty when the dialog was cancelled, by Cancel, Escape or
    // the close box alike.
    QString result() const { return m_result; }

    // Every ending but OK is a cancel.
    void done(int result) override;

    // Opens the tree down to the folder and selects it; false when the tree does not
    // hold it (a file, a hidden folder, no such folder).
    bool selectPath(const QString &path);
    QString selectedPath() const;

    QTreeView *tree() const { return m_tree; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btn_okClick();
    void btn_cancelClick();
    void rebuildTree();

    FolderTreeModel *m_model = nullptr;
    QTreeView *m_tree = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_result;
    QStringList m_filePatterns;
    std::function<void(const QString &chosen)> m_then;
};
