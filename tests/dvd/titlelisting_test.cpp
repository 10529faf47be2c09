// The title and chapter listing over a scripted IFO reader: which program chains
// and cells become rows, their captions, sectors, times and stream ids.
#include "dvd/dvdtables.h"
#include "dvd/titlelisting.h"

#include "core/joblist.h"
#include "core/textlookup.h"

#include "support/testenv.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

#include <map>
#include <set>
#include <utility>

namespace
{

// One scripted cell: its sector range, the program (chapter) it belongs to, and its playing time
// in whole seconds, which cells() splits into hours, minutes and seconds.
struct Cell {
    uint32_t first, last;
    uint8_t program;
    int seconds;
};

// One scripted program chain: the whole playing time that pgciInfo reports and its cells in
// playing order.
struct Pgc {
    int seconds;
    std::vector<Cell> cells;
};

// Answers the listing's IFO queries from public fields that each test fills in before calling
// read(); nothing is read from disk.
class ScriptedIfo : public IfoSource
{
public:
    std::vector<Pgc> pgcs;
    // Each description ends with its stream id in parentheses; the first test expects "0x80" as a
    // title's audio id, which is the id from the first of these.
    QStringList audio{QStringLiteral("English AC3 6ch (0x80)"),
                      QStringLiteral("German AC3 2ch (0x81)")};
    QStringList subs{QStringLiteral("English (0x20)")};
    QString video = QStringLiteral("MPEG-2 720x576 PAL 16:9");
    // Set to false to make open() fail, so the listing must add no rows for the file.
    bool opens = true;
    // (chain, cell) pairs, both from 0, that are another angle's cells.
    std::set<std::pair<int, int>> otherAngles;
    // Keyed from 1, while fault() receives the chain index from 0 and adds 1 before looking it up.
    std::map<int, QString> faults; // by chain, from 1

    bool open(const QString &) override { return opens; }
    int numPgci() override { return int(pgcs.size()); }
    // Splits the chain's seconds into the playing time, with frames left at 0; for example, 3661
    // becomes 1 h, 1 min, 1 s. Returns the chain's cell count.
    int pgciInfo(int p, IfoPlayingTime &t) override
    {
        const int s = pgcs[size_t(p)].seconds;
        t = {uint8_t(s / 3600), uint8_t(s / 60 % 60), uint8_t(s % 60), 0};
        return int(pgcs[size_t(p)].cells.size());
    }
    // The second argument is ignored; every call rebuilds the records from pgcs.
    std::vector<IfoCellRecord> cells(int p, int) override
    {
        std::vector<IfoCellRecord> out;
        for (const Cell &c : pgcs[size_t(p)].cells) {
            IfoCellRecord r{};
            r.firstSector = c.first;
            r.lastSector = c.last;
            r.programNumber = c.program;
            r.hours = uint8_t(c.seconds / 3600);
            r.minutes = uint8_t(c.seconds / 60 % 60);
            r.seconds = uint8_t(c.seconds % 60);
            // out.size() is the index of the cell being built, so the pair matches otherAngles'
            // (chain, cell) entries counted from 0.
            r.otherAngle = otherAngles.count({p, int(out.size())}) ? 1 : 0;
            out.push_back(r);
        }
        return out;
    }
    QString videoDesc() override { return video; }
    int numAudio() override { return int(audio.size()); }
    QString audioDesc(int i) override { return i < audio.size() ? audio[i] : QString(); }
    int numSubPic() override { return int(subs.size()); }
    QString subPicDesc(int i) override { return i < subs.size() ? subs[i] : QString(); }
    // An empty string means the chain has no fault; any other text makes the listing leave the
    // chain out, as DamagedChainsAreLeftOutWithTheirReason checks.
    QString fault(int p) override { return faults.count(p + 1) ? faults.at(p + 1) : QString(); }
};

// Returns the default passed with every lookup, so the captions and list items the tests expect
// are the listing's own default texts.
class Texts : public TextLookup
{
public:
    QString LookUpText(const QString &, const QString &, const QString &def) const override
    {
        return def;
    }
    QString LoadInterfaceString(int) override { return {}; }
};

// The listing is built with references to the four members above it; C++ initializes members in
// declaration order, so listing must stay last.
struct Rig {
    JobList jobs;
    DvdTables tables;
    Texts texts;
    ScriptedIfo ifo;
    // The expected OutputSizeColumn text "3661 KB" comes from this formatter.
    TitleListing listing{{.jobs = jobs,
                          .tables = tables,
                          .texts = texts,
                          .reader = ifo,
                          .setEstimateRow = {},
                          .outputSize = [](int64_t s) { return QString::number(s) + " KB"; }}};
    // Each call appends an empty file record and reads into it, so a second call lists a second
    // file after the first file's rows.
    void read(bool chapters)
    {
        tables.titleView = !chapters;
        tables.ifoFiles.push_back({});
        listing.readIfo(QStringLiteral("/dvd/VIDEO_TS/VTS_01_0.IFO"));
    }
    QStringList captions() const
    {
        QStringList out;
        for (int r = 0; r < jobs.rowCount(); ++r)
            out << jobs.caption(r);
        return out;
    }
};

} // namespace

// Four chains: one is dropped because it has no playing time and one because it is too short; the
// two that remain are numbered 01 and 02.
TEST(TitleListing, SkipsEmptyAndShortTitlesAndNumbersWithoutGaps)
{
    Rig r;
    // The third chain begins 300 sectors into its first cell, at 10300, because that cell lasts at
    // least 2 s and is followed by a program-1 cell; 10300 to 10900 is under 1000 sectors, so it
    // is no title.
    r.ifo.pgcs = {
        {0, {{0, 50000, 1, 10}}}, // no playing time
        {600, {{0, 5000, 1, 300}, {5001, 9000, 1, 300}}},
        {30, {{10000, 10400, 1, 20}, {10401, 10900, 1, 10}}}, // 600 sectors from its begin
        {3661, {{20000, 90000, 1, 3661}}}};                   // a single cell
    r.read(false);
    EXPECT_EQ(r.captions(), (QStringList{"Title_01", "Title_02"}));
    const TConvertInfo &first = r.jobs.convertInfos()[0];
    EXPECT_EQ(first.beginSector, 300) << "the first long cell followed by program 1, + 300";
    EXPECT_EQ(first.endSector, 9000);
    EXPECT_EQ(first.audioId, QStringLiteral("0x80"));
    // The subtitle id stays "0" even though the file lists a subtitle stream.
    EXPECT_EQ(first.subtitleId, QStringLiteral("0"));
    EXPECT_EQ(first.duration, 600);
    EXPECT_EQ(first.endTime, 600);
    EXPECT_EQ(r.jobs.dvdRanges()[0].isTitle, 1);
    // A single cell has no next cell: the title starts with its own first cell.
    EXPECT_EQ(r.jobs.convertInfos()[1].beginSector, 20000);
    EXPECT_EQ(r.jobs.cell(1, JobList::TimeColumn), QStringLiteral("01:01:01"));
    // The picture size is the second word of the video description.
    EXPECT_EQ(r.jobs.cell(1, JobList::SizeColumn), QStringLiteral("720x576"));
    EXPECT_EQ(r.jobs.cell(1, JobList::OutputSizeColumn), QStringLiteral("3661 KB"));
    EXPECT_EQ(r.jobs.status(1), QStringLiteral("Ready"));
    const Toriginalinfo &facts = r.jobs.originalInfo(0);
    EXPECT_EQ(facts.videoFormat, QStringLiteral("MPEG-2 "));
    // The audio format shown is the stream's description up to its parenthesis.
    EXPECT_EQ(facts.audioFormat, QStringLiteral("German ")) << "the description of stream 1";
    const TIFOSelint &file = r.tables.ifoFiles.back();
    EXPECT_EQ(file.firstRow, 0);
    // rowEnd is one past the file's last row: rows 0 and 1.
    EXPECT_EQ(file.rowEnd, 2);
    EXPECT_EQ(file.audioCount, 2);
    EXPECT_EQ(file.subPicDescs, QStringList{"English (0x20)"});
    // A second file continues the numbering.
    r.read(false);
    EXPECT_EQ(r.captions().last(), QStringLiteral("Title_04"));
    EXPECT_EQ(r.tables.ifoFiles.back().firstRow, 2);
}

// Chapters are grouped by cell program: cells 0–1 (10 + 20 = 30 s), cells 2–3 (30 + 25 = 55 s),
// and cell 4, which holds only 500 sectors and is dropped.
TEST(TitleListing, ChapterRowsAreProgramsWhole)
{
    Rig r;
    r.ifo.pgcs = {{100,
                   {{0, 2000, 1, 10},
                    {2001, 4000, 1, 20},
                    {4001, 6000, 2, 30},
                    {6001, 8000, 2, 25},
                    {8001, 8500, 3, 15}}}};
    r.read(true);
    EXPECT_EQ(r.captions(), (QStringList{"Title_01", "  Chapter_01", "  Chapter_02"}))
        << "numbered by program; the third chapter is under 1000 sectors";
    // The title row of the chapter view starts at its first cell.
    EXPECT_EQ(r.jobs.dvdRanges()[0].beginSector, 0);
    // The first cell lasts 10 s and is followed by a program-1 cell, so the title's convert range
    // starts 300 sectors in, while its DVD range starts at sector 0.
    EXPECT_EQ(r.jobs.convertInfos()[0].beginSector, 300);
    const TConvertInfo &c1 = r.jobs.convertInfos()[1];
    EXPECT_EQ(c1.beginSector, 0);
    EXPECT_EQ(c1.endSector, 4000);
    EXPECT_EQ(c1.duration, 30);
    EXPECT_EQ(c1.beginTime, 0);
    EXPECT_EQ(c1.endTime, 30);
    EXPECT_EQ(c1.titleCaption, QStringLiteral("Title_01"));
    const TConvertInfo &c2 = r.jobs.convertInfos()[2];
    EXPECT_EQ(c2.beginSector, 4001);
    EXPECT_EQ(c2.endSector, 8000);
    EXPECT_EQ(c2.beginTime, 30) << "the chapters before it, whole";
    EXPECT_EQ(c2.endTime, 30 + 55);
    EXPECT_EQ(r.jobs.dvdRanges()[2].isTitle, 0);
    EXPECT_EQ(r.jobs.dvdRanges()[2].beginSector, 4001);
    EXPECT_EQ(r.jobs.dvdRanges()[2].beginTime, 30);
    EXPECT_TRUE(r.jobs.originalInfo(1).videoFormat.isEmpty());
    EXPECT_EQ(r.jobs.cell(2, JobList::TimeColumn), QStringLiteral("00:00:55"));
}

// None of these chains has a cell of at least 2 s followed by a program-1 cell; the second chain's
// intro cell lasts only 1 s. Each title therefore begins at its own first cell.
TEST(TitleListing, TitlesBeginInTheirOwnCellsAndSkipOtherAngles)
{
    Rig r;
    // Two titles one after another in the title set, the second with a short intro cell,
    // and a title whose second cell is an angle block of two angles.
    r.ifo.pgcs = {{20, {{0, 3000, 1, 10}, {3001, 6000, 2, 10}}},
                  {21, {{6001, 6400, 1, 1}, {6401, 9000, 1, 10}, {9001, 12000, 2, 10}}},
                  {20, {{12001, 15000, 1, 10}, {15001, 18000, 2, 10}, {18001, 21000, 2, 10}}}};
    // Chain 2, cell 2 (18001–21000) belongs to another angle.
    r.ifo.otherAngles = {{2, 2}};
    r.read(false);
    ASSERT_EQ(r.jobs.rowCount(), 3);
    EXPECT_EQ(r.jobs.convertInfos()[0].beginSector, 0);
    EXPECT_EQ(r.jobs.convertInfos()[1].beginSector, 6001) << "not the title set's first sector";
    EXPECT_EQ(r.jobs.convertInfos()[1].endSector, 12000);
    EXPECT_EQ(r.jobs.convertInfos()[2].beginSector, 12001);

    Rig c;
    c.ifo.pgcs = r.ifo.pgcs;
    c.ifo.otherAngles = r.ifo.otherAngles;
    c.read(true);
    EXPECT_EQ(c.captions(),
              (QStringList{"Title_01", "  Chapter_01", "  Chapter_02", "Title_02", "  Chapter_01",
                           "  Chapter_02", "Title_03", "  Chapter_01", "  Chapter_02"}))
        << "titles are numbered as in the title view";
    // Row 8 is Title_03's second chapter, cells 1 and 2; cell 2 is the other angle, so only
    // 15001–18000 and its 10 s count.
    const TConvertInfo &angled = c.jobs.convertInfos()[8];
    EXPECT_EQ(angled.beginSector, 15001);
    EXPECT_EQ(angled.endSector, 15001 + 2999) << "the second angle is not the chapter's";
    EXPECT_EQ(angled.duration, 10);
    EXPECT_EQ(c.jobs.convertInfos()[4].titleCaption, QStringLiteral("Title_02"));
}

TEST(TitleListing, DamagedChainsAreLeftOutWithTheirReason)
{
    Rig r;
    QStringList said;
    // A listing of its own, so that the titleLeftOut callback can be passed; Rig's listing is not
    // used in this test.
    TitleListing listing({.jobs = r.jobs,
                          .tables = r.tables,
                          .texts = r.texts,
                          .reader = r.ifo,
                          .setEstimateRow = {},
                          .outputSize = {},
                          .titleLeftOut = [&](const QString &, int pgc, const QString &why) {
                              said << QString::number(pgc) + ": " + why;
                          }});
    r.ifo.pgcs = {
        {20, {{0, 3000, 1, 20}}}, {20, {{3001, 6000, 1, 20}}}, {20, {{6001, 9000, 1, 20}}}};
    // Key 2 is the second chain (3001–6000); the callback reports the same number, 2.
    r.ifo.faults = {{2, QStringLiteral("it plays the same cell twice")}};
    r.tables.ifoFiles.push_back({});
    listing.readIfo(QStringLiteral("/dvd/VIDEO_TS/VTS_01_0.IFO"));
    EXPECT_EQ(r.captions(), (QStringList{"Title_01", "Title_02"}));
    // The third chain takes Title_02, so no number is left unused for the chain that was dropped.
    EXPECT_EQ(r.jobs.convertInfos()[1].beginSector, 6001);
    EXPECT_EQ(said, QStringList{"2: it plays the same cell twice"});
}

TEST(TitleListing, RulesOfTheTexts)
{
    struct Case {
        const char *description, *id;
    };
    // The id is the text inside the first pair of parentheses; without an opening parenthesis, or
    // with an empty description, it is "0".
    for (const Case &c :
         {Case{"English AC3 6ch (0x80)", "0x80"}, Case{"(1)", "(1"}, Case{"no parenthesis", "0"},
          Case{"", "0"}, Case{"x (0x21) (0x22)", "0x21"}})
        EXPECT_EQ(TitleListing::streamIdOf(QString::fromLatin1(c.description)),
                  QString::fromLatin1(c.id))
            << c.description;
    // twoDigits pads to two digits but never shortens longer numbers.
    EXPECT_EQ(TitleListing::twoDigits(7), QStringLiteral("07"));
    EXPECT_EQ(TitleListing::twoDigits(123), QStringLiteral("123"));
    EXPECT_EQ(TitleListing::pictureSizeWord(QStringLiteral("MPEG-2 720x480 NTSC")),
              QStringLiteral("720x480"));
    // A description without a third word gives no picture size.
    EXPECT_EQ(TitleListing::pictureSizeWord(QStringLiteral("MPEG-2 720x480")), QString());

    // No audio streams: the id is "0"; the hundredth row is "Title_100".
    Rig r;
    r.ifo.audio.clear();
    // The 99 rows marked as titles before reading make the next title number 100, so numbering
    // counts the title rows already present.
    for (int i = 0; i < 99; ++i)
        r.jobs.dvdRanges()[size_t(r.jobs.appendRow(QStringLiteral("earlier")))].isTitle = 1;
    r.ifo.pgcs = {{60, {{0, 5000, 1, 60}}}};
    r.read(false);
    EXPECT_EQ(r.jobs.caption(99), QStringLiteral("Title_100"));
    EXPECT_EQ(r.jobs.convertInfos()[99].audioId, QStringLiteral("0"));
    // A file that cannot be opened adds nothing and keeps only its path.
    Rig broken;
    // The read still pushes a file record, which keeps its path but gets no rows.
    broken.ifo.opens = false;
    broken.read(false);
    EXPECT_EQ(broken.jobs.rowCount(), 0);
    EXPECT_EQ(broken.tables.ifoFiles.back().ifoPath, QStringLiteral("/dvd/VIDEO_TS/VTS_01_0.IFO"));
}

TEST(DvdTables, LongestRowAndReset)
{
    std::vector<TConvertInfo> infos(3);
    const int spans[] = {500, 900, 900};
    for (int i = 0; i < 3; ++i)
        infos[size_t(i)].endSector = spans[i];
    // Spans of 500, 900 and 900 (all begin at 0): the first of the two longest, index 1, wins. An
    // empty table, or rows whose spans are all zero, give 0.
    EXPECT_EQ(longestRow(infos, 3), 1);
    EXPECT_EQ(longestRow({}, 0), 0);
    EXPECT_EQ(longestRow(std::vector<TConvertInfo>(2), 2), 0);

    DvdTables t;
    // Row 600 lies past the table's old fixed size; the call must grow the table.
    t.setAudioChoice(600, 2); // beyond the old fixed table: the choices grow
    t.setSubtitleChoice(3, 1);
    t.store(1, false);
    t.ifoFiles.push_back({});
    // The reset empties the file records, the rows passed in, the marks and every choice;
    // afterwards any row's choice reads 0.
    resetDvdTables(t, infos);
    EXPECT_TRUE(t.ifoFiles.empty());
    EXPECT_TRUE(infos.empty());
    EXPECT_FALSE(t.titleChecks);
    EXPECT_EQ(t.audioChoiceOf(600), 0);
    EXPECT_EQ(t.subtitleChoiceOf(3), 0);
    EXPECT_EQ(t.audioChoiceOf(9999), 0);
}

// Removing a row closes up the choices, the current view's marks and the files'
// ranges; the other view's marks and their rows come back on a switch.
TEST(DvdTables, ARemovedRowTakesItsChoiceAndMarkWithIt)
{
    DvdTables t;
    t.ifoFiles.resize(2);
    t.ifoFiles[0].firstRow = 0;
    t.ifoFiles[0].rowEnd = 2;
    t.ifoFiles[1].firstRow = 2;
    t.ifoFiles[1].rowEnd = 4;
    // Rows 0–3 get audio choices 10–13, and ticks alternate: ticked, not, ticked, not.
    for (int row = 0; row < 4; ++row) {
        t.setAudioChoice(row, row + 10);
        t.store(row, row % 2 == 0); // ticked, not, ticked, not
    }
    t.setSubtitleChoice(3, 7);
    t.chapterChecks = std::vector<bool>{false, false, false, false, false, false};

    // Removing row 1 shifts rows 2 and 3 down one, so old row 3's subtitle choice 7 is now row 2's
    // and row 3 reads 0. File 0 shrinks to 0–1 and file 1 moves to 1–3.
    t.removeRow(1);
    EXPECT_EQ(t.audioChoiceOf(0), 10);
    EXPECT_EQ(t.audioChoiceOf(1), 12) << "the neighbour keeps its own choice";
    EXPECT_EQ(t.audioChoiceOf(2), 13);
    EXPECT_EQ(t.audioChoiceOf(3), 0);
    EXPECT_EQ(t.subtitleChoiceOf(2), 7);
    EXPECT_EQ(*t.titleChecks, (std::vector<bool>{true, true, false}));
    // The chapter marks keep all six entries through the removal.
    EXPECT_EQ(t.chapterChecks->size(), 6u);
    EXPECT_EQ(t.ifoFiles[0].rowEnd, 1);
    EXPECT_EQ(t.ifoFiles[1].firstRow, 1);
    EXPECT_EQ(t.ifoFiles[1].rowEnd, 3);
    t.removeRow(40); // beyond every table: nothing moves
    EXPECT_EQ(t.titleChecks->size(), 3u);

    // Away and back: the chapter view keeps its marks, the title view's rows are read
    // again in full and come ticked.
    t.titleView = false;
    // In the chapter view the chapter marks are kept.
    t.forgetMarksAfterRemoval();
    EXPECT_TRUE(t.chapterChecks.has_value());
    t.titleView = true;
    // In the title view the title marks are dropped; the storing and second call below check that
    // this happens only once per removal.
    t.forgetMarksAfterRemoval();
    EXPECT_FALSE(t.titleChecks.has_value());
    t.store(0, false);
    t.forgetMarksAfterRemoval();
    EXPECT_TRUE(t.titleChecks.has_value()) << "only once per removal";
}

namespace
{

QString fixtureVideoTs()
{
    return testenv::fixtureDir() + QStringLiteral("/dvd/VIDEO_TS");
}

} // namespace

// The library's reader on the generated test DVD: each view lists every title,
// the chapters of a title add up to it, and the ids are the reader's.
TEST(TitleListingDisc, BothViewsOfTheTestDisc)
{
    const QString ifo = fixtureVideoTs() + QStringLiteral("/VTS_01_0.IFO");
    ASSERT_TRUE(QFileInfo::exists(ifo)) << ifo.toStdString();
    for (bool chapters : {false, true}) {
        JobList jobs;
        DvdTables tables;
        tables.titleView = !chapters;
        Texts texts;
        // The listing holds a reference to the reader; the reader is declared first in this scope,
        // so it outlives the listing.
        const std::unique_ptr<IfoSource> reader = makeIfoReader();
        TitleListing listing({.jobs = jobs,
                              .tables = tables,
                              .texts = texts,
                              .reader = *reader,
                              .setEstimateRow = {},
                              .outputSize = {}});
        tables.ifoFiles.push_back({});
        listing.readIfo(ifo);
        ASSERT_GT(jobs.rowCount(), 0) << chapters;
        int titles = 0;
        int64_t titleSeconds = 0, chapterSeconds = 0;
        for (int row = 0; row < jobs.rowCount(); ++row) {
            const TConvertInfo &info = jobs.convertInfos()[size_t(row)];
            EXPECT_GT(info.duration, 0);
            // No row spans under 1000 sectors, matching the cut-off in the scripted tests.
            EXPECT_GE(info.endSector - info.beginSector, 1000);
            EXPECT_EQ(info.ifoPath, ifo);
            if (jobs.dvdRanges()[size_t(row)].isTitle) {
                ++titles;
                titleSeconds += info.duration;
                EXPECT_TRUE(jobs.caption(row).startsWith(QStringLiteral("Title_")));
                // A title's audio id is taken from the file's first audio description.
                EXPECT_EQ(info.audioId,
                          TitleListing::streamIdOf(tables.ifoFiles.back().audioDescs.value(0)));
            } else {
                chapterSeconds += info.duration;
                EXPECT_TRUE(jobs.caption(row).startsWith(QStringLiteral("  Chapter_")));
            }
        }
        if (!chapters) {
            EXPECT_EQ(titles, jobs.rowCount());
            continue;
        }
        EXPECT_GT(jobs.rowCount(), titles) << "the test disc's titles have chapters";
        // A chapter row stands for its chapter's last cell: its times lie inside the title.
        EXPECT_LE(chapterSeconds, titleSeconds);
        int64_t title = 0;
        for (int row = 0; row < jobs.rowCount(); ++row) {
            const TConvertInfo &info = jobs.convertInfos()[size_t(row)];
            if (jobs.dvdRanges()[size_t(row)].isTitle) {
                title = info.duration;
                continue;
            }
            EXPECT_GE(info.beginTime, 0);
            EXPECT_LE(info.endTime, title) << row;
        }
    }
}

#include "dvd/streamchoice.h"

TEST(StreamChoice, ListsShowTheRowsFileAndChangesSetTheIds)
{
    Rig r;
    // The third description has no opening parenthesis.
    r.ifo.audio = {QStringLiteral("English AC3 6ch (0x80)"),
                   QStringLiteral("Unknown? AC3 2ch (0x81)"), QStringLiteral("no name 0x82)")};
    r.ifo.subs = {QStringLiteral("French (0x21)")};
    r.ifo.pgcs = {{60, {{0, 5000, 1, 60}}}, {90, {{6000, 12000, 1, 90}}}};
    r.read(false);
    QStringList audio, subtitles;
    int audioAt = -1, subtitleAt = -1;
    StreamChoice choice({.jobs = r.jobs,
                         .tables = r.tables,
                         .texts = r.texts,
                         .showAudio =
                             [&](const QStringList &items, int at) {
                                 audio = items;
                                 audioAt = at;
                             },
                         .showSubtitles =
                             [&](const QStringList &items, int at) {
                                 subtitles = items;
                                 subtitleAt = at;
                             }});
    // The choice works on the selected row, so row 0 is selected before its lists are filled.
    r.jobs.selectOnly(0);
    choice.fillStreamLists(0);
    // Items are the descriptions cut before their parenthesis. "Unknown?" becomes the default
    // "Unknown Audio", and a description without "(" gives an empty item.
    EXPECT_EQ(audio, (QStringList{"English AC3 6ch ", "Unknown Audio", ""}));
    // Subtitle index 0 is "No Subtitle", so the file's subtitle streams start at index 1.
    EXPECT_EQ(subtitles, (QStringList{"No Subtitle", "French "}));
    EXPECT_EQ(audioAt, 0);
    EXPECT_EQ(subtitleAt, 0);
    choice.cb_audioChange(2);
    // The id is still taken from the description even though its list item is empty.
    EXPECT_EQ(r.jobs.convertInfos()[0].audioId, QStringLiteral("0x82")) << "kept without a name";
    choice.cb_subtitleChange(1);
    EXPECT_EQ(r.jobs.convertInfos()[0].subtitleId, QStringLiteral("0x21"));
    choice.cb_subtitleChange(0);
    EXPECT_EQ(r.jobs.convertInfos()[0].subtitleId, QStringLiteral("0"));
    // Row 0 ends with subtitle 0x21 again, so it is shown at index 1 when row 0's lists are filled
    // later.
    choice.cb_subtitleChange(1);
    // The other row of the file shows its own choices; the first keeps its own.
    r.jobs.selectOnly(1);
    choice.fillStreamLists(1);
    EXPECT_EQ(audioAt, 0);
    EXPECT_EQ(subtitleAt, 0);
    EXPECT_EQ(r.jobs.convertInfos()[1].audioId, QStringLiteral("0x80"));
    choice.fillStreamLists(0);
    // Row 0 shows the choices stored for it earlier (audio 2, subtitle 1), not the choices last
    // shown for row 1.
    EXPECT_EQ(audioAt, 2);
    EXPECT_EQ(subtitleAt, 1);
    // A row no file claims leaves the lists alone.
    audio.clear();
    // No file's row range holds row 7.
    choice.fillStreamLists(7);
    EXPECT_TRUE(audio.isEmpty());
}

// Under a profile that keeps every stream the lists say what is kept and cannot be changed;
// the row's own choice waits for a device profile.
TEST(StreamChoice, ListsTellWhatAProfileKeepingEveryStreamTakes)
{
    Rig r;
    r.ifo.audio = {QStringLiteral("English AC3 6ch (0x80)"),
                   QStringLiteral("French LPCM 2ch (0xa0)")};
    r.ifo.subs = {QStringLiteral("English (0x20)"), QStringLiteral("French (0x21)")};
    r.ifo.pgcs = {{60, {{0, 5000, 1, 60}}}};
    r.read(false);
    QStringList audio, subtitles;
    std::optional<bool> enabled;
    // keptStreams reads this variable on each refresh, so changing it and calling refresh()
    // switches the case.
    KeptDvdStreams keeps = KeptDvdStreams::Every;
    StreamChoice choice({.jobs = r.jobs,
                         .tables = r.tables,
                         .texts = r.texts,
                         .showAudio = [&](const QStringList &items, int) { audio = items; },
                         .showSubtitles = [&](const QStringList &items, int) { subtitles = items; },
                         .keptStreams = [&] { return keeps; },
                         .enableLists = [&](bool on) { enabled = on; }});
    r.jobs.selectOnly(0);
    // Each case gives the single summary item or the full lists that refresh() should show, and
    // whether the lists can be changed.
    const struct {
        KeptDvdStreams keeps;
        QStringList audio;
        QStringList subtitles;
        bool enabled;
    } cases[] = {
        {KeptDvdStreams::Every, {"All audio (2)"}, {"All subtitles (2)"}, false},
        // MP4 takes no DVD subtitles.
        {KeptDvdStreams::EveryAudio, {"All audio (2)"}, {"No Subtitle"}, false},
        {KeptDvdStreams::Chosen,
         {"English AC3 6ch ", "French LPCM 2ch "},
         {"No Subtitle", "English ", "French "},
         true},
    };
    for (const auto &c : cases) {
        keeps = c.keeps;
        choice.refresh();
        EXPECT_EQ(audio, c.audio);
        EXPECT_EQ(subtitles, c.subtitles);
        EXPECT_EQ(enabled, c.enabled);
    }
    // A change while every stream is kept leaves the row's choice alone.
    keeps = KeptDvdStreams::Every;
    choice.refresh();
    // While every stream is kept, changes are ignored and the row keeps 0x80 and "0".
    choice.cb_audioChange(0);
    choice.cb_subtitleChange(0);
    EXPECT_EQ(r.jobs.convertInfos()[0].audioId, QStringLiteral("0x80"));
    EXPECT_EQ(r.jobs.convertInfos()[0].subtitleId, QStringLiteral("0"));
    keeps = KeptDvdStreams::Chosen;
    choice.refresh();
    // Back under chosen streams, audio index 1 sets the second description's id.
    choice.cb_audioChange(1);
    EXPECT_EQ(r.jobs.convertInfos()[0].audioId, QStringLiteral("0xa0"));
}
