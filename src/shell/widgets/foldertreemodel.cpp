/*
 * Builds a folder tree on QStandardItemModel that is read from disk only as it is needed. The
 * top-level rows are the places, and each folder's children are read the first time the view
 * fetches them. Every item keeps its cleaned absolute path under PathRole. A private role marks
 * items already listed, so hasChildren, canFetchMore and fetchMore agree on which folders still
 * need reading. indexOf walks down from the longest matching place by display name and fetches
 * each level on the way, so a path can be selected before the user has opened anything.
 */
#include "shell/widgets/foldertreemodel.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace
{

// This private role sits just past PathRole. It is true once an item's children have been read,
// and it is always true for file rows, which have no children.
constexpr int ListedRole = FolderTreeModel::PathRole + 1;

QString cleanAbsolute(const QString &path)
{
    // absoluteFilePath resolves a relative path against the working directory, and cleanPath
    // removes "." and ".." parts and trailing slashes, so "/home/u/../u/" and "/home/u" come out
    // equal.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QStandardItem *folderItem(const QString &text, const QString &path, const QIcon &icon)
{
    auto *item = new QStandardItem(icon, text);
    item->setData(path, FolderTreeModel::PathRole);
    // Items are enabled and selectable but not editable, and they carry no check state.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

FolderTreeModel::FolderTreeModel(QObject *parent) : QStandardItemModel(parent)
{
    setColumnCount(1);
}

QStringList FolderTreeModel::defaultPlaces()
{
    QStringList places{cleanAbsolute(QDir::homePath())};
    // USER names this user's folder under /run/media; when it is unset, the last part of the home
    // folder's path is used instead.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QDir::home().dirName();
    const QString runMedia = QStringLiteral("/run/media/") + user + QLatin1Char('/');
    QStringList media;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Only volumes that are valid, ready and mounted under /media/ or this user's /run/media/
        // folder count as media.
        if (volume.isValid() && volume.isReady() &&
            (root.startsWith(QLatin1String("/media/")) || root.startsWith(runMedia)))
            media << root;
    }
    media.sort();
    places << media << QStringLiteral("/");
    // removeDuplicates keeps the first of any equal strings, so the home folder stays at the top.
    places.removeDuplicates();
    return places;
}

void FolderTreeModel::setFilePatterns(const QStringList &patterns)
{
    m_filePatterns = patterns;
}

void FolderTreeModel::setPlaces(const QStringList &places)
{
    // clear() also resets the column count, so it is set again. Every earlier listing and its
    // ListedRole marks go with the old items.
    clear();
    setColumnCount(1);
    m_places.clear();
    const QFileIconProvider icons;
    for (const QString &place : places) {
        const QString path = cleanAbsolute(place);
        // Skipped are empty paths, places that clean to one already added, and paths that are not
        // existing folders at the time of the call.
        if (path.isEmpty() || m_places.contains(path) || !QFileInfo(path).isDir())
            continue;
        m_places << path;
        QIcon icon = icons.icon(QFileIconProvider::Folder);
        if (path == QLatin1String("/"))
            icon = icons.icon(QFileIconProvider::Computer);
        else if (path.startsWith(QLatin1String("/media/")) ||
                 path.startsWith(QLatin1String("/run/media/")))
            icon = icons.icon(QFileIconProvider::Drive);
        // The row shows the path with native separators, while PathRole keeps the cleaned form
        // that indexOf compares against.
        appendRow(folderItem(QDir::toNativeSeparators(path), path, icon));
    }
}

QString FolderTreeModel::pathOf(const QModelIndex &index) const
{
    return index.isValid() ? index.data(PathRole).toString() : QString();
}

bool FolderTreeModel::hasChildren(const QModelIndex &parent) const
{
    // Until a folder is opened it may have sub-folders: listing every folder just to
    // draw its expand mark would read the whole visible tree.
    if (canFetchMore(parent))
        return true;
    return QStandardItemModel::hasChildren(parent);
}

bool FolderTreeModel::canFetchMore(const QModelIndex &parent) const
{
    // The invisible root is never fetched, because its rows are the places set by setPlaces.
    return parent.isValid() && !parent.data(ListedRole).toBool();
}

void FolderTreeModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QStandardItem *item = itemFromIndex(parent);
    // Marked first: the rows inserted below make the view lay out the folder again.
    {
        // The blocker keeps this mark from reaching the view as a data change.
        const QSignalBlocker quiet(this);
        item->setData(true, ListedRole);
    }
    QDir dir(pathOf(parent));
    // Hidden folders are left out because QDir::Hidden is not in the filter.
    QDir::Filters filter = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (!m_filePatterns.isEmpty()) {
        // AllDirs keeps every folder; the patterns pick the files only.
        dir.setNameFilters(m_filePatterns);
        filter |= QDir::Files;
    }
    const QFileInfoList entries =
        dir.entryInfoList(filter, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware | QDir::DirsFirst);
    // An empty or unreadable folder stays marked as listed. It then loses its expand mark and is
    // not read again until setPlaces rebuilds the tree.
    if (entries.isEmpty())
        return;
    const QFileIconProvider icons;
    const QIcon folderIcon = icons.icon(QFileIconProvider::Folder);
    // File rows use the theme's "media-optical" icon when the theme has one, and the generic file
    // icon otherwise.
    const QIcon fileIcon = QIcon::fromTheme(QStringLiteral("media-optical"), icons.icon(QFileIconProvider::File));
    QList<QStandardItem *> children;
    children.reserve(entries.size());
    for (const QFileInfo &entry : entries) {
        const bool file = !entry.isDir();
        QStandardItem *child = folderItem(entry.fileName(), QDir::cleanPath(entry.absoluteFilePath()),
                                          file ? fileIcon : folderIcon);
        if (file)
            child->setData(true, ListedRole); // a leaf: nothing to open
        children << child;
    }
    // Appending every child at once sends one insertion for the folder instead of one per entry.
    item->appendRows(children);
}

QModelIndex FolderTreeModel::indexOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QString target = cleanAbsolute(path);
    // The deepest place first: the home folder rather than its way down from "/".
    QList<int> order;
    for (int i = 0; i < m_places.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_places[a].size() > m_places[b].size(); });
    for (int i : order) {
        const QString &place = m_places[i];
        QString rest;
        if (target == place)
            rest.clear();
        else if (place == QLatin1String("/"))
            rest = target.mid(1);
        else if (target.startsWith(place + QLatin1Char('/')))
            rest = target.mid(place.size() + 1);
        else
            continue;
        QModelIndex at = index(i, 0);
        const QStringList names = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString &name : names) {
            // The folder is listed before its children are searched, so the walk also works on
            // folders the user never opened; a folder already listed returns at once.
            fetchMore(at);
            QModelIndex next;
            for (int row = 0; row < rowCount(at); ++row) {
                const QModelIndex child = index(row, 0, at);
                // Children are matched by display text, which is the entry's file name. A name
                // that is not found, such as a hidden folder, ends the walk under this place, and
                // the next shorter place is tried.
                if (child.data(Qt::DisplayRole).toString() == name) {
                    next = child;
                    break;
                }
            }
            at = next;
            if (!at.isValid())
                break;
        }
        if (at.isValid())
            return at;
    }
    return {};
}
