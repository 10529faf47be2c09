#pragma once

#include "core/textlookup.h"
#include "platform/inifile.h"

#include <functional>
#include <memory>

class Edition;
class MessageBoxes;
class SkinObjects;

// The replaceable texts: `lug.ini` by section and key with the English default,
// and `language.info` by line number. Numbers up to 25 are status-line help and
// are written to the status line as they are read. In another language the texts come
// from `languages/<code>/` in the program folder first; what a translation lacks is
// English.
class InterfaceStrings : public TextLookup
{
public:
    struct Context {
        QString programFolder;
        const Edition &edition;
        SkinObjects &skin;
        MessageBoxes &boxes;
        std::function<bool()> converting;
        QString language = {}; // "de", "fr", ...; empty: English
    };

    explicit InterfaceStrings(Context context);

    QString LookUpText(const QString &section, const QString &key,
                       const QString &def) const override;
    QString LoadInterfaceString(int n) override;
    QString InterfaceString(int n) const override;

    // The language the texts are in; empty for English (also when the one asked for is
    // not shipped).
    const QString &language() const { return m_language; }

private:
    QString lookUp(int n, QString *failure) const;

    Context m_c;
    IniFile m_lug;
    QString m_language;
    std::unique_ptr<IniFile> m_translated;
};
