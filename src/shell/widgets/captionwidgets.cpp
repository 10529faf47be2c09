/*
 * Puts translated texts on the program's widgets. applyCaptions resolves each caption's target in
 * a fixed order: first a job-list column ("lv#N"), then an action of the main window, then a
 * window title or a named child in each window. applyAccessibleNames gives names and descriptions
 * to the image buttons, to three plain controls and to every object of every skinned window. A
 * name equal to the visible caption is left empty, so the control keeps following its text.
 */
#include "shell/widgets/captionwidgets.h"

#include "core/formatsettings.h"
#include "core/textlookup.h"
#include "shell/accessiblenames.h"
#include "shell/captions.h"
#include "shell/skin/imagebutton.h"
#include "shell/skin/skinengine.h"
#include "shell/widgets/joblistview.h"
#include "shell/widgets/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>

void applyCaptions(const TextLookup &texts, FormatSettings &format, MainWindow &w,
                   const std::vector<QWidget *> &windows)
{
    // The settings dialog's list captions come first, apart from the table.
    captions::applyListCaptions(texts, format);
    for (const CaptionEntry &e : captions::table()) {
        const QString text = captions::lookUp(texts, e);
        const QString target = QString::fromUtf8(e.target);
        if (target.startsWith(QLatin1String("lv#"))) {
            // Example: "lv#2" sets column 2. A target with no number after the prefix gives 0, so
            // it sets column 0.
            w.jobListView()->setColumnCaption(target.mid(3).toInt(), text);
            continue;
        }
        // An action wins over any widget of the same name.
        if (QAction *a = w.action(target)) {
            a->setText(text);
            continue;
        }
        // Windows are tried in the order given and null ones are skipped. The first window whose
        // own name matches, or that holds a matching child, ends the search.
        for (QWidget *window : windows) {
            if (!window)
                continue;
            if (window->objectName() == target) {
                window->setWindowTitle(text);
                break;
            }
            QWidget *control = window->findChild<QWidget *>(target);
            if (!control)
                continue;
            // A tool tip goes on any kind of widget. For other kinds, a widget that is not a
            // button, label or group box gets no text, but the search still stops at it.
            if (e.kind == CaptionEntry::ToolTip)
                control->setToolTip(text);
            else if (auto *button = qobject_cast<QAbstractButton *>(control))
                button->setText(text);
            else if (auto *label = qobject_cast<QLabel *>(control))
                label->setText(text);
            else if (auto *group = qobject_cast<QGroupBox *>(control))
                group->setTitle(text);
            break;
        }
    }
}


void applyAccessibleNames(const TextLookup &texts, MainWindow &w, bool fileEdition)
{
    for (skin::ImageButton *b : w.findChildren<skin::ImageButton *>()) {
        // A control named by its caption keeps following it ("Pause", then "Continue").
        const AccessibleText t = accessibleText(texts, b->objectName(), b->text(), fileEdition);
        // Example: for the caption "&Pause", a looked-up name of "Pause" is stored as empty. An
        // empty description falls back to the tool tip.
        b->setAccessibleName(t.name == QString(b->text()).remove(QLatin1Char('&')) ? QString() : t.name);
        b->setAccessibleDescription(t.description.isEmpty() ? b->toolTip() : t.description);
    }
    // Ordinary controls are named by the skin's label beside them.
    for (const auto &[control, label] : {std::pair{"ed_output", "outputlabel"},
                                         {"cb_audio", "audio"}, {"cb_subtitle", "subtitle"}})
        if (QWidget *c = w.findChild<QWidget *>(QString::fromLatin1(control)))
            c->setAccessibleName(w.objectText(QString::fromLatin1(label)));
    // Covers only the windows that the engine still holds.
    for (skin::SkinnedWindow *skinned : w.skinEngine().windows())
        for (const auto &o : skinned->objects()) {
            if (!o->control() || o->definition().kind == skin::ObjectKind::Text)
                continue; // a text's name is the text itself
            const AccessibleText t = accessibleText(texts, o->name(), o->text(), fileEdition);
            // Unlike the buttons above, an empty description is passed on as it is, with no
            // tool-tip fallback.
            o->setAccessibleText(t.name == QString(o->text()).remove(QLatin1Char('&')) ? QString() : t.name,
                                 t.description);
        }
}
