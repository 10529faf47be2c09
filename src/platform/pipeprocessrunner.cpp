#include "platform/pipeprocessrunner.h"

#include "platform/childrun.h"

#include <QTimer>

#include <utility>

PipeProcessRunner::PipeProcessRunner(UiPoster &poster) : m_poster(poster) {}

PipeProcessRunner::~PipeProcessRunner()
{
    if (m_run)
        m_run->close();
    for (const std::shared_ptr<ChildRun> &run : m_beside)
        run->close();
}

void PipeProcessRunner::startBeside(const QStringList &argv, const QString &workDir,
                                    FinishedHandler done)
{
    ChildRun::Setup setup;
    setup.delivery = ChildRun::Delivery::Whole;
    setup.input = ChildRun::Input::Closed;
    setup.pieceSize = kPieceSize;
    setup.onEnded = [done](int exitCode, const QByteArray &output) {
        if (done)
            done(exitCode, output);
    };
    // Runs that have ended are let go one call later, so that none is destroyed while its
    // own report (which may well have started this run) is still on the stack.
    m_ended.clear();
    for (auto it = m_beside.begin(); it != m_beside.end();) {
        if ((*it)->ended()) {
            m_ended.push_back(std::move(*it));
            it = m_beside.erase(it);
        } else {
            ++it;
        }
    }
    QString error;
    std::shared_ptr<ChildRun> run =
        ChildRun::start(m_poster, argv, workDir, std::move(setup), &error);
    if (!run) {
        QTimer::singleShot(0, [done] {
            if (done)
                done(-1, {});
        });
        return;
    }
    m_beside.push_back(std::move(run));
}

void PipeProcessRunner::setOnFinished(FinishedHandler handler)
{
    m_onFinished = std::move(handler);
}

std::shared_ptr<ChildRun> PipeProcessRunner::startNext(const QStringList &argv,
                                                       const QString &workDir, QString *error)
{
    ChildRun::Setup setup;
    setup.delivery = ChildRun::Delivery::Whole;
    setup.input = ChildRun::Input::Closed;
    setup.pieceSize = kPieceSize;
    setup.onEnded = [this, handler = m_onFinished](int exitCode, const QByteArray &output) {
        if (handler)
            handler(exitCode, output);
        startWaiting();
    };
    std::shared_ptr<ChildRun> run =
        ChildRun::start(m_poster, argv, workDir, std::move(setup), error);
    // A run that could not start leaves the runner idle with an empty output.
    m_run = run;
    return run;
}

bool PipeProcessRunner::runPiped(const QStringList &argv, const QString &workDir, QString *error)
{
    // One child at a time: a run asked for while another goes starts after it.
    if (busy()) {
        m_waiting.push_back({argv, workDir});
        return true;
    }
    return startNext(argv, workDir, error) != nullptr;
}

void PipeProcessRunner::startWaiting()
{
    while (!m_waiting.empty() && !(m_run && !m_run->ended() && !m_run->closed())) {
        const Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        QString error;
        if (!startNext(next.argv, next.workDir, &error))
            qWarning("%s", qPrintable(error));
    }
}

bool PipeProcessRunner::busy() const
{
    return (m_run && !m_run->ended() && !m_run->closed()) || !m_waiting.empty();
}

void PipeProcessRunner::waitUntilDone()
{
    // The end is reported here, at once, and starts the run that waits, if any.
    while (busy()) {
        if (!(m_run && !m_run->ended() && !m_run->closed())) {
            startWaiting();
            continue;
        }
        const std::shared_ptr<ChildRun> run = m_run;
        run->finishWithoutEventLoop();
    }
}

QByteArray PipeProcessRunner::output() const
{
    return m_run ? m_run->output() : QByteArray();
}

int PipeProcessRunner::exitCode() const
{
    return m_run ? m_run->exitCode() : -1;
}

qint64 PipeProcessRunner::processId() const
{
    return m_run ? m_run->processId() : 0;
}
