#include "app/batchrun.h"
#include "app/converterapp.h"
#include "core/batchrequest.h"
#include "app/selftest.h"
#include "core/edition.h"
#include "platform/paths.h"
#include "process/childprocess.h"
#include "shell/widgets/mainwindow.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Before anything opens a file: no descriptor may take the number of a missing
    // standard stream, or a child would get it as its own.
    process::ensureStandardFds();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    BatchRequest request;
    bool batch = BatchRequest::wanted(arguments);
    if (batch) {
        request = BatchRequest::parse(arguments);
        // "--output --batch" names a folder: what the whole line says decides.
        batch = request.batch || request.help || !request.error.isEmpty();
    }
    if (batch) {
        const QString name = exeFileNameFromArgv0(QString::fromLocal8Bit(argv[0]));
        if (request.help) {
            std::fputs(BatchRequest::helpText(name).toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (!request.error.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", name.toLocal8Bit().constData(),
                         request.error.toLocal8Bit().constData());
            return BatchRun::kBadCommandLine;
        }
        // No window and no display: Qt's offscreen platform, whatever the session has.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Marlo Video Converter"));
    // Wayland desktops match the window to its menu entry by the desktop file's name
    // (the ids are those of packaging/CMakeLists.txt).
    const bool dvdEdition = exeFileNameFromArgv0(QString::fromLocal8Bit(argv[0]))
                                .contains(QLatin1String("dvd"), Qt::CaseInsensitive);
    QGuiApplication::setDesktopFileName(dvdEdition ? QStringLiteral("org.marlo.VideoConverter.Dvd")
                                                   : QStringLiteral("org.marlo.VideoConverter"));
    // A batch neither takes up nor leaves behind a kept job list.
    ConverterApp converter(QString::fromLocal8Bit(argv[0]), paths::programFolder(),
                           paths::configFolder(), batch ? QString() : paths::stateFolder());
    if (batch) {
        BatchRun run(converter, request);
        run.start();
        return app.exec();
    }
    if (selfTestRequested()) {
        startSelfTest(converter, paths::programFolder());
        return app.exec();
    }
    converter.mainWindow().show();
    // Once the window stands: the job list an unclean end left, then the paths the
    // desktop gave.
    const QStringList paths = app.arguments().mid(1);
    QTimer::singleShot(0, &converter.mainWindow(), [&converter, paths] {
        converter.takeUpKeptQueue([&converter, paths] {
            if (!paths.isEmpty())
                converter.openPaths(paths);
        });
    });
    return app.exec();
}
