// The window as assistive technology sees it: the accessibility tree read from the top
// the way a screen reader walks it (names, roles, states, values), the controls
// operated through their actions, and the keyboard's way through the window.
#include "app/converterapp.h"
#include "shell/languages.h"
#include "shell/skin/skinengine.h"
#include "shell/widgets/mainwindow.h"
#include "shell/widgets/pickerpanels.h"

#include "support/testenv.h"
#include "support/windowtesting.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{

struct Node {
    QAccessible::Role role = QAccessible::NoRole;
    QString name, description, value;
    QAccessible::State state;
    QString parent; // the object name of the nearest named ancestor
};

// Every node under the window, by the object name of the widget it speaks for.
std::map<QString, Node> readTree(QWidget &window)
{
    std::map<QString, Node> nodes;
    const std::function<void(QAccessibleInterface *, const QString &, int)> walk =
        [&](QAccessibleInterface *iface, const QString &parent, int depth) {
            if (!iface || depth > 12)
                return;
            QString key = iface->object() ? iface->object()->objectName() : QString();
            if (!key.isEmpty())
                nodes[key] = Node{iface->role(), iface->text(QAccessible::Name),
                                  iface->text(QAccessible::Description),
                                  iface->text(QAccessible::Value), iface->state(), parent};
            for (int i = 0; i < iface->childCount(); ++i)
                walk(iface->child(i), key.isEmpty() ? parent : key, depth + 1);
        };
    walk(QAccessible::queryAccessibleInterface(&window), {}, 0);
    return nodes;
}

QAccessibleInterface *interfaceOf(QWidget &window, const char *name)
{
    QWidget *w = window.findChild<QWidget *>(QString::fromLatin1(name));
    return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

// A control people operate: a screen reader must be able to say what it is.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::CheckBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
        return true;
    default:
        return false;
    }
}

struct Program {
    explicit Program(const char *exe = "marlo-video-converter", const char *language = nullptr)
    {
        if (language)
            languages::saveChoice(config.path(), QString::fromLatin1(language));
        app = std::make_unique<ConverterApp>(QString::fromLatin1(exe), testenv::programDir(),
                                             config.path());
        w = &app->mainWindow();
        w->show();
        w->activateWindow();
        QApplication::processEvents();
        (void)QTest::qWaitForWindowActive(w, 2000);
    }
    QTemporaryDir config;
    std::unique_ptr<ConverterApp> app;
    MainWindow *w = nullptr;
};

QString focused()
{
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

} // namespace

TEST(Accessibility, EverySkinControlHasItsNameRoleAndState)
{
    Program p;
    const std::map<QString, Node> tree = readTree(*p.w);
    using R = QAccessible::Role;
    const struct {
        const char *object;
        R role;
        const char *name;
    } expected[] = {
        // The title strip's menus and the window's own buttons, drawn by the skin.
        {"skin_file", R::ButtonMenu, "File"},
        {"skin_settings", R::ButtonMenu, "Edit"},
        {"skin_purchase", R::ButtonMenu, "Actions"},
        {"skin_register", R::ButtonMenu, "Tools"},
        {"skin_help", R::ButtonMenu, "Help"},
        {"skin_mainmin", R::Button, "Minimize"},
        {"skin_mainclose", R::Button, "Close"},
        // The toolbar's image buttons; the file edition adds files and folders.
        {"bt_dvdopen", R::Button, "Add Files"},
        {"bt_ifo", R::Button, "Add Folder"},
        {"bt_remove", R::Button, "Remove"},
        {"bt_clear", R::Button, "Clear"},
        {"bt_set", R::Button, "Settings"},
        {"skin_profiles", R::ButtonMenu, "Output format"},
        {"skin_profilecaption", R::StaticText, "Output format"},
        // The empty list's own way in.
        {"skin_emptytitle", R::StaticText, "Nothing to convert yet"},
        {"skin_openfiles", R::Button, "Add Files"},
        {"skin_openfolder", R::Button, "Add Folder"},
        {"skin_outputlabel", R::StaticText, "Output folder"},
        {"skin_browse", R::Button, "Browse"},
        {"skin_open", R::Button, "Open"},
        // The preview: icon-only buttons are named all the same.
        {"skin_play_bar", R::Slider, "Position"},
        {"bt_back", R::Button, "Step back"},
        {"bt_play", R::Button, "Play"},
        {"bt_next", R::Button, "Step forward"},
        {"bt_playstop", R::Button, "Stop"},
        {"bt_cut", R::Button, "Cut"},
        {"bt_images", R::Button, "Save image"},
        // The run.
        {"bt_mergeno", R::CheckBox, "Merge into one file"},
        {"bt_mergeyse", R::CheckBox, "Merge into one file"},
        {"bt_start", R::Button, "Start"},
        {"Bt_Convertstop", R::Button, "Stop"},
        {"bt_pause", R::Button, "Pause"},
        {"skin_convertinfo", R::Grouping, "Conversion"},
        {"skin_convertpos", R::ProgressBar, "Conversion progress"},
        {"skin_usedlabel", R::StaticText, "Elapsed"},
        {"skin_restlabel", R::StaticText, "Remaining"},
        // The picker: categories are tabs, profiles buttons, page buttons links.
        {"img_gvideo1", R::PageTab, "Video"},
        {"img_modern", R::PageTab, "Modern video"},
        {"Image94", R::Link, "More video formats \u203a"},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.object);
        const auto it = tree.find(QString::fromLatin1(e.object));
        ASSERT_NE(it, tree.end());
        EXPECT_EQ(it->second.role, e.role);
        EXPECT_EQ(it->second.name, QString::fromUtf8(e.name));
    }
    // States and values a screen reader announces.
    EXPECT_TRUE(tree.at(QStringLiteral("skin_profiles")).state.hasPopup);
    EXPECT_FALSE(tree.at(QStringLiteral("skin_profiles")).value.isEmpty());
    EXPECT_TRUE(tree.at(QStringLiteral("bt_mergeno")).state.checkable);
    EXPECT_FALSE(tree.at(QStringLiteral("bt_mergeno")).state.checked);
    EXPECT_TRUE(tree.at(QStringLiteral("bt_mergeyse")).state.checked);
    EXPECT_TRUE(tree.at(QStringLiteral("bt_mergeyse")).state.invisible); // one side shows
    EXPECT_TRUE(tree.at(QStringLiteral("skin_play_bar")).state.focusable);
    EXPECT_EQ(tree.at(QStringLiteral("skin_play_bar")).description,
              QStringLiteral("drag to move the preview to another moment"));
    EXPECT_EQ(tree.at(QStringLiteral("skin_profiles")).description,
              QStringLiteral("choose the output format or the device to convert for"));
    EXPECT_TRUE(tree.at(QStringLiteral("skin_emptytitle")).state.readOnly);
    EXPECT_TRUE(tree.at(QStringLiteral("bt_start")).state.disabled); // nothing to convert
    // The information panel holds its texts; drawn decorations are not told.
    EXPECT_EQ(tree.at(QStringLiteral("skin_usedlabel")).parent, QStringLiteral("skin_convertinfo"));
    EXPECT_EQ(tree.count(QStringLiteral("skin_profilechevron")), 0u);
    EXPECT_EQ(tree.count(QStringLiteral("skin_di")), 0u);

    // No control that shows goes without a name.
    for (const auto &[object, node] : tree)
        if (isControl(node.role) && !node.state.invisible)
            EXPECT_FALSE(node.name.trimmed().isEmpty()) << object.toStdString();

    // The trimming window's drawn controls.
    QWidget *cutter = p.w->findChild<QWidget *>(QStringLiteral("Tfm_dvdcutter"));
    ASSERT_NE(cutter, nullptr);
    const std::map<QString, Node> trimming = readTree(*cutter);
    const struct {
        const char *object;
        R role;
        const char *name;
    } cutterControls[] = {
        {"skin_cut_play_bar", R::Slider, "Position"}, {"skin_hou", R::Button, "Step back"},
        {"skin_play", R::Button, "Play"},              {"skin_pause", R::Button, "Pause"},
        {"skin_stop", R::Button, "Stop"},              {"skin_qian", R::Button, "Step forward"},
        {"skin_begin", R::Button, "Set start"},        {"skin_end", R::Button, "Set end"},
        {"skin_cutclose", R::Button, "Close"},
    };
    for (const auto &e : cutterControls) {
        SCOPED_TRACE(e.object);
        const auto it = trimming.find(QString::fromLatin1(e.object));
        ASSERT_NE(it, trimming.end());
        EXPECT_EQ(it->second.role, e.role);
        EXPECT_EQ(it->second.name, QString::fromUtf8(e.name));
    }
}

TEST(Accessibility, TheNamesAreInTheChosenLanguage)
{
    Program p("marlo-video-converter", "de");
    const std::map<QString, Node> tree = readTree(*p.w);
    EXPECT_EQ(tree.at(QStringLiteral("skin_mainclose")).name, QStringLiteral("Schließen"));
    EXPECT_EQ(tree.at(QStringLiteral("skin_profiles")).name, QStringLiteral("Ausgabeformat"));
    EXPECT_EQ(tree.at(QStringLiteral("bt_images")).name, QStringLiteral("Bild speichern"));
    EXPECT_EQ(tree.at(QStringLiteral("skin_file")).name, QStringLiteral("Datei"));
    EXPECT_EQ(tree.at(QStringLiteral("ed_output")).name, p.w->objectText(QStringLiteral("outputlabel")));
}

TEST(Accessibility, AScreenReaderOperatesTheControlsByTheirActions)
{
    Program p;
    MainWindow &w = *p.w;
    PickerPanels &panels = w.pickerPanels();
    skin::SkinObject *chosen = w.skinned()->FindObject(QStringLiteral("profilestext"));
    ASSERT_NE(chosen, nullptr);

    // "Output format": pressed, the picker opens.
    QAccessibleInterface *profiles = interfaceOf(w, "skin_profiles");
    ASSERT_NE(profiles, nullptr);
    ASSERT_NE(profiles->actionInterface(), nullptr);
    EXPECT_TRUE(profiles->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    profiles->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    ASSERT_TRUE(panels.panelVisible(QStringLiteral("pl_main")));

    // The "Modern video" tab shows its panel; its first profile, pressed, is chosen.
    QAccessibleInterface *modern = interfaceOf(w, "img_modern");
    ASSERT_NE(modern, nullptr);
    modern->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    ASSERT_TRUE(panels.panelVisible(QStringLiteral("pl_modern1")));
    EXPECT_TRUE(modern->state().selected);
    QAccessibleInterface *first = interfaceOf(w, "btim_133");
    ASSERT_NE(first, nullptr);
    const QString profileName = first->text(QAccessible::Name);
    ASSERT_FALSE(profileName.isEmpty());
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_FALSE(panels.panelVisible(QStringLiteral("pl_main")));
    EXPECT_TRUE(chosen->text().contains(profileName)) << chosen->text().toStdString();
    EXPECT_EQ(profiles->text(QAccessible::Value), chosen->text());

    // The merge switch: pressed, the other side shows, told as checked.
    QAccessibleInterface *mergeOff = interfaceOf(w, "bt_mergeno");
    ASSERT_NE(mergeOff, nullptr);
    mergeOff->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QApplication::processEvents();
    QAccessibleInterface *mergeOn = interfaceOf(w, "bt_mergeyse");
    EXPECT_FALSE(mergeOn->state().invisible);
    EXPECT_TRUE(mergeOn->state().checked);
    EXPECT_TRUE(mergeOff->state().invisible);

    // The seek bar is a value a reader can read and set.
    QAccessibleInterface *seek = interfaceOf(w, "skin_play_bar");
    ASSERT_NE(seek, nullptr);
    ASSERT_NE(seek->valueInterface(), nullptr);
    EXPECT_EQ(seek->valueInterface()->maximumValue().toDouble(), 100.0);
    seek->valueInterface()->setCurrentValue(40.0);
    EXPECT_EQ(w.GetSliderPosition(QStringLiteral("play_bar")), 4000);
    EXPECT_DOUBLE_EQ(seek->valueInterface()->currentValue().toDouble(), 40.0);
    seek->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(w.GetSliderPosition(QStringLiteral("play_bar")), 4100);
}

TEST(Accessibility, TabWalksTheWindowInReadingOrderAndEnterPresses)
{
    Program p;
    MainWindow &w = *p.w;
    // With a row in the list, its commands and the preview's take part.
    p.app->importer().addFilePaths(
        {testenv::fixtureDir() + QStringLiteral("/clips/long_640x480.mp4")});
    ASSERT_TRUE(waitFor([&] { return !p.app->importer().importing(); }));
    ASSERT_EQ(p.app->jobs().rowCount(), 1);
    QApplication::processEvents();
    QWidget *start = w.findChild<QWidget *>(QStringLiteral("skin_file"));
    ASSERT_NE(start, nullptr);
    start->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), QStringLiteral("skin_file"));

    // Once round the window with Tab; keys come as the platform hands them to the window.
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    QStringList visited{focused()};
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
        if (focused() == visited.first())
            break;
        visited << focused();
    }
    ASSERT_EQ(focused(), visited.first()) << visited.join(u' ').toStdString();
    // The order a sighted reader takes: menus, toolbar, output format, list, empty
    // list's buttons, output folder, preview, the run, the window's buttons.
    const QStringList order = {"skin_file",     "skin_help",   "bt_dvdopen",  "bt_clear",
                               "skin_profiles", "lv",          "ed_output",   "skin_browse",
                               "skin_open",     "bt_play",   "bt_mergeno",
                               "bt_start",      "skin_mainmin", "skin_mainclose"};
    qsizetype at = -1;
    for (const QString &name : order) {
        const qsizetype i = visited.indexOf(name);
        EXPECT_GT(i, at) << name.toStdString() << " in " << visited.join(u' ').toStdString();
        at = std::max(at, i);
    }
    // The empty list's buttons lie behind the rows now: not on the way.
    EXPECT_FALSE(visited.contains(QStringLiteral("skin_openfiles")));
    // Every control that shows and takes Tab is on the way (none is left out).
    for (QWidget *c : w.findChildren<QWidget *>())
        if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) &&
            c->window() == &w)
            EXPECT_TRUE(visited.contains(c->objectName())) << c->objectName().toStdString();

    // Enter on "Output format" opens the picker with the focus on its open category.
    w.findChild<QWidget *>(QStringLiteral("skin_profiles"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    PickerPanels &panels = w.pickerPanels();
    ASSERT_TRUE(panels.panelVisible(QStringLiteral("pl_main")));
    auto *tile = qobject_cast<PickerTile *>(QApplication::focusWidget());
    ASSERT_NE(tile, nullptr) << focused().toStdString();
    EXPECT_EQ(tile->role(), PickerTile::Role::Category);
    EXPECT_TRUE(tile->hovered());

    // Down to "Audio": its panel shows; Tab goes into it; Enter chooses the profile.
    while (focused() != QStringLiteral("img_audio1")) {
        const QString before = focused();
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
        ASSERT_NE(focused(), before);
    }
    EXPECT_TRUE(panels.panelVisible(QStringLiteral("pl_audio1")));
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("btim_15"));
    const QString profileName = panels.button(15)->title();
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(panels.panelVisible(QStringLiteral("pl_main")));
    EXPECT_TRUE(w.skinned()->FindObject(QStringLiteral("profilestext"))->text().contains(profileName));
    EXPECT_EQ(focused(), QStringLiteral("skin_profiles")); // back where the reader was

    // Escape closes the picker and keeps the reader there too.
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(panels.panelVisible(QStringLiteral("pl_main")));
    QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(panels.panelVisible(QStringLiteral("pl_main")));
    EXPECT_EQ(focused(), QStringLiteral("skin_profiles"));
}

// The keyboard is in one category's panel when the pointer opens another: one category is
// open, one panel shows, and the focus goes along to the open category.
TEST(Accessibility, ThePointerOpeningAnotherCategoryTakesTheFocusAlong)
{
    Program p;
    MainWindow &w = *p.w;
    PickerPanels &panels = w.pickerPanels();
    w.findChild<QWidget *>(QStringLiteral("skin_profiles"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(panels.panelVisible(QStringLiteral("pl_main")));
    // In the iPod panel; when it goes, the next tile along is the iPhone category.
    for (int i = 0; i < 14 && focused() != QStringLiteral("img_ipod"); ++i)
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("btim_27"));

    PickerTile *audio = panels.category(2);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 10), audio->mapToGlobal(QPointF(5, 10)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(audio, &move);
    QApplication::processEvents();
    QApplication::processEvents();

    QStringList shown;
    for (const QString &panel : ProfilePicker::allPanels())
        if (panels.panelVisible(panel))
            shown << panel;
    EXPECT_EQ(shown, QStringList{QStringLiteral("pl_audio1")});
    int open = 0;
    for (int k = 1; panels.category(k); ++k)
        open += panels.category(k)->hovered() ? 1 : 0;
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(audio->hovered());
    EXPECT_EQ(focused(), QStringLiteral("img_audio1"));
}

TEST(Accessibility, TheFocusRingShowsRoundAnAccentColouredButton)
{
    Program p;
    MainWindow &w = *p.w;
    // "Add Files" of the empty list is filled with the accent colour the ring is drawn in.
    const QRect button = p.w->objectRect(QStringLiteral("openfiles"));
    ASSERT_FALSE(button.isEmpty());
    const QImage before = w.grab().toImage();
    w.findChild<QWidget *>(QStringLiteral("skin_openfiles"))->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage after = w.grab().toImage();
    // The ring: pixels just outside the button turn blue; inside nothing changes.
    int ring = 0, inside = 0;
    for (int y = button.top() - 3; y <= button.bottom() + 3; ++y)
        for (int x = button.left() - 3; x <= button.right() + 3; ++x) {
            const bool changed = before.pixel(x, y) != after.pixel(x, y);
            if (button.adjusted(2, 2, -2, -2).contains(x, y))
                inside += changed;
            else if (!button.contains(x, y) && changed && qBlue(after.pixel(x, y)) > 150 &&
                     qRed(after.pixel(x, y)) < 120)
                ++ring;
        }
    EXPECT_GT(ring, 2 * (button.width() + button.height()));
    EXPECT_EQ(inside, 0);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Each menu title takes the width of its word in every language, the DVD edition's DVD menu
// too, and none covers the next.
TEST(Accessibility, MenuTitlesStandApartInEveryLanguage)
{
    for (const char *exe : {"marlo-video-converter", "marlo-dvd-converter"}) {
        for (const char *language : {"en", "de", "fr", "es"}) {
            SCOPED_TRACE(std::string(exe) + " " + language);
            Program p(exe, language);
            std::vector<skin::SkinObject *> titles;
            for (const char *name : {"file", "settings", "purchase", "register", "help", "dvdfile"})
                if (skin::SkinObject *o = p.w->skinned()->FindObject(QString::fromLatin1(name));
                    o && o->isVisible())
                    titles.push_back(o);
            ASSERT_EQ(titles.size(), std::string(exe).find("dvd") != std::string::npos ? 6u : 5u);
            for (size_t i = 0; i < titles.size(); ++i) {
                QFont font = p.w->font();
                font.setPixelSize(titles[i]->definition().fontSize);
                font.setBold(titles[i]->definition().bold);
                EXPECT_GE(titles[i]->rect().width(),
                          QFontMetrics(font).horizontalAdvance(titles[i]->text()))
                    << titles[i]->text().toStdString();
                if (i > 0)
                    EXPECT_GE(titles[i]->rect().left(), titles[i - 1]->rect().right())
                        << titles[i - 1]->text().toStdString() << " covers "
                        << titles[i]->text().toStdString();
            }
        }
    }
}
