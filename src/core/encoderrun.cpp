/*
 * Runs one encoder child process per row and turns what it prints into the row's progress.
 * startEncoder keeps the request, resets the counters, starts the one-second elapsed timer and
 * wires the process's callbacks: partial lines go to JvCreateProcessRead, complete lines to
 * keepReportLine, and the end to processEnded and on to the context's ended handler. Progress is
 * counted in ten-thousandths: the encoder's seconds over the request's duration, scaled into what
 * the pre-progress ticks leave. Each callback checks that its process is still the current one, so
 * a replaced process cannot write to a newer row.
 */
#include "core/encoderrun.h"

#include "core/commandline.h"
#include "core/joblist.h"
#include "core/messageboxes.h"
#include "core/skinobjects.h"
#include "core/textlookup.h"
#include "core/timetext.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

// The text from "time=" to the first dot before "bitrate=" must read as a plain decimal number:
// "time=83.45 bitrate=512kbits/s" gives 83.
int32_t parseEncoderSeconds(const QString &line)
{
    const qsizetype p = line.indexOf(QLatin1String("time="));
    if (p < 0)
        return 0;
    const qsizetype q = line.indexOf(QLatin1String("bitrate="));
    // "bitrate=" must come after "time=", otherwise the line is not taken as progress.
    if (q < 0 || q <= p)
        return 0;
    const qsizetype start = p + 5;
    const qsizetype dot = line.indexOf(QLatin1Char('.'), start);
    // The dot must lie between the two keys; a time with no fraction before "bitrate=" gives 0.
    if (dot < 0 || dot >= q)
        return 0;
    bool ok = false;
    const qint64 v = line.mid(start, dot - start).toLongLong(&ok, 10);
    // Values above 100000 seconds or below zero count as no progress, like unreadable ones; 0
    // makes JvCreateProcessRead ignore the line.
    if (!ok || v > 100000 || v < 0)
        return 0;
    return int32_t(v);
}

// Rounds the absolute quotient and puts the sign back, so halves go away from zero: mulDiv(5, 1,
// 2) gives 3 and mulDiv(-5, 1, 2) gives -3. A zero denominator gives -1.
int32_t mulDiv(int64_t value, int64_t numerator, int64_t denominator)
{
    if (denominator == 0)
        return -1;
    const int64_t product = value * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t a = product < 0 ? -product : product;
    const int64_t d = denominator < 0 ? -denominator : denominator;
    const int64_t rounded = (a + d / 2) / d;
    return int32_t(negative ? -rounded : rounded);
}

// Both timers tick once a second: m_convertUsed counts elapsed time and estimates the rest,
// m_timer2 advances the pre-progress while it runs.
EncoderRun::EncoderRun(Context context, QObject *parent) : QObject(parent), m_c(std::move(context))
{
    m_convertUsed.setInterval(1000);
    m_timer2.setInterval(1000);
    connect(&m_convertUsed, &QTimer::timeout, this, &EncoderRun::Convert_usedTimer);
    connect(&m_timer2, &QTimer::timeout, this, &EncoderRun::Timer2Timer);
}

EncoderRun::~EncoderRun() = default;

void EncoderRun::startEncoder(const intputrec &request)
{
    // The request is kept for the row's whole run: its duration scales the progress and its output
    // path is measured and shown.
    m_request = request;
    m_c.skin.SetObjectVisible(QStringLiteral("pl_play"), false);
    m_c.skin.SetObjectVisible(QStringLiteral("convertinfo"), true);
    m_elapsedSeconds = 0;
    m_remainingSeconds = 0;
    m_outputSizeKB = 0;
    // The panel names the new row at once, not only from its first progress line.
    updateInfoPanel();
    m_c.jobs.clearEncoderReport(currentRow());
    m_convertUsed.start();
    m_encoderRunning = true;

    // The previous row's process may still be on the stack: its end report is what
    // started this row. Keep it until the next row instead of destroying it here.
    m_retired = std::move(m_process);
    // m_stopped belongs to the current process only, so a new process starts unstopped.
    m_stopped = false;
    m_process = m_c.makeProcess ? m_c.makeProcess() : nullptr;
    // Without a factory or a process nothing runs and no end is reported here; a later
    // terminateEncoder reports one from the event loop.
    if (!m_process) {
        m_processRunning = false;
        return;
    }
    EncoderProcess *process = m_process.get();
    // Only the current row's process may write to the row, and once stopped it is
    // heard no more, though it may still be finishing its file; its end still counts.
    process->onLine = [this, process](const QString &line) {
        if (process == m_process.get() && !m_stopped)
            JvCreateProcessRead(line);
    };
    process->onCompletedLine = [this, process](const QString &line) {
        if (process == m_process.get() && !m_stopped)
            keepReportLine(line);
    };
    process->onEnded = [this, process](int exitCode) {
        // Only the current row's process may end the row.
        if (process == m_process.get())
            processEnded(exitCode);
    };
    QString error;
    // The request's command line is built and split into arguments; the work folder is trimmed of
    // surrounding spaces.
    m_processRunning = process->run(splitCommandLine(buildCommandLine(request)),
                                    request.workDir.trimmed(), &error);
    if (!m_processRunning) {
        // The run stays open until the user stops it, as with any encoder that gives no end.
        m_c.boxes.error(error);
        // Without a window the error becomes the row's report line and the row ends with 127 from
        // the event loop, after startEncoder has returned; the check does nothing if another
        // process has replaced this one meanwhile.
        if (m_endWhenUnstartable) {
            m_c.jobs.addEncoderLine(currentRow(), error);
            QTimer::singleShot(0, this, [this, process] {
                if (process == m_process.get() && !m_processRunning)
                    processEnded(127);
            });
        }
    }
}

// The exit code is recorded on the row the row pointer names before the queue's end handler runs.
void EncoderRun::processEnded(int exitCode)
{
    m_processRunning = false;
    // Killed from outside or crashed: the encoder could not say so itself. (A stopped
    // encoder reports the stop's code instead.)
    if (exitCode > 128 && !m_stopped) {
        // Codes above 128 are taken as 128 plus a signal number: 137 gives signal 9, described by
        // strsignal.
        const int sig = exitCode - 128;
        m_c.jobs.addEncoderLine(
            currentRow(),
            m_c.texts
                .LookUpText(QStringLiteral("Caption"), QStringLiteral("EncoderSignal"),
                            QStringLiteral("The encoder was ended by signal %1 (%2)"))
                .arg(sig)
                .arg(QString::fromLocal8Bit(::strsignal(sig))));
    }
    m_c.jobs.setExitCode(currentRow(), exitCode);
    if (m_c.ended)
        m_c.ended(exitCode);
}

void EncoderRun::terminateEncoder(int exitCode)
{
    // Set first, so lines still arriving from the process are dropped; its end is still handled.
    m_stopped = true;
    if (m_process && m_processRunning) {
        // The process's onEnded callback later reports exitCode.
        m_process->terminate(exitCode);
        return;
    }
    // Nothing runs (the encoder could not be started): report the end at once, so a
    // stopped run closes like any other.
    QMetaObject::invokeMethod(
        this, [this, exitCode] { processEnded(exitCode); }, Qt::QueuedConnection);
}

void EncoderRun::finishNow()
{
    if (m_process && m_processRunning)
        m_process->finishNow();
}

void EncoderRun::endRowDisplay()
{
    // Both timers stop and the progress text is cleared before the bar is reset, so setProgressBar
    // writes an empty hint.
    m_convertUsed.stop();
    m_timer2.stop();
    m_lastProgressLine.clear();
    setProgressBar(0);
    m_c.skin.SetObjectVisible(QStringLiteral("convertinfo"), false);
}

void EncoderRun::resetPauseCaption()
{
    // Marks the encoder running again, so the next togglePause suspends rather than resumes.
    m_encoderRunning = true;
    if (m_c.setPauseCaption)
        m_c.setPauseCaption(m_c.texts.LookUpText(QStringLiteral("Caption"), QStringLiteral("Pause"),
                                                 QStringLiteral("Pause")));
}

void EncoderRun::keepReportLine(const QString &line)
{
    // Progress lines, which hold both "time=" and "bitrate=", and blank lines stay out of the
    // row's report.
    const bool progressLine =
        line.contains(QLatin1String("time=")) && line.contains(QLatin1String("bitrate="));
    if (!progressLine && !line.trimmed().isEmpty())
        m_c.jobs.addEncoderLine(currentRow(), line);
}

void EncoderRun::JvCreateProcessRead(const QString &line)
{
    // Called with each state of the line being written; a line giving 0 seconds changes nothing.
    m_lastEncoderSeconds = parseEncoderSeconds(line);
    if (m_lastEncoderSeconds == 0)
        return;
    // Real progress has arrived: the pre-progress timer stops, and from then on showProgress adds
    // the ticks it reached.
    m_timer2.stop();
    if (m_request.durationSeconds <= 0) {
        // No duration to measure against: show how far the encoder got instead.
        m_progressValue = 0;
        m_lastProgressLine = line;
        setProgressBar(0);
        const int row = currentRow();
        if (m_c.jobs.isValidRow(row))
            m_c.jobs.setStatus(row, secondsToTimeText(m_lastEncoderSeconds));
        updateInfoPanel();
        return;
    }
    // Example: with 200 pre-progress ticks, a 600-second duration and 300 seconds reached,
    // mulDiv(300, 9800, 600) gives 4900, and showProgress adds the 200 ticks for 5100, shown as 51
    // percent.
    m_progressValue =
        mulDiv(m_lastEncoderSeconds, 10000 - m_preProgressTicks, m_request.durationSeconds);
    showProgress(m_progressValue);
    updateInfoPanel();
    m_lastProgressLine = line;
}

void EncoderRun::showProgress(int value)
{
    // While the pre-progress timer runs the value already is the tick count; once it has stopped,
    // the ticks reached are added.
    if (!m_timer2.isActive())
        value += m_preProgressTicks;
    setProgressBar(value);
    const int row = currentRow();
    if (!m_c.jobs.isValidRow(row))
        return;
    // The row's progress is a percent, clamped to 0 through 99.99.
    m_c.jobs.setProgress(row, std::clamp(value, 0, 9999) / 100.0);
}

void EncoderRun::setProgressBar(int value)
{
    // The bar's scale is 9999, and larger values are held at it.
    m_c.skin.SetBarFraction(QStringLiteral("convertpos"), std::min(value, 9999),
                            QStringLiteral("convert"), 9999);
    m_c.skin.SetObjectText(QStringLiteral("hint"), m_lastProgressLine);
}

void EncoderRun::updateInfoPanel()
{
    const QString &path = m_request.outputPath;
    m_c.skin.SetObjectText(QStringLiteral("filename"), QFileInfo(path).fileName());
    m_c.skin.SetObjectText(QStringLiteral("filesize"),
                           QString::number(m_outputSizeKB) + QStringLiteral(" KB"));
    m_c.skin.SetObjectText(QStringLiteral("filepath"), path);
    m_c.skin.SetObjectText(QStringLiteral("usedtime"), secondsToTimeText(m_elapsedSeconds));
    m_c.skin.SetObjectText(QStringLiteral("resttime"), secondsToTimeText(m_remainingSeconds));
}

void EncoderRun::Convert_usedTimer()
{
    // Incremented before the division, so it is never zero there.
    ++m_elapsedSeconds;
    // Remaining time is (10000 - progress) over progress per second: at 2500 after 50 seconds the
    // rate is 50, and 7500 / 50 gives 150 seconds. With no progress yet the previous estimate
    // stays.
    const double rate = double(m_progressValue) / double(m_elapsedSeconds);
    if (rate > 0)
        m_remainingSeconds = int32_t(roundHalfEven((10000 - m_progressValue) / rate));
    const QFileInfo out(m_request.outputPath);
    // A missing output file is shown as 1 KB.
    m_outputSizeKB = out.exists() ? out.size() / 1024 : 1;
    m_c.jobs.setTimes(currentRow(), m_elapsedSeconds, m_remainingSeconds);
}

void EncoderRun::Timer2Timer()
{
    // Each second adds a tick, shown as the value itself since the timer is active.
    ++m_preProgressTicks;
    showProgress(m_preProgressTicks);
}

void EncoderRun::togglePause()
{
    // Does nothing outside a run or while pre-progress runs; m_encoderRunning then says which way
    // to go, and the row's state follows.
    if (!(m_c.converting && m_c.converting()) || m_timer2.isActive())
        return;
    if (m_encoderRunning) {
        if (m_process)
            m_process->suspend();
        if (m_c.setPauseCaption)
            m_c.setPauseCaption(m_c.texts.LookUpText(
                QStringLiteral("Caption"), QStringLiteral("Continue"), QStringLiteral("Continue")));
        m_encoderRunning = false;
        m_c.jobs.setState(currentRow(), JobState::Paused);
    } else {
        if (m_process)
            m_process->resume();
        if (m_c.setPauseCaption)
            m_c.setPauseCaption(m_c.texts.LookUpText(
                QStringLiteral("Caption"), QStringLiteral("Pause"), QStringLiteral("Pause")));
        m_encoderRunning = true;
        m_c.jobs.setState(currentRow(), JobState::Running);
    }
}
