/*
 * Builds the skinned main window and passes the program's reads and writes through to its skin
 * objects. The constructor creates the image buttons from the table below, the job list, the
 * output box, the preview, the stream combos, the picker panels and the popup menus, all before
 * any skin is loaded. LoadSkinAndBindObjects then loads the skin, caches the named objects in
 * m_bound and records the bars' base rectangles, which SetBarFraction scales from. ApplySkinLayout
 * and loadFormPictures move controls and load pictures, and orderFocus runs after them. Mouse,
 * drag, show and close events reach the std::function hooks that the program assigns.
 */
#include "shell/widgets/mainwindow.h"

#include "shell/skin/imagebutton.h"
#include "shell/skin/menustyle.h"
#include "shell/skin/skinengine.h"
#include "shell/skin/skinpicture.h"
#include "shell/widgets/joblistview.h"
#include "shell/widgets/pickerpanels.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace
{

// The form's own places, used where the layout file says nothing.
struct FormButton {
    const char *name;
    const char *hint;
    // x, y, width and height in window pixels.
    QRect place;
    // The text drawn on the button; it is empty for the icon-only player buttons.
    const char *label;
};

// buildControls turns each entry into an ImageButton, in this order. The name becomes its object
// name and its key in m_buttons.
const FormButton kFormButtons[] = {
    {"bt_dvdopen", "Add DVD", {24, 40, 67, 49}, "Add DVD"},
    {"bt_ifo", "Add IFO file", {88, 32, 72, 49}, "Add IFO"},
    {"bt_remove", "Remove Files", {168, 24, 74, 49}, "Remove"},
    {"bt_clear", "Clear file list", {248, 24, 73, 49}, "Clear"},
    // Our form keeps Settings in the toolbar row, where the layout file leaves it.
    {"bt_set", "Settings", {300, 40, 68, 52}, "Settings"},
    {"bt_chapte", "Show Title or Chapter", {416, 16, 75, 49}, "Chapters"},
    {"bt_back", "Back", {529, 362, 33, 34}, ""},
    {"bt_play", "Play", {567, 362, 33, 34}, ""},
    {"bt_playpause", "Pause", {535, 322, 33, 34}, ""},
    {"bt_next", "Forward", {604, 362, 33, 34}, ""},
    {"bt_playstop", "Stop", {646, 361, 33, 34}, ""},
    {"bt_cut", "Cut", {688, 361, 33, 34}, ""},
    {"bt_images", "Save Image", {728, 360, 33, 34}, ""},
    {"bt_start", "Start conversion", {528, 408, 201, 55}, "Start"},
    {"Bt_Convertstop", "Stop conversion", {528, 462, 201, 54}, "Stop"},
    {"bt_pause", "Pause conversion", {320, 462, 201, 54}, "Pause"},
    {"bt_mergeyse", "merge ", {8, 432, 89, 49}, "Merge into one file"},
    {"bt_mergeno", "merge ", {104, 432, 67, 49}, "Merge into one file"},
};

// Objects of the popclipmill form that bind caches once. SetObjectText, SetSliderPosition and
// SetBarFraction write only to cached names.
const QStringList kMainObjects = {
    QStringLiteral("profilestext"), QStringLiteral("convertinfo"), QStringLiteral("filename"),
    QStringLiteral("filesize"),     QStringLiteral("filepath"),    QStringLiteral("usedtime"),
    QStringLiteral("resttime"),     QStringLiteral("play_time"),   QStringLiteral("hint"),
    QStringLiteral("play_bar"),     QStringLiteral("di"),          QStringLiteral("alltime"),
    QStringLiteral("playpos"),      QStringLiteral("convertpos")};

// "picker" is expanded into the picker's focusable tiles. Any name with no widget that takes Tab
// focus is dropped from the chain.
const QStringList kFocusOrder = {
    QStringLiteral("skin_file"),      QStringLiteral("skin_settings"),  QStringLiteral("skin_purchase"),
    QStringLiteral("skin_register"),  QStringLiteral("skin_help"),      QStringLiteral("skin_dvdfile"),
    QStringLiteral("bt_dvdopen"),     QStringLiteral("bt_ifo"),         QStringLiteral("bt_remove"),
    QStringLiteral("bt_clear"),       QStringLiteral("bt_set"),         QStringLiteral("bt_chapte"),
    QStringLiteral("skin_profiles"),  QStringLiteral("picker"),         QStringLiteral("lv"),
    QStringLiteral("skin_openfiles"), QStringLiteral("skin_openfolder"), QStringLiteral("skin_dvdopen"),
    QStringLiteral("skin_ifoopen"),   QStringLiteral("ed_output"),      QStringLiteral("skin_browse"),
    QStringLiteral("skin_open"),      QStringLiteral("skin_play_bar"),  QStringLiteral("bt_back"),
    QStringLiteral("bt_play"),        QStringLiteral("bt_playpause"),   QStringLiteral("bt_next"),
    QStringLiteral("bt_playstop"),    QStringLiteral("bt_cut"),         QStringLiteral("bt_images"),
    QStringLiteral("cb_audio"),       QStringLiteral("cb_subtitle"),    QStringLiteral("bt_mergeyse"),
    QStringLiteral("bt_mergeno"),     QStringLiteral("bt_pause"),       QStringLiteral("bt_start"),
    QStringLiteral("Bt_Convertstop"), QStringLiteral("skin_mainmin"),   QStringLiteral("skin_mainclose")};

// Objects bound from the cutter form. SetBarFraction uses cutplaypos's base rectangle for every
// bar that is neither convertpos nor playpos.
const QStringList kCutterObjects = {QStringLiteral("cut_begin_time"), QStringLiteral("cut_end_time"),
                                    QStringLiteral("cut_play_time"), QStringLiteral("cut_play_bar"),
                                    QStringLiteral("cutplaypos")};

// The label of a toolbar button sits in its bottom band; wide buttons carry an
// icon at the left and the label beside it; switches have the label to the right.
void placeLabel(skin::ImageButton *b)
{
    // The label place is derived from the button's current size, so this must run after any
    // geometry or picture change.
    const QSize s = b->size();
    const QString name = b->objectName();
    if (name.startsWith(QLatin1String("bt_merge"))) {
        b->setLabelPlace(QRect(44, 0, s.width() - 44, s.height()), Qt::AlignLeft | Qt::AlignVCenter);
        b->setLabelPixelSize(12);
    } else if (s.width() > s.height() * 3 / 2) {
        b->setLabelPlace(QRect(34, 0, s.width() - 38, s.height()), Qt::AlignCenter);
        b->setLabelPixelSize(13);
    } else {
        b->setLabelPlace(QRect(0, s.height() - 19, s.width(), 16), Qt::AlignCenter);
        b->setLabelPixelSize(11);
    }
    // The two conversion buttons get bold white labels. The bold flag is set either way, so a
    // later call also clears it.
    const bool onAccent = name == QLatin1String("bt_start") || name == QLatin1String("Bt_Convertstop");
    b->setLabelColor(onAccent ? Qt::white : QColor(0x1f, 0x23, 0x28));
    QFont f = b->font();
    f.setBold(onAccent);
    b->setFont(f);
}

// The program's own frameless windows are windows to assistive technology, not panes.
QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    // Qt offers each installed factory a class name. Returning nullptr lets it fall back to other
    // factories and its own defaults.
    if ((className == QLatin1String("MainWindow") || className == QLatin1String("DvdCutterWindow")) &&
        object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

MainWindow::MainWindow(JobList &jobs, QWidget *parent) : QWidget(parent)
{
    // The static's initializer runs once per process, so the factory is installed once however
    // many windows are built.
    static const bool accessible = (QAccessible::installFactory(&windowAccessible), true);
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("Tfm_main"));
    setWindowTitle(QStringLiteral("Video Converter"));
    // Minimise only: the skin draws the title strip and its close object.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    // The size is fixed because the skin and every control place are absolute pixels.
    setFixedSize(kWidth, kHeight);
    m_engine = new skin::SkinEngine(this);
    m_engine->setObjectName(QStringLiteral("Skin1"));
    // buildControls creates m_list, which the connect below needs. The engine exists by now, but
    // no skin is loaded until LoadSkinAndBindObjects.
    buildControls(jobs);
    buildMenus();
    setAcceptDrops(true);
    // Drops on the list arrive through its signal and drops elsewhere through dropEvent. Both end
    // in onPathsDropped, which may be unset.
    connect(m_list, &JobListView::pathsDropped, this, [this](const QStringList &paths) {
        if (onPathsDropped)
            onPathsDropped(paths);
    });
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Refusing here when there are no local paths keeps the drop cursor off for other data.
    if (JobListView::localPaths(event->mimeData()).isEmpty())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    // The paths are read again because the drag-enter result is not kept. The drop is reported as
    // a copy, not a move.
    const QStringList paths = JobListView::localPaths(event->mimeData());
    if (paths.isEmpty())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onPathsDropped)
        onPathsDropped(paths);
}

MainWindow::~MainWindow() = default;

skin::ImageButton *MainWindow::addButton(const QString &name, const QString &hint,
                                         const QRect &place, const QString &label)
{
    // Each button is a child of the window and is watched by eventFilter, so a press on it reaches
    // onControlMouseDown.
    auto *b = new skin::ImageButton(this);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(label);
    b->setGeometry(place);
    b->installEventFilter(this);
    // The merge pair starts as a switch pair, with yes on and no off.
    if (name == QLatin1String("bt_mergeyse"))
        b->setSwitch(skin::ImageButton::Switch::On);
    else if (name == QLatin1String("bt_mergeno"))
        b->setSwitch(skin::ImageButton::Switch::Off);
    // A second button with the same name would replace the first in the lookup, while both widgets
    // remain.
    m_buttons.insert(name, b);
    return b;
}

void MainWindow::buildControls(JobList &jobs)
{
    // The title strip: the edition's picture, which also moves the window.
    m_titleStrip = new QWidget(this);
    m_titleStrip->setObjectName(QStringLiteral("pl_appname"));
    m_titleStrip->setGeometry(10, 4, 200, 24);
    m_titlePicture = new QLabel(m_titleStrip);
    m_titlePicture->setObjectName(QStringLiteral("img_name"));
    m_titlePicture->setGeometry(0, 0, 200, 24);
    // Watched so that eventFilter can drag the window from it.
    m_titlePicture->installEventFilter(this);

    for (const FormButton &f : kFormButtons)
        addButton(QString::fromLatin1(f.name), QString::fromLatin1(f.hint), f.place,
                  QString::fromLatin1(f.label));

    // The current category's 16-pixel picture on a tinted tile.
    m_iconPanel = new QWidget(this);
    m_iconPanel->setObjectName(QStringLiteral("Panel1"));
    m_iconPanel->setGeometry(464, 50, 32, 32);
    m_iconPanel->setStyleSheet(
        QStringLiteral("#Panel1 { background: #e3eafb; border-radius: 6px; }"));
    m_iconPanel->setAttribute(Qt::WA_StyledBackground);
    m_icon = new QLabel(m_iconPanel);
    m_icon->setObjectName(QStringLiteral("im_mainico"));
    m_icon->setToolTip(QStringLiteral("Try"));
    m_icon->setGeometry(8, 8, 16, 16);
    m_icon->setCursor(Qt::PointingHandCursor);
    m_icon->installEventFilter(this);

    // The list is watched twice: its viewport for mouse presses, and the list itself for the show
    // and hide that switch emptypage.
    m_list = new JobListView(jobs, this);
    m_list->setGeometry(12, 100, 500, 258);
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);

    m_output = new QLineEdit(this);
    m_output->setObjectName(QStringLiteral("ed_output"));
    m_output->setFrame(false);
    // The default output folder until the program sets another through setText.
    m_output->setText(QStringLiteral("C:\\My Video"));
    m_output->setGeometry(116, 374, 240, 16);


    // The preview stays hidden until the picker reports through onPreviewVisible. Its black
    // palette with auto-fill gives an empty preview a black face.
    m_preview = new QWidget(this);
    m_preview->setObjectName(QStringLiteral("pl_play"));
    m_preview->setAutoFillBackground(true);
    QPalette black = m_preview->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_preview->setPalette(black);
    m_preview->setGeometry(524, 100, 245, 184);
    m_preview->installEventFilter(this);
    m_preview->hide();

    // The DVD rows' audio and subtitle streams; shown by the DVD edition.
    for (const auto &[name, first] : {std::pair{"cb_audio", "No Audio"}, {"cb_subtitle", "No Subtitle"}}) {
        // The combos are kept in no member. control() and ApplySkinLayout find them by object
        // name.
        auto *combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(name));
        combo->addItem(QString::fromLatin1(first));
        // Audio sits at y 372 and the subtitle combo at y 404, one row lower.
        combo->setGeometry(596, QLatin1String(name) == QLatin1String("cb_audio") ? 372 : 404, 173, 24);
        combo->hide();
    }

    // The picker lies above every other control when it opens.
    m_picker = new PickerPanels(this);
    // Created after every other child, the picker stacks above its siblings. It toggles the
    // preview through this hook.
    m_picker->onPreviewVisible = [this](bool visible) { m_preview->setVisible(visible); };
    // The hook can run before a skin is loaded, when skinObject finds no "di" and nothing happens.
    // Once loaded, di's box is the backdrop behind the picker.
    m_picker->onBackdrop = [this](bool visible, const QRect &rect) {
        if (skin::SkinObject *di = skinObject(QStringLiteral("di"))) {
            if (skin::SkinBoxFacet *box = di->box()) {
                box->setRect(rect);
                box->setVisible(visible);
            }
        }
    };
}

QAction *MainWindow::addItem(QMenu *menu, const QString &name, const QString &caption, int image)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    // -1 means no picture. Any other value is a 16-pixel cell index in menuimages.bmp, read by
    // loadMenuImages.
    if (image >= 0)
        a->setProperty("menuImage", image);
    // m_allItems keeps every action, so each one gets an icon. m_actions keeps only the first
    // action of a name, which action() returns.
    m_allItems.append(a);
    if (!m_actions.contains(name))
        m_actions.insert(name, a);
    return a;
}

void MainWindow::buildMenus()
{
    // One style is made on the first call and shared by every menu built afterwards.
    static skin::MenuStyle *style = new skin::MenuStyle; // shared by every menu, for the run
    const auto make = [this](const char *name) {
        // Each menu is a child of the window and is registered under its object name for menu().
        auto *m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        m->setStyle(style);
        m_menus.insert(m->objectName(), m);
        return m;
    };
    QMenu *file = make("zm_popup_file");
    addItem(file, QStringLiteral("AddFiles2"), QStringLiteral("&Add DVD(A)"), 5);
    addItem(file, QStringLiteral("AddFolder2"), QStringLiteral("Add IFO File(D)"));
    file->addSeparator();
    addItem(file, QStringLiteral("Properties1"), QStringLiteral("Proper&ties(T)"), 4);
    addItem(file, QStringLiteral("RunBackground1"), QStringLiteral("Run Back&ground(G)"));
    file->addSeparator();
    addItem(file, QStringLiteral("Exit2"), QStringLiteral("E&xit(X)"));

    QMenu *edit = make("zm_pop_edit");
    addItem(edit, QStringLiteral("Remove1"), QStringLiteral("&Remove(R)"), 1);
    addItem(edit, QStringLiteral("Clear2"), QStringLiteral("&Clear(C)"));
    addItem(edit, QStringLiteral("Rename1"), QStringLiteral("Re&name(N)"));
    edit->addSeparator();
    addItem(edit, QStringLiteral("SelectAll1"), QStringLiteral("Select A&ll(L)"), 6);
    addItem(edit, QStringLiteral("UnselectAll1"), QStringLiteral("&Unselect All(U)"));

    QMenu *actions = make("zm_pop_actions");
    addItem(actions, QStringLiteral("Convert2"), QStringLiteral("Con&vert(V)"), 2);
    addItem(actions, QStringLiteral("Pause1"), QStringLiteral("&Pause(P)"));
    addItem(actions, QStringLiteral("Stop2"), QStringLiteral("&Stop(S)"));

    QMenu *tools = make("zm_pop_tools");
    addItem(tools, QStringLiteral("settings"), QStringLiteral("Sett&ings(I)"));

    QMenu *help = make("zm_pop_help");
    addItem(help, QStringLiteral("Help1"), QStringLiteral("&Help(H)"), 4);
    help->addSeparator();
    addItem(help, QStringLiteral("About1"), QStringLiteral("About Marlo Video Converter"));

    // pop_dvd repeats commands of the other menus under its own item names, so its actions are
    // separate objects.
    QMenu *dvd = make("pop_dvd");
    addItem(dvd, QStringLiteral("MenuItem3"), QStringLiteral("Add DVD"), 5);
    addItem(dvd, QStringLiteral("MenuItem8"), QStringLiteral("Add IFO"));
    dvd->addSeparator();
    addItem(dvd, QStringLiteral("MenuItem10"), QStringLiteral("Select All"), 6);
    addItem(dvd, QStringLiteral("MenuItem11"), QStringLiteral("Unselect ALL"));
    dvd->addSeparator();
    addItem(dvd, QStringLiteral("Convert1"), QStringLiteral("Convert"), 2);
    addItem(dvd, QStringLiteral("Stop1"), QStringLiteral("Stop"));
    dvd->addSeparator();
    addItem(dvd, QStringLiteral("Exit1"), QStringLiteral("Exit"));
}

// These lookups return nullptr for unknown names, because QHash::value default-constructs.
QAction *MainWindow::action(const QString &name) const
{
    return m_actions.value(name);
}

QMenu *MainWindow::menu(const QString &name) const
{
    return m_menus.value(name);
}

skin::ImageButton *MainWindow::button(const QString &name) const
{
    return m_buttons.value(name);
}

QWidget *MainWindow::control(const QString &name) const
{
    // Buttons are found first, then the member widgets by object name.
    if (QWidget *b = m_buttons.value(name))
        return b;
    for (QWidget *w : {static_cast<QWidget *>(m_list), static_cast<QWidget *>(m_output),
                       m_preview, m_titleStrip,
                       static_cast<QWidget *>(m_titlePicture), m_iconPanel,
                       static_cast<QWidget *>(m_icon)})
        if (w->objectName() == name)
            return w;
    // findChild searches every descendant, which reaches the two combos and widgets inside the
    // picker.
    return findChild<QWidget *>(name);
}

void MainWindow::loadFormPictures(const QString &programFolder)
{
    loadMenuImages(programFolder);
    // The form's own pictures are the installed ones; the layout file may name others.
    for (skin::ImageButton *b : std::as_const(m_buttons)) {
        // For bt_play the files are images/bt_play.bmp, bt_playon.bmp and bt_playD.bmp. A label is
        // placed only when loadPictures reports success.
        const QString base = programFolder + QStringLiteral("/images/") + b->objectName();
        if (b->loadPictures(base + QStringLiteral(".bmp"), base + QStringLiteral("on.bmp"),
                            base + QStringLiteral("D.bmp")))
            placeLabel(b);
    }
}

void MainWindow::loadMenuImages(const QString &programFolder)
{
    // One strip of 16-pixel cells, and its double-size twin for HiDPI screens.
    const QString path = programFolder + QStringLiteral("/images/menuimages.bmp");
    // An empty or missing file gives a null pixmap.
    const QPixmap strip(path), big(skin::doubleSizeName(path));
    // Without the normal strip no item gets an icon, even if the double-size strip loads.
    if (strip.isNull())
        return;
    for (QAction *a : std::as_const(m_allItems)) {
        const QVariant image = a->property("menuImage");
        if (!image.isValid())
            continue;
        const int n = image.toInt();
        // Image 6 needs a strip at least 112 pixels wide. A cell past the end is skipped, and that
        // item stays without an icon.
        if ((n + 1) * 16 > strip.width())
            continue;
        QIcon icon;
        icon.addPixmap(strip.copy(n * 16, 0, 16, 16));
        // A device pixel ratio of 2 makes the 32-pixel cell draw at 16 logical pixels, so HiDPI
        // screens pick it.
        if (!big.isNull() && (n + 1) * 32 <= big.width()) {
            QPixmap cell = big.copy(n * 32, 0, 32, 32);
            cell.setDevicePixelRatio(2.0);
            icon.addPixmap(cell);
        }
        a->setIcon(icon);
    }
}

void MainWindow::bind(skin::SkinnedWindow *window, const QStringList &names)
{
    for (const QString &name : names) {
        skin::SkinObject *o = window->FindObject(name);
        if (!o)
            continue; // an object the skin lacks stays unbound
        // Facets are cached once here and any of them may be null. A name bound again replaces its
        // earlier entry.
        m_bound.insert(name, Bound{.object = o, .box = o->box(), .text = o->textFacet(),
                                   .slider = o->slider()});
    }
}

QString MainWindow::LoadSkinAndBindObjects(const QString &skinFile, QWidget *cutter)
{
    // Each step needs the one before. The first failure returns the engine's error text, and an
    // empty string means success.
    if (!m_engine->OpenSkinFile(skinFile))
        return m_engine->errorString();
    if (!m_engine->SkinWindow(this))
        return m_engine->errorString();
    m_skinned = m_engine->SkinWindowAs(this, QStringLiteral("popclipmill"));
    if (!m_skinned)
        return m_engine->errorString();
    bind(m_skinned, kMainObjects);
    // An unbound name, or one without a box, gives an empty rectangle.
    const auto base = [this](const QString &name) {
        const Bound b = m_bound.value(name);
        return b.box ? b.box->rect() : QRect();
    };
    // Captured right after binding, before SetBarFraction narrows the boxes, because each bar is
    // recomputed from these bases.
    m_baseConvert = base(QStringLiteral("convertpos"));
    m_basePlay = base(QStringLiteral("playpos"));
    SetSliderPosition(QStringLiteral("play_bar"), 0);

    if (cutter) {
        // The trimming window keeps its own frame size from the form.
        m_cutterSkin = m_engine->SkinWindowAs(cutter, QStringLiteral("cutter"));
        if (!m_cutterSkin)
            return m_engine->errorString();
        bind(m_cutterSkin, kCutterObjects);
        m_baseCutPlay = base(QStringLiteral("cutplaypos"));
        m_cutter = cutter;
    }
    return {};
}

void MainWindow::orderFocus()
{
    orderFocus(this, kFocusOrder);
    // The cutter's chain is built from the cutter's own descendants.
    if (m_cutter)
        orderFocus(m_cutter, {QStringLiteral("lv"), QStringLiteral("skin_cut_play_bar"),
                              QStringLiteral("skin_hou"), QStringLiteral("skin_play"),
                              QStringLiteral("skin_pause"), QStringLiteral("skin_stop"),
                              QStringLiteral("skin_qian"), QStringLiteral("skin_begin"),
                              QStringLiteral("skin_end"), QStringLiteral("skin_cutclose")});
}

void MainWindow::orderFocus(QWidget *window, const QStringList &names)
{
    // Tab walks the window as it reads: the menu titles, the toolbar, the output format
    // (and the picker when it is open), the list, the output folder, the preview, the
    // run's controls, and the window's own buttons last.
    // Qt links only controls that take the focus (a picker slot without a profile does
    // not): the others are left out of the chain, which is made once every caption is set.
    QList<QWidget *> chain;
    // Only widgets whose focus policy includes Tab join the chain. Null lookups fall out here too.
    const auto add = [&chain](QWidget *w) {
        if (w && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
    };
    for (const QString &name : names) {
        if (name == QLatin1String("picker")) {
            for (QWidget *tile : m_picker->focusChain())
                add(tile);
            continue;
        }
        // findChild searches recursively under the given window only.
        add(window->findChild<QWidget *>(name));
    }
    // Consecutive pairs are linked. A chain A, B, C gives A to B and B to C, and a chain of fewer
    // than two makes no call.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QString MainWindow::ApplySkinLayout(const SkinLayout::Plan &plan)
{
    for (const SkinLayout::Button &b : plan.buttons) {
        skin::ImageButton *button = m_buttons.value(b.name);
        // Layout entries that name no form button are ignored.
        if (!button)
            continue;
        if (b.rect)
            button->setGeometry(*b.rect);
        const auto loadPictures = [&]() -> QString {
            if (!b.hasPictures)
                return {};
            QString missing;
            if (!button->loadPictures(b.normalPicture, b.overPicture, b.disabledPicture, &missing))
                return QStringLiteral("Cannot load the picture \"%1\".").arg(missing);
            return {};
        };
        // The plan decides whether pictures load before or after the visibility change. A failure
        // returns at once, leaving earlier buttons changed and later ones untouched.
        if (!b.picturesAfterVisible)
            if (QString error = loadPictures(); !error.isEmpty())
                return error;
        if (b.visible)
            button->setVisible(*b.visible);
        if (b.picturesAfterVisible)
            if (QString error = loadPictures(); !error.isEmpty())
                return error;
        // Runs last, so the label follows the final size.
        placeLabel(button);
    }
    for (const char *combo : {"cb_audio", "cb_subtitle"})
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(combo))) {
            const QRect r = QLatin1String(combo) == QLatin1String("cb_audio") ? plan.cbAudio
                                                                             : plan.cbSubtitle;
            // Only the left, top and width come from the plan; each combo keeps its own height.
            w->setGeometry(r.left(), r.top(), r.width(), w->height());
        }
    m_output->setGeometry(plan.edOutput);
    m_iconPanel->move(plan.panel1);
    // The picker may have no pl_main panel, in which case it is not moved.
    if (QWidget *main = m_picker->panel(QStringLiteral("pl_main")))
        main->move(plan.plMain);
    m_picker->placePanels(plan.plLeft, plan.plTop);
    m_preview->setGeometry(plan.plPlay);
    m_list->setGeometry(plan.lv);
    m_list->setColumnCaption(0, plan.firstColumnCaption);
    m_list->setCheckBoxes(true);
    // The title strip is optional. The picture label fills it from its origin and loads the plan's
    // picture.
    if (plan.title) {
        m_titleStrip->setGeometry(*plan.title);
        m_titlePicture->setGeometry(QRect(QPoint(0, 0), plan.title->size()));
        m_titlePicture->setPixmap(skin::loadPicture(plan.titlePicture));
        m_titleStrip->show();
    } else {
        m_titleStrip->hide();
    }
    return {};
}

skin::SkinObject *MainWindow::skinObject(const QString &name) const
{
    // Lookup order: cached objects, then the main skin, then the cutter's skin.
    if (const Bound b = m_bound.value(name); b.object)
        return b.object;
    if (m_skinned)
        if (skin::SkinObject *o = m_skinned->FindObject(name))
            return o;
    return m_cutterSkin ? m_cutterSkin->FindObject(name) : nullptr;
}

QString MainWindow::objectText(const QString &object) const
{
    const skin::SkinObject *o = skinObject(object);
    return o ? o->text() : QString();
}

bool MainWindow::objectShown(const QString &object) const
{
    // A skin object's own visibility wins. Otherwise a widget counts as shown unless it was hidden
    // itself, even inside a hidden parent.
    if (const skin::SkinObject *o = skinObject(object))
        return o->isVisible();
    const QWidget *w = control(object);
    return w && !w->isHidden();
}

QRect MainWindow::objectRect(const QString &object) const
{
    const skin::SkinObject *o = skinObject(object);
    return o ? o->rect() : QRect();
}

void MainWindow::SetObjectText(const QString &object, const QString &text)
{
    // Only cached names with a text facet are written. Any other name is silently dropped.
    if (const Bound b = m_bound.value(object); b.text)
        b.text->setText(text);
}

void MainWindow::SetObjectVisible(const QString &object, bool visible)
{
    // A cached box is toggled first, then any skin object, then an ordinary control.
    if (const Bound b = m_bound.value(object); b.box) {
        b.box->setVisible(visible);
        return;
    }
    // The skin's other objects, then the ordinary controls of the form.
    if (skin::SkinObject *o = skinObject(object)) {
        o->setVisible(visible);
        return;
    }
    if (QWidget *w = control(object))
        w->setVisible(visible);
}

void MainWindow::SetSliderPosition(const QString &object, int position)
{
    if (const Bound b = m_bound.value(object); b.slider)
        b.slider->setPosition(position);
}

int MainWindow::GetSliderPosition(const QString &object)
{
    // Unbound names read as 0.
    const Bound b = m_bound.value(object);
    return b.slider ? b.slider->position() : 0;
}

void MainWindow::SetStatusText(const QString &text)
{
    SetObjectText(QStringLiteral("hint"), text);
}

int MainWindow::barRight(int baseLeft, int value, int cap, int width)
{
    // MulDiv: the 64-bit product divided with rounding to the nearest integer.
    const qint64 product = qint64(std::min(value, cap)) * width;
    // Half away from zero: a product of 1315000 gives 132. With C++ truncation, -15000 gives -2.
    const qint64 half = product >= 0 ? 5000 : -5000;
    return baseLeft + int((product + half) / 10000);
}

void MainWindow::SetBarFraction(const QString &bar, int value, const QString &layoutSection,
                                int cap)
{
    const Bound b = m_bound.value(bar);
    if (!b.box)
        return;
    // Any bar name other than these two uses the cutter's base.
    const QRect base = bar == QLatin1String("convertpos") ? m_baseConvert
                       : bar == QLatin1String("playpos") ? m_basePlay
                                                         : m_baseCutPlay;
    // The width comes from the layout section's "pos" key, or 263 without a layout or key.
    const int width = m_layout ? m_layout->LayoutInt(layoutSection, QStringLiteral("pos"), 263) : 263;
    QRect r = base;
    // QRect's right is inclusive: a bar from left to right covers right - left pixels.
    r.setRight(barRight(base.left(), value, cap, width) - 1);
    b.box->setRect(r);
    // The box is redrawn after every update, so progress shows at once.
    b.box->redraw();
}

void MainWindow::ShowPicture(const QString &object, const QString &path)
{
    // Only im_mainico is handled; any other name does nothing.
    if (object != m_icon->objectName())
        return;
    const QPixmap picture = skin::loadPicture(path);
    // A picture that fails to load leaves the previous one in place.
    if (!picture.isNull())
        m_icon->setPixmap(picture);
}

void MainWindow::UpdateCommandStates()
{
    if (onUpdateCommandStates)
        onUpdateCommandStates();
}

QString MainWindow::text() const
{
    return m_output->text();
}

void MainWindow::setText(const QString &text)
{
    m_output->setText(text);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is centred only on its first showing; onShow runs on every showing.
    if (!m_placed) {
        // Centred on the screen the first time; afterwards where the user left it.
        m_placed = true;
        if (QScreen *screen = this->screen()) {
            QRect r(QPoint(0, 0), size());
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
    if (onShow)
        onShow();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Without a hook every close is accepted.
    if (!onCloseQuery || onCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The empty list's page lies under the list: shown only while the list is not, so
    // neither Tab nor a screen reader finds its buttons behind the rows.
    if (watched == m_list) {
        // A minimised window hides and shows its controls too (spontaneously): not that.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
            !event->spontaneous())
            SetObjectVisible(QStringLiteral("emptypage"), event->type() == QEvent::Hide);
        // Returns false so the list still handles its own show and hide.
        return false;
    }
    // Fires for presses on the buttons, the list viewport, the preview and the icon. m_list itself
    // returned above, and the title picture is left out.
    if (event->type() == QEvent::MouseButtonPress && watched != m_titlePicture && onControlMouseDown)
        onControlMouseDown();
    // Needs a left-button release inside the icon, so a press dragged off it does not count. The
    // click is consumed.
    if (watched == m_icon && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        m_icon->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()) &&
        onIconClick) {
        onIconClick();
        return true;
    }
    if (watched == m_titlePicture) {
        // The title picture is a handle that moves the window.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // m_drag's result decides whether the mouse event is consumed.
            return m_drag.press(this, *static_cast<QMouseEvent *>(event));
        case QEvent::MouseMove:
            return m_drag.move(this, *static_cast<QMouseEvent *>(event));
        case QEvent::MouseButtonRelease:
            return m_drag.release();
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
