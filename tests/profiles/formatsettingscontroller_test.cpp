/*
 * Drives FormatSettingsController over ProfileFixture, with queue settings and a counter for
 * output-size recomputations added. Each test selects a profile first, because what counts as a
 * valid typed size depends on the selected profile's size list. The size checks type text into the
 * size box, run its exit handler and count the message boxes that follow. The button checks show
 * the dialog, change choices and press Button1Click or Button2Click. They then read the queue
 * settings and the remembered-choices file to see which button stores the choices.
 */
#include "profiles/formatsettingscontroller.h"

#include "core/queuesettings.h"
#include "profiles/profilefixture.h"

namespace
{

struct DialogFixture : ProfileFixture {
    QueueSettings queue;
    // Incremented only by the recompute callback handed to the controller in SetUp.
    int recomputedByDialog = 0;
    std::unique_ptr<FormatSettingsController> dialog;

    void SetUp() override
    {
        // The base SetUp runs first, so the profile state the controller is built over is already
        // prepared.
        ProfileFixture::SetUp();
        dialog = std::make_unique<FormatSettingsController>(FormatSettingsController::Context{
            .settings = format,
            .queue = queue,
            .profile = profile,
            .remembered = remembered,
            .texts = texts,
            .boxes = boxes,
            .recomputeOutputSizes = [this] { ++recomputedByDialog; }});
    }

    // Returns how many message boxes one exit from the size box raises for the typed text. The log
    // is cleared first, so boxes raised by earlier checks do not count.
    int warningsFor(const QString &typed)
    {
        boxes.calls.clear();
        format.cb_size.setTypedText(typed);
        dialog->cb_sizeExit();
        return int(boxes.calls.size());
    }
};

} // namespace

TEST_F(DialogFixture, SizeCheckWarnsPerMissingPart)
{
    // With profile 27, a typed WxH passes, and so does a size with a "(PAL)" suffix.
    selector->selectProfile(27);
    EXPECT_EQ(warningsFor(QStringLiteral("640x480")), 0);
    EXPECT_EQ(warningsFor(QStringLiteral("720x576(PAL)")), 0);
    // A zero width counts as one missing part and so gives one warning.
    EXPECT_EQ(warningsFor(QStringLiteral("0x480")), 1);
    EXPECT_EQ(warningsFor(QStringLiteral("640x")), 1);
    // Text with neither a width nor a height gives two warnings, one per missing part; the first
    // is checked word for word.
    EXPECT_EQ(warningsFor(QStringLiteral("abc")), 2);
    EXPECT_EQ(boxes.calls[0], QStringLiteral("warning: Invalid height or width, please input "
                                             "again or select from the pull-down menu."));
    selector->selectProfile(2); // its list ends with the source-size item
    // Any typed text is accepted without a warning here, and profile 113 likewise raises none.
    EXPECT_EQ(warningsFor(QStringLiteral("abc")), 0);
    selector->selectProfile(113);
    EXPECT_EQ(warningsFor(QStringLiteral("abc")), 0);
}

TEST_F(DialogFixture, OkStoresAndCancelKeepsForNow)
{
    selector->selectProfile(27);
    // Showing the dialog copies the queue's finish action into rg_finish.
    queue.finishAction = 1;
    dialog->show();
    EXPECT_EQ(format.rg_finish, 1);

    // The dialog's choices are changed and Button2Click is pressed. The queue settings keep their
    // values and no bitrate is written for profile 27, yet the list's selection stays in the
    // format settings.
    format.rg_finish = 2;
    format.evenLoudness = true;
    format.cb_videobitrate.setSelected(0);
    dialog->Button2Click();
    EXPECT_EQ(queue.finishAction, 1);
    EXPECT_FALSE(queue.evenLoudness);
    // -9 comes back only when the key is absent, so getting it proves that nothing was stored.
    EXPECT_EQ(choices->readInt(QStringLiteral("27"), QStringLiteral("video bitrate"), -9), -9);
    EXPECT_EQ(format.cb_videobitrate.selected(), 0); // still in effect for the next conversion

    dialog->show();
    // Showing again reloads the choices from the queue settings, so the cancelled evenLoudness is
    // gone.
    EXPECT_FALSE(format.evenLoudness) << "a cancelled choice is not shown again";
    format.rg_finish = 2;
    format.evenLoudness = true;
    // Button1Click copies the finish action and the loudness choice into the queue settings. It
    // also triggers one recompute and stores the bitrate position under the section "27".
    dialog->Button1Click();
    EXPECT_EQ(queue.finishAction, 2);
    EXPECT_TRUE(queue.evenLoudness);
    EXPECT_EQ(recomputedByDialog, 1);
    EXPECT_EQ(choices->readInt(QStringLiteral("27"), QStringLiteral("video bitrate"), -9), 0);
    dialog->show();
    // The stored finish action is what the next show brings back.
    EXPECT_EQ(format.rg_finish, 2);
}

TEST_F(DialogFixture, AFileSizeIsCheckedAsMegabytes)
{
    // Group 137 gets a file-size list and the video rates "none". The profile file is then
    // rewritten so that the changed group is in it.
    groups[137] = {QStringLiteral("8MB 25MB"), QStringLiteral("none"), QStringLiteral("-x")};
    writeProfileList(142);
    selector->selectProfile(137);
    // Sizes are read as megabytes here. A unit of MB or GB, a space before the unit, a decimal
    // value or a bare number all pass.
    for (const char *good : {"25MB", "9.5 MB", "100", "1GB"})
        EXPECT_EQ(warningsFor(QString::fromLatin1(good)), 0) << good;
    // Plain text, zero, a negative number, a picture size and empty text each give exactly one
    // warning, and that warning mentions megabytes.
    for (const char *bad : {"abc", "0MB", "-5", "640x480", ""})
        EXPECT_EQ(warningsFor(QString::fromLatin1(bad)), 1) << bad;
    EXPECT_TRUE(boxes.calls[0].contains(QStringLiteral("megabytes")));
}
