/*
 * Writes a program's desktop icons into a hicolor icon theme folder. render draws one PNG for each
 * size in kIconSizes at <size>x<size>/apps/<name>.png, then one SVG at scalable/apps/<name>.svg,
 * making folders as needed. All drawing goes through FacePainter::paintAppIcon with the given
 * mark, so the PNGs and the SVG share one layout. The first failure stops the run and leaves its
 * message in *error; files already written stay.
 */
#include "appiconrenderer.h"

#include "facepainter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <array>

namespace
{

// Seven sizes, so each render call writes seven PNGs before its SVG.
constexpr std::array kIconSizes = {16, 24, 32, 48, 64, 128, 256};
// The SVG's own size: the drawing is laid out on this grid at every size.
constexpr int kSvgSize = 64;

bool makeFolderOf(const QString &file, QString *error)
{
    // mkpath also succeeds when the folder already exists, so a repeated run overwrites the icons
    // rather than failing.
    if (QDir().mkpath(QFileInfo(file).absolutePath()))
        return true;
    *error = QStringLiteral("cannot make the folder of %1").arg(file);
    return false;
}

} // namespace

AppIconRenderer::AppIconRenderer(const FacePainter &faces, QString hicolorDir)
    : m_faces(faces), m_hicolorDir(std::move(hicolorDir))
{
}

bool AppIconRenderer::render(const QString &name, const QString &mark, QString *error) const
{
    for (const int size : kIconSizes) {
        if (!writePng(name, mark, size, error))
            return false;
    }
    return writeSvg(name, mark, error);
}

bool AppIconRenderer::writePng(const QString &name, const QString &mark, int size,
                               QString *error) const
{
    // Each size is drawn anew rather than scaled, so the mark keeps its lines on
    // whole pixels.
    const QString file =
        QStringLiteral("%1/%2x%2/apps/%3.png").arg(m_hicolorDir).arg(size).arg(name);
    if (!makeFolderOf(file, error))
        return false;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter is destroyed at the end of this block, which ends the painting before the
        // image is saved.
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        m_faces.paintAppIcon(p, QSize(size, size), mark);
    }
    if (!image.save(file, "PNG")) {
        *error = QStringLiteral("cannot write %1").arg(file);
        return false;
    }
    return true;
}

bool AppIconRenderer::writeSvg(const QString &name, const QString &mark, QString *error) const
{
    const QString file = QStringLiteral("%1/scalable/apps/%2.svg").arg(m_hicolorDir, name);
    if (!makeFolderOf(file, error))
        return false;
    QSvgGenerator svg;
    svg.setFileName(file);
    // Size and view box share the 64 grid, so paintAppIcon's unit, the width divided by 64.0,
    // works out to 1.
    svg.setSize(QSize(kSvgSize, kSvgSize));
    svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
    svg.setTitle(name);
    {
        QPainter p;
        if (!p.begin(&svg)) {
            *error = QStringLiteral("cannot write %1").arg(file);
            return false;
        }
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        m_faces.paintAppIcon(p, QSize(kSvgSize, kSvgSize), mark);
    }
    // The painter ended on leaving the block above, so the file is complete here; an empty file is
    // taken as a failed write.
    if (QFileInfo(file).size() == 0) {
        *error = QStringLiteral("cannot write %1").arg(file);
        return false;
    }
    return true;
}
