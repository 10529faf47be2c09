/*
 * Moves the format dialog's settings to and from the queue settings. show copies the finish
 * action, loudness and graphics-card flags from the queue into the dialog. Button1Click copies
 * them back, recomputes output sizes if that callback is set, and then stores the profile choices
 * for the active profile. Button2Click does nothing, so the queue keeps its values. cb_sizeExit
 * checks the size text the user typed when the field is left.
 */
#include "profiles/formatsettingscontroller.h"

#include "core/formatsettings.h"
#include "core/messageboxes.h"
#include "core/profilestate.h"
#include "core/queuesettings.h"
#include "core/textlookup.h"
#include "profiles/rememberedchoices.h"

FormatSettingsController::FormatSettingsController(Context context) : m_c(std::move(context)) {}

void FormatSettingsController::show()
{
    m_c.settings.rg_finish = m_c.queue.finishAction;
    m_c.settings.evenLoudness = m_c.queue.evenLoudness;
    m_c.settings.useGraphicsCard = m_c.queue.useGraphicsCard;
}

void FormatSettingsController::Button1Click()
{
    m_c.queue.finishAction = m_c.settings.rg_finish;
    m_c.queue.evenLoudness = m_c.settings.evenLoudness;
    m_c.queue.useGraphicsCard = m_c.settings.useGraphicsCard;
    if (m_c.recomputeOutputSizes)
        m_c.recomputeOutputSizes();
    m_c.remembered.storeProfileChoices(m_c.profile.activeProfile);
}

void FormatSettingsController::Button2Click() {}

void FormatSettingsController::cb_sizeExit()
{
    const ChoiceList &size = m_c.settings.cb_size;
    // In file-size mode the text must parse to a non-zero number of bytes. The picture-size checks
    // below are skipped either way.
    if (m_c.settings.sizeIsFileSize) {
        if (fileSizeBytes(size.text()) == 0) {
            const QString text = QStringLiteral(
                "Invalid file size, please type a number of megabytes (such as 25) or select "
                "from the pull-down menu.");
            m_c.boxes.warning(m_c.texts.LookUpText(QStringLiteral("MessageDlg"), text, text));
        }
        return;
    }
    const QString sourceSize = addText(m_c.texts, QStringLiteral("The original width and height"));
    const QString last = size.lastItem();
    // The check is skipped when the list's last item is the translated "original size" entry,
    // "PAL" or "NTSC".
    if (last == sourceSize || last == QLatin1String("PAL") || last == QLatin1String("NTSC"))
        return;
    const QString warning = m_c.texts.LookUpText(
        QStringLiteral("MessageDlg"),
        QStringLiteral("Invalid height or width, please input again or select from the pull-down "
                       "menu."),
        QStringLiteral("Invalid height or width, please input again or select from the pull-down "
                       "menu."));
    // Width and height are checked one after the other, so the same warning appears once for each
    // part that reads as zero.
    if (pictureWidth(size.text()) == 0)
        m_c.boxes.warning(warning);
    if (pictureHeight(size.text()) == 0)
        m_c.boxes.warning(warning);
}
