#pragma once

#include <QString>

// What a row's outputs and stills are named, before the folder and the extension. A name is
// one file name of the output folder whatever the caption holds: no "/" (nor NUL, nor line
// breaks), not "." or "..", no blanks around it, short enough for the file system.

// The caption as one file name: trimmed; "/", NUL and other control characters become "_";
// "", "." and ".." become "_"; cut to kMostNameBytes of UTF-8.
QString safeFileName(const QString &caption);
inline constexpr int kMostNameBytes = 200;

// A DVD row's name: the caption's last path part without its extension, as a safe file name.
// A chapter row still named as listed ("  Chapter_02") says which title it belongs to
// ("Title_03 Chapter_02"); titleCaption is the title's caption when the chapter was listed.
QString dvdRowFileName(const QString &caption, const QString &titleCaption = {});
