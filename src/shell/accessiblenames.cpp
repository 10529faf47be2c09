/*
 * Builds what assistive technology reads for a control. helpLine maps an object name to a numbered
 * status-line help. accessibleText splits that help at its colon and picks the spoken name from
 * the [Access] text, the caption or the help's head.
 */
#include "shell/accessiblenames.h"

#include "core/textlookup.h"
#include "shell/skincommands.h"

#include <QHash>

std::optional<int> helpLine(const QString &object, bool fileEdition)
{
    // The form's image buttons; the skin's objects are the skin commands' business.
    static const QHash<QString, int> buttons = {
        {QStringLiteral("bt_dvdopen"), 1},   {QStringLiteral("bt_ifo"), 2},
        {QStringLiteral("bt_remove"), 23},   {QStringLiteral("bt_clear"), 24},
        {QStringLiteral("bt_chapte"), 15},   {QStringLiteral("bt_play"), 10},
        {QStringLiteral("bt_playpause"), 11}, {QStringLiteral("bt_playstop"), 12},
        {QStringLiteral("bt_cut"), 16},      {QStringLiteral("bt_start"), 17},
        {QStringLiteral("Bt_Convertstop"), 18}};
    // Checked before the table, so in the file edition these two buttons get 22 and 21 instead of
    // the table's 1 and 2.
    if (fileEdition && object == QLatin1String("bt_dvdopen"))
        return 22;
    if (fileEdition && object == QLatin1String("bt_ifo"))
        return 21;
    if (const auto it = buttons.constFind(object); it != buttons.constEnd())
        return it.value();
    return SkinCommands::hoverString(object);
}

AccessibleText accessibleText(const TextLookup &texts, const QString &object,
                              const QString &caption, bool fileEdition)
{
    AccessibleText result;
    QString help;
    if (const std::optional<int> n = helpLine(object, fileEdition))
        help = texts.InterfaceString(*n).trimmed();
    // "Play: preview the selected file or title"
    QString head, rest = help;
    // With no colon, or a colon at position 0, the whole help becomes the description and the head
    // stays empty.
    if (const qsizetype colon = help.indexOf(QLatin1Char(':')); colon > 0) {
        head = help.left(colon).trimmed();
        rest = help.mid(colon + 1).trimmed();
    }
    QString shown = caption;
    // Every '&' is removed, so "&Add File(A)" is spoken as "Add File(A)".
    shown.remove(QLatin1Char('&'));
    result.name = texts.LookUpText(QStringLiteral("Access"), object, {});
    if (result.name.isEmpty())
        result.name = shown.trimmed();
    if (result.name.isEmpty())
        result.name = head;
    result.description = rest;
    return result;
}
