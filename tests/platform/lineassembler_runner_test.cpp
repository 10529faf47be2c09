/*
 * Checks how LineAssembler turns raw pipe bytes into console-style lines. The handler given first
 * hears the current line after every non-empty piece, and also each line a line feed completes.
 * The handler given second hears only completed lines, plus the unfinished tail once on finish().
 * Carriage return, backspace, tab, NUL and BEL act as on a terminal, overwriting in place, and
 * UTF-8 cut between pieces is held back until it is whole.
 */
#include "core/lineassembler.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Collects every report from the per-piece handler without calling finish(), so an unfinished last
// line shows up only as the current line reported at a piece end.
QStringList assemble(const std::vector<QByteArray> &pieces)
{
    QStringList lines;
    LineAssembler assembler([&lines](const QString &line) { lines << line; });
    for (const QByteArray &piece : pieces)
        assembler.feed(piece);
    return lines;
}

// Passes an empty first handler and keeps only completed lines; finish() is what lets a last line
// with no line feed be heard.
QStringList completedLines(const std::vector<QByteArray> &pieces)
{
    QStringList lines;
    LineAssembler assembler({}, [&lines](const QString &line) { lines << line; });
    for (const QByteArray &piece : pieces)
        assembler.feed(piece);
    assembler.finish();
    return lines;
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// In the carriage-return case, "long line\r" leaves the cursor at column 0, so "short" overwrites
// five columns and "line" stays, giving "shortline". The line feed then reports that line, and the
// piece end reports the new, empty one.
TEST(LineAssembler, ConsoleRules)
{
    // In the tab case, the carriage return puts the cursor at 0 and the tab blanks columns 0 to 7.
    // X lands on column 8 and the 9 in column 9 is untouched.
    const struct {
        const char *name;
        std::vector<QByteArray> pieces;
        QStringList lines;
    } cases[] = {
        {"line feed completes, the empty rest is reported at the piece end",
         {"abc\n"},
         {"abc", ""}},
        {"several lines in one piece", {"one\ntwo\nthr"}, {"one", "two", "thr"}},
        {"unfinished line reported after every piece", {"ab", "c", "\n"}, {"ab", "abc", "abc", ""}},
        {"carriage return overwrites and keeps the tail", {"abcdef\rXY"}, {"XYcdef"}},
        {"shorter text after a carriage return, completed later",
         {"long line\r", "short\n"},
         {"long line", "shortline", ""}},
        {"NUL and BEL become blanks", {QByteArray("a\0b\ac\n", 6)}, {"a b c", ""}},
        {"backspace moves left and is overwritten", {"abc\b\bX\n"}, {"aXc", ""}},
        {"backspace stops at column 0", {"\b\bab\n"}, {"ab", ""}},
        {"tab writes eight blanks", {"a\tb\n"}, {"a        b", ""}},
        {"tab overwrites after a carriage return", {"0123456789\r\tX\n"}, {"        X9", ""}},
        {"encoder progress pieces ending in carriage returns",
         {"frame=  100 fps= 25 time=4.00 bitrate= 512.0kbits/s\r",
          "frame=  150 fps= 25 time=6.00 bitrate= 511.9kbits/s\r"},
         {"frame=  100 fps= 25 time=4.00 bitrate= 512.0kbits/s",
          "frame=  150 fps= 25 time=6.00 bitrate= 511.9kbits/s"}},
        {"carriage return then line feed ends a progress run",
         {"size=  10kB time=1.00\r", "Lsize= 20kB\n"},
         {"size=  10kB time=1.00", "Lsize= 20kB time=1.00", ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(assemble(c.pieces), c.lines) << c.name;
}

// A lone lead byte is held back, so the piece holding it reports only what came before. The
// four-byte case shows the cursor counts characters, not bytes: one backspace steps over the whole
// emoji and "!" replaces it.
TEST(LineAssembler, Utf8SplitAcrossPieces)
{
    const struct {
        const char *name;
        std::vector<QByteArray> pieces;
        QStringList lines;
    } cases[] = {
        {"two-byte letter", {"\xc3", "\xa4x\n"}, {"", u("\xc3\xa4x"), ""}},
        {"three-byte letter between pieces",
         {"a\xe6\x98", "\xa0", "b\n"},
         {"a", u("a\xe6\x98\xa0"),
          u("a\xe6\x98\xa0"
            "b"),
          ""}},
        // A four-byte character is one column: backspace steps over all of it.
        {"four-byte character counts as one column", {"\xf0\x9f", "\x8e\xac\b!\n"}, {"", "!", ""}},
        {"carriage return over letters", {"vid\xc3\xa9o\rab\n"}, {u("abd\xc3\xa9o"), ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(assemble(c.pieces), c.lines) << c.name;
}

// Output that is not UTF-8 (a file name in another encoding) gives the same lines
// wherever the pipe cuts it, and no character after a broken one goes missing.
TEST(LineAssembler, BrokenUtf8GivesTheSameLinesWhereverThePipeCuts)
{
    // Each output holds bytes that are not valid UTF-8. The result of feeding it whole is the
    // reference, and every two-way cut must reproduce it exactly.
    const QByteArray outputs[] = {
        QByteArray("a\xe2x\n"),
        QByteArray("a\xcb\0b\n", 5),
        QByteArray("\xe2\x82x\n"),
        QByteArray("vid\xe9o.avi\n"),
        QByteArray("\xf0\x9f\x8e\n"),
        QByteArray("\x9b\xc3\xa4\xc3\n"),
        QByteArray("b\xec\xec\xec\x80\xec\x80-at\n"),
    };
    for (const QByteArray &output : outputs) {
        const QStringList whole = completedLines({output});
        ASSERT_EQ(whole.size(), 1) << output.toHex().constData();
        // cut runs from 1 to size minus 1, so both halves are non-empty.
        for (qsizetype cut = 1; cut < output.size(); ++cut)
            EXPECT_EQ(completedLines({output.left(cut), output.mid(cut)}), whole)
                << output.toHex().constData() << " cut after byte " << cut;
    }
    // A lead byte followed by a byte that cannot continue it becomes one U+FFFD, and the x that
    // broke the sequence is still kept.
    EXPECT_EQ(completedLines({"a\xe2", "x\n"}), QStringList{QStringLiteral("a\ufffdx")});
}

TEST(LineAssembler, UnfinishedLineStaysCurrent)
{
    QStringList lines;
    LineAssembler assembler([&lines](const QString &line) { lines << line; });
    // After the carriage return, "time=2" overwrites the first six columns, leaving the cursor at
    // 6 and the old tail ".00 bitrate=" in place.
    assembler.feed("time=1.00 bitrate=\rtime=2");
    EXPECT_EQ(assembler.currentLine(), QStringLiteral("time=2.00 bitrate="));
    EXPECT_EQ(assembler.cursor(), 6);
    // An empty piece reports nothing, so lines still holds only the single report from the
    // previous feed.
    assembler.feed(QByteArray());
    EXPECT_EQ(lines, QStringList{QStringLiteral("time=2.00 bitrate=")});
    // ".50" continues at column 6 and overwrites ".00", giving "time=2.50 bitrate=". The line feed
    // then empties the line and moves the cursor back to 0.
    assembler.feed(".50\n");
    EXPECT_EQ(assembler.currentLine(), QString());
    EXPECT_EQ(assembler.cursor(), 0);
    EXPECT_EQ(lines.value(1), QStringLiteral("time=2.50 bitrate="));
}

} // namespace

// Pieces are cut anywhere; lines are kept by the completion handler, which hears
// each line once, whole, and the last one without a line feed at the end.
TEST(LineAssembler, CompletedLinesArriveOnceAndWhole)
{
    QStringList completed;
    // The frame=1 text is overwritten after the carriage return by frame=2 text of the same
    // length. Only the line feed in the next piece completes it, and "ta" stays unfinished until
    // finish().
    LineAssembler assembler({}, [&completed](const QString &line) { completed << line; });
    for (const QByteArray &piece :
         {QByteArray("Input #0, av"), QByteArray("i\nframe=1 time=00:00:01.00"),
          QByteArray(" bitrate=1\rframe=2 time=00:00:02.00 bitrate=1\r"),
          QByteArray("\nclip.avi: Invalid da"), QByteArray("ta")})
        assembler.feed(piece);
    EXPECT_EQ(completed, (QStringList{QStringLiteral("Input #0, avi"),
                                      QStringLiteral("frame=2 time=00:00:02.00 bitrate=1")}));
    assembler.finish();
    EXPECT_EQ(completed.last(), QStringLiteral("clip.avi: Invalid data"));
    // The second finish() has no tail left, so the count stays at three.
    assembler.finish();
    EXPECT_EQ(completed.size(), 3);
}
