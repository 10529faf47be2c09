#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Runs the helper children: the merge tool, one at a time, and probes beside it; each
// keeps all of its output.
class PipedRunner
{
public:
    virtual ~PipedRunner() = default;
    // Starts the child, or lines it up behind the one running; false when it could not be
    // started (the output stays empty).
    virtual bool runPiped(const QStringList &arguments, const QString &workDir) = 0;

    struct Result {
        int exitCode = -1;
        QByteArray output;
    };
    // Starts a child beside any other run and returns at once. done is called later, from
    // the event loop, with what the child printed once it has ended; with exit code -1 and
    // no output when it could not be started.
    virtual void startJob(const QStringList &arguments, const QString &workDir,
                          std::function<void(const Result &result)> done) = 0;
    virtual bool busy() const = 0;
    // For the program's end: blocks, handling no event, until the children started or
    // lined up with runPiped have ended and been reported.
    virtual void waitUntilDone() = 0;
    virtual QByteArray output() const = 0;
    virtual int exitCode() const = 0;
};
