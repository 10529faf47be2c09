/*
 * Turns raw key events into calls on a table of optional actions, so several shortcuts can fire on
 * one event. handle() runs the steps in a fixed order. First track() updates the per-key state in
 * m_down and m_pressedSince. Next, if the listening condition holds, runTable() tests every entry
 * against that state and the event. Last, handle() clears m_pressedSince, so it only ever holds
 * keys pressed by the event being handled. Any action or condition may be left empty: an empty
 * action does nothing and an empty condition counts as false.
 */
#include "shell/shortcuts.h"

#include <Qt>

#include <initializer_list>

namespace
{

// An empty action is skipped, so an Actions with unset members is valid.
void run(const std::function<void()> &action)
{
    if (action)
        action();
}

// An empty condition reads as false. A missing listening callback therefore silences the whole
// table, and a missing textFieldFocused never counts as typing.
bool ask(const std::function<bool()> &condition)
{
    return condition && condition();
}

} // namespace

Shortcuts::Shortcuts(Actions actions) : m_a(std::move(actions)) {}

// Both maps answer false for a key they have never seen, so unknown keys are up.
bool Shortcuts::held(int key) const
{
    return m_down.value(key, false) || m_pressedSince.value(key, false);
}

// Clears both maps, so no shortcut stays held until its keys are pressed again.
void Shortcuts::forgetHeldKeys()
{
    m_down.clear();
    m_pressedSince.clear();
}

void Shortcuts::track(const KeyEvent &e)
{
    // Modifier flags only ever mark keys up here; a key is marked down only by its own press
    // event.
    if (e.modifiers) {
        // The event's own modifier key is tracked below: whether a press reports itself
        // differs between platforms.
        const auto reconcile = [&](int modifierKey, int flag, std::initializer_list<int> keys) {
            // Example: Alt+Tab leaves, and Alt's release goes to another program. The next key
            // event reports no AltModifier and is not Alt itself, so Alt is recorded as up.
            if (e.key != modifierKey && !(*e.modifiers & flag))
                for (int k : keys)
                    m_down.insert(k, false);
        };
        reconcile(Qt::Key_Control, Qt::ControlModifier, {kLeftControl, kRightControl});
        reconcile(Qt::Key_Alt, Qt::AltModifier, {Qt::Key_Alt});
        reconcile(Qt::Key_Shift, Qt::ShiftModifier, {Qt::Key_Shift});
    }
    int key = e.key;
    // The two Control keys are stored under the negative sentinels, so Ctrl in the table means the
    // left one only.
    if (key == Qt::Key_Control)
        key = e.leftControl ? kLeftControl : kRightControl;
    if (e.release) {
        // An auto-repeated release is followed by a press: the key stays down.
        if (!e.autoRepeat)
            m_down.insert(key, false);
    } else {
        // Both maps are set, so the key counts as held for the rest of this event even if the same
        // event also reconciles it.
        m_down.insert(key, true);
        m_pressedSince.insert(key, true);
    }
}

void Shortcuts::handle(const KeyEvent &e)
{
    track(e);
    if (ask(m_a.listening))
        runTable(e);
    // Cleared even when not listening, so presses seen while inactive do not carry over.
    m_pressedSince.clear();
}

bool Shortcuts::keepsFromControl(const KeyEvent &e) const
{
    // True only for Space while the table is listening and no text field has focus; inside a
    // field, Space stays a typed character.
    return e.key == Qt::Key_Space && ask(m_a.listening) && !ask(m_a.textFieldFocused);
}

void Shortcuts::runTable(const KeyEvent &e)
{
    // Fires once per physical release: auto-repeated releases are excluded, so holding F5 opens
    // the picker a single time, on the final release.
    const auto released = [&e](int key) { return e.release && !e.autoRepeat && e.key == key; };
    const bool ctrl = held(kLeftControl);
    const bool alt = held(Qt::Key_Alt);
    // Unlike released(), this fires on every event while both keys are down. Holding Ctrl+G sends
    // auto-repeat presses for G, and each one runs background again.
    const auto ctrlHeld = [this, ctrl](int key) { return ctrl && held(key); };
    // Typing into a field keeps its letters and its editing keys.
    const bool typing = ask(m_a.textFieldFocused);

    if (released(Qt::Key_F1))
        run(m_a.help);
    if (released(Qt::Key_F5))
        run(m_a.openPicker);
    if (released(Qt::Key_Escape))
        run(m_a.closePicker);
    if (released(Qt::Key_X) && !typing)
        run(m_a.quitNow);
    if (released(Qt::Key_Space) && !typing)
        run(m_a.togglePreview);
    if (released(Qt::Key_R) && !typing)
        run(m_a.removeRows);
    if (released(Qt::Key_F12))
        run(m_a.saveStill);
    // Ctrl+H and F1 both reach help, and nothing returns early, so other matching entries still
    // run on the same event.
    if (ctrl && released(Qt::Key_H))
        run(m_a.help);
    // This entry uses down() rather than held(), the only Alt entry to do so.
    if (alt && down(Qt::Key_F))
        run(m_a.fileMenu);
    if (alt && held(Qt::Key_E))
        run(m_a.editMenu);
    if (alt && held(Qt::Key_A))
        run(m_a.actionsMenu);
    if (alt && held(Qt::Key_T))
        run(m_a.toolsMenu);
    if (alt && held(Qt::Key_H))
        run(m_a.helpMenu);
    if (ctrl && released(Qt::Key_A) && !typing)
        run(m_a.addDvd);
    // Ctrl+D is suppressed while the folder dialog is up, so a second one is not requested from
    // inside it.
    if (ctrl && released(Qt::Key_D) && !ask(m_a.folderDialogActive))
        run(m_a.addIfo);
    if (ctrl && released(Qt::Key_T))
        run(m_a.properties);
    if (ctrlHeld(Qt::Key_G))
        run(m_a.background);
    if (ctrl && released(Qt::Key_C) && !typing)
        run(m_a.clearRows);
    if (ctrlHeld(Qt::Key_N))
        run(m_a.rename);
    if (ctrlHeld(Qt::Key_L))
        run(m_a.checkAll);
    if (ctrlHeld(Qt::Key_U))
        run(m_a.uncheckAll);
    // Start is refused while converting, so Ctrl+V cannot start a second run.
    if (ctrl && released(Qt::Key_V) && !ask(m_a.converting) && !typing)
        run(m_a.startConversion);
    if (ctrlHeld(Qt::Key_P))
        run(m_a.togglePause);
    if (ctrlHeld(Qt::Key_S))
        run(m_a.stopConversion);
    if (ctrl && released(Qt::Key_I) && !ask(m_a.settingsDialogActive))
        run(m_a.formatSettings);
}
