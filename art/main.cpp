// Renders the skin's pictures at build time from skn.skn, Skin.ini and an SVG
// icon theme, so no picture has to be kept in the repository; with --app-icons,
// the program's icons for the desktop instead.

#include "appiconrenderer.h"
#include "artworkrenderer.h"
#include "facepainter.h"
#include "icontheme.h"
#include "skinsource.h"

#include <QGuiApplication>
#include <QTextStream>

namespace
{

// The DVD edition's icon carries a disc where the file edition's has the video mark.
const QString kDiscMarkIcon = QStringLiteral("media-optical");

int renderAppIcons(const QStringList &args, QTextStream &err)
{
    QString error;
    const std::optional<SkinSource> skin = readSkinSource(args[2], args[3], &error);
    IconTheme icons(args[4]);
    if (skin && icons.load(kAppMarkIcon, &error) && icons.load(kDiscMarkIcon, &error)) {
        const FacePainter faces(*skin, icons);
        const AppIconRenderer renderer(faces, args[5]);
        if (renderer.render(args[6], kAppMarkIcon, &error) &&
            renderer.render(args[7], kDiscMarkIcon, &error))
            return 0;
    }
    err << "marlo_art: " << error << '\n';
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() == 8 && args[1] == QLatin1String("--app-icons"))
        return renderAppIcons(args, err);
    if (args.size() != 5) {
        err << "usage: marlo_art <skn.skn> <Skin.ini> <output folder> <icon theme folder>\n"
               "       marlo_art --app-icons <skn.skn> <Skin.ini> <icon theme folder> "
               "<hicolor folder> <file edition icon name> <DVD edition icon name>\n";
        return 2;
    }

    QString error;
    const std::optional<SkinSource> skin = readSkinSource(args[1], args[2], &error);
    IconTheme icons(args[4]);
    if (!skin || !ArtworkRenderer(*skin, icons, args[3]).renderAll(&error)) {
        err << "marlo_art: " << error << '\n';
        return 1;
    }
    for (const QString &name : icons.multiColoured())
        err << "marlo_art: note: icon \"" << name << "\" exists only in colour; drawn as it is\n";
    return 0;
}
