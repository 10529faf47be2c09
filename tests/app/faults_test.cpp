// Faults in the middle of a run, with the real encoder: a killed encoder, an output folder
// that cannot be written, a full disk, a source gone before its turn. Each fails its row
// with the reason, leaves no unfinished file looking finished, lets the queue go on to the
// next row and leaves the settings file as it was.
#include "app/converterapp.h"
#include "core/conversionsession.h"
#include "core/joblist.h"
#include "shell/joblistmodel.h"
#include "shell/widgets/mainwindow.h"

#include "support/testenv.h"
#include "support/windowtesting.h"
#include "tools/toolsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int kMp4Profile = 4;    // MPEG-4 in MP4: quick
constexpr int kPs3HdProfile = 53; // H.264 at 1920x1080: slow enough to be caught running

QString clipPath(const char *name)
{
    return testenv::fixtureDir() + QStringLiteral("/clips/") + QString::fromLatin1(name);
}

// The settings file as lines, to compare before and after a run.
QStringList settingsLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QString::fromUtf8(line.trimmed());
    return lines;
}

// The program with two rows, "first" and "second", each a copy of a clip.
struct TwoRows {
    TwoRows(int profile, const QString &outputFolder, const char *first, const char *second)
        : output(outputFolder)
    {
        settings = config.filePath(QStringLiteral("marlo-video-converter.ini"));
        QFile ini(settings);
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[output]\npath=%1/\n[profiles]\nselcetsubindex=%2\n")
                      .arg(outputFolder)
                      .arg(profile)
                      .toUtf8());
        ini.close();
        before = settingsLines(settings);
        sources << sourceDir.filePath(QStringLiteral("first.mp4"))
                << sourceDir.filePath(QStringLiteral("second.mp4"));
        EXPECT_TRUE(QFile::copy(clipPath(first), sources[0]));
        EXPECT_TRUE(QFile::copy(clipPath(second), sources[1]));
        app = std::make_unique<ConverterApp>(QStringLiteral("marlo-video-converter"),
                                             testenv::programDir(), config.path());
        app->mainWindow().show();
        QApplication::processEvents();
        app->importer().addFilePaths(sources);
        waitFor([&] { return !app->importer().importing(); });
        EXPECT_EQ(app->jobs().rowCount(), 2);
    }

    // The row's file in the output folder, whatever the profile's extension; empty if none.
    QString outputOf(int row) const
    {
        const QString caption = app->jobs().caption(row);
        for (const QFileInfo &file : QDir(output).entryInfoList(QDir::Files))
            if (file.completeBaseName() == caption)
                return file.filePath();
        return {};
    }
    QString tip(int row) const { return JobListModel::failureText(app->jobs(), row); }
    void waitForEnd()
    {
        waitFor([this] { return !app->session().converting(); }, 120000);
    }

    // The program ends; its settings file must read as before.
    void closeAndCheckSettings()
    {
        app->mainWindow().close();
        app.reset();
        const QStringList after = settingsLines(settings);
        for (const QString &line : after)
            EXPECT_TRUE(line.startsWith(QLatin1Char('[')) || line.contains(QLatin1Char('=')))
                << line.toStdString();
        for (const QString &line : before)
            EXPECT_TRUE(after.contains(line)) << line.toStdString() << " is gone";
    }

    // The second row converted and its file plays to its end.
    void expectSecondRowConverted()
    {
        EXPECT_EQ(app->jobs().status(1), ConversionSession::finishText());
        EXPECT_FALSE(app->jobs().isFailed(1)) << tip(1).toStdString();
        const auto media = toolsupport::inspectMedia(outputOf(1).toStdString());
        ASSERT_TRUE(media) << outputOf(1).toStdString();
        EXPECT_GT(media->durationSeconds, 2.5);
    }

    // The first row failed, says why, and left no unfinished file under its name.
    void expectFirstRowFailed(const QString &reason)
    {
        EXPECT_TRUE(app->jobs().isFailed(0));
        EXPECT_EQ(app->jobs().status(0), QStringLiteral("Failed"));
        EXPECT_TRUE(
            tip(0).contains(QRegularExpression(reason, QRegularExpression::CaseInsensitiveOption)))
            << tip(0).toStdString();
        EXPECT_TRUE(outputOf(0).isEmpty()) << outputOf(0).toStdString() << " is left";
    }

    QTemporaryDir config, sourceDir;
    QString output, settings;
    QStringList before, sources;
    std::unique_ptr<ConverterApp> app;
};

// The encoder of the row being converted: our register.dat child with its ffmpeg.
pid_t runningEncoder()
{
    for (pid_t child : toolsupport::childrenOf(::getpid())) {
        if (!toolsupport::childrenOf(child).empty())
            return child;
    }
    return -1;
}

} // namespace

TEST(Faults, AKilledEncoderFailsItsRowAndTheNextRowConverts)
{
    QTemporaryDir output;
    TwoRows run(kPs3HdProfile, output.path(), "long_640x480.mp4", "clip.mp4");
    run.app->session().startConversion();
    pid_t encoder = -1;
    waitFor([&] {
        encoder = runningEncoder();
        return encoder > 0 && !run.outputOf(0).isEmpty() && QFileInfo(run.outputOf(0)).size() > 0;
    });
    ASSERT_GT(encoder, 0);
    ASSERT_EQ(::kill(-encoder, SIGKILL), 0);
    run.waitForEnd();
    run.expectFirstRowFailed(QStringLiteral("ended by signal 9"));
    run.expectSecondRowConverted();
    run.closeAndCheckSettings();
}

// Also for root, whom permissions do not stop: a folder inside a regular file cannot exist.
TEST(Faults, AnOutputFolderThatCannotBeWrittenFailsEachRowWithTheReason)
{
    QTemporaryDir place;
    QFile plain(place.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QStringList folders{place.filePath(QStringLiteral("plain/out"))};
    if (::geteuid() != 0) {
        const QString readOnly = place.filePath(QStringLiteral("read-only"));
        ASSERT_TRUE(QDir().mkpath(readOnly));
        ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
        folders << readOnly;
    }
    for (const QString &folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        BoxWatcher boxes;
        TwoRows run(kMp4Profile, folder, "clip.mp4", "clip.mp4");
        run.app->session().startConversion();
        run.waitForEnd();
        for (int row : {0, 1}) {
            EXPECT_TRUE(run.app->jobs().isFailed(row));
            EXPECT_TRUE(run.tip(row).contains(folder)) << run.tip(row).toStdString();
            EXPECT_TRUE(run.tip(row).contains(QRegularExpression(
                QStringLiteral("output folder .*: (not a directory|permission denied)"),
                QRegularExpression::CaseInsensitiveOption)))
                << run.tip(row).toStdString();
        }
        run.closeAndCheckSettings();
    }
}

// A file-size limit stands in for a full disk: the encoder's writes fail with EFBIG, as
// they would with ENOSPC. Only the first row's encoder starts under it.
TEST(Faults, AFullDiskFailsTheRowAndTheNextRowStillRuns)
{
    QTemporaryDir output;
    TwoRows run(kMp4Profile, output.path(), "long_640x480.mp4", "clip.mp4");
    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    run.app->session().startConversion();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    run.waitForEnd();
    run.expectFirstRowFailed(QStringLiteral("file too large"));
    run.expectSecondRowConverted();
    run.closeAndCheckSettings();
}

TEST(Faults, ASourceRemovedBeforeItsTurnFailsItsRowAndTheNextRowConverts)
{
    QTemporaryDir output;
    TwoRows run(kMp4Profile, output.path(), "clip.mp4", "clip.mp4");
    ASSERT_TRUE(QFile::remove(run.sources[0]));
    run.app->session().startConversion();
    run.waitForEnd();
    run.expectFirstRowFailed(QStringLiteral("source .*first.mp4. is missing"));
    run.expectSecondRowConverted();
    run.closeAndCheckSettings();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
