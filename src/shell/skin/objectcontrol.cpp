/*
 * Places a mouse-transparent widget over a skin object. The widget holds keyboard focus for the
 * object, turns keys into activate() or moveSlider() calls on the SkinnedWindow, and gives the
 * object a voice in Qt accessibility. takesFocus decides which objects join the Tab order, and
 * isTold decides which are reported to assistive technology. Both exclude any object whose role is
 * "none". The accessible interface keeps no copy of the object: each query reads the object's
 * current text, position and rectangle. Sliders and bars are presented as percentages from 0 to
 * 100, whatever the slider range.
 */
#include "shell/skin/objectcontrol.h"

#include "shell/skin/skinengine.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <optional>

namespace skin
{

namespace
{

bool isControlRegion(const ObjectDef &d)
{
    // Only regions whose role is button or popup behave as controls.
    return d.kind == ObjectKind::Region &&
           (d.role == QLatin1String("button") || d.role == QLatin1String("popup"));
}

} // namespace

ObjectControl::ObjectControl(SkinnedWindow &window, SkinObject &object, QWidget *parent)
    : QWidget(parent), m_window(window), m_object(object)
{
    // The "skin_" prefix keeps these widgets' object names apart from others in the window.
    setObjectName(QStringLiteral("skin_") + object.name());
    // The skin handles the pointer; this widget only holds the focus and the object's word.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The focus policy is fixed at construction from the object's definition.
    setFocusPolicy(takesFocus(object) ? Qt::TabFocus : Qt::NoFocus);
}

bool ObjectControl::takesFocus(const SkinObject &object)
{
    const ObjectDef &d = object.definition();
    if (d.role == QLatin1String("none"))
        return false;
    // Text, bars, panels and images never take focus, though some of them are still reported by
    // isTold.
    return d.kind == ObjectKind::Button || d.kind == ObjectKind::Slider || isControlRegion(d);
}

bool ObjectControl::isTold(const SkinObject &object, bool hasChildren)
{
    const ObjectDef &d = object.definition();
    if (d.role == QLatin1String("none"))
        return false;
    switch (d.kind) {
    case ObjectKind::Button:
    case ObjectKind::Slider:
    case ObjectKind::Text:
        return true;
    case ObjectKind::Region:
        return isControlRegion(d);
    case ObjectKind::Bar:
        return d.role == QLatin1String("progress");
    case ObjectKind::Panel:
        // A panel is reported only when it has child objects.
        return hasChildren; // the information panel; a plain backdrop is not
    case ObjectKind::Image:
        return false;
    }
    return false;
}

void ObjectControl::paintEvent(QPaintEvent *)
{
    // Nothing is painted unless focus came from the keyboard; the widget is otherwise invisible.
    if (!hasFocus() || !m_keyboardFocus)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x24, 0x58, 0xd6), 2));
    p.setBrush(Qt::NoBrush);
    // The ring lies just outside the object, so it shows on an accent-coloured button too.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
}

void ObjectControl::keyPressEvent(QKeyEvent *event)
{
    const ObjectDef &d = m_object.definition();
    if (d.kind == ObjectKind::Slider) {
        const int position = m_object.position();
        // One arrow step is a hundredth of the slider range, and a page is a tenth.
        const int step = SkinSliderFacet::kMax / 100, page = SkinSliderFacet::kMax / 10;
        std::optional<int> to;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            // Left and Down both decrease the value, and Right and Up increase it.
            to = position - step;
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            to = position + step;
            break;
        case Qt::Key_PageDown:
            to = position - page;
            break;
        case Qt::Key_PageUp:
            to = position + page;
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = SkinSliderFacet::kMax;
            break;
        default:
            break;
        }
        if (to) {
            // The target is clamped, so Left at position 0 stays at 0. The key is accepted even
            // when disabled, so it does not move focus or reach the parent.
            if (isEnabled())
                m_window.moveSlider(m_object, std::clamp(*to, 0, int(SkinSliderFacet::kMax)));
            return event->accept();
        }
    } else if (takesFocus(m_object)) {
        // Enter presses the focused control; so does Space where the preview's shortcut
        // does not keep it (the window's key filter takes Space while it listens).
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Space) {
            // Unlike ImageButton, Space activates here as well. Auto-repeats are ignored, so one
            // press activates once.
            if (!event->isAutoRepeat())
                m_window.activate(m_object);
            return event->accept();
        }
    }
    QWidget::keyPressEvent(event);
}

void ObjectControl::focusInEvent(QFocusEvent *event)
{
    // OtherFocusReason also counts, so focus set by the program shows the ring; mouse focus cannot
    // occur on this mouse-transparent widget.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason ||
                      event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason ||
                      event->reason() == Qt::OtherFocusReason;
    // Repaints so the ring appears or disappears immediately.
    update();
    QWidget::focusInEvent(event);
}

void ObjectControl::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

namespace
{

// Each '&' is removed and the loop then steps past the character that slid into its place. So
// "Save && &Quit" reads "Save & Quit".
QString withoutMnemonic(QString text)
{
    // "&File" reads "File"; "&&" is a written ampersand.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('&'))
            text.remove(i, 1);
    return text;
}

QAccessible::Role roleOf(const SkinObject &o)
{
    const ObjectDef &d = o.definition();
    switch (d.kind) {
    case ObjectKind::Button:
    case ObjectKind::Region:
        // Popup buttons and regions are announced as menu buttons.
        return d.role == QLatin1String("popup") ? QAccessible::ButtonMenu : QAccessible::Button;
    case ObjectKind::Slider:
        return QAccessible::Slider;
    case ObjectKind::Bar:
        return QAccessible::ProgressBar;
    case ObjectKind::Panel:
        return QAccessible::Grouping;
    case ObjectKind::Text:
    case ObjectKind::Image:
        break;
    }
    // Text, images, and any kind not listed above are announced as static text.
    return QAccessible::StaticText;
}

// What a screen reader is told of a skin object, read from the object as it is now.
class ObjectControlAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ObjectControlAccessible(ObjectControl *control)
        : QAccessibleWidget(control, roleOf(control->object()))
    {
    }

    ObjectControl *control() const { return static_cast<ObjectControl *>(object()); }
    const SkinObject &skinObject() const { return control()->object(); }

    QString text(QAccessible::Text t) const override
    {
        const SkinObject &o = skinObject();
        switch (t) {
        case QAccessible::Name:
            if (!o.accessibleName().isEmpty())
                return o.accessibleName();
            // Falls back to the object's text without mnemonic markers when no accessible name is
            // set.
            return withoutMnemonic(o.text());
        case QAccessible::Description:
            return o.accessibleDescription();
        case QAccessible::Value:
            // Reports the linked object's text, except for bars, whose value is always a
            // percentage.
            if (const SkinObject *v = valueObject())
                if (o.definition().kind != ObjectKind::Bar)
                    return v->text();
            if (isRanged())
                return QString::number(qRound(currentValue().toDouble())) + QLatin1Char('%');
            return {};
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (skinObject().definition().role == QLatin1String("popup"))
            s.hasPopup = true;
        // Static text and progress bars are read-only.
        if (role() == QAccessible::StaticText || role() == QAccessible::ProgressBar)
            s.readOnly = true;
        return s;
    }

    QStringList actionNames() const override
    {
        // Objects that take no focus expose no actions at all.
        if (!ObjectControl::takesFocus(skinObject()))
            return {};
        if (skinObject().definition().kind == ObjectKind::Slider)
            return {increaseAction(), decreaseAction(), setFocusAction()};
        return {pressAction(), setFocusAction()};
    }

    void doAction(const QString &name) override
    {
        if (!control()->isEnabled())
            return;
        SkinnedWindow &w = control()->skinnedWindow();
        SkinObject &o = control()->object();
        // Increase and decrease move one hundredth of the range, clamped to its ends.
        const int step = SkinSliderFacet::kMax / 100;
        if (name == pressAction() && o.definition().kind != ObjectKind::Slider)
            w.activate(o);
        else if (name == increaseAction() && o.definition().kind == ObjectKind::Slider)
            w.moveSlider(o, std::min(o.position() + step, int(SkinSliderFacet::kMax)));
        else if (name == decreaseAction() && o.definition().kind == ObjectKind::Slider)
            w.moveSlider(o, std::max(o.position() - step, 0));
        else
            QAccessibleWidget::doAction(name);
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The value interface is offered only for sliders and bars.
        if (t == QAccessible::ValueInterface && isRanged())
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Sliders and progress bars as percentages.
    QVariant currentValue() const override
    {
        const SkinObject &o = skinObject();
        // The position is scaled to 0–100 regardless of kMax.
        if (o.definition().kind == ObjectKind::Slider)
            return o.position() * 100.0 / SkinSliderFacet::kMax;
        const SkinObject *track = valueObject();
        // A missing track, or one with no width, reads 0 rather than dividing by zero.
        if (!track || track->rect().width() <= 0)
            return 0.0;
        // A bar's value is its own width over its track's width. Example: 30 pixels on a 120-pixel
        // track gives 25; it is clamped to 0–100.
        return std::clamp(o.rect().width() * 100.0 / track->rect().width(), 0.0, 100.0);
    }
    void setCurrentValue(const QVariant &value) override
    {
        SkinObject &o = control()->object();
        if (o.definition().kind != ObjectKind::Slider || !control()->isEnabled())
            return;
        const double percent = std::clamp(value.toDouble(), 0.0, 100.0);
        // The requested percentage is clamped and scaled back to a position. Only enabled sliders
        // accept it.
        control()->skinnedWindow().moveSlider(o, qRound(percent * SkinSliderFacet::kMax / 100));
    }
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 1.0; }

private:
    bool isRanged() const
    {
        const ObjectDef &d = skinObject().definition();
        return d.kind == ObjectKind::Slider || d.kind == ObjectKind::Bar;
    }
    const SkinObject *valueObject() const
    {
        const QString &name = skinObject().definition().value;
        // The definition's value field names the linked object; an empty name means there is none.
        return name.isEmpty() ? nullptr : control()->skinnedWindow().FindObject(name);
    }
};

} // namespace

QAccessibleInterface *objectControlAccessible(const QString &className, QObject *object)
{
    // Other classes return null so that Qt keeps searching other factories.
    if (className == QLatin1String("skin::ObjectControl") && object && object->isWidgetType())
        return new ObjectControlAccessible(static_cast<ObjectControl *>(object));
    return nullptr;
}

} // namespace skin
