/*
 * Connects the command table to the main window. bind gives each table entry a single runner and
 * hangs it on the entry's buttons, menu items and skin objects. showStates then shows each
 * command's enabled state on the same controls and picks which of Start and Stop is visible. Any
 * control name the window does not know is skipped.
 */
#include "shell/widgets/commandbinding.h"

#include "shell/commandtable.h"
#include "shell/skin/imagebutton.h"
#include "shell/skin/skinengine.h"
#include "shell/skincommands.h"
#include "shell/widgets/mainwindow.h"

#include <QAction>

namespace commandbinding
{

void bind(const CommandTable &commands, MainWindow &w, SkinCommands &skin)
{
    for (const CommandTable::Entry &e : CommandTable::entries()) {
        // A single runner per entry, shared by all of the entry's controls. Each connection uses
        // its control as the context object, so it ends when that control is destroyed.
        const std::function<void()> run = commands.runner(QString::fromLatin1(e.id));
        for (const char *name : e.buttons)
            if (QAbstractButton *b = w.button(QString::fromLatin1(name)))
                QObject::connect(b, &QAbstractButton::clicked, b, run);
        for (const char *name : e.menuItems)
            if (QAction *a = w.action(QString::fromLatin1(name)))
                QObject::connect(a, &QAction::triggered, a, run);
        for (const char *name : e.skinObjects)
            skin.setAction(QString::fromLatin1(name), run);
    }
}

void showStates(const CommandTable &commands, MainWindow &w)
{
    skin::SkinnedWindow *skinned = w.skinned();
    for (const CommandTable::Entry &e : CommandTable::entries()) {
        // Entries without a state item keep whatever enabled state their controls have.
        if (!e.stateItem)
            continue;
        const bool on = commands.isEnabled(QString::fromLatin1(e.id));
        for (const char *name : e.buttons)
            if (QAbstractButton *b = w.button(QString::fromLatin1(name)))
                b->setEnabled(on);
        for (const char *name : e.menuItems)
            if (QAction *a = w.action(QString::fromLatin1(name)))
                a->setEnabled(on);
        // Only button-kind skin objects are disabled, which swaps in their disabled picture.
        // Without a skinned window this step is skipped.
        if (skinned)
            for (const char *name : e.skinObjects)
                if (skin::SkinObject *o = skinned->FindObject(QString::fromLatin1(name));
                    o && o->definition().kind == skin::ObjectKind::Button)
                    o->setEnabled(on);
    }
    // Start and Stop are shown or hidden, not disabled: each of them occupies the place of the
    // other.
    const CommandStateTable::States &states = commands.states();
    if (QAbstractButton *b = w.button(QStringLiteral("bt_start")))
        b->setVisible(states.startShown);
    if (QAbstractButton *b = w.button(QStringLiteral("Bt_Convertstop")))
        b->setVisible(states.stopShown);
    // The skin's start and stop objects lie under the buttons they stand for.
    w.SetObjectVisible(QStringLiteral("converter"), states.startShown);
    w.SetObjectVisible(QStringLiteral("stopconverter"), states.stopShown);
}

} // namespace commandbinding
