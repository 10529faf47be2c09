/*
 * Checks the fixed profile catalogue and the reader for the grouped profile-list file. The
 * catalogue checks call free functions by profile number: the extension and description of each
 * number, which numbers are real profiles, and which default profile an executable's name picks.
 * The reader checks first split one line into list items. They then write a temporary file with
 * mixed line endings and a group that stops partway, and read single groups out of it by index.
 */
#include "profiles/catalogue.h"
#include "profiles/profilelist.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Catalogue, ExtensionsComeFromTheDescription)
{
    // Each case pairs a profile number with the extension expected for it. Case is kept as
    // written, so 53 expects ".MP4" and 27 expects ".mp4". Fillers such as 26 and 132, the number
    // 0, and numbers such as 139 and 142 all expect an empty extension.
    const struct {
        int number;
        const char *extension;
    } cases[] = {{1, ".asf"},   {27, ".mp4"}, {53, ".MP4"},  {123, ".MP4"},
                 {66, ".mpeg"}, {71, ".amr"}, {114, ".vob"}, {131, ".mkv"},
                 {26, ""},      {132, ""},    {0, ""},     {135, ".webm"},
                 {136, ".mkv"}, {140, ".mp4"}, {139, ""},   {142, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(catalogue::extension(c.number), QString::fromLatin1(c.extension)) << c.number;
    // The description holds a non-ASCII multiplication sign, so it is built with fromUtf8. Its
    // trailing "(*.mp4)" matches the ".mp4" expected for 27 above.
    EXPECT_EQ(catalogue::description(27), QString::fromUtf8("iPod(320×240)MPEG-4 Codec(*.mp4)"));
}

TEST(Catalogue, HasOneHundredTwentyProfilesAndElevenFillers)
{
    // Counts the real profiles among the numbers 1 to 132 inclusive. 132 numbers less 120 profiles
    // leaves 12, and the loop below names exactly twelve numbers, so that list is the whole
    // non-profile set of the range.
    int profiles = 0;
    for (int n = 1; n <= 132; ++n)
        profiles += catalogue::isProfile(n) ? 1 : 0;
    EXPECT_EQ(profiles, 120);
    for (int filler : {26, 52, 67, 74, 82, 90, 98, 101, 109, 117, 124, 132})
        EXPECT_FALSE(catalogue::isProfile(filler)) << filler;
}

TEST(Catalogue, DefaultProfileFromTheExecutableName)
{
    // Each executable name is paired with the profile it should select. The names mix case,
    // spaces, hyphens and an ".exe" suffix, and two quite different names, "MP3 Audio.exe" and
    // "audio-ripper", both expect 17.
    const struct {
        const char *name;
        int profile;
    } cases[] = {
        {"marlo-video-converter", 1},
        {"Marlo iPod Converter", 27},
        {"dvd-to-avi", 102},
        {"MP3 Audio.exe", 17},
        {"audio-ripper", 17},
        {"3GP", 69},
        {"psp-maker", 53},
        {"mpeg-thing", 110},
        {"mp4box", 118},
        {"mkv", 125},
        {"iphone", 36},
        {"gphone", 41},
        {"wmv", 7},
        {"rmaker", 6},
        {"flv", 11},
    };
    // The streamed name is added to the failure message, so a failing case shows which name it
    // was.
    for (const auto &c : cases)
        EXPECT_EQ(catalogue::defaultProfileForExe(QString::fromLatin1(c.name)), c.profile)
            << c.name;
}

TEST(ProfileList, SplittingRule)
{
    // The cases fix the splitting rule. Items are separated by single spaces, and one trailing
    // space is ignored. A leading space gives no items, and a double space ends the list where it
    // occurs. A one-character token such as "7" or "*" is not an item, while parentheses stay
    // inside their item.
    const struct {
        const char *line;
        QStringList items;
    } cases[] = {
        {"320x240 640x480", {"320x240", "640x480"}},
        {"320x240 640x480 ", {"320x240", "640x480"}},
        {" 320x240", {}},
        {"320x240  640x480", {"320x240"}},
        {"320x240 7", {"320x240"}},
        {"*", {}},
        {"", {}},
        {"720x576(PAL) 720x480(NTSC)", {"720x576(PAL)", "720x480(NTSC)"}},
        {"300 500 800 1200 1500", {"300", "500", "800", "1200", "1500"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitProfileItems(QString::fromLatin1(c.line)), c.items) << c.line;
}

TEST(ProfileList, ReadsOnlyTheGroupAndCopesWithShortFiles)
{
    // The temporary folder and everything written in it are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profiles.pop"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file holds blocks of four lines: a name, then the sizes, the video rates and the
        // options. The first block ends its lines with CRLF and the second mostly with LF. The
        // third stops after its sizes line, so the reader must strip either kind of line ending
        // and cope with a group that is cut short.
        f.write("one\r\n1x1 2x2\r\n1 2\r\n-opt1\r\ntwo\n3x3\n3\n-opt2 -x\r\nthree\r\n4x4\r\n");
    }
    // Group 2 is the second block. Its values come back without line endings, including the CR of
    // "-opt2 -x\r\n".
    ProfileGroup g = readProfileGroup(path, 2);
    ASSERT_TRUE(g.opened);
    EXPECT_EQ(*g.sizes, QStringLiteral("3x3"));
    EXPECT_EQ(*g.videoRates, QStringLiteral("3"));
    EXPECT_EQ(*g.options, QStringLiteral("-opt2 -x"));

    // Group 3 has only its name and sizes lines, so the later fields stay empty optionals rather
    // than empty strings.
    g = readProfileGroup(path, 3);
    EXPECT_EQ(*g.sizes, QStringLiteral("4x4"));
    EXPECT_FALSE(g.videoRates.has_value());
    EXPECT_FALSE(g.options.has_value());

    // A file that does not exist is reported through opened being false, not by failing the read.
    EXPECT_FALSE(readProfileGroup(dir.filePath(QStringLiteral("missing.pop")), 1).opened);
}
