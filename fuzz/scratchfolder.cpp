#include "scratchfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{

QTemporaryDir &folder()
{
    // On tmpfs where there is one: the INI writes sync every file they replace.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/marlo-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/marlo-fuzz-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    return dir;
}

} // namespace

QString ScratchFolder::path()
{
    return folder().path();
}

QString ScratchFolder::write(const QString &name, const uint8_t *data, std::size_t size)
{
    const QString file = folder().filePath(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    // A scratch file that cannot be written would fuzz nothing: stop loudly.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    return file;
}
