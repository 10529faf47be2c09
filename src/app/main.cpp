#include "app/converterapp.h"
#include "app/selftest.h"
#include "core/edition.h"
#include "platform/paths.h"
#include "process/childprocess.h"
#include "shell/widgets/mainwindow.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Before anything opens a file: no descriptor may take the number of a missing
    // standard stream, or a child would get it as its own.
    process::ensureStandardFds();
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Marlo Video Converter"));
    // Wayland desktops match the window to its menu entry by the desktop file's name
    // (the ids are those of packaging/CMakeLists.txt).
    const bool dvdEdition = exeFileNameFromArgv0(QString::fromLocal8Bit(argv[0]))
                                .contains(QLatin1String("dvd"), Qt::CaseInsensitive);
    QGuiApplication::setDesktopFileName(dvdEdition ? QStringLiteral("org.marlo.VideoConverter.Dvd")
                                                   : QStringLiteral("org.marlo.VideoConverter"));
    ConverterApp converter(QString::fromLocal8Bit(argv[0]), paths::programFolder(),
                           paths::configFolder(), paths::stateFolder());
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
