/*
 * Checks CommandTable's binding of controls to commands and its use of computed states. The first
 * test walks entries(): ids must be unique, and any stateItem must exist in
 * CommandStateTable::items(). Every button, menu item and skin object must be bound once and must
 * resolve back to its command through commandOf(), and every state item must resolve to some
 * command. The second test defines one action and applies states from compute() with setStates().
 * It then queries isEnabled() by command id and checks that run() and runner() each invoke the
 * action.
 */
#include "shell/commandtable.h"

#include <QSet>

#include <gtest/gtest.h>

// Every control belongs to one command, and every command's rule is a line of the
// command states: a control bound twice, or a rule that names no line, would let two
// ways to one command drift apart.
TEST(CommandTable, EachControlRunsOneCommandAndEachRuleIsALineOfTheStates)
{
    QSet<QString> ids;
    QSet<QString> names;
    for (const CommandTable::Entry &e : CommandTable::entries()) {
        const QString id = QString::fromLatin1(e.id);
        EXPECT_FALSE(ids.contains(id)) << e.id << " is defined twice";
        ids.insert(id);
        // stateItem may be null, and only a set one is checked against the state lines.
        if (e.stateItem) {
            EXPECT_TRUE(CommandStateTable::items().contains(QString::fromLatin1(e.stateItem)))
                << e.id << ": " << e.stateItem;
        }
        // The three control lists share one set of names, so a name in both buttons and menuItems
        // counts as bound twice.
        for (const auto *list : {&e.buttons, &e.menuItems, &e.skinObjects})
            for (const char *name : *list) {
                const QString n = QString::fromLatin1(name);
                EXPECT_FALSE(names.contains(n)) << name << " is bound twice";
                names.insert(n);
                EXPECT_EQ(CommandTable::commandOf(n), id) << name;
            }
    }
    // An unknown control resolves to an empty id.
    EXPECT_TRUE(CommandTable::commandOf(QStringLiteral("nothing")).isEmpty());
    // Every line of the command states is some command's control.
    for (const QString &item : CommandStateTable::items())
        EXPECT_FALSE(CommandTable::commandOf(item).isEmpty()) << item.toStdString();
}

TEST(CommandTable, ACommandIsEnabledByItsLineAndRunsItsOneAction)
{
    CommandTable table;
    int started = 0;
    // Only "start" gets an action; "stop" is left without one.
    table.define(QStringLiteral("start"), [&] { ++started; });
    const struct {
        const char *name;
        CommandStateTable::Inputs in;
        QStringList enabled, disabled;
    } cases[] = {
        {"an empty list", {}, {"addDvd", "addIfo", "about", "exit"}, {"start", "stop", "remove"}},
        {"a selected row",
         {.hasRows = true, .anySelected = true},
         {"start", "remove", "checkAllInView", "play", "cut"},
         {"stop", "pause", "saveStill"}},
        {"converting",
         {.hasRows = true, .anySelected = true, .converting = true},
         {"stop", "pause", "help"},
         {"start", "addDvd", "checkAll", "checkAllInView", "settings"}},
    };
    for (const auto &c : cases) {
        // The same table is reused across cases, so each setStates() replaces the previous case's
        // states before the checks.
        table.setStates(CommandStateTable::compute(c.in));
        for (const QString &id : c.enabled)
            EXPECT_TRUE(table.isEnabled(id)) << c.name << ": " << id.toStdString();
        for (const QString &id : c.disabled)
            EXPECT_FALSE(table.isEnabled(id)) << c.name << ": " << id.toStdString();
    }
    // An unknown command id reads as disabled.
    EXPECT_FALSE(table.isEnabled(QStringLiteral("no such command")));
    table.run(QStringLiteral("start"));
    // runner() returns a callable, which is invoked at once here and must reach the same action.
    table.runner(QStringLiteral("start"))();
    table.run(QStringLiteral("stop")); // no action: nothing
    // One increment comes from run() and one from runner().
    EXPECT_EQ(started, 2);
}
