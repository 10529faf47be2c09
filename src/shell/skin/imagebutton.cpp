/*
 * Paints a push button from up to four pixmaps, plus an optional text caption laid over them. The
 * caption first shrinks toward 10 pixels to fit its area, and only then is cut short. A blue ring
 * shows when focus arrives from the keyboard. The widget also reports itself to Qt accessibility,
 * as a button or as a check box depending on its switch side. The accessibility factory is
 * installed by the first button constructed. From then on Qt asks imageButtonAccessible for each
 * ImageButton's interface, and that interface reads the button live on every query.
 */
#include "shell/skin/imagebutton.h"

#include "shell/skin/skinpicture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace skin
{

ImageButton::ImageButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // The static's initialiser runs once per process, so the factory is installed a single time
    // however many buttons are made.
    static const bool accessible = (QAccessible::installFactory(&imageButtonAccessible), true);
    Q_UNUSED(accessible);
    QFont f = font();
    // The caption starts at 11 pixels; setLabelPixelSize can change this later.
    f.setPixelSize(11);
    setFont(f);
}

bool ImageButton::loadPictures(const QString &normal, const QString &over, const QString &disabled,
                               QString *missing)
{
    // All three files are checked before any is loaded. On failure, the current pictures are kept
    // and missing names the first absent path.
    for (const QString &path : {normal, over, disabled})
        if (!QFileInfo(path).isFile()) {
            if (missing)
                *missing = path;
            return false;
        }
    m_normal = loadPicture(normal);
    m_over = loadPicture(over);
    m_disabled = loadPicture(disabled);
    QString down = normal;
    // The pressed picture's name comes from the normal one: "play.bmp" gives "playdown.bmp". Any
    // other extension leaves the path unchanged, so the pressed picture becomes the normal
    // picture.
    if (down.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        down.insert(down.size() - 4, QStringLiteral("down"));
    // With no pressed file, m_down is null, and paintEvent then uses the over picture for the
    // pressed state.
    m_down = QFileInfo(down).isFile() ? loadPicture(down) : QPixmap();
    update();
    return true;
}

void ImageButton::setLabelPlace(const QRect &rect, Qt::Alignment align)
{
    m_labelRect = rect;
    m_labelAlign = align;
    update();
}

void ImageButton::setLabelPixelSize(int size)
{
    QFont f = font();
    f.setPixelSize(size);
    setFont(f);
}

QSize ImageButton::sizeHint() const
{
    // Uses the picture's device-independent size, so a high-DPI bitmap does not make the button
    // larger; 64×32 is used before any picture loads.
    if (!m_normal.isNull())
        return m_normal.deviceIndependentSize().toSize();
    return QSize(64, 32);
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A checked button draws as pressed, so a toggle keeps its down look.
    const bool down = isDown() || isChecked();
    // Priority: disabled first, then pressed (the down picture, else the over picture), then
    // hovering, then normal.
    const QPixmap *picture = !isEnabled() ? &m_disabled
                             : down       ? (m_down.isNull() ? &m_over : &m_down)
                             : m_over_    ? &m_over
                                          : &m_normal;
    // A missing state picture falls back to the normal one; with none at all, the palette's button
    // colour fills the widget.
    if (picture->isNull())
        picture = &m_normal;
    if (!picture->isNull())
        p.drawPixmap(rect(), *picture);
    else
        p.fillRect(rect(), palette().button());

    if (!text().isEmpty()) {
        QColor color = m_labelColor;
        // A disabled caption is drawn at half opacity over the disabled picture.
        if (!isEnabled())
            color.setAlphaF(0.5f);
        p.setPen(color);
        const QRect area = captionArea();
        const QFont f = captionFont();
        p.setFont(f);
        // The alignment from setLabelPlace is combined with single-line layout, so a caption never
        // wraps.
        p.drawText(area, int(m_labelAlign) | Qt::TextSingleLine, shownCaption());
    }
    // Keyboard focus is visible: a ring in the accent colour.
    if (hasFocus() && m_keyboardFocus) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x24, 0x58, 0xd6), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

QRect ImageButton::captionArea() const
{
    // An empty label rectangle means the whole button.
    return m_labelRect.isEmpty() ? rect() : m_labelRect;
}

QFont ImageButton::captionFont() const
{
    // A caption longer than its place (another language, "Continue" for "Pause") is set a
    // little smaller first, down to 10 pixels, and only then cut short.
    QFont f = font();
    const int width = captionArea().width();
    // A font set in points reports pixelSize() as -1, so the actual pixel size is taken from
    // QFontInfo.
    int size = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    // Shrinks one pixel at a time while the caption is wider than the area less one pixel.
    // Example: at 11 px a caption measures 70 against a 60-pixel area; it drops to 10 px and stops
    // there, even if still too wide.
    while (size > 10 && QFontMetricsF(f).horizontalAdvance(text()) > width - 1)
        f.setPixelSize(--size);
    return f;
}

QString ImageButton::shownCaption() const
{
    // Elision uses the already-shrunk font, so "…" appears only when 10 px still does not fit.
    return QFontMetrics(captionFont()).elidedText(text(), Qt::ElideRight, captionArea().width());
}

void ImageButton::enterEvent(QEnterEvent *event)
{
    // The hover flag only selects the over picture in paintEvent.
    m_over_ = true;
    update();
    emit entered();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent *event)
{
    m_over_ = false;
    update();
    emit left();
    QAbstractButton::leaveEvent(event);
}

void ImageButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void ImageButton::focusInEvent(QFocusEvent *event)
{
    // Mouse clicks give focus without the ring; only Tab, Backtab and shortcut focus show it.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason ||
                      event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ImageButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void ImageButton::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button (Space does too, where the window's key filter, which
    // gives Space to the preview, lets it through).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Auto-repeats are ignored, so holding Enter clicks once. The event is accepted even when
        // disabled, so it does not travel to the parent.
        if (!event->isAutoRepeat() && isEnabled())
            click();
        return event->accept();
    }
    QAbstractButton::keyPressEvent(event);
}

namespace
{

class ImageButtonAccessible : public QAccessibleWidget
{
public:
    explicit ImageButtonAccessible(ImageButton *button)
        : QAccessibleWidget(button, button->switchSide() == ImageButton::Switch::None
                                        ? QAccessible::Button
                                        : QAccessible::CheckBox)
    {
    }
    ImageButton *button() const { return static_cast<ImageButton *>(object()); }

    // The switch side may be set after Qt first asked for the interface.
    QAccessible::Role role() const override
    {
        // Recomputed on each query rather than relying on the constructor's role, which was fixed
        // at creation.
        return button()->switchSide() == ImageButton::Switch::None ? QAccessible::Button
                                                                   : QAccessible::CheckBox;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (!button()->accessibleName().isEmpty())
                return button()->accessibleName();
            QString caption = button()->text();
            // Every '&' is removed from the caption, so a mnemonic marker is not read aloud.
            return caption.remove(QLatin1Char('&'));
        }
        if (t == QAccessible::Description && !button()->accessibleDescription().isEmpty())
            return button()->accessibleDescription();
        // Falls back to the tooltip when no accessible description is set.
        if (t == QAccessible::Description)
            return button()->toolTip();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (button()->switchSide() != ImageButton::Switch::None) {
            s.checkable = true;
            // A checkable state is reported only for switch buttons, with checked meaning the On
            // side.
            s.checked = button()->switchSide() == ImageButton::Switch::On;
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (button()->switchSide() != ImageButton::Switch::None)
            names << toggleAction();
        // Press always comes first, toggle is added for switches, and the base widget's actions
        // follow.
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        // No action acts on a disabled button; press and toggle both click it.
        if (!button()->isEnabled())
            return;
        if (name == pressAction() || name == toggleAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

} // namespace

QAccessibleInterface *imageButtonAccessible(const QString &className, QObject *object)
{
    // Any other class returns null, so Qt keeps searching other factories.
    if (className == QLatin1String("skin::ImageButton") && object && object->isWidgetType())
        return new ImageButtonAccessible(static_cast<ImageButton *>(object));
    return nullptr;
}

} // namespace skin
