/*
 * Runs a conversion with no window, printing to the given streams and ending the event loop with a
 * status. start queues the setup: it opens the request's paths, then polls the importer every 50
 * ms. Once the import is over, it checks every row and starts the session. Row signals print
 * progress and outcomes, and runOver prints the summary. Ctrl+C and SIGTERM arrive through a
 * self-pipe as calls to interrupted. Every path ends in finish, where only the first status
 * counts.
 */
#include "app/batchrun.h"

#include "app/converterapp.h"
#include "core/conversionsession.h"
#include "core/fileimporter.h"
#include "core/joblist.h"
#include "core/queuesettings.h"
#include "core/timetext.h"
#include "shell/widgets/mainwindow.h"
#include "shell/widgets/widgetmessageboxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// Ctrl+C and SIGTERM reach the event loop through a pipe: the handler only writes to it.
int g_signalPipe[2] = {-1, -1};

// The handlers in place before the first BatchRun; the destructor puts them back.
struct sigaction g_oldInt, g_oldTerm;

void onSignal(int)
{
    // The handler can interrupt code that is about to read errno, so the write must leave errno as
    // it found it.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

// The last non-blank line, trimmed; for {"frame=1", "Error x", "  "} that is "Error x". With no
// such line the fixed text stands in.
QString lastWords(const QStringList &lines)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (!lines[i].trimmed().isEmpty())
            return lines[i].trimmed();
    return QStringLiteral("the encoder failed");
}

} // namespace

BatchRun::BatchRun(ConverterApp &app, BatchRequest request, FILE *out, FILE *err)
    : m_app(app), m_request(std::move(request)), m_out(out), m_err(err)
{
    // On a terminal, progress overwrites one line; otherwise each row gets a single "converting"
    // line.
    m_terminal = ::isatty(::fileno(out)) == 1;
    // The pipe and handlers are set up once per process. If pipe2 fails, no handler is installed
    // and no notifier is made.
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &g_oldInt);
        ::sigaction(SIGTERM, &action, &g_oldTerm);
    }
    if (g_signalPipe[0] >= 0) {
        m_signals = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
        connect(m_signals, &QSocketNotifier::activated, this, [this] {
            char bytes[16];
            // Draining every byte makes several quick signals one activation, so interrupted is
            // called once for them.
            while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            interrupted();
        });
    }
    // Every message the window would show in a box is printed instead.
    m_app.messageBoxes().toConsole = [this](const QString &text) {
        // Paragraph breaks from the boxes become single line breaks on the console.
        complain(QString(text).replace(QStringLiteral("\n\n"), QStringLiteral("\n")));
    };
    // The timer is connected only in addPaths.
    m_poll.setInterval(50);
}

BatchRun::~BatchRun()
{
    // The callback captures this, so it must not outlive the object.
    m_app.messageBoxes().toConsole = nullptr;
    // Signals during the rest of the program's end act as they always do.
    ::sigaction(SIGINT, &g_oldInt, nullptr);
    ::sigaction(SIGTERM, &g_oldTerm, nullptr);
}

void BatchRun::start()
{
    // Runs from the event loop, so the loop is already running when finish asks it to exit.
    QTimer::singleShot(0, this, [this] {
        m_app.startWithoutWindow();
        m_app.encoderRun().setEndWhenUnstartable(true);
        // The outputs are all a batch makes: no joining, no power-off at its end.
        m_app.queueSettings().finishAction = 0;
        m_app.queueSettings().mergeOn = false;
        // A profile of 0 or less keeps the current one.
        if (m_request.profile > 0 && !m_app.chooseProfile(m_request.profile)) {
            complain(QStringLiteral("there is no profile %1").arg(m_request.profile));
            finish(kBadCommandLine);
            return;
        }
        if (!m_request.output.isEmpty())
            m_app.mainWindow().setText(QFileInfo(m_request.output).absoluteFilePath());
        addPaths();
    });
}

void BatchRun::addPaths()
{
    // As a drop on the window: files, the media files of folders, or discs.
    m_app.openPaths(m_request.paths);
    // importWatch disconnects this again once the import is over.
    connect(&m_poll, &QTimer::timeout, this, &BatchRun::importWatch);
    m_poll.start();
}

void BatchRun::importWatch()
{
    if (m_app.importer().importing())
        return;
    m_poll.stop();
    disconnect(&m_poll, nullptr, this, nullptr);
    // Files that could not be added appear in the summary and make the status kSomeFailed.
    m_skipped = int(m_app.importer().skipped().size());
    // An interrupt during the import ends the run before any conversion.
    if (m_interrupted) {
        finish(kInterrupted);
        return;
    }
    if (m_app.jobs().rowCount() == 0) {
        complain(QStringLiteral("nothing to convert"));
        finish(kSomeFailed);
        return;
    }
    startRun();
}

void BatchRun::startRun()
{
    JobList &jobs = m_app.jobs();
    // Every row is checked so that the session converts them all.
    for (int row = 0; row < jobs.rowCount(); ++row)
        jobs.setChecked(row, true);
    ConversionSession &session = m_app.session();
    connect(&jobs, &JobList::rowChanged, this, &BatchRun::rowChanged);
    connect(&session, &ConversionSession::rowEnded, this,
            [this](int row, JobState) { rowEnded(row); });
    // runOver is queued rather than called, so it runs after the current signal has been handled.
    connect(&session, &ConversionSession::convertingChanged, this, [this](bool converting) {
        if (!converting)
            QTimer::singleShot(0, this, &BatchRun::runOver);
    });
    m_running = true;
    session.startConversion();
    // A session that refuses to start is not converting right after the call.
    if (!session.converting()) {
        // Refused: the reason was printed.
        m_running = false;
        finish(kSomeFailed);
    }
}

void BatchRun::rowChanged(int row)
{
    const JobList &jobs = m_app.jobs();
    if (!jobs.isValidRow(row) || jobs.state(row) != JobState::Running)
        return;
    // A new row resets the throttle so that its first progress line shows at once.
    if (row != m_runningRow) {
        m_runningRow = row;
        if (!m_terminal)
            say(QStringLiteral("converting %1").arg(jobs.caption(row)));
        m_lastProgress.invalidate();
    }
    if (!m_terminal || jobs.progress(row) < 0)
        return;
    // At most one line per 250 ms: updates at 0, 100 and 300 ms print at 0 and 300.
    if (m_lastProgress.isValid() && m_lastProgress.elapsed() < 250)
        return;
    m_lastProgress.start();
    const QString line = QStringLiteral("%1: %2  %3 elapsed, %4 left")
                             .arg(jobs.caption(row), JobList::progressText(jobs.progress(row)),
                                  secondsToTimeText(jobs.elapsedSeconds(row)),
                                  secondsToTimeText(jobs.remainingSeconds(row)));
    // Carriage return and erase-line with no newline; m_progressShown makes the next message clear
    // this line first.
    std::fprintf(m_out, "\r\033[K%s", line.toLocal8Bit().constData());
    std::fflush(m_out);
    m_progressShown = true;
}

void BatchRun::rowEnded(int row)
{
    const JobList &jobs = m_app.jobs();
    if (!jobs.isValidRow(row))
        return;
    m_runningRow = -1;
    // Only Done counts as converted; Stopped and every other state count as failed.
    switch (jobs.state(row)) {
    case JobState::Done:
        ++m_converted;
        say(QStringLiteral("converted %1 -> %2").arg(jobs.caption(row), jobs.outputPath(row)));
        for (const QString &note : jobs.encoderNotes(row))
            say(QStringLiteral("  ") + note);
        break;
    case JobState::Stopped:
        ++m_failed;
        complain(QStringLiteral("stopped %1; what was written is in %2")
                     .arg(jobs.caption(row), jobs.outputPath(row)));
        break;
    default:
        ++m_failed;
        complain(QStringLiteral("could not convert %1: %2")
                     .arg(jobs.caption(row), lastWords(jobs.encoderLines(row))));
        break;
    }
}

void BatchRun::runOver()
{
    ConversionSession &session = m_app.session();
    // A stopped row's encoder finishes its file first.
    if (session.stopping()) {
        QTimer::singleShot(50, this, &BatchRun::runOver);
        return;
    }
    // m_running is cleared here, so the summary prints only once.
    if (!m_running)
        return;
    m_running = false;
    say(QStringLiteral("%1 converted, %2 failed, %3 not added")
            .arg(m_converted)
            .arg(m_failed)
            .arg(m_skipped));
    if (m_interrupted)
        finish(kInterrupted);
    else
        finish(m_failed == 0 && m_skipped == 0 ? kAllConverted : kSomeFailed);
}

void BatchRun::interrupted()
{
    if (m_interrupted) {
        // Asked again: the stopped encoder did not finish. The program ends now (its
        // children are ended with it).
        complain(QStringLiteral("stopped at once"));
        finish(kInterrupted);
        return;
    }
    // The session has stopped but runOver is still pending; it decides the status.
    if (m_running && !m_app.session().converting())
        return; // the run is over already: its status stands
    m_interrupted = true;
    complain(QStringLiteral("stopping"));
    // When converting, the stop leads to runOver; when importing, importWatch sees m_interrupted;
    // otherwise it ends here.
    if (m_running && m_app.session().converting())
        m_app.session().stopConversion(); // the run's end follows
    else if (!m_app.importer().importing() && !m_running)
        finish(kInterrupted);
}

void BatchRun::finish(int status)
{
    // Later calls keep the first status.
    if (m_finished)
        return;
    m_finished = true;
    QCoreApplication::exit(status);
}

void BatchRun::say(const QString &line)
{
    if (m_progressShown) {
        std::fputs("\r\033[K", m_out);
        m_progressShown = false;
    }
    std::fprintf(m_out, "%s\n", line.toLocal8Bit().constData());
    std::fflush(m_out);
}

void BatchRun::complain(const QString &line)
{
    // m_out is flushed before writing to m_err, so the cleared line does not land after the
    // message.
    if (m_progressShown) {
        std::fputs("\r\033[K", m_out);
        std::fflush(m_out);
        m_progressShown = false;
    }
    std::fprintf(m_err, "%s\n", line.toLocal8Bit().constData());
    std::fflush(m_err);
}
