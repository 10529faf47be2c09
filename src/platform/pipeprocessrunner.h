#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class ChildRun;
class UiPoster;

// Runs the probe and the merge tool: one child at a time, its standard output
// and standard error collected whole through one pipe, its standard input a pipe
// that is closed at once. A run is complete when the child has ended and all of
// its output has been read; completion is seen on the user-interface thread.
//
// Every member belongs to the user-interface thread. Destroying the runner while
// a child runs kills that child's process group.
class PipeProcessRunner
{
public:
    using FinishedHandler = std::function<void(int exitCode, const QByteArray &output)>;
    struct Result {
        int exitCode = -1;
        QByteArray output;
    };

    static constexpr qsizetype kPieceSize = 2048;

    // The poster must outlive the runner.
    explicit PipeProcessRunner(UiPoster &poster);
    ~PipeProcessRunner();
    PipeProcessRunner(const PipeProcessRunner &) = delete;
    PipeProcessRunner &operator=(const PipeProcessRunner &) = delete;

    // Called on the user-interface thread when a run is complete.
    void setOnFinished(FinishedHandler handler);

    // Starts argv[0] with argv in workDir (empty: the program's own) and returns.
    // While another child of this kind runs, the new one waits in line and starts,
    // from the event loop, once the one before has been reported; true then. Returns
    // false with the system's reason when the child cannot be started at once; the
    // runner is then not busy, its output is empty and no completion is reported.
    bool runPiped(const QStringList &argv, const QString &workDir, QString *error = nullptr);

    // Starts argv[0] beside the current run (and any other started this way) and returns.
    // done is called on the user-interface thread, from the event loop, once the child has
    // ended and its output is read; with -1 and no output, also from the event loop, when
    // it could not be started. These runs do not count as busy.
    void startBeside(const QStringList &argv, const QString &workDir, FinishedHandler done);

    // A child runs or waits in line.
    bool busy() const;
    // For the program's end: blocks, without handling any event, until the current
    // child and those waiting in line have run to their ends, each reported at once.
    void waitUntilDone();

    // The whole output of the last run, complete once the runner is not busy.
    QByteArray output() const;
    // The last run's exit status, 128 + signal after a signal death, -1 before
    // any run has completed.
    int exitCode() const;
    // The current child's process id, which is also its process group; 0 when
    // no child was started.
    qint64 processId() const;

private:
    struct Waiting {
        QStringList argv;
        QString workDir;
    };
    std::shared_ptr<ChildRun> startNext(const QStringList &argv, const QString &workDir,
                                        QString *error);
    void startWaiting();

    UiPoster &m_poster;
    FinishedHandler m_onFinished;
    std::shared_ptr<ChildRun> m_run; // the newest run
    std::deque<Waiting> m_waiting;
    std::vector<std::shared_ptr<ChildRun>> m_beside;
    std::vector<std::shared_ptr<ChildRun>> m_ended; // let go at the next startBeside
};
