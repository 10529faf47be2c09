/*
 * Reads and edits a line-based INI file, rereading the whole file on every call. readLines gives
 * the lines, sectionOf and keyOf classify each one, and sameName matches names trimmed and without
 * regard to letter case. A read returns the first matching key found in any section whose header
 * matches. writeString edits the list of lines and writes all of it back through
 * writeFileAtomically. Lines that are neither headers nor keys, such as comments, pass through a
 * write unchanged.
 */
#include "platform/inifile.h"

#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace
{

QStringList readLines(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as no lines, so a read gives its default and a write
    // starts a new file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only the one empty element left by a final line break is dropped: "a=1\n" gives ["a=1"], not
    // ["a=1", ""].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<QString> sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    // For example, " [ Video ] " gives "Video".
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> keyOf(const QString &line)
{
    const QString t = line.trimmed();
    // A line whose first non-blank character is ';' is a comment. A line with no '=' is neither a
    // key nor a header and is ignored.
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    // The line is split at its first '=', so "a=b=c" gives key "a" and value "b=c".
    return KeyLine{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
}

bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool parseStrictInt(const QString &text, int &out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QStringList IniFile::entries() const
{
    QStringList result;
    QString section;
    for (const QString &line : readLines(m_path)) {
        if (auto s = sectionOf(line)) {
            section = *s;
            continue;
        }
        if (auto k = keyOf(line))
            result << section + QLatin1Char('/') + k->key;
    }
    return result;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    bool inSection = false;
    for (const QString &line : readLines(m_path)) {
        if (auto s = sectionOf(line)) {
            inSection = sameName(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        if (auto k = keyOf(line); k && sameName(k->key, key))
            return k->value;
    }
    return def;
}

int IniFile::readInt(const QString &section, const QString &key, int def) const
{
    int v = def;
    // A missing key reads as an empty string, which fails to parse and so gives def.
    if (!parseStrictInt(readString(section, key, QString()), v))
        return def;
    return v;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInt(section, key, def ? 1 : 0) != 0;
}

bool IniFile::fitsOneLine(const QString &text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (!fitsOneLine(section) || !fitsOneLine(key) || !fitsOneLine(value))
        return false;
    QStringList lines = readLines(m_path);
    const QString newLine = key.trimmed() + QLatin1Char('=') + value;

    qsizetype sectionStart = -1; // line index of the first matching section header
    qsizetype sectionEnd = -1;   // one past the last line of that section
    bool replaced = false;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size() && !replaced; ++i) {
        if (auto s = sectionOf(lines[i])) {
            if (inSection) {
                sectionEnd = i;
                break;
            }
            inSection = sameName(*s, section);
            if (inSection && sectionStart < 0)
                sectionStart = i;
            continue;
        }
        if (inSection) {
            if (auto k = keyOf(lines[i]); k && sameName(k->key, key)) {
                // The file's own spelling of the key is kept; only the value changes.
                lines[i] = k->key + QLatin1Char('=') + value;
                replaced = true;
            }
        }
    }
    if (!replaced) {
        // When no section matches, a new header and the key are appended at the end of the file.
        if (sectionStart < 0) {
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(newLine);
        } else {
            // The matching section runs to the end of the file.
            if (sectionEnd < 0)
                sectionEnd = lines.size();
            // Keep blank lines that separate sections after the new key.
            qsizetype at = sectionEnd;
            // For example, with lines [A], x=1, blank, [B], sectionEnd is 3 and the key is
            // inserted at 2, giving [A], x=1, y=2, blank, [B]. The bound keeps the insert below
            // the header line.
            while (at > sectionStart + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, newLine);
        }
    }

    // The folder may not exist yet on a first write.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Lines are written with LF only, and the file always ends with one.
    const QByteArray data = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    return writeFileAtomically(m_path, data);
}

bool IniFile::writeInt(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeInt(section, key, value ? 1 : 0);
}
