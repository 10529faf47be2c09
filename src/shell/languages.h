#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The languages of the interface: English, which the program folder's `lug.ini` and
// `language.info` hold, and every `languages/<code>/` folder beside them with its own
// `lug.ini`. The choice is the desktop's language unless the user chose one; it is kept
// in `language.ini` in the settings folder, for every edition alike.
namespace languages
{

struct Language {
    QString code; // "en", "de", ...
    QString name; // in its own language: "English", "Deutsch", ...
};

// English first, then the shipped translations by code.
QList<Language> available(const QString &programFolder);

// The language to show: the saved choice ("auto" or empty: the first of the desktop's
// languages that is shipped, else English). The result is a code of `codes`, "en" for
// English. desktopLanguages as QLocale::uiLanguages gives them ("de-DE", "fr", ...).
QString choose(const QString &saved, const QStringList &desktopLanguages,
               const QStringList &codes);

// The saved choice, "auto" when none is saved or it cannot be read.
QString savedChoice(const QString &configFolder);
bool saveChoice(const QString &configFolder, const QString &code);

} // namespace languages
