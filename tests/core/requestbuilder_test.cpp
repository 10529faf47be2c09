/*
 * Tests what RequestBuilder writes into an intputrec for one job row, and the kb/s estimate it
 * gives. Both are derived from the row's source info in JobList, the profile in ProfileState and
 * the choice lists in FormatSettings. The fixture owns all of these and hands them to one builder.
 * A test changes a profile or a list position, then calls fillRequest or estimateKbps again and
 * reads the result. Cases cover older fixed-rate profiles, disc targets, phone audio,
 * quality-scale and fit-to-size profiles, DVD rows, and the megabyte reader fileSizeBytes.
 */
#include "core/requestbuilder.h"

#include "core/commandline.h"
#include "core/edition.h"
#include "core/formatsettings.h"
#include "core/joblist.h"
#include "core/profilestate.h"
#include "support/fakes.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace
{

// builder is built from the five members above it, so tests change those members and call it
// again. request is reused across calls, and the tests rely on each fillRequest rewriting the
// fragments they check.
struct BuilderFixture : ::testing::Test {
    JobList jobs;
    Edition edition;
    ProfileState profile;
    FormatSettings format;
    FakeTexts texts;
    RequestBuilder builder{jobs, edition, profile, format, texts};
    intputrec request;

    void SetUp() override
    {
        // Each test starts in the video edition with one row. It is a 640x480 source at 1200 kb/s
        // video and 96 kb/s audio, one minute long.
        edition.setExeFileName(QStringLiteral("marlo-video-converter"));
        addRow(QStringLiteral("/v/a.mpg"), QStringLiteral("640x480"), QStringLiteral("1200"),
               QStringLiteral("96"));
    }

    // Only the fields the builder reads are set. durationText "00:01:00" is what makes
    // durationSeconds 60 and sets the minute used by the size estimates.
    int addRow(const QString &path, const QString &size, const QString &video, const QString &audio)
    {
        const int row = jobs.appendRow(QStringLiteral("row"));
        Toriginalinfo &info = jobs.originalInfo(row);
        info.sourcePath = path;
        info.resolution = size;
        info.videoBitrate = video;
        info.audioBitrate = audio;
        info.durationText = QStringLiteral("00:01:00");
        return row;
    }

    // The size list is rebuilt on every call. size is the index to select, and -1 leaves nothing
    // chosen.
    void useProfile(int number, const QString &description, const QStringList &sizes, int size = 0)
    {
        profile.activeProfile = number;
        profile.profileDescription = description;
        format.cb_size.clear();
        for (const QString &s : sizes)
            format.cb_size.addItem(s);
        format.cb_size.setSelected(size);
    }

    // The seven fragments are joined with '|', so one comparison shows which are empty and where
    // each one's spaces fall.
    QString fragments()
    {
        builder.fillRequest(0, request);
        return request.videoRateArg + '|' + request.audioRateArg + '|' + request.channelsArg + '|' +
               request.aspectArg + '|' + request.sizeArg + '|' + request.sampleRateArg + '|' +
               request.profileOptions;
    }
};

} // namespace

TEST_F(BuilderFixture, FragmentsOfTheWorkedExample)
{
    // Video position 0 on a 320x240 target gives 240 x 6.25 = 1500 kb/s, written as -b 1500000
    // after -r 25. Audio position 2 gives 128 kb/s at 44100 Hz, channel position 1 gives stereo,
    // and the aspect is 320/240 to four places.
    useProfile(2, QStringLiteral("AVI-DivX Movie(*.avi)"), {QStringLiteral("320x240")});
    format.cb_videobitrate.setSelected(0);
    format.cb_audiobitrate.setSelected(2);
    format.cb_channel.setSelected(1);
    EXPECT_EQ(fragments(), QStringLiteral(" -r 25 -b 1500000| -ab 128000| -ac 2| -aspect 1.3333| "
                                          "-s 320x240| -ar 44100 |"));
    EXPECT_EQ(request.inputPath, QStringLiteral("/v/a.mpg"));
    EXPECT_EQ(request.durationSeconds, 60);
}

TEST_F(BuilderFixture, DiscTargetsFixEverythingButChannels)
{
    const struct {
        int number;
        const char *standard;
        const char *options;
        int kbps;
    } cases[] = {
        {112, "NTSC", " -target ntsc-vcd ", 1393},
        {113, "PAL", " -target pal-svcd ", 1948},
        {114, "PAL", " -target pal-dvd ", 3222},
    };
    for (const auto &c : cases) {
        // Profiles 112 to 114 put standard and format into one -target option, so every fragment
        // but the channels stays empty. Size position 0 is PAL and 1 is NTSC, and each target has
        // its own estimate: 1393, 1948 and 3222 kb/s.
        useProfile(c.number, QStringLiteral("Video CD - MPEG PS Format(*.mpg)"),
                   {QStringLiteral("PAL"), QStringLiteral("NTSC")},
                   QString::fromLatin1(c.standard) == QLatin1String("PAL") ? 0 : 1);
        EXPECT_EQ(fragments(), QStringLiteral("|| -ac 2||||") + QString::fromLatin1(c.options))
            << c.number;
        EXPECT_EQ(builder.estimateKbps(), c.kbps);
    }
}

TEST_F(BuilderFixture, PhoneAudioAlwaysMonoAt8kHz)
{
    for (const char *desc :
         {"BlackBerry AMR Audio(*.amr)", "3GPP-3rd Generation Partnership Project(*.3gp)"}) {
        // For either phone description the chosen stereo and the audio position are overridden,
        // and the request gets mono, 8000 Hz and -ab 7400.
        useProfile(8, QString::fromLatin1(desc), {QStringLiteral("176x144")});
        format.cb_channel.setSelected(1);
        format.cb_audiobitrate.setSelected(2);
        builder.fillRequest(0, request);
        EXPECT_EQ(request.channelsArg, QStringLiteral(" -ac 1 ")) << desc;
        EXPECT_EQ(request.sampleRateArg, QStringLiteral(" -ar 8000 ")) << desc;
        EXPECT_EQ(request.audioRateArg, QStringLiteral(" -ab 7400")) << desc;
    }
}

TEST_F(BuilderFixture, SampleRateFollowsTheAudioRate)
{
    useProfile(2, QStringLiteral("AVI-DivX Movie(*.avi)"), {QStringLiteral("320x240")});
    // Audio positions 0 to 4 give 48000, 44100, 44100, 22050 and 22050 Hz. The FLV profile 11
    // gives 22050 Hz even at position 0.
    const char *expected[] = {" -ar 48000 ", " -ar 44100 ", " -ar 44100 ", " -ar 22050 ",
                              " -ar 22050 "};
    for (int pos = 0; pos < 5; ++pos) {
        format.cb_audiobitrate.setSelected(pos);
        builder.fillRequest(0, request);
        EXPECT_EQ(request.sampleRateArg, QString::fromLatin1(expected[pos])) << pos;
    }
    useProfile(11, QStringLiteral("FLV - Flash Video Format(*.flv)"), {QStringLiteral("320x240")});
    format.cb_audiobitrate.setSelected(0);
    builder.fillRequest(0, request);
    EXPECT_EQ(request.sampleRateArg, QStringLiteral(" -ar 22050 "));
}

TEST_F(BuilderFixture, SourceSizeUsesEachRowsOwnSize)
{
    // The second row is 720x576. With the source-size item chosen, each row is sent its own size,
    // row 1 with aspect 720/576 = 1.25. Row 0's rate comes from its height: 480 x 3.33 = 1598.4,
    // written as 1598000.
    addRow(QStringLiteral("/v/b.mpg"), QStringLiteral("720x576"), QStringLiteral("800"),
           QStringLiteral("128"));
    useProfile(2, QStringLiteral("AVI-DivX Movie(*.avi)"),
               {QStringLiteral("320x240"), QStringLiteral("640x480"),
                QStringLiteral("The original width and height")},
               2);
    format.cb_videobitrate.setSelected(2);
    builder.fillRequest(0, request);
    EXPECT_EQ(request.sizeArg, QStringLiteral(" -s 640x480"));
    EXPECT_EQ(request.videoRateArg, QStringLiteral(" -r 25 -b 1598000")); // 480 x 3.33
    builder.fillRequest(1, request);
    EXPECT_EQ(request.sizeArg, QStringLiteral(" -s 720x576"));
    EXPECT_EQ(request.aspectArg, QStringLiteral(" -aspect 1.2500"));
    EXPECT_EQ(request.inputPath, QStringLiteral("/v/b.mpg"));
}

// Nothing chosen and nothing typed in the size box (a profile that remembers no
// choice, on a fresh install): the source keeps its size, as with the source-size
// item, and no "-s" is left without its value.
TEST_F(BuilderFixture, AnEmptySizeBoxKeepsTheSourceSize)
{
    // With -1 the box has neither a selection nor typed text, and row 0 is still sent 640x480 as
    // with the source-size item.
    useProfile(2, QStringLiteral("AVI-DivX Movie(*.avi)"),
               {QStringLiteral("320x240"), QStringLiteral("640x480")}, -1);
    format.cb_videobitrate.setSelected(2);
    request.encoderPath = QStringLiteral("/prog/register.dat");
    builder.fillRequest(0, request);
    EXPECT_EQ(request.sizeArg, QStringLiteral(" -s 640x480"));
    EXPECT_EQ(request.aspectArg, QStringLiteral(" -aspect 1.3333"));
    EXPECT_EQ(request.videoRateArg, QStringLiteral(" -r 25 -b 1598000")); // 480 x 3.33
    // Building the whole command and splitting it again checks that -s reaches the encoder
    // followed by its value as a separate argument.
    const QStringList args = splitCommandLine(buildCommandLine(request));
    const qsizetype s = args.indexOf(QStringLiteral("-s"));
    ASSERT_GE(s, 0);
    EXPECT_EQ(args.value(s + 1), QStringLiteral("640x480"));

    // A source of unknown size: no size option at all.
    jobs.originalInfo(0).resolution.clear();
    builder.fillRequest(0, request);
    EXPECT_EQ(request.sizeArg, QString());
    EXPECT_EQ(request.aspectArg, QString());
    EXPECT_FALSE(splitCommandLine(buildCommandLine(request)).contains(QStringLiteral("-s")));
}

TEST_F(BuilderFixture, SourceQualityItemsUseTheSourceRates)
{
    useProfile(2, QStringLiteral("AVI-DivX Movie(*.avi)"), {QStringLiteral("320x240")});
    // Appending the source-quality items puts them at position 5 of each rate list. Choosing them
    // sends the row's own 1200 and 96 kb/s, for an estimate of 1296.
    format.cb_videobitrate.addItem(QStringLiteral("The Original Video Quality"));
    format.cb_audiobitrate.addItem(QStringLiteral("The Original Audio Quality"));
    format.cb_videobitrate.setSelected(5);
    format.cb_audiobitrate.setSelected(5);
    builder.fillRequest(0, request);
    EXPECT_EQ(request.videoRateArg, QStringLiteral(" -r 25 -b 1200000"));
    EXPECT_EQ(request.audioRateArg, QStringLiteral(" -ab 96000"));
    EXPECT_EQ(builder.estimateKbps(), 1296);
}

TEST_F(BuilderFixture, QualityFactorsByProfile)
{
    const struct {
        int number;
        int kbpsAtBestFor480;
    } cases[] = {{118, 1598}, {121, 1598}, {120, 4997}, {123, 4997}, {119, 3000}, {122, 3000}};
    for (const auto &c : cases) {
        useProfile(c.number, QStringLiteral("MP4 - MPEG4 Video(*.mp4)"),
                   {QStringLiteral("640x480")});
        format.cb_videobitrate.setSelected(0);
        format.cb_audiobitrate.setSelected(4); // 32 kb/s
        EXPECT_EQ(builder.estimateKbps(), c.kbpsAtBestFor480 + 32) << c.number;
    }
}

TEST_F(BuilderFixture, SlotProfilesTakeTheRateFromTheProfileList)
{
    useProfile(27, QStringLiteral("iPod(320×240)MPEG-4 Codec(*.mp4)"), {QStringLiteral("320x240")});
    // A slot profile reads the rate from videoRateSlots at the chosen position, so slot 0's "1500"
    // becomes -b 1500000.
    profile.videoRateSlots = {QStringLiteral("1500"), QStringLiteral("1200"), QStringLiteral("800"),
                              QStringLiteral("500"), QStringLiteral("300")};
    format.cb_videobitrate.setSelected(0);
    builder.fillRequest(0, request);
    EXPECT_EQ(request.videoRateArg, QStringLiteral(" -r 25 -b 1500000"));

    useProfile(17, QStringLiteral("MP3-MPEG Layer-3Audio(*.mp3)"), {QStringLiteral("No Video")});
    // A "*" slot sends no video rate, and with the size list disabled no size or aspect either.
    // The estimate is the audio alone, 128 kb/s.
    profile.videoRateSlots[0] = QStringLiteral("*");
    format.cb_size.setEnabled(false);
    builder.fillRequest(0, request);
    EXPECT_TRUE(request.videoRateArg.isEmpty());
    EXPECT_TRUE(request.sizeArg.isEmpty());
    EXPECT_TRUE(request.aspectArg.isEmpty());
    EXPECT_EQ(builder.estimateKbps(), 128);
}

TEST_F(BuilderFixture, NoChosenPositionMeansNormalAndStereo)
{
    useProfile(2, QStringLiteral("AVI-DivX Movie(*.avi)"), {QStringLiteral("320x240")});
    format.cb_videobitrate.setSelected(-1);
    format.cb_audiobitrate.setSelected(-1);
    format.cb_channel.setSelected(-1);
    builder.fillRequest(0, request);
    // With no position chosen, the results match video position 2 (240 x 3.33 = 799.2, cut to 799
    // kb/s), audio position 2 and channel position 1.
    EXPECT_EQ(request.videoRateArg, QStringLiteral(" -r 25 -b 799000")); // 240 x 3.33 = 799.2
    EXPECT_EQ(request.audioRateArg, QStringLiteral(" -ab 128000"));
    EXPECT_EQ(request.channelsArg, QStringLiteral(" -ac 2"));
}

TEST_F(BuilderFixture, AspectAlwaysUsesADecimalPoint)
{
    const QLocale before;
    // The German locale writes decimals with a comma, yet the aspect must read 1.5000 (720/480),
    // and only the WxH part of "720x480(NTSC)" is sent. The locale is restored right after the
    // call so later tests run as before.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    useProfile(2, QStringLiteral("AVI-DivX Movie(*.avi)"), {QStringLiteral("720x480(NTSC)")});
    builder.fillRequest(0, request);
    QLocale::setDefault(before);
    EXPECT_EQ(request.sizeArg, QStringLiteral(" -s 720x480"));
    EXPECT_EQ(request.aspectArg, QStringLiteral(" -aspect 1.5000"));
}

TEST_F(BuilderFixture, EstimatesAndTheOutputSizeColumn)
{
    useProfile(20, QStringLiteral("WAV-Waveform Auido(*.wav)"), {QStringLiteral("No Video")});
    // With no video, the WAV profile's estimate is 1500 kb/s.
    profile.videoRateSlots[0] = QStringLiteral("*");
    EXPECT_EQ(builder.estimateKbps(), 1500);

    useProfile(2, QStringLiteral("AVI-DivX Movie(*.avi)"), {QStringLiteral("big")});
    format.cb_size.setTypedText(QStringLiteral("big"));
    // A size text without "x" gives no estimate.
    EXPECT_EQ(builder.estimateKbps(), 0); // a size text without "x" gives no estimate

    useProfile(2, QStringLiteral("AVI-DivX Movie(*.avi)"), {QStringLiteral("320x240")});
    format.cb_videobitrate.setSelected(0);
    format.cb_audiobitrate.setSelected(2);
    // recomputeOutputSizes writes each row's estimated output size into OutputSizeColumn, with two
    // decimals and MB.
    builder.recomputeOutputSizes(jobs);
    // 240 x 6.25 = 1500 kb/s of video + 128 kb/s of audio = 1628 kb/s; over the row's 60 s
    // that is 1628 x 60 / 8 = 12210 kB, and 12210 / 1024 x 1000 / 1024 = 11.644 MB.
    EXPECT_EQ(jobs.cell(0, JobList::OutputSizeColumn), QStringLiteral("11.64MB"));
}

// Today's profiles: the quality is the encoder's own value, the frame and sample rates
// stay the source's, and a list that does not apply adds nothing.
TEST_F(BuilderFixture, TodaysProfilesUseTheEncodersQualityScale)
{
    // qualityScale holds the encoder's own values, and the video position picks one: position 0
    // gives -crf 18 and position 4 gives -crf 28. No -r and no sample rate are sent.
    profile.qualityScale = {QStringLiteral("18"), QStringLiteral("21"), QStringLiteral("23"),
                            QStringLiteral("26"), QStringLiteral("28")};
    useProfile(133, QStringLiteral("MP4 - H.264 + AAC, original size(*.mp4)"),
               {QStringLiteral("1280x720"), QStringLiteral("The original width and height")}, 1);
    profile.profileOptions = QStringLiteral("-vcodec libx264");
    format.cb_videobitrate.setSelected(0);
    format.cb_audiobitrate.setSelected(2);
    format.cb_channel.setSelected(1);
    EXPECT_EQ(fragments(), QStringLiteral(" -crf 18| -ab 128000| -ac 2| -aspect 1.3333| "
                                          "-s 640x480||-vcodec libx264"));
    format.cb_size.setSelected(0);
    format.cb_videobitrate.setSelected(4);
    EXPECT_EQ(fragments(), QStringLiteral(" -crf 28| -ab 128000| -ac 2| -aspect 1.7778| "
                                          "-s 1280x720||-vcodec libx264"));

    // Keep everything: the sound is copied, so neither its rate nor its channels.
    useProfile(138, QStringLiteral("MKV - Keep every track(*.mkv)"),
               {QStringLiteral("The original width and height")}, 0);
    profile.profileOptions = QStringLiteral("-acodec copy -keepall");
    format.cb_videobitrate.setSelected(2);
    // Disabled audio lists leave the rate and channel fragments empty instead of falling back to a
    // default.
    format.cb_audiobitrate.setEnabled(false);
    format.cb_channel.setEnabled(false);
    EXPECT_EQ(fragments(),
              QStringLiteral(" -crf 23||| -aspect 1.3333| -s 640x480||-acodec copy -keepall"));

    // A copy: nothing but the profile's own options.
    useProfile(140, QStringLiteral("MP4 - Copy, no re-encoding(*.mp4)"), {QStringLiteral("No Video")});
    profile.profileOptions = QStringLiteral("-vcodec copy -acodec copy");
    // With every list disabled, only the profile's options are sent. setEstimateRow(0) makes the
    // estimate read row 0's own rates.
    for (ChoiceList *list : {&format.cb_size, &format.cb_videobitrate, &format.cb_audiobitrate,
                             &format.cb_channel})
        list->setEnabled(false);
    EXPECT_EQ(fragments(), QStringLiteral("||||||-vcodec copy -acodec copy"));
    // Its estimate is the source's own rates: 1200 + 96 kb/s.
    builder.setEstimateRow(0);
    EXPECT_EQ(builder.estimateKbps(), 1296);
}

TEST_F(BuilderFixture, AFitToASizeKeepsThePictureAndAsksForTheBytes)
{
    // Profile 137 reads the size list as a file size. "25MB" becomes -fitsize 25000000 after the
    // profile options, the picture keeps its source 640x480, and no video rate is sent.
    useProfile(137, QStringLiteral("MP4 - H.264 fitted to a file size(*.mp4)"),
               {QStringLiteral("8MB"), QStringLiteral("25MB")}, 1);
    profile.profileOptions = QStringLiteral("-vcodec libx264");
    format.cb_videobitrate.setEnabled(false);
    format.cb_audiobitrate.setSelected(2);
    format.cb_channel.setSelected(1);
    EXPECT_EQ(fragments(), QStringLiteral("| -ab 128000| -ac 2| -aspect 1.3333| -s 640x480||"
                                          "-vcodec libx264 -fitsize 25000000 "));
    // The estimate is the size itself: 25 MB over the row's minute.
    builder.setEstimateRow(0);
    // 25000000 bytes x 8 = 200000000 bits, / 1000 = 200000 kb, / 60 s = 3333 kb/s in integer
    // division.
    EXPECT_EQ(builder.estimateKbps(), 25000000 * 8 / 1000 / 60);
    // Typed text takes the place of the selection, and "9.5 MB" gives 9500000 bytes.
    format.cb_size.setTypedText(QStringLiteral("9.5 MB"));
    builder.fillRequest(0, request);
    EXPECT_TRUE(request.profileOptions.endsWith(QStringLiteral(" -fitsize 9500000 ")));
}

TEST(FileSizes, MegabytesAsPeopleTypeThem)
{
    const struct {
        const char *text;
        qint64 bytes;
    } cases[] = {{"25MB", 25000000}, {"25 MB", 25000000}, {" 8mb ", 8000000}, {"9.5", 9500000},
                 {"9,5 M", 9500000}, {"1GB", 1000000000}, {"100", 100000000}, {"0", 0},
                 {"-3MB", 0},        {"abc", 0},          {"", 0},           {"640x480", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(fileSizeBytes(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

// A DVD title under today's profiles: every stream of it is kept (the encoder's -keepall),
// its name becomes the file's title, and a title kept at its own size is sent no size, so
// that it keeps its own shape; the device profiles read it as they always did.
TEST_F(BuilderFixture, DvdTitlesUnderTodaysProfilesKeepEveryStreamAndTheirShape)
{
    // In the DVD edition row 0 becomes a title, isTitle 1, and a second row its chapter, isTitle
    // 0, whose info names that title. Both vectors are grown to cover the row before it is
    // indexed.
    edition.setExeFileName(QStringLiteral("marlo-dvd-converter"));
    jobs.originalInfo(0).resolution = QStringLiteral("720x480");
    const int chapter = jobs.appendRow(QStringLiteral("  Chapter_02"));
    for (int row : {0, chapter}) {
        TConvertInfo info;
        info.audioId = QStringLiteral("0x80");
        info.subtitleId = QStringLiteral("0");
        info.ifoPath = QStringLiteral("/media/d/VIDEO_TS/VTS_01_0.IFO");
        info.beginSector = 0;
        info.endSector = 5799;
        info.titleCaption = row == chapter ? QStringLiteral("Title_01") : QString();
        jobs.convertInfos().resize(std::max(jobs.convertInfos().size(), size_t(row) + 1));
        jobs.dvdRanges().resize(std::max(jobs.dvdRanges().size(), size_t(row) + 1));
        jobs.convertInfos()[size_t(row)] = info;
        jobs.dvdRanges()[size_t(row)] = TDvdRange{0, 5799, 0, 12, uint8_t(row == chapter ? 0 : 1)};
    }
    jobs.setCaption(0, QStringLiteral("Title_01"));
    format.cb_videobitrate.setSelected(2);
    profile.qualityScale = {QStringLiteral("18"), QStringLiteral("21"), QStringLiteral("23"),
                            QStringLiteral("26"), QStringLiteral("28")};
    const QString own = QStringLiteral("The original width and height");
    struct Case {
        int profile;
        QString description;
        QString options;
        QStringList sizes;
        int size;
        int row;
        QString expected;
    };
    // For the newer profiles 133 and 138 a DVD row gets -keepall and -title after the profile's
    // options. At the source size no -s or -aspect is sent, unlike the 640x480 of a file row. The
    // chapter's title drops its leading spaces, follows its title's name and is quoted for its
    // space. Device profile 126 gets neither option.
    const Case cases[] = {
        {138,
         QStringLiteral("MKV - Keep every track(*.mkv)"),
         QStringLiteral("-acodec copy -keepall"),
         {own},
         0,
         0,
         QStringLiteral("||-acodec copy -keepall -title Title_01 ")},
        {133,
         QStringLiteral("MP4 - H.264 + AAC, original size(*.mp4)"),
         QStringLiteral("-vcodec libx264"),
         {QStringLiteral("1280x720"), own},
         1,
         0,
         QStringLiteral("||-vcodec libx264 -keepall -title Title_01 ")},
        // A chosen frame is a size like any other; a chapter row is named after its title.
        {133,
         QStringLiteral("MP4 - H.264 + AAC, original size(*.mp4)"),
         QStringLiteral("-vcodec libx264"),
         {QStringLiteral("1280x720"), own},
         0,
         chapter,
         QStringLiteral(" -aspect 1.7778| -s 1280x720|-vcodec libx264 -keepall -title "
                        "\"Title_01 Chapter_02\" ")},
        // A device profile: the chosen streams, as before.
        {126,
         QStringLiteral("MKV DivX MP3(*.mkv)"),
         QStringLiteral("-vcodec mpeg4"),
         {QStringLiteral("640x480")},
         0,
         0,
         QStringLiteral(" -aspect 1.3333| -s 640x480|-vcodec mpeg4")},
    };
    for (const Case &c : cases) {
        useProfile(c.profile, c.description, c.sizes, c.size);
        profile.profileOptions = c.options;
        builder.fillRequest(c.row, request);
        EXPECT_EQ((request.aspectArg + '|' + request.sizeArg + '|' + request.profileOptions)
                      .toStdString(),
                  c.expected.toStdString())
            << c.profile;
    }
    // The last profile used was 126, which keeps the chosen streams. Keep-every-track 138 keeps
    // every stream, H.265 134 every audio stream, and copy profile 141 only the chosen ones.
    EXPECT_EQ(keptDvdStreams(profile), KeptDvdStreams::Chosen);
    useProfile(138, QStringLiteral("MKV - Keep every track(*.mkv)"), {own});
    EXPECT_EQ(keptDvdStreams(profile), KeptDvdStreams::Every);
    useProfile(134, QStringLiteral("MP4 - H.265/HEVC + AAC(*.mp4)"), {own});
    EXPECT_EQ(keptDvdStreams(profile), KeptDvdStreams::EveryAudio);
    useProfile(141, QStringLiteral("MKV - Copy, no re-encoding(*.mkv)"), {own});
    EXPECT_EQ(keptDvdStreams(profile), KeptDvdStreams::Chosen);
}
