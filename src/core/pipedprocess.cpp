/*
 * Implements PipedRunner by forwarding every call to a PipeProcessRunner that it creates with the
 * UI poster and owns. startJob only adapts the runner's exit code and output pair into one Result
 * for the caller's done handler.
 */
#include "core/pipedprocess.h"

#include "platform/pipeprocessrunner.h"

PipedProcess::PipedProcess(UiPoster &poster) : m_runner(std::make_unique<PipeProcessRunner>(poster))
{
}

PipedProcess::~PipedProcess() = default;

bool PipedProcess::runPiped(const QStringList &arguments, const QString &workDir)
{
    return m_runner->runPiped(arguments, workDir);
}

void PipedProcess::startJob(const QStringList &arguments, const QString &workDir,
                            std::function<void(const Result &result)> done)
{
    m_runner->startBeside(arguments, workDir,
                          [done = std::move(done)](int exitCode, const QByteArray &output) {
                              done(Result{exitCode, output});
                          });
}

bool PipedProcess::busy() const
{
    return m_runner->busy();
}

void PipedProcess::waitUntilDone()
{
    m_runner->waitUntilDone();
}

QByteArray PipedProcess::output() const
{
    return m_runner->output();
}

int PipedProcess::exitCode() const
{
    return m_runner->exitCode();
}
