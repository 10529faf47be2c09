/*
 * Runs one encoder child through ChildRun and passes its pieces and its end to the caller's
 * handlers on the user-interface thread. The handlers, flags and run live in a shared State, and
 * the callbacks given to ChildRun hold only a weak pointer to it, so they do nothing once the
 * runner is gone. Suspend, resume and terminate act only after a successful run. The end report
 * clears suspended and replaces the child's status with the terminate code.
 */
#include "platform/consoleprocessrunner.h"

#include "platform/childrun.h"
#include "process/childprocess.h"

#include <optional>
#include <utility>

#include <signal.h>

// What the handlers reach after the runner may be gone: the run's handlers hold a
// weak pointer to it.
struct ConsoleProcessRunner::State {
    OutputHandler onOutput;
    EndHandler onEnded;
    std::chrono::milliseconds grace = kDefaultGracePeriod;
    std::shared_ptr<ChildRun> run;
    bool started = false;
    bool suspended = false;
    bool endReported = false;
    std::optional<int> terminateCode;
};

ConsoleProcessRunner::ConsoleProcessRunner(UiPoster &poster)
    : m_poster(poster), m_state(std::make_shared<State>())
{
}

ConsoleProcessRunner::~ConsoleProcessRunner()
{
    if (m_state->run)
        m_state->run->close();
}

void ConsoleProcessRunner::setOnOutput(OutputHandler handler)
{
    m_state->onOutput = std::move(handler);
}

void ConsoleProcessRunner::setOnEnded(EndHandler handler)
{
    m_state->onEnded = std::move(handler);
}

void ConsoleProcessRunner::setGracePeriod(std::chrono::milliseconds grace)
{
    m_state->grace = grace;
}

bool ConsoleProcessRunner::run(const QStringList &argv, const QString &workDir, QString *error)
{
    State &s = *m_state;
    // started stays false when the start fails, so a failed run may be tried again. A run that did
    // start is never repeated, even after its end.
    if (s.started) {
        if (error)
            *error = QStringLiteral("The encoder of this row has already been started");
        return false;
    }
    const std::weak_ptr<State> weak = m_state;
    ChildRun::Setup setup;
    setup.delivery = ChildRun::Delivery::InPieces;
    setup.input = ChildRun::Input::KeepOpen;
    setup.pieceSize = kPieceSize;
    setup.onOutput = [weak](const QByteArray &piece) {
        // The locked pointer keeps State alive until this call returns, even if the handler
        // destroys the runner.
        auto state = weak.lock();
        if (!state || !state->onOutput)
            return;
        // A copy, so that a handler may replace itself or destroy the runner.
        const OutputHandler handler = state->onOutput;
        handler(piece);
    };
    setup.onEnded = [weak](int exitCode, const QByteArray &) {
        auto state = weak.lock();
        if (!state)
            return;
        // This is set before the handler runs, so isRunning is already false inside it, and a
        // suspend or terminate called from the handler does nothing.
        state->endReported = true;
        state->suspended = false;
        if (state->onEnded) {
            const EndHandler handler = state->onEnded;
            // After terminate(3), the handler gets 3 whatever status the child ended with.
            handler(state->terminateCode.value_or(exitCode));
        }
    };
    s.run = ChildRun::start(m_poster, argv, workDir, std::move(setup), error);
    if (!s.run)
        return false;
    s.started = true;
    return true;
}

void ConsoleProcessRunner::suspend()
{
    State &s = *m_state;
    // Refused after terminate, so the SIGCONT that terminate sent is not undone. suspended is set
    // only when the signal was sent.
    if (!isRunning() || s.suspended || s.terminateCode)
        return;
    if (s.run->child().signal(SIGSTOP))
        s.suspended = true;
}

void ConsoleProcessRunner::resume()
{
    State &s = *m_state;
    if (!s.suspended)
        return;
    s.run->child().signal(SIGCONT);
    s.suspended = false;
}

void ConsoleProcessRunner::terminate(int exitCode)
{
    State &s = *m_state;
    // A second signal would make the encoder abandon the file it is closing.
    if (!isRunning() || s.terminateCode)
        return;
    s.terminateCode = exitCode;
    s.run->child().signal(SIGTERM);
    // A stopped group acts on SIGTERM only once it runs again.
    if (s.suspended) {
        s.run->child().signal(SIGCONT);
        s.suspended = false;
    }
    s.run->child().killAfter(s.grace);
}

void ConsoleProcessRunner::finishNow()
{
    if (isRunning())
        m_state->run->finishWithoutEventLoop();
}

bool ConsoleProcessRunner::isRunning() const
{
    return m_state->started && !m_state->endReported;
}

bool ConsoleProcessRunner::isSuspended() const
{
    return m_state->suspended;
}

qint64 ConsoleProcessRunner::processId() const
{
    return m_state->run ? m_state->run->processId() : 0;
}
