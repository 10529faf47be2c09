/*
 * Turns a profile number into the dialog's state. selectProfile shows the category icon and the
 * profile's description, and hands the leaving profile's list choices to the remembered choices.
 * It then reads the profile's group from profiles.pop in the program folder and rebuilds the size
 * and quality lists from that group's lines. fillSizes runs before fillQualities, because
 * fillQualities reads the size list that fillSizes built; fillModernQualities takes over for the
 * modern profile kinds. The new profile's remembered positions are restored last, once the lists
 * hold their new items, and activeProfile changes only after the file was read.
 */
#include "profiles/profileselector.h"

#include "core/edition.h"
#include "core/formatsettings.h"
#include "core/messageboxes.h"
#include "core/profilestate.h"
#include "core/skinobjects.h"
#include "core/textlookup.h"
#include "profiles/catalogue.h"
#include "profiles/profilelist.h"
#include "profiles/rememberedchoices.h"

#include <QFileInfo>

namespace
{

// True below 15 and above 101: 14 and 102 are outside, 15 and 101 inside. The source-size and
// source-quality items added below depend on this test.
bool outsideSlotRange(int n)
{
    return n < 15 || n > 101;
}

} // namespace

ProfileSelector::ProfileSelector(Context context) : m_c(std::move(context)) {}

QString ProfileSelector::profileListPath() const
{
    return m_c.programFolder + QStringLiteral("/profiles.pop");
}

void ProfileSelector::selectProfile(int number)
{
    ProfileState &p = m_c.profile;
    if (p.currentCategory >= 1 && p.currentCategory <= 14)
        m_c.skin.ShowPicture(QStringLiteral("im_mainico"),
                             m_c.programFolder + QStringLiteral("/images/main/") +
                                 QString::number(p.currentCategory) + QStringLiteral(".bmp"));
    const QString description = catalogue::description(number);
    // A number without a catalogue description keeps the previous profile's text, which is then
    // shown again.
    if (!description.isEmpty())
        p.profileDescription = description;
    m_c.skin.SetObjectText(QStringLiteral("profilestext"), p.profileDescription);

    // Must come before the lists are rebuilt: it saves the positions the leaving profile had, and
    // fillSizes clears cb_size.
    m_c.remembered.storeProfileChoices(p.activeProfile);

    const QString path = profileListPath();
    const ProfileGroup group = readProfileGroup(path, number);
    // After this message nothing else changes: the lists, options and activeProfile remain the old
    // profile's, although its choices were already stored.
    if (!group.opened) {
        m_c.boxes.error(QStringLiteral("Cannot open file \"%1\". The profile list is missing or "
                                       "unreadable; please install the program again.")
                            .arg(QFileInfo(path).absoluteFilePath()));
        return;
    }
    if (group.sizes)
        fillSizes(number, *group.sizes);
    if (group.videoRates)
        fillQualities(number, *group.videoRates);
    if (group.options)
        p.profileOptions = *group.options;

    // Runs after the lists are filled, so the stored positions index the new items.
    m_c.remembered.restoreProfileChoices(number);
    p.activeProfile = number;
    if (m_c.recomputeOutputSizes)
        m_c.recomputeOutputSizes();
}

void ProfileSelector::fillSizes(int number, const QString &line)
{
    ChoiceList &size = m_c.settings.cb_size;
    size.clear();
    for (const QString &item : splitProfileItems(line))
        size.addItem(item);
    // Disc targets offer PAL, then NTSC, in place of the listed sizes.
    if (isDiscTargetProfile(number)) {
        size.clear();
        size.addItem(QStringLiteral("PAL"));
        size.addItem(QStringLiteral("NTSC"));
    }
    if (outsideSlotRange(number) && size.count() >= 2 &&
        m_c.profile.profileExtension() != QLatin1String(".mp4") && number <= 111)
        size.addItem(addText(m_c.texts, QStringLiteral("The original width and height")));
    const ModernKind modern = modernKind(number);
    m_c.settings.sizeIsFileSize = modern == ModernKind::FitSize;
    // Today's re-encoding profiles keep the source's size unless a size is chosen.
    if (modern == ModernKind::Quality || modern == ModernKind::KeepAll)
        size.addItem(addText(m_c.texts, QStringLiteral("The original width and height")));
    // A profile with no size items gets one selected "No Video" item; fillQualities treats a
    // one-item size list with a "*" rate line as audio-only.
    if (size.count() == 0) {
        size.addItem(addText(m_c.texts, QStringLiteral("No Video")));
        size.setSelected(0);
    }
}

void ProfileSelector::fillModernQualities(ModernKind kind, const QString &line)
{
    // Only the lists that shape the output are shown: the picture's size and quality
    // where the picture is encoded, the sound's quality and channels where the sound
    // is, the file size for a fit.
    FormatSettings &s = m_c.settings;
    // Worked cases: Copy shows none of the four lists; FitSize shows size, audio quality and
    // channels; KeepAll shows size and video quality; Quality shows all four.
    const bool encodesPicture = kind != ModernKind::Copy;
    const bool choosesQuality = kind == ModernKind::Quality || kind == ModernKind::KeepAll;
    const bool encodesSound = kind == ModernKind::Quality || kind == ModernKind::FitSize;
    const auto show = [](ChoiceList &list, bool shown) {
        list.setEnabled(shown);
        list.setShown(shown);
    };
    show(s.cb_size, encodesPicture);
    show(s.cb_videobitrate, choosesQuality);
    show(s.cb_audiobitrate, encodesSound);
    show(s.cb_channel, encodesSound);
    for (const char *special : {"No Video", "The Original Video Quliay"})
        if (const int i = s.cb_videobitrate.indexOf(addText(m_c.texts, QString::fromLatin1(special)));
            i >= 0)
            s.cb_videobitrate.removeItem(i);
    if (const int i = s.cb_audiobitrate.indexOf(
            addText(m_c.texts, QStringLiteral("The Original Audio Quliay")));
        i >= 0)
        s.cb_audiobitrate.removeItem(i);
    if (!choosesQuality)
        return;
    const QStringList scale = splitProfileItems(line);
    // Items are stored back to front. A line of three fills slots 4, 3 and 2 with the first,
    // second and third items, slots 1 and 0 keep what they held, and items beyond five are
    // ignored.
    for (int k = 0; k < scale.size() && k < 5; ++k)
        m_c.profile.qualityScale[size_t(4 - k)] = scale[k];
}

void ProfileSelector::fillQualities(int number, const QString &line)
{
    FormatSettings &s = m_c.settings;
    if (const ModernKind modern = modernKind(number); modern != ModernKind::None) {
        fillModernQualities(modern, line);
        return;
    }
    for (ChoiceList *list : {&s.cb_size, &s.cb_videobitrate, &s.cb_audiobitrate, &s.cb_channel})
        list->setShown(true);
    // Disc targets choose only the size; the rate slots are left untouched.
    if (isDiscTargetProfile(number)) {
        s.cb_videobitrate.setEnabled(false);
        s.cb_audiobitrate.setEnabled(false);
        s.cb_channel.setEnabled(false);
        s.cb_size.setEnabled(true);
        return;
    }
    s.cb_videobitrate.setEnabled(true);
    s.cb_audiobitrate.setEnabled(true);
    s.cb_channel.setEnabled(true);

    const QString noVideo = addText(m_c.texts, QStringLiteral("No Video"));
    if (const int i = s.cb_videobitrate.indexOf(noVideo); i >= 0)
        s.cb_videobitrate.removeItem(i);

    const QString sourceVideo = addText(m_c.texts, QStringLiteral("The Original Video Quliay"));
    const QString sourceAudio = addText(m_c.texts, QStringLiteral("The Original Audio Quliay"));
    // Example: in the file edition, profile 120 with a non-.mp4 extension gets both source-quality
    // items, while profile 60 or any .mp4 profile has them removed. The contains checks keep
    // repeated selections from adding duplicates.
    const bool offerSource = m_c.edition.isFileEdition() && outsideSlotRange(number) &&
                             m_c.profile.profileExtension() != QLatin1String(".mp4");
    if (offerSource) {
        if (!s.cb_videobitrate.contains(sourceVideo))
            s.cb_videobitrate.addItem(sourceVideo);
        if (!s.cb_audiobitrate.contains(sourceAudio))
            s.cb_audiobitrate.addItem(sourceAudio);
    } else {
        if (const int i = s.cb_videobitrate.indexOf(sourceVideo); i >= 0)
            s.cb_videobitrate.removeItem(i);
        if (const int i = s.cb_audiobitrate.indexOf(sourceAudio); i >= 0)
            s.cb_audiobitrate.removeItem(i);
    }

    // Audio-only profile: it relies on fillSizes having left a single item, such as the "No Video"
    // fallback. Slot 0 becomes "*", and "No Video" is appended and selected, with size and video
    // quality disabled.
    if (line == QLatin1String("*") && s.cb_size.count() == 1) {
        m_c.profile.videoRateSlots[0] = QStringLiteral("*");
        s.cb_videobitrate.addItem(noVideo);
        s.cb_videobitrate.setSelected(s.cb_videobitrate.count() - 1);
        s.cb_size.setEnabled(false);
        s.cb_videobitrate.setEnabled(false);
        return;
    }
    s.cb_size.setEnabled(true);
    s.cb_videobitrate.setEnabled(true);
    const QStringList rates = splitProfileItems(line);
    for (int k = 0; k < rates.size() && k < 5; ++k)
        m_c.profile.videoRateSlots[size_t(4 - k)] = rates[k];
}
