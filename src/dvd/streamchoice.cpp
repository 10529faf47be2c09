/*
 * Fills the audio and subtitle lists for the selected DVD row and stores the user's picks.
 * fillStreamLists finds the IFO record whose half-open row range holds the row, shows its stream
 * descriptions by name, and keeps parallel tables of the full descriptions so a list index maps
 * back to a stream id. The change callbacks store the index in the tables and that id in the row's
 * convert info. When the profile keeps all or none of the streams, the lists only summarise and
 * changes are ignored.
 */
#include "dvd/streamchoice.h"

#include "core/joblist.h"
#include "core/textlookup.h"
#include "dvd/dvdtables.h"
#include "dvd/titlelisting.h"

StreamChoice::StreamChoice(Context context) : m_c(std::move(context)) {}

QString StreamChoice::streamNameOf(const QString &description)
{
    const int open = description.indexOf(QLatin1Char('('));
    // "English (0x80)" gives "English ", keeping the blank before the parenthesis.
    return open < 0 ? QString() : description.left(open);
}

void StreamChoice::fillStreamLists(int row)
{
    const TIFOSelint *file = nullptr;
    // No matching record leaves both lists and both tables untouched.
    for (const TIFOSelint &f : m_c.tables.ifoFiles)
        if (row >= f.firstRow && row < f.rowEnd)
            file = &f; // the later record wins
    if (!file)
        return;
    const auto addText = [this](const char *english) {
        const QString key = QString::fromLatin1(english);
        return m_c.texts.LookUpText(QStringLiteral("Add"), key, key);
    };
    const KeptDvdStreams keeps = kept();
    if (m_c.enableLists)
        m_c.enableLists(keeps == KeptDvdStreams::Chosen);
    if (keeps != KeptDvdStreams::Chosen) {
        // What the conversion takes: the lists only tell it.
        m_audioTable.clear();
        m_subtitleTable = QStringList{QString()};
        const QString allAudio = m_c.texts
                                     .LookUpText(QStringLiteral("Add"), QStringLiteral("AllAudio"),
                                                 QStringLiteral("All audio (%1)"))
                                     .arg(file->audioDescs.size());
        const QString allSubtitles =
            m_c.texts
                .LookUpText(QStringLiteral("Add"), QStringLiteral("AllSubtitles"),
                            QStringLiteral("All subtitles (%1)"))
                .arg(file->subPicDescs.size());
        if (m_c.showAudio)
            m_c.showAudio(file->audioDescs.isEmpty() ? QStringList() : QStringList{allAudio}, 0);
        // Subtitles are announced only when every stream is kept; otherwise the list reads No
        // Subtitle.
        const bool subtitles = keeps == KeptDvdStreams::Every && !file->subPicDescs.isEmpty();
        if (m_c.showSubtitles)
            m_c.showSubtitles({subtitles ? allSubtitles : addText("No Subtitle")}, 0);
        return;
    }
    QStringList audio;
    m_audioTable.clear();
    for (const QString &d : file->audioDescs) {
        const QString name = streamNameOf(d);
        // A name containing "?" shows the Unknown Audio text; the table keeps the raw description
        // at the same index as the list item.
        audio << (name.contains(QLatin1Char('?')) ? addText("Unknown Audio") : name);
        m_audioTable << d;
    }
    if (m_c.showAudio)
        m_c.showAudio(audio, m_c.tables.audioChoiceOf(row));
    // List and table both start with the No Subtitle entry, so list index i is table index i.
    QStringList subtitles{addText("No Subtitle")};
    m_subtitleTable = QStringList{QString()};
    for (const QString &d : file->subPicDescs) {
        const QString name = streamNameOf(d);
        subtitles << (name.contains(QLatin1Char('?')) ? addText("Unknown Subtitle") : name);
        m_subtitleTable << d;
    }
    if (m_c.showSubtitles)
        m_c.showSubtitles(subtitles, m_c.tables.subtitleChoiceOf(row));
}

KeptDvdStreams StreamChoice::kept() const
{
    // Without a callback every row has its streams chosen by hand.
    return m_c.keptStreams ? m_c.keptStreams() : KeptDvdStreams::Chosen;
}

void StreamChoice::refresh()
{
    if (const int row = m_c.jobs.firstSelected(); row >= 0)
        fillStreamLists(row);
}

void StreamChoice::cb_audioChange(int index)
{
    const int row = m_c.jobs.firstSelected();
    // No selected row, a negative index, or a profile that decides the streams itself makes the
    // change do nothing.
    if (row < 0 || index < 0 || kept() != KeptDvdStreams::Chosen)
        return;
    m_c.tables.setAudioChoice(row, index);
    // value() gives an empty string past the table's end, which streamIdOf turns into "0".
    if (size_t(row) < m_c.jobs.convertInfos().size())
        m_c.jobs.convertInfos()[size_t(row)].audioId = TitleListing::streamIdOf(m_audioTable.value(index));
}

void StreamChoice::cb_subtitleChange(int index)
{
    const int row = m_c.jobs.firstSelected();
    if (row < 0 || index < 0 || kept() != KeptDvdStreams::Chosen)
        return;
    // Choosing index 0, the empty No Subtitle entry, stores subtitle id "0".
    m_c.tables.setSubtitleChoice(row, index);
    if (size_t(row) < m_c.jobs.convertInfos().size())
        m_c.jobs.convertInfos()[size_t(row)].subtitleId =
            TitleListing::streamIdOf(m_subtitleTable.value(index));
}
