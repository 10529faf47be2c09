/*
 * Lists the interface languages shipped under the program folder, picks one from a saved choice or
 * from the desktop's languages, and reads and writes that choice in language.ini. English is
 * always offered first and is the fallback of every choice.
 */
#include "shell/languages.h"

#include "platform/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace languages
{

namespace
{

const QString kFile = QStringLiteral("/language.ini");
const QString kSection = QStringLiteral("Language");
const QString kKey = QStringLiteral("Code");

// A known code maps to its name in its own language; any other code is shown as the code itself,
// so a new translation folder appears without an entry here.
QString ownName(const QString &code)
{
    static const QList<Language> known = {
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
    };
    for (const Language &l : known)
        if (l.code == code)
            return l.name;
    return code;
}

} // namespace

QList<Language> available(const QString &programFolder)
{
    // A folder named en is skipped, since English is already first. Other folders count only if
    // they hold lug.ini, and they follow in the name order QDir sorts them in.
    QList<Language> result{{QStringLiteral("en"), ownName(QStringLiteral("en"))}};
    const QDir folder(programFolder + QStringLiteral("/languages"));
    for (const QString &code : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (code != QLatin1String("en") &&
            QFileInfo::exists(folder.filePath(code) + QStringLiteral("/lug.ini")))
            result.append({code, ownName(code)});
    return result;
}

QString choose(const QString &saved, const QStringList &desktopLanguages,
               const QStringList &codes)
{
    // A saved code that is not among codes gives English, not desktop detection: a saved "de" with
    // no de folder yields "en".
    if (!saved.isEmpty() && saved != QLatin1String("auto"))
        return codes.contains(saved) ? saved : QStringLiteral("en");
    for (const QString &language : desktopLanguages) {
        // "de-DE", "de_AT" and "de" alike; the first language the desktop names that the
        // program has wins, English included.
        const QString code = language.section(QLatin1Char('-'), 0, 0)
                                 .section(QLatin1Char('_'), 0, 0)
                                 .toLower();
        // A code that is not shipped moves on to the desktop's next language; when none matches,
        // English is used.
        if (codes.contains(code))
            return code;
    }
    return QStringLiteral("en");
}

QString savedChoice(const QString &configFolder)
{
    const IniFile file(configFolder + kFile);
    // The stored value is trimmed, so a blank entry, like a missing file or key through the
    // default, counts as auto.
    const QString code = file.readString(kSection, kKey, QStringLiteral("auto")).trimmed();
    return code.isEmpty() ? QStringLiteral("auto") : code;
}

bool saveChoice(const QString &configFolder, const QString &code)
{
    // The settings folder is created first, so the file can be written on a first run; the result
    // returned is writeString's.
    QDir().mkpath(configFolder);
    IniFile file(configFolder + kFile);
    return file.writeString(kSection, kKey, code);
}

} // namespace languages
