// The profile picker through its real widgets: pointing opens panels and
// highlights buttons, a click chooses the profile, the executable's name turns the
// picker into one panel.
#include "app/converterapp.h"
#include "core/formatsettings.h"
#include "shell/widgets/joblistview.h"
#include "shell/widgets/mainwindow.h"
#include "shell/widgets/pickerpanels.h"

#include "support/testenv.h"
#include "support/windowtesting.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// The program started under a name, shown, its first-show steps done.
struct Program {
    // The members are built in declaration order, whatever the initializer list says: config
    // first, so its path exists when app receives it, then app, then the references w and panels,
    // which point into app and are only valid while it lives.
    explicit Program(const char *exe, const QString &folder = testenv::programDir())
        : app(QString::fromLatin1(exe), folder, config.path()), w(app.mainWindow()),
          panels(w.pickerPanels())
    {
        w.show();
        // processEvents lets the work that show() sets off run before the constructor returns, so
        // every test begins with the first-show steps finished.
        QApplication::processEvents();
    }
    bool shown(const char *panel) const { return panels.panelVisible(QString::fromLatin1(panel)); }
    // Collects the names of the visible panels in the order allPanels() gives them, with pl_main
    // always checked last; the tests compare whole lists, so a panel shown with pl_main reads as
    // {panel, "pl_main"}.
    QStringList shownPanels() const
    {
        QStringList names;
        const QStringList all = ProfilePicker::allPanels() << QStringLiteral("pl_main");
        for (const QString &p : all)
            if (panels.panelVisible(p))
                names << p;
        return names;
    }
    // Pointing: the pointer moves over the control.
    void point(QWidget *tile)
    {
        // A fatal assertion in a void helper only returns from point; the calling test goes on,
        // with the failure recorded.
        ASSERT_NE(tile, nullptr);
        // A move with no button pressed, at local (5, 10), with the matching global position, is
        // what the picker treats as pointing; sendEvent delivers it synchronously, so the
        // highlight and any panel change have happened when point returns.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 10), tile->mapToGlobal(QPointF(5, 10)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
    }
    void pointButton(int n) { point(panels.button(n)); }
    void pointCategory(int k) { point(panels.category(k)); }
    void clickButton(int n) { QTest::mouseClick(panels.button(n), Qt::LeftButton); }
    // Looks the control up by object name anywhere under the window and clicks at (4, 4), near its
    // top-left corner, rather than at QTest's default centre.
    void clickControl(const char *name)
    {
        QWidget *c = w.findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, 4));
    }
    // Sets the active profile directly in the profile state, skipping any selection, then clicks
    // im_mainico; the picker then opens on that profile's panel and category.
    void openWith(int profile)
    {
        app.profile().activeProfile = profile;
        clickControl("im_mainico");
    }
    // Reads the button's own highlight state, so it stays true after the pointer has moved into a
    // sub-panel.
    bool hovered(int n) const { return panels.button(n)->hovered(); }

    QTemporaryDir config;
    ConverterApp app;
    MainWindow &w;
    PickerPanels &panels;
};

} // namespace

TEST(Picker, OpensOnThePanelOfTheActiveProfile)
{
    Program p("marlo-video-converter");
    EXPECT_TRUE(p.shownPanels().isEmpty()) << "hidden after start-up";
    struct Case {
        int profile;
        const char *panel;
        int category;
    };
    // Each row gives a profile, the panel expected beside pl_main and the category that must be
    // highlighted; for example profile 40 opens pl_iphone and highlights category 4, and profiles
    // 133 and 141 open different pages of category 14.
    const Case cases[] = {{27, "pl_ipod", 3},   {33, "pl_ipod", 3},   {40, "pl_iphone", 4},
                          {45, "pl_gphone", 5}, {59, "pl_psp", 7},    {8, "pl_video2", 1},
                          {3, "pl_video1", 1},  {22, "pl_audio2", 2}, {99, "pl_animation", 13},
                          {133, "pl_modern1", 14}, {141, "pl_modern2", 14}};
    for (const Case &c : cases) {
        p.openWith(c.profile);
        EXPECT_EQ(p.shownPanels(), (QStringList{QString::fromLatin1(c.panel), "pl_main"}))
            << c.profile;
        EXPECT_EQ(p.app.profile().currentCategory, c.category) << c.profile;
        // Exactly one of the 14 category tiles is highlighted, the one for the active profile's
        // category.
        for (int k = 1; k <= 14; ++k)
            EXPECT_EQ(p.panels.category(k)->hovered(), k == c.category) << c.profile << " " << k;
        EXPECT_TRUE(p.w.findChild<QWidget *>(QStringLiteral("pl_back"))->isVisible());
        // A press on the job list closes the picker.
        QTest::mousePress(p.w.jobListView()->viewport(), Qt::LeftButton);
        // Press and release on the job list's viewport close every panel and also hide pl_back,
        // leaving a clean state for the next row.
        QTest::mouseRelease(p.w.jobListView()->viewport(), Qt::LeftButton);
        EXPECT_TRUE(p.shownPanels().isEmpty()) << c.profile;
        EXPECT_FALSE(p.w.findChild<QWidget *>(QStringLiteral("pl_back"))->isVisible());
    }
    // A sub-panel profile opens the first video page with its sub-panel beside it.
    p.openWith(120);
    // Profile 120 lives in a sub-panel, so its parent page pl_video1 and the sub-panel pl_mp4 show
    // together, in shownPanels order.
    EXPECT_EQ(p.shownPanels(), (QStringList{"pl_video1", "pl_mp4", "pl_main"}));
    // The sub-panel's left edge is the parent page's left edge shifted by the skin layout's
    // Leftmoveint value.
    EXPECT_EQ(p.panels.panelRect(QStringLiteral("pl_mp4")).left(),
              p.panels.panelRect(QStringLiteral("pl_video1")).left() +
                  p.app.skinLayout().LayoutInt(QStringLiteral("Leftmoveint"),
                                               QStringLiteral("Leftmoveint"), 6));
    // Escape closes it, as it closes any pop-up.
    p.w.activateWindow();
    (void)QTest::qWaitForWindowActive(&p.w, 2000);
    // The activation and wait just before this give the window focus so the key reaches it; the
    // wait's result is discarded, so a slow activation does not fail the test at that step.
    QTest::keyClick(p.w.windowHandle(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(p.shownPanels().isEmpty());
    p.openWith(120);
    // No profile yet: the category column alone.
    p.openWith(-1);
    // Profile -1 has no panel, so only the category column shows.
    EXPECT_EQ(p.shownPanels(), QStringList{"pl_main"});
    // Pointing at a category opens its panel; the video category remembers its page.
    p.pointCategory(2);
    EXPECT_EQ(p.shownPanels(), (QStringList{"pl_audio1", "pl_main"}));
    p.pointCategory(1);
    EXPECT_EQ(p.shownPanels(), (QStringList{"pl_video1", "pl_main"}));
    // Image94 turns the video category to its second page and clears videoPageFirst; after
    // pointing at category 12 and back at 1, pl_video2 opens again, because the page is taken from
    // that flag.
    p.clickControl("Image94");
    EXPECT_EQ(p.shownPanels(), (QStringList{"pl_video2", "pl_main"}));
    EXPECT_FALSE(p.app.pickerState().videoPageFirst);
    p.pointCategory(12);
    p.pointCategory(1);
    EXPECT_EQ(p.shownPanels(), (QStringList{"pl_video2", "pl_main"}));
    // Image93 turns back to the first page and sets the flag again.
    p.clickControl("Image93");
    EXPECT_TRUE(p.app.pickerState().videoPageFirst);
    p.w.close();
}

TEST(Picker, PointingHighlightsButtonsAndOpensSubPanels)
{
    Program p("marlo-video-converter");
    p.openWith(1);
    // The preview surface pl_play starts hidden with profile 1's panel open.
    QWidget *preview = p.w.control(QStringLiteral("pl_play"));
    ASSERT_FALSE(preview->isVisible());

    // Button 2 opens pl_avi, and keeps its highlight while the pointer is in there.
    p.pointButton(2);
    EXPECT_TRUE(p.shown("pl_avi"));
    EXPECT_TRUE(p.hovered(2));
    EXPECT_FALSE(preview->isVisible()) << "only 3 and 4 show the preview surface";
    // Button 103 sits in pl_avi; pointing at it highlights it while opener 2 keeps its highlight,
    // and moving to 104 drops 103's highlight but still not 2's.
    p.pointButton(103);
    EXPECT_TRUE(p.hovered(2));
    EXPECT_TRUE(p.hovered(103));
    p.pointButton(104);
    EXPECT_FALSE(p.hovered(103));
    EXPECT_TRUE(p.hovered(2));
    // Back to button 1: button 2 is restored and pl_avi closes.
    p.pointButton(1);
    EXPECT_FALSE(p.hovered(2));
    EXPECT_FALSE(p.shown("pl_avi"));
    EXPECT_TRUE(p.hovered(1));

    // Button 3 opens pl_mpeg and shows the preview surface.
    p.pointButton(3);
    EXPECT_TRUE(p.shown("pl_mpeg"));
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(p.hovered(1));
    // Moving from opener 3 to opener 4 swaps the sub-panels: pl_mpeg closes and pl_mp4 opens.
    p.pointButton(4);
    EXPECT_FALSE(p.shown("pl_mpeg"));
    EXPECT_TRUE(p.shown("pl_mp4"));

    // Buttons that do not react keep their pictures.
    p.pointCategory(1);
    // On the second video page, button 13 ignores pointing, and button 4 keeps the highlight it
    // got earlier.
    p.clickControl("Image94");
    p.pointButton(13);
    EXPECT_FALSE(p.hovered(13));
    EXPECT_TRUE(p.hovered(4));
    // A click on an opener chooses nothing.
    const int before = p.app.profile().activeProfile;
    // Button 2 opens a sub-panel, so clicking it leaves the active profile as it was.
    p.clickButton(2);
    EXPECT_EQ(p.app.profile().activeProfile, before);

    // The highlight outlives closing and reopening.
    p.pointCategory(3);
    // Button 29 is highlighted, the picker is closed by a press on the job list, then reopened on
    // profile 29; the highlight and pickerState's highlightedButton are both still 29.
    p.pointButton(29);
    QTest::mousePress(p.w.jobListView()->viewport(), Qt::LeftButton);
    p.openWith(29);
    EXPECT_TRUE(p.hovered(29));
    EXPECT_EQ(p.app.pickerState().highlightedButton, 29);
    p.w.close();
}

// Today's formats: a category of two pages, the copies on the second; choosing one
// leaves the settings with only the lists that shape its output.
TEST(Picker, TodaysFormatsHaveTwoPages)
{
    Program p("marlo-video-converter");
    p.openWith(-1);
    p.pointCategory(14);
    EXPECT_EQ(p.shownPanels(), (QStringList{"pl_modern1", "pl_main"}));
    // Each of the six buttons 133 to 138 on the first page has a loaded picture.
    for (int n = 133; n <= 138; ++n)
        EXPECT_FALSE(p.panels.button(n)->picture().isNull()) << n;
    // Image95 turns to the second page and Image96 back to the first; the pair works in both
    // directions.
    p.clickControl("Image95");
    EXPECT_EQ(p.shownPanels(), (QStringList{"pl_modern2", "pl_main"}));
    p.clickControl("Image96");
    EXPECT_EQ(p.shownPanels(), (QStringList{"pl_modern1", "pl_main"}));
    p.pointButton(135);
    EXPECT_TRUE(p.hovered(135));
    p.clickControl("Image95");
    // Button 141 sits on the second page; clicking it closes the picker, makes 141 the active
    // profile and gives it the .mkv extension.
    p.clickButton(141);
    EXPECT_TRUE(p.shownPanels().isEmpty());
    EXPECT_EQ(p.app.profile().activeProfile, 141);
    EXPECT_EQ(p.app.profile().profileExtension(), QStringLiteral(".mkv"));
    const FormatSettings &format = p.app.formatSettings();
    // With 141 chosen, none of the size, video bitrate, audio bitrate or channel lists is shown.
    for (const ChoiceList *list : {&format.cb_size, &format.cb_videobitrate,
                                   &format.cb_audiobitrate, &format.cb_channel})
        EXPECT_FALSE(list->isShown());
    // Profile 137, chosen by a click on its own button, shows the size list as a file-size choice
    // but still hides the video bitrate list.
    p.openWith(137);
    p.clickButton(137);
    EXPECT_TRUE(format.cb_size.isShown());
    EXPECT_TRUE(format.sizeIsFileSize);
    EXPECT_FALSE(format.cb_videobitrate.isShown());
    p.w.close();
}

TEST(Picker, AClickClosesThePickerAndChoosesTheProfile)
{
    Program p("marlo-video-converter");
    p.openWith(1);
    p.pointCategory(2);
    // Button 17, in the audio category, closes the picker, becomes the active profile and sets the
    // profile text shown in the main window.
    p.clickButton(17);
    EXPECT_TRUE(p.shownPanels().isEmpty());
    EXPECT_EQ(p.app.profile().activeProfile, 17);
    EXPECT_EQ(p.w.objectText(QStringLiteral("profilestext")),
              QStringLiteral("MP3-MPEG Layer-3Audio(*.mp3)"));
    // A filler still closes the picker and goes to the profile selection.
    p.openWith(17);
    p.pointCategory(2);
    // Image2 is clicked before button 26 is chosen; the audio-edition test shows Image2 turning
    // the audio category to pl_audio2.
    p.clickControl("Image2");
    p.clickButton(26);
    EXPECT_TRUE(p.shownPanels().isEmpty());
    EXPECT_EQ(p.app.profile().activeProfile, 26);
    // A sub-panel button, reached through its opener.
    p.openWith(1);
    // Button 126 is only reachable once its opener, button 5, has been pointed at; the click on
    // 126 then chooses it and closes everything.
    p.pointButton(5);
    p.pointButton(126);
    p.clickButton(126);
    EXPECT_EQ(p.app.profile().activeProfile, 126);
    EXPECT_TRUE(p.shownPanels().isEmpty());
    p.w.close();
}

TEST(Picker, TheExecutableNameMakesItOnePanel)
{
    // Expected tops of the first seven buttons when a panel is laid out alone: the first sits at
    // -1, the next 53 pixels lower, then each 48 lower, so the seventh is at 292.
    const int singleTops[] = {-1, 52, 100, 148, 196, 244, 292};
    struct Case {
        const char *exe;
        QStringList shown;
        int firstButton; // -1: buttons keep their places
    };
    // The executable name picks the single panel; an empty list means that name shows no panel at
    // all for profile 1, and the loop then skips the layout checks.
    const Case cases[] = {
        {"marlo-iphone-converter", {"pl_iphone"}, 34},
        {"marlo-ipod-iphone-converter", {"pl_ipod"}, 27}, // the first keyword decides
        {"marlo-PSP-converter", {"pl_psp"}, 53},
        {"marlo-3gp-converter", {"pl_phone"}, 68},
        {"marlo-gphone-converter", {"pl_gphone"}, 41},
        {"marlo-mp3-converter", {"pl_audio1"}, 15},
        {"marlo-mkv-converter", {"pl_mkv"}, -1},
        {"marlo-mpeg-converter", {"pl_mpeg"}, -1},
        {"marlo-wmv-converter", {}, -1},
        {"marlo-flv-converter", {}, -1},
    };
    for (const Case &c : cases) {
        // A fresh Program per case, with its own configuration folder, since the executable name
        // is passed in only when the application is built.
        Program p(c.exe);
        p.openWith(1);
        EXPECT_EQ(p.shownPanels(), c.shown) << c.exe;
        if (c.shown.isEmpty())
            continue;
        const QRect r = p.panels.panelRect(c.shown.first());
        // The lone panel takes the place of the category column, its left edge equal to pl_main's.
        EXPECT_EQ(r.left(), p.panels.panelRect(QStringLiteral("pl_main")).left()) << c.exe;
        if (c.firstButton > 0) {
            // The panel starting at button 41 is checked for five buttons, every other listed
            // panel for seven.
            const int count = c.firstButton == 41 ? 5 : 7;
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(p.panels.button(c.firstButton + i)->y(), singleTops[i]) << c.exe << i;
        }
        p.w.close();
    }
}

TEST(Picker, TheAudioEditionPagesStayAlone)
{
    Program p("marlo-audio-converter");
    // In the audio edition, pl_audio1 opens alone, without the category column.
    p.openWith(15);
    EXPECT_EQ(p.shownPanels(), QStringList{"pl_audio1"});
    p.clickControl("Image2");
    EXPECT_EQ(p.shownPanels(), QStringList{"pl_audio2"});
    // The second page starts at the same top as the first, -1, for button 22.
    EXPECT_EQ(p.panels.button(22)->y(), -1);
    p.clickControl("Image5");
    EXPECT_EQ(p.shownPanels(), QStringList{"pl_audio1"});
    const int tops[] = {-1, 52, 100, 148, 196, 244, 292};
    // Returning with Image5 restores the first page's tops for buttons 15 to 21.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(p.panels.button(15 + i)->y(), tops[i]);
    EXPECT_TRUE(p.app.pickerState().audioPageFirst) << "the page flag is not changed";
    p.w.close();
}

TEST(Picker, RefusesWhileConvertingAndReportsAMissingPictureOnce)
{
    {
        // The BoxWatcher is created before the Program, so its lifetime covers the start-up and
        // every box the run raises.
        BoxWatcher boxes;
        Program p("marlo-video-converter");
        QTemporaryDir output;
        p.w.setText(output.path());
        // A real clip is imported so a conversion can run; waitFor polls until the import is over,
        // and exactly one row must exist before starting.
        p.app.importer().addFilePaths(
            {testenv::fixtureDir() + QStringLiteral("/clips/long_640x480.mp4")});
        waitFor([&] { return !p.app.importer().importing(); });
        ASSERT_EQ(p.app.jobs().rowCount(), 1);
        p.app.session().startConversion();
        ASSERT_TRUE(p.app.session().converting());
        // While converting, openWith opens no panel and raises exactly one box asking to stop
        // first.
        p.openWith(1);
        EXPECT_TRUE(p.shownPanels().isEmpty());
        EXPECT_EQ(boxes.texts,
                  QStringList{QStringLiteral("A conversion is running. Please stop it first.")});
        p.app.session().stopConversion();
        // The conversion is stopped and awaited before the window closes.
        waitFor([&] { return !p.app.session().converting(); });
        p.w.close();
    }
    {
        ProgramCopy copy;
        // The program copy loses images/sub/general, so start-up runs with those pictures gone.
        QDir(copy.path() + QStringLiteral("/images/sub/general")).removeRecursively();
        BoxWatcher boxes;
        Program p("marlo-video-converter", copy.path());
        // Waits up to 2000 ms for the report; only one box appears, naming 1.bmp, although the
        // whole folder is missing.
        waitFor([&] { return !boxes.texts.isEmpty(); }, 2000);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("images/sub/general/1.bmp")));
        // The picker still works with the pictures it has.
        p.openWith(27);
        // Panels and highlighting still work from the pictures that remain.
        EXPECT_EQ(p.shownPanels(), (QStringList{"pl_ipod", "pl_main"}));
        p.pointButton(28);
        EXPECT_TRUE(p.hovered(28));
        p.w.close();
    }
}

TEST(Picker, EveryEditionLinkIsStagedWithItsTitle)
{
    for (const char *edition :
         {"marlo-video-converter", "marlo-dvd-converter", "marlo-ipod-converter",
          "marlo-psp-converter", "marlo-iphone-converter", "marlo-3gp-converter",
          "marlo-gphone-converter", "marlo-audio-converter", "marlo-avi-converter",
          "marlo-mpeg-converter", "marlo-mp4-converter", "marlo-mkv-converter"}) {
        const QString name = QString::fromLatin1(edition);
        // Each edition name must be an executable file in the program folder; every one but the
        // video converter itself is a symbolic link whose target's file name is the video
        // converter's, and each has a loadable picture under images/main named after it.
        const QFileInfo link(testenv::programDir() + QLatin1Char('/') + name);
        EXPECT_TRUE(link.exists() && link.isExecutable()) << edition;
        if (name != QLatin1String("marlo-video-converter")) {
            EXPECT_EQ(QFileInfo(link.symLinkTarget()).fileName(),
                      QStringLiteral("marlo-video-converter"))
                << edition;
        }
        EXPECT_FALSE(QPixmap(testenv::programDir() + QStringLiteral("/images/main/") + name +
                             QStringLiteral(".bmp"))
                         .isNull())
            << edition;
    }
}

int main(int argc, char **argv)
{
    // The single QApplication is created before any widget and outlives every test run by
    // RUN_ALL_TESTS.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
