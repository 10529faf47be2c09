/*
 * Fills the format dialog's choice lists with their starting captions, and reads the size texts
 * those lists hold. The constructor calls setDesignedItems, which passes one list of five quality
 * captions to both bitrate lists and two channel captions to the channel list. pictureWidth and
 * pictureHeight split a "WIDTHxHEIGHT (note)" text, and fileSizeBytes turns a typed or listed file
 * size into bytes.
 */
#include "core/formatsettings.h"

namespace
{

// Any text that does not parse as a whole base-10 integer, including empty text, gives 0 rather
// than a partial value.
int strictInt(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace

FormatSettings::FormatSettings()
{
    setDesignedItems();
}

void FormatSettings::setDesignedItems()
{
    const QStringList qualities = {QStringLiteral("Higher Quality"), QStringLiteral("High Quality"),
                                   QStringLiteral("Normal"), QStringLiteral("Low Quality"),
                                   QStringLiteral("Lower Quality")};
    // The same five captions serve as both the video and the audio quality items.
    setQualityItems(qualities, qualities);
    setChannelItems({QStringLiteral(" Mono"), QStringLiteral("Stereo")});
    finishItems = {QStringLiteral("Do nothing after conversion finished"),
                   QStringLiteral("Open the target folder after conversion finished"),
                   QStringLiteral("Automatically shut down after conversion finished")};
}

void FormatSettings::setQualityItems(const QStringList &video, const QStringList &audio)
{
    cb_videobitrate.clear();
    for (const QString &s : video)
        cb_videobitrate.addItem(s);
    cb_audiobitrate.clear();
    for (const QString &s : audio)
        cb_audiobitrate.addItem(s);
}

void FormatSettings::setChannelItems(const QStringList &channels)
{
    cb_channel.clear();
    for (const QString &s : channels)
        cb_channel.addItem(s);
    // Position 1 is the second caption; with the designed items that is "Stereo".
    cb_channel.setSelected(1);
}

int pictureWidth(const QString &text)
{
    const qsizetype x = text.indexOf(QLatin1Char('x'));
    if (x < 0)
        return 0;
    // "1280x720" gives "1280", hence 1280; "x720" gives empty text, hence 0.
    return strictInt(text.left(x));
}

int pictureHeight(const QString &text)
{
    const qsizetype x = text.indexOf(QLatin1Char('x'));
    if (x < 0)
        return 0;
    QString rest = text.mid(x + 1);
    const qsizetype paren = rest.indexOf(QLatin1Char('('));
    // "640x480(VGA)" leaves "480" after the cut, hence 480.
    if (paren >= 0)
        rest = rest.left(paren);
    return strictInt(rest);
}

qint64 fileSizeBytes(const QString &text)
{
    QString t = text.trimmed().toLower();
    double unit = 1e6;
    if (t.endsWith(QLatin1String("gb")) || t.endsWith(QLatin1String("g"))) {
        unit = 1e9;
        // Chops two characters for "gb" and one for a bare "g", so "1.5GB" and "1.5g" both leave
        // "1.5", which gives 1,500,000,000 bytes.
        t.chop(t.endsWith(QLatin1String("gb")) ? 2 : 1);
    } else if (t.endsWith(QLatin1String("mb")) || t.endsWith(QLatin1String("m"))) {
        t.chop(t.endsWith(QLatin1String("mb")) ? 2 : 1);
    }
    bool ok = false;
    // A comma counts as the decimal point, so "9,5" gives 9,500,000 bytes; a number with no unit
    // is read as megabytes.
    const double value = t.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // !(value > 0) also rejects NaN. The 1e13 cap keeps the cast to qint64 in range.
    if (!ok || !(value > 0) || value * unit > 1e13)
        return 0;
    return qint64(value * unit);
}
