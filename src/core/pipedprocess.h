/*
 * Holds the platform runner behind a unique_ptr, so this header needs only a forward declaration
 * of it. The destructor is declared here and defaulted in the source, where that type is complete.
 */
#pragma once

#include "core/pipedrunner.h"

#include <memory>

class PipeProcessRunner;
class UiPoster;

// The helper-child runner for the probe and the merge tool.
class PipedProcess : public PipedRunner
{
public:
    explicit PipedProcess(UiPoster &poster);
    ~PipedProcess() override;

    bool runPiped(const QStringList &arguments, const QString &workDir) override;
    void startJob(const QStringList &arguments, const QString &workDir,
                  std::function<void(const Result &result)> done) override;
    bool busy() const override;
    void waitUntilDone() override;
    QByteArray output() const override;
    int exitCode() const override;

private:
    std::unique_ptr<PipeProcessRunner> m_runner;
};
