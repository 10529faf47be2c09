/*
 * Tests the IFO reader's C-style calls and dvd::readTitleSet against a fixture disc, checking what
 * they report against lsdvd, ffprobe and libdvdread's own parsing of the same files. Helpers in
 * the anonymous namespace build fixture paths, run the external tools and turn their output into
 * Qt JSON. They also gather everything one handle reports into a Snapshot, so two readings of the
 * same title set (original against copy, disc image against folder, damaged file against backup)
 * compare with a single equality. The bad-input tests write damaged or oddly placed files into
 * temporary folders and require either no handle or answers that stay within the sizes the handle
 * reports.
 */
#include "dvd/ifoinfo.h"
#include "dvd/titleset.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// The test DVD comes from tests/fixtures/make_dvd.sh: VTS_01 holds a 16:9 title with four
// chapters (the first of two cells), AC3 + MPEG audio and two subpictures; VTS_02 a 4:3 title
// with LPCM + DTS audio and one subpicture without language.

namespace
{

// The disc folder that holds VIDEO_TS; it is also handed whole to lsdvd, DVDOpen and
// dvdTitleSetCount.
QString dvdRoot()
{
    return testenv::fixtureDir() + QStringLiteral("/dvd");
}

QString videoTs()
{
    return dvdRoot() + QStringLiteral("/VIDEO_TS");
}

QString ifoName(int titleSet)
{
    // The number is padded to two digits, so 1 gives "VTS_01_0.IFO" and 12 gives "VTS_12_0.IFO".
    return QStringLiteral("VTS_%1_0.IFO").arg(titleSet, 2, 10, QLatin1Char('0'));
}

IfoFilePtr openIfo(const QString &path)
{
    // QFile::encodeName turns the path into the local 8-bit file name encoding, so paths with
    // blanks, quotes and non-ASCII letters reach the reader as the file system names them.
    return IfoFilePtr(ifoOpen(QFile::encodeName(path).constData(), 0));
}

// Runs a helper program and returns its standard output; empty when it could not run.
QByteArray runTool(const QString &program, const QStringList &arguments)
{
    // findExecutable searches PATH; a missing tool records a non-fatal failure and yields empty
    // output, which the callers' later checks then also reject.
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is not installed";
        return {};
    }
    QProcess process;
    process.start(executable, arguments);
    // Waits at most 60000 ms; a timeout or a crash both count as not finishing.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    return process.readAllStandardOutput();
}

// lsdvd -Oy prints a Python literal (after libdvdread's banner on stdout); turned into JSON.
QJsonObject lsdvdReport(const QString &root)
{
    const QByteArray output =
        runTool(QStringLiteral("lsdvd"), {QStringLiteral("-x"), QStringLiteral("-Oy"), root});
    // The banner lines come first on stdout, so parsing starts at the report's own assignment.
    const qsizetype start = output.indexOf("lsdvd = {");
    if (start < 0) {
        ADD_FAILURE() << "no lsdvd report in: " << output.toStdString();
        return {};
    }
    // Adding 8 skips the eight characters of "lsdvd = ", so the text starts at the opening brace.
    QString text = QString::fromUtf8(output.mid(start + 8));
    // The Python literal quotes its strings with single quotes, and JSON accepts only double
    // quotes.
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    // Drops the trailing commas that Python allows before a closing bracket or brace and JSON does
    // not; the captured whitespace and bracket stay, so ",\n }" becomes "\n }".
    text.replace(QRegularExpression(QStringLiteral(",(\\s*[\\]}])")), QStringLiteral("\\1"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // On a parse error the document is null and object() gives an empty object, so the calling
    // test then finds no tracks.
    if (error.error != QJsonParseError::NoError)
        ADD_FAILURE() << "lsdvd report is not readable: " << error.errorString().toStdString();
    return document.object();
}

QJsonArray ffprobeStreams(const QString &vob)
{
    // The late subpicture is only found when the whole file is probed.
    const QByteArray output = runTool(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-probesize"),
         QStringLiteral("200M"), QStringLiteral("-analyzeduration"), QStringLiteral("200M"),
         QStringLiteral("-show_entries"), QStringLiteral("stream=id,codec_type,width,height"),
         QStringLiteral("-of"), QStringLiteral("json"), vob});
    // A missing "streams" key gives an empty array; the set comparisons in the caller then fail
    // instead of crashing.
    return QJsonDocument::fromJson(output).object().value(QStringLiteral("streams")).toArray();
}

int wholeSeconds(double seconds)
{
    // Truncates to whole seconds with a small tolerance, so 12.9999999 counts as 13 while 12.5
    // stays 12, matching the whole seconds the reader gives.
    return static_cast<int>(std::floor(seconds + 1e-6));
}

int secondsOf(uint8_t hours, uint8_t minutes, uint8_t seconds)
{
    // Frames are left out; for example 1 h 2 min 3 s gives 3723.
    return hours * 3600 + minutes * 60 + seconds;
}

// The id in a description: the four characters before its first ")".
QString streamIdOf(const char *description)
{
    // For "English AC3 2ch (0x80)" the ")" sits at index 21, so mid(17, 4) yields "0x80".
    const QString text = QString::fromLatin1(description);
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    // Without a ")" (index -1), or with fewer than four characters before it, the result is empty;
    // the fuzz test relies on this to detect malformed descriptions.
    return close < 4 ? QString() : text.mid(close - 4, 4);
}

// Everything the reader says about one file, for comparing two readings.
struct Snapshot {
    std::string video;
    std::vector<std::string> audio;
    std::vector<std::string> subPictures;
    // One entry per program chain, in whole seconds, with frames ignored.
    std::vector<int> chainSeconds;
    std::vector<std::string> chainCells; // the raw 17-byte records of each chain

    bool operator==(const Snapshot &) const = default;
};

// gtest finds this overload by argument-dependent lookup and prints it in failure messages; it
// shows only the video text and the counts, not the cell bytes.
void PrintTo(const Snapshot &snapshot, std::ostream *out)
{
    *out << "{" << snapshot.video << "; " << snapshot.audio.size() << " audio; "
         << snapshot.subPictures.size() << " subpictures; " << snapshot.chainSeconds.size()
         << " chains}";
}

// Asks for each count first and then for every index below it, so it calls every query the handle
// offers; the cell buffer is sized from the count that ifoGetPGCIInfo returns before
// ifoGetPGCICells fills it.
Snapshot snapshotOf(IfoHandle handle)
{
    Snapshot snapshot;
    snapshot.video = ifoGetVideoDesc(handle);
    for (int i = 0; i < ifoGetNumAudio(handle); ++i)
        snapshot.audio.emplace_back(ifoGetAudioDesc(handle, i));
    for (int i = 0; i < ifoGetNumSubPic(handle); ++i)
        snapshot.subPictures.emplace_back(ifoGetSubPicDesc(handle, i));
    for (int p = 0; p < ifoGetNumPGCI(handle); ++p) {
        IfoPlayingTime time{};
        const int cells = ifoGetPGCIInfo(handle, p, &time);
        // Sized to hold exactly the records ifoGetPGCICells writes; a chain with zero cells gives
        // an empty string.
        std::string records(static_cast<std::size_t>(cells) * kIfoCellRecordSize, '\0');
        ifoGetPGCICells(handle, p, records.data());
        snapshot.chainSeconds.push_back(secondsOf(time.hours, time.minutes, time.seconds));
        snapshot.chainCells.push_back(records);
    }
    return snapshot;
}

// A failed open records a non-fatal failure naming the path and returns an empty Snapshot, so a
// comparison with a real reading of the fixture then fails as well.
Snapshot snapshotOfFile(const QString &path)
{
    const IfoFilePtr file = openIfo(path);
    EXPECT_NE(file.get(), nullptr) << path.toStdString();
    return file ? snapshotOf(file.get()) : Snapshot{};
}

bool copyFile(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite an existing target, so any old file is removed first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // Truncate lets shorter content replace longer; the call succeeds only when every byte was
    // written, and empty data yields an empty file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array; callers assert that the result is non-empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies the information files (IFO and BUP; the reader needs no VOB) into folder.
void copyInformationFiles(const QString &folder, bool lowerCaseNames)
{
    // An ASSERT inside a void helper returns only from the helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    const QStringList names =
        QDir(videoTs()).entryList({QStringLiteral("*.IFO"), QStringLiteral("*.BUP")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        // With lowerCaseNames set, "VTS_01_0.IFO" is copied as "vts_01_0.ifo".
        const QString target = folder + QLatin1Char('/') + (lowerCaseNames ? name.toLower() : name);
        ASSERT_TRUE(copyFile(videoTs() + QLatin1Char('/') + name, target)) << target.toStdString();
    }
}

class IfoReaderDisc : public ::testing::Test
{
protected:
    // A fatal failure in SetUp skips the test body, so the tests below never run against a missing
    // fixture.
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(videoTs() + QStringLiteral("/VTS_01_0.IFO")))
            << "the test DVD is missing; run the dvd fixture (tests/fixtures/make_dvd.sh)";
    }
};

using IfoReaderPaths = IfoReaderDisc;
using IfoReaderBadInput = IfoReaderDisc;

TEST_F(IfoReaderDisc, TitlesCellsSectorsAndTimesAgreeWithLsdvd)
{
    // -x asks lsdvd for all details, including the cell, chapter, audio and subpicture lists used
    // below.
    const QJsonArray tracks = lsdvdReport(dvdRoot()).value(QStringLiteral("track")).toArray();
    ASSERT_FALSE(tracks.isEmpty());

    // lsdvd numbers titles across the disc; the reader lists the program chains of one title
    // set. dvdauthor gives title n of a set its chain n, so title ttn is chain ttn - 1.
    QMap<int, int> titlesPerSet;
    for (const QJsonValue &value : tracks) {
        const QJsonObject track = value.toObject();
        const int titleSet = track.value(QStringLiteral("vts")).toInt();
        // lsdvd counts ttn from 1 and chains from 0 are used here, so ttn 1 is chain 0.
        const int chain = track.value(QStringLiteral("ttn")).toInt() - 1;
        // The titles counted per set are compared with the chain counts after the loop.
        ++titlesPerSet[titleSet];
        SCOPED_TRACE("title set " + std::to_string(titleSet) + ", chain " + std::to_string(chain));

        const IfoFilePtr file = openIfo(videoTs() + QLatin1Char('/') + ifoName(titleSet));
        ASSERT_NE(file.get(), nullptr);
        ASSERT_LT(chain, ifoGetNumPGCI(file.get()));

        IfoPlayingTime time{};
        const int cellCount = ifoGetPGCIInfo(file.get(), chain, &time);
        EXPECT_EQ(secondsOf(time.hours, time.minutes, time.seconds),
                  wholeSeconds(track.value(QStringLiteral("length")).toDouble()));

        const QJsonArray cells = track.value(QStringLiteral("cell")).toArray();
        ASSERT_EQ(cellCount, cells.size());
        // Filled with 0x5a beforehand, so any byte the reader leaves unwritten shows up as a
        // mismatch instead of a zero that happens to agree.
        QByteArray records(cellCount * static_cast<int>(kIfoCellRecordSize), '\x5a');
        // The return value is the number of records written, which must equal the cell count lsdvd
        // lists.
        ASSERT_EQ(ifoGetPGCICells(file.get(), chain, records.data()), cellCount);

        // A cell belongs to the last chapter that starts at or before it.
        const QJsonArray chapters = track.value(QStringLiteral("chapter")).toArray();
        // With chapters starting at cells 1 and 3, cell 2 belongs to chapter 1 and cell 4 to
        // chapter 2; 0 is returned when no chapter starts at or before the cell.
        auto chapterOfCell = [&chapters](int cellNumber) {
            int chapter = 0;
            for (const QJsonValue &c : chapters) {
                if (c.toObject().value(QStringLiteral("startcell")).toInt() <= cellNumber)
                    chapter = c.toObject().value(QStringLiteral("ix")).toInt();
            }
            return chapter;
        };

        // Read at the byte offsets of the record layout, as the title listing reads them.
        for (int c = 0; c < cellCount; ++c) {
            SCOPED_TRACE("cell " + std::to_string(c + 1));
            const QJsonObject cell = cells.at(c).toObject();
            const auto *record =
                reinterpret_cast<const uchar *>(records.constData()) + c * kIfoCellRecordSize;
            // In each record the first sector is a little-endian 32-bit word at offset 0, the last
            // sector one at 4, the chapter number the byte at 12, and hours, minutes and seconds
            // the bytes 13 to 15.
            EXPECT_EQ(qFromLittleEndian<quint32>(record + 0),
                      cell.value(QStringLiteral("first_sector")).toInteger());
            EXPECT_EQ(qFromLittleEndian<quint32>(record + 4),
                      cell.value(QStringLiteral("last_sector")).toInteger());
            EXPECT_EQ(record[12], chapterOfCell(c + 1));
            EXPECT_EQ(secondsOf(record[13], record[14], record[15]),
                      wholeSeconds(cell.value(QStringLiteral("length")).toDouble()));
        }

        // The reader's stream counts belong to the whole title set, and each title of that set
        // must list the same number.
        EXPECT_EQ(ifoGetNumAudio(file.get()),
                  track.value(QStringLiteral("audio")).toArray().size());
        EXPECT_EQ(ifoGetNumSubPic(file.get()),
                  track.value(QStringLiteral("subp")).toArray().size());
    }

    // Every program chain of a set is one of lsdvd's titles.
    for (auto it = titlesPerSet.cbegin(); it != titlesPerSet.cend(); ++it) {
        const IfoFilePtr file = openIfo(videoTs() + QLatin1Char('/') + ifoName(it.key()));
        EXPECT_EQ(ifoGetNumPGCI(file.get()), it.value()) << "title set " << it.key();
    }
}

TEST_F(IfoReaderDisc, StreamIdsAndPictureSizeAgreeWithFfprobe)
{
    // Both title sets of the fixture are checked.
    for (int titleSet : {1, 2}) {
        SCOPED_TRACE("title set " + std::to_string(titleSet));
        const IfoFilePtr file = openIfo(videoTs() + QLatin1Char('/') + ifoName(titleSet));
        ASSERT_NE(file.get(), nullptr);

        std::set<std::string> readerAudio;
        for (int i = 0; i < ifoGetNumAudio(file.get()); ++i) {
            // streamIdOf gives the id as text such as "0x80".
            QString id = streamIdOf(ifoGetAudioDesc(file.get(), i));
            // MPEG audio 0xc0+n is the MPEG-PS stream 0x1c0+n.
            if (id.startsWith(QStringLiteral("0xc")))
                id = QStringLiteral("0x1c") + id.right(1);
            readerAudio.insert(id.toStdString());
        }
        std::set<std::string> readerSubPictures;
        for (int i = 0; i < ifoGetNumSubPic(file.get()); ++i)
            readerSubPictures.insert(streamIdOf(ifoGetSubPicDesc(file.get(), i)).toStdString());

        std::set<std::string> probedAudio;
        std::set<std::string> probedSubPictures;
        std::string probedSize;
        const QString vob =
            videoTs() + QStringLiteral("/VTS_%1_1.VOB").arg(titleSet, 2, 10, QLatin1Char('0'));
        for (const QJsonValue &value : ffprobeStreams(vob)) {
            const QJsonObject stream = value.toObject();
            const QString type = stream.value(QStringLiteral("codec_type")).toString();
            const std::string id = stream.value(QStringLiteral("id")).toString().toStdString();
            if (type == QLatin1String("audio"))
                probedAudio.insert(id);
            else if (type == QLatin1String("subtitle"))
                probedSubPictures.insert(id);
            else if (type == QLatin1String("video"))
                probedSize = std::to_string(stream.value(QStringLiteral("width")).toInt()) + 'x' +
                             std::to_string(stream.value(QStringLiteral("height")).toInt());
        }

        EXPECT_EQ(readerAudio, probedAudio);
        EXPECT_EQ(readerSubPictures, probedSubPictures);
        const QStringList videoWords =
            QString::fromLatin1(ifoGetVideoDesc(file.get())).split(QLatin1Char(' '));
        ASSERT_GE(videoWords.size(), 2);
        EXPECT_EQ(videoWords.at(1).toStdString(), probedSize);
    }
}

// What a conversion keeping every stream hands on: the streams with their languages, the
// subpictures' colours and the picture's shape, read against libdvdread's own tables, on the
// test DVD and the NTSC film disc.
TEST_F(IfoReaderDisc, StreamFactsColoursAndShapeAgreeWithLibdvdread)
{
    // Each disc is opened once with libdvdread, which parses the same title sets independently of
    // dvd::readTitleSet.
    for (const QString &root : {dvdRoot(), testenv::fixtureDir() + QStringLiteral("/film_dvd")}) {
        dvd_reader_t *disc = DVDOpen(QFile::encodeName(root).constData());
        ASSERT_NE(disc, nullptr) << root.toStdString();
        for (int titleSet : {1, 2}) {
            SCOPED_TRACE(root.toStdString() + " title set " + std::to_string(titleSet));
            const std::optional<dvd::TitleSet> facts =
                dvd::readTitleSet(root.toStdString(), titleSet);
            ifo_handle_t *ifo = ifoOpen(disc, titleSet);
            ASSERT_TRUE(facts && ifo);
            const vtsi_mat_t &mat = *ifo->vtsi_mat;
            // A code holds two letters with the high byte first and is lowered; 0 and 0xffff give
            // the empty string, which readTitleSet must also report for a stream without a
            // language.
            const auto language = [](uint16_t code) {
                std::string text{char(code >> 8), char(code & 0xff)};
                for (char &c : text)
                    c = char(std::tolower(uint8_t(c)));
                return code == 0 || code == 0xffff ? std::string() : text;
            };
            ASSERT_EQ(facts->audioStreams.size(), size_t(mat.nr_of_vts_audio_streams));
            for (size_t i = 0; i < facts->audioStreams.size(); ++i) {
                EXPECT_EQ(facts->audioStreams[i].language,
                          language(mat.vts_audio_attr[i].lang_code));
                // The code extension must be passed on unchanged from libdvdread's attribute.
                EXPECT_EQ(facts->audioStreams[i].extension, mat.vts_audio_attr[i].code_extension);
                // The same stream as the description names, in ffmpeg's numbering.
                QString id = streamIdOf(facts->audioDescs[i].c_str());
                if (id.startsWith(QStringLiteral("0xc")))
                    id = QStringLiteral("0x1c") + id.right(1);
                // The id as a number: "0x80" gives 128, and "0xc0" becomes "0x1c0", which gives
                // 448.
                EXPECT_EQ(facts->audioStreams[i].id, id.toInt(nullptr, 16));
            }
            ASSERT_EQ(facts->subPicStreams.size(), size_t(mat.nr_of_vts_subp_streams));
            for (size_t i = 0; i < facts->subPicStreams.size(); ++i) {
                EXPECT_EQ(facts->subPicStreams[i].language,
                          language(mat.vts_subp_attr[i].lang_code));
                EXPECT_EQ(facts->subPicStreams[i].extension, mat.vts_subp_attr[i].code_extension);
                EXPECT_EQ(facts->subPicStreams[i].id,
                          streamIdOf(facts->subPicDescs[i].c_str()).toInt(nullptr, 16));
            }
            // wide must be true exactly when libdvdread's aspect field is 3.
            EXPECT_EQ(facts->wide, mat.vts_video_attr.display_aspect_ratio == 3);
            // The size the description names, which agrees with ffprobe's (above).
            EXPECT_NE(facts->videoDesc.find(' ' + std::to_string(facts->width) + 'x' +
                                            std::to_string(facts->height) + ' '),
                      std::string::npos)
                << facts->videoDesc;
            // One chain per search pointer of libdvdread's chain table, in the same order.
            ASSERT_EQ(facts->chains.size(), size_t(ifo->vts_pgcit->nr_of_pgci_srp));
            for (size_t k = 0; k < facts->chains.size(); ++k)
                for (size_t c = 0; c < 16; ++c)
                    EXPECT_EQ(facts->chains[k].palette[c],
                              ifo->vts_pgcit->pgci_srp[k].pgc->palette[c]);
            ifoClose(ifo);
        }
        DVDClose(disc);
    }
}

TEST(IfoLanguages, TwoLetterCodesBecomeMatroskasThreeLetterOnes)
{
    // Besides mapped pairs, the cases cover a code with no three-letter form, an empty string, a
    // single letter and an input that is already three letters, all of which must give "".
    const struct {
        const char *two;
        const char *three;
    } cases[] = {{"en", "eng"}, {"fr", "fre"}, {"de", "ger"}, {"zh", "chi"},
                 {"nl", "dut"}, {"iw", "heb"}, {"sh", ""},    {"xx", ""},
                 {"", ""},      {"e", ""},     {"eng", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(dvd::languageCode3(c.two), c.three) << c.two;
}

TEST(IfoPalette, StudioRangeColoursBecomeRgb)
{
    // Black, white and the primaries as BT.601 gives them in studio range (Y, Cr, Cb),
    // whose rounding leaves a step or two.
    const struct {
        uint32_t entry;
        unsigned rgb;
    } cases[] = {{0x108080, 0x000000},
                 {0xeb8080, 0xffffff},
                 {0x51f05a, 0xff0000},
                 {0x912236, 0x00ff00},
                 {0x296ef0, 0x0000ff}};
    for (const auto &c : cases) {
        // The result must be exactly six hex digits, which are parsed back into one number.
        const std::string text = dvd::paletteRgb(c.entry);
        ASSERT_EQ(text.size(), 6u);
        const unsigned got = unsigned(std::stoul(text, nullptr, 16));
        // Red, green and blue are checked separately within 3 steps, so 0x51f05a must give a red
        // channel of at least 0xfc and green and blue of at most 3.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((got >> shift) & 0xff), int((c.rgb >> shift) & 0xff), 3)
                << std::hex << c.entry << " gives " << text;
    }
}

TEST_F(IfoReaderDisc, DescriptionsNameLanguageFormatChannelsAndId)
{
    struct Expected {
        int titleSet;
        std::string video;
        std::vector<std::string> audio;
        std::vector<std::string> subPictures;
    };
    // The MPEG track is the second in the list but the first MPEG stream (0xc0); dvdauthor
    // records the stereo DTS track as six channels.
    const Expected cases[] = {
        {1,
         "MPEG-2 720x576 PAL 16:9",
         {"English AC3 2ch (0x80)", "French MPEG-1 2ch (0xc0)"},
         {"English (0x20)", "French (0x21)"}},
        {2,
         "MPEG-2 352x288 PAL 4:3",
         {"German LPCM 2ch (0xa0)", "Unknown? DTS 6ch (0x88)"},
         {"Unknown? (0x20)"}},
    };
    for (const Expected &expected : cases) {
        SCOPED_TRACE("title set " + std::to_string(expected.titleSet));
        // A failed open fails here with the path named, and the empty Snapshot then mismatches
        // every expected text.
        const Snapshot snapshot =
            snapshotOfFile(videoTs() + QLatin1Char('/') + ifoName(expected.titleSet));
        EXPECT_EQ(snapshot.video, expected.video);
        EXPECT_EQ(snapshot.audio, expected.audio);
        EXPECT_EQ(snapshot.subPictures, expected.subPictures);
    }
}

TEST_F(IfoReaderDisc, TextsAndCellsStayUntilClosed)
{
    const IfoFilePtr file = openIfo(videoTs() + QLatin1Char('/') + ifoName(1));
    ASSERT_NE(file.get(), nullptr);
    // The pointers are taken before any further calls are made, and the asserts below require them
    // to stay valid and unchanged.
    const char *video = ifoGetVideoDesc(file.get());
    const char *audio = ifoGetAudioDesc(file.get(), 0);
    const Snapshot before = snapshotOf(file.get());
    // Further calls must neither move nor rewrite texts already handed out.
    EXPECT_EQ(snapshotOf(file.get()), before);
    EXPECT_EQ(std::string(video), before.video);
    EXPECT_EQ(std::string(audio), before.audio.at(0));
}

TEST_F(IfoReaderPaths, OpensCopiesInAnyFolderLayout)
{
    struct Layout {
        const char *name;
        QString folder; // where the information files go, below a temporary folder
        bool lowerCaseNames;
    };
    // The layouts vary the path's characters, the case of the folder, the case of the file names,
    // and whether a VIDEO_TS folder is present at all.
    const Layout layouts[] = {
        {"blanks, quotes and non-ASCII letters",
         QString::fromUtf8("my DVD 'x' \"y\" \xc3\xa4\xc3\xb6\xc3\xbc \xc3\x9f/VIDEO_TS"), false},
        {"mixed-case VIDEO_TS folder", QStringLiteral("disc/Video_Ts"), false},
        {"lower-case folder and files", QStringLiteral("disc/video_ts"), true},
        {"no VIDEO_TS folder", QString::fromUtf8("r\xc3\xa9pertoire plat"), false},
    };
    // The reference readings come from the fixture itself; index titleSet - 1 picks the matching
    // one.
    const Snapshot original[] = {snapshotOfFile(videoTs() + QLatin1Char('/') + ifoName(1)),
                                 snapshotOfFile(videoTs() + QLatin1Char('/') + ifoName(2))};

    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Each layout gets its own temporary folder, which is removed when the loop iteration
        // ends.
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const QString folder = temporary.path() + QLatin1Char('/') + layout.folder;
        ASSERT_NO_FATAL_FAILURE(copyInformationFiles(folder, layout.lowerCaseNames));
        for (int titleSet : {1, 2}) {
            const QString name =
                layout.lowerCaseNames ? ifoName(titleSet).toLower() : ifoName(titleSet);
            EXPECT_EQ(snapshotOfFile(folder + QLatin1Char('/') + name), original[titleSet - 1]);
        }
    }
}

// A disc image is read like the disc: its files are named <image>/VIDEO_TS/VTS_NN_0.IFO.
TEST_F(IfoReaderPaths, ReadsTheDiscImageLikeTheFolder)
{
    // The image name contains a blank, so the path also tests a space in the image file name.
    const QString image = dvdRoot() + QStringLiteral("/image/Test Disc.iso");
    ASSERT_TRUE(QFileInfo(image).isFile()) << image.toStdString();
    // The image and the folder must both report two title sets.
    EXPECT_EQ(dvdTitleSetCount(QFile::encodeName(image).constData()), 2);
    EXPECT_EQ(dvdTitleSetCount(QFile::encodeName(dvdRoot()).constData()), 2);
    for (int titleSet : {1, 2}) {
        SCOPED_TRACE(titleSet);
        // The image path is used as if it were a folder, with the IFO's path inside the image
        // appended to it.
        const QString inImage = image + QStringLiteral("/VIDEO_TS/") + ifoName(titleSet);
        EXPECT_EQ(snapshotOfFile(inImage), snapshotOfFile(videoTs() + QLatin1Char('/') + ifoName(titleSet)));
        // The folder name inside an image is matched without regard to case.
        EXPECT_NE(openIfo(image + QStringLiteral("/video_ts/") + ifoName(titleSet)).get(), nullptr);
    }
    // There is no title set 3, so no handle is returned.
    EXPECT_EQ(openIfo(image + QStringLiteral("/VIDEO_TS/") + ifoName(3)).get(), nullptr);
    EXPECT_EQ(openIfo(image + QLatin1Char('/') + ifoName(1)).get(), nullptr) << "not inside VIDEO_TS";

    // A file that is no disc image, and no disc at all.
    QTemporaryDir temporary;
    const QString fake = temporary.filePath(QStringLiteral("fake.iso"));
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 64 sectors of 2048 bytes, all 'x': a file of plausible size with no disc file system inside.
    f.write(QByteArray(64 * 2048, 'x'));
    f.close();
    EXPECT_EQ(openIfo(fake + QStringLiteral("/VIDEO_TS/") + ifoName(1)).get(), nullptr);
    // -1 marks no readable disc: a non-image file, a folder without disc files, and the empty path
    // all give it.
    EXPECT_EQ(dvdTitleSetCount(QFile::encodeName(fake).constData()), -1);
    EXPECT_EQ(dvdTitleSetCount(QFile::encodeName(temporary.path()).constData()), -1);
    EXPECT_EQ(dvdTitleSetCount(""), -1);
}

TEST_F(IfoReaderBadInput, GivesNoHandle)
{
    // The intact title set file from which the truncated cases are cut.
    const QByteArray validIfo = readFile(videoTs() + QLatin1Char('/') + ifoName(1));
    ASSERT_FALSE(validIfo.isEmpty());
    // The menu information cut after its first sector: libdvdread frees its title table
    // twice when it cannot read it.
    const QByteArray cutMenu = readFile(videoTs() + QStringLiteral("/VIDEO_TS.IFO")).left(2048);
    QByteArray randomBytes(12288, '\0');
    // A fixed seed gives the same random bytes in every run, so a failure can be repeated; 12288
    // bytes are six sectors of 2048.
    QRandomGenerator generator(20240611);
    for (char &byte : randomBytes)
        byte = static_cast<char>(generator.bounded(256));

    struct Case {
        const char *name;
        QString file;       // relative to a temporary folder; empty: the empty path
        QByteArray content; // written as the file unless writeAsFolder or leaveMissing
        // writeAsFolder creates a directory at the path instead of a file, and leaveMissing
        // creates nothing.
        bool writeAsFolder;
        bool leaveMissing;
    };
    const QString vts = QStringLiteral("VIDEO_TS/") + ifoName(1);
    // Every case must give no handle at all.
    const Case cases[] = {
        {"empty path", QString(), {}, false, false},
        {"missing file", vts, {}, false, true},
        {"folder instead of file", QStringLiteral("VIDEO_TS"), {}, true, false},
        {"folder named like the IFO", vts, {}, true, false},
        {"empty file", vts, QByteArray(), false, false},
        {"random bytes", vts, randomBytes, false, false},
        {"truncated inside the header", vts, validIfo.left(100), false, false},
        {"truncated after the first sector", vts, validIfo.left(2048), false, false},
        {"truncated inside the tables", vts, validIfo.left(5000), false, false},
        {"last byte missing", vts, validIfo.left(validIfo.size() - 1), false, false},
        {"menu information file", QStringLiteral("VIDEO_TS/VIDEO_TS.IFO"),
         readFile(videoTs() + QStringLiteral("/VIDEO_TS.IFO")), false, false},
        {"cut menu information named like a title set's", vts, cutMenu, false, false},
        {"name without title set number", QStringLiteral("VIDEO_TS/movie.ifo"), validIfo, false,
         false},
        {"title set 00", QStringLiteral("VIDEO_TS/VTS_00_0.IFO"), validIfo, false, false},
    };

    // The cast selects the overload that takes a path; a bare nullptr would be ambiguous with
    // libdvdread's ifoOpen that takes a reader.
    EXPECT_EQ(ifoOpen(static_cast<const char *>(nullptr), 0), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        // VIDEO_TS exists in every case, so only the named file differs between cases.
        ASSERT_TRUE(QDir(temporary.path()).mkpath(QStringLiteral("VIDEO_TS")));
        QString path;
        // An empty c.file leaves path empty, so the reader is asked to open the empty path.
        if (!c.file.isEmpty()) {
            path = temporary.path() + QLatin1Char('/') + c.file;
            if (c.writeAsFolder) {
                ASSERT_TRUE(QDir().mkpath(path));
            } else if (!c.leaveMissing) {
                ASSERT_TRUE(writeFile(path, c.content));
            }
        }
        const IfoFilePtr file = openIfo(path);
        EXPECT_EQ(file.get(), nullptr);
    }
}

// The title set count comes from the menu information's header, or its backup's.
TEST_F(IfoReaderBadInput, TitleSetCountOfDamagedMenuInformation)
{
    // The header must be longer than 0x200 bytes to be worth damaging.
    const QByteArray menu = readFile(videoTs() + QStringLiteral("/VIDEO_TS.IFO"));
    ASSERT_GT(menu.size(), 0x200);
    QByteArray notMenu = menu;
    // A single header byte is changed so that the file no longer counts as menu information.
    notMenu[11] = 'X';

    const struct {
        const char *name;
        QByteArray ifo, bup; // a null one is left missing
        // The expected count, with -1 when neither the file nor its backup can be used.
        int titleSets;
    } cases[] = {
        {"intact", menu, menu, 2},
        // libdvdread freed the title table twice when it could not read it.
        {"cut after the first sector", menu.left(2048), menu.left(2048), 2},
        {"broken file, intact backup", notMenu, menu, 2},
        {"file cut inside its header, intact backup", menu.left(100), menu, 2},
        {"neither says it is menu information", notMenu, notMenu, -1},
        {"both cut inside the header", menu.left(100), menu.left(100), -1},
        {"no backup, broken file", notMenu, QByteArray(), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const QString folder = temporary.path() + QStringLiteral("/VIDEO_TS");
        ASSERT_TRUE(QDir().mkpath(folder));
        // isNull tells a missing file (a default QByteArray) from an empty one; every cut copy
        // made with left() is non-null, so it is written.
        if (!c.ifo.isNull()) {
            ASSERT_TRUE(writeFile(folder + QStringLiteral("/VIDEO_TS.IFO"), c.ifo));
        }
        if (!c.bup.isNull()) {
            ASSERT_TRUE(writeFile(folder + QStringLiteral("/VIDEO_TS.BUP"), c.bup));
        }
        // The count is asked of the temporary root, which holds the VIDEO_TS folder.
        EXPECT_EQ(dvdTitleSetCount(QFile::encodeName(temporary.path()).constData()), c.titleSets);
    }
}

TEST_F(IfoReaderBadInput, DamagedIfoIsReadFromItsBackup)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString folder = temporary.path() + QStringLiteral("/VIDEO_TS");
    ASSERT_NO_FATAL_FAILURE(copyInformationFiles(folder, false));
    const QString ifo = folder + QLatin1Char('/') + ifoName(1);
    // The IFO is cut to 5000 bytes while its BUP stays intact; the reading must still equal the
    // intact original.
    ASSERT_TRUE(writeFile(ifo, readFile(ifo).left(5000)));

    EXPECT_EQ(snapshotOfFile(ifo), snapshotOfFile(videoTs() + QLatin1Char('/') + ifoName(1)));
}

// A program chain that the file does not hold whole is listed without cells; the others
// still read.
TEST_F(IfoReaderBadInput, ChainsTheFileDoesNotHoldComeWithoutCells)
{
    const QByteArray validIfo = readFile(videoTs() + QLatin1Char('/') + ifoName(1));
    ASSERT_GT(validIfo.size(), 0xd0);
    // A big-endian sector number in the header at 0xcc, multiplied by the sector size of 2048,
    // gives the table's byte offset; its first 16-bit word must be 1.
    const qsizetype table = qFromBigEndian<quint32>(validIfo.constData() + 0xcc) * 2048;
    ASSERT_EQ(qFromBigEndian<quint16>(validIfo.constData() + table), 1) << "one title";
    // The chain's offset is read 12 bytes into the table and is relative to the table's start,
    // which is why cellTable adds table and chain.
    const quint32 chain = qFromBigEndian<quint32>(validIfo.constData() + table + 12);
    const qsizetype cellTable = table + chain + 0xe8;

    // Copies the intact file and overwrites big-endian 32-bit words at the given byte offsets,
    // leaving every other byte unchanged.
    const auto patched = [&](std::vector<std::pair<qsizetype, quint32>> words) {
        QByteArray ifo = validIfo;
        for (const auto &[at, value] : words)
            qToBigEndian<quint32>(value, ifo.data() + at);
        return ifo;
    };
    const struct {
        const char *name;
        QByteArray ifo;
        int chains;
    } cases[] = {
        {"cell table past the end of the file",
         patched({{cellTable,
                   0xffff0000 | qFromBigEndian<quint16>(validIfo.constData() + cellTable + 2)}}),
         1},
        {"chain past the end of the file", patched({{table + 12, 0x00ffffff}}), 1},
        // libdvdread wrote through a null pointer for the second one. The second search
        // pointer names the first chain, which now also holds one program of one cell.
        {"two titles sharing a chain whose cell table is past the end",
         patched({{table, 0x00020000 | qFromBigEndian<quint16>(validIfo.constData() + table + 2)},
                  {table + 16, 0x81000101},
                  {table + 20, chain},
                  {cellTable,
                   0xffff0000 | qFromBigEndian<quint16>(validIfo.constData() + cellTable + 2)}}),
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const QString path = temporary.path() + QLatin1Char('/') + ifoName(1);
        ASSERT_TRUE(writeFile(path, c.ifo));
        const IfoFilePtr file = openIfo(path);
        ASSERT_NE(file.get(), nullptr);
        // Every listed chain must come back with zero cells, and the audio count of 2 shows that
        // the rest of the header is still read.
        ASSERT_EQ(ifoGetNumPGCI(file.get()), c.chains);
        for (int pgc = 0; pgc < c.chains; ++pgc)
            EXPECT_EQ(ifoGetPGCIInfo(file.get(), pgc, nullptr), 0) << pgc;
        EXPECT_EQ(ifoGetNumAudio(file.get()), 2);
    }
}

TEST_F(IfoReaderBadInput, CorruptedCopiesNeverCrash)
{
    const QByteArray validIfo = readFile(videoTs() + QLatin1Char('/') + ifoName(1));
    ASSERT_FALSE(validIfo.isEmpty());
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString path = temporary.path() + QLatin1Char('/') + ifoName(1);

    // Random bytes changed in the header attributes and in the tables after the first sector;
    // whatever opens must answer every call within the sizes it reports.
    QRandomGenerator generator(7);
    // 200 rounds with a fixed seed, so every damaged copy can be rebuilt exactly.
    for (int round = 0; round < 200; ++round) {
        QByteArray damaged = validIfo;
        // bounded(1, 16) gives between 1 and 15 changed bytes per round.
        const int changes = generator.bounded(1, 16);
        for (int i = 0; i < changes; ++i) {
            // A coin flip chooses between offsets 0x100 to 0x3ff and offsets from 0x800 up to the
            // last byte of the file.
            const int position = generator.bounded(2)
                                     ? generator.bounded(0x100, 0x400)
                                     : generator.bounded(0x800, static_cast<int>(damaged.size()));
            damaged[position] = static_cast<char>(generator.bounded(256));
        }
        ASSERT_TRUE(writeFile(path, damaged));
        const IfoFilePtr file = openIfo(path);
        // Refusing a damaged copy is an acceptable outcome; only a copy that opens must answer
        // every call.
        if (!file)
            continue;
        // snapshotOf calls every query with every index below the counts the handle reports,
        // including a full cell read of each chain.
        const Snapshot snapshot = snapshotOf(file.get());
        for (const std::string &description : snapshot.audio)
            EXPECT_EQ(streamIdOf(description.c_str()).size(), 4) << description;
        for (const std::string &description : snapshot.subPictures)
            EXPECT_EQ(streamIdOf(description.c_str()).size(), 4) << description;
    }
}

TEST(IfoReaderCalls, NullHandleAndBadIndicesGiveZeroAndEmptyTexts)
{
    // The fields start non-zero so the checks can show that a failing call clears the time.
    IfoPlayingTime time{1, 2, 3, 4};
    char cells[kIfoCellRecordSize] = {};
    EXPECT_EQ(ifoGetNumPGCI(nullptr), 0);
    EXPECT_EQ(ifoGetPGCIInfo(nullptr, 0, &time), 0);
    // The time must have been cleared to zero by the failing call.
    EXPECT_EQ(secondsOf(time.hours, time.minutes, time.seconds), 0);
    EXPECT_EQ(ifoGetPGCICells(nullptr, 0, cells), 0);
    EXPECT_STREQ(ifoGetVideoDesc(nullptr), "");
    EXPECT_EQ(ifoGetNumAudio(nullptr), 0);
    EXPECT_STREQ(ifoGetAudioDesc(nullptr, 0), "");
    EXPECT_EQ(ifoGetNumSubPic(nullptr), 0);
    EXPECT_STREQ(ifoGetSubPicDesc(nullptr, 0), "");
    // Closing a null handle must return without effect.
    ifoClose(static_cast<IfoHandle>(nullptr));

    const IfoFilePtr file = openIfo(videoTs() + QLatin1Char('/') + ifoName(1));
    ASSERT_NE(file.get(), nullptr) << "the test DVD is missing";
    const IfoHandle handle = file.get();
    // A null time pointer is allowed and the cell count is still returned.
    EXPECT_GT(ifoGetPGCIInfo(handle, 0, nullptr), 0);
    // Without a buffer no records are written and 0 is returned.
    EXPECT_EQ(ifoGetPGCICells(handle, 0, nullptr), 0);
    // Covers a negative index, the first index past the last chain, and a far larger one.
    for (int pgc : {-1, ifoGetNumPGCI(handle), 1000}) {
        time = IfoPlayingTime{1, 2, 3, 4};
        // Bytes filled with 0x5a that must survive unchanged, proving that an invalid chain writes
        // nothing.
        QByteArray untouched(64, '\x5a');
        EXPECT_EQ(ifoGetPGCIInfo(handle, pgc, &time), 0) << pgc;
        EXPECT_EQ(secondsOf(time.hours, time.minutes, time.seconds), 0) << pgc;
        EXPECT_EQ(ifoGetPGCICells(handle, pgc, untouched.data()), 0) << pgc;
        EXPECT_EQ(untouched, QByteArray(64, '\x5a')) << pgc;
    }
    // -1 and the count itself both lie outside the valid range and must give the empty text.
    for (int index : {-1, ifoGetNumAudio(handle)})
        EXPECT_STREQ(ifoGetAudioDesc(handle, index), "") << index;
    for (int index : {-1, ifoGetNumSubPic(handle)})
        EXPECT_STREQ(ifoGetSubPicDesc(handle, index), "") << index;
}

} // namespace
