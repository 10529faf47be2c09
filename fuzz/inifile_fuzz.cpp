// A settings or language file as the user or an older version left it.
#include "platform/inifile.h"
#include "scratchfolder.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{

// Section and key names the file itself uses, so that the reads find something; every read
// goes through the whole file, so a few are enough.
std::vector<std::pair<QString, QString>> namesIn(const QByteArray &text)
{
    std::vector<std::pair<QString, QString>> names;
    QString section;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            section = line.mid(1, line.size() - 2);
        else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0)
            names.emplace_back(section, line.left(eq));
        if (names.size() >= 8)
            break;
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = ScratchFolder::write(QStringLiteral("settings.ini"), data, size);
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini(path);

    // Values read back trimmed, so this default never comes from the file.
    const QString def = QStringLiteral(" default");
    const QString section = QStringLiteral("Fuzz Section");
    const QString key = QStringLiteral("Fuzz Key");
    std::vector<std::pair<QString, QString>> names = namesIn(text);
    std::erase_if(names, [&](const auto &n) {
        return n.first.trimmed().compare(section, Qt::CaseInsensitive) == 0 &&
               n.second.trimmed().compare(key, Qt::CaseInsensitive) == 0;
    });
    QStringList before;
    for (const auto &[s, k] : names) {
        before << ini.readString(s, k, def);
        (void)ini.readInt(s, k, 6);
        (void)ini.readBool(s, k, true);
    }

    // A write reads back as written and leaves every other value as it was.
    const QString value = QStringLiteral("written value");
    if (!ini.writeString(section, key, value))
        std::abort();
    if (ini.readString(section, key, def) != value)
        std::abort();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (ini.readString(names[i].first, names[i].second, def) != before[qsizetype(i)])
            std::abort();
    }
    return 0;
}
