/*
 * Brings DVD titles into the job list from a chosen or dropped folder, a disc image, or single
 * .ifo files. Each entry point first passes refused(), which blocks while a disc drive is awaited,
 * a conversion runs or the preview plays. addDvdFolder empties the list and the DVD tables, then
 * reads at once or, for a folder on an optical drive, after waitForDrive answers, with m_waiting
 * set meanwhile. Every information file found is appended to tables.ifoFiles and handed to the
 * listing, which makes the rows; then every row is ticked and the longest selected. Callbacks hold
 * a weak_ptr to m_alive, so one arriving after this object is gone does nothing.
 */
#include "dvd/dvddiscovery.h"

#include "core/commandstates.h"
#include "core/fileimporter.h"
#include "core/joblist.h"
#include "core/messageboxes.h"
#include "core/textlookup.h"
#include "dvd/dvdtables.h"
#include "dvd/ifoinfo.h"
#include "dvd/titlelisting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

DvdDiscovery::DvdDiscovery(Context context) : m_c(std::move(context)) {}

// Checks run in a fixed order: a pending drive wait refuses silently, while a running conversion
// or playing preview refuses with a warning. An unset callback counts as not busy.
bool DvdDiscovery::refused()
{
    if (m_waiting)
        return true; // the disc drive's answer is still awaited
    if (m_c.converting && m_c.converting()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(26));
        return true;
    }
    if (m_c.previewPlaying && m_c.previewPlaying()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(27));
        return true;
    }
    return false;
}

void DvdDiscovery::addDvd()
{
    if (refused())
        return;
    std::weak_ptr<bool> alive = m_alive;
    // An empty folder means the dialog was cancelled, so nothing is read.
    m_c.dialogs.chooseDvd(m_c.texts.LoadInterfaceString(32), [this, alive](const QString &folder) {
        if (alive.lock() && !folder.isEmpty())
            addDvdFolder(folder);
    });
}

void DvdDiscovery::addDvdFolder(const QString &folder)
{
    if (m_waiting)
        return;
    // The list and tables are emptied before any wait, so no rows from the last source stay on
    // show while the drive spins up.
    m_c.jobs.clearRows();
    if (m_c.showJobList)
        m_c.showJobList();
    resetDvdTables(m_c.tables, m_c.jobs.convertInfos());
    // The wait is taken only when both callbacks are set and the folder is on an optical drive;
    // otherwise the folder is read at once.
    if (m_c.onOpticalDrive && m_c.onOpticalDrive(folder) && m_c.waitForDrive) {
        m_waiting = true;
        if (m_c.setListEnabled)
            m_c.setListEnabled(false);
        std::weak_ptr<bool> alive = m_alive;
        m_c.waitForDrive(folder, [this, alive, folder] {
            if (!alive.lock())
                return;
            m_waiting = false;
            if (m_c.setListEnabled)
                m_c.setListEnabled(true);
            readDvdFolder(folder);
        });
        return;
    }
    readDvdFolder(folder);
}

void DvdDiscovery::readDvdFolder(const QString &folder)
{
    // A path naming a file rather than a folder is read as a disc image.
    const bool image = QFileInfo(folder).isFile();
    if (!(image ? findImageIfoFiles(folder) : findIfoFiles(folder))) {
        m_c.boxes.information(m_c.texts.LoadInterfaceString(33));
        return;
    }
    // Files may be found yet give no rows; then nothing is ticked and no message is shown.
    if (!m_c.jobs.isEmpty()) {
        tickAllAndSelectLongest();
        m_c.commands.UpdateCommandStates();
    }
}

void DvdDiscovery::tickAllAndSelectLongest()
{
    const int rows = m_c.jobs.rowCount();
    // The tick table is rebuilt with one true entry per row, so it matches the ticks set below.
    m_c.tables.current() = std::vector<bool>(size_t(rows), true);
    for (int row = 0; row < rows; ++row)
        m_c.jobs.setChecked(row, true);
    const int longest = longestRow(m_c.jobs.convertInfos(), rows);
    // Only a result that is a real row index is selected.
    if (longest < rows)
        m_c.jobs.selectOnly(longest);
    if (m_c.lvClick)
        m_c.lvClick();
}

bool DvdDiscovery::findIfoFiles(const QString &folder)
{
    if (m_c.setListEnabled)
        m_c.setListEnabled(false);
    bool found = false;
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QFileInfoList entries = QDir(base).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const QString lower = name.toLower();
        // The match ignores case; VIDEO_TS.IFO is skipped because it describes menus, not titles.
        if (lower.endsWith(QLatin1String(".ifo")) && !entry.isDir()) {
            if (lower == QLatin1String("video_ts.ifo"))
                continue; // the disc's menus, not titles
            TIFOSelint record;
            record.ifoPath = base + name;
            m_c.tables.ifoFiles.push_back(record);
            m_c.listing.readIfo(base + name);
            found = true;
            continue;
        }
        // Only a subfolder named video_ts in any case is searched. When it yields files the loop
        // stops, so entries sorted after it are not scanned.
        if (entry.isDir() && lower == QLatin1String("video_ts")) {
            if (findIfoFiles(base + name)) {
                found = true;
                break;
            }
        }
    }
    if (m_c.setListEnabled)
        m_c.setListEnabled(true);
    return found;
}

QStringList DvdDiscovery::ifoFilesInImage(const QString &image)
{
    QStringList files;
    const int titleSets = dvdTitleSetCount(QFile::encodeName(image).constData());
    // File names carry two digits, so at most 99 title sets are listed; for example, n = 3 gives
    // <image>/VIDEO_TS/VTS_03_0.IFO.
    for (int n = 1; n <= titleSets && n <= 99; ++n)
        files << image + QStringLiteral("/VIDEO_TS/VTS_") +
                     QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) +
                     QStringLiteral("_0.IFO");
    return files;
}

bool DvdDiscovery::findImageIfoFiles(const QString &image)
{
    if (m_c.setListEnabled)
        m_c.setListEnabled(false);
    const QStringList files = ifoFilesInImage(image);
    for (const QString &file : files) {
        TIFOSelint record;
        record.ifoPath = file;
        m_c.tables.ifoFiles.push_back(record);
        m_c.listing.readIfo(file);
    }
    if (m_c.setListEnabled)
        m_c.setListEnabled(true);
    return !files.isEmpty();
}

void DvdDiscovery::addIfo()
{
    if (refused())
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_c.dialogs.chooseIfoFiles([this, alive](const QStringList &files) {
        if (!alive.lock())
            return;
        // A cancelled dialog still refreshes the command states.
        if (files.isEmpty()) {
            m_c.commands.UpdateCommandStates();
            return;
        }
        addIfoFiles(files);
    });
}

void DvdDiscovery::addDroppedPaths(const QStringList &paths)
{
    if (refused())
        return;
    QStringList ifos;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // The first folder or .iso ends the drop at once; any other paths, including .ifo files
        // already collected, are dropped.
        if (info.isDir() ||
            (info.isFile() && path.endsWith(QLatin1String(".iso"), Qt::CaseInsensitive))) {
            addDvdFolder(path);
            return;
        }
        if (path.endsWith(QLatin1String(".ifo"), Qt::CaseInsensitive))
            ifos << path;
    }
    if (ifos.isEmpty()) {
        m_c.boxes.information(
            m_c.texts.LookUpText(QStringLiteral("MessageDlg"), QStringLiteral("Drop DVD"),
                                 QStringLiteral("Only a DVD folder (VIDEO_TS), a DVD image "
                                                "(.iso) or IFO files can be added here.")));
        return;
    }
    addIfoFiles(ifos);
}

void DvdDiscovery::addIfoFiles(const QStringList &files)
{
    // New files start a fresh list only when it is empty; otherwise their rows are added to the
    // rows already there.
    if (m_c.jobs.isEmpty()) {
        m_c.jobs.clearRows();
        resetDvdTables(m_c.tables, m_c.jobs.convertInfos());
        if (m_c.showJobList)
            m_c.showJobList();
    }
    for (const QString &file : files) {
        TIFOSelint record;
        record.ifoPath = file;
        m_c.tables.ifoFiles.push_back(record);
        m_c.listing.readIfo(file);
        // If a file still leaves the list empty, the user is told and the remaining files are not
        // read. Ticking after each file means the final selection is the longest of all rows.
        if (m_c.jobs.isEmpty()) {
            m_c.boxes.information(m_c.texts.LoadInterfaceString(34));
            return;
        }
        tickAllAndSelectLongest();
    }
    m_c.commands.UpdateCommandStates();
}

bool DvdDiscovery::isOnOpticalDrive(const QString &path, const QString &mountInfo)
{
    QString text = mountInfo;
    if (text.isEmpty()) {
        QFile f(QStringLiteral("/proc/self/mountinfo"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        text = QString::fromLocal8Bit(f.readAll());
    }
    const QString target = QFileInfo(path).absoluteFilePath();
    QString bestMount, bestDevice;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "id parent major:minor root mountpoint options ... - fstype source superoptions"
        const QStringList f = line.split(QLatin1Char(' '));
        const int dash = f.indexOf(QStringLiteral("-"));
        // Lines too short, or lacking the "-" separator and two fields after it, are skipped; the
        // field two past the dash is the mount source.
        if (f.size() < 5 || dash < 0 || dash + 2 >= f.size())
            continue;
        QString mount = f.at(4);
        // mountinfo writes a space in a path as \040.
        mount.replace(QLatin1String("\\040"), QLatin1String(" "));
        const bool inside =
            target == mount ||
            target.startsWith(mount.endsWith(QLatin1Char('/')) ? mount : mount + QLatin1Char('/'));
        // The longest mount containing the target wins; for /media/disc/VIDEO_TS with mounts / and
        // /media/disc, /media/disc is taken. On equal length, the later line wins.
        if (inside && mount.size() >= bestMount.size()) {
            bestMount = mount;
            bestDevice = f.at(dash + 2);
        }
    }
    // Resolving links lets /dev/cdrom, a link to /dev/sr0, match too; a device that cannot be
    // resolved is compared as written.
    const QString device = QFileInfo(bestDevice).canonicalFilePath().isEmpty()
                               ? bestDevice
                               : QFileInfo(bestDevice).canonicalFilePath();
    return device.startsWith(QLatin1String("/dev/sr")) ||
           device.startsWith(QLatin1String("/dev/scd")) ||
           bestDevice.startsWith(QLatin1String("/dev/cdrom")) ||
           bestDevice.startsWith(QLatin1String("/dev/dvd"));
}

void DvdDiscovery::waitUntilReadable(const QString &folder, std::function<void()> then)
{
    // A read that fails ends the wait like a success: the search then finds nothing.
    std::thread([folder, then = std::move(then)] {
        // The listing only forces the drive to answer, so its result is discarded. The callback is
        // queued to the application object's thread, and without an application it is never
        // called.
        QDir(folder).entryList();
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, then, Qt::QueuedConnection);
    }).detach();
}
