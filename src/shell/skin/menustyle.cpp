/*
 * Draws Qt menus in a fixed flat look on top of the Fusion style, which handles every element not
 * overridden here. Colours are stored as integers with blue in the high byte and red in the low
 * byte, and colorFromBgr turns them into QColor. Each menu item's text may hold a label and a
 * shortcut separated by a tab. sizeFromContents and drawControl split it the same way, so the
 * measured width matches what is drawn. Items have a fixed height, a left image bar for icons and
 * check marks, and a separate fixed height for separators.
 */
#include "shell/skin/menustyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace skin
{

QColor colorFromBgr(int value)
{
    // Low byte is red, next is green, third is blue. Example: 0x00FF8000 gives red 0x00, green
    // 0x80, blue 0xFF.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

MenuStyle::MenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                  const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // Separators keep the width they were offered and use their own fixed height.
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return QSize(size.width(), kSeparatorHeight);
    QString text = item->text;
    QString shortcut;
    if (const int tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
        shortcut = text.mid(tab + 1);
        text.truncate(tab);
    }
    const QFontMetrics fm(item->font);
    // Width is the image bar, 8 pixels, the label's width without '&' markers, and 24 pixels.
    // Example: a 60-pixel label with a 40-pixel shortcut gives kImageBar + 8 + 60 + 24 + 40 + 24 =
    // kImageBar + 156.
    int width = kImageBar + 8 + fm.horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + 24;
    if (!shortcut.isEmpty())
        width += fm.horizontalAdvance(shortcut) + 24;
    // Never narrower than 120 pixels; the height ignores the font and is always kItemHeight.
    return QSize(std::max(width, 120), kItemHeight);
}

void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                              QPainter *painter, const QWidget *widget) const
{
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        painter->save();
        painter->fillRect(option->rect, colorFromBgr(kMenuColor));
        painter->setPen(Qt::black);
        // The 1-pixel black border matches PM_MenuPanelWidth below, so items are laid out inside
        // it.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                           const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return 1;
    // A 1-pixel margin on each side keeps items from covering the border.
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 1;
    case PM_SmallIconSize:
        return 16;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    const QRect r = item->rect;
    // The background is filled first, so a disabled or unselected item covers whatever Fusion
    // would have drawn.
    painter->fillRect(r, colorFromBgr(kMenuColor));
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->setPen(colorFromBgr(kSeparatorColor));
        const int y = r.top() + r.height() / 2;
        // The separator line starts after the image bar, leaving the bar's column unbroken.
        painter->drawLine(r.left() + kImageBar + 2, y, r.right() - 2, y);
        painter->restore();
        return;
    }
    const bool enabled = item->state & State_Enabled;
    // Disabled items never show the highlight, even when the mouse is over them.
    const bool selected = enabled && (item->state & State_Selected);
    if (selected) {
        painter->fillRect(r, colorFromBgr(kSelectedColor));
        painter->setPen(colorFromBgr(kSelectedColor));
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (!item->icon.isNull()) {
        const QPixmap icon = item->icon.pixmap(QSize(16, 16), painter->device()->devicePixelRatioF(),
                                               enabled ? QIcon::Normal : QIcon::Disabled);
        // The 16-pixel icon is centred both ways in the image bar.
        painter->drawPixmap(r.left() + (kImageBar - 16) / 2, r.top() + (r.height() - 16) / 2, icon);
    }
    QString text = item->text;
    QString shortcut;
    if (const int tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
        shortcut = text.mid(tab + 1);
        text.truncate(tab);
    }
    // White text on the highlight, black when enabled, grey when disabled.
    painter->setPen(selected ? Qt::white : enabled ? Qt::black : QColor(0x8c, 0x8c, 0x8c));
    painter->setFont(item->font);
    // The chosen one of a group, in the image bar; a submenu's arrow at the right.
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked &&
        item->icon.isNull())
        painter->drawText(QRect(r.left(), r.top(), kImageBar, r.height()), Qt::AlignCenter,
                          QStringLiteral("\u2713"));
    // The arrow sits 8 pixels in from the right edge; a shortcut on the same item would share that
    // edge.
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        painter->drawText(r.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight,
                          QStringLiteral("\u203a"));
    const QRect textRect = r.adjusted(kImageBar + 6, 0, -8, 0);
    // TextShowMnemonic turns "&File" into an underlined F; the shortcut is drawn plain and
    // right-aligned in the same rectangle.
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text);
    if (!shortcut.isEmpty())
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, shortcut);
    painter->restore();
}

} // namespace skin
