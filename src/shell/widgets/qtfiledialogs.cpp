/*
 * Opens Qt file dialogs, or the program's FolderDialog when one is set, without blocking, and
 * passes the choice to a callback. Each Qt dialog lives on the heap, deletes itself on close and
 * reports through its finished signal. m_open is a QPointer to the dialog on screen, so it turns
 * null once that dialog is destroyed and the next one can open. Each accepted choice updates
 * m_lastFolder, where the next Qt dialog starts.
 */
#include "shell/widgets/qtfiledialogs.h"

#include "shell/widgets/folderdialog.h"

#include <QFileDialog>
#include <QFileInfo>

// Example: "*.webm;*.mkv;" becomes "*.webm *.mkv *.WEBM *.MKV", and the entry reads "WebM and
// Matroska Format(*.webm;*.mkv;) (*.webm *.mkv *.WEBM *.MKV)".
QStringList QtFileDialogs::nameFilters()
{
    const std::pair<const char *, const char *> filters[] = {
        {"All Support Format",
         "*.avi;*.mpg;*.mpeg;*.wmv;*.asf;*.asx;*.mov;*.dat;*.qt;*.vob;*.3gp;*.3g2;*.mp4;*.m4v;"
         "*.rm;*.rmvb;*.ram;*.mkv;*.flv;*.mjpg;*.mjpeg;*.ts;*.m2ts;*.h264;*.xwmv;*.yuv;"
         "*.webm;*.mts;*.ogv;*.mxf;*.y4m;"},
        {"WebM and Matroska Format(*.webm;*.mkv;)", "*.webm;*.mkv;"},
        {"MPEG-TS Format(*.ts;*.m2ts;*.mts;)", "*.ts;*.m2ts;*.mts;"},
        {"WMV Format(*.wmv;*.asf;*.asx;)", "*.wmv;*.asf;*.asx;"},
        {"MPEG Format(*.mpg;*.mpeg;)", "*.mpg;*.mpeg;"},
        {"AVI Format(*.avi;)", "*.avi;"},
        {"Quick Time Format(*.qt;*.mov;)", "*.qt;*.mov;"},
        {"VCD Format(*.dat;)", "*.dat;"},
        {"MP4 Format(*.mp4;*.m4v;*.m4a)", "*.mp4;*.m4v;*.m4a;"},
        {"DVD Format(*.vob)", "*.vob;"},
        {"3GP Format(*.3gp)", "*.3gp;"},
        {"RM Format(*.rm;*.rmvb;*.ram;)", "*.rm;*.rmvb;*.ram;"},
        {"FLV Format(*.flv;)", "*.flv;"},
        {"All File(*.*)", "*"},
    };
    QStringList out;
    for (const auto &[label, patterns] : filters) {
        QString list = QString::fromLatin1(patterns);
        list.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Linux file names are case-sensitive: offer the upper-case spelling too.
        QString both = list.trimmed();
        // A lone "*" already matches everything, so "All File" gets no upper-case copy.
        if (both != QLatin1String("*"))
            both += QLatin1Char(' ') +
                    list.trimmed().toUpper().replace(QLatin1String("*."), QLatin1String("*."));
        out << QString::fromLatin1(label) + QStringLiteral(" (") + both + QLatin1Char(')');
    }
    return out;
}

void QtFileDialogs::chooseExisting(const QString &name, const QStringList &filters, Files then)
{
    // One at a time: a second command while the dialog is up finds it there.
    if (m_open)
        return;
    auto *dialog = new QFileDialog(m_parent, QString(), m_lastFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(name);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // Keeps the dialog's own filter flags and adds hidden files to the listing.
    dialog->setFilter(dialog->filter() | QDir::Hidden);
    dialog->setNameFilters(filters);
    dialog->setSizeGripEnabled(true);
    m_open = dialog;
    // The dialog is the connection's context, so the handler is dropped along with it. On cancel,
    // then still runs, but with an empty list, and m_lastFolder stays as it was.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [this, dialog, then = std::move(then)](int result) {
                         QStringList files;
                         if (result == QDialog::Accepted)
                             files = dialog->selectedFiles();
                         if (!files.isEmpty())
                             m_lastFolder = QFileInfo(files.first()).absolutePath();
                         then(files);
                     });
    dialog->open();
}

void QtFileDialogs::chooseFiles(Files then)
{
    chooseExisting(QStringLiteral("OpenDialog1"), nameFilters(), std::move(then));
}

void QtFileDialogs::chooseIfoFiles(Files then)
{
    chooseExisting(QStringLiteral("OpenDialog2"), {QStringLiteral("IFO Files(*.ifo *.IFO)")},
                   std::move(then));
}

void QtFileDialogs::chooseDvd(const QString &caption, Folder then)
{
    // Without a FolderDialog this falls back to a plain directory dialog, where .iso files cannot
    // be chosen.
    if (!m_folderDialog) {
        chooseFolder(caption, std::move(then));
        return;
    }
    m_folderDialog->ShowFolderDialog(
        caption, {QStringLiteral("*.iso"), QStringLiteral("*.ISO")},
        [this, then = std::move(then)](const QString &chosen) {
            if (!chosen.isEmpty())
                m_lastFolder = QFileInfo(chosen).isDir() ? chosen : QFileInfo(chosen).absolutePath();
            then(chosen);
        });
}

void QtFileDialogs::chooseFolder(const QString &caption, Folder then)
{
    const auto taken = [this, then = std::move(then)](const QString &folder) {
        if (!folder.isEmpty())
            m_lastFolder = folder;
        then(folder);
    };
    if (m_folderDialog) {
        m_folderDialog->ShowFolderDialog(caption, {}, taken);
        return;
    }
    // While a Qt dialog is up, this returns without ever calling then.
    if (m_open)
        return;
    auto *dialog = new QFileDialog(m_parent, caption, m_lastFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    m_open = dialog;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, taken](int result) {
        // Rejecting the dialog, or accepting it with nothing selected, passes an empty string.
        taken(result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()
                  ? dialog->selectedFiles().first()
                  : QString());
    });
    dialog->open();
}
