/*
 * Keeps a snapshot file of the job list beside a lock file in the state folder. start takes the
 * lock, reads any snapshot an unclean end left and begins watching. Each change signal or poll
 * tick arms a single-shot timer whose timeout writes a fresh snapshot on a worker thread, unless
 * the bytes match the last write. finish and discard remove the file; only finish also stops the
 * timers and gives up the lock.
 */
#include "core/queuekeeper.h"

#include "core/joblist.h"
#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>

QueueKeeper::QueueKeeper(Context context, QObject *parent) : QObject(parent), m_c(std::move(context))
{
    m_gather.setSingleShot(true);
    m_gather.setInterval(kGatherMs);
    connect(&m_gather, &QTimer::timeout, this, [this] { save(false); });
    // The poll only arms the gather timer; an unchanged list then stops at the byte comparison in
    // save.
    m_poll.setInterval(2000);
    connect(&m_poll, &QTimer::timeout, this, [this] { changed(); });
}

QueueKeeper::~QueueKeeper()
{
    joinWriter();
}

QString QueueKeeper::filePath() const
{
    return m_c.stateFolder + QLatin1Char('/') + m_c.program + QStringLiteral(".queue");
}

std::optional<QueueSnapshot> QueueKeeper::start()
{
    // A second start, an empty state folder or a folder that cannot be made gives nothing and
    // leaves the keeper idle.
    if (m_lock || m_c.stateFolder.isEmpty() || !QDir().mkpath(m_c.stateFolder))
        return std::nullopt;
    auto lock = std::make_unique<QLockFile>(m_c.stateFolder + QLatin1Char('/') + m_c.program +
                                            QStringLiteral(".lock"));
    // A lock whose program is gone is taken over; a living one is never too old.
    lock->setStaleLockTime(0);
    // Zero wait: while another running program holds the lock, this one keeps nothing at all.
    if (!lock->tryLock(0))
        return std::nullopt;
    m_lock = std::move(lock);
    std::optional<QueueSnapshot> left;
    QFile file(filePath());
    if (file.open(QIODevice::ReadOnly)) {
        // Reads at most 64 MiB. A snapshot that fails to parse, has no rows or belongs to another
        // program is ignored.
        left = QueueSnapshot::parse(file.read(64 * 1024 * 1024));
        if (left && (left->rows.empty() || left->program != m_c.program))
            left.reset();
    }
    const auto signal = [this](auto s) { connect(&m_c.jobs, s, this, &QueueKeeper::changed); };
    signal(&JobList::rowAppended);
    signal(&JobList::rowRemoved);
    signal(&JobList::rowsCleared);
    signal(&JobList::rowChanged);
    m_poll.start();
    return left;
}

void QueueKeeper::changed()
{
    if (m_lock && !m_gather.isActive())
        m_gather.start();
}

void QueueKeeper::saveNow()
{
    save(true);
}

void QueueKeeper::save(bool wait)
{
    if (!m_lock)
        return;
    // A timer save does not wait for a write still going; it re-arms the gather timer instead. A
    // finished thread is joined before a new one is assigned, because assigning to a joinable
    // std::thread terminates the program.
    if (m_writer.joinable()) {
        if (!wait && m_writing) {
            m_gather.start(); // the last write is still going: try again shortly
            return;
        }
        joinWriter();
    }
    if (m_c.jobs.isEmpty()) {
        // Nothing to take up again.
        if (!m_written.isEmpty())
            QFile::remove(filePath());
        m_written.clear();
        return;
    }
    QueueSnapshot snapshot = QueueSnapshot::take(m_c.jobs);
    snapshot.program = m_c.program;
    snapshot.runningRow = m_c.runningRow ? m_c.runningRow() : -1;
    if (m_c.dvdTables)
        snapshot.dvd = m_c.dvdTables();
    QByteArray data = snapshot.toJson();
    // Unchanged bytes skip the write. m_written is set before the thread runs, so the same bytes
    // are not written again whatever that write's outcome.
    if (data == m_written)
        return;
    m_written = data;
    const QString path = filePath();
    m_writing = true;
    // The thread owns its copies of path and data; of this object it touches only the atomic
    // m_writing.
    m_writer = std::thread([this, path, data = std::move(data)] {
        writeFileAtomically(path, data);
        m_writing = false;
    });
    if (wait)
        joinWriter();
}

void QueueKeeper::joinWriter()
{
    if (m_writer.joinable())
        m_writer.join();
}

void QueueKeeper::finish()
{
    m_gather.stop();
    m_poll.stop();
    joinWriter();
    if (m_lock)
        QFile::remove(filePath());
    m_written.clear();
    m_lock.reset();
}

void QueueKeeper::discard()
{
    joinWriter();
    if (m_lock)
        QFile::remove(filePath());
    m_written.clear();
}
