/*
 * Drives the converter application from construction through its first show: the dialogs it
 * creates, how the executable name picks the edition, the starting control states, the job list, a
 * conversion cut off by closing, the settings dialog and the graphics-card probe. Each test builds
 * a ConverterApp from an executable path, a program folder and a temporary configuration folder,
 * then shows its MainWindow and processes events so the start-up runs. The first test checks that
 * start-up has not run before that show and does not run again on a later one. Tests that check
 * stored settings read the ini files in the configuration folder after closing the window.
 */
#include "app/converterapp.h"
#include "platform/inifile.h"
#include "shell/skin/imagebutton.h"
#include "shell/skin/skinengine.h"
#include "shell/widgets/formatsettingsdialog.h"
#include "shell/widgets/joblistview.h"
#include "shell/widgets/mainwindow.h"

#include "support/testenv.h"
#include "support/windowtesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

void app() {} // the application object lives in main, around every test

QString labelText(MainWindow &w, const char *name)
{
    return w.objectText(QString::fromLatin1(name));
}

// An enabled control of the window: an image button, or a button of the skin.
bool enabled(MainWindow &w, const char *name)
{
    // Image buttons are tried first, then skin objects through skinned(), which may still be null;
    // a name found in neither counts as disabled.
    const QString object = QString::fromLatin1(name);
    if (skin::ImageButton *b = w.button(object))
        return b->isEnabled();
    skin::SkinObject *o = w.skinned() ? w.skinned()->FindObject(object) : nullptr;
    return o && o->isEnabled();
}

} // namespace

TEST(Startup, CreatesTheWindowsInOrderAndBuildsTheMainWindowOnce)
{
    app();
    QTemporaryDir config;
    // The full path is given, but the edition keeps only the bare file name, as the later check
    // shows.
    ConverterApp converter(QStringLiteral("/usr/bin/marlo-video-converter"), testenv::programDir(),
                           config.path());
    MainWindow &w = converter.mainWindow();
    EXPECT_EQ(w.objectName(), QStringLiteral("Tfm_main"));
    QStringList dialogs;
    // children() lists direct children in the order they were added, so this also checks the order
    // in which the dialogs were created.
    for (QObject *child : w.children())
        if (qobject_cast<QDialog *>(child))
            dialogs << child->objectName();
    EXPECT_EQ(dialogs,
              (QStringList{"Tfm_dir", "Tfm_about", "Tfm_set", "Tfm_info", "Tfm_dvdcutter"}));
    EXPECT_FALSE(converter.startupDone());
    // Before the window is shown, start-up has not run and no executable name is recorded.
    EXPECT_TRUE(converter.edition().exeFileName().isEmpty());

    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(converter.startupDone());
    EXPECT_EQ(converter.edition().exeFileName(), QStringLiteral("marlo-video-converter"));
    EXPECT_TRUE(converter.edition().isFileEdition());
    // After the first show, the start-up has filled in the edition, the profile text, the output
    // folder and the empty-list control states.
    EXPECT_EQ(labelText(w, "profilestext"), QStringLiteral("ASF-Advanced Streaming Format(*.asf)"));
    EXPECT_TRUE(w.jobListView()->isHidden());
    EXPECT_FALSE(w.objectShown(QStringLiteral("convertinfo")));
    EXPECT_TRUE(w.findChild<QLineEdit *>(QStringLiteral("ed_output"))
                    ->text()
                    .endsWith(QStringLiteral("/My Video/")));
    // An empty list: only adding works; Start is shown but disabled, Stop is hidden.
    for (const char *name : {"bt_dvdopen", "bt_ifo", "openfiles", "openfolder"})
        EXPECT_TRUE(enabled(w, name)) << name;
    // With no rows, every list and conversion command is off, bt_pause included.
    for (const char *name : {"bt_remove", "bt_clear", "bt_set", "bt_start", "bt_pause"})
        EXPECT_FALSE(enabled(w, name)) << name;
    EXPECT_FALSE(w.button(QStringLiteral("bt_start"))->isHidden());
    EXPECT_TRUE(w.button(QStringLiteral("Bt_Convertstop"))->isHidden());
    EXPECT_FALSE(w.action(QStringLiteral("Convert2"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("AddFiles2"))->isEnabled());

    // Coming back (from the tray) does not run the start-up again.
    w.SetObjectText(QStringLiteral("profilestext"), QStringLiteral("changed"));
    w.hide();
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(labelText(w, "profilestext"), QStringLiteral("changed"));

    // mkpath creates the screenshots folder beside the program folder if it is missing, so save()
    // has somewhere to write.
    QDir().mkpath(testenv::programDir() + QStringLiteral("/../screenshots"));
    w.grab().save(testenv::programDir() + QStringLiteral("/../screenshots/main.png"));
    w.close();
    // Closing writes the settings file into the configuration folder, named after the executable's
    // file name.
    EXPECT_TRUE(QFile::exists(config.filePath(QStringLiteral("marlo-video-converter.ini"))));
}

TEST(Startup, ALinkWithDvdInItsNameIsTheDvdEdition)
{
    app();
    QTemporaryDir config;
    // A relative, mixed-case name with DVD in it still selects the DVD edition, and the settings
    // file keeps the name's casing.
    ConverterApp converter(QStringLiteral("./Marlo-DVD-Converter"), testenv::programDir(),
                           config.path());
    converter.mainWindow().show();
    QApplication::processEvents();
    EXPECT_FALSE(converter.edition().isFileEdition());
    converter.mainWindow().close();
    EXPECT_TRUE(QFile::exists(config.filePath(QStringLiteral("Marlo-DVD-Converter.ini"))));
}

TEST(Startup, AddedFilesShowInTheJobList)
{
    QTemporaryDir config;
    QTemporaryDir folder;
    const QString clips = testenv::fixtureDir() + QStringLiteral("/clips/");
    // The copies get a name with a space and one with non-ASCII letters; the job title drops the
    // extension, as "holiday 2009" shows.
    QFile::copy(clips + QStringLiteral("clip.avi"),
                folder.filePath(QStringLiteral("holiday 2009.avi")));
    QFile::copy(clips + QStringLiteral("clip.mp4"), folder.filePath(QStringLiteral("ünïcødé.mp4")));
    ConverterApp converter(QStringLiteral("marlo-video-converter"), testenv::programDir(),
                           config.path());
    MainWindow &w = converter.mainWindow();
    w.show();
    QApplication::processEvents();
    converter.importer().addFolderPath(folder.path());
    // addFolderPath imports in the background; waitFor blocks until it is done.
    waitFor([&] { return !converter.importer().importing(); });

    JobListView *list = w.jobListView();
    QAbstractItemModel *model = list->model();
    const auto text = [model](int row, int column) {
        return model->index(row, column).data().toString();
    };
    EXPECT_TRUE(list->isVisible());
    // Row 0 is the AVI and row 1 the MP4; the duration column starts with "00:00:0", so the clip
    // is under ten seconds long.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(text(0, 0), QStringLiteral("holiday 2009"));
    EXPECT_EQ(text(0, 1), QStringLiteral("320x240"));
    EXPECT_EQ(text(0, 2).left(7), QStringLiteral("00:00:0"));
    EXPECT_TRUE(text(0, 3).endsWith(QStringLiteral("MB")));
    EXPECT_EQ(text(1, 4), QStringLiteral("Ready"));
    EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Width * Height"));
    EXPECT_TRUE(w.button(QStringLiteral("bt_start"))->isEnabled());
    // The first row is selected in the job list and in the view alike.
    EXPECT_TRUE(converter.jobs().isSelected(0));
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0, QModelIndex()));

    // Unticking a row in the view reaches the job list.
    ASSERT_TRUE(model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(converter.jobs().isChecked(1));
    // Selecting in the view reaches it too, and the commands follow the selection.
    EXPECT_TRUE(w.button(QStringLiteral("bt_remove"))->isEnabled());
    // Clearing the selection turns off Remove and Properties, while Clear and Convert stay on
    // because rows remain.
    list->selectionModel()->clearSelection();
    EXPECT_FALSE(converter.jobs().anySelected());
    EXPECT_FALSE(w.button(QStringLiteral("bt_remove"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("Properties1"))->isEnabled());
    EXPECT_TRUE(w.button(QStringLiteral("bt_clear"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("Convert2"))->isEnabled());
    // ClearAndSelect with Rows replaces the selection by the whole of row 1, and the job list
    // follows.
    list->selectionModel()->select(model->index(1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_FALSE(converter.jobs().isSelected(0));
    EXPECT_TRUE(converter.jobs().isSelected(1));
    EXPECT_TRUE(w.button(QStringLiteral("bt_remove"))->isEnabled());

    QDir().mkpath(testenv::programDir() + QStringLiteral("/../screenshots"));
    w.grab().save(testenv::programDir() + QStringLiteral("/../screenshots/list.png"));
    w.close();
}

TEST(Startup, ClosingDuringAConversionLeavesOnlyWholeFiles)
{
    QTemporaryDir config;
    QTemporaryDir folder;
    QTemporaryDir output;
    QFile::copy(testenv::fixtureDir() + QStringLiteral("/clips/long_640x480.mp4"),
                folder.filePath(QStringLiteral("long.mp4")));
    {
        // MP4 output: a file cut off without its index does not open at all.
        QFile settings(config.filePath(QStringLiteral("marlo-video-converter.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The settings file is written before the ConverterApp exists, so its start-up reads this
        // profiles entry.
        settings.write("[profiles]\nselcetsubindex=4\n");
    }
    QFile::copy(testenv::fixtureDir() + QStringLiteral("/clips/clip.avi"),
                folder.filePath(QStringLiteral("short.avi")));
    {
        ConverterApp converter(QStringLiteral("marlo-video-converter"), testenv::programDir(),
                               config.path());
        MainWindow &w = converter.mainWindow();
        w.show();
        QApplication::processEvents();
        w.setText(output.path());
        // Merging is switched on with both clips listed, so the run is cut off inside its first
        // row.
        w.button(QStringLiteral("bt_mergeno"))->click(); // merge on
        converter.importer().addFolderPath(folder.path());
        waitFor([&] { return !converter.importer().importing(); });
        ASSERT_EQ(converter.jobs().rowCount(), 2);
        converter.session().startConversion();
        ASSERT_TRUE(converter.session().converting());
        QElapsedTimer timer;
        timer.start();
        // Waits until row 0 reports progress or is done, for 30 seconds at most, processing events
        // in 10 ms slices, then closes in mid-run.
        while (!(converter.jobs().progress(0) > 0) &&
               converter.jobs().state(0) != JobState::Done && timer.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        w.close();
    } // the program ends here, in the middle of the first row

    // Every file left in the output folder must open in ffprobe with exit code 0, and long.mp4
    // must be among them; the file: prefix makes ffprobe take each name as a local path.
    const QStringList files = QDir(output.path()).entryList(QDir::Files);
    EXPECT_TRUE(files.contains(QStringLiteral("long.mp4"))) << files.join(' ').toStdString();
    for (const QString &name : files) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                QStringLiteral("file:") + output.filePath(name)});
        ASSERT_TRUE(probe.waitForFinished(30000));
        EXPECT_EQ(probe.exitCode(), 0)
            << name.toStdString() << ": " << probe.readAllStandardError().toStdString();
    }
}

TEST(Startup, SettingsDialogShowsAndChangesTheFormatChoices)
{
    QTemporaryDir config;
    ConverterApp converter(QStringLiteral("marlo-video-converter"), testenv::programDir(),
                           config.path());
    converter.mainWindow().show();
    QApplication::processEvents();
    FormatSettingsDialog &dialog = converter.settingsDialog();
    dialog.show();
    QApplication::processEvents();

    // Profile 1, file edition: its sizes plus the source-size item, the source-quality items.
    QComboBox *size = dialog.combo(QStringLiteral("cb_size"));
    QComboBox *video = dialog.combo(QStringLiteral("cb_videobitrate"));
    QComboBox *channel = dialog.combo(QStringLiteral("cb_channel"));
    // All three combo boxes must be found before their contents are checked.
    ASSERT_TRUE(size && video && channel);
    EXPECT_TRUE(size->isEditable());
    // The size list is editable, ends with the source-size item and starts on its first item; the
    // video list has six items and starts on the source-quality item.
    EXPECT_EQ(size->itemText(size->count() - 1), QStringLiteral("The original width and height"));
    EXPECT_EQ(size->currentIndex(), 0);
    EXPECT_EQ(video->count(), 6);
    EXPECT_EQ(video->currentText(), QStringLiteral("The Original Video Quality"));
    EXPECT_EQ(channel->currentText(), QStringLiteral("Stereo"));

    dialog.grab().save(testenv::programDir() + QStringLiteral("/../screenshots/settings.png"));
    video->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which only a user's choice raises, so the test
    // emits it itself.
    emit video->activated(1);
    size->setEditText(QStringLiteral("400x300"));
    dialog.findChild<QRadioButton *>(QStringLiteral("rg_finish_1"))->click();
    // Button1 applies the choices and hides the dialog.
    dialog.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    EXPECT_FALSE(dialog.isVisible());

    // The choices are the profile's now, and stored with it.
    converter.mainWindow().close();
    // Per-profile choices go to a separate file with "pro " before the executable name, in a
    // section named after the profile number; -9 is a fallback no stored value here takes, so a
    // missing key fails the check.
    IniFile choices(config.filePath(QStringLiteral("pro marlo-video-converter.ini")));
    EXPECT_EQ(choices.readInt(QStringLiteral("1"), QStringLiteral("video bitrate"), -9), 1);
    // A typed size such as 400x300 is stored as size -1, not as a list index.
    EXPECT_EQ(choices.readInt(QStringLiteral("1"), QStringLiteral("size"), -9), -1);
    IniFile settings(config.filePath(QStringLiteral("marlo-video-converter.ini")));
    // The finish choice from rg_finish_1 is stored in the profiles section as 1.
    EXPECT_EQ(settings.readInt(QStringLiteral("profiles"), QStringLiteral("FinishSelcet"), -9), 1);
}

// The program asks the encoder in the background what the graphics card can do; on a
// machine without a render device the settings say so and the choice cannot be made.
TEST(Startup, TheSettingsSayWhyTheGraphicsCardCannotBeUsed)
{
    QTemporaryDir config;
    ConverterApp converter(QStringLiteral("marlo-video-converter"), testenv::programDir(),
                           config.path());
    converter.mainWindow().show();
    FormatSettingsDialog &dialog = converter.settingsDialog();
    dialog.show();
    QApplication::processEvents();
    auto *use = dialog.findChild<QCheckBox *>(QStringLiteral("cb_graphicscard"));
    auto *note = dialog.findChild<QLabel *>(QStringLiteral("lb_graphicscard"));
    ASSERT_TRUE(use && note);
    EXPECT_EQ(use->text(), QStringLiteral("Use the graphics card when possible"));
    // The answer comes while the dialog is open.
    ASSERT_TRUE(waitFor([&] { return !note->text().startsWith(QStringLiteral("Checking")); }));
    // QDir::System is needed because render nodes are device files, which a plain listing leaves
    // out.
    const bool renderNode = !QDir(QStringLiteral("/dev/dri"))
                                 .entryList({QStringLiteral("renderD*")}, QDir::System)
                                 .isEmpty();
    // On a machine with a render device the outcome depends on the card, so the test ends there as
    // skipped.
    if (renderNode)
        GTEST_SKIP() << "this machine has a render device: " << note->text().toStdString();
    EXPECT_FALSE(use->isEnabled());
    EXPECT_EQ(note->text(), QStringLiteral("Not available: no graphics device found."));
    // The encoder's own words go with it.
    EXPECT_TRUE(note->toolTip().startsWith(QStringLiteral("no device"))) << note->toolTip().toStdString();
    EXPECT_TRUE(note->isVisibleTo(&dialog));
}

int main(int argc, char **argv)
{
    // One QApplication for every test, created before any widget.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
