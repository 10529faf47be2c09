// The window's keyboard, tray and list-editing behaviours through the real
// widgets: key events enter at the window as the platform delivers them.
#include "app/converterapp.h"
#include "preview/previewplayback.h"
#include "shell/skin/imagebutton.h"
#include "shell/widgets/backgroundmode.h"
#include "shell/widgets/joblistview.h"
#include "shell/widgets/mainwindow.h"
#include "shell/widgets/pickerpanels.h"

#include "support/testenv.h"
#include "support/windowtesting.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

namespace
{

constexpr quint32 kControlL = 0xffe3, kControlR = 0xffe4;

// A fixture around one running program whose settings go to a fresh temporary folder. The members
// are built in the order they are declared, not the order of the initialiser list, so config
// exists before app reads config.path(), and w, bound last, refers to the window app owns.
struct Program {
    // Shows and activates the window, then waits up to two seconds for it to become active. The
    // wait's result is ignored, so a window that never becomes active is left to the tests' own
    // checks.
    explicit Program(const char *exe = "marlo-video-converter")
        : app(QString::fromLatin1(exe), testenv::programDir(), config.path()), w(app.mainWindow())
    {
        w.show();
        w.activateWindow();
        QApplication::processEvents();
        (void)QTest::qWaitForWindowActive(&w, 2000);
    }
    // A key as the platform hands it to the window.
    void key(QEvent::Type type, int key, const QString &text = {}, quint32 native = 0,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The native value goes into the event's native virtual key, with scan code and native
        // modifiers left at zero. Sending to the QWindow rather than a widget lets the window
        // route the key to its focus widget and shortcuts, as a platform key would.
        QKeyEvent e(type, key, modifiers, 0, native, 0, text);
        // A key sent here passes through the window's own handling before any widget sees it.
        QApplication::sendEvent(w.windowHandle(), &e);
        // Work queued by the key, such as a shortcut's slot, runs before the caller checks
        // anything.
        QApplication::processEvents();
    }
    void tap(int k, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Press and release carry the same text and modifiers and no native value, so a tap never
        // looks like a Control key of either side.
        key(QEvent::KeyPress, k, text, 0, modifiers);
        key(QEvent::KeyRelease, k, text, 0, modifiers);
    }
    // The events of a chord report Control as X11 reports it: down while it is held.
    void ctrl(int k, quint32 side)
    {
        // Control's own press carries no modifier, and its release still carries ControlModifier,
        // matching the order in which X11 reports the state.
        key(QEvent::KeyPress, Qt::Key_Control, {}, side);
        tap(k, {}, Qt::ControlModifier);
        key(QEvent::KeyRelease, Qt::Key_Control, {}, side, Qt::ControlModifier);
    }
    void addClips(const QStringList &names)
    {
        QStringList paths;
        for (const QString &n : names)
            paths << testenv::fixtureDir() + QStringLiteral("/clips/") + n;
        // Paths are absolute under the fixture clips folder; the wait ends once the importer stops
        // reporting that it is importing.
        app.importer().addFilePaths(paths);
        waitFor([&] { return !app.importer().importing(); });
    }
    QStringList configFiles() const
    {
        // Only plain files count, so this list stays empty while the program has written no
        // settings.
        return QDir(config.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // Declared before app on purpose: see the constructor's member order.
    QTemporaryDir config;
    ConverterApp app;
    MainWindow &w;
};

} // namespace

TEST(Keys, RightCtrlDoesNotConvertLeftCtrlDoes)
{
    // Left and right Control differ only in the native value ctrl() puts on the Control events.
    // Ctrl+V must start a conversion only for the left key.
    Program p;
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    QTemporaryDir output;
    p.w.setText(output.path());
    p.addClips({QStringLiteral("long_640x480.mp4")});
    ASSERT_EQ(p.app.jobs().rowCount(), 1);
    p.w.jobListView()->setFocus();
    p.ctrl(Qt::Key_V, kControlR);
    EXPECT_FALSE(p.app.session().converting());
    p.ctrl(Qt::Key_V, kControlL);
    EXPECT_TRUE(p.app.session().converting());
    // F5 while converting only says so.
    {
        // BoxWatcher gathers the texts of the message boxes shown while it lives; exactly one is
        // expected for F5 during a conversion.
        BoxWatcher boxes;
        p.tap(Qt::Key_F5);
        waitFor([&] { return !boxes.texts.isEmpty(); }, 2000);
        EXPECT_EQ(boxes.texts.size(), 1);
    }
    // Ctrl+S is expected to end the conversion; the wait lets the end take effect before the
    // check.
    p.ctrl(Qt::Key_S, kControlL);
    waitFor([&] { return !p.app.session().converting(); });
    EXPECT_FALSE(p.app.session().converting());
    // F5 opens the picker on the current profile.
    p.tap(Qt::Key_F5);
    // Once idle, F5 shows the pl_main panel instead of a message.
    EXPECT_TRUE(p.w.pickerPanels().panelVisible(QStringLiteral("pl_main")));
    p.w.close();
}

TEST(Keys, LettersTypedIntoTheRenameBoxStayThere)
{
    Program p;
    p.addClips({QStringLiteral("clip.mp4"), QStringLiteral("long_640x480.mp4")});
    ASSERT_EQ(p.app.jobs().rowCount(), 2);
    JobListView *list = p.w.jobListView();
    // A selected row without the focus only takes the focus.
    p.app.jobs().selectOnly(1);
    list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    p.w.action(QStringLiteral("Rename1"))->trigger();
    EXPECT_TRUE(list->renameBox()->isHidden());
    EXPECT_EQ(list->currentIndex().row(), 1);
    // Ctrl+N opens the box over the focused row with its caption.
    list->setFocus();
    // With the list focused, Ctrl+N opens the box on row 1 holding its caption and gives it the
    // focus.
    p.ctrl(Qt::Key_N, kControlL);
    QLineEdit *box = list->renameBox();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), p.app.jobs().caption(1));
    EXPECT_TRUE(box->hasFocus());
    // x, r and a blank are typed, not obeyed; Enter gives the row its new name.
    box->clear();
    // Each tap carries its character as text, so the box receives the letters. The checks below
    // show that x does not quit, the list keeps both rows, and the text reads "xr a".
    for (const auto &[k, t] :
         {std::pair{Qt::Key_X, "x"}, {Qt::Key_R, "r"}, {Qt::Key_Space, " "}, {Qt::Key_A, "a"}})
        p.tap(k, QString::fromLatin1(t));
    EXPECT_FALSE(p.app.quitting());
    EXPECT_EQ(p.app.jobs().rowCount(), 2);
    EXPECT_EQ(box->text(), QStringLiteral("xr a"));
    // Return commits the text as the row's caption and closes the box.
    p.tap(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(p.app.jobs().caption(1), QStringLiteral("xr a"));
    // An empty text keeps the caption; leaving the box also ends the edit.
    p.w.action(QStringLiteral("Rename1"))->trigger();
    ASSERT_TRUE(box->isVisible());
    box->clear();
    // Moving the focus away ends the edit; since the box was emptied, row 1 keeps "xr a".
    p.w.outputEdit()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(p.app.jobs().caption(1), QStringLiteral("xr a"));

    // The focus on one row, another selected (a click on a check box, a row the program
    // selected): Rename edits the selected row.
    const QString first = p.app.jobs().caption(0);
    // Row 1 is current but row 0 is the only selected row. Rename must open on row 0's caption,
    // and only row 0 changes.
    list->selectionModel()->setCurrentIndex(list->model()->index(1, 0),
                                            QItemSelectionModel::NoUpdate);
    p.app.jobs().selectOnly(0);
    p.w.action(QStringLiteral("Rename1"))->trigger();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), first);
    box->setText(QStringLiteral("renamed"));
    p.tap(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(p.app.jobs().caption(0), QStringLiteral("renamed"));
    EXPECT_EQ(p.app.jobs().caption(1), QStringLiteral("xr a"));
    p.w.close();
}

// F1 and Ctrl+H open the installed help document; the Help menu follows the layout file's
// link, which may name a web address.
TEST(Keys, HelpKeysOpenTheHelpDocumentTheMenuTheLink)
{
    ProgramCopy copy;
    QFile layout(testenv::programDir() + QStringLiteral("/Skin.ini"));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    // The copied layout gains a link line inside its help section, so the Help menu has a web
    // address to open.
    copy.writeLayout(
        layout.readAll().replace("[help]\n", "[help]\nlink=https://example.org/guide\n"));
    QTemporaryDir bin, config;
    const QString log = bin.filePath(QStringLiteral("opened"));
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\necho \"$1\" >> '" + log.toUtf8() + "'\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    // Reads the log's lines, or an empty list before the first open has written the file.
    const auto opened = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    };
    {
        ConverterApp app(QStringLiteral("marlo-video-converter"), copy.path(), config.path());
        MainWindow &w = app.mainWindow();
        w.show();
        w.activateWindow();
        QApplication::processEvents();
        (void)QTest::qWaitForWindowActive(&w, 2000);
        // F1 is sent as a bare press and release with no text, and the test waits up to ten
        // seconds for the first line.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(w.windowHandle(), &press);
        QApplication::sendEvent(w.windowHandle(), &release);
        EXPECT_TRUE(waitFor([&] { return opened().size() == 1; }, 10000));
        // The Help action is expected to add a second line: the layout's link.
        w.action(QStringLiteral("Help1"))->trigger();
        EXPECT_TRUE(waitFor([&] { return opened().size() == 2; }, 10000));
        w.close();
    }
    qputenv("PATH", path);
    EXPECT_EQ(opened(), (QStringList{copy.path() + QStringLiteral("/help/index.html"),
                                     QStringLiteral("https://example.org/guide")}));
}

// Space starts and stops the preview; a focused button or switch (the merge switch, where
// the focus goes when Play is disabled) does not also take it.
TEST(Keys, SpaceIsThePreviewsNotTheFocusedButtons)
{
    Program p;
    p.addClips({QStringLiteral("clip.mp4")});
    ASSERT_EQ(p.app.jobs().rowCount(), 1);
    // The merge switch takes the focus; its visibility before and after Space shows whether it was
    // also pressed.
    skin::ImageButton *merge = p.w.button(QStringLiteral("bt_mergeno"));
    ASSERT_NE(merge, nullptr);
    merge->setFocus();
    const bool mergeVisible = merge->isVisible();
    p.tap(Qt::Key_Space, QStringLiteral(" "));
    // Either flag is accepted, so a preview still starting up counts as started.
    EXPECT_TRUE(p.app.playback().previewPlaying() || p.app.playback().inPlay());
    EXPECT_EQ(merge->isVisible(), mergeVisible) << "the switch was not pressed";
    p.tap(Qt::Key_Space, QStringLiteral(" "));
    // The second Space stops playback; the wait lets the stop finish before previewPlaying is
    // checked.
    waitFor([&] { return !p.app.playback().inPlay(); });
    EXPECT_FALSE(p.app.playback().previewPlaying());
    EXPECT_EQ(merge->isVisible(), mergeVisible) << "the switch was not pressed";
    p.w.close();
}

TEST(Keys, XEndsTheProgramAtOnceWithoutWritingSettings)
{
    Program p;
    p.w.jobListView()->setFocus();
    // The tap is queued so that it runs inside exec() below. The five-second timer ends exec with
    // 3, so a return of 0 means X itself ended the event loop.
    QTimer::singleShot(0, [&] { p.tap(Qt::Key_X, QStringLiteral("x")); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(3); }); // a safety net
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(p.app.quitting());
    p.w.close(); // the close query is not asked any more
    // No file in the config folder proves that X skipped writing settings.
    EXPECT_TRUE(p.configFiles().isEmpty()) << p.configFiles().join(QLatin1Char(' ')).toStdString();
}

namespace
{

// Processes whose parent is this test program.
QStringList children()
{
    // Each name under /proc is opened as a process; names without a stat file are skipped. Each
    // result reads like "1234 (name)".
    QStringList found;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLocal8Bit(stat.readAll());
        // "pid (name) state ppid ...": the name may hold blanks, so read after ')'.
        const QStringList rest =
            text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (rest.size() > 1 && rest.at(1) == self)
            found << text.left(text.indexOf(QLatin1Char(')')) + 1);
    }
    return found;
}

} // namespace

TEST(Keys, XDuringAConversionStopsItAndLeavesNoChild)
{
    QTemporaryDir output;
    {
        // The scope ends with the Program's destruction, so the check after it sees what remains
        // once the program object is gone.
        Program p;
        p.w.setText(output.path());
        p.addClips({QStringLiteral("long_640x480.mp4")});
        p.app.session().startConversion();
        ASSERT_TRUE(p.app.session().converting());
        // Up to five seconds for the encoder to appear as a child; the assert after it requires
        // one.
        waitFor([] { return !children().isEmpty(); }, 5000);
        ASSERT_FALSE(children().isEmpty());
        p.w.jobListView()->setFocus();
        // As in the X test above, a return of 0 from exec() means X ended the loop, here in the
        // middle of the conversion.
        QTimer::singleShot(0, [&] { p.tap(Qt::Key_X, QStringLiteral("x")); });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(3); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(p.configFiles().isEmpty());
    }
    // The program object is gone: the encoder was stopped and waited for.
    EXPECT_TRUE(children().isEmpty()) << children().join(QLatin1Char(' ')).toStdString();
}

TEST(Tray, LeftClickRestoresOtherClicksDoNothing)
{
    Program p;
    BackgroundMode &bg = p.app.background();
    // Pretends a notification area exists, so background mode uses the tray icon.
    bg.trayAvailable = [] { return true; };
    p.ctrl(Qt::Key_G, kControlL);
    ASSERT_NE(bg.trayIcon(), nullptr);
    EXPECT_TRUE(bg.trayIcon()->isVisible());
    EXPECT_FALSE(p.w.isVisible());
    // The tooltip must be non-empty and at most 63 characters.
    EXPECT_LE(bg.trayIcon()->toolTip().size(), 63);
    EXPECT_FALSE(bg.trayIcon()->toolTip().isEmpty());
    // A second request while hidden changes nothing.
    p.w.action(QStringLiteral("RunBackground1"))->trigger();
    EXPECT_FALSE(p.w.isVisible());
    // Context, double and middle clicks must leave the window hidden and the icon shown.
    for (auto reason :
         {QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick})
        emit bg.trayIcon()->activated(reason);
    EXPECT_FALSE(p.w.isVisible());
    EXPECT_TRUE(bg.trayIcon()->isVisible());
    // Only Trigger, a left click, restores the window and hides the icon.
    emit bg.trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(p.w.isVisible());
    EXPECT_FALSE(bg.trayIcon()->isVisible());
    // The first showing's steps do not run again.
    EXPECT_TRUE(p.app.startupDone());
    p.w.close();
}

// Ctrl+G hides the window before Ctrl comes up, so its release goes elsewhere: once the
// window is back, keys are keys again and do not hide it.
TEST(Tray, ACtrlReleasedWhileHiddenDoesNotStick)
{
    Program p;
    BackgroundMode &bg = p.app.background();
    bg.trayAvailable = [] { return true; };
    // Control goes down and is never released to the window, because Ctrl+G hides it first.
    p.key(QEvent::KeyPress, Qt::Key_Control, {}, kControlL);
    p.tap(Qt::Key_G, {}, Qt::ControlModifier);
    ASSERT_FALSE(p.w.isVisible());
    emit bg.trayIcon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(p.w.isVisible());
    // After the window is restored, plain g and b are typed. The window must stay shown, so g is
    // not taken as Ctrl+G from the Control state left behind.
    for (int k : {Qt::Key_G, Qt::Key_B})
        p.tap(k, QString(QChar(k).toLower()));
    EXPECT_TRUE(p.w.isVisible());
    EXPECT_FALSE(bg.trayIcon() && bg.trayIcon()->isVisible());
    p.w.close();
}

TEST(Tray, WithoutANotificationAreaTheWindowIsMinimised)
{
    Program p;
    // With no notification area the window is minimised and no icon is made. showNormal undoes
    // that before close.
    p.app.background().trayAvailable = [] { return false; };
    p.w.action(QStringLiteral("RunBackground1"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(p.w.isMinimized());
    EXPECT_EQ(p.app.background().trayIcon(), nullptr);
    p.w.showNormal();
    p.w.close();
}

TEST(ListEditing, DroppedClipsAndFoldersAreProbedRows)
{
    Program p;
    // Returns false when the window refuses the drag at enter; the drop is sent only after an
    // accepted enter.
    const auto dropOn = [](QWidget *target, const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return true;
    };
    const QString clips = testenv::fixtureDir() + QStringLiteral("/clips/");
    // Two clips on the empty window: the list is hidden until rows come.
    ASSERT_TRUE(dropOn(&p.w, {QUrl::fromLocalFile(clips + QStringLiteral("clip.mp4")),
                              QUrl::fromLocalFile(clips + QStringLiteral("long_640x480.mp4"))}));
    waitFor([&] { return !p.app.importer().importing(); });
    ASSERT_EQ(p.app.jobs().rowCount(), 2);
    EXPECT_TRUE(p.w.jobListView()->isVisible());
    for (int row = 0; row < 2; ++row)
        EXPECT_FALSE(p.app.jobs().cell(row, JobList::TimeColumn).isEmpty()) << "probed " << row;
    // A folder on the list gives what Add Folder takes from it.
    QTemporaryDir folder;
    // The folder holds one clip with a blank in its name and a text file. Only the clip becomes a
    // row, captioned "a b" without its extension.
    ASSERT_TRUE(QFile::copy(clips + QStringLiteral("clip.avi"),
                            folder.filePath(QStringLiteral("a b.avi"))));
    QFile(folder.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(dropOn(p.w.jobListView()->viewport(), {QUrl::fromLocalFile(folder.path())}));
    waitFor([&] { return !p.app.importer().importing(); });
    ASSERT_EQ(p.app.jobs().rowCount(), 3);
    EXPECT_EQ(p.app.jobs().caption(2), QStringLiteral("a b"));
    // Text that names no file is not taken.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    // Plain text with no URLs must be refused at drag enter.
    QDragEnterEvent other(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&p.w, &other);
    EXPECT_FALSE(other.isAccepted());
    p.w.close();
}

TEST(ListEditing, TheDvdEditionRefusesDroppedVideoFilesClearly)
{
    // The watcher exists before the program, so boxes shown during start-up are counted too.
    BoxWatcher boxes;
    Program p("marlo-dvd-converter");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(testenv::fixtureDir() + QStringLiteral("/clips/clip.mp4"))});
    // The empty list is hidden: the drop lands on the window.
    ASSERT_FALSE(p.w.jobListView()->isVisible());
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&p.w, &enter);
    // The DVD edition accepts the drag but answers the drop with one box naming VIDEO_TS and adds
    // no row.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&p.w, &drop);
    waitFor([&] { return !boxes.texts.isEmpty(); }, 2000);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("VIDEO_TS")));
    EXPECT_EQ(p.app.jobs().rowCount(), 0);
    p.w.close();
}

TEST(ListEditing, DvdMenuChecksAlsoStoreTheViewsMarks)
{
    Program p;
    p.addClips({QStringLiteral("clip.mp4"), QStringLiteral("long_640x480.mp4")});
    ASSERT_EQ(p.app.jobs().rowCount(), 2);
    // Unchecking through the Edit menu leaves titleChecks unset; only the DVD menu items write it.
    p.w.action(QStringLiteral("UnselectAll1"))->trigger();
    EXPECT_FALSE(p.app.jobs().anyChecked());
    EXPECT_FALSE(p.app.dvdTables().titleChecks) << "the Edit menu leaves the marks";
    p.w.action(QStringLiteral("MenuItem10"))->trigger();
    EXPECT_TRUE(p.app.jobs().isChecked(0) && p.app.jobs().isChecked(1));
    // MenuItem10 checks both rows and stores one true per row.
    EXPECT_EQ(p.app.dvdTables().titleChecks, (std::vector<bool>{true, true}));
    p.app.dvdTables().titleView = false;
    // With titleView off, MenuItem11 writes chapterChecks for both rows and leaves titleChecks as
    // it was.
    p.w.action(QStringLiteral("MenuItem11"))->trigger();
    EXPECT_EQ(p.app.dvdTables().chapterChecks, (std::vector<bool>{false, false}));
    EXPECT_EQ(p.app.dvdTables().titleChecks, (std::vector<bool>{true, true}));
    // Ctrl+L and Ctrl+U check and uncheck every row.
    p.w.jobListView()->setFocus();
    p.ctrl(Qt::Key_L, kControlL);
    EXPECT_TRUE(p.app.jobs().isChecked(0) && p.app.jobs().isChecked(1));
    p.ctrl(Qt::Key_U, kControlL);
    EXPECT_FALSE(p.app.jobs().anyChecked());
    p.w.close();
}

TEST(ListEditing, TheTitlePictureMovesTheWindow)
{
    Program p;
    QWidget *handle = p.w.control(QStringLiteral("img_name"));
    ASSERT_NE(handle, nullptr);
    const QPoint before = p.w.pos();
    // The pointer goes from (5,5) to (25,15) with the left button held, so the window must move by
    // the difference, (20,10).
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(25, 15), handle->mapToGlobal(QPointF(25, 15)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_EQ(p.w.pos(), before + QPoint(20, 10));
    p.w.close();
}

int main(int argc, char **argv)
{
    // The QApplication must exist before any test builds widgets, and InitGoogleTest then takes
    // the gtest flags out of argv.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
