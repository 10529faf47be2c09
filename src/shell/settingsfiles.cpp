/*
 * Loads and saves the settings file named after the executable, opens a second file for remembered
 * choices, and moves values between the files and the shared state objects of the context.
 * LoadSettings must run before SaveSettings: it creates the settings file object that SaveSettings
 * writes through and then releases, so a second save, or a save without a load, writes nothing.
 * closeQuery saves both the settings and the remembered profile choices and always returns true.
 */
#include "shell/settingsfiles.h"

#include "core/edition.h"
#include "core/outputfolderfield.h"
#include "core/profilestate.h"
#include "core/queuesettings.h"
#include "core/skinobjects.h"
#include "profiles/catalogue.h"
#include "profiles/pickerstate.h"
#include "profiles/rememberedchoices.h"

namespace
{
const QString kPlane = QStringLiteral("plane");
const QString kOutput = QStringLiteral("output");
const QString kProfiles = QStringLiteral("profiles");
const QString kJoin = QStringLiteral("Bjoin");
} // namespace

SettingsFiles::SettingsFiles(Context context) : m_c(std::move(context)) {}

QString SettingsFiles::settingsFileName(const QString &exeFileName)
{
    // A trailing ".exe" in any case is removed, then everything from the last dot on, unless that
    // dot is the first character: "Tool.Pro.exe" becomes "Tool.ini", and ".exe" alone becomes
    // ".ini".
    QString base = exeFileName;
    if (base.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        base.chop(4);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base = base.left(dot);
    return base + QStringLiteral(".ini");
}

void SettingsFiles::LoadSettings()
{
    const QString name = m_c.edition.exeFileName();
    m_settings =
        std::make_unique<IniFile>(m_c.configFolder + QLatin1Char('/') + settingsFileName(name));
    m_choices =
        std::make_unique<IniFile>(m_c.configFolder + QLatin1Char('/') + choicesFileName(name));
    // remembered gets the choices file before any profile is selected below.
    m_c.remembered.setFile(m_choices.get());

    m_c.picker.videoPageFirst = m_settings->readBool(kPlane, QStringLiteral("video"), true);
    m_c.picker.audioPageFirst = m_settings->readBool(kPlane, QStringLiteral("audio"), true);

    // Without a defaultOutputFolder callback the fallback path is empty; the output field shows
    // whatever path was read.
    const QString fallback = m_c.defaultOutputFolder ? m_c.defaultOutputFolder() : QString();
    m_c.queue.outputFolder = m_settings->readString(kOutput, QStringLiteral("path"), fallback);
    m_c.outputField.setText(m_c.queue.outputFolder);

    // The category defaults to 1 and is used as read, with no check.
    m_c.profile.currentCategory = m_settings->readInt(kProfiles, QStringLiteral("selcetindex"), 1);
    const int fallbackProfile = catalogue::defaultProfileForExe(name);
    // The saved number is kept only if catalogue::isProfile accepts it. Otherwise the default for
    // this executable's name takes its place, both for the highlighted button and for
    // selectProfile.
    int saved = m_settings->readInt(kProfiles, QStringLiteral("selcetsubindex"), fallbackProfile);
    // A number that names no profile would leave the outputs without an extension.
    if (!catalogue::isProfile(saved))
        saved = fallbackProfile;
    m_c.picker.highlightedButton = saved;
    if (m_c.selectProfile)
        m_c.selectProfile(m_c.picker.highlightedButton);

    m_c.queue.finishAction = m_settings->readInt(kProfiles, QStringLiteral("FinishSelcet"), 0);
    m_c.queue.mergeOn = m_settings->readBool(kJoin, kJoin, false);
    m_c.queue.evenLoudness = m_settings->readBool(kProfiles, QStringLiteral("EvenLoudness"), false);
    m_c.queue.useGraphicsCard =
        m_settings->readBool(kProfiles, QStringLiteral("UseGraphicsCard"), false);
    // Exactly one of the two merge buttons is shown: bt_mergeyse while merging is on, and
    // bt_mergeno while it is off.
    m_c.skin.SetObjectVisible(QStringLiteral("bt_mergeyse"), m_c.queue.mergeOn);
    m_c.skin.SetObjectVisible(QStringLiteral("bt_mergeno"), !m_c.queue.mergeOn);
}

void SettingsFiles::SaveSettings()
{
    if (!m_settings)
        return;
    m_settings->writeBool(kJoin, kJoin, m_c.queue.mergeOn);
    m_settings->writeString(kOutput, QStringLiteral("path"), m_c.queue.outputFolder);
    // What is saved is activeProfile, not the highlightedButton read at load, so the profile
    // selected since then is the one the next load checks.
    m_settings->writeInt(kProfiles, QStringLiteral("selcetsubindex"), m_c.profile.activeProfile);
    m_settings->writeInt(kProfiles, QStringLiteral("selcetindex"), m_c.profile.currentCategory);
    m_settings->writeInt(kProfiles, QStringLiteral("FinishSelcet"), m_c.queue.finishAction);
    m_settings->writeBool(kProfiles, QStringLiteral("EvenLoudness"), m_c.queue.evenLoudness);
    m_settings->writeBool(kProfiles, QStringLiteral("UseGraphicsCard"), m_c.queue.useGraphicsCard);
    m_settings->writeBool(kPlane, QStringLiteral("video"), m_c.picker.videoPageFirst);
    m_settings->writeBool(kPlane, QStringLiteral("audio"), m_c.picker.audioPageFirst);
    m_settings.reset();
}

bool SettingsFiles::closeQuery()
{
    SaveSettings();
    // Stored with activeProfile after the settings are saved; m_choices is not released here and
    // stays open.
    m_c.remembered.storeProfileChoices(m_c.profile.activeProfile);
    return true;
}
