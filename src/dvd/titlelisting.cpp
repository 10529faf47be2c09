/*
 * Reads a title set's IFO file and appends one job row per playable title, and in chapter view one
 * indented row per chapter after it. LibraryReader adapts the reader library to the IfoSource
 * interface that read works through. read records the file's audio and subpicture descriptions in
 * the tables' last IFO record, filters program chains by duration, faults, played cells and size,
 * and derives each row's sector and time ranges. It ends by storing the half-open row range the
 * file produced, which StreamChoice uses to find a row's streams.
 */
#include "dvd/titlelisting.h"

#include "core/joblist.h"
#include "core/textlookup.h"
#include "core/timetext.h"
#include "dvd/dvdtables.h"
#include "dvd/titleset.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace
{

// The reader library behind the listing's calls; one file at a time.
class LibraryReader : public IfoSource
{
public:
    bool open(const QString &path) override
    {
        // Opening replaces the held file, so the reader serves one file at a time.
        m_file.reset(ifoOpen(QFile::encodeName(path).constData(), 0));
        return bool(m_file);
    }
    int numPgci() override { return ifoGetNumPGCI(m_file.get()); }
    int pgciInfo(int pgc, IfoPlayingTime &time) override
    {
        return ifoGetPGCIInfo(m_file.get(), pgc, &time);
    }
    std::vector<IfoCellRecord> cells(int pgc, int count) override
    {
        // Sized by the count pgciInfo reported, then cut to the records the library filled; a
        // negative result gives no cells.
        std::vector<IfoCellRecord> records(size_t(std::max(count, 0)));
        if (count > 0)
            records.resize(size_t(std::max(0, ifoGetPGCICells(m_file.get(), pgc, records.data()))));
        return records;
    }
    QString videoDesc() override { return QString::fromUtf8(ifoGetVideoDesc(m_file.get())); }
    int numAudio() override { return ifoGetNumAudio(m_file.get()); }
    QString audioDesc(int index) override
    {
        return QString::fromUtf8(ifoGetAudioDesc(m_file.get(), index));
    }
    int numSubPic() override { return ifoGetNumSubPic(m_file.get()); }
    QString subPicDesc(int index) override
    {
        return QString::fromUtf8(ifoGetSubPicDesc(m_file.get(), index));
    }
    QString fault(int pgc) override
    {
        const dvd::TitleSet *tables = ifoTitleSet(m_file.get());
        // An empty string means no fault, also when there are no title-set tables or pgc is
        // negative.
        return tables && pgc >= 0 ? QString::fromStdString(dvd::chainFault(*tables, size_t(pgc)))
                                  : QString();
    }

private:
    IfoFilePtr m_file;
};

int cellSeconds(const IfoCellRecord &cell)
{
    return TitleListing::hmsToSeconds(cell.hours, cell.minutes, cell.seconds);
}

QString firstWord(const QString &text)
{
    const int blank = text.indexOf(QLatin1Char(' '));
    // "AC3 English" gives "AC3 "; text without a blank comes back whole.
    return blank < 0 ? text : text.left(blank + 1); // with its trailing blank
}

} // namespace

std::unique_ptr<IfoSource> makeIfoReader()
{
    return std::make_unique<LibraryReader>();
}

TitleListing::TitleListing(Context context) : m_c(std::move(context)) {}

int TitleListing::hmsToSeconds(uint8_t hours, uint8_t minutes, uint8_t seconds)
{
    // 1 h 2 min 3 s gives 3723.
    return hours * 3600 + minutes * 60 + seconds;
}

QString TitleListing::twoDigits(int number)
{
    // 7 gives "07", 12 gives "12".
    return number < 10 ? QStringLiteral("0") + QString::number(number) : QString::number(number);
}

QString TitleListing::streamIdOf(const QString &description)
{
    // Up to four characters before the first ")": "English (0x80)" gives "0x80"; with no ")" the
    // id is "0".
    const int close = description.indexOf(QLatin1Char(')'));
    if (close < 0)
        return QStringLiteral("0");
    const int start = std::max(0, close - 4);
    return description.mid(start, close - start);
}

QString TitleListing::pictureSizeWord(const QString &videoDescription)
{
    // The second blank-separated word: "MPEG-2 720x576 4:3" gives "720x576"; fewer than two blanks
    // give an empty string.
    const int first = videoDescription.indexOf(QLatin1Char(' '));
    if (first < 0)
        return {};
    const int second = videoDescription.indexOf(QLatin1Char(' '), first + 1);
    if (second < 0)
        return {};
    return videoDescription.mid(first + 1, second - first - 1);
}

void TitleListing::readIfo(const QString &path)
{
    // Chapters are listed only when the tables are not in title view.
    read(path, !m_c.tables.titleView);
}

namespace
{

// The cells a player showing the first angle plays.
std::vector<IfoCellRecord> playedCells(std::vector<IfoCellRecord> cells)
{
    // Cells flagged with another angle are dropped; the rest keep their order.
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [](const IfoCellRecord &cell) { return cell.otherAngle != 0; }),
                cells.end());
    return cells;
}

double exactSeconds(const IfoCellRecord &cell)
{
    // Frames add a fraction when the frame rate is known: 10 s and 12 frames at 25 fps is 10.48 s.
    return cellSeconds(cell) +
           (cell.framesPerSecond > 0 ? double(cell.frames) / cell.framesPerSecond : 0.0);
}

int64_t sectorsOf(const IfoCellRecord &cell)
{
    // A cell whose last sector lies before its first counts as zero sectors.
    return std::max<int64_t>(0, int64_t(cell.lastSector) - cell.firstSector + 1);
}

// One program of a title: its cells from first to last (indices into the played cells).
struct Program {
    int number;
    size_t first;
    size_t last;
};

// The title's programs in playing order; a cell belongs to the program its number names, and
// a program ends where the next number begins.
std::vector<Program> programsOf(const std::vector<IfoCellRecord> &cells)
{
    std::vector<Program> programs;
    // Runs of equal numbers form one program: 1,1,2,2,2,3 gives program 1 (cells 0-1), 2 (2-4) and
    // 3 (5); a number returning after another starts a new entry.
    for (size_t j = 0; j < cells.size(); ++j) {
        if (programs.empty() || cells[j].programNumber != programs.back().number)
            programs.push_back({cells[j].programNumber, j, j});
        else
            programs.back().last = j;
    }
    return programs;
}

} // namespace

void TitleListing::read(const QString &path, bool chapters)
{
    // This file fills the last IFO record, which is created when the tables hold none.
    if (m_c.tables.ifoFiles.empty())
        m_c.tables.ifoFiles.push_back({});
    TIFOSelint &file = m_c.tables.ifoFiles.back();
    file.ifoPath = path;
    IfoSource &r = m_c.reader;
    // When the file cannot be opened only its path is recorded and no rows are added.
    if (!r.open(path))
        return;
    const int n = r.numPgci();
    // Rows appended below start at this index; rowEnd closes the range once all are added.
    file.firstRow = m_c.jobs.rowCount();
    file.audioCount = r.numAudio();
    file.audioDescs.clear();
    for (int i = 0; i < file.audioCount; ++i)
        file.audioDescs << r.audioDesc(i);
    file.subPicCount = r.numSubPic();
    file.subPicDescs.clear();
    for (int i = 0; i < file.subPicCount; ++i)
        file.subPicDescs << r.subPicDesc(i);
    // Every row starts with the first audio stream, or "0" when there is none, and with no
    // subtitle.
    const QString audioId =
        file.audioDescs.isEmpty() ? QStringLiteral("0") : streamIdOf(file.audioDescs.first());
    const QString status = readyText(m_c.texts);
    const QString video = r.videoDesc();
    const QString size = pictureSizeWord(video);

    // A row is only appended once it is known to stay: the list's marks and choices follow
    // every appended and removed row.
    const auto appendDvdRow = [&](const QString &caption, const TConvertInfo &info,
                                  const TDvdRange &range) {
        // convertInfos grows to cover the new row when needed; the row's original facts are reset
        // before being filled.
        const int row = m_c.jobs.appendRow(caption);
        auto &infos = m_c.jobs.convertInfos();
        if (infos.size() <= size_t(row))
            infos.resize(size_t(row) + 1);
        infos[size_t(row)] = info;
        m_c.jobs.dvdRanges()[size_t(row)] = range;
        Toriginalinfo &facts = m_c.jobs.originalInfo(row);
        facts = Toriginalinfo{};
        facts.resolution = range.isTitle ? size : size.trimmed();
        facts.durationText = secondsToTimeText(int32_t(info.duration));
        // Format words are set only on title rows in title view.
        if (range.isTitle && !chapters) {
            facts.videoFormat = firstWord(video);
            facts.audioFormat = firstWord(r.audioDesc(1));
        }
        m_c.jobs.setCell(row, JobList::SizeColumn, size);
        m_c.jobs.setCell(row, JobList::TimeColumn, secondsToTimeText(int32_t(info.duration)));
        if (m_c.setEstimateRow)
            m_c.setEstimateRow(row);
        // The column stays empty without an outputSize callback.
        m_c.jobs.setCell(row, JobList::OutputSizeColumn,
                         m_c.outputSize ? m_c.outputSize(info.duration) : QString());
        m_c.jobs.setStatus(row, status);
        return row;
    };

    for (int p = 0; p < n; ++p) {
        IfoPlayingTime time{};
        const int count = r.pgciInfo(p, time);
        const int d = hmsToSeconds(time.hours, time.minutes, time.seconds);
        // Chains with zero playing time are skipped silently; faulty ones are reported with their
        // 1-based number.
        if (d == 0)
            continue;
        if (const QString fault = r.fault(p); !fault.isEmpty()) {
            if (m_c.titleLeftOut)
                m_c.titleLeftOut(path, p + 1, fault);
            continue;
        }
        // The count from pgciInfo sizes the cell request.
        const std::vector<IfoCellRecord> cells = playedCells(r.cells(p, count));
        if (cells.empty())
            continue;
        // The first long cell that the title's first program goes on after begins the title
        // 300 sectors in, past what leads into it; otherwise the title begins with its first
        // cell.
        size_t beginCell = 0;
        int64_t beginSector = cells.front().firstSector;
        // At most the first 101 cells are checked. Example: a 5 s first cell at sectors 100-2099
        // followed by a program-1 cell puts the begin at sector 400.
        for (size_t i = 0; i <= 100 && i + 1 < cells.size(); ++i) {
            if (cellSeconds(cells[i]) > 1 && cells[i + 1].programNumber == 1) {
                beginCell = i;
                beginSector = int64_t(cells[i].firstSector) + 300;
                break;
            }
        }
        // Sectors the title plays from its begin: its cells need not lie in sector order.
        int64_t titleSectors = int64_t(cells[beginCell].lastSector) - beginSector + 1;
        for (size_t i = beginCell + 1; i < cells.size(); ++i)
            titleSectors += sectorsOf(cells[i]);
        // Titles under 1000 sectors are left out.
        if (titleSectors < 1000)
            continue;

        TConvertInfo info;
        info.audioId = audioId;
        info.subtitleId = QStringLiteral("0");
        info.beginSector = int32_t(beginSector);
        // The end is the last played cell's last sector, which with cells out of sector order need
        // not be the highest.
        info.endSector = int32_t(cells.back().lastSector);
        info.ifoPath = path;
        info.duration = d;
        info.beginTime = 0;
        info.endTime = d;
        TDvdRange range;
        // In chapter view the range starts at the first played cell rather than at the skipped-to
        // begin.
        range.beginSector = chapters ? int32_t(cells.front().firstSector) : info.beginSector;
        range.endSector = info.endSector;
        range.beginTime = 0;
        range.endTime = d;
        range.isTitle = 1;
        // Titles are numbered over the whole list without gaps, in the chapter view too (where
        // a title's place in the list counts the chapters before it).
        int titlesBefore = 0;
        // Title rows of earlier IFO files count too: after two titles and their chapters this one
        // is Title_03.
        for (int row = 0; row < m_c.jobs.rowCount(); ++row)
            titlesBefore += m_c.jobs.dvdRanges()[size_t(row)].isTitle ? 1 : 0;
        const QString title = QStringLiteral("Title_") + twoDigits(titlesBefore + 1);
        appendDvdRow(title, info, range);
        if (!chapters)
            continue;

        // A chapter is a program, whole: from its first cell's first sector to its last
        // cell's last, as long as its cells together; it begins where the chapters before it
        // end.
        double offset = 0;
        // offset is the unrounded running time; rounding each boundary rather than each length
        // keeps totals from drifting: chapters of 10.4 s each begin at 0, 10 and 21 and last 10,
        // 11 and 10 s.
        for (const Program &program : programsOf(cells)) {
            double seconds = 0;
            int64_t sectors = 0;
            for (size_t j = program.first; j <= program.last; ++j) {
                seconds += exactSeconds(cells[j]);
                sectors += sectorsOf(cells[j]);
            }
            const int begin = int(std::lround(offset));
            const int cd = int(std::lround(offset + seconds)) - begin;
            offset += seconds;
            // A skipped chapter has already advanced offset, so later chapters keep their true
            // begin times.
            if (cd <= 0 || sectors < 1000)
                continue;
            TConvertInfo ci;
            ci.audioId = audioId;
            ci.subtitleId = QStringLiteral("0");
            ci.beginSector = int32_t(cells[program.first].firstSector);
            ci.endSector = int32_t(cells[program.last].lastSector);
            ci.ifoPath = path;
            ci.duration = cd;
            ci.beginTime = begin;
            ci.endTime = begin + cd;
            ci.titleCaption = title;
            TDvdRange cr;
            cr.beginSector = ci.beginSector;
            cr.endSector = ci.endSector;
            cr.beginTime = ci.beginTime;
            cr.endTime = ci.endTime;
            cr.isTitle = 0;
            // Captions use the program number, so skipped chapters leave gaps in the numbering.
            appendDvdRow(QStringLiteral("  Chapter_") + twoDigits(program.number), ci, cr);
        }
    }
    // The file's rows end here, after every title and chapter it added.
    file.rowEnd = m_c.jobs.rowCount();
}
