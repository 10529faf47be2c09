/*
 * Holds the captions of the menus, list columns, labels, buttons and tool tips as a table. Each
 * entry gives a language-file section, a key, an English fallback and the target object, and is
 * looked up through TextLookup. lookUp serves one table entry. applyListCaptions fills the
 * dialog's choice lists with looked-up items, using each English text as both key and fallback.
 * Item order in those lists is kept as written: highest quality first, mono before stereo.
 */
#include "shell/captions.h"

#include "core/formatsettings.h"
#include "core/textlookup.h"

#include <QStringList>

namespace captions
{

// Built once on first use and then shared. One key can serve several objects, so OK and Cancel
// appear for both Button1/Button2 and btn_ok/btn_cancel. An object such as bt_dvdopen has both a
// Hint entry marked ToolTip and a Main entry for its caption.
const std::vector<CaptionEntry> &table()
{
    using K = CaptionEntry;
    // Only the Hint rows pass ToolTip as a fifth value; the others leave it out.
    static const std::vector<CaptionEntry> entries = {
        {"File", "Add File", "&Add File(A)", "AddFiles2"},
        {"File", "Add Folder", "A&dd Folder(D)", "AddFolder2"},
        {"File", "Properties", "Proper&ties(T)", "Properties1"},
        {"File", "RunBackground", "Run Back&ground(G)", "RunBackground1"},
        {"File", "Exit", "E&xit(X)", "Exit2"},
        {"Edit", "Remove", "&Remove(R)", "Remove1"},
        {"Edit", "Clear", "&Clear(C)", "Clear2"},
        {"Edit", "Rename", "Re&name(N)", "Rename1"},
        {"Edit", "SelectAll", "Select A&ll(L)", "SelectAll1"},
        {"Edit", "UnselectAll", "&Unselect All(U)", "UnselectAll1"},
        {"Actions", "Convert", "Con&vert(V)", "Convert2"},
        {"Actions", "Pause", "&Pause(P)", "Pause1"},
        {"Actions", "Stop", "&Stop(S)", "Stop2"},
        {"Tools", "settings", "Sett&ings(I)", "settings"},
        {"Help", "help", "&Help(H)", "Help1"},
        {"Help", "AboutMarloClipmill", "About Marlo Video Converter", "About1"},
        {"lv", "Columns1", "File Name", "lv#0"},
        {"lv", "Columns2", "Width * Height", "lv#1"},
        {"lv", "Columns3", "Time", "lv#2"},
        {"lv", "Columns4", "Output Size", "lv#3"},
        {"lv", "Columns5", "Status", "lv#4"},
        {"Settings", "Format Settings", "Format Settings", "GroupBox1"},
        {"Settings", "Video Size:", "Video Size:", "Label1"},
        {"Settings", "Video Quality:", "Video Quality:", "Label2"},
        {"Settings", "Channel:", "Channel:", "Label3"},
        {"Settings", "Audio Quality:", "Audio Quality:", "Label4"},
        {"Settings", "Output Settings", "Output Settings", "rg_finish"},
        {"Settings", "OK", "OK", "Button1"},
        {"Settings", "Cancel", "Cancel", "Button2"},
        {"Settings", "OK", "OK", "btn_ok"},
        {"Settings", "Cancel", "Cancel", "btn_cancel"},
        {"Cutlv", "Columns1", "File Name", "Cutlv#0"},
        {"Cutlv", "Columns2", "Begin Time", "Cutlv#1"},
        {"Cutlv", "Columns3", "End Time", "Cutlv#2"},
        {"Hint", "Open", "Open DVD", "bt_dvdopen", K::ToolTip},
        {"Hint", "IFO", "Open IFO", "bt_ifo", K::ToolTip},
        {"Hint", "Remove", "Remove Files", "bt_remove", K::ToolTip},
        {"Hint", "Clear", "Clear file list", "bt_clear", K::ToolTip},
        {"Hint", "Settings", "Settings", "bt_set", K::ToolTip},
        {"Hint", "Chapte", "Show Chapte", "bt_chapte", K::ToolTip},
        {"Hint", "Pause", "Pause", "bt_playpause", K::ToolTip},
        {"Hint", "back", "back", "bt_back", K::ToolTip},
        {"Hint", "play", "play", "bt_play", K::ToolTip},
        {"Hint", "Next", "Forward", "bt_next", K::ToolTip},
        {"Hint", "stopplay", "Stop Play", "bt_playstop", K::ToolTip},
        {"Hint", "Cut", "Cut", "bt_cut", K::ToolTip},
        {"Hint", "images", "save images", "bt_images", K::ToolTip},
        {"Hint", "start", "Start conversion", "bt_start", K::ToolTip},
        {"Hint", "Stopconvert", "Stop conversion", "Bt_Convertstop", K::ToolTip},
        {"Main", "Add DVD", "Add DVD", "bt_dvdopen"},
        {"Main", "Add IFO", "Add IFO", "bt_ifo"},
        {"Main", "Remove", "Remove", "bt_remove"},
        {"Main", "Clear", "Clear", "bt_clear"},
        {"Main", "Settings", "Settings", "bt_set"},
        {"Main", "Chapters", "Chapters", "bt_chapte"},
        {"Main", "Start", "Start", "bt_start"},
        {"Main", "Stop", "Stop", "Bt_Convertstop"},
        {"Main", "Pause", "Pause", "bt_pause"},
        {"Main", "Merge", "Merge into one file", "bt_mergeyse"},
        {"Main", "Merge", "Merge into one file", "bt_mergeno"},
        {"Main", "Even out loudness", "Even out loudness", "cb_loudness"},
        {"Main", "Use graphics card", "Use the graphics card when possible", "cb_graphicscard"},
        {"info", "Properties", "Properties", "Tfm_info"},
        {"info", "Basic Info", "Basic Info", "GroupBox_info1"},
        {"info", "Basic Info", "Basic Info", "GroupBox_info2"},
        {"info", "Basic Info", "Basic Info", "GroupBox_info3"},
        {"info", "Duration:", "Duration:", "lb_duration"},
        {"info", "Bit Rate:", "Bit Rate:", "lb_videobitrate"},
        {"info", "Bit Rate:", "Bit Rate:", "lb_audiobitrate"},
        {"info", "Format:", "Format:", "lb_videoformat"},
        {"info", "Format:", "Format:", "lb_audioformat"},
        {"info", "Resolution:", "Resolution:", "lb_resolution"},
        {"info", "Frame Rate:", "Frame Rate:", "lb_framerate"},
        {"info", "Sample Rate:", "Sample Rate:", "lb_samplerate"},
        {"info", "Channels:", "Channels:", "lb_channels"},
    };
    return entries;
}

QString lookUp(const TextLookup &texts, const CaptionEntry &entry)
{
    // The English text goes to LookUpText as its third argument, the slot accessibleText leaves
    // empty, so Actions/Convert carries "Con&vert(V)" along with its key.
    return texts.LookUpText(QString::fromUtf8(entry.section), QString::fromUtf8(entry.key),
                            QString::fromUtf8(entry.english));
}

namespace
{

// Looks up each key in one section, giving the key itself as the English text, so the result has
// one string per key in the same order.
QStringList lookUpAll(const TextLookup &texts, const char *section,
                      std::initializer_list<const char *> keys)
{
    QStringList out;
    for (const char *k : keys) {
        const QString key = QString::fromUtf8(k);
        out.append(texts.LookUpText(QString::fromUtf8(section), key, key));
    }
    return out;
}

} // namespace

void applyListCaptions(const TextLookup &texts, FormatSettings &settings)
{
    // Three items in this order: do nothing, open the target folder, shut down.
    settings.finishItems = lookUpAll(texts, "Output Settings",
                                     {"Do nothing after conversion finished",
                                      "Open the target folder after conversion finished",
                                      "Automatically shut down after conversion finished"});
    // The same five English keys serve both quality sections, highest first, so the video and
    // audio lists line up position by position.
    const auto qualities = {"Higher Quality", "High Quality", "Normal", "Low Quality",
                            "Lower Quality"};
    settings.setQualityItems(lookUpAll(texts, "Video Quality", qualities),
                             lookUpAll(texts, "Audio Quality", qualities));
    // Mono comes first, then stereo; each key is used exactly as written, leading space included.
    settings.setChannelItems(lookUpAll(texts, "channel", {" Mono", "Stereo"}));
}

} // namespace captions
