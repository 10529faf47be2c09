/*
 * Tests two readers of the probe tool's text. parseProbeReport turns one file's report into a
 * ProbeReport of text fields. FileImporter::splitProbeReports cuts the output of a probe over
 * several files into one report per file. The first test pins down which slice of each line lands
 * in each field. The second shows that absent parts leave their fields empty, and the third covers
 * the length-prefixed framing and where damage ends it.
 */
#include "core/probereport.h"
#include "core/fileimporter.h"

#include <gtest/gtest.h>

TEST(ProbeReport, ReadsTheReportLayout)
{
    const QString report =
        QStringLiteral("Input #0, avi, from 'clip.avi':\r\n"
                       "  Duration: 00:01:23.40, start: 0.000000, bitrate: 1500 kb/s\r\n"
                       "    Stream #0.0: Video: mpeg4, yuv420p, 640x480 [PAR 1:1 DAR 4:3], 1200 "
                       "kb/s, 25.00 tb(r)\r\n"
                       "    Stream #0.1: Audio: mp2, 44100 Hz, stereo, 128 kb/s\r\n");
    // The expected values show the slicing. The duration keeps hours, minutes and seconds with
    // ".40" dropped, and the rates keep the number without "kb/s". Frame rate, sample rate and
    // channels keep the space that follows the comma before them.
    const ProbeReport r = parseProbeReport(report);
    EXPECT_EQ(r.duration, QStringLiteral("00:01:23"));
    EXPECT_EQ(r.bitrate, QStringLiteral("1500"));
    EXPECT_EQ(r.videoBitrate, QStringLiteral("1200"));
    EXPECT_EQ(r.audioBitrate, QStringLiteral("128"));
    EXPECT_EQ(r.size, QStringLiteral("640x480"));
    EXPECT_EQ(r.videoFormat, QStringLiteral("mpeg4"));
    EXPECT_EQ(r.frameRate, QStringLiteral(" 25.00 tb(r)"));
    EXPECT_EQ(r.audioFormat, QStringLiteral("mp2"));
    EXPECT_EQ(r.sampleRate, QStringLiteral(" 44100 Hz"));
    EXPECT_EQ(r.channels, QStringLiteral(" stereo"));
}

TEST(ProbeReport, MissingPartsStayEmpty)
{
    const struct {
        const char *report;
        const char *bitrate, *video, *audio, *size, *videoFormat, *audioFormat;
    } cases[] = {
        // Audio only.
        {"  Duration: 00:00:03.00, start: 0.000000, bitrate: 128 kb/s\r\n"
         "    Stream #0.0: Audio: mp3, 44100 Hz, stereo, 128 kb/s\r\n",
         "128", "", "128", "", "", "mp3"},
        // Video without its own rate, no audio.
        {"  Duration: 00:00:02.00, start: 0.000000, bitrate: 900 kb/s\r\n"
         "    Stream #0.0: Video: h264, yuv420p, 1280x720, 25.00 tb(r)\r\n",
         "900", "", "", "1280x720", "h264", ""},
        // No overall rate at all.
        {"  Duration: N/A, start: 0.000000, bitrate: N/A\r\n", "", "", "", "", "", ""},
        // Text after the last carriage return belongs to no segment.
        {"  Duration: 00:00:02.00, start: 0.000000, bitrate: 900 kb/s\r\n"
         "    Stream #0.0: Audio: aac, 48000 Hz, mono, 64 kb/s",
         "900", "", "", "", "", ""},
        // Nothing readable.
        {"clip.avi: Invalid data found when processing input\r\n", "", "", "", "", "", ""},
    };
    for (const auto &c : cases) {
        // Each report is read as Latin-1 with "\r\n" line ends. The fourth case shows a line
        // counts only once its carriage return is reached, so its unterminated audio line gives no
        // format or rate.
        const ProbeReport r = parseProbeReport(QString::fromLatin1(c.report));
        SCOPED_TRACE(c.report);
        EXPECT_EQ(r.bitrate, QString::fromLatin1(c.bitrate));
        EXPECT_EQ(r.videoBitrate, QString::fromLatin1(c.video));
        EXPECT_EQ(r.audioBitrate, QString::fromLatin1(c.audio));
        EXPECT_EQ(r.size, QString::fromLatin1(c.size));
        EXPECT_EQ(r.videoFormat, QString::fromLatin1(c.videoFormat));
        EXPECT_EQ(r.audioFormat, QString::fromLatin1(c.audioFormat));
    }
}

// The framing of a probe of several files: each report whole, in order; a cut or a
// garbled frame ends the list there.
TEST(ProbeReports, SeveralFilesSplitIntoTheirReports)
{
    const QByteArray first = QByteArrayLiteral("Input #0, avi:\r\n  Duration: 00:00:03.04\r\n");
    const QByteArray second = QByteArrayLiteral("broken.avi: Invalid data\r\n");
    // Each frame is a header line carrying the byte count of the report after it. A final header
    // with a count of 0 gives one more, empty, report at the end of the list.
    const QByteArray framed = "#marlo-probe " + QByteArray::number(first.size()) + "\n" + first +
                              "#marlo-probe " + QByteArray::number(second.size()) + "\n" + second +
                              "#marlo-probe 0\n";
    EXPECT_EQ(FileImporter::splitProbeReports(framed), (QList<QByteArray>{first, second, {}}));
    // The closing header is 15 bytes, so cutting 20 also takes 5 bytes off the 26-byte second
    // report. That report is then shorter than its header says, and the list ends after the first.
    EXPECT_EQ(FileImporter::splitProbeReports(framed.left(framed.size() - 20)),
              QList<QByteArray>{first});
    // A header promising 99 bytes with only 5 following, a header whose length is not a number,
    // and text with no header at all each give an empty list.
    EXPECT_EQ(FileImporter::splitProbeReports("#marlo-probe 99\nshort"), QList<QByteArray>{});
    EXPECT_EQ(FileImporter::splitProbeReports("#marlo-probe x\n"), QList<QByteArray>{});
    EXPECT_EQ(FileImporter::splitProbeReports(first), QList<QByteArray>{});
}
