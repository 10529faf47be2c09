/*
 * Holds one static table of every command, each row naming its state line and the buttons, menu
 * items and skin objects that trigger it. An instance binds actions to command ids and answers
 * whether a command is enabled. entries builds the table on its first call, entry scans it by id,
 * and commandOf inverts it into a hash from name to id that is built once. Actions live per
 * instance in a hash by id, and run looks them up on each call. isEnabled reads the last States
 * passed to setStates, so setStates must follow each state change for its answers to follow.
 */
#include "shell/commandtable.h"

const std::vector<CommandTable::Entry> &CommandTable::entries()
{
    // Built on first use and kept for the program's life, so the pointers entry returns stay
    // valid. Several commands can share one state line: addDvd and addFiles both follow AddFiles2,
    // so they are enabled together.
    static const std::vector<Entry> table{
        // The job list.
        {"addDvd", "AddFiles2", {"bt_dvdopen"}, {"AddFiles2", "MenuItem3"}, {"dvdopen"}},
        {"addIfo", "AddFolder2", {"bt_ifo"}, {"AddFolder2", "MenuItem8"}, {"ifoopen"}},
        {"addFiles", "AddFiles2", {}, {}, {"openfiles"}},
        {"addFolder", "AddFolder2", {}, {}, {"openfolder"}},
        {"remove", "Remove1", {"bt_remove"}, {"Remove1"}, {"remove"}},
        {"clear", "Clear2", {"bt_clear"}, {"Clear2"}, {"clear"}},
        {"rename", "Rename1", {}, {"Rename1"}, {}},
        {"properties", "Properties1", {}, {"Properties1"}, {}},
        {"checkAll", "SelectAll1", {}, {"SelectAll1"}, {}},
        {"uncheckAll", "UnselectAll1", {}, {"UnselectAll1"}, {}},
        // The DVD menu's variants also remember the marks of the current view.
        {"checkAllInView", "SelectAll1", {}, {"MenuItem10"}, {}},
        {"uncheckAllInView", "UnselectAll1", {}, {"MenuItem11"}, {}},
        {"switchView", "bt_chapte", {"bt_chapte"}, {}, {"chapter"}},
        // The run.
        {"start", "Convert2", {"bt_start"}, {"Convert2", "Convert1"}, {"converter"}},
        {"stop", "Stop2", {"Bt_Convertstop"}, {"Stop2", "Stop1"}, {"stopconverter"}},
        {"pause", "Pause1", {"bt_pause"}, {"Pause1"}, {}},
        {"settings", "bt_set", {"bt_set"}, {"settings"}, {}},
        {"mergeOff", nullptr, {"bt_mergeyse"}, {}, {}},
        {"mergeOn", nullptr, {"bt_mergeno"}, {}, {}},
        {"browse", nullptr, {}, {}, {"browse"}},
        {"openOutput", nullptr, {}, {}, {"open"}},
        {"profiles", nullptr, {}, {}, {"profiles"}},
        {"closePicker", nullptr, {}, {}, {}},
        // The preview and the stills.
        {"play", "bt_play", {"bt_play"}, {}, {}},
        {"stopPreview", "bt_playstop", {"bt_playstop"}, {}, {}},
        {"pausePreview", "bt_playpause", {"bt_playpause"}, {}, {}},
        {"togglePreview", nullptr, {}, {}, {}},
        {"stepBack", "bt_back", {"bt_back"}, {}, {}},
        {"stepForward", "bt_next", {"bt_next"}, {}, {}},
        {"saveStill", "bt_images", {"bt_images"}, {}, {}},
        {"cut", "bt_cut", {"bt_cut"}, {}, {"cutter"}},
        // The trimming window's own objects.
        {"trimPlay", nullptr, {}, {}, {"play"}},
        {"trimStop", nullptr, {}, {}, {"stop"}},
        {"trimPause", nullptr, {}, {}, {"pause"}},
        {"markBegin", nullptr, {}, {}, {"begin"}},
        {"markEnd", nullptr, {}, {}, {"end"}},
        {"trimBack", nullptr, {}, {}, {"hou"}},
        {"trimForward", nullptr, {}, {}, {"qian"}},
        {"closeTrimmer", nullptr, {}, {}, {"cutclose"}},
        // The program.
        {"background", nullptr, {}, {"RunBackground1"}, {}},
        {"about", nullptr, {}, {"About1"}, {}},
        {"help", nullptr, {}, {"Help1"}, {}},
        {"helpDocument", nullptr, {}, {}, {}},
        {"exit", nullptr, {}, {"Exit2", "Exit1"}, {"mainclose"}},
        {"quitNow", nullptr, {}, {}, {}},
        {"restore", nullptr, {}, {}, {}},
        // The skin's menus, which the keys open too.
        {"menu:file", nullptr, {}, {}, {}},
        {"menu:settings", nullptr, {}, {}, {}},
        {"menu:purchase", nullptr, {}, {}, {}},
        {"menu:register", nullptr, {}, {}, {}},
        {"menu:help", nullptr, {}, {}, {}},
    };
    return table;
}

const CommandTable::Entry *CommandTable::entry(const QString &id)
{
    // A linear search in table order in which the first matching id wins; an unknown id, an empty
    // one included, gives null.
    for (const Entry &e : entries())
        if (id == QLatin1String(e.id))
            return &e;
    return nullptr;
}

QString CommandTable::commandOf(const QString &name)
{
    // The reverse map from each name to its command, built on the first call. If a name were
    // listed under two entries, insert would keep the later entry's id.
    static const QHash<QString, QString> owners = [] {
        QHash<QString, QString> map;
        for (const Entry &e : entries())
            for (const auto *names : {&e.buttons, &e.menuItems, &e.skinObjects})
                for (const char *n : *names)
                    map.insert(QString::fromLatin1(n), QString::fromLatin1(e.id));
        return map;
    }();
    // An empty QString comes back for a name that no entry lists.
    return owners.value(name);
}

void CommandTable::define(const QString &id, std::function<void()> action)
{
    // Nothing checks the id against the table, so an action can be defined and run for an id that
    // has no entry, and isEnabled reports that id as false.
    m_actions.insert(id, std::move(action));
}

// An unknown id gives an empty std::function, which tests false, so nothing runs.
void CommandTable::run(const QString &id) const
{
    // A copy: the action may define commands anew.
    if (const std::function<void()> action = m_actions.value(id))
        action();
}

std::function<void()> CommandTable::runner(const QString &id) const
{
    // The lambda captures this, so the returned function must not outlive the table. The id is
    // looked up only when the function is called, so a later define also reaches bindings made
    // earlier.
    return [this, id] { run(id); };
}

bool CommandTable::isEnabled(const QString &id) const
{
    const Entry *e = entry(id);
    if (!e)
        return false;
    // A null stateItem means the command has no state line and is always enabled. Otherwise the
    // named line's flag in the current States decides, and a line missing from them reads false,
    // as with the default States before any setStates.
    return !e->stateItem || m_states.isEnabled(QString::fromLatin1(e->stateItem));
}
