/*
 * Ties the job list to the DVD tables around the focused row and the two DVD views, through the
 * references and callbacks given in Context. rowClicked makes the selected row the focus and, in
 * the DVD edition, copies every row's tick into the current view's marks before the stream lists
 * are filled. switchView turns the view over, clears the rows and choices, and reads each file
 * again in order. It then restores the view's marks and ends with a rowClicked on the longest row.
 */
#include "dvd/listviews.h"

#include "core/commandstates.h"
#include "core/joblist.h"
#include "core/messageboxes.h"
#include "core/skinobjects.h"
#include "core/textlookup.h"
#include "dvd/dvdtables.h"
#include "dvd/streamchoice.h"
#include "dvd/titlelisting.h"

ListViews::ListViews(Context context) : m_c(context) {}

void ListViews::rowClicked()
{
    // Clicks are ignored while a preview plays or a conversion runs; an unset callback counts as
    // false.
    if ((m_c.previewPlaying && m_c.previewPlaying()) || (m_c.converting && m_c.converting()))
        return;
    JobList &jobs = m_c.jobs;
    const int row = jobs.firstSelected();
    // With nothing selected, only the command states are refreshed and previewRow keeps its old
    // value.
    if (row < 0) {
        m_c.commands.UpdateCommandStates();
        return;
    }
    m_c.skin.SetObjectText(QStringLiteral("alltime"), jobs.originalInfo(row).durationText);
    m_c.previewRow = row;
    m_c.commands.UpdateCommandStates();
    if (m_c.fileEdition && m_c.fileEdition())
        return;
    // The snapshot replaces the whole list, so its length matches the current row count.
    std::vector<bool> marks(size_t(jobs.rowCount()));
    for (int r = 0; r < jobs.rowCount(); ++r)
        marks[size_t(r)] = jobs.isChecked(r);
    m_c.tables.current() = std::move(marks);
    m_c.streams.fillStreamLists(row);
}

void ListViews::switchView()
{
    if (m_c.previewPlaying && m_c.previewPlaying()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(27));
        return;
    }
    if (m_c.converting && m_c.converting()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(26));
        return;
    }
    DvdTables &dvd = m_c.tables;
    JobList &jobs = m_c.jobs;
    dvd.titleView = !dvd.titleView;
    // This runs after the flip, so it clears the marks of the view being entered if rows were
    // removed in it.
    dvd.forgetMarksAfterRemoval();
    jobs.clearRows();
    dvd.clearChoices();
    // The files are read again, in order, into the new view.
    const std::vector<TIFOSelint> files = std::move(dvd.ifoFiles);
    dvd.ifoFiles.clear();
    for (const TIFOSelint &file : files) {
        TIFOSelint record;
        record.ifoPath = file.ifoPath;
        dvd.ifoFiles.push_back(record);
        m_c.listing.readIfo(file.ifoPath);
    }
    const int rows = jobs.rowCount();
    if (rows == 0) {
        m_c.commands.UpdateCommandStates();
        return;
    }
    std::optional<std::vector<bool>> &marks = dvd.current();
    // A view with no stored marks starts with every row ticked.
    if (!marks)
        marks = std::vector<bool>(size_t(rows), true);
    // Rows added in the other view have no mark yet here: they come ticked.
    if (marks->size() < size_t(rows))
        marks->resize(size_t(rows), true);
    for (int row = 0; row < rows; ++row)
        jobs.setChecked(row, (*marks)[size_t(row)]);
    // The longest row takes the focus; rowClicked then stores the restored marks for this view and
    // fills its stream lists.
    jobs.selectOnly(longestRow(jobs.convertInfos(), rows));
    rowClicked();
}

void ListViews::checkAll(bool checked, bool storeForView)
{
    for (int row = 0; row < m_c.jobs.rowCount(); ++row) {
        m_c.jobs.setChecked(row, checked);
        if (storeForView)
            m_c.tables.store(row, checked);
    }
}
