#pragma once

#include <QString>

class FacePainter;

// The program's icons for the desktop's icon theme: one PNG for each size the
// hicolor theme keeps application icons at and one SVG, so menus and launchers
// show the program's own mark at any size.
class AppIconRenderer
{
public:
    // `hicolorDir` is the theme's root: the icons go to <size>x<size>/apps/ and
    // scalable/apps/ below it.
    AppIconRenderer(const FacePainter &faces, QString hicolorDir);

    // Draws the icon `name` with the Breeze icon `mark` on it.
    bool render(const QString &name, const QString &mark, QString *error) const;

private:
    bool writePng(const QString &name, const QString &mark, int size, QString *error) const;
    bool writeSvg(const QString &name, const QString &mark, QString *error) const;

    const FacePainter &m_faces;
    QString m_hicolorDir;
};
