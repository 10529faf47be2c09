#pragma once

#include <QString>

#include <optional>

class TextLookup;

// What assistive technology is told of a control of the windows, by its object name (a
// skin object's or a form button's): the name a screen reader speaks and what the
// control does.
struct AccessibleText {
    QString name;
    QString description;
};

// The name is the `[Access]` text of the object where the language files have one, else
// the caption the control shows, else the head of its status-line help ("Play" of
// "Play: preview the selected file or title"); the description is the rest of that help.
AccessibleText accessibleText(const TextLookup &texts, const QString &object,
                              const QString &caption, bool fileEdition);

// The numbered status-line help of a control, where it has one; the file edition's add
// buttons speak of files and folders.
std::optional<int> helpLine(const QString &object, bool fileEdition);
