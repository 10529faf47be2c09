#pragma once

#include "core/batchrequest.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <memory>

class ConverterApp;
class QSocketNotifier;

// The program converting from the command line, without a window: the paths become rows as
// a drop on the window makes them, the profile and output folder are chosen, and the run
// goes as Start makes it go, while each row's progress and end are printed. Ctrl+C (or a
// SIGTERM) stops the running row as Stop does; the program ends when the run has.
class BatchRun : public QObject
{
    Q_OBJECT
public:
    BatchRun(ConverterApp &app, BatchRequest request, FILE *out = stdout, FILE *err = stderr);
    ~BatchRun() override;

    // Starts from the event loop; its end quits the application with the exit status.
    void start();

    static constexpr int kAllConverted = 0;
    static constexpr int kSomeFailed = 1;
    static constexpr int kBadCommandLine = 2;
    static constexpr int kInterrupted = 130;

private:
    void addPaths();
    void importWatch();
    void startRun();
    void rowChanged(int row);
    void rowEnded(int row);
    void runOver();
    void interrupted();
    void finish(int status);
    void say(const QString &line);
    void complain(const QString &line);

    ConverterApp &m_app;
    BatchRequest m_request;
    FILE *m_out;
    FILE *m_err;
    bool m_terminal = false;
    bool m_progressShown = false; // a progress line without its line break is on the terminal
    QTimer m_poll;
    QElapsedTimer m_lastProgress;
    int m_skipped = 0;
    int m_converted = 0;
    int m_failed = 0;
    int m_runningRow = -1;
    bool m_running = false;
    bool m_interrupted = false;
    bool m_finished = false;
    QSocketNotifier *m_signals = nullptr;
};
