#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for when the program converts without a window:
//   marlo-video-converter --batch [--profile N] [--output DIR] FILE|FOLDER...
// and --help / -h at any place. Anything else is an error that says what was wrong.
struct BatchRequest {
    bool batch = false;  // --batch was given
    bool help = false;   // --help or -h
    int profile = -1;    // --profile N; -1: the last chosen one
    QString output;      // --output DIR; empty: the usual output folder
    QStringList paths;   // files, folders, discs, in the order given
    QString error;       // empty when the line is understood

    // Whether the arguments (without the program's name) ask for batch or help at all:
    // without --batch and --help the window opens with the paths, as before.
    static bool wanted(const QStringList &arguments);
    static BatchRequest parse(const QStringList &arguments);
    // The --help text, for the program started under that name.
    static QString helpText(const QString &programName);
};
