/*
 * Checks ProfileSelector::selectProfile through ProfileFixture. Selecting a number fills the size,
 * video-quality, audio-quality and channel lists from the profile file and the catalogue, and
 * enables, disables or hides those lists. It also sets the active profile, the options, the rate
 * slots and the quality scale, and shows the description and picture through the skin. Further
 * cases cover a missing profile file and a file that ends partway through a group. Others cover
 * the source-size and source-quality items, which depend on the edition, the number range and the
 * extension. Changes to the fixture's groups take effect only after writeProfileList rewrites the
 * file.
 */
#include "profiles/profilefixture.h"

#include <QDir>

TEST_F(ProfileFixture, DiscTargetsOfferOnlyTheTvStandards)
{
    // Profile 112 offers only PAL and NTSC. It turns off the quality and channel lists but still
    // takes the options line of its group.
    selector->selectProfile(112);
    EXPECT_EQ(format.cb_size.items(), (QStringList{"PAL", "NTSC"}));
    EXPECT_TRUE(format.cb_size.isEnabled());
    EXPECT_FALSE(format.cb_videobitrate.isEnabled());
    EXPECT_FALSE(format.cb_audiobitrate.isEnabled());
    EXPECT_FALSE(format.cb_channel.isEnabled());
    EXPECT_EQ(profile.profileOptions, QStringLiteral("-options 112"));

    // Selecting 110 must turn the lists back on, so one selection has to undo what an earlier one
    // disabled.
    selector->selectProfile(110);
    EXPECT_TRUE(format.cb_videobitrate.isEnabled());
    EXPECT_TRUE(format.cb_audiobitrate.isEnabled());
    EXPECT_TRUE(format.cb_channel.isEnabled());
}

TEST_F(ProfileFixture, SourceQualityItemsFollowEditionRangeAndExtension)
{
    const QString video = QStringLiteral("The Original Video Quality");
    const QString audio = QStringLiteral("The Original Audio Quality");
    // For each profile number, whether the file edition adds the source-quality items. When it
    // does, the video-quality list has six items instead of five.
    const struct {
        int number;
        bool offered;
    } fileEdition[] = {{1, true},   {7, true},    {4, false},   {53, false},
                       {123, true}, {118, false}, {122, false}, {2, true}};
    for (const auto &c : fileEdition) {
        selector->selectProfile(c.number);
        EXPECT_EQ(format.cb_videobitrate.items().count(video), c.offered ? 1 : 0) << c.number;
        EXPECT_EQ(format.cb_audiobitrate.items().count(audio), c.offered ? 1 : 0) << c.number;
        EXPECT_EQ(format.cb_videobitrate.count(), c.offered ? 6 : 5) << c.number;
    }
    // In the DVD edition, no number gets the source-quality items, not even 1, 2 and 123, which
    // had them above.
    dvdEdition();
    for (int n : {1, 2, 123}) {
        selector->selectProfile(n);
        EXPECT_FALSE(format.cb_videobitrate.contains(video)) << n;
        EXPECT_FALSE(format.cb_audiobitrate.contains(audio)) << n;
    }
}

TEST_F(ProfileFixture, SizeListGetsTheSourceSizeItemOnlyWhereItFits)
{
    const QString sourceSize = QStringLiteral("The original width and height");
    // Profile 3 is given a single size so that the one-item case can be checked.
    groups[3] = {QStringLiteral("320x240"), QStringLiteral("1 2 3 4 5"), QString()};
    writeProfileList();
    selector->selectProfile(2);
    // Profile 2 has two sizes, and the source-size item comes after them.
    EXPECT_EQ(format.cb_size.items(), (QStringList{"320x240", "640x480", sourceSize}));
    selector->selectProfile(4); // ".mp4"
    EXPECT_EQ(format.cb_size.items(), (QStringList{"320x240", "640x480"}));
    selector->selectProfile(3); // one size only
    EXPECT_EQ(format.cb_size.items(), (QStringList{"320x240"}));
    // Neither 112 nor 115 gets the source-size item, while 111 ends with it.
    selector->selectProfile(112);
    EXPECT_FALSE(format.cb_size.contains(sourceSize));
    selector->selectProfile(111);
    EXPECT_EQ(format.cb_size.lastItem(), sourceSize);
    selector->selectProfile(115); // above 111
    EXPECT_FALSE(format.cb_size.contains(sourceSize));
}

TEST_F(ProfileFixture, ProfileWithoutVideo)
{
    // Profile 17 has no video. Its size and video-quality lists hold only "No Video" and are
    // disabled, and the first rate slot is "*". Its extension, ".mp3", comes from the catalogue.
    selector->selectProfile(17);
    EXPECT_EQ(format.cb_size.items(), QStringList{"No Video"});
    EXPECT_EQ(format.cb_size.selected(), 0);
    EXPECT_FALSE(format.cb_size.isEnabled());
    EXPECT_FALSE(format.cb_videobitrate.isEnabled());
    EXPECT_EQ(format.cb_videobitrate.selectedItem(), QStringLiteral("No Video"));
    EXPECT_EQ(profile.videoRateSlots[0], QStringLiteral("*"));
    EXPECT_EQ(profile.profileExtension(), QStringLiteral(".mp3"));

    selector->selectProfile(27); // back to video: "No Video" leaves the quality list
    EXPECT_FALSE(format.cb_videobitrate.contains(QStringLiteral("No Video")));
    EXPECT_TRUE(format.cb_size.isEnabled());
    // The first slot returns to 1500, the highest of profile 27's rates.
    EXPECT_EQ(profile.videoRateSlots[0], QStringLiteral("1500"));
}

TEST_F(ProfileFixture, RateSlotsFillFromLowToHighAndKeepUnreachedSlots)
{
    // Profile 28 gets three rates, against the five of profile 27.
    groups[28] = {QStringLiteral("320x240"), QStringLiteral("100 200 300"), QString()};
    writeProfileList();
    selector->selectProfile(27);
    // Five rates fill every slot, highest first, from 1500 down to 300.
    EXPECT_EQ(profile.videoRateSlots,
              (std::array<QString, 5>{"1500", "1200", "800", "500", "300"}));
    selector->selectProfile(28);
    // Three rates fill only the lowest three slots, 300, 200 and 100, counting from the last slot
    // upward. Slots 0 and 1 keep 1500 and 1200 from profile 27.
    EXPECT_EQ(profile.videoRateSlots,
              (std::array<QString, 5>{"1500", "1200", "300", "200", "100"}));
}

TEST_F(ProfileFixture, SelectionShowsDescriptionAndRecomputes)
{
    // The category number picks the picture, here images/main/3.bmp under the fixture folder.
    profile.currentCategory = 3;
    selector->selectProfile(27);
    EXPECT_EQ(profile.activeProfile, 27);
    EXPECT_EQ(skin.texts.value(QStringLiteral("profilestext")),
              QString::fromUtf8("iPod(320×240)MPEG-4 Codec(*.mp4)"));
    EXPECT_EQ(skin.pictures.last(),
              QStringLiteral("im_mainico=") + dir.path() + QStringLiteral("/images/main/3.bmp"));
    // One selection asks for exactly one recomputation.
    EXPECT_EQ(recomputed, 1);

    // A filler number keeps the description, and so the extension, of the profile before.
    selector->selectProfile(26);
    // The filler number still becomes the active profile.
    EXPECT_EQ(profile.activeProfile, 26);
    EXPECT_EQ(profile.profileExtension(), QStringLiteral(".mp4"));
}

TEST_F(ProfileFixture, MissingProfileListIsReportedAndChangesNothing)
{
    // Profile 2 is selected and its video-bitrate position set to 3 before the file is removed, so
    // 3 is the choice being left.
    selector->selectProfile(2);
    format.cb_videobitrate.setSelected(3);
    QFile::remove(dir.filePath(QStringLiteral("profiles.pop")));
    // With profiles.pop gone, selecting 27 raises one error, and that error names the file.
    selector->selectProfile(27);
    ASSERT_EQ(boxes.calls.size(), 1);
    EXPECT_TRUE(boxes.calls[0].startsWith(QStringLiteral("error: ")));
    EXPECT_TRUE(boxes.calls[0].contains(QStringLiteral("profiles.pop")));
    // The active profile stays 2. The only recomputation counted is the one from the first
    // selection.
    EXPECT_EQ(profile.activeProfile, 2);
    EXPECT_EQ(recomputed, 1);
    // The choices of the profile being left were remembered before the failure.
    EXPECT_EQ(choices->readInt(QStringLiteral("2"), QStringLiteral("video bitrate"), -9), 3);
}

TEST_F(ProfileFixture, ShortFileKeepsWhatTheMissingLinesWouldSet)
{
    // Profile 129 sets the options that the short group must leave in place.
    selector->selectProfile(129);
    // The file is rewritten to stop before group 131. Then 131 is appended with only its name and
    // sizes lines.
    writeProfileList(130);
    {
        QFile f(dir.filePath(QStringLiteral("profiles.pop")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("group 131\r\n800x600 1024x768\r\n");
    }
    // The sizes come from the short group. The options stay those of 129, because the line that
    // would set them is missing, yet the active profile still changes to 131.
    selector->selectProfile(131);
    EXPECT_EQ(format.cb_size.items().first(), QStringLiteral("800x600"));
    EXPECT_EQ(profile.profileOptions, QStringLiteral("-options 129"));
    EXPECT_EQ(profile.activeProfile, 131);
}

// Today's profiles show only the lists that shape their output, keep the source's size
// unless a size is chosen, and read their quality line as the encoder's own scale.
TEST_F(ProfileFixture, TodaysProfilesShowOnlyWhatApplies)
{
    const QString sizes = QStringLiteral("3840x2160 2560x1440 1920x1080 1280x720 854x480 640x360");
    // Group 133 gets a quality scale of encoder values, and 137 a file-size list with no video
    // rates. Group 138 gets options that keep the audio, and 140 a "*" size with both streams
    // copied.
    groups[133] = {sizes, QStringLiteral("28 26 23 21 18"), QStringLiteral("-vcodec libx264")};
    groups[137] = {QStringLiteral("8MB 10MB 25MB"), QStringLiteral("none"),
                   QStringLiteral("-vcodec libx264")};
    groups[138] = {sizes, QStringLiteral("28 26 23 21 18"), QStringLiteral("-acodec copy -keepall")};
    groups[140] = {QStringLiteral("*"), QStringLiteral("none"),
                   QStringLiteral("-vcodec copy -acodec copy")};
    writeProfileList(142);
    // Each case says which of the four lists a profile shows and enables, and whether its size box
    // means a file size. Profile 2 is an older profile and keeps all four lists on.
    const struct {
        int number;
        bool size, video, audio, channels, fileSize;
    } cases[] = {{133, true, true, true, true, false},
                 {137, true, false, true, true, true},
                 {138, true, true, false, false, false},
                 {140, false, false, false, false, false},
                 {2, true, true, true, true, false}};
    for (const auto &c : cases) {
        selector->selectProfile(c.number);
        // Shown and enabled are checked together, so a hidden list must also be disabled.
        const std::pair<const ChoiceList *, bool> lists[] = {{&format.cb_size, c.size},
                                                             {&format.cb_videobitrate, c.video},
                                                             {&format.cb_audiobitrate, c.audio},
                                                             {&format.cb_channel, c.channels}};
        for (const auto &[list, applies] : lists) {
            EXPECT_EQ(list->isShown(), applies) << c.number;
            EXPECT_EQ(list->isEnabled(), applies) << c.number;
        }
        EXPECT_EQ(format.sizeIsFileSize, c.fileSize) << c.number;
    }

    // The source's size is offered after the sizes and chosen at first; no source
    // quality items, since the quality is the encoder's own scale.
    const std::array<QString, 5> rateSlots = profile.videoRateSlots;
    selector->selectProfile(133);
    // The source-size item is appended after the group's sizes and selected at first.
    EXPECT_EQ(format.cb_size.lastItem(), QStringLiteral("The original width and height"));
    EXPECT_EQ(format.cb_size.selectedItem(), format.cb_size.lastItem());
    EXPECT_EQ(format.cb_videobitrate.count(), 5);
    EXPECT_EQ(format.cb_audiobitrate.count(), 5);
    // The quality scale holds the group's five values in reverse order: "28 26 23 21 18" becomes
    // 18 up to 28.
    EXPECT_EQ(profile.qualityScale,
              (std::array<QString, 5>{"18", "21", "23", "26", "28"}));
    EXPECT_EQ(profile.videoRateSlots, rateSlots) << "the older profiles' rates stay as they were";
    // The file-size box offers the group's three sizes and shows 25MB, the last of them.
    selector->selectProfile(137);
    EXPECT_EQ(format.cb_size.items(), (QStringList{"8MB", "10MB", "25MB"}));
    EXPECT_EQ(format.cb_size.text(), QStringLiteral("25MB"));
}
