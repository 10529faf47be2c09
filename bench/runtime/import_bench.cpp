// Adds short files of several kinds to the job list the way Add Folder does (register.dat
// probes them, then the rows are filled) and reports the time per file against ffprobe run
// over the same files, and the longest time the UI thread went without handling events.
// Usage: import_bench [FILES]
#include "core/commandstates.h"
#include "core/edition.h"
#include "core/fileimporter.h"
#include "core/formatsettings.h"
#include "core/joblist.h"
#include "core/messageboxes.h"
#include "core/pipedprocess.h"
#include "core/profilestate.h"
#include "core/requestbuilder.h"
#include "core/textlookup.h"
#include "platform/qtuiposter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace
{

// Message boxes that show nothing; a question is answered yes at once, so an import that asks one
// goes on without waiting for anyone.
struct NoBoxes : MessageBoxes {
    void warning(const QString &) override {}
    void information(const QString &) override {}
    void question(const QString &, std::function<void(bool)> answered) override
    {
        answered(true);
    }
    void error(const QString &) override {}
};
struct NoCommands : CommandStates {
    void UpdateCommandStates() override {}
};
// Each lookup gives back its default text, the third argument, and each interface string comes
// back empty.
struct EnglishTexts : TextLookup {
    QString LookUpText(const QString &, const QString &, const QString &d) const override
    {
        return d;
    }
    QString LoadInterfaceString(int) override { return {}; }
};
// The file and folder choosers hand an empty choice straight to their callback.
struct NoDialogs : FileDialogs {
    void chooseFiles(Files then) override { then({}); }
    void chooseFolder(const QString &, Folder then) override { then({}); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The number of files: at least 1, 500 when none is given; an argument atoi cannot read gives
    // 0 and so 1.
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const QString clips = QStringLiteral(MARLO_CLIPS_DIR);
    // The clips are made only when the .done marker is missing; a nonzero exit of the script ends
    // the bench with 1.
    if (!QFile::exists(clips + QStringLiteral("/.done")) &&
        QProcess::execute(
            QStringLiteral("bash"),
            {QStringLiteral(MARLO_SOURCE_DIR) + QStringLiteral("/tests/fixtures/make_clips.sh"),
             clips}) != 0) {
        std::fprintf(stderr, "cannot make the clips in %s\n", qPrintable(clips));
        return 1;
    }
    // A mixed set, as a camera folder or a downloads folder holds it.
    const QStringList kinds = {QStringLiteral("clip.avi"),  QStringLiteral("clip.mp4"),
                               QStringLiteral("clip.mkv"),  QStringLiteral("clip.webm"),
                               QStringLiteral("clip.mpg"),  QStringLiteral("clip.ogv"),
                               QStringLiteral("short.mkv"), QStringLiteral("long_640x480.mp4")};
    QTemporaryDir folder;
    QStringList paths;
    // The kinds cycle by index: file 9 takes kinds[9 % 8], clip.mp4, and is named "clip 009
    // clip.mp4".
    for (int i = 0; i < files; ++i) {
        const QString kind = kinds[i % kinds.size()];
        const QString path = folder.filePath(QStringLiteral("clip %1 %2")
                                                 .arg(i, 3, 10, QLatin1Char('0'))
                                                 .arg(kind));
        QFile::copy(clips + QLatin1Char('/') + kind, path);
        paths << path;
    }
    // The three-digit padding keeps name order the same as index order for up to 1000 files.
    paths.sort();

    // What the import is measured against: ffprobe run over the same files one after another.
    QElapsedTimer ffprobeTime;
    ffprobeTime.start();
    // Each ffprobe runs to its end, with no time limit, before the next starts; its merged output
    // is never read.
    for (const QString &path : std::as_const(paths)) {
        QProcess ffprobe;
        ffprobe.setProcessChannelMode(QProcess::MergedChannels);
        ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-hide_banner"), path});
        ffprobe.waitForFinished(-1);
    }
    const qint64 ffprobeMs = ffprobeTime.elapsed();

    Edition edition;
    edition.setExeFileName(QStringLiteral("marlo-video-converter"));
    JobList jobs;
    ProfileState profile;
    // The profile and the size are set as a user would have left them, with entry 0, 320x240,
    // selected.
    profile.activeProfile = 2;
    profile.profileDescription = QStringLiteral("AVI-DivX Movie(*.avi)");
    FormatSettings format;
    format.cb_size.addItem(QStringLiteral("320x240"));
    format.cb_size.setSelected(0);
    EnglishTexts texts;
    RequestBuilder builder(jobs, edition, profile, format, texts);
    QObject context;
    QtUiPoster poster(&context);
    PipedProcess runner(poster);
    NoDialogs dialogs;
    NoBoxes boxes;
    NoCommands commands;
    // The importer gets the collaborators built above and register.dat from the program directory;
    // converting always answers false, and showJobList and lvClick do nothing.
    FileImporter importer(FileImporter::Context{.jobs = jobs,
                                                .builder = builder,
                                                .runner = runner,
                                                .dialogs = dialogs,
                                                .boxes = boxes,
                                                .texts = texts,
                                                .commands = commands,
                                                .encoderPath = QStringLiteral(MARLO_PROGRAM_DIR) +
                                                               QStringLiteral("/register.dat"),
                                                .workDir = QStringLiteral(MARLO_PROGRAM_DIR),
                                                .converting = [] { return false; },
                                                .showJobList = [] {},
                                                .lvClick = [] {}});

    // A 1 ms heartbeat: the longest gap between beats is the longest the UI thread was blocked.
    QElapsedTimer beat;
    // restart() gives the time since the last beat and starts the count again, so only the largest
    // gap is kept.
    qint64 longestGap = 0;
    QTimer heart;
    heart.setInterval(1);
    QObject::connect(&heart, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, beat.restart()); });

    QElapsedTimer total;
    total.start();
    // beat starts just before the import, so the first gap is measured from the start of the
    // import.
    beat.start();
    heart.start();
    importer.addFolderPath(folder.path());
    // Events are handled, waiting up to 20 ms for more, until the import ends; the heartbeat can
    // only fire inside this loop.
    while (importer.importing())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // The time from the last beat to the end of the import counts too, so a block just before the
    // end is not missed.
    longestGap = std::max(longestGap, beat.elapsed());
    const qint64 ms = total.elapsed();
    heart.stop();

    // A floor of 1 ms keeps a zero ffprobe time from dividing by zero; 3000 ms against 25000 ms
    // gives 0.12, MET.
    const double ratio = double(ms) / double(std::max<qint64>(ffprobeMs, 1));
    // The time per file divides by the files asked for, not by the rows added.
    std::printf("added %d of %d files in %.2f s: %.1f ms per file; ffprobe over them: %.2f s; "
                "%.2f of its time (goal: at most 0.15) %s\n",
                jobs.rowCount(), files, ms / 1000.0, double(ms) / files, ffprobeMs / 1000.0, ratio,
                ratio <= 0.15 ? "MET" : "NOT MET");
    std::printf("longest UI-thread block: %lld ms (goal: at most 50 ms) %s\n",
                static_cast<long long>(longestGap), longestGap <= 50 ? "MET" : "NOT MET");
    // Exit 0 only when every file became a row; missed goals are printed but do not change the
    // exit code.
    return jobs.rowCount() == files ? 0 : 1;
}
