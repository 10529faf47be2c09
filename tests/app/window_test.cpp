// The skinned main window through its real widgets: clicks on skin objects, the
// command states, the menus and where they open, the bars, the layout file.
#include "app/converterapp.h"
#include "preview/mpvlibrary.h"
#include "shell/skin/imagebutton.h"
#include "shell/skin/skinengine.h"
#include "shell/commandtable.h"
#include "shell/skincommands.h"
#include "shell/widgets/joblistview.h"
#include "shell/widgets/mainwindow.h"

#include "support/testenv.h"
#include "support/windowtesting.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

skin::SkinObject *object(MainWindow &w, const char *name)
{
    // Returns null while the window has no skin, so callers can assert on the result.
    return w.skinned() ? w.skinned()->FindObject(QString::fromLatin1(name)) : nullptr;
}

// A click on a skin object as the engine reports it.
void click(MainWindow &w, const char *name)
{
    skin::SkinObject *o = object(w, name);
    ASSERT_NE(o, nullptr) << name;
    // The click lands on the skinned widget at the centre of the object's rectangle, so the skin's
    // own hit test picks the object, unlike Skin1Click, which goes by name.
    QTest::mouseClick(w.skinned(), Qt::LeftButton, {}, o->rect().center());
}

QString clip(const char *name)
{
    return testenv::fixtureDir() + QStringLiteral("/clips/") + QString::fromLatin1(name);
}

} // namespace

TEST(Window, IsSkinnedWithEveryObjectOfTheTables)
{
    QTemporaryDir config;
    ConverterApp app(QStringLiteral("marlo-video-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    QApplication::processEvents();
    ASSERT_NE(w.skinned(), nullptr);
    // The window takes a fixed 781 by 558 size.
    EXPECT_EQ(w.size(), QSize(781, 558));
    // The preview's library comes when the preview first plays, not with the window.
    EXPECT_FALSE(MpvLibrary::isLoaded());
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    // Beyond the library's own flag, the process's memory map must show no libmpv mapped.
    EXPECT_FALSE(maps.readAll().contains("libmpv"));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // Every listed object must be found in the main window's skin.
    for (const char *name :
         {"profilestext",  "convertinfo",   "filename",      "filesize",  "filepath",  "usedtime",
          "resttime",      "hint",          "play_time",     "play_bar",  "di",        "alltime",
          "playpos",       "convertpos",    "mainclose",     "profiles",  "openfiles", "chapter",
          "ifoopen",       "dvdopen",       "openfolder",    "converter", "remove",    "clear",
          "stopconverter", "browse",        "open",          "help",      "file",      "dvdfile",
          "register",      "settings",      "cutter",        "purchase",  "audio",     "subtitle",
          "video_size",    "video_quality", "audio_quality", "channels",  "hint1",     "stopplay"})
        EXPECT_NE(object(w, name), nullptr) << name;
    // The trimming window's form is given too.
    skin::SkinnedWindow *cutter =
        w.skinEngine().SkinnedWindowOf(w.findChild<QWidget *>(QStringLiteral("Tfm_dvdcutter")));
    // The trimming window's skin is found through the skin engine from the Tfm_dvdcutter widget.
    ASSERT_NE(cutter, nullptr);
    for (const char *name :
         {"cut_begin_time", "cut_end_time", "cut_play_time", "cut_play_bar", "cutplaypos",
          "cutclose", "play", "stop", "pause", "begin", "end", "hou", "qian"})
        EXPECT_NE(cutter->FindObject(QString::fromLatin1(name)), nullptr) << name;
    // The file edition offers files in the empty list, not DVDs.
    EXPECT_TRUE(object(w, "openfiles")->isVisible());
    EXPECT_FALSE(object(w, "dvdopen")->isVisible());
    EXPECT_FALSE(w.objectShown(QStringLiteral("play_bar")));
    EXPECT_FALSE(w.objectShown(QStringLiteral("convertinfo")));
    // The greeting, completed with the program's name, after leaving a button.
    emit w.button(QStringLiteral("bt_remove"))->left();
    EXPECT_EQ(w.objectText(QStringLiteral("hint")),
              QStringLiteral("Welcome to marlo-video-converter."));
    w.close();
}

TEST(Window, ClicksAreDispatchedByWholeCaseSensitiveNames)
{
    QTemporaryDir config;
    BoxWatcher boxes;
    ConverterApp app(QStringLiteral("marlo-video-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    QApplication::processEvents();

    // Hovering shows the object's interface string in the status line.
    QTest::mouseMove(w.skinned(), object(w, "browse")->rect().center());
    QApplication::processEvents();
    // Hovering over browse sets the hint to text that starts with "Browse".
    EXPECT_TRUE(w.objectText(QStringLiteral("hint")).startsWith(QStringLiteral("Browse")));

    // Menus open from their objects, where the layout file puts them.
    struct Case {
        const char *object, *menu;
        QPoint offset;
    };
    // Each row gives the skin object, the menu it opens and that menu's offset from the window's
    // top-left corner: file opens at (216, 32), dvdfile at (16, 54).
    const Case menus[] = {
        {"file", "zm_popup_file", {216, 32}},      {"settings", "zm_pop_edit", {262, 32}},
        {"purchase", "zm_pop_actions", {308, 32}}, {"register", "zm_pop_tools", {376, 32}},
        {"help", "zm_pop_help", {430, 32}},        {"dvdfile", "pop_dvd", {16, 54}}};
    for (const Case &c : menus) {
        QMenu *m = w.menu(QString::fromLatin1(c.menu));
        ASSERT_NE(m, nullptr) << c.menu;
        // Skin1Click returns true for a known object name; the menu may appear only after events
        // are processed, hence the wait.
        EXPECT_TRUE(app.skinCommands().Skin1Click(QString::fromLatin1(c.object)));
        waitFor([m] { return m->isVisible(); }, 2000);
        EXPECT_TRUE(m->isVisible()) << c.object;
        EXPECT_EQ(m->pos(), w.geometry().topLeft() + c.offset) << c.object;
        m->hide();
    }
    // A click on the skin's own object opens its menu too.
    click(w, "help");
    EXPECT_TRUE(w.menu(QStringLiteral("zm_pop_help"))->isVisible());
    w.menu(QStringLiteral("zm_pop_help"))->hide();

    // Unknown names and names differing in letter case do nothing.
    for (const char *name : {"File", "HELP", "nothing", "", "cutter "})
        EXPECT_FALSE(app.skinCommands().Skin1Click(QString::fromLatin1(name))) << name;
    for (QMenu *m : w.findChildren<QMenu *>())
        EXPECT_FALSE(m->isVisible()) << m->objectName().toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty());

    // Cut refuses while a conversion runs (string 26); the converter object is ignored then.
    QTemporaryDir output;
    w.setText(output.path());
    app.importer().addFilePaths({clip("long_640x480.mp4")});
    waitFor([&] { return !app.importer().importing(); });
    ASSERT_EQ(app.jobs().rowCount(), 1);
    // A click on the converter object with one listed row starts a conversion and shows the
    // information panel.
    click(w, "converter");
    ASSERT_TRUE(app.session().converting());
    EXPECT_TRUE(w.objectShown(QStringLiteral("convertinfo")));
    // Cut refuses with exactly one box while converting.
    click(w, "cutter");
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral("A conversion is running. Please stop it first.")});
    app.skinCommands().Skin1Click(QStringLiteral("converter")); // ignored while converting
    // A second converter click raises no further box.
    EXPECT_EQ(boxes.texts.size(), 1);
    // The short run may already have ended by itself, so stop is clicked only if it is still
    // going.
    if (app.session().converting())
        click(w, "stopconverter");
    waitFor([&] { return !app.session().converting(); });
    EXPECT_FALSE(app.session().converting());
    w.close();
}

TEST(Window, CommandStatesFollowTheListAndTheConversion)
{
    QTemporaryDir config, output;
    ConverterApp app(QStringLiteral("marlo-video-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    QApplication::processEvents();
    w.setText(output.path());
    // Builds one character per name: 'E' when enabled, '.' otherwise; actions are looked up before
    // buttons, and a name found as neither shows '.'.
    const auto states = [&w](std::initializer_list<const char *> names) {
        QString out;
        for (const char *name : names) {
            const QString n = QString::fromLatin1(name);
            bool on = false;
            if (QAction *a = w.action(n))
                on = a->isEnabled();
            else if (skin::ImageButton *b = w.button(n))
                on = b->isEnabled();
            out += on ? QLatin1Char('E') : QLatin1Char('.');
        }
        return out;
    };
    // Twenty-seven names, one character each: in the empty state "EE.........EE.............." has
    // E at 1 and 2 (AddFiles2, AddFolder2) and at 12 and 13 (bt_dvdopen, bt_ifo) only.
    const auto all = {"AddFiles2",      "AddFolder2",   "Properties1",  "Remove1",   "Clear2",
                      "Rename1",        "SelectAll1",   "UnselectAll1", "Convert2",  "Pause1",
                      "Stop2",          "bt_dvdopen",   "bt_ifo",       "bt_remove", "bt_clear",
                      "bt_chapte",      "bt_set",       "bt_back",      "bt_play",   "bt_next",
                      "bt_playstop",    "bt_playpause", "bt_cut",       "bt_images", "bt_start",
                      "Bt_Convertstop", "bt_pause"};
    // A: only adding works; Start is shown but disabled.
    EXPECT_EQ(states(all), QStringLiteral("EE.........EE.............."));
    EXPECT_TRUE(w.button(QStringLiteral("bt_start"))->isVisible());
    EXPECT_FALSE(w.button(QStringLiteral("Bt_Convertstop"))->isVisible());

    app.importer().addFilePaths({clip("long_640x480.mp4"), clip("clip.avi")});
    waitFor([&] { return !app.importer().importing(); });
    // With rows and a selection, nearly all list commands are on, as are bt_play, bt_cut and
    // bt_start, but not Pause1, Stop2 or the stop and pause buttons.
    ASSERT_EQ(app.jobs().rowCount(), 2);
    // C: a row is selected.
    EXPECT_EQ(states(all), QStringLiteral("EEEEEEEEE..EEEEEE.E...E.E.."));
    // B: rows but no selection: no Remove, Properties, Rename, Play or Cut.
    w.jobListView()->clearSelection();
    // Without a selection, positions 3, 4 and 6 (Properties1, Remove1, Rename1) and 14
    // (bt_remove), 19 (bt_play) and 23 (bt_cut) turn to '.'.
    EXPECT_EQ(states(all), QStringLiteral("EE..E.EEE..EE.EEE.......E.."));

    // E: converting: only Pause, Stop, the stop button and the pause button.
    w.button(QStringLiteral("bt_start"))->click();
    ASSERT_TRUE(app.session().converting());
    // While converting, only positions 10 and 11 (Pause1, Stop2) and 26 and 27 (Bt_Convertstop,
    // bt_pause) are on, and Start gives way to Stop.
    EXPECT_EQ(states(all), QStringLiteral(".........EE..............EE"));
    EXPECT_FALSE(w.button(QStringLiteral("bt_start"))->isVisible());
    EXPECT_TRUE(w.button(QStringLiteral("Bt_Convertstop"))->isVisible());
    EXPECT_TRUE(w.button(QStringLiteral("Bt_Convertstop"))->isEnabled());
    // The information panel is live: the bar grows, the texts follow the row.
    waitFor([&] { return w.objectRect(QStringLiteral("convertpos")).width() > 0; });
    // The conversion bar has some width once progress arrives, and the texts describe the running
    // row.
    EXPECT_GT(w.objectRect(QStringLiteral("convertpos")).width(), 0);
    EXPECT_TRUE(
        w.objectText(QStringLiteral("filename")).startsWith(QStringLiteral("long_640x480")));
    EXPECT_TRUE(w.objectText(QStringLiteral("filesize")).endsWith(QStringLiteral(" KB")));
    w.button(QStringLiteral("Bt_Convertstop"))->click();
    waitFor([&] { return !app.session().converting(); });
    // After the stop, up to 15 seconds are allowed for Start to be enabled again before checking
    // it is shown and the panel hidden.
    waitFor([&] { return w.button(QStringLiteral("bt_start"))->isEnabled(); }, 15000);
    EXPECT_TRUE(w.button(QStringLiteral("bt_start"))->isVisible());
    EXPECT_FALSE(w.objectShown(QStringLiteral("convertinfo")));
    w.close();
}

// Each command's controls (buttons, menu bar items, the DVD pop-up menu's items, the
// skin's drawn buttons, the tray menu) show one state, the command's, and run one
// action: in every state of the list and the run.
TEST(Window, EveryControlOfACommandShowsTheCommandsState)
{
    QTemporaryDir config, output;
    ConverterApp app(QStringLiteral("marlo-dvd-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    QApplication::processEvents();
    w.setText(output.path());
    // For each command table entry, every button and menu action that exists must match the
    // command's state, and skin objects of the Button kind too; only buttons and actions are
    // counted, and more than 30 must be found.
    const auto agree = [&](const char *when) {
        int controls = 0;
        for (const CommandTable::Entry &e : CommandTable::entries()) {
            const QString id = QString::fromLatin1(e.id);
            const bool on = app.commands().isEnabled(id);
            for (const char *name : e.buttons)
                if (QAbstractButton *b = w.button(QString::fromLatin1(name))) {
                    EXPECT_EQ(b->isEnabled(), on) << when << ": " << name << " of " << e.id;
                    ++controls;
                }
            for (const char *name : e.menuItems)
                if (QAction *a = w.action(QString::fromLatin1(name))) {
                    EXPECT_EQ(a->isEnabled(), on) << when << ": " << name << " of " << e.id;
                    ++controls;
                }
            for (const char *name : e.skinObjects)
                if (skin::SkinObject *o = object(w, name);
                    o && o->definition().kind == skin::ObjectKind::Button) {
                    EXPECT_EQ(o->isEnabled(), on) << when << ": " << name << " of " << e.id;
                }
        }
        EXPECT_GT(controls, 30) << when;
    };
    agree("an empty list");
    EXPECT_TRUE(app.commands().isEnabled(QStringLiteral("addDvd")));
    EXPECT_FALSE(app.commands().isEnabled(QStringLiteral("start")));

    // Dropping the DVD fixture folder on the window lists at least one row.
    dropOnWindow(w, {testenv::fixtureDir() + QStringLiteral("/dvd")});
    ASSERT_GT(app.jobs().rowCount(), 0);
    agree("a DVD listed, a row selected");
    EXPECT_TRUE(app.commands().isEnabled(QStringLiteral("checkAllInView")));

    // The DVD pop-up menu's Select All runs its own command: the marks are kept for the view.
    app.jobs().setChecked(0, false);
    w.action(QStringLiteral("MenuItem10"))->trigger();
    EXPECT_TRUE(app.jobs().isChecked(0));

    w.button(QStringLiteral("bt_start"))->click();
    ASSERT_TRUE(app.session().converting());
    agree("converting");
    // Pause, from the button: the button and the menu item say Continue, the row is paused.
    // (While the DVD row's encoder looks ahead, before its first progress, Pause waits.)
    QElapsedTimer waited;
    waited.start();
    // Each click is followed by 10 ms of event processing; the loop ends as soon as the text
    // differs from "Pause", or after 20 seconds.
    while (w.button(QStringLiteral("bt_pause"))->text() == QStringLiteral("Pause") &&
           waited.elapsed() < 20000) {
        w.button(QStringLiteral("bt_pause"))->click();
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(w.button(QStringLiteral("bt_pause"))->text(), QStringLiteral("Continue"));
    EXPECT_EQ(w.action(QStringLiteral("Pause1"))->text(), QStringLiteral("Continue"));
    // rowPointer is the row the session is converting; pausing marks that row Paused.
    EXPECT_EQ(app.jobs().state(app.session().rowPointer()), JobState::Paused);
    // Triggering the same action again resumes: the text returns to Pause and the row to Running.
    w.action(QStringLiteral("Pause1"))->trigger();
    EXPECT_EQ(w.button(QStringLiteral("bt_pause"))->text(), QStringLiteral("Pause"));
    EXPECT_EQ(app.jobs().state(app.session().rowPointer()), JobState::Running);
    EXPECT_FALSE(w.action(QStringLiteral("MenuItem3"))->isEnabled()) << "Add DVD of the pop-up";
    // The tray menu holds the menu bar's own Pause, Stop and Exit.
    QMenu *tray = w.findChild<QMenu *>(QStringLiteral("trayMenu"));
    ASSERT_NE(tray, nullptr);
    // The tray menu holds the very same QAction objects, compared by pointer, so their state and
    // text always match the menu bar's.
    EXPECT_TRUE(tray->actions().contains(w.action(QStringLiteral("Pause1"))));
    EXPECT_TRUE(tray->actions().contains(w.action(QStringLiteral("Stop2"))));
    EXPECT_TRUE(tray->actions().contains(w.action(QStringLiteral("Exit2"))));
    w.action(QStringLiteral("Stop2"))->trigger();
    // Waits until the session is neither converting nor stopping, for up to 15 seconds, before the
    // last check.
    waitFor([&] { return !app.session().converting() && !app.session().stopping(); }, 15000);
    agree("stopped");
    w.close();
}

TEST(Window, BarsAreCutAtTheirCaps)
{
    // Right edge = left + MulDiv(min(value, cap), width, 10000), rounded to nearest.
    struct Case {
        int left, value, cap, width, right;
    };
    // For {10, 5000, 9999, 263}: min(5000, 9999) = 5000, 5000 × 263 / 10000 = 131.5, rounded to
    // 132, so the right edge is 10 + 132 = 142; for value 15000 the cap 9999 gives 262.97, rounded
    // to 263.
    const Case cases[] = {
        {0, 10000, 9999, 10000, 9999}, {0, 20000, 10000, 10000, 10000}, {0, 10000, 10000, 263, 263},
        {10, 5000, 9999, 263, 142},    {24, 0, 9999, 476, 24},          {0, 15000, 9999, 263, 263},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainWindow::barRight(c.left, c.value, c.cap, c.width), c.right)
            << c.value << " " << c.width;

    QTemporaryDir config;
    ProgramCopy program;
    // With pos=10000 in both sections, the widths match barRight with width 10000: value 10000
    // under cap 9999 gives 9999, under cap 10000 gives 10000, and value 0 gives 0.
    program.writeLayout("[convert]\npos=10000\n[Play]\npos=10000\n");
    BoxWatcher boxes;
    ConverterApp app(QStringLiteral("marlo-video-converter"), program.path(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    QApplication::processEvents();
    w.SetBarFraction(QStringLiteral("convertpos"), 10000, QStringLiteral("convert"), 9999);
    EXPECT_EQ(w.objectRect(QStringLiteral("convertpos")).width(), 9999);
    w.SetBarFraction(QStringLiteral("playpos"), 10000, QStringLiteral("Play"), 10000);
    EXPECT_EQ(w.objectRect(QStringLiteral("playpos")).width(), 10000);
    w.SetBarFraction(QStringLiteral("convertpos"), 0, QStringLiteral("convert"), 9999);
    EXPECT_EQ(w.objectRect(QStringLiteral("convertpos")).width(), 0);
    w.close();
}

TEST(Window, TheLayoutFileDecidesPlacesAndMenus)
{
    QTemporaryDir config;
    ProgramCopy program;
    // No bt_set section, bt_back without Visible, bt_remove hidden, a lower-case lv height,
    // no help section.
    QFile real(testenv::programDir() + QStringLiteral("/Skin.ini"));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    QByteArray layout = real.readAll();
    // QByteArray::replace changes nothing unless the text matches the shipped Skin.ini exactly,
    // newlines included.
    layout.replace("[bt_set]\nVisible=1\n", "");
    layout.replace("[bt_back]\nLeft=524\nTop=330\nWidth=32\nHeight=32\nVisible=1\n",
                   "[bt_back]\nLeft=524\nTop=330\nWidth=32\nHeight=32\n");
    layout.replace("[bt_remove]\nLeft=156\nTop=40\nWidth=68\nHeight=52\nVisible=1\n",
                   "[bt_remove]\nLeft=156\nTop=40\nWidth=68\nHeight=52\nVisible=0\n");
    layout.replace("[help]\nleft=430\ntop=32\n", "");
    program.writeLayout(layout);
    BoxWatcher boxes;
    ConverterApp app(QStringLiteral("marlo-video-converter"), program.path(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    QApplication::processEvents();
    // Missing sections and keys raise no box.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // A button with no section, one whose section has no Visible key and one with Visible=0 are
    // all hidden, while bt_play keeps the place its section gives.
    EXPECT_TRUE(w.button(QStringLiteral("bt_set"))->isHidden());
    EXPECT_TRUE(w.button(QStringLiteral("bt_back"))->isHidden());
    EXPECT_TRUE(w.button(QStringLiteral("bt_remove"))->isHidden());
    EXPECT_FALSE(w.button(QStringLiteral("bt_play"))->isHidden());
    EXPECT_EQ(w.button(QStringLiteral("bt_play"))->geometry(), QRect(559, 330, 32, 32));
    // The list's geometry comes from the lower-case height key, and its first header reads Title.
    EXPECT_EQ(w.jobListView()->geometry(), QRect(12, 100, 500, 258));
    EXPECT_EQ(w.jobListView()->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Title"));
    // The Help menu falls back to the window's left + 6 and top + 64.
    EXPECT_EQ(app.skinCommands().menuPosition(QStringLiteral("help")),
              w.geometry().topLeft() + QPoint(6, 64));
    // A menu whose section remains, file, still opens at its layout offset (216, 32).
    EXPECT_EQ(app.skinCommands().menuPosition(QStringLiteral("file")),
              w.geometry().topLeft() + QPoint(216, 32));
    w.close();
}

TEST(Window, AMissingLayoutFileOrPictureIsReported)
{
    {
        QTemporaryDir config;
        ProgramCopy program;
        // Without the layout file there is exactly one box telling the user to install again.
        program.removeLayout();
        BoxWatcher boxes;
        ConverterApp app(QStringLiteral("marlo-video-converter"), program.path(), config.path());
        MainWindow &w = app.mainWindow();
        w.show();
        QApplication::processEvents();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("install again")));
        // The form's places stay; the start-up still ends.
        EXPECT_EQ(w.button(QStringLiteral("bt_play"))->geometry(), QRect(567, 362, 33, 34));
        EXPECT_TRUE(app.startupDone());
        EXPECT_EQ(app.skinCommands().menuPosition(QStringLiteral("file")),
                  w.geometry().topLeft() + QPoint(6, 64));
        w.close();
    }
    {
        QTemporaryDir config;
        ProgramCopy program;
        // A single missing button picture is named in one box, and start-up stops there, so
        // startupDone stays false.
        QFile::remove(program.path() + QStringLiteral("/images/bt_cutD.bmp"));
        BoxWatcher boxes;
        ConverterApp app(QStringLiteral("marlo-video-converter"), program.path(), config.path());
        app.mainWindow().show();
        QApplication::processEvents();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("bt_cutD.bmp")));
        // The pass, and the rest of the start-up, end there.
        EXPECT_FALSE(app.startupDone());
        app.mainWindow().close();
    }
    {
        QTemporaryDir config;
        ProgramCopy program;
        QFile f(program.path() + QStringLiteral("/skn.skn"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // A skin file holding text that is not a skin gives one box starting "The skin cannot be
        // loaded", and start-up does not complete.
        f.write("{ not a skin");
        f.close();
        BoxWatcher boxes;
        ConverterApp app(QStringLiteral("marlo-video-converter"), program.path(), config.path());
        app.mainWindow().show();
        QApplication::processEvents();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("The skin cannot be loaded")));
        EXPECT_FALSE(app.startupDone());
        app.mainWindow().close();
    }
}

int main(int argc, char **argv)
{
    // The QApplication lives for the whole run, so every test's widgets have one.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
