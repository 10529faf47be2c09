// The window on a scaled screen (QT_SCALE_FACTOR 1.25, 1.5, 2; one run per factor): the
// art is drawn from its double-size pictures, so the window's own rendering of the toolbar's
// pictures is sharper than the same window drawn at 1x and enlarged (by 13 to 23 per cent
// here; drawn from the 1x pictures the two are the same), and every caption fits its control.
#include "app/converterapp.h"
#include "shell/skin/imagebutton.h"
#include "shell/skin/skinengine.h"
#include "shell/widgets/mainwindow.h"

#include "support/testenv.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{

// How much the picture changes from one pixel to the next, on average: edges drawn at the
// screen's resolution change sharply, an enlarged 1x picture in soft steps.
double edgeEnergy(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 1; x < grey.width(); ++x, ++count)
            sum += std::abs(int(line[x]) - int(line[x - 1]));
    }
    return count ? sum / double(count) : 0;
}

} // namespace

TEST(HiDpi, TheArtIsDrawnSharpAndNoCaptionIsClipped)
{
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    ASSERT_GT(factor, 1.0) << "run with QT_SCALE_FACTOR above 1";
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), factor);
    QTemporaryDir config;
    ConverterApp app(QStringLiteral("marlo-video-converter"), testenv::programDir(), config.path());
    MainWindow &w = app.mainWindow();
    w.show();
    QApplication::processEvents();

    // The toolbar buttons' pictures (above their captions), as the screen shows them and
    // as a 1x window enlarged.
    double sharp = 0, soft = 0;
    int pictures = 0;
    for (const char *name : {"bt_dvdopen", "bt_ifo", "bt_remove", "bt_clear", "bt_set"}) {
        skin::ImageButton *b = w.button(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        const QRect picture(b->geometry().topLeft(), QSize(b->width(), b->height() - 20));
        const QImage native = w.grab(picture).toImage();
        ASSERT_EQ(native.width(), qRound(picture.width() * factor));
        QImage plain(picture.size(), QImage::Format_ARGB32_Premultiplied);
        plain.setDevicePixelRatio(1.0);
        plain.fill(Qt::white);
        {
            QPainter p(&plain);
            w.render(&p, QPoint(), QRegion(picture));
        }
        const QImage enlarged =
            plain.scaled(native.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        sharp += edgeEnergy(native);
        soft += edgeEnergy(enlarged);
        ++pictures;
    }
    EXPECT_GT(sharp, soft * 1.07) << "native " << sharp / pictures << ", enlarged " << soft / pictures;

    // Every image button's caption is drawn whole, in a legible size, inside the button.
    for (skin::ImageButton *b : w.findChildren<skin::ImageButton *>()) {
        if (b->text().isEmpty() || !b->isVisible())
            continue;
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(b->shownCaption(), b->text());
        EXPECT_GE(QFontInfo(b->captionFont()).pixelSize(), 10);
        EXPECT_TRUE(b->rect().contains(b->captionArea()));
        const QImage face = b->grab().toImage();
        EXPECT_EQ(face.width(), qRound(b->width() * factor));
    }
    // The skin's captions and labels that are not cut short by design fit their objects,
    // in the skin's own font.
    const QString skinFont = w.skinEngine().skin()->font;
    for (const auto &o : w.skinned()->objects()) {
        const skin::ObjectDef &d = o->definition();
        if (o->text().isEmpty() || d.elide != Qt::ElideNone || d.wrap || !w.skinned()->isShown(*o) ||
            (d.kind != skin::ObjectKind::Text && d.kind != skin::ObjectKind::Button))
            continue;
        SCOPED_TRACE(o->name().toStdString());
        QFont f(skinFont);
        f.setPixelSize(d.fontSize);
        f.setBold(d.bold);
        const QRect place = d.captionRect.isEmpty() ? o->rect() : d.captionRect;
        EXPECT_LE(QFontMetricsF(f).horizontalAdvance(o->text()), place.width())
            << o->text().toStdString();
        EXPECT_LE(QFontMetricsF(f).height(), place.height() + 2) << o->text().toStdString();
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
