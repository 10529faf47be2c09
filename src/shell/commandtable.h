#pragma once

#include "shell/commandstatetable.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Every command of the program, once: its id, the line of the command states whose
// rule enables it, and the window's buttons, menu items and skin objects that run it.
// Keys, the tray and the pop-up menus reach a command by its id as well, so every way
// to a command runs the same action and shows the same state.
//
// The table only binds; the program defines each command's action once. An action
// keeps its own refusals (a warning while a conversion runs): the state is what the
// controls show.
class CommandTable
{
public:
    struct Entry {
        const char *id;
        const char *stateItem; // the command states' line; null: always enabled
        std::vector<const char *> buttons;
        std::vector<const char *> menuItems;
        std::vector<const char *> skinObjects;
    };
    static const std::vector<Entry> &entries();
    static const Entry *entry(const QString &id);
    // The command a button, menu item or skin object runs; empty when none.
    static QString commandOf(const QString &name);

    // The command's action; a second definition replaces the first.
    void define(const QString &id, std::function<void()> action);
    bool isDefined(const QString &id) const { return m_actions.contains(id); }
    // Runs the command's action; an id without one does nothing.
    void run(const QString &id) const;
    // A call that runs the command, for bindings that take a function.
    std::function<void()> runner(const QString &id) const;

    // The states in force; isEnabled reads a command's from them.
    void setStates(CommandStateTable::States states) { m_states = std::move(states); }
    const CommandStateTable::States &states() const { return m_states; }
    bool isEnabled(const QString &id) const;

private:
    QHash<QString, std::function<void()>> m_actions;
    CommandStateTable::States m_states;
};
