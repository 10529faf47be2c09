/*
 * Drives one conversion run over the job list, row by row. startConversion marks checked rows
 * Queued and starts the first. convertNextRow finds the next checked row, settles the output
 * folder and a free output name, fills the request and starts the encoder.
 * JvCreateProcessTerminate takes the encoder's exit code, records the row's result, and either
 * queues the next row or ends the run. endRun merges outputs and returns unreached rows to Idle;
 * after a complete run it reports the counts and carries out the finish action. m_converting,
 * m_stopping and m_rowPointer are the state these share, and StayAwake derives its wanted flag
 * from the session and the rows.
 */
#include "core/conversionsession.h"

#include "core/commandstates.h"
#include "core/edition.h"
#include "core/encodercontrol.h"
#include "core/joblist.h"
#include "core/mergecontrol.h"
#include "core/messageboxes.h"
#include "core/outputfolderfield.h"
#include "core/outputnames.h"
#include "core/profilestate.h"
#include "core/queuesettings.h"
#include "core/requestbuilder.h"
#include "core/textlookup.h"
#include "platform/inifile.h"
#include "platform/shellactions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

ConversionSession::ConversionSession(SessionContext context, QObject *parent)
    : QObject(parent), m_c(std::move(context))
{
}

bool ConversionSession::importing() const
{
    // importing is an optional callback; when it is unset, the session counts as not importing.
    return m_c.importing && m_c.importing();
}

void ConversionSession::startConversion()
{
    // While files are probed the list is still growing; the run starts after the import.
    if (m_converting || importing())
        return;
    // Two encoders never run at once, and the stopped run still closes (and merges).
    if (m_stopping) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(26));
        return;
    }
    if (m_c.previewPlaying && m_c.previewPlaying()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(27));
        return;
    }
    if (m_c.jobs.isEmpty())
        return;
    if (!m_c.jobs.anyChecked()) {
        m_c.boxes.information(QStringLiteral("Please select one file."));
        return;
    }
    // Every run scans from the top row.
    m_rowPointer = 0;
    // The state captions come from the text lookup with English defaults. They are set once per
    // run, before any row changes state.
    m_c.jobs.setStateTexts(
        {.finish = finishText(),
         .failed = m_c.texts.LookUpText(QStringLiteral("Caption"), QStringLiteral("Failed"),
                                        QStringLiteral("Failed")),
         .stop = m_c.texts.LookUpText(QStringLiteral("Caption"), QStringLiteral("Stop"),
                                      QStringLiteral("Stop")),
         .queued = m_c.texts.LookUpText(QStringLiteral("Caption"), QStringLiteral("Waiting"),
                                        QStringLiteral("Waiting"))});
    // Only checked rows are queued; unchecked ones keep their state and are skipped by
    // reachCheckedRow.
    for (int row = 0; row < m_c.jobs.rowCount(); ++row)
        if (m_c.jobs.isChecked(row))
            m_c.jobs.setState(row, JobState::Queued);
    m_c.encoder.resetPreProgressTicks();
    m_converting = true;
    emit convertingChanged(true);
    m_c.commands.UpdateCommandStates();
    m_c.merge.startMergeCommand();
    // Goes through continueRun, like the queued continuation after each row, so every row start
    // passes the m_converting check.
    continueRun();
}

void ConversionSession::continueRun()
{
    if (m_converting)
        convertNextRow();
}

void ConversionSession::markFinished(int row)
{
    // Only a row this run converted; a failed row keeps telling the user so.
    if (m_c.jobs.state(row) == JobState::Running || m_c.jobs.state(row) == JobState::Paused)
        m_c.jobs.setState(row, JobState::Done);
}

// With home /h: "~" gives /h, "~/out" gives /h/out, "out" gives /h/out, and an absolute path is
// kept as it is. "~user" gets no special meaning and becomes /h/~user.
QString ConversionSession::absoluteOutputFolder(const QString &text, const QString &home)
{
    if (text == QLatin1String("~"))
        return home;
    if (text.startsWith(QLatin1String("~/")))
        return home + text.mid(1);
    if (QDir::isAbsolutePath(text))
        return text;
    return QDir(home).filePath(text);
}

bool ConversionSession::chooseOutputFolder(const QString &chosen)
{
    if (chosen.isEmpty())
        return false;
    if (!IniFile::fitsOneLine(chosen)) {
        m_c.boxes.warning(m_c.texts.LookUpText(
            QStringLiteral("Caption"), QStringLiteral("Folder name with a line break"),
            QStringLiteral("The name of this folder holds a line break, which the settings "
                           "cannot keep. Please choose another folder.")));
        return false;
    }
    QString folder = absoluteOutputFolder(chosen, QDir::homePath());
    // A trailing slash is kept on the stored folder because uniqueOutputPath builds paths by plain
    // concatenation.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_c.settings.outputFolder = folder;
    m_c.outputField.setText(folder);
    return true;
}

void ConversionSession::takeOutputFolder()
{
    QString folder = m_c.outputField.text();
    // A blank field falls back to the default-folder callback, or to empty text when none is set,
    // and the field shows the result.
    if (folder.trimmed().isEmpty()) {
        folder = m_c.defaultOutputFolder ? m_c.defaultOutputFolder() : QString();
        m_c.outputField.setText(folder);
    }
    const QString absolute = absoluteOutputFolder(folder, QDir::homePath());
    // The field is rewritten only when expansion changed the text, e.g. "~/v" becomes the absolute
    // path under home.
    if (absolute != folder) {
        folder = absolute;
        m_c.outputField.setText(folder);
    }
    // Every missing level: the default folder lies inside the videos folder, which a
    // fresh account may not have. A failure shows when the encoder cannot write.
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_c.settings.outputFolder = folder;
}

QString ConversionSession::uniqueOutputPath(const QString &folder, const QString &base,
                                          const QString &extension)
{
    QString candidate = folder + base + extension;
    // Tries base then extension, then base_1, base_2 and so on. A link whose target is missing
    // still counts as taken, through the isSymLink test. For example, when clip and clip_1 with
    // the extension exist, the result is clip_2 with the extension.
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = folder + base + QLatin1Char('_') + QString::number(n) + extension;
    return candidate;
}

bool ConversionSession::reachCheckedRow()
{
    // Stops at the current row if it is checked. Otherwise it advances, and once past the last row
    // it ends the run and returns false, so the caller starts nothing.
    for (;;) {
        if (m_c.jobs.isChecked(m_rowPointer))
            return true;
        ++m_rowPointer;
        if (m_rowPointer >= m_c.jobs.rowCount()) {
            endRun();
            return false;
        }
    }
}

void ConversionSession::convertNextRow()
{
    if (!reachCheckedRow())
        return;
    takeOutputFolder();
    const bool dvd = !m_c.edition.isFileEdition();
    // The file edition names the output after the row caption. The DVD edition combines the
    // caption with the row's title caption, using an empty title when convertInfos has no entry
    // for the row.
    QString name = safeFileName(m_c.jobs.caption(m_rowPointer));
    if (dvd) {
        const auto &infos = m_c.jobs.convertInfos();
        name = dvdRowFileName(m_c.jobs.caption(m_rowPointer),
                              size_t(m_rowPointer) < infos.size()
                                  ? infos[size_t(m_rowPointer)].titleCaption
                                  : QString());
    }
    m_c.request.outputPath =
        uniqueOutputPath(m_c.settings.outputFolder, name, m_c.profile.profileExtension());
    m_c.jobs.setState(m_rowPointer, JobState::Running);
    m_c.jobs.setOutputPath(m_rowPointer, m_c.request.outputPath);
    // fillRequest fills the rest of the request for this row. The loudness and graphics card
    // options are appended to its profileOptions afterwards, so they come last.
    m_c.builder.fillRequest(m_rowPointer, m_c.request);
    if (m_c.settings.evenLoudness)
        m_c.request.profileOptions += QStringLiteral(" -evenloudness");
    // On the card where the user wants it and it encodes the profile's codec; the encoder
    // itself falls back to software should the card fail on this row.
    if (m_c.settings.useGraphicsCard && m_c.graphicsCardFor)
        if (const QString device = m_c.graphicsCardFor(m_c.request.profileOptions);
            !device.isEmpty())
            m_c.request.profileOptions += QStringLiteral(" -hwenc ") + device;
    if (dvd)
        m_c.encoder.resetProgressDisplay();
    // Each output is registered for the merge before its encoder starts, whether or not the row
    // later succeeds.
    m_c.merge.addMergeInput(m_rowPointer, m_c.request.outputPath);
    emit rowStarted(m_rowPointer);
    m_c.encoder.startEncoder(m_c.request);
    // A DVD row's encoder first looks ahead in the sectors: a progress of its own meanwhile.
    if (dvd)
        m_c.encoder.startPreProgress();
}

void ConversionSession::JvCreateProcessTerminate(int exitCode)
{
    // Any exit ends a stop in progress, so startConversion and the busy checks accept again after
    // this.
    m_stopping = false;
    // An encoder that failed on its own is no finished row; a stopped one keeps the stop text.
    if (m_converting && exitCode == 0)
        markFinished(m_rowPointer);
    // During a run, any nonzero exit code marks the row Failed.
    if (m_converting && exitCode != 0 && m_c.jobs.isValidRow(m_rowPointer)) {
        m_c.jobs.setState(m_rowPointer, JobState::Failed);
        // The output name was free when the row began (uniqueOutputPath), so a file there
        // now is this run's unfinished one; it must not pass for a converted file.
        const QFileInfo output(m_c.request.outputPath);
        if (output.exists() && !output.isSymLink() && QFile::remove(output.filePath()))
            m_c.jobs.addEncoderLine(
                m_rowPointer,
                m_c.texts
                    .LookUpText(QStringLiteral("Caption"), QStringLiteral("UnfinishedRemoved"),
                                QStringLiteral("The unfinished file %1 was removed"))
                    .arg(output.filePath()));
    }
    m_c.encoder.endRowDisplay();
    // rowEnded goes out only for a valid checked row. After a stop the pointer lies past the end,
    // so no second rowEnded follows the one stopConversion already sent.
    if (m_c.jobs.isValidRow(m_rowPointer) && m_c.jobs.isChecked(m_rowPointer))
        emit rowEnded(m_rowPointer, m_c.jobs.state(m_rowPointer));
    // After a stop this makes the pointer rowCount+2, e.g. 7 for 5 rows, which keeps endRun from
    // treating the run as complete.
    ++m_rowPointer;
    if (m_converting && m_c.jobs.isValidRow(m_rowPointer)) {
        // Not inside this end: the next row starts once the event loop has it.
        QMetaObject::invokeMethod(this, &ConversionSession::continueRun, Qt::QueuedConnection);
        return;
    }
    endRun();
}

void ConversionSession::endRun()
{
    // Merging runs on every end, stopped or complete, whenever the merge setting is on.
    if (m_c.settings.mergeOn)
        m_c.merge.mergeOutputs();
    // endRun can follow a stop that already cleared m_converting, so convertingChanged(false) is
    // emitted only once per run.
    const bool wasConverting = m_converting;
    m_converting = false;
    if (wasConverting)
        emit convertingChanged(false);
    // Rows a stopped run never reached are out of it again.
    for (int row = 0; row < m_c.jobs.rowCount(); ++row)
        if (m_c.jobs.state(row) == JobState::Queued)
            m_c.jobs.setState(row, JobState::Idle);
    m_c.commands.UpdateCommandStates();
    const int count = m_c.jobs.rowCount();
    // Only a run that walked exactly past its last row goes on to the summary and the finish
    // action; with 5 rows, a complete run leaves the pointer at 5.
    if (m_rowPointer != count)
        return;
    m_c.encoder.resetProgressDisplay();
    int converted = 0, failed = 0;
    for (int row = 0; row < count; ++row) {
        // Each bool adds 0 or 1. Unchecked rows are not counted, whatever their state.
        converted += m_c.jobs.state(row) == JobState::Done && m_c.jobs.isChecked(row);
        failed += m_c.jobs.state(row) == JobState::Failed && m_c.jobs.isChecked(row);
    }
    emit runEnded(converted, failed);
    // 1 opens the output folder, 2 powers off, and any other value does nothing.
    switch (m_c.settings.finishAction) {
    case 1:
        m_c.shell.openFolder(m_c.settings.outputFolder);
        break;
    case 2:
        m_c.shell.powerOff();
        break;
    default:
        break;
    }
}

void ConversionSession::stopConversion()
{
    if (!m_converting)
        return;
    // Set first, so startConversion and refusedWhileBusy refuse until the encoder's end clears it.
    m_stopping = true;
    m_c.encoder.terminateEncoder(99);
    // A stop between two rows stops no row: the next one had not begun.
    const JobState state =
        m_c.jobs.isValidRow(m_rowPointer) ? m_c.jobs.state(m_rowPointer) : JobState::Idle;
    if (m_c.jobs.isChecked(m_rowPointer) &&
        (state == JobState::Running || state == JobState::Paused)) {
        m_c.jobs.setState(m_rowPointer, JobState::Stopped);
        emit rowEnded(m_rowPointer, JobState::Stopped);
    }
    m_c.encoder.resetPauseCaption();
    m_c.encoder.resetProgressDisplay();
    // Past the end: rowCount alone would let endRun count the stopped run as complete and run the
    // summary and finish action.
    m_rowPointer = m_c.jobs.rowCount() + 1;
    m_converting = false;
    emit convertingChanged(false);
    m_c.encoder.stopPreProgress();
    m_c.commands.UpdateCommandStates();
}

bool ConversionSession::refusedWhileBusy()
{
    // An import refuses without a message, while a playing preview or a run shows a warning.
    if (importing())
        return true;
    if (m_c.previewPlaying && m_c.previewPlaying()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(27));
        return true;
    }
    if (m_converting || m_stopping) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(26));
        return true;
    }
    return false;
}

void ConversionSession::removeRows()
{
    if (refusedWhileBusy())
        return;
    if (!m_c.jobs.anySelected())
        return;
    int last = -1;
    // i advances only past kept rows, because a removal shifts the next row into i. last ends as
    // the index of the last removal.
    for (int i = 0; i < m_c.jobs.rowCount();) {
        if (m_c.jobs.isSelected(i)) {
            m_c.jobs.removeRow(i);
            last = i;
        } else {
            ++i;
        }
    }
    // Selects the row that took the last removed row's place, or the new last row. For example,
    // from rows 0 to 4, removing 3 and 4 gives last 3 and rowCount-1 of 2, so row 2 is selected.
    if (!m_c.jobs.isEmpty())
        m_c.jobs.selectOnly(std::min(last, m_c.jobs.rowCount() - 1));
    m_c.commands.UpdateCommandStates();
}

void ConversionSession::clearRows()
{
    if (refusedWhileBusy())
        return;
    if (m_c.jobs.isEmpty()) {
        m_c.commands.UpdateCommandStates();
        return;
    }
    // The QPointer becomes null if the session is destroyed before the answer arrives.
    QPointer<ConversionSession> self(this);
    m_c.boxes.question(m_c.texts.LoadInterfaceString(29), [self](bool yes) {
        // The answer comes later: a run or an import may have begun meanwhile.
        if (!self)
            return;
        if (yes && !self->m_converting && !self->m_stopping && !self->importing())
            self->m_c.jobs.clearRows();
        self->m_c.commands.UpdateCommandStates();
    });
}

// For example, 1 and 0 give "1 file converted."; 3 and 2 give "3 files converted, 2 failed."; 0
// and 0 give "0 files converted.".
QString runSummaryText(int converted, int failed)
{
    QString text = converted == 1 ? QStringLiteral("1 file converted")
                                  : QStringLiteral("%1 files converted").arg(converted);
    if (failed > 0)
        text +=
            failed == 1 ? QStringLiteral(", 1 failed") : QStringLiteral(", %1 failed").arg(failed);
    return text + QLatin1Char('.');
}

// Re-evaluates on each change that can alter its answer: a run starting or ending, and any row
// changing, being removed or being cleared.
StayAwake::StayAwake(const ConversionSession &session, const JobList &jobs, QObject *parent)
    : QObject(parent), m_session(session), m_jobs(jobs)
{
    connect(&session, &ConversionSession::convertingChanged, this, &StayAwake::evaluate);
    // A pause or a resume is a change of its row's state.
    connect(&jobs, &JobList::rowChanged, this, &StayAwake::evaluate);
    connect(&jobs, &JobList::rowRemoved, this, &StayAwake::evaluate);
    connect(&jobs, &JobList::rowsCleared, this, &StayAwake::evaluate);
}

void StayAwake::evaluate()
{
    bool paused = false;
    // The scan stops at the first paused row; wanted is false while any row is paused.
    for (int row = 0; row < m_jobs.rowCount() && !paused; ++row)
        paused = m_jobs.state(row) == JobState::Paused;
    const bool wanted = m_session.converting() && !paused;
    // Emits only on a real change, so repeated row updates send no repeated signals.
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    emit wantedChanged(wanted);
}
