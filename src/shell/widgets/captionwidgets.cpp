#include "shell/widgets/captionwidgets.h"

#include "core/formatsettings.h"
#include "core/textlookup.h"
#include "shell/captions.h"
#include "shell/widgets/joblistview.h"
#include "shell/widgets/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>

void applyCaptions(const TextLookup &texts, FormatSettings &format, MainWindow &w,
                   const std::vector<QWidget *> &windows)
{
    captions::applyListCaptions(texts, format);
    for (const CaptionEntry &e : captions::table()) {
        const QString text = captions::lookUp(texts, e);
        const QString target = QString::fromUtf8(e.target);
        if (target.startsWith(QLatin1String("lv#"))) {
            w.jobListView()->setColumnCaption(target.mid(3).toInt(), text);
            continue;
        }
        if (QAction *a = w.action(target)) {
            a->setText(text);
            continue;
        }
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

