/*
 * Drives the trimming window for the job list's DVD rows. windowShown lists them, keeping in
 * m_rows the job row behind each window row, and selects the longest. mark stores the time shown
 * in the play-time label, together with the sector the engine reports, into the row's convert info
 * and DVD range, and updates the row's list line. windowClosing stops playback and writes each
 * listed row's new duration before the size estimates are recomputed.
 */
#include "preview/segmenttrimmer.h"

#include "core/joblist.h"
#include "core/messageboxes.h"
#include "core/skinobjects.h"
#include "core/textlookup.h"
#include "core/timetext.h"
#include "dvd/dvdtables.h"
#include "preview/previewplayback.h"

#include <algorithm>

namespace
{

// The playing-time label: mark reads its text, and back and forward step it.
const QString kCutPlayTime = QStringLiteral("cut_play_time");

} // namespace

SegmentTrimmer::SegmentTrimmer(Context context) : m_c(std::move(context)) {}

int SegmentTrimmer::jobRow(int windowRow) const
{
    // Window rows out of range, including -1 for no selection, map to -1.
    return windowRow >= 0 && size_t(windowRow) < m_rows.size() ? m_rows[size_t(windowRow)] : -1;
}

void SegmentTrimmer::bt_cutClick()
{
    // Only the first refusal that applies is shown; a missing callback skips its check.
    if (m_c.playback.previewPlaying()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(27));
    } else if (m_c.converting && m_c.converting()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(26));
    } else if (m_c.titleView && !m_c.titleView()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(28));
    } else if (m_c.fileEdition && m_c.fileEdition()) {
        // Files carry no sectors to cut by: only DVD titles can be cut.
        m_c.boxes.information(m_c.texts.LookUpText(
            QStringLiteral("MessageDlg"), QStringLiteral("Cutting works on DVD titles."),
            QStringLiteral("Cutting works on DVD titles. Open the DVD converter and add a DVD "
                           "to cut its titles.")));
    } else if (m_c.showWindow) {
        m_c.showWindow();
    }
}

void SegmentTrimmer::windowShown(TrimmerList &list)
{
    // Kept until windowClosing; trimRowClick and trimPlay do nothing while it is null.
    m_list = &list;
    m_c.playback.setTrimmerOpen(true);
    list.clearRows();
    m_rows.clear();
    JobList &jobs = m_c.jobs;
    for (int row = 0; row < jobs.rowCount(); ++row) {
        // Only DVD rows are listed, so window row i is job row m_rows[i].
        if (!m_c.playback.isDvdRow(row))
            continue;
        const TConvertInfo &info = jobs.convertInfos()[size_t(row)];
        list.addRow(jobs.caption(row), secondsToTimeText(info.beginTime),
                    secondsToTimeText(info.endTime));
        m_rows.push_back(row);
    }
    if (m_rows.empty())
        return;
    // The longest of the listed rows.
    std::vector<TConvertInfo> listed;
    // longestRow sees only the listed rows, so its answer is used directly as a window row.
    for (int row : m_rows)
        listed.push_back(jobs.convertInfos()[size_t(row)]);
    list.selectRow(longestRow(listed, int(listed.size())));
    // Loads the selected row's times into the labels, as a click on the row would.
    trimRowClick();
    m_c.skin.SetObjectVisible(QStringLiteral("cut_play_bar"), false);
}

void SegmentTrimmer::trimRowClick()
{
    // Switching rows is ignored while a preview plays.
    if (!m_list || m_c.playback.previewPlaying())
        return;
    const int row = jobRow(m_list->selectedRow());
    if (row < 0)
        return;
    const TConvertInfo &info = m_c.jobs.convertInfos()[size_t(row)];
    m_c.playback.selectPreviewRow(row);
    m_c.skin.SetSliderPosition(QStringLiteral("cut_play_bar"), 0);
    m_c.skin.SetObjectText(QStringLiteral("cut_begin_time"), secondsToTimeText(info.beginTime));
    m_c.skin.SetObjectText(QStringLiteral("cut_end_time"), secondsToTimeText(info.endTime));
    m_c.skin.SetObjectText(kCutPlayTime, QStringLiteral("00:00:00"));
}

void SegmentTrimmer::trimPlay()
{
    if (!m_list)
        return;
    const int row = jobRow(m_list->selectedRow());
    if (row >= 0)
        m_c.playback.trimPlay(row);
}

void SegmentTrimmer::beginEndRefused()
{
    const QString text = QStringLiteral("The begin time should be less than the end time.");
    m_c.boxes.information(m_c.texts.LookUpText(QStringLiteral("MessageDlg"), text, text));
}

void SegmentTrimmer::markBegin()
{
    mark(true);
}

void SegmentTrimmer::markEnd()
{
    mark(false);
}

void SegmentTrimmer::mark(bool begin)
{
    // Until a seek reaches the picture, the sector on screen is not the time shown.
    if (!m_c.playback.previewPlaying() || m_c.playback.seeking())
        return;
    const int row = m_c.playback.previewRowIndex();
    if (!m_c.jobs.isValidRow(row) || size_t(row) >= m_c.jobs.convertInfos().size())
        return;
    const QString shown = m_c.skin.GetObjectText(kCutPlayTime);
    const int t = timeTextToSeconds(shown);
    TConvertInfo &info = m_c.jobs.convertInfos()[size_t(row)];
    // With begin 10 and end 100, Set start at 100 is refused and at 99 accepted; Set end at 10 is
    // refused.
    if (begin ? t >= info.endTime : t <= info.beginTime) {
        beginEndRefused();
        return;
    }
    int32_t sector = -1;
    // sector starts at -1, so a call that writes no sector counts as nothing on screen.
    m_c.engine.GetBeginLBA(&sector);
    if (sector < 0)
        return; // nothing on screen to mark
    // The range and the convert info share the row index, so the sector and its time are stored
    // side by side.
    TDvdRange &range = m_c.jobs.dvdRanges()[size_t(row)];
    (begin ? range.beginSector : range.endSector) = sector;
    (begin ? info.beginTime : info.endTime) = t;
    m_c.skin.SetObjectText(
        begin ? QStringLiteral("cut_begin_time") : QStringLiteral("cut_end_time"), shown);
    // The playing row's line of the list, whichever line is selected now.
    const auto line = std::find(m_rows.begin(), m_rows.end(), row);
    // Rows that are not listed have no line to update.
    if (m_list && line != m_rows.end()) {
        const int windowRow = int(line - m_rows.begin());
        if (begin)
            m_list->setBeginText(windowRow, shown);
        else
            m_list->setEndText(windowRow, shown);
    }
}

void SegmentTrimmer::back()
{
    // back and forward differ only in the sign of the step.
    m_c.playback.step(kCutPlayTime, -30);
}

void SegmentTrimmer::forward()
{
    m_c.playback.step(kCutPlayTime, 30);
}

void SegmentTrimmer::windowClosing()
{
    if (m_c.playback.previewPlaying())
        m_c.playback.stopPreview();
    JobList &jobs = m_c.jobs;
    // Each listed row's duration becomes end minus begin, written both to its original info and to
    // the time column.
    for (int row : m_rows) {
        if (!jobs.isValidRow(row))
            continue;
        const TConvertInfo &info = jobs.convertInfos()[size_t(row)];
        const QString time = secondsToTimeText(info.endTime - info.beginTime);
        jobs.originalInfo(row).durationText = time;
        jobs.setCell(row, JobList::TimeColumn, time);
    }
    // Called once, after every duration has been written.
    if (m_c.recomputeOutputSizes)
        m_c.recomputeOutputSizes();
    // m_list is cleared last, so the rows above are updated while the window still counts as open.
    m_c.playback.setTrimmerOpen(false);
    m_list = nullptr;
}
