/*
 * Plays a job-list row through the PreviewCalls engine and keeps the skin's seek bars, time texts
 * and row status in step with it. A play method picks the row, refuses while a conversion runs or
 * an earlier playback is still going, then startPlaying shows the panel and hooks the engine's
 * event and end functions before Play is called. The engine's event starts a one-second timer
 * whose ticks advance m_playPosition, map it onto the bars' 0..10000 scale and stop the preview
 * once the engine reports no sector or the row's length is reached. Two flags are kept: m_playing
 * is what the user sees as playing, while m_engineRunning holds until the engine reports its end,
 * and a new play waits for both to be false. Seeks from the bars and 30-second steps go through
 * the engine's Seek, and the timer stays idle until the engine reports that the seek is complete.
 */
#include "preview/previewplayback.h"

#include "core/commandline.h"
#include "core/commandstates.h"
#include "core/conversionsession.h"
#include "core/encoderrun.h"
#include "core/joblist.h"
#include "core/messageboxes.h"
#include "core/outputnames.h"
#include "core/skinobjects.h"
#include "core/textlookup.h"
#include "core/timetext.h"
#include "dvd/dvdtables.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace
{

const QString kPlayBar = QStringLiteral("play_bar");
const QString kCutPlayBar = QStringLiteral("cut_play_bar");
const QString kPlayTime = QStringLiteral("play_time");
const QString kCutPlayTime = QStringLiteral("cut_play_time");
const QString kZeroTime = QStringLiteral("00:00:00");

} // namespace

PreviewPlayback::PreviewPlayback(Context context, QObject *parent)
    : QObject(parent), m_c(std::move(context))
{
    // One tick per second: each tick counts one second in m_playPosition, so the time shown is a
    // count of ticks rather than a position read from the engine.
    m_play_time.setInterval(1000);
    connect(&m_play_time, &QTimer::timeout, this, &PreviewPlayback::onPositionTick);
}

PreviewPlayback::~PreviewPlayback()
{
    // The engine may outlive the playback: its reports must not reach it any more.
    m_c.engine.SetEventFuntion({});
    m_c.engine.SetEndFunction({});
    // The end function was cleared just above, so stopping here brings no end report back to this
    // object.
    if (m_playing || m_engineRunning)
        m_c.engine.Stop();
}

bool PreviewPlayback::isDvdRow(int row) const
{
    // A row counts as a DVD row only when it has a convert record with a non-empty IFO path; rows
    // beyond the record list are file rows.
    return m_c.jobs.isValidRow(row) && size_t(row) < m_c.jobs.convertInfos().size() &&
           !m_c.jobs.convertInfos()[size_t(row)].ifoPath.isEmpty();
}

int PreviewPlayback::rowLength(int row) const
{
    if (!m_c.jobs.isValidRow(row))
        return 0;
    // The record's duration is narrowed through 64 and 32 bits to an int; a file row's length is
    // parsed from its duration text instead.
    if (isDvdRow(row))
        return int32_t(uint32_t(uint64_t(m_c.jobs.convertInfos()[size_t(row)].duration)));
    return timeTextToSeconds(m_c.jobs.originalInfo(row).durationText);
}

QString PreviewPlayback::dvdSourceText(const TConvertInfo &info)
{
    // The record's own sectors: a preview plays the whole row, also after trimming.
    TDvdRange whole;
    whole.beginSector = info.beginSector;
    whole.endSector = info.endSector;
    return dvdInputText(info, whole);
}

void PreviewPlayback::setStatus(int row, const QString &text)
{
    if (m_c.jobs.isValidRow(row))
        m_c.jobs.setStatus(row, text);
}

void PreviewPlayback::play()
{
    if (m_c.jobs.isEmpty())
        return;
    int row = m_c.jobs.firstSelected();
    // With nothing selected, a DVD list goes to its longest row and a file list to its first; this
    // only picks the play method, as each of those selects the row itself.
    if (row < 0)
        row = isDvdRow(0) ? longestRow(m_c.jobs.convertInfos(), m_c.jobs.rowCount()) : 0;
    if (isDvdRow(row))
        playDvdRow();
    else
        playFileRow();
}

void PreviewPlayback::togglePreview()
{
    if (m_playing)
        stopPreview();
    else
        play();
}

void PreviewPlayback::startPlaying(int row, PlayKind kind)
{
    // Both flags rise together; m_engineRunning falls only when the engine's end is reported (or
    // when Play is never reached), while m_playing also falls in stopPreview.
    m_playing = true;
    m_engineRunning = true;
    m_kind = kind;
    const PreviewPanel panel =
        m_c.showPanel ? m_c.showPanel(kind == PlayKind::Trimmer) : PreviewPanel{};
    m_c.previewRow = row;
    m_playPosition = 0;
    // The window and both functions are set before Play, in the order the engine's calls require;
    // the lambdas capture this, which the destructor clears.
    m_c.engine.InitPreviewWindow(panel.surface, panel.width, panel.height);
    m_c.engine.SetEventFuntion([this] { onPlaybackEvent(); });
    m_c.engine.SetEndFunction([this] { onPlaybackEnded(); });
}

void PreviewPlayback::onPlaybackEnded()
{
    // The player is done with the panel; what follows depends on what was playing.
    m_engineRunning = false;
    // Destroying the window frees the engine for the next Play, which the play methods refuse
    // while m_engineRunning is set.
    m_c.engine.DestroyPreviewWindow();
    switch (m_kind) {
    case PlayKind::File:
        m_c.skin.SetSliderPosition(kPlayBar, 0);
        m_c.skin.SetObjectText(kPlayTime, kZeroTime);
        setStatus(m_c.previewRow, QStringLiteral("Stop"));
        m_playing = false;
        break;
    case PlayKind::Trimmer:
        m_c.skin.SetSliderPosition(kCutPlayBar, 0);
        m_c.skin.SetObjectText(kCutPlayTime, kZeroTime);
        m_playing = false;
        break;
    case PlayKind::Dvd:
        // The position display sees the end at its next tick, as it does a stop.
        break;
    }
    m_c.commands.UpdateCommandStates();
}

void PreviewPlayback::playDvdRow()
{
    if (m_c.jobs.isEmpty())
        return;
    if (m_c.jobs.firstSelected() < 0)
        m_c.jobs.selectOnly(longestRow(m_c.jobs.convertInfos(), m_c.jobs.rowCount()));
    // A running conversion blocks the preview, showing a warning from the interface strings.
    if (m_c.converting && m_c.converting()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(26));
        return;
    }
    // Play on a paused preview resumes it: togglePause clears m_paused and the playing check below
    // then returns.
    if (m_paused)
        togglePause();
    // A stopped preview's player reports its end first: one playback at a time.
    if (m_playing || m_engineRunning)
        return;
    const int row = m_c.jobs.firstSelected();
    // The selected row may be a file row; then nothing plays.
    if (!isDvdRow(row))
        return;
    startPlaying(row, PlayKind::Dvd);
    m_source = dvdSourceText(m_c.jobs.convertInfos()[size_t(row)]);
    // Commands are updated before Play, so they already see m_playing set.
    m_c.commands.UpdateCommandStates();
    m_c.engine.Play(m_source);
}

void PreviewPlayback::playFileRow()
{
    if (m_c.jobs.isEmpty())
        return;
    if (m_c.jobs.firstSelected() < 0)
        m_c.jobs.selectOnly(0);
    if (m_c.converting && m_c.converting()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(26));
        return;
    }
    if (m_paused)
        togglePause();
    if (m_playing || m_engineRunning)
        return;
    const int row = m_c.jobs.firstSelected();
    startPlaying(row, PlayKind::File);
    m_c.commands.UpdateCommandStates();
    // Before Play, Seek sets the start position at 0; a negative result means nothing was armed,
    // so the preview is undone here.
    if (m_c.engine.Seek(0) < 0) {
        // Nothing was started: no end will be reported.
        m_engineRunning = false;
        m_c.engine.DestroyPreviewWindow();
        stopPreview();
        return;
    }
    setStatus(row, QStringLiteral("Play"));
    m_source = m_c.jobs.originalInfo(row).sourcePath;
    m_c.engine.Play(m_source);
}

void PreviewPlayback::trimPlay(int row)
{
    if (!m_c.jobs.isValidRow(row))
        return;
    if (m_paused)
        togglePause();
    // Only DVD rows play in the trimming window; its end report resets the cut bar and clears both
    // flags.
    if (m_playing || m_engineRunning || !isDvdRow(row))
        return;
    startPlaying(row, PlayKind::Trimmer);
    m_source = dvdSourceText(m_c.jobs.convertInfos()[size_t(row)]);
    m_c.engine.Play(m_source);
}

void PreviewPlayback::stopPreview()
{
    // Stop is asked only while m_playing; the engine's end arrives later and clears
    // m_engineRunning, so a new play must wait for it.
    if (m_playing)
        m_c.engine.Stop();
    if (m_c.hidePanels)
        m_c.hidePanels();
    m_play_time.stop();
    m_c.skin.SetSliderPosition(kPlayBar, 0);
    // The main window's bar runs on a 0..10000 scale and the trimming window's on 0..9999, the
    // same scales onPositionTick uses.
    m_c.skin.SetBarFraction(QStringLiteral("playpos"), 0, QStringLiteral("Play"), 10000);
    m_c.skin.SetBarFraction(QStringLiteral("cutplaypos"), 0, QStringLiteral("CutPlay"), 9999);
    m_c.skin.SetObjectText(kPlayTime, kZeroTime);
    m_playing = false;
    m_paused = false;
    m_c.commands.UpdateCommandStates();
    m_c.skin.SetObjectVisible(kPlayBar, false);
    m_c.skin.SetObjectVisible(kCutPlayBar, false);
}

void PreviewPlayback::togglePause()
{
    if (!m_playing)
        return;
    // The flag flips before the status is set so it shows the new state; the timer stops while
    // paused so the position shown does not run ahead.
    m_paused = !m_paused;
    m_c.engine.Pause();
    setStatus(m_c.previewRow, m_paused ? QStringLiteral("Pause") : QStringLiteral("Play"));
    if (m_paused)
        m_play_time.stop();
    else
        m_play_time.start();
}

void PreviewPlayback::onPlaybackEvent()
{
    // Runs once playback starts and after each completed seek; restarting the timer here ends the
    // state seeking() reports, an idle timer while playing unpaused.
    m_c.skin.SetObjectVisible(kCutPlayBar, true);
    m_c.skin.SetObjectVisible(kPlayBar, true);
    // A paused preview's position stays put until it runs again.
    if (!m_paused)
        m_play_time.start();
}

void PreviewPlayback::onPositionTick()
{
    // The second is counted first; the sector is asked for only to learn whether playback still
    // runs: a negative one means it ended or stopped, which is how a DVD preview's end reaches
    // stopPreview.
    ++m_playPosition;
    int32_t sector = -1;
    m_c.engine.GetBeginLBA(&sector);
    if (sector < 0) {
        stopPreview();
        return;
    }
    // During a drag the count still advances, but the bar and time are left to onSeekDrag.
    if (m_c.seekDragging)
        return;
    const int length = rowLength(m_c.previewRow);
    // With a length of 0 the first tick stops the preview, which also keeps mulDiv below from
    // dividing by zero.
    if (m_playPosition >= length) {
        stopPreview();
        m_play_time.stop();
        return;
    }
    // At second 45 of a 90-second row, f = 45 * 10000 / 90 = 5000, the bar's middle.
    const int f = mulDiv(m_playPosition, 10000, length);
    const QString time = secondsToTimeText(m_playPosition);
    // m_trimmerOpen, not the play kind, picks which window's controls move.
    if (m_trimmerOpen) {
        m_c.skin.SetObjectText(kCutPlayTime, time);
        m_c.skin.SetSliderPosition(kCutPlayBar, f);
        m_c.skin.SetBarFraction(QStringLiteral("cutplaypos"), f, QStringLiteral("CutPlay"), 9999);
    } else {
        m_c.skin.SetObjectText(kPlayTime, time);
        m_c.skin.SetSliderPosition(kPlayBar, f);
        m_c.skin.SetBarFraction(QStringLiteral("playpos"), f, QStringLiteral("Play"), 10000);
    }
}

void PreviewPlayback::onSeekRelease(const QString &object)
{
    // The drag is over however the release is taken: the position display runs on.
    m_c.seekDragging = false;
    if ((m_c.converting && m_c.converting()) || !m_playing)
        return;
    if (!m_play_time.isActive() && !m_paused)
        return; // a seek is still under way
    const int s = m_c.skin.GetSliderPosition(object);
    m_play_time.stop();
    const int length = rowLength(m_c.previewRow);
    // The slider maps back to seconds, never below 1: 2500 on a 120-second row gives 2500 * 120 /
    // 10000 = 30.
    m_playPosition = std::max(1, int(mulDiv(s, length, 10000)));
    // A target past the length or a failed Seek ends the preview; otherwise the timer stays
    // stopped until the engine's event reports the completed seek.
    if (m_playPosition > length || m_c.engine.Seek(m_playPosition) < 0) {
        stopPreview();
    } else if (object == kCutPlayBar) {
        m_c.skin.SetBarFraction(QStringLiteral("cutplaypos"), s, QStringLiteral("CutPlay"), 9999);
    } else {
        m_c.skin.SetBarFraction(QStringLiteral("playpos"), s, QStringLiteral("Play"), 10000);
    }
}

void PreviewPlayback::onSeekDrag(const QString &object)
{
    // Only while a drag runs and a row is chosen; a previewRow of -1 means none.
    if (!m_c.seekDragging || m_c.jobs.isEmpty() || m_c.previewRow == -1)
        return;
    // Values above 10000 are clamped, so the time shown never exceeds the row's length.
    const int s = std::min(m_c.skin.GetSliderPosition(object), 10000);
    const int t = mulDiv(s, rowLength(m_c.previewRow), 10000);
    if (object == kCutPlayBar) {
        m_c.skin.SetObjectText(kCutPlayTime, secondsToTimeText(t));
        m_c.skin.SetBarFraction(QStringLiteral("cutplaypos"), s, QStringLiteral("CutPlay"), 9999);
    } else {
        m_c.skin.SetObjectText(kPlayTime, secondsToTimeText(t));
        m_c.skin.SetBarFraction(QStringLiteral("playpos"), s, QStringLiteral("Play"), 10000);
    }
}

void PreviewPlayback::step(const QString &timeObject, int seconds)
{
    if (!m_playing)
        return;
    // The step starts from the time text shown, not from m_playPosition: at 60 seconds a back step
    // targets 30 and a forward step 90.
    const int t = timeTextToSeconds(m_c.skin.GetObjectText(timeObject));
    const int target = t + seconds;
    // A back step to 0 or below, or a forward step to the length or beyond, is ignored.
    if (seconds < 0 ? target < 1 : target >= rowLength(m_c.previewRow))
        return;
    m_playPosition = target;
    m_play_time.stop();
    // The time shown is where the picture goes, at once: a mark taken now must not pair the
    // old time with the new picture.
    m_c.skin.SetObjectText(timeObject, secondsToTimeText(target));
    if (m_c.engine.Seek(target) < 0)
        stopPreview();
}

QString PreviewPlayback::snapshotPath(const QString &folder, const QString &caption,
                                      const std::function<bool(const QString &)> &exists,
                                      const QString &titleCaption)
{
    // Named as the row's DVD output is, its extension replaced by ".bmp".
    const QString name = dvdRowFileName(caption, titleCaption);
    QString candidate = folder + name + QStringLiteral(".bmp");
    // The loop tries name.bmp, then name_1.bmp, name_2.bmp and so on, until the passed-in test
    // finds one free.
    for (int n = 1; exists(candidate); ++n)
        candidate = folder + name + QLatin1Char('_') + QString::number(n) + QStringLiteral(".bmp");
    return candidate;
}

void PreviewPlayback::saveSnapshot(const QString &outputFolderText)
{
    if (!m_playing || !m_c.jobs.isValidRow(m_c.previewRow)) {
        m_c.skin.SetStatusText(
            m_c.texts.LookUpText(QStringLiteral("Hint"), QStringLiteral("NoStill"),
                                 QStringLiteral("Play a row to save a still picture of it.")));
        return;
    }
    // The folder as a conversion takes it ("~", relative to the home folder), made whole.
    QString folder =
        outputFolderText.trimmed().isEmpty()
            ? QString()
            : ConversionSession::absoluteOutputFolder(outputFolderText, QDir::homePath());
    // mkpath also succeeds for a folder that already exists; an empty text or a folder that cannot
    // be made only sets a hint.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        m_c.skin.SetStatusText(m_c.texts
                                   .LookUpText(QStringLiteral("Hint"),
                                               QStringLiteral("StillNoFolder"),
                                               QStringLiteral("The still picture was not saved: "
                                                              "the folder \"%1\" cannot be made."))
                                   .arg(outputFolderText));
        return;
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const auto &infos = m_c.jobs.convertInfos();
    const QString path = snapshotPath(
        folder, m_c.jobs.caption(m_c.previewRow),
        [](const QString &p) { return QFileInfo::exists(p) || QFileInfo(p).isSymLink(); },
        size_t(m_c.previewRow) < infos.size() ? infos[size_t(m_c.previewRow)].titleCaption
                                              : QString());
    // The engine neither replaces a file nor writes when nothing plays; its result only picks the
    // status text.
    const bool saved = m_c.engine.CatchPicture(path);
    m_c.skin.SetStatusText(
        saved ? m_c.texts
                    .LookUpText(QStringLiteral("Hint"), QStringLiteral("StillSaved"),
                                QStringLiteral("Still picture saved: %1"))
                    .arg(path)
              : m_c.texts
                    .LookUpText(QStringLiteral("Hint"), QStringLiteral("StillNotSaved"),
                                QStringLiteral("The still picture could not be saved as %1."))
                    .arg(path));
}
