#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CommandStates;
class FileDialogs;
class JobList;
class MessageBoxes;
class TextLookup;
class TitleListing;
struct DvdTables;

// Brings a DVD into the job list: Add DVD searches a chosen folder (a disc, or a
// copy of one) and its VIDEO_TS folder for title-set information files; Add IFO
// reads chosen .ifo files. A DVD image (.iso) is read like a disc. Every file found becomes rows
// through the listing; then all rows are ticked and the longest is selected.
class DvdDiscovery
{
public:
    struct Context {
        JobList &jobs;
        DvdTables &tables;
        TitleListing &listing;
        FileDialogs &dialogs;
        MessageBoxes &boxes;
        TextLookup &texts;
        CommandStates &commands;
        std::function<bool()> converting;
        std::function<bool()> previewPlaying;
        std::function<void()> showJobList;
        std::function<void(bool)> setListEnabled;
        std::function<void()> lvClick;
        // Whether a folder lies on an optical drive, and the wait until it answers: the wait
        // returns at once and calls `then` from the event loop once the folder can be read.
        std::function<bool(const QString &)> onOpticalDrive;
        std::function<void(const QString &folder, std::function<void()> then)> waitForDrive;
    };

    explicit DvdDiscovery(Context context);

    void addDvd();
    void addIfo();
    // Add DVD after its dialog, and Add IFO after its dialog; also for drops.
    void addDvdFolder(const QString &folder);
    void addIfoFiles(const QStringList &files);
    // Paths dropped on the window or given on the command line: a disc folder or image
    // goes the way of Add DVD, information files that of Add IFO; anything else is
    // refused with a word why.
    void addDroppedPaths(const QStringList &paths);

    bool findIfoFiles(const QString &folder);
    // A disc image (.iso) in place of the folder: its title sets' information files,
    // named <image>/VIDEO_TS/VTS_NN_0.IFO, read from the image.
    bool findImageIfoFiles(const QString &image);
    static QStringList ifoFilesInImage(const QString &image);

    // The mount whose device is an optical drive (/dev/sr*, /dev/cdrom…), from
    // /proc/self/mountinfo; `mountInfo` replaces the file in tests.
    static bool isOnOpticalDrive(const QString &path, const QString &mountInfo = {});
    // Reads the folder on a worker thread (a disc drive may take seconds to spin up) and calls
    // `then` from the event loop when it answered, or failed to.
    static void waitUntilReadable(const QString &folder, std::function<void()> then);

    // A disc drive is being waited for: the Add commands do nothing meanwhile.
    bool waiting() const { return m_waiting; }

private:
    bool refused();
    void readDvdFolder(const QString &folder);
    void tickAllAndSelectLongest();

    Context m_c;
    bool m_waiting = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
