#pragma once

#include <QWidget>

#include <vector>

class MainWindow;
class TextLookup;
struct FormatSettings;

// Gives every caption of the table its text in the user's language: the settings
// dialog's list captions, the job list's column headers, the menu items, and the
// captions, tool tips and titles of the windows' controls (the main window first).
void applyCaptions(const TextLookup &texts, FormatSettings &format, MainWindow &w,
                   const std::vector<QWidget *> &windows);

// Tells assistive technology the name and purpose of every image button of the main
// window and every skin object of the skinned windows, in the user's language.
void applyAccessibleNames(const TextLookup &texts, MainWindow &w, bool fileEdition);
