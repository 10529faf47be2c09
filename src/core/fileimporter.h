#pragma once

#include "core/pipedrunner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CommandStates;
class JobList;
class MessageBoxes;
class PipedRunner;
class RequestBuilder;
class TextLookup;

// Chooses files or a folder for the job list (the window supplies the dialogs).
// Each call opens its dialog and returns; the choice reaches `then` once the dialog
// has closed, empty when it was cancelled.
class FileDialogs
{
public:
    using Files = std::function<void(const QStringList &files)>;
    using Folder = std::function<void(const QString &folder)>;
    virtual ~FileDialogs() = default;
    virtual void chooseFiles(Files then) = 0;
    virtual void chooseFolder(const QString &caption, Folder then) = 0;
    // "IFO Files(*.ifo)", several files.
    virtual void chooseIfoFiles(Files then) { then({}); }
    // A DVD: a folder, or a disc image (.iso).
    virtual void chooseDvd(const QString &caption, Folder then)
    {
        chooseFolder(caption, std::move(then));
    }
};

// Adds video files to the job list: each file is probed by the encoder, and its
// report fills the new row's cells and source record. Probes run in the background, a few
// at once; rows appear in the order the files were given, each as soon as it and the files
// before it are probed, and the window is never held up meanwhile.
class FileImporter
{
public:
    struct Context {
        JobList &jobs;
        RequestBuilder &builder;
        PipedRunner &runner;
        FileDialogs &dialogs;
        MessageBoxes &boxes;
        TextLookup &texts;
        CommandStates &commands;
        QString encoderPath;
        QString workDir;
        std::function<bool()> converting;
        std::function<void()> showJobList;
        std::function<void()> lvClick;
        // The import has ended: every file given is a row or was skipped.
        std::function<void()> importEnded = {};
    };

    explicit FileImporter(Context context);

    void addFiles();
    void addFolder();
    // The parts of addFolder and addFiles after the dialog; they return at once, and the
    // rows follow as the files are probed.
    void addFolderPath(const QString &folder);
    void addFilePaths(const QStringList &files);
    // Files and folders dropped on the list: refused as Add Files refuses; a folder
    // gives the files Add Folder takes from it.
    void addDroppedPaths(const QStringList &paths);
    // Appends the row of a file from its probe report; false when the file was skipped,
    // with the reason in why ("no video stream", "not a media file", or what the
    // decoder said).
    bool addProbedFile(const QString &path, const QByteArray &report, QString *why = nullptr);
    // The files the last import skipped, each "name: reason"; shown in one notice after it.
    const QStringList &skipped() const { return m_skipped; }

    // Probes running at once.
    static int parallelProbes();
    // Files one probe process reads after the first few.
    static constexpr size_t kFilesPerProbe = 8;
    // The reports of a probe of several files ("register.dat -probe-each"), in order;
    // fewer than asked when the probe ended early.
    static QList<QByteArray> splitProbeReports(const QByteArray &output);

    static bool takenByAddFolder(const QString &fileName);

    // Files are being probed; the window keeps its list commands and Start disabled.
    bool importing() const { return m_importing; }

private:
    void selectFirstRowIfNoneSelected();
    // False while an import runs: a second import would interleave its rows with the first's.
    bool beginImport();
    void startProbes();
    void startProbe(size_t first, size_t count);
    void probed(size_t first, size_t count, const PipedRunner::Result &result);
    void endImport();

    Context m_c;
    bool m_importing = false;
    QStringList m_skipped;
    QStringList m_files;                              // of the running import, in order
    std::vector<std::optional<QByteArray>> m_reports; // by file, once probed
    size_t m_started = 0;
    size_t m_appended = 0;
    int m_running = 0;
    // Files whose probe died on a file before them: probed again, first and count.
    std::deque<std::pair<size_t, size_t>> m_again;
    // Reports that arrive after the importer is gone find it gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
