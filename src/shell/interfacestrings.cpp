/*
 * Looks up interface texts by section and key in an INI file, or by line number in a plain text
 * file. Each lookup tries the chosen translation first and falls back to the English files of the
 * program folder. LoadInterfaceString adds side effects: it returns empty while a conversion runs,
 * reports an unreadable English file in an error box and writes low numbers to the status line.
 */
#include "shell/interfacestrings.h"

#include "core/edition.h"
#include "core/messageboxes.h"
#include "core/skinobjects.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace
{

// Line n (from 1) of a text file, without its line break; empty past the end.
QString lineOf(QFile &file, int n)
{
    // Reads from the file's current position, so each call needs a freshly opened file. An n of 0
    // or less returns the first line, and an empty line at n comes back empty, the same as one
    // past the end.
    for (int lineNo = 1; !file.atEnd(); ++lineNo) {
        QByteArray raw = file.readLine();
        if (lineNo < n)
            continue;
        if (raw.endsWith('\n'))
            raw.chop(1);
        if (raw.endsWith('\r'))
            raw.chop(1);
        return QString::fromUtf8(raw);
    }
    return {};
}

} // namespace

InterfaceStrings::InterfaceStrings(Context context)
    : m_c(std::move(context)), m_lug(m_c.programFolder + QStringLiteral("/lug.ini"))
{
    const QString folder = m_c.programFolder + QStringLiteral("/languages/") + m_c.language;
    // Only ASCII letters and underscores pass, so a code such as "de-DE" or one holding a path
    // separator never becomes a folder path. Such a code, or a folder without lug.ini, leaves the
    // texts in English.
    const bool plainCode = std::all_of(m_c.language.begin(), m_c.language.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
    });
    if (!m_c.language.isEmpty() && plainCode &&
        QFileInfo::exists(folder + QStringLiteral("/lug.ini"))) {
        m_language = m_c.language;
        m_translated = std::make_unique<IniFile>(folder + QStringLiteral("/lug.ini"));
    }
}

QString InterfaceStrings::LookUpText(const QString &section, const QString &key,
                                     const QString &def) const
{
    // The English value, itself defaulting to def, becomes the translation's default, so a key
    // missing from the translation reads as English.
    const QString english = m_lug.readString(section, key, def);
    return m_translated ? m_translated->readString(section, key, english) : english;
}

QString InterfaceStrings::InterfaceString(int n) const
{
    return lookUp(n, nullptr);
}

QString InterfaceStrings::lookUp(int n, QString *failure) const
{
    QString result;
    // The translated language.info is reopened on every call; a missing file or an empty line at n
    // falls through to the English file.
    if (m_translated) {
        QFile translated(m_c.programFolder + QStringLiteral("/languages/") + m_language +
                         QStringLiteral("/language.info"));
        if (translated.open(QIODevice::ReadOnly))
            result = lineOf(translated, n);
    }
    if (result.isEmpty()) {
        const QString path = m_c.programFolder + QStringLiteral("/language.info");
        QFile file(path);
        // Only the English file's failure is reported; a failure to open the translated file is
        // silent.
        if (!file.open(QIODevice::ReadOnly)) {
            if (failure)
                *failure = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
            return {};
        }
        result = lineOf(file, n);
    }
    return result;
}

QString InterfaceStrings::LoadInterfaceString(int n)
{
    // While a conversion runs, every number except 26 returns empty without reading a file.
    // Without a converting callback nothing is held back.
    if (m_c.converting && m_c.converting() && n != 26)
        return {};
    QString failure;
    const QString result = lookUp(n, &failure);
    if (!failure.isEmpty()) {
        m_c.boxes.error(failure);
        return {};
    }
    // For 25 a blank, the program's base name and a full stop follow the text on the status line,
    // but the returned text has no suffix. Numbers above 25 are only returned.
    if (n == 25)
        m_c.skin.SetStatusText(result + QLatin1Char(' ') + m_c.edition.exeBaseName() +
                               QLatin1Char('.'));
    else if (n < 25)
        m_c.skin.SetStatusText(result);
    return result;
}
