/*
 * Checks an installation at start-up. startSelfTest shows the main window and queues a zero-delay
 * call on the event loop. That call closes every visible message box, keeping its text, and then
 * writeReport prints the program folder, the edition and one line per file from the checker
 * functions above it. The event loop then exits with the report's status. Each checker returns an
 * empty Finding when the file passes and a short reason otherwise, and the report combines them
 * into 0 or 1.
 */
#include "app/selftest.h"

#include "app/converterapp.h"
#include "profiles/profilelist.h"
#include "shell/skin/skindefinition.h"
#include "shell/widgets/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

namespace
{

// What is wrong with one file, or nothing.
using Finding = QString;

// The checks run in order: existence, then opening for reading, then a non-zero size. The first
// one that fails names the finding, so a present but zero-byte file reports "empty" rather than
// ok.
Finding readableText(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        return QStringLiteral("missing");
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable: ") + f.errorString();
    return f.size() > 0 ? Finding() : QStringLiteral("empty");
}

// Only the executable permission as QFileInfo reports it is checked; the file's content is never
// opened.
Finding executable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("missing");
    return info.isExecutable() ? Finding() : QStringLiteral("not executable");
}

// QImage is null when no image reader can decode the file, so a present file in an unknown or
// broken format reports "not a picture".
Finding picture(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("missing");
    return QImage(path).isNull() ? QStringLiteral("not a picture") : Finding();
}

Finding profileList(const QString &path)
{
    // A problem with reading the text is reported as it stands, before the list is parsed at all.
    if (Finding f = readableText(path); !f.isEmpty())
        return f;
    // The first profile is the one a fresh start chooses.
    const ProfileGroup first = readProfileGroup(path, 1);
    return first.options ? Finding() : QStringLiteral("has no options for profile 1");
}

Finding skinFile(const QString &path)
{
    if (Finding f = readableText(path); !f.isEmpty())
        return f;
    QString error;
    // When the skin reader rejects the file, its own error text becomes the finding.
    return skin::readSkinFile(path, &error) ? Finding() : error;
}

} // namespace

namespace
{
// Declared ahead so the queued lambda in startSelfTest can call it; it is defined further down.
int writeReport(ConverterApp &converter, const QString &programFolder, const QStringList &boxes);
} // namespace

bool selfTestRequested()
{
    // Only the exact value "1" asks for the check; any other value, or an unset variable, leaves
    // the normal start.
    return qEnvironmentVariable("MARLO_SELFTEST") == QLatin1String("1");
}

void startSelfTest(ConverterApp &converter, const QString &programFolder)
{
    converter.mainWindow().show();
    // The report follows once the window stands, from the event loop, and ends it. A
    // start-up step that failed says so in a message box, which would wait for a click:
    // its text goes into the report instead.
    QTimer::singleShot(0, &converter.mainWindow(), [&converter, programFolder] {
        QStringList boxes;
        // Only visible QMessageBox top-level windows are collected; any such box makes start-up
        // count as failed in the report.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
                boxes << box->text();
                // reject closes the box without a click, so nothing waits on the user and the
                // queued call can go on to exit.
                box->reject();
            }
        // exit ends the running event loop, and the application's exec returns the report's 0 or
        // 1.
        QCoreApplication::exit(writeReport(converter, programFolder, boxes));
    });
}

namespace
{

int writeReport(ConverterApp &converter, const QString &programFolder, const QStringList &boxes)
{
    QTextStream out(stdout);
    const Edition &edition = converter.edition();
    out << "program folder: " << programFolder << '\n';
    out << "edition: " << edition.exeFileName() << " ("
        << (edition.isFileEdition() ? "files" : "DVDs") << ")\n";

    // Cleared by any check that returns a finding. Every report call below still runs and prints,
    // so one failure does not hide the lines after it.
    bool allLoaded = true;
    const auto report = [&](const QString &name, const Finding &finding) {
        out << name << ": " << (finding.isEmpty() ? QStringLiteral("ok") : finding) << '\n';
        allLoaded = allLoaded && finding.isEmpty();
    };
    // Joins the folder and the relative name with '/', e.g. folder "dir" and name "lug.ini" give
    // "dir/lug.ini".
    const auto in = [&programFolder](const char *name) {
        return programFolder + u'/' + QLatin1String(name);
    };
    // Start-up fails when the converter says so or when any message box was open. The box texts
    // are joined with " / ", so boxes A and B read "failed: A / B".
    report(QStringLiteral("start-up"),
           converter.startupDone() && boxes.isEmpty()
               ? Finding()
               : QStringLiteral("failed: ") + boxes.join(QStringLiteral(" / ")));
    report(QStringLiteral("register.dat"), executable(in("register.dat")));
    report(QStringLiteral("join.dll"), executable(in("join.dll")));
    report(QStringLiteral("register-probe.so"), readableText(in("register-probe.so")));
    report(QStringLiteral("profiles.pop"), profileList(in("profiles.pop")));
    report(QStringLiteral("lug.ini"), readableText(in("lug.ini")));
    report(QStringLiteral("language.info"), readableText(in("language.info")));
    report(QStringLiteral("Skin.ini"), readableText(in("Skin.ini")));
    report(QStringLiteral("skn.skn"), skinFile(in("skn.skn")));
    report(QStringLiteral("help/index.html"), readableText(in("help/index.html")));
    report(QStringLiteral("images/marlo.png"), picture(in("images/marlo.png")));
    // The title picture's name comes from the edition's executable base name, e.g. base name abc
    // gives images/main/abc.bmp.
    const QString title =
        QStringLiteral("images/main/") + edition.exeBaseName() + QStringLiteral(".bmp");
    report(title, picture(programFolder + u'/' + title));
    out.flush();
    // 0 only when every line above said ok.
    return allLoaded ? 0 : 1;
}

} // namespace
