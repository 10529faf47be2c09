#pragma once

#include "core/choicelist.h"

#include <QStringList>

// The choices of the format settings dialog: live state that the profile
// selection fills and the command line reads for every row.
struct FormatSettings {
    ChoiceList cb_size{true};
    ChoiceList cb_videobitrate;
    ChoiceList cb_audiobitrate;
    ChoiceList cb_channel;

    // The finish choice `rg_finish`: its three captions and the chosen position.
    QStringList finishItems;
    int rg_finish = 0;
    // "Even out loudness", as the dialog shows it until OK takes it.
    bool evenLoudness = false;
    // "Use the graphics card when possible", and what the dialog says of the card: whether
    // it can be used, and a line on what it does or why it cannot.
    bool useGraphicsCard = false;
    bool graphicsCardUsable = false;
    QString graphicsCardNote;
    QString graphicsCardDetail; // the device, or the encoder's words on why not
    // The size list holds file sizes in megabytes ("25MB"), not picture sizes: the
    // profile that fits its output to a file size.
    bool sizeIsFileSize = false;

    FormatSettings();
    // Captions and items as the window starts with them (English).
    void setDesignedItems();
    void setQualityItems(const QStringList &video, const QStringList &audio);
    void setChannelItems(const QStringList &channels); // selects the second ("Stereo")
};

// Width and height of a picture size text: the width before the first "x", the
// height after it up to the first "(". A missing or non-numeric part gives 0.
int pictureWidth(const QString &text);
int pictureHeight(const QString &text);

// A file size as the size list gives or the user types it: "25MB", "25 MB", "9.5",
// "1GB"; megabytes of 1,000,000 bytes, as file managers count. 0 when it is none.
qint64 fileSizeBytes(const QString &text);
