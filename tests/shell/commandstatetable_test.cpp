/*
 * Tests the pure mapping from CommandStateTable::Inputs to the items it enables and to whether
 * Start or Stop is shown. A table of cases is fed through compute(), and the enabled names are
 * compared in items() order. A second test checks that items() names each item once and that an
 * unknown name reads disabled. A third sweeps every input combination and requires each pair in
 * twins() to agree, then spot-checks a few menu items.
 */
#include "shell/commandstatetable.h"

#include <gtest/gtest.h>

namespace
{

// Walks items() in its own order, and QStringList equality is order-sensitive, so each expected
// list below must follow that order.
QStringList enabledItems(const CommandStateTable::States &s)
{
    QStringList names;
    for (const QString &name : CommandStateTable::items())
        if (s.isEnabled(name))
            names << name;
    return names;
}

using Inputs = CommandStateTable::Inputs;

} // namespace

TEST(CommandStates, EachRowEnablesExactlyItsItems)
{
    const struct {
        const char *name;
        Inputs in;
        QStringList enabled;
        // Expected visibility of Start; Stop is required to be its exact opposite in every case.
        bool startShown;
    } cases[] = {
        {"an empty list: only the two ways of adding a DVD",
         {},
         {"AddFiles2", "AddFolder2", "bt_dvdopen", "bt_ifo"},
         true},
        {"rows, none selected",
         {.hasRows = true},
         {"AddFiles2", "AddFolder2", "Clear2", "SelectAll1", "UnselectAll1", "Convert2",
          "bt_dvdopen", "bt_ifo", "bt_clear", "bt_chapte", "bt_set", "bt_start"},
         true},
        {"a selected row",
         {.hasRows = true, .anySelected = true},
         {"AddFiles2", "AddFolder2", "Properties1", "Remove1", "Clear2", "Rename1", "SelectAll1",
          "UnselectAll1", "Convert2", "bt_dvdopen", "bt_ifo", "bt_remove", "bt_clear", "bt_chapte",
          "bt_set", "bt_play", "bt_cut", "bt_start"},
         true},
        {"a preview, whatever the selection: only the player's buttons",
         {.hasRows = true, .anySelected = true, .previewPlaying = true},
         {"bt_back", "bt_next", "bt_playstop", "bt_playpause", "bt_images"},
         true},
        {"a conversion: Stop in Start's place, with Pause",
         {.hasRows = true, .anySelected = true, .converting = true},
         {"Pause1", "Stop2", "Bt_Convertstop", "bt_pause"},
         false},
        {"a conversion goes over a preview",
         {.hasRows = true, .previewPlaying = true, .converting = true},
         {"Pause1", "Stop2", "Bt_Convertstop", "bt_pause"},
         false},
        {"a stopped encoder still finishing, or an import: nothing",
         {.hasRows = true, .anySelected = true, .settling = true},
         {},
         true},
    };
    for (const auto &c : cases) {
        const CommandStateTable::States s = CommandStateTable::compute(c.in);
        EXPECT_EQ(enabledItems(s), c.enabled) << c.name;
        EXPECT_EQ(s.startShown, c.startShown) << c.name;
        // Start and Stop are never expected to be shown together, nor both hidden.
        EXPECT_EQ(s.stopShown, !c.startShown) << c.name;
    }
}

TEST(CommandStates, EveryItemIsNamedOnce)
{
    QStringList items = CommandStateTable::items();
    // removeDuplicates() returns how many entries it dropped, so zero means no name appears twice.
    EXPECT_EQ(items.removeDuplicates(), 0);
    // A name outside items() must read as disabled rather than fail.
    EXPECT_FALSE(CommandStateTable::compute({}).isEnabled(QStringLiteral("no such item")));
}

// The DVD pop-up menu's items run the commands of the menu bar's and share their states.
TEST(CommandStates, TheDvdPopupMenuFollowsTheMenuBar)
{
    // Five nested booleans give all 32 input combinations.
    for (bool hasRows : {false, true})
        for (bool anySelected : {false, true})
            for (bool previewPlaying : {false, true})
                for (bool converting : {false, true})
                    for (bool settling : {false, true}) {
                        // Positional, so it relies on the field order the designated initializers
                        // above also use; anding with hasRows turns "selected but no rows" into
                        // the unselected case.
                        const Inputs in{hasRows, anySelected && hasRows, previewPlaying, converting,
                                        settling};
                        const CommandStateTable::States s = CommandStateTable::compute(in);
                        // For every input, each key of twins() and its value must be enabled or
                        // disabled together.
                        for (auto it = CommandStateTable::twins().begin();
                             it != CommandStateTable::twins().end(); ++it)
                            EXPECT_EQ(s.isEnabled(it.key()), s.isEnabled(it.value()))
                                << it.key().toStdString();
                    }
    // Agreement alone would pass if both twins were wrong, so a few concrete values are pinned as
    // well.
    const CommandStateTable::States converting =
        CommandStateTable::compute({.hasRows = true, .converting = true});
    EXPECT_FALSE(converting.isEnabled(QStringLiteral("Convert1")));
    EXPECT_TRUE(converting.isEnabled(QStringLiteral("Stop1")));
    EXPECT_FALSE(CommandStateTable::compute({}).isEnabled(QStringLiteral("MenuItem10")));
}
