// The DVD edition through its real window: a VIDEO_TS folder becomes title rows,
// the view switch lists chapters and keeps each view's ticks, and a title converts.
#include "app/converterapp.h"
#include "dvd/dvddiscovery.h"
#include "dvd/dvdtables.h"
#include "dvd/titlelisting.h"
#include "shell/skin/imagebutton.h"
#include "shell/widgets/joblistview.h"
#include "shell/widgets/mainwindow.h"

#include "support/testenv.h"
#include "support/windowtesting.h"

#include <QComboBox>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace
{

// The DVD edition's window, shown, converting into a folder of its own.
struct DvdRig {
    // config is handed to the app as its settings folder, and output is where the window's
    // conversions land. Members are initialised in declaration order, so both must stay above app,
    // which reads config.path().
    QTemporaryDir config, output;
    // Its collected texts are joined into failure messages, so a refusal shown in a box shows up
    // in the test log.
    BoxWatcher boxes;
    ConverterApp app{QStringLiteral("marlo-dvd-converter"), testenv::programDir(), config.path()};
    // A reference into app, so it must stay declared after app.
    MainWindow &w = app.mainWindow();

    // Shows the window and runs pending events before w.setText(output.path()), which points
    // conversions at the rig's own output folder.
    DvdRig()
    {
        w.show();
        QApplication::processEvents();
        w.setText(output.path());
    }
};

} // namespace

TEST(DvdWindow, FolderToRowsViewsAndAConvertedTitle)
{
    DvdRig rig;
    // This binds all five members in declaration order; adding or reordering a DvdRig member
    // changes what each name binds to.
    auto &[config, output, boxes, app, w] = rig;

    // The disc's folder dropped on the window goes the way of Add DVD.
    dropOnWindow(w, {testenv::fixtureDir() + QStringLiteral("/dvd")});
    JobList &jobs = app.jobs();
    // An empty list after the drop prints whatever boxes appeared, since a box is the likely
    // reason.
    ASSERT_GT(jobs.rowCount(), 0) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w.jobListView()->isVisible());
    const int titles = jobs.rowCount();
    // Every title row is captioned "Title_…", ticked from the start and has a time cell.
    for (int row = 0; row < titles; ++row) {
        EXPECT_TRUE(jobs.caption(row).startsWith(QStringLiteral("Title_"))) << row;
        EXPECT_TRUE(jobs.isChecked(row));
        EXPECT_FALSE(jobs.cell(row, JobList::TimeColumn).isEmpty());
    }
    EXPECT_GE(jobs.firstSelected(), 0);
    EXPECT_FALSE(w.objectText(QStringLiteral("alltime")).isEmpty());

    // The selected row's streams, and a choice that goes into its DVD record.
    auto *audio = w.findChild<QComboBox *>(QStringLiteral("cb_audio"));
    auto *subtitles = w.findChild<QComboBox *>(QStringLiteral("cb_subtitle"));
    ASSERT_TRUE(audio && subtitles);
    EXPECT_TRUE(audio->isVisible());
    // The combo contents are compared with the first IFO file's descriptors, so this assumes the
    // selected row comes from that file.
    const TIFOSelint &file = app.dvdTables().ifoFiles.front();
    const int selected = jobs.firstSelected();
    EXPECT_EQ(audio->count(), file.audioDescs.size());
    // One entry per sub-picture stream plus "No Subtitle" at index 0.
    EXPECT_EQ(subtitles->count(), file.subPicDescs.size() + 1);
    EXPECT_EQ(subtitles->itemText(0), QStringLiteral("No Subtitle"));
    if (audio->count() > 1) {
        // setCurrentIndex does not emit QComboBox::activated, which fires only on user choice, so
        // the signal is emitted by hand to run the handler that writes the row's convert info.
        audio->setCurrentIndex(1);
        emit audio->activated(1);
        EXPECT_EQ(jobs.convertInfos()[size_t(selected)].audioId,
                  TitleListing::streamIdOf(file.audioDescs.at(1)));
    }
    if (subtitles->count() > 1) {
        // Subtitle index 1 maps to subPicDescs[0] because index 0 is "No Subtitle".
        emit subtitles->activated(1);
        EXPECT_EQ(jobs.convertInfos()[size_t(selected)].subtitleId,
                  TitleListing::streamIdOf(file.subPicDescs.at(0)));
    }
    // Screenshots go to a folder beside the program directory; mkpath succeeds if it already
    // exists.
    QDir().mkpath(testenv::programDir() + QStringLiteral("/../screenshots"));
    w.grab().save(testenv::programDir() + QStringLiteral("/../screenshots/dvd-titles.png"));

    // Chapters, and back: each view keeps its own ticks.
    jobs.setChecked(0, false);
    QTest::mouseClick(w.jobListView()->viewport(), Qt::LeftButton, {},
                      w.jobListView()->visualRect(w.jobListView()->model()->index(0, 1)).center());
    skin::ImageButton *chapters = w.button(QStringLiteral("bt_chapte"));
    ASSERT_TRUE(chapters->isVisible());
    // The first click switches to the chapter view, adding indented "  Chapter_" rows under the
    // titles.
    QTest::mouseClick(chapters, Qt::LeftButton);
    EXPECT_GT(jobs.rowCount(), titles);
    int chapterRows = 0;
    for (int row = 0; row < jobs.rowCount(); ++row)
        chapterRows += jobs.caption(row).startsWith(QStringLiteral("  Chapter_"));
    EXPECT_GT(chapterRows, 0);
    // The second click returns to titles; row count and row 0's cleared tick must both come back.
    QTest::mouseClick(chapters, Qt::LeftButton);
    ASSERT_EQ(jobs.rowCount(), titles);
    EXPECT_FALSE(jobs.isChecked(0)) << "the title view's ticks came back";

    // Convert only the first title.
    for (int row = 0; row < titles; ++row)
        jobs.setChecked(row, row == 0);
    app.session().startConversion();
    ASSERT_TRUE(app.session().converting()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // Waits up to 120000 for the session to finish; the result is ignored, so the next line
    // asserts it.
    waitFor([&] { return !app.session().converting(); }, 120000);
    EXPECT_FALSE(app.session().converting());
    // On failure the encoder's own lines are printed.
    EXPECT_EQ(jobs.status(0), QStringLiteral("Finish"))
        << jobs.encoderLines(0).join('\n').toStdString();
    EXPECT_EQ(QDir(output.path()).entryList(QDir::Files).size(), 1);
    w.close();
}

// A 16:9 film kept whole through the window: the stream lists tell what MKV keeping every
// track takes, and the file has every language, both subtitles and the chapters; a device
// profile brings the row's own choice back.
TEST(DvdWindow, AFilmKeptWholeInMkv)
{
    DvdRig rig;
    auto &[config, output, boxes, app, w] = rig;
    dropOnWindow(w, {testenv::fixtureDir() + QStringLiteral("/film_dvd")});
    JobList &jobs = app.jobs();
    ASSERT_GT(jobs.rowCount(), 0) << boxes.texts.join(QLatin1Char('|')).toStdString();
    auto *audio = w.findChild<QComboBox *>(QStringLiteral("cb_audio"));
    auto *subtitles = w.findChild<QComboBox *>(QStringLiteral("cb_subtitle"));
    ASSERT_TRUE(audio && subtitles);
    jobs.selectOnly(0);

    // With profile 138 the audio list collapses to one disabled "All audio (2)" entry and
    // subtitles to "All subtitles (2)", since every track is kept.
    ASSERT_TRUE(app.chooseProfile(138));
    // Lets the combos refresh after the profile change before they are read.
    QApplication::processEvents();
    EXPECT_EQ(audio->count(), 1);
    EXPECT_EQ(audio->currentText(), QStringLiteral("All audio (2)"));
    EXPECT_EQ(subtitles->currentText(), QStringLiteral("All subtitles (2)"));
    EXPECT_FALSE(audio->isEnabled());
    EXPECT_FALSE(subtitles->isEnabled());
    w.grab().save(testenv::programDir() + QStringLiteral("/../screenshots/dvd-kept-whole.png"));

    for (int row = 0; row < jobs.rowCount(); ++row)
        jobs.setChecked(row, row == 0);
    app.session().startConversion();
    ASSERT_TRUE(app.session().converting()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    waitFor([&] { return !app.session().converting(); }, 120000);
    ASSERT_EQ(jobs.status(0), QStringLiteral("Finish"))
        << jobs.encoderLines(0).join('\n').toStdString();
    const QStringList files = QDir(output.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.front(), QStringLiteral("Title_01.mkv"));
    // ffprobe's compact writer prints one line per stream and per chapter, so counting
    // "codec_type=audio" or "chapter|" gives stream and chapter counts.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_type,display_aspect_ratio:stream_tags=language:"
                                "format_tags=title"),
                 QStringLiteral("-show_chapters"), QStringLiteral("-of"), QStringLiteral("compact"),
                 output.filePath(files.front())});
    // Fails too if ffprobe cannot start or takes longer than 30000.
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString report = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(report.contains(QStringLiteral("codec_type=video|display_aspect_ratio=16:9")))
        << report.toStdString();
    EXPECT_EQ(report.count(QStringLiteral("codec_type=audio")), 2) << report.toStdString();
    EXPECT_EQ(report.count(QStringLiteral("codec_type=subtitle")), 2) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("language=fre"))) << report.toStdString();
    EXPECT_EQ(report.count(QStringLiteral("chapter|")), 3) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("title=Title_01"))) << report.toStdString();

    // A device profile: the row's own choice again, to be changed.
    ASSERT_TRUE(app.chooseProfile(126));
    QApplication::processEvents();
    EXPECT_EQ(audio->count(), 2);
    EXPECT_TRUE(audio->isEnabled());
    EXPECT_EQ(subtitles->itemText(0), QStringLiteral("No Subtitle"));
    w.close();
}

// A disc with a chain too short to be a title (a logo between two episodes): each title and
// chapter keeps its own tick through view switches.
TEST(DvdWindow, TicksStayWithTheirRowsAcrossViewSwitches)
{
    // Built by hand rather than with DvdRig: no output folder is needed, and the command states
    // are checked before any disc is added.
    QTemporaryDir config;
    BoxWatcher boxes;
    ConverterApp app(QStringLiteral("marlo-dvd-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    QApplication::processEvents();
    // The DVD pop-up menu's items follow the command states as the menu bar's do.
    EXPECT_FALSE(w.action(QStringLiteral("Convert1"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("MenuItem10"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("MenuItem3"))->isEnabled());
    dropOnWindow(w, {testenv::fixtureDir() + QStringLiteral("/series_dvd")});
    JobList &jobs = app.jobs();
    // Five titles: the short logo chain between episodes is not listed as a title.
    ASSERT_EQ(jobs.rowCount(), 5) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w.action(QStringLiteral("Convert1"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("MenuItem10"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("Stop1"))->isEnabled());
    // Builds e.g. "Title_01+ Title_02- …" from trimmed captions, "+" for ticked and "-" for not,
    // so a whole view compares as one string.
    const auto ticks = [&] {
        QStringList out;
        for (int row = 0; row < jobs.rowCount(); ++row)
            out << jobs.caption(row).trimmed() + (jobs.isChecked(row) ? "+" : "-");
        return out.join(QLatin1Char(' '));
    };
    const auto click = [&](int row) {
        QTest::mouseClick(
            w.jobListView()->viewport(), Qt::LeftButton, {},
            w.jobListView()->visualRect(w.jobListView()->model()->index(row, 1)).center());
    };
    // Row 2 is Title_03.
    jobs.setChecked(2, false);
    click(0);
    const QString titles = ticks();
    EXPECT_EQ(titles, QStringLiteral("Title_01+ Title_02+ Title_03- Title_04+ Title_05+"));
    skin::ImageButton *chapters = w.button(QStringLiteral("bt_chapte"));
    QTest::mouseClick(chapters, Qt::LeftButton);
    // Sixteen rows: the five titles plus eleven chapter rows.
    ASSERT_EQ(jobs.rowCount(), 16);
    jobs.setChecked(5, false); // Title_02's second chapter
    click(0);
    const QString withChapters = ticks();
    // Title_03 is ticked here though unticked in the title view: each view keeps ticks of its own.
    EXPECT_TRUE(
        withChapters.contains(QStringLiteral("Title_02+ Chapter_01+ Chapter_02- Title_03+")))
        << withChapters.toStdString();
    // Switching back and forth twice must restore each view's string exactly.
    QTest::mouseClick(chapters, Qt::LeftButton);
    EXPECT_EQ(ticks(), titles);
    QTest::mouseClick(chapters, Qt::LeftButton);
    EXPECT_EQ(ticks(), withChapters);
    w.close();
}

// What the desktop's "Open With" passes: paths (relative ones too) or file URLs. The file
// edition adds the files as Add Files does; the DVD edition takes a disc folder or image
// as Add DVD does.
TEST(CommandLine, PathsAreAddedAsTheEditionAddsThem)
{
    // One settings folder is shared by every app built in this test.
    QTemporaryDir config;
    {
        ConverterApp app(QStringLiteral("marlo-video-converter"), testenv::programDir(),
                         config.path());
        app.mainWindow().show();
        QApplication::processEvents();
        const QString clips = testenv::fixtureDir() + QStringLiteral("/clips");
        // Makes the relative "clip.avi" resolve against the clips folder; this working directory
        // stays set for later tests in the process.
        QDir::setCurrent(clips);
        app.openPaths({QStringLiteral("clip.avi"),
                       QUrl::fromLocalFile(clips + QStringLiteral("/clip.mp4")).toString()});
        // File import runs in the background, so the test waits for both rows and for importing()
        // to clear.
        waitFor([&] { return app.jobs().rowCount() == 2 && !app.importer().importing(); });
        ASSERT_EQ(app.jobs().rowCount(), 2);
        // The relative path and the file URL both end up as absolute source paths.
        EXPECT_EQ(app.jobs().originalInfo(0).sourcePath, clips + QStringLiteral("/clip.avi"));
        EXPECT_EQ(app.jobs().originalInfo(1).sourcePath, clips + QStringLiteral("/clip.mp4"));
        app.mainWindow().close();
    }
    // A disc folder and an ISO image of it must each give the same two titles.
    for (const QString &disc :
         {testenv::fixtureDir() + QStringLiteral("/dvd"),
          testenv::fixtureDir() + QStringLiteral("/dvd/image/Test Disc.iso")}) {
        ConverterApp app(QStringLiteral("marlo-dvd-converter"), testenv::programDir(),
                         config.path());
        app.mainWindow().show();
        QApplication::processEvents();
        app.openPaths({disc});
        // Checked straight after openPaths, with no wait, unlike the file edition.
        EXPECT_EQ(app.jobs().rowCount(), 2) << disc.toStdString();
        EXPECT_EQ(app.jobs().caption(0), QStringLiteral("Title_01"));
        app.mainWindow().close();
    }
}

int main(int argc, char **argv)
{
    // QApplication is built first because the tests create widgets; it also takes out the Qt
    // options it recognises before gtest parses the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
