/*
 * Runs the encoder through a console process runner and turns its raw output into lines. Each
 * output piece goes to the line assembler, whose two callbacks forward to the public onLine and
 * onCompletedLine hooks when those are set. When the process ends, the assembler is flushed before
 * onEnded, so the last partial line arrives first. The control calls pass straight to the runner.
 */
#include "core/consoleencoderprocess.h"

#include "platform/consoleprocessrunner.h"

ConsoleEncoderProcess::ConsoleEncoderProcess(UiPoster &poster)
    : m_runner(std::make_unique<ConsoleProcessRunner>(poster)), m_lines(
                                                                    [this](const QString &line) {
                                                                        if (onLine)
                                                                            onLine(line);
                                                                    },
                                                                    [this](const QString &line) {
                                                                        if (onCompletedLine)
                                                                            onCompletedLine(line);
                                                                    })
{
    m_runner->setOnOutput([this](const QByteArray &piece) { m_lines.feed(piece); });
    m_runner->setOnEnded([this](int exitCode) {
        m_lines.finish();
        if (onEnded)
            onEnded(exitCode);
    });
}

// Defined here, where ConsoleProcessRunner is a complete type, as unique_ptr needs in order to
// destroy it.
ConsoleEncoderProcess::~ConsoleEncoderProcess() = default;

bool ConsoleEncoderProcess::run(const QStringList &arguments, const QString &workDir,
                                QString *error)
{
    return m_runner->run(arguments, workDir, error);
}

void ConsoleEncoderProcess::suspend()
{
    m_runner->suspend();
}

void ConsoleEncoderProcess::resume()
{
    m_runner->resume();
}

void ConsoleEncoderProcess::terminate(int exitCode)
{
    m_runner->terminate(exitCode);
}

void ConsoleEncoderProcess::finishNow()
{
    m_runner->finishNow();
}
