#pragma once

#include "core/fileimporter.h"

#include <QPointer>
#include <QWidget>

class FolderDialog;

// The file dialog for Add Files (several files, the video format filters) and the
// program's folder dialog for Add Folder and the output folder.
class QtFileDialogs : public FileDialogs
{
public:
    explicit QtFileDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    // Folders are chosen in the program's own folder dialog.
    void setFolderDialog(FolderDialog *dialog) { m_folderDialog = dialog; }

    void chooseFiles(Files then) override;
    void chooseFolder(const QString &caption, Folder then) override;
    void chooseDvd(const QString &caption, Folder then) override;
    void chooseIfoFiles(Files then) override;

    // "All Support Format (*.avi *.mpg ...)" and the rest, in order.
    static QStringList nameFilters();

private:
    // Several existing files; the folder of the first is where the next dialog opens.
    void chooseExisting(const QString &name, const QStringList &filters, Files then);

    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_open; // the file dialog on screen
    FolderDialog *m_folderDialog = nullptr;
    QString m_lastFolder;
};
