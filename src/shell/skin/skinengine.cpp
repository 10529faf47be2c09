/*
 * Runs a parsed skin on screen. `SkinEngine` reads a skin file, then for each host widget creates
 * one `SkinnedWindow`, applies a form to it and forwards its signals. `SkinnedWindow` builds a
 * `SkinObject` per object in the form, loads their pictures, paints the background and shown
 * objects in list order, and hit-tests the pointer in reverse order to raise mouse, click and
 * slider signals. `SkinObject` holds the changing state of one object (rectangle, text,
 * visibility, slider position, enabled). On each change it repaints its area, asks the window to
 * re-place the `ObjectControl` widgets laid over the drawing, and tells assistive technology when
 * it is active. `OpenSkinFile` must succeed before `SkinWindow` or `SkinWindowAs` can return a
 * window.
 */
#include "shell/skin/skinengine.h"

#include "shell/skin/objectcontrol.h"
#include "shell/skin/skinpicture.h"

#include <QAccessible>

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace skin
{

// ---- SkinObject

SkinObject::SkinObject(SkinnedWindow &window, ObjectDef def)
    : m_window(window), m_def(std::move(def)), m_rect(m_def.rect), m_text(m_def.text),
      m_visible(m_def.visible)
{
}

// Repaints the union of the old and new rectangles, so the vacated area is redrawn too.
void SkinObject::setRect(const QRect &rect)
{
    if (rect == m_rect)
        return;
    const QRect old = m_rect;
    m_rect = rect;
    m_window.update(old.united(rect));
    // Re-places every control, since this object's control, or a progress bar spanning it, follows
    // its rectangle.
    m_window.followObjects();
    // A progress bar's width is its value, so a resize of a bar is announced as a value change;
    // the value itself is left for the accessible interface to read.
    if (m_control && m_def.kind == ObjectKind::Bar && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(m_control, QVariant());
        QAccessible::updateAccessibility(&event);
    }
}

void SkinObject::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // `redraw` also repaints objects whose parent is this one, because they appear and disappear
    // with it.
    redraw();
    // Visibility decides whether the control widget is shown, so the controls must follow.
    m_window.followObjects();
}

// Repaints only this object's direct children besides itself; deeper descendants are not reached
// from here.
void SkinObject::redraw()
{
    m_window.update(m_rect);
    // Objects drawn only while this one is shown change with it.
    for (const auto &o : m_window.objects())
        if (o->m_def.parent == m_def.name)
            m_window.update(o->m_rect);
}

void SkinObject::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    redraw();
    // `followObjects` hides a text's control while its text is empty, so it must run when the text
    // becomes empty or when a hidden control may now have something to read.
    if (m_control && m_def.kind == ObjectKind::Text && (m_text.isEmpty() || m_control->isHidden()))
        m_window.followObjects();
    if (!QAccessible::isActive())
        return;
    // A text's name is its text; a control whose value this is tells the new value.
    if (m_control) {
        QAccessibleEvent event(m_control, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    // Every control that names this object as its `value` gets the new text as its value.
    for (const auto &o : m_window.objects())
        if (o->m_control && o->m_def.value == m_def.name) {
            QAccessibleValueChangeEvent event(o->m_control, text);
            QAccessible::updateAccessibility(&event);
        }
}

ObjectControl *SkinObject::control() const
{
    return m_control;
}

// Stores the wording for assistive technology and, when that is active, announces both the name
// and the description as changed.
void SkinObject::setAccessibleText(const QString &name, const QString &description)
{
    m_accessibleName = name;
    m_accessibleDescription = description;
    if (m_control && QAccessible::isActive()) {
        QAccessibleEvent named(m_control, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        QAccessibleEvent described(m_control, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
}

// Positions outside 0..kMax are clamped first, so an equal position after clamping is a no-op. The
// value is announced as a percentage: half of kMax is reported as 50.
void SkinObject::setPosition(int position)
{
    position = std::clamp(position, 0, kMax);
    if (position == m_position)
        return;
    m_position = position;
    redraw();
    if (m_control && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(m_control, m_position * 100.0 / kMax);
        QAccessible::updateAccessibility(&event);
    }
}

void SkinObject::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    redraw();
    // The control widget is disabled with the object, so Qt stops giving it the keyboard focus.
    if (m_control)
        m_control->setEnabled(enabled);
}

// ---- SkinnedWindow

SkinnedWindow::SkinnedWindow(QWidget *window, const SkinDef &skin, const QString &folder)
    : QWidget(window), m_folder(folder), m_font(skin.font)
{
    setObjectName(QStringLiteral("Skin1"));
    // Mouse tracking delivers moves without a pressed button, which hover faces need.
    setMouseTracking(true);
    // `paintEvent` always covers its region, with the background picture or a plain fill, so Qt
    // need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A function-local static runs once per process, so the accessibility factory is installed
    // once however many windows are made.
    static const bool accessible = (QAccessible::installFactory(&objectControlAccessible), true);
    Q_UNUSED(accessible);
}

SkinnedWindow::~SkinnedWindow()
{
    // The controls are the window's children and outlive this surface otherwise.
    for (const auto &o : m_objects)
        delete o->m_control;
}

void SkinnedWindow::applyForm(const FormDef &form)
{
    // Applying the form already shown does nothing; the empty check makes the first call build
    // whatever the form's name.
    if (!m_objects.empty() && form.name == m_form.name)
        return;
    // Hover and pressed point into objects about to be destroyed, so they are cleared first.
    m_hover = m_pressed = nullptr;
    m_form = form;
    // Controls are owned by other widgets, not by the objects, so they are deleted before the
    // objects that they refer to go away.
    for (const auto &o : m_objects)
        delete o->m_control;
    m_objects.clear();
    for (const ObjectDef &d : m_form.objects)
        m_objects.push_back(std::make_unique<SkinObject>(*this, d));
    loadPictures();
    // The surface is placed before the controls are made, because `followObjects` positions them
    // by this widget's `pos()`.
    setGeometry(QRect(QPoint(0, 0), m_form.size));
    // The surface stays below its sibling control widgets, which are laid over it.
    lower();
    makeControls();
    QWidget::update();
}

void SkinnedWindow::makeControls()
{
    for (const auto &o : m_objects) {
        // Checks the whole list for objects naming this one as parent; `isTold` needs it to decide
        // on panels.
        const bool hasChildren =
            std::any_of(m_objects.begin(), m_objects.end(),
                        [&o](const auto &child) { return child->m_def.parent == o->m_def.name; });
        if (!ObjectControl::isTold(*o, hasChildren))
            continue;
        // Texts of the information panel are read as the panel's children.
        QWidget *parent = parentWidget();
        // A control goes inside its panel's control only if that control already exists, which
        // holds when the panel comes earlier in the form's list than its texts.
        if (const SkinObject *panel = o->m_def.parent.isEmpty() ? nullptr : FindObject(o->m_def.parent))
            if (panel->m_control)
                parent = panel->m_control;
        o->m_control = new ObjectControl(*this, *o, parent);
        o->m_control->setEnabled(o->m_enabled);
    }
    // New controls are created without geometry or visibility; this places and shows them.
    followObjects();
}

void SkinnedWindow::followObjects()
{
    for (const auto &o : m_objects) {
        ObjectControl *c = o->m_control;
        if (!c)
            continue;
        QRect r = o->m_rect;
        // A progress bar spans its track; its width is its value.
        if (o->m_def.kind == ObjectKind::Bar)
            if (const SkinObject *track = FindObject(o->m_def.value))
                r = track->m_rect;
        // Controls are siblings of this surface in its parent's coordinates, so object rectangles
        // are shifted by the surface's position.
        r.translate(pos());
        // A control's focus ring goes round the object, a little outside it.
        if (c->focusPolicy() != Qt::NoFocus && !r.isEmpty())
            r.adjust(-3, -3, 3, 3);
        // Inside the information panel's control: relative to it (placed before its texts).
        if (auto *panel = qobject_cast<ObjectControl *>(c->parentWidget()))
            r.translate(-panel->geometry().topLeft());
        c->setGeometry(r);
        // An empty text (a time not known yet) is nothing to read.
        const bool shown = isShown(*o) && !r.isEmpty() &&
                           (o->m_def.kind != ObjectKind::Text || !o->m_text.isEmpty());
        // Visibility is changed only on a real change, and a newly shown control is raised so it
        // stays above the surface.
        if (shown != !c->isHidden()) {
            c->setVisible(shown);
            if (shown)
                c->raise();
        }
    }
}

void SkinnedWindow::loadPictures()
{
    // The background path is taken below the skin's folder; a missing picture leaves a null
    // pixmap, which `paintEvent` replaces with a fill.
    m_background = loadPicture(m_folder + QLatin1Char('/') + m_form.background);
    const QString faces = m_folder + QStringLiteral("/skin/") + m_form.name + QLatin1Char('/');
    // Each face set comes from files named after the object in the form's own folder; missing
    // faces stay null and the painter falls back to the normal face.
    for (const auto &o : m_objects) {
        if (o->m_def.hasFace) {
            const QString base = faces + o->m_def.name;
            o->m_normal = loadPicture(base + QStringLiteral(".png"));
            o->m_over = loadPicture(base + QStringLiteral("on.png"));
            o->m_down = loadPicture(base + QStringLiteral("down.png"));
            o->m_disabled = loadPicture(base + QStringLiteral("D.png"));
        }
        if (!o->m_def.picture.isEmpty())
            o->m_picture = loadPicture(m_folder + QLatin1Char('/') + o->m_def.picture);
    }
}

// First match by name; names are unique within a parsed form.
SkinObject *SkinnedWindow::FindObject(const QString &name) const
{
    for (const auto &o : m_objects)
        if (o->name() == name)
            return o.get();
    return nullptr;
}

bool SkinnedWindow::isShown(const SkinObject &object) const
{
    // A parent chain cannot loop for long: the file holds a few dozen objects.
    const SkinObject *o = &object;
    // The walk takes at most one step more than the object count, so it ends even if parents name
    // each other; an object is shown only if it and every ancestor reached are visible.
    for (size_t depth = 0; o && depth <= m_objects.size(); ++depth) {
        if (!o->m_visible)
            return false;
        o = o->m_def.parent.isEmpty() ? nullptr : FindObject(o->m_def.parent);
    }
    return true;
}

// Searches from the end because later objects are painted over earlier ones; empty and hidden
// objects never take the pointer.
SkinObject *SkinnedWindow::objectAt(const QPoint &pos) const
{
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        SkinObject *o = it->get();
        if (!o->m_rect.isEmpty() && o->m_rect.contains(pos) && isShown(*o))
            return o;
    }
    return nullptr;
}

namespace
{

// The radius is cut to half the shorter side, so a 40×10 rectangle asked for radius 8 gets 5, a
// full pill shape.
QPainterPath rounded(const QRectF &r, qreal radius)
{
    QPainterPath path;
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    path.addRoundedRect(r, radius, radius);
    return path;
}

} // namespace

void SkinnedWindow::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Drawing is limited to the region Qt asked for, so partial updates leave the rest untouched.
    p.setClipRegion(event->region());
    if (!m_background.isNull())
        p.drawPixmap(0, 0, m_background);
    else
        p.fillRect(rect(), QColor(0xf3, 0xf4, 0xf6));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto &o : m_objects)
        if (isShown(*o) && event->region().intersects(o->m_rect.adjusted(-1, -1, 1, 1)))
            paintObject(p, *o);
}

void SkinnedWindow::paintObject(QPainter &p, const SkinObject &o) const
{
    const ObjectDef &d = o.m_def;
    const QRect r = o.m_rect;
    QFont font(m_font);
    font.setPixelSize(d.fontSize);
    font.setBold(d.bold);
    // Wrapped text ignores `elide`; only single-line text is elided, to the width of its area.
    const auto drawText = [&](const QRect &area, const QString &text, Qt::Alignment align,
                              const QColor &color) {
        if (text.isEmpty() || area.isEmpty())
            return;
        p.setFont(font);
        p.setPen(color);
        if (d.wrap) {
            p.drawText(area, int(align) | Qt::TextWordWrap, text);
            return;
        }
        const QString shown = d.elide == Qt::ElideNone
                                  ? text
                                  : QFontMetrics(font).elidedText(text, d.elide, area.width());
        p.drawText(area, int(align) | Qt::TextSingleLine, shown);
    };

    switch (d.kind) {
    case ObjectKind::Region:
        return;
    case ObjectKind::Panel:
    case ObjectKind::Bar: {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        // With a border, the outline is inset half a pixel so a 1-pixel pen lands on whole pixels
        // inside the rectangle.
        const QRectF area = d.border.isValid() ? QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(r);
        p.setPen(d.border.isValid() ? QPen(d.border, 1) : QPen(Qt::NoPen));
        p.setBrush(d.fill.isValid() ? QBrush(d.fill) : QBrush(Qt::NoBrush));
        p.drawPath(rounded(area, d.radius));
        return;
    }
    case ObjectKind::Slider: {
        const qreal cy = r.center().y() + 0.5;
        // The thumb's radius is half the height, up to 7. For a 100×20 slider at x 0 the track
        // runs from 7 to 93, and position kMax/2 puts the thumb at 50.
        const qreal thumb = std::min(r.height(), 14) / 2.0;
        const qreal left = r.left() + thumb, right = r.right() + 1 - thumb;
        const qreal x = left + (right - left) * o.m_position / SkinSliderFacet::kMax;
        p.setPen(Qt::NoPen);
        p.setBrush(d.track.isValid() ? d.track : QColor(0xdd, 0xe1, 0xe7));
        p.drawPath(rounded(QRectF(left, cy - 2, right - left, 4), 2));
        p.setBrush(d.fill.isValid() ? d.fill : QColor(0x24, 0x58, 0xd6));
        p.drawPath(rounded(QRectF(left, cy - 2, x - left, 4), 2));
        p.setPen(QPen(d.fill.isValid() ? d.fill : QColor(0x24, 0x58, 0xd6), 1.5));
        p.setBrush(d.thumb.isValid() ? d.thumb : Qt::white);
        p.drawEllipse(QPointF(x, cy), thumb - 1, thumb - 1);
        return;
    }
    case ObjectKind::Text:
        drawText(r, o.m_text, d.align, d.color);
        return;
    case ObjectKind::Image:
        if (!o.m_picture.isNull())
            p.drawPixmap(r, o.m_picture);
        return;
    case ObjectKind::Button: {
        const bool over = m_hover == &o;
        const bool down = over && m_pressed == &o;
        // Disabled beats pressed, pressed beats hover, and any face that failed to load falls back
        // to the normal one.
        const QPixmap *picture = !o.m_enabled ? &o.m_disabled
                                 : down       ? &o.m_down
                                 : over       ? &o.m_over
                                              : &o.m_normal;
        if (picture->isNull())
            picture = &o.m_normal;
        if (!picture->isNull())
            p.drawPixmap(r, *picture);
        // A caption rectangle is relative to the object; without one the caption is centred on the
        // whole button.
        const QRect caption = d.captionRect.isEmpty() ? r : d.captionRect.translated(r.topLeft());
        QColor color = d.color;
        // A disabled button's caption is drawn at 45% opacity over its disabled face.
        if (!o.m_enabled)
            color.setAlphaF(0.45f);
        drawText(caption, o.m_text, d.captionRect.isEmpty() ? Qt::AlignCenter : d.align, color);
        return;
    }
    }
}

void SkinnedWindow::setHover(SkinObject *o)
{
    if (o == m_hover)
        return;
    // Only buttons have a hover face, so only their old and new areas are repainted.
    if (m_hover && m_hover->m_def.kind == ObjectKind::Button)
        update(m_hover->m_rect);
    m_hover = o;
    if (m_hover && m_hover->m_def.kind == ObjectKind::Button)
        update(m_hover->m_rect);
}

void SkinnedWindow::trackSlider(SkinObject &o, int x)
{
    const QRect r = o.m_rect;
    const int thumb = std::min(r.height(), 14) / 2;
    const int span = std::max(1, r.width() - 2 * thumb);
    const int position =
        std::clamp(int((qint64(x - r.left() - thumb) * SkinSliderFacet::kMax + span / 2) / span), 0,
                   SkinSliderFacet::kMax);
    o.setPosition(position);
    emit OnScrollTrack(&o, position);
}

void SkinnedWindow::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    SkinObject *o = objectAt(pos);
    // Every button on any shown object is reported, before the drag and left-button rules below.
    if (o)
        emit OnMouseDown(o, event->button(), pos.x(), pos.y());
    if (event->button() != Qt::LeftButton)
        return;
    const bool active = o && (o->m_def.kind == ObjectKind::Button ||
                              o->m_def.kind == ObjectKind::Slider);
    // Outside buttons and sliders, a left press in the form's drag area starts moving the window
    // and nothing else.
    if (!active && m_form.dragArea.contains(pos)) {
        m_drag.press(this, *event);
        return;
    }
    // Any object, or none, becomes the pressed one, so release can tell whether press and release
    // hit the same object.
    m_pressed = o;
    if (o && o->m_def.kind == ObjectKind::Button)
        update(o->m_rect);
    if (o && o->m_def.kind == ObjectKind::Slider && o->m_enabled)
        trackSlider(*o, pos.x());
}

void SkinnedWindow::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // While the window is being dragged, moves go to the drag only.
    if (m_drag.move(this, *event))
        return;
    // A pressed slider keeps the pointer even outside its rectangle, and hover is not updated
    // while it is held.
    if (m_pressed && m_pressed->m_def.kind == ObjectKind::Slider) {
        trackSlider(*m_pressed, pos.x());
        emit OnMouseMove(m_pressed, pos.x(), pos.y());
        return;
    }
    SkinObject *o = objectAt(pos);
    setHover(o);
    if (o)
        emit OnMouseMove(o, pos.x(), pos.y());
}

void SkinnedWindow::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The release that ends a drag is not reported as a mouse-up or a click.
    if (m_drag.release())
        return;
    SkinObject *pressed = m_pressed;
    m_pressed = nullptr;
    SkinObject *o = objectAt(pos);
    // A slider's release goes to the slider even if the pointer has left it; otherwise to whatever
    // lies under the pointer.
    SkinObject *source = pressed && pressed->m_def.kind == ObjectKind::Slider ? pressed : o;
    if (source)
        emit OnMouseUp(source, event->button(), pos.x(), pos.y());
    if (pressed && pressed->m_def.kind == ObjectKind::Button)
        update(pressed->m_rect);
    // A click needs the left button, press and release on the same object, and that object
    // enabled.
    if (event->button() != Qt::LeftButton || !pressed || pressed != o || !o->m_enabled)
        return;
    activate(*o);
}

void SkinnedWindow::activate(SkinObject &object)
{
    // Both the mouse path and any other caller pass through this check, so hidden or disabled
    // objects never click.
    if (!object.m_enabled || !isShown(object))
        return;
    if (object.m_def.frame == QLatin1String("minimize")) {
        // Hover is cleared first so the button is not left in its hover face while the window is
        // minimized.
        setHover(nullptr);
        window()->showMinimized();
        return;
    }
    emit OnClick(&object);
}

// Moves a slider as a complete drag would: the new position, then a scroll report, then a release
// at the slider's centre with no button. Handlers see the same sequence as with the mouse.
void SkinnedWindow::moveSlider(SkinObject &object, int position)
{
    if (!object.m_enabled || object.m_def.kind != ObjectKind::Slider)
        return;
    object.setPosition(position);
    emit OnScrollTrack(&object, object.m_position);
    const QPoint centre = object.m_rect.center();
    emit OnMouseUp(&object, Qt::NoButton, centre.x(), centre.y());
}

void SkinnedWindow::leaveEvent(QEvent *event)
{
    setHover(nullptr);
    QWidget::leaveEvent(event);
}

// ---- SkinEngine

SkinEngine::SkinEngine(QObject *parent) : QObject(parent) {}

bool SkinEngine::OpenSkinFile(const QString &path)
{
    // The previous error is cleared, and a failed read replaces any skin open before with nothing.
    m_error.clear();
    m_skin = readSkinFile(path, &m_error);
    // The folder is kept even on failure; pictures are looked up below it.
    m_folder = QFileInfo(path).absolutePath();
    return m_skin.has_value();
}

SkinnedWindow *SkinEngine::SkinWindow(QWidget *window)
{
    if (!m_skin) {
        m_error = QStringLiteral("no skin is open");
        return nullptr;
    }
    // Uses the skin's default form, which the parser guarantees exists.
    return SkinWindowAs(window, m_skin->defaultForm);
}

SkinnedWindow *SkinEngine::SkinWindowAs(QWidget *window, const QString &formName)
{
    if (!window)
        return nullptr;
    if (!m_skin) {
        m_error = QStringLiteral("no skin is open");
        return nullptr;
    }
    const FormDef *form = m_skin->form(formName);
    if (!form) {
        m_error = QStringLiteral("the skin has no form \"%1\"").arg(formName);
        return nullptr;
    }
    // A host widget gets at most one skinned surface; a second call reuses it and only changes its
    // form.
    SkinnedWindow *skinned = SkinnedWindowOf(window);
    if (!skinned) {
        skinned = new SkinnedWindow(window, *m_skin, m_folder);
        // The connections are made once, when the surface is created, so reused surfaces do not
        // repeat their signals.
        connect(skinned, &SkinnedWindow::OnClick, this, &SkinEngine::OnClick);
        connect(skinned, &SkinnedWindow::OnMouseDown, this, &SkinEngine::OnMouseDown);
        connect(skinned, &SkinnedWindow::OnMouseMove, this, &SkinEngine::OnMouseMove);
        connect(skinned, &SkinnedWindow::OnMouseUp, this, &SkinEngine::OnMouseUp);
        connect(skinned, &SkinnedWindow::OnScrollTrack, this, &SkinEngine::OnScrollTrack);
        m_windows.emplace_back(skinned);
    }
    skinned->applyForm(*form);
    // The host widget is fixed to the form's size, since the drawing does not scale.
    window->setFixedSize(form->size);
    skinned->show();
    return skinned;
}

SkinnedWindow *SkinEngine::SkinnedWindowOf(QWidget *window) const
{
    // Destroyed surfaces leave null pointers in the list, which are skipped here and in `windows`.
    for (const QPointer<SkinnedWindow> &w : m_windows)
        if (w && w->parentWidget() == window)
            return w;
    return nullptr;
}

QList<SkinnedWindow *> SkinEngine::windows() const
{
    QList<SkinnedWindow *> all;
    for (const QPointer<SkinnedWindow> &w : m_windows)
        if (w)
            all << w;
    return all;
}

} // namespace skin
