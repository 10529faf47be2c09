/*
 * Turns captions into single file names for the output folder. safeFileName replaces separators
 * and control characters, rejects empty and dot names and cuts the UTF-8 form to kMostNameBytes.
 * dvdRowFileName reduces a DVD caption to its last part and can put a listed chapter's title in
 * front.
 */
#include "core/outputnames.h"

#include <QRegularExpression>

QString safeFileName(const QString &caption)
{
    QString name = caption.trimmed();
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("_");
    // Cut on a whole character, so that the UTF-8 name stays valid.
    while (name.toUtf8().size() > kMostNameBytes) {
        // A trailing low surrogate is chopped together with its high surrogate, so a pair is never
        // split.
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    // Trimmed again because the cut can leave a blank at the end, or only blanks.
    return name.trimmed().isEmpty() ? QStringLiteral("_") : name.trimmed();
}

QString dvdRowFileName(const QString &caption, const QString &titleCaption)
{
    QString name = caption.trimmed();
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name = name.left(dot);
    static const QRegularExpression listedChapter(QStringLiteral("^Chapter_\\d+$"));
    if (!titleCaption.trimmed().isEmpty() && listedChapter.match(name).hasMatch())
        name = dvdRowFileName(titleCaption) + QLatin1Char(' ') + name;
    return safeFileName(name);
}
