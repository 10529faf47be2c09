#pragma once

class CommandTable;
class MainWindow;
class SkinCommands;

// The command table on the main window's controls.
namespace commandbinding
{

// Every button, menu item and skin object the table names runs its command.
void bind(const CommandTable &commands, MainWindow &w, SkinCommands &skin);

// Every control of a command shows the command's state in force: buttons, menu items
// (wherever they also stand, the tray's menu and the DVD pop-up menu among them) and the
// skin's drawn buttons; its invisible regions keep taking clicks, and their commands
// refuse with a word why. Start or Stop shows, as the states say.
void showStates(const CommandTable &commands, MainWindow &w);

} // namespace commandbinding
