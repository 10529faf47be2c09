/*
 * Builds the format picker's widgets on the main window: a category column, one panel per name
 * from ProfilePicker::allPanels, page tiles and a backdrop, all made of PickerTile widgets. Tiles
 * turn mouse, keyboard and accessibility actions into pointed, clicked and stepped signals, which
 * PickerPanels forwards, tagged with the button number, category index or page name, to the
 * ProfilePicker given by setPicker. The picker drives the view back through the PickerView
 * overrides to show, move, raise and flatten panels and to set pictures. Tiles exist from
 * construction on, while captions arrive later through applyCaptions. Panels are kept by name in
 * m_panels, buttons by number, categories by index and pages by object name.
 */
#include "shell/widgets/pickerpanels.h"

#include "core/textlookup.h"
#include "core/profilestate.h"
#include "profiles/catalogue.h"

#include "shell/skin/skinpicture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QMouseEvent>
#include <QPainter>

namespace
{

// Shared palette: kSurface fills panels and tiles that have no picture, kBorder draws the panel
// frame, kText and kMuted the captions (kMuted also greys inert buttons and extensions), and
// kAccent the page links and the focus ring.
const QColor kSurface(0xff, 0xff, 0xff);
const QColor kBorder(0xd5, 0xd9, 0xe0);
const QColor kText(0x1f, 0x23, 0x28);
const QColor kMuted(0x54, 0x5b, 0x66);
const QColor kAccent(0x24, 0x58, 0xd6);

// Tops of a panel's buttons: the first is 53 high, the others 48.
constexpr int kTops[] = {0, 53, 101, 149, 197, 245, 293, 341};

// Must agree with kTops: each top is the previous top plus this height, e.g. 0 + 53 = 53 and 53 +
// 48 = 101; the eighth slot runs from 341 to 389, past kPanelHeight 358.
int buttonHeight(int index)
{
    return index == 0 ? 53 : 48;
}

// A panel of the picker. Its frame is drawn by a child kept above the buttons, so
// the buttons can fill the panel edge to edge.
class PickerPanel : public QWidget
{
public:
    // Panels start hidden at the fixed height and are shown by setPanelVisible; the Frame child is
    // created here but gets its geometry only in frameOnTop.
    PickerPanel(const QString &name, int width, QWidget *parent) : QWidget(parent)
    {
        setObjectName(name);
        resize(width, PickerPanels::kPanelHeight);
        // Auto-fill paints any area that no tile covers, such as the gap a filler leaves
        // unpainted, with kSurface.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, kSurface);
        setPalette(p);
        m_frame = new Frame(this);
        hide();
    }

    // Only the frame's look changes; the picker chooses it through setPanelFlat.
    void setFlat(bool flat)
    {
        m_frame->flat = flat;
        m_frame->update();
    }
    // Called once the panel's children exist.
    void frameOnTop()
    {
        // Call only after every tile is added: raise puts the frame above the siblings present
        // now, and a child created later would be stacked over it.
        m_frame->setGeometry(rect());
        m_frame->raise();
    }

private:
    struct Frame : QWidget {
        explicit Frame(QWidget *parent) : QWidget(parent)
        {
            // The frame covers the whole panel, so it must let clicks and hovering fall through to
            // the tiles beneath it.
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setPen(kBorder);
            // Shrunk by one pixel so the one-pixel outline of a w by h rectangle stays inside the
            // widget instead of spilling past its right and bottom edges.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
            if (!flat) {
                // The raised look of the general picker: a darker lower and right edge.
                p.setPen(QColor(0xaa, 0xb1, 0xbc));
                // These lines overdraw the outline's bottom and right edges, one pixel inside the
                // widget.
                p.drawLine(1, height() - 1, width() - 1, height() - 1);
                p.drawLine(width() - 1, 1, width() - 1, height() - 1);
            }
        }
        // Panels look raised until setPanelFlat says otherwise.
        bool flat = false;
    };
    Frame *m_frame;
};

} // namespace

namespace
{

// What a screen reader is told of a tile: a category is a tab, a profile a button (one
// with an arrow opens a panel), a page button a link; fillers are empty space.
class PickerTileAccessible : public QAccessibleWidget
{
public:
    // The role is computed at construction and again on every role() call, because a button's role
    // depends on whether it currently has a title.
    explicit PickerTileAccessible(PickerTile *tile) : QAccessibleWidget(tile, roleOf(*tile)) {}
    PickerTile *tile() const { return static_cast<PickerTile *>(object()); }
    // A button slot without a profile is empty space; captions come after the tiles.
    QAccessible::Role role() const override { return roleOf(*tile()); }

    // Example: a Button tile with an empty title leaves the switch and becomes Whitespace; with a
    // title and an arrow it is ButtonMenu, without the arrow Button.
    static QAccessible::Role roleOf(const PickerTile &t)
    {
        switch (t.role()) {
        case PickerTile::Role::Category:
            return QAccessible::PageTab;
        case PickerTile::Role::Button:
            if (t.title().isEmpty())
                break;
            return t.opensPanel() ? QAccessible::ButtonMenu : QAccessible::Button;
        case PickerTile::Role::Page:
            return QAccessible::Link;
        case PickerTile::Role::Filler:
            break;
        }
        return QAccessible::Whitespace;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return tile()->title();
        if (t == QAccessible::Description)
            return tile()->detail();
        return QAccessibleWidget::text(t);
    }

    // selected mirrors the hovered flag from setPicture, so the open category reads as the
    // selected tab; muted buttons read as disabled, and any tile with an arrow reports a popup.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (tile()->role() == PickerTile::Role::Category) {
            s.selectable = true;
            s.selected = tile()->hovered();
        }
        if (tile()->role() == PickerTile::Role::Button && tile()->muted())
            s.disabled = true;
        if (tile()->opensPanel())
            s.hasPopup = true;
        return s;
    }

    // Fillers and button slots without a profile offer no actions.
    QStringList actionNames() const override
    {
        if (tile()->role() == PickerTile::Role::Filler || tile()->title().isEmpty())
            return {};
        return {pressAction(), setFocusAction()};
    }

    // Press maps onto the same signals as Enter in keyPressEvent; other actions, such as setting
    // the focus, go to the base class.
    void doAction(const QString &name) override
    {
        if (name != pressAction())
            return QAccessibleWidget::doAction(name);
        // A category is opened by pointing at it; the others are clicked.
        if (tile()->role() == PickerTile::Role::Category)
            emit tile()->pointed();
        else if (!tile()->muted())
            emit tile()->clicked();
    }
};

// Answers only for widgets whose class name is PickerTile and returns nullptr otherwise, so Qt
// builds its usual interfaces for every other object.
QAccessibleInterface *pickerTileAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("PickerTile") && object && object->isWidgetType())
        return new PickerTileAccessible(static_cast<PickerTile *>(object));
    return nullptr;
}

} // namespace

PickerTile::PickerTile(Role role, QWidget *parent) : QWidget(parent), m_role(role)
{
    // A function-local static is initialised once, so the first tile installs the factory and
    // later tiles do not install it again.
    static const bool accessible = (QAccessible::installFactory(&pickerTileAccessible), true);
    Q_UNUSED(accessible);
    // Mouse tracking delivers moves without a pressed button, so pointed keeps firing while the
    // pointer crosses the tile.
    setMouseTracking(true);
    // Fillers keep the arrow cursor; buildPanel later resets it for buttons that react neither to
    // pointing nor to clicks.
    if (role == Role::Button || role == Role::Category || role == Role::Page)
        setCursor(Qt::PointingHandCursor);
}

// hovered is stored with the picture the picker chose; it makes category text bold, marks the tab
// as selected and tells openCategory which category is open.
void PickerTile::setPicture(const QPixmap &picture, bool hovered)
{
    m_picture = picture;
    m_hovered = hovered;
    update();
}

void PickerTile::setCaption(const QString &title, const QString &detail)
{
    m_title = title;
    m_detail = detail;
    // A tooltip only when there is a detail, e.g. "AVI-DivX Movie" and "AVI file" give "AVI-DivX
    // Movie AVI file"; categories and pages get no detail, so they have none.
    setToolTip(detail.isEmpty() ? QString() : title + QLatin1Char(' ') + detail);
    // A tile with a caption is reached by Tab; fillers and empty slots are not.
    setFocusPolicy(m_role != Role::Filler && !title.isEmpty() ? Qt::TabFocus : Qt::NoFocus);
    // Only when an accessibility client listens: captions set by applyCaptions are then re-read,
    // and roleOf also changes once a title appears.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

void PickerTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A picture is stretched over the whole tile; without one, non-filler tiles are filled with
    // kSurface and fillers show the panel's background.
    if (!m_picture.isNull())
        p.drawPixmap(rect(), m_picture);
    else if (m_role != Role::Filler)
        p.fillRect(rect(), kSurface);
    // An untitled tile draws neither text nor the focus ring.
    if (m_title.isEmpty())
        return;
    QFont f = font();
    switch (m_role) {
    case Role::Button: {
        // Name above, extension below, in the band the picture leaves free.
        const QRect band(56, height() - 48, width() - 56 - (m_arrow ? 36 : 12), 48);
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(m_muted ? kMuted : kText);
        const QFontMetrics fm(f);
        // Only the title is elided to the band's width; the detail is drawn as it is.
        const QString title = fm.elidedText(m_title, Qt::ElideRight, band.width());
        p.drawText(QRect(band.left(), band.top() + 7, band.width(), 18),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
        f.setBold(false);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(kMuted);
        p.drawText(QRect(band.left(), band.top() + 25, band.width(), 16),
                   Qt::AlignLeft | Qt::AlignVCenter, m_detail);
        break;
    }
    case Role::Category: {
        f.setPixelSize(12);
        f.setBold(m_hovered);
        // A longer name (another language, bold when open) is set smaller before it is cut.
        for (int size = 12; size > 10 && QFontMetrics(f).horizontalAdvance(m_title) > 102;)
            f.setPixelSize(--size);
        p.setFont(f);
        p.setPen(m_hovered ? Qt::white : kText);
        // The name sits in the bottom 25 pixels, from x 34 over 102 pixels, which ends at 136 of
        // the 153-wide column.
        p.drawText(QRect(34, height() - 25, 102, 25), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(m_title, Qt::ElideRight, 102));
        break;
    }
    case Role::Page: {
        f.setPixelSize(11);
        f.setBold(true);
        // enterEvent repaints page tiles so that the underline follows the pointer.
        f.setUnderline(underMouse());
        p.setFont(f);
        p.setPen(kAccent);
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter, m_title);
        break;
    }
    case Role::Filler:
        break;
    }
    // m_keyboardFocus is set only for non-mouse focus, so a click gives focus without the ring.
    if (hasFocus() && m_keyboardFocus) {
        p.setRenderHint(QPainter::Antialiasing);
        // On the highlighted category's accent fill the ring is white.
        p.setPen(QPen(m_role == Role::Category && m_hovered ? QColor(Qt::white) : kAccent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 5, 5);
    }
}

void PickerTile::keyPressEvent(QKeyEvent *event)
{
    // Enter picks the profile or turns the page; Space stays the preview's.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        m_role != Role::Filler) {
        // Auto-repeat is swallowed, so holding Enter picks or turns the page only once.
        if (!event->isAutoRepeat()) {
            if (m_role == Role::Category)
                emit pointed();
            else if (!m_muted)
                emit clicked();
        }
        // Accepted even for repeats, so Enter never propagates to the parent widgets.
        return event->accept();
    }
    // Up and Down walk the category column from category to category, and a panel from
    // profile to profile (into an opener's sub-panel on the way) as Tab does.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        const int delta = event->key() == Qt::Key_Down ? 1 : -1;
        // Categories leave the step to PickerPanels, which focuses the neighbouring index; other
        // tiles move along Qt's tab order.
        if (m_role == Role::Category)
            emit stepped(delta);
        else
            focusNextPrevChild(delta > 0);
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

void PickerTile::focusInEvent(QFocusEvent *event)
{
    // Mouse, window activation and popup focus do not count as keyboard focus; Tab, Backtab,
    // shortcut and other reasons do, including setFocusQuietly's OtherFocusReason.
    m_keyboardFocus = event->reason() != Qt::MouseFocusReason &&
                      event->reason() != Qt::ActiveWindowFocusReason &&
                      event->reason() != Qt::PopupFocusReason;
    QWidget::focusInEvent(event);
    // Reaching a tile by keyboard is pointing at it: a category shows its panel, an
    // opener its sub-panel, a profile its highlight.
    if (m_keyboardFocus && !m_quietFocus)
        emit pointed();
    update();
}

void PickerTile::setFocusQuietly()
{
    // The focusInEvent reached inside this setFocus call sees the flag and skips pointed, while
    // still drawing the ring.
    m_quietFocus = true;
    setFocus(Qt::OtherFocusReason);
    m_quietFocus = false;
}

void PickerTile::focusOutEvent(QFocusEvent *event)
{
    // Cleared so the ring leaves with the focus.
    m_keyboardFocus = false;
    QWidget::focusOutEvent(event);
    update();
}

void PickerTile::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (m_role == Role::Page)
        update();
    // Every role emits this, fillers included; the backdrop's filler turns it into
    // pointAtBackdrop, while the other fillers' signals are not connected.
    emit pointed();
}

void PickerTile::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    emit pointed();
}

void PickerTile::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms a click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PickerTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs the left button pressed and released inside the tile; releasing outside
    // cancels it. Unlike Enter, no muted check is made here.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

// All widgets are children of the window; the backdrop starts hidden and holds one filler of
// sub-panel size that reports pointing as pointAtBackdrop.
PickerPanels::PickerPanels(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("picker"));
    m_back = new QWidget(window);
    m_back->setObjectName(QStringLiteral("pl_back"));
    m_back->hide();
    auto *image13 = new PickerTile(PickerTile::Role::Filler, m_back);
    image13->setObjectName(QStringLiteral("Image13"));
    image13->setAutoFillBackground(true);
    QPalette p = image13->palette();
    p.setColor(QPalette::Window, kSurface);
    image13->setPalette(p);
    image13->resize(kSubPanelWidth, kPanelHeight);
    connect(image13, &PickerTile::pointed, this, [this] {
        // Each lambda checks m_picker, because signals can arrive before setPicker is called or
        // after the picker is set to null.
        if (m_picker)
            m_picker->pointAtBackdrop();
    });

    // The column is built first, then one panel per name in allPanels order.
    buildCategoryColumn();
    for (const QString &name : ProfilePicker::allPanels())
        buildPanel(name);
}

QWidget *PickerPanels::makePanel(const QString &name, int width)
{
    // Panels are children of the window, in its coordinates; QHash::insert replaces an entry of
    // the same name.
    auto *panel = new PickerPanel(name, width, m_window);
    m_panels.insert(name, panel);
    return panel;
}

void PickerPanels::buildCategoryColumn()
{
    // Categories are numbered from 1 and read until categoryImage returns an empty name.
    QWidget *column = makePanel(QStringLiteral("pl_main"), 153);
    int top = 0;
    for (int k = 1; !ProfilePicker::categoryImage(k).isEmpty(); ++k) {
        auto *tile = new PickerTile(PickerTile::Role::Category, column);
        tile->setObjectName(ProfilePicker::categoryImage(k));
        // Stacking example: the first category spans 0 to 27, the second 27 to 52, the third 52 to
        // 77; the closing filler takes what is left down to 358.
        const int height = k == 1 ? 27 : 25;
        tile->setGeometry(0, top, 153, height);
        top += height;
        m_categories.insert(k, tile);
        connect(tile, &PickerTile::pointed, this, [this, k] {
            if (m_picker)
                m_picker->pointAtCategory(k);
        });
        connect(tile, &PickerTile::stepped, this, [this, k](int delta) {
            // value() gives nullptr past either end, so Up on the first category and Down on the
            // last do nothing; TabFocusReason makes the neighbour treat the move as keyboard focus
            // and emit pointed.
            if (PickerTile *to = m_categories.value(k + delta))
                to->setFocus(Qt::TabFocusReason);
        });
    }
    auto *closing = new PickerTile(PickerTile::Role::Filler, column);
    closing->setObjectName(QStringLiteral("Image3"));
    closing->setGeometry(0, top, 153, kPanelHeight - top);
    static_cast<PickerPanel *>(column)->frameOnTop();
}

void PickerPanels::buildPanel(const QString &name)
{
    const int first = ProfilePicker::firstButton(name), last = ProfilePicker::lastButton(name);
    // A panel whose first button number lies in 102..132 counts as a sub-panel and gets
    // kSubPanelWidth, the backdrop filler's width.
    const bool subPanel = first >= 102 && first <= 132;
    const int width = subPanel ? kSubPanelWidth : kPanelWidth;
    QWidget *panel = makePanel(name, width);
    int bottom = 0;
    for (int n = first, i = 0; n <= last; ++n, ++i) {
        auto *tile = new PickerTile(PickerTile::Role::Button, panel);
        tile->setObjectName(QStringLiteral("btim_") + QString::number(n));
        // The eighth button of a long panel is a filler cut by the panel's edge.
        tile->setGeometry(0, kTops[i], width, buttonHeight(i));
        // bottom is the end of the lowest tile, e.g. a three-button panel ends at 101 + 48 = 149
        // and gets a filler from 149 to 358.
        bottom = kTops[i] + buttonHeight(i);
        if (!ProfilePicker::takesPointer(n) && !ProfilePicker::takesClick(n))
            tile->setCursor(Qt::ArrowCursor);
        // The arrow narrows the text band and makes the tile report a popup.
        tile->setArrow(!ProfilePicker::subPanelOfOpener(n).isEmpty());
        m_buttons.insert(n, tile);
        connect(tile, &PickerTile::pointed, this, [this, n] {
            if (m_picker)
                m_picker->pointAtButton(n);
        });
        connect(tile, &PickerTile::clicked, this, [this, n] {
            if (m_picker)
                m_picker->clickButton(n);
        });
    }
    if (bottom < kPanelHeight) {
        auto *filler = new PickerTile(PickerTile::Role::Filler, panel);
        filler->setObjectName(name + QStringLiteral("_filler"));
        filler->setGeometry(0, bottom, width, kPanelHeight - bottom);
    }
    // Only the panel named in a row gets a page tile, placed from 341, the eighth slot's top, down
    // to the panel's bottom, 17 pixels high; built after the buttons and filler, it is stacked
    // above them.
    const struct {
        const char *panel, *page, *caption;
    } pages[] = {{"pl_video1", "Image94", "More video formats \u203a"},
                 {"pl_video2", "Image93", "\u2039 Back to common formats"},
                 {"pl_audio1", "Image2", "More audio formats \u203a"},
                 {"pl_audio2", "Image5", "\u2039 Back to common formats"},
                 {"pl_modern1", "Image95", "Copy without re-encoding \u203a"},
                 {"pl_modern2", "Image96", "\u2039 Back to modern formats"}};
    for (const auto &pg : pages) {
        if (name != QLatin1String(pg.panel))
            continue;
        auto *page = new PickerTile(PickerTile::Role::Page, panel);
        const QString pageName = QString::fromLatin1(pg.page);
        page->setObjectName(pageName);
        // The English caption stays unless applyCaptions finds a text for this page.
        page->setCaption(QString::fromUtf8(pg.caption));
        page->setGeometry(0, 341, width, kPanelHeight - 341);
        m_pages.insert(pageName, page);
        // pageName is captured by value, so each lambda reports its own page.
        connect(page, &PickerTile::clicked, this, [this, pageName] {
            if (m_picker)
                m_picker->clickPageButton(pageName);
        });
    }
    // Raised only now, so the frame is above the buttons, the filler and the page tile.
    static_cast<PickerPanel *>(panel)->frameOnTop();
}

// Example: for buttons 5 and 6, where 6 opens a sub-panel holding 102 and 103, the chain holds 5,
// 6, 102, 103, then the panel's page tile.
QList<QWidget *> PickerPanels::focusChain() const
{
    QList<QWidget *> chain;
    // A generic lambda cannot name itself, so it takes itself as a parameter to recurse into the
    // sub-panel an opener opens.
    const auto addPanel = [this, &chain](const QString &panel, const auto &self) -> void {
        // A negative first number yields no buttons.
        for (int n = ProfilePicker::firstButton(panel); n >= 0 && n <= ProfilePicker::lastButton(panel);
             ++n) {
            if (PickerTile *t = m_buttons.value(n))
                chain << t;
            if (const QString sub = ProfilePicker::subPanelOfOpener(n); !sub.isEmpty())
                self(sub, self);
        }
        // m_pages is keyed by page name, so a panel's page tiles are found by their parent widget.
        for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
            if (it.value()->parentWidget() == m_panels.value(panel))
                chain << it.value();
    };
    const QStringList panels = ProfilePicker::allPanels();
    // Categories are walked from 1 while the indices are contiguous; only top-level panels are
    // attached to their category, and sub-panels enter through their openers.
    for (int k = 1; m_categories.contains(k); ++k) {
        chain << m_categories.value(k);
        for (const QString &panel : panels) {
            const int first = ProfilePicker::firstButton(panel);
            const bool subPanel = first >= 102 && first <= 132;
            if (!subPanel && ProfilePicker::categoryOfPanel(panel) == k)
                addPanel(panel, addPanel);
        }
    }
    return chain;
}

void PickerPanels::setButtonCaption(int number, const QString &title, const QString &detail,
                                    bool muted)
{
    // Numbers without a built tile are ignored; setCategoryCaption and setPageCaption do the same.
    if (PickerTile *t = m_buttons.value(number)) {
        t->setCaption(title, detail);
        t->setMuted(muted);
    }
}

void PickerPanels::setCategoryCaption(int category, const QString &caption)
{
    if (PickerTile *t = m_categories.value(category))
        t->setCaption(caption);
}

void PickerPanels::setPageCaption(const QString &page, const QString &caption)
{
    if (PickerTile *t = m_pages.value(page))
        t->setCaption(caption);
}

void PickerPanels::placePanels(int left, int top)
{
    // Every panel but the column, sub-panels included, goes to the same spot; movePanel can shift
    // single panels afterwards.
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it)
        if (it.key() != QLatin1String("pl_main"))
            it.value()->move(left, top);
}

bool PickerPanels::panelVisible(const QString &panel) const
{
    // An unknown name counts as hidden; isHidden, unlike isVisible, does not depend on the window
    // being shown.
    const QWidget *w = m_panels.value(panel);
    return w && !w->isHidden();
}

void PickerPanels::setPanelVisible(const QString &panel, bool visible)
{
    QWidget *w = m_panels.value(panel);
    if (!w)
        return;
    // The focus is read before anything changes; skin_profiles is the window's control that opens
    // the picker.
    QWidget *focus = QApplication::focusWidget();
    const bool fromOpener = focus && focus->objectName() == QLatin1String("skin_profiles");
    const bool focusInside = focus && w->isAncestorOf(focus);
    // Hidden with the focus in it, the panel gives the focus up first: Qt would hand it to
    // the next tile, and a tile that takes the focus points at itself, opening its panel.
    if (!visible && focusInside)
        focus->clearFocus();
    w->setVisible(visible);
    if (visible)
        restack();
    const bool main = panel == QLatin1String("pl_main");
    // Opened from the keyboard, the picker takes the focus at its open category; closed
    // with the focus inside, the focus goes back to the output format control.
    if (main && visible && fromOpener) {
        if (PickerTile *at = openCategory())
            at->setFocus(Qt::TabFocusReason);
    } else if (!visible && focusInside) {
        // Deferred so that Qt's own focus move and any panel shown in the same pass come first;
        // the open category then takes the focus quietly, without reopening panels, or else the
        // opener does.
        QTimer::singleShot(0, m_window, [this] {
            if (QWidget *now = QApplication::focusWidget(); now && now->isVisible())
                return; // the focus has found a place meanwhile
            if (panelVisible(QStringLiteral("pl_main"))) {
                if (PickerTile *at = openCategory())
                    at->setFocusQuietly();
            } else if (QWidget *opener =
                           m_window->findChild<QWidget *>(QStringLiteral("skin_profiles"))) {
                opener->setFocus(Qt::TabFocusReason);
            }
        });
    }
}

PickerTile *PickerPanels::openCategory() const
{
    // Falls back to category 1 when no category reports hovered.
    PickerTile *at = m_categories.value(1);
    for (PickerTile *t : std::as_const(m_categories))
        if (t->hovered())
            at = t;
    return at;
}

// Each raise puts a widget above all its siblings, so the last raised is in front: the backdrop
// ends lowest, then the top-level panels, the column, and the sub-panels frontmost; hidden widgets
// are skipped.
void PickerPanels::restack()
{
    // The backdrop behind the panels, the sub-panels in front of the video page.
    if (!m_back->isHidden())
        m_back->raise();
    const QStringList panels = ProfilePicker::allPanels();
    for (const QString &name : panels)
        if (ProfilePicker::firstButton(name) < 102)
            if (QWidget *w = m_panels.value(name); w && !w->isHidden())
                w->raise();
    if (QWidget *column = m_panels.value(QStringLiteral("pl_main")); !column->isHidden())
        column->raise();
    for (const QString &name : panels)
        if (ProfilePicker::firstButton(name) >= 102)
            if (QWidget *w = m_panels.value(name); w && !w->isHidden())
                w->raise();
}

QRect PickerPanels::panelRect(const QString &panel) const
{
    const QWidget *w = m_panels.value(panel);
    return w ? w->geometry() : QRect();
}

void PickerPanels::movePanel(const QString &panel, const QPoint &topLeft)
{
    if (QWidget *w = m_panels.value(panel))
        w->move(topLeft);
}

void PickerPanels::raisePanel(const QString &panel)
{
    // restack runs afterwards, so the backdrop, column and sub-panel layering holds.
    if (QWidget *w = m_panels.value(panel)) {
        w->raise();
        restack();
    }
}

void PickerPanels::setPanelFlat(const QString &panel, bool flat)
{
    // Every m_panels entry comes from makePanel, so the cast is to the right type; an unknown name
    // stays nullptr.
    if (auto *w = static_cast<PickerPanel *>(m_panels.value(panel)))
        w->setFlat(flat);
}

void PickerPanels::moveButton(int number, int top)
{
    // Only the top changes; x stays where buildPanel put it.
    if (PickerTile *t = m_buttons.value(number))
        t->move(t->x(), top);
}

namespace
{

// A tile the picker does not have counts as shown; a picture that cannot be read does not.
bool showOn(PickerTile *tile, const QString &path, bool hovered)
{
    // A missing tile reports success, so an unbuilt number is not taken for a failed picture; an
    // unreadable file returns false and keeps the old picture.
    if (!tile)
        return true;
    const QPixmap picture = skin::loadPicture(path);
    if (picture.isNull())
        return false;
    tile->setPicture(picture, hovered);
    return true;
}

} // namespace

bool PickerPanels::showButtonPicture(int number, const QString &path, bool hovered)
{
    return showOn(m_buttons.value(number), path, hovered);
}

bool PickerPanels::showCategoryPicture(int category, const QString &path, bool hovered)
{
    return showOn(m_categories.value(category), path, hovered);
}

void PickerPanels::placeBackdrop(bool visible, const QRect &rect)
{
    // The geometry is set even when hiding, and onBackdrop is told in both cases.
    m_back->setGeometry(rect);
    m_back->setVisible(visible);
    if (visible)
        restack(); // behind every panel, above the window's other controls
    if (onBackdrop)
        onBackdrop(visible, rect);
}

void PickerPanels::setPreviewVisible(bool visible)
{
    if (onPreviewVisible)
        onPreviewVisible(visible);
}

void PickerPanels::applyCaptions(const TextLookup &texts)
{
    // Category names are interface texts; profile names come from the catalogue.
    static const char *const names[] = {"Video",        "Audio",     "iPod",         "iPhone",
                                        "GPhone",       "Apple TV",  "PSP / PS3",    "Xbox 360",
                                        "Mobile phone", "Pocket PC", "Media player", "HD video",
                                        "Flash and web", "Modern video"};
    // k runs from 1 to 14 over the list; each lookup uses the "Picker" section, the number as key
    // and the English name as fallback.
    for (int k = 1; k <= int(std::size(names)); ++k) {
        const QString english = QString::fromLatin1(names[k - 1]);
        setCategoryCaption(
            k, texts.LookUpText(QStringLiteral("Picker"), QString::number(k), english));
    }
    for (int n = 1; n <= kLastPickerButton; ++n) {
        const QString description = catalogue::description(n);
        if (description.isEmpty())
            continue;
        // "AVI-DivX Movie(*.avi)": the name, and the extension under it.
        QString name = description;
        QString extension = catalogue::extension(n);
        // Example: in "AVI-DivX Movie(*.avi)" the "(*" is at 14, giving "AVI-DivX Movie"; a
        // description that begins with "(*" is kept whole.
        if (const int star = description.lastIndexOf(QLatin1String("(*")); star > 0)
            name = description.left(star).trimmed();
        // The extension loses its first character and is upper-cased, e.g. ".avi" becomes "AVI",
        // giving "AVI file" with the default text; no extension means no detail line.
        const QString detail =
            extension.isEmpty()
                ? QString()
                : texts.LookUpText(QStringLiteral("Picker"), QStringLiteral("file"),
                                   QStringLiteral("%1 file"))
                      .arg(extension.mid(1).toUpper());
        // Shown but inert: such a button says so by its grey name.
        const bool reacts = ProfilePicker::takesClick(n) || ProfilePicker::takesPointer(n);
        setButtonCaption(n, name, detail, !reacts);
    }
    // The page buttons keep their English captions unless the language file has others.
    for (const char *page : {"Image94", "Image93", "Image2", "Image5", "Image95", "Image96"}) {
        const QString key = QString::fromLatin1(page);
        // An empty fallback means a missing text leaves the caption that buildPanel set.
        if (const QString text = texts.LookUpText(QStringLiteral("Picker"), key, {});
            !text.isEmpty())
            setPageCaption(key, text);
    }
}
