#pragma once

#include <QString>

// The two replaceable string tables: texts by section and key, and numbered texts.
class TextLookup
{
public:
    virtual ~TextLookup() = default;
    virtual QString LookUpText(const QString &section, const QString &key,
                               const QString &def) const = 0;
    virtual QString LoadInterfaceString(int n) = 0;
    // Numbered text n as it is, without showing it anywhere; empty where there is none.
    virtual QString InterfaceString(int n) const
    {
        (void)n;
        return {};
    }
};

// Texts the program places into lists ("No Video", the source-quality items, the
// added-row status): section "Add", keyed by the English text. Special list items
// are recognised later by this same text.
inline QString addText(const TextLookup &texts, const QString &key)
{
    // Keys keep the spelling the language files know them by; the English shown is right.
    if (key == QLatin1String("The Original Video Quliay"))
        return texts.LookUpText(QStringLiteral("Add"), key,
                                QStringLiteral("The Original Video Quality"));
    if (key == QLatin1String("The Original Audio Quliay"))
        return texts.LookUpText(QStringLiteral("Add"), key,
                                QStringLiteral("The Original Audio Quality"));
    return texts.LookUpText(QStringLiteral("Add"), key, key);
}

// What an idle row's Status cell says ("Ready").
inline QString readyText(const TextLookup &texts)
{
    return texts.LookUpText(QStringLiteral("Add"), QStringLiteral("Status"),
                            QStringLiteral("Ready"));
}
