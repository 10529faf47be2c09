#pragma once

#include "core/queuefile.h"

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class JobList;

// Keeps the job list on disk while the program runs, so that a session that ended
// uncleanly can be taken up again at the next start. Changes are gathered for a moment
// and written by a worker thread, replacing the file as one step; a clean exit removes
// it. One running program of an edition keeps the file; a second one leaves it alone.
class QueueKeeper : public QObject
{
    Q_OBJECT
public:
    struct Context {
        JobList &jobs;
        QString stateFolder; // $XDG_STATE_HOME/marlo-video-converter
        QString program;     // the edition's program name: one file per edition
        std::function<int()> runningRow;
        std::function<QJsonObject()> dvdTables;
    };

    explicit QueueKeeper(Context context, QObject *parent = nullptr);
    ~QueueKeeper() override; // waits for a write under way; the file stays

    // Takes the edition's lock and reads what an unclean end left; starts keeping.
    // Nothing is left, or another running program keeps the file: nothing.
    std::optional<QueueSnapshot> start();
    bool keeping() const { return m_lock != nullptr; }
    QString filePath() const;

    // Writes the job list now, on this thread; for tests and the last word.
    void saveNow();
    // A clean end: the file goes.
    void finish();
    // Thrown away instead of restored.
    void discard();

    // The delay that gathers changes into one write.
    static constexpr int kGatherMs = 500;

private:
    void changed();
    void save(bool wait);
    void joinWriter();

    Context m_c;
    std::unique_ptr<QLockFile> m_lock;
    QTimer m_gather;
    QTimer m_poll; // records change without the list saying so (marks, stream choices)
    QByteArray m_written;
    std::thread m_writer;
    std::atomic<bool> m_writing{false};
};
