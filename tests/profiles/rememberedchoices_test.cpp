/*
 * Checks how each profile's size, video-quality, audio-quality and channel choices are stored in
 * the choices file and restored when the profile is selected again. It also checks which defaults
 * apply before anything is stored, in the file and DVD editions. The fixture tests switch to
 * another profile to force a store, then switch back to force a restore. The table test reads
 * RememberedChoices::ruleFor directly.
 */
#include "profiles/profilefixture.h"

TEST_F(ProfileFixture, FreshFileEditionUsesSourceQualityWhereOffered)
{
    selector->selectProfile(2);
    EXPECT_EQ(format.cb_size.selected(), -1); // position 4 is beyond a three-item list
    // The file edition's default position 5 lands on the sixth item, which is the source-quality
    // item.
    EXPECT_EQ(format.cb_videobitrate.selectedItem(), QStringLiteral("The Original Video Quality"));
    EXPECT_EQ(format.cb_audiobitrate.selectedItem(), QStringLiteral("The Original Audio Quality"));
    EXPECT_EQ(format.cb_channel.selectedItem(), QStringLiteral("Stereo"));

    selector->selectProfile(4); // ".mp4": no sixth item, so no selection
    EXPECT_EQ(format.cb_videobitrate.selected(), -1);
    EXPECT_EQ(format.cb_audiobitrate.selected(), -1);
}

TEST_F(ProfileFixture, FreshDvdEditionUsesNormal)
{
    dvdEdition();
    // In the DVD edition, position 2 is "Normal" and channel position 1 is the second channel
    // item.
    selector->selectProfile(2);
    EXPECT_EQ(format.cb_videobitrate.selectedItem(), QStringLiteral("Normal"));
    EXPECT_EQ(format.cb_audiobitrate.selectedItem(), QStringLiteral("Normal"));
    EXPECT_EQ(format.cb_channel.selected(), 1);
}

TEST_F(ProfileFixture, AudioProfilesRestoreOnlyAudioAndChannel)
{
    // Choices made on profile 17 are stored when 27 is selected, and restored when 17 comes back.
    selector->selectProfile(17);
    format.cb_audiobitrate.setSelected(0);
    format.cb_channel.setSelected(0);
    selector->selectProfile(27);
    selector->selectProfile(17);
    EXPECT_EQ(format.cb_audiobitrate.selected(), 0);
    EXPECT_EQ(format.cb_channel.selected(), 0);
    // The size and video-quality lists are refilled with "No Video", not restored.
    EXPECT_EQ(format.cb_size.selectedItem(), QStringLiteral("No Video"));
    EXPECT_EQ(format.cb_videobitrate.selectedItem(), QStringLiteral("No Video"));
    // An audio profile never writes the size or video quality keys.
    EXPECT_EQ(choices->readString(QStringLiteral("17"), QStringLiteral("size"), "none"),
              QStringLiteral("none"));
    EXPECT_EQ(choices->readInt(QStringLiteral("17"), QStringLiteral("audio bitrate"), -9), 0);
}

TEST_F(ProfileFixture, ChoicesComeBackWhenTheProfileIsChosenAgain)
{
    selector->selectProfile(27);
    format.cb_videobitrate.setSelected(4);
    selector->selectProfile(28);
    // Profile 28 has nothing stored yet, so it gets its default position 2.
    EXPECT_EQ(format.cb_videobitrate.selected(), 2);
    selector->selectProfile(27);
    EXPECT_EQ(format.cb_videobitrate.selected(), 4);
    // Leaving 27 stored position 4 under the section "27".
    EXPECT_EQ(choices->readInt(QStringLiteral("27"), QStringLiteral("video bitrate"), -9), 4);
}

TEST_F(ProfileFixture, SomeAudioProfilesAreNotRemembered)
{
    // For these profiles, audio and channel choices set to 0 are not brought back. The lists
    // return at their defaults, Normal and Stereo.
    for (int n : {33, 40, 45, 59}) {
        selector->selectProfile(n);
        format.cb_audiobitrate.setSelected(0);
        format.cb_channel.setSelected(0);
        selector->selectProfile(27);
        selector->selectProfile(n);
        EXPECT_EQ(format.cb_audiobitrate.selectedItem(), QStringLiteral("Normal")) << n;
        EXPECT_EQ(format.cb_channel.selectedItem(), QStringLiteral("Stereo")) << n;
    }
}

TEST_F(ProfileFixture, TypedSizeComesBackEmpty)
{
    selector->selectProfile(27);
    format.cb_size.setTypedText(QStringLiteral("400x300"));
    selector->selectProfile(28);
    // A typed size has no position in the list, so -1 is stored.
    EXPECT_EQ(choices->readInt(QStringLiteral("27"), QStringLiteral("size"), -9), -1);
    selector->selectProfile(27);
    // Restoring -1 selects nothing, and the typed text is not brought back.
    EXPECT_EQ(format.cb_size.selected(), -1);
    EXPECT_TRUE(format.cb_size.text().isEmpty());
}

TEST_F(ProfileFixture, BadStoredValuesFallBackToDefaults)
{
    // A bitrate that is not a number falls back to the default position 2. A channel of 7 is used
    // as it stands and, being beyond the list, selects nothing.
    choices->writeString(QStringLiteral("27"), QStringLiteral("video bitrate"),
                         QStringLiteral("x1"));
    choices->writeString(QStringLiteral("27"), QStringLiteral("Channel"), QStringLiteral("7"));
    selector->selectProfile(27);
    EXPECT_EQ(format.cb_videobitrate.selected(), 2);
    EXPECT_EQ(format.cb_channel.selected(), -1); // outside the list: nothing selected
}

TEST(RememberedChoicesTable, DefaultsOfBothEditions)
{
    // Each edition gives four default list positions per profile, where -1 leaves that list
    // without a default. Profile 110 starts at 5 in the file edition but 2 in the DVD edition.
    // Profile 131 has defaults only in the DVD edition, and filler 26 has none in either.
    const struct {
        int number;
        std::array<int, 4> file;
        std::array<int, 4> dvd;
    } cases[] = {
        {1, {0, 5, 5, 1}, {0, 2, 2, 1}},          {113, {0, 5, 5, 1}, {0, 2, 2, 1}},
        {130, {4, 5, 5, 1}, {4, 2, 2, 1}},        {110, {5, 5, 5, 1}, {2, 2, 2, 1}},
        {14, {1, 5, 5, 1}, {1, 2, 2, 1}},         {111, {2, 5, 5, 1}, {2, 2, 2, 1}},
        {80, {-1, -1, 2, 1}, {-1, -1, 2, 1}},     {116, {0, 2, 2, 1}, {0, 2, 2, 1}},
        {59, {-1, -1, 2, 1}, {-1, -1, 2, 1}},     {97, {2, 2, 2, 1}, {2, 2, 2, 1}},
        {89, {1, 2, 2, 1}, {1, 2, 2, 1}},         {100, {4, 2, 2, 1}, {4, 2, 2, 1}},
        {123, {5, 2, 2, 1}, {2, 2, 2, 1}},        {131, {-1, -1, -1, -1}, {4, 2, 2, 1}},
        {26, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
    };
    for (const auto &c : cases) {
        const auto rule = RememberedChoices::ruleFor(c.number);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rule.file[i], c.file[size_t(i)]) << c.number << " key " << i;
            EXPECT_EQ(rule.dvd[i], c.dvd[size_t(i)]) << c.number << " key " << i;
        }
    }
}
