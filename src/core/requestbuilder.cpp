/*
 * Turns the chosen output profile, the format boxes and one row's source facts into the pieces of
 * an encoder command, and estimates output bit rates. fillRequest sets the row whose facts are
 * used, then fills each argument in order; sizeArg feeds aspectArg, and audioRateArg feeds
 * sampleRateArg. recomputeOutputSizes runs estimateKbps for every row and writes a size text into
 * each row's output size column. Today's profiles, disc targets and the older profiles take their
 * own branches in most methods.
 */
#include "core/requestbuilder.h"

#include "core/commandline.h"
#include "core/edition.h"
#include "core/formatsettings.h"
#include "core/joblist.h"
#include "core/outputnames.h"
#include "core/profilestate.h"
#include "core/textlookup.h"
#include "core/timetext.h"

#include <array>

namespace
{

// Audio kbps by quality position 0..4, highest first.
constexpr std::array<int, 5> kAudioRates = {320, 192, 128, 64, 32};
constexpr std::array<int, 5> kAmrRates = {12200, 10200, 7400, 5900, 4750}; // bit/s
// The same AMR rates in whole kbps for the estimate; kAmrRates goes to -ab in bit/s.
constexpr std::array<int, 5> kAmrRatesRounded = {12, 10, 7, 6, 5};
// With no chosen quality the middle position, "Normal", is used.
constexpr int kDefaultQuality = 2;
// Used when no channel entry is chosen.
constexpr int kDefaultChannels = 2;

// Gives 0 for text that is not a whole decimal number, with blanks around it allowed: " 128 "
// gives 128, "128k" gives 0.
int toIntOr0(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

// Profiles from 15 to 101 take their video rate text from videoRateSlots in videoRateArg; the
// others compute it.
bool isOutsideSlotRange(int profile)
{
    return profile < 15 || profile > 101;
}

} // namespace

// Factor applied to the output height by quality position; positions outside 0..4 fall back to
// Normal. Profiles 118 and 121 use the mini table, 120 and 123 the excellent one, and all others
// the normal one. For example, profile 118 at position 1 with a height of 480 gives 480 × 2.13 =
// 1022.4 in videoPart.
double qualityFactor(int profile, int position)
{
    static constexpr std::array<double, 5> mini = {3.33, 2.13, 1.51, 1.06, 0.8};
    static constexpr std::array<double, 5> excellent = {10.41, 8.33, 6.25, 4.16, 3.33};
    static constexpr std::array<double, 5> normal = {6.25, 4.16, 3.33, 2.13, 1.51};
    if (position < 0 || position > 4)
        position = kDefaultQuality;
    if (profile == 118 || profile == 121)
        return mini[size_t(position)];
    if (profile == 120 || profile == 123)
        return excellent[size_t(position)];
    return normal[size_t(position)];
}

RequestBuilder::RequestBuilder(const JobList &jobs, const Edition &edition,
                               const ProfileState &profile, const FormatSettings &settings,
                               const TextLookup &texts)
    : m_jobs(jobs), m_edition(edition), m_profile(profile), m_settings(settings), m_texts(texts)
{
}

// Reads the row last set by fillRequest or recomputeOutputSizes. For a negative row or one past
// the info list it gives nullptr, and callers then use 0 or empty values.
const Toriginalinfo *RequestBuilder::sourceFacts() const
{
    const auto &infos = m_jobs.originalInfos();
    if (m_estimateRow < 0 || size_t(m_estimateRow) >= infos.size())
        return nullptr;
    return &infos[size_t(m_estimateRow)];
}

bool RequestBuilder::sourceSizeChosen() const
{
    // Compared with the translated item text, so only the entry the box shows for the original
    // size matches.
    const QString item = addText(m_texts, QStringLiteral("The original width and height"));
    return m_settings.cb_size.selected() >= 0 && m_settings.cb_size.selectedItem() == item;
}

bool RequestBuilder::sourceVideoQualityChosen() const
{
    const QString item = addText(m_texts, QStringLiteral("The Original Video Quliay"));
    return m_settings.cb_videobitrate.selected() >= 0 &&
           m_settings.cb_videobitrate.selectedItem() == item;
}

bool RequestBuilder::sourceAudioQualityChosen() const
{
    const QString item = addText(m_texts, QStringLiteral("The Original Audio Quliay"));
    return m_settings.cb_audiobitrate.selected() >= 0 &&
           m_settings.cb_audiobitrate.selectedItem() == item;
}

int RequestBuilder::videoPosition() const
{
    const int p = m_settings.cb_videobitrate.selected();
    // Nothing chosen (-1) or a position past the five slots falls back to Normal, 2.
    return p >= 0 && p <= 4 ? p : kDefaultQuality;
}

int RequestBuilder::audioPosition() const
{
    const int p = m_settings.cb_audiobitrate.selected();
    return p >= 0 && p <= 4 ? p : kDefaultQuality;
}

bool RequestBuilder::amrOutput() const
{
    const QString ext = m_profile.profileExtension();
    // Exact, case-sensitive match on the description's extension.
    return ext == QLatin1String(".3gp") || ext == QLatin1String(".amr");
}

bool RequestBuilder::soundOnlyOutput() const
{
    static const QStringList sound = {".mp3", ".wav", ".aac", ".ac3", ".ogg", ".oga", ".mp2",
                                      ".wma", ".ra",  ".aiff", ".aif", ".au", ".m4a", ".amr",
                                      ".flac", ".opus", ".mka", ".dts"};
    // Compared in lower case, so ".MP3" counts as well.
    return sound.contains(m_profile.profileExtension().toLower());
}

bool RequestBuilder::keepsSourceSize() const
{
    // An empty size box (a profile that remembers no choice, on a fresh install) would
    // give "-s" without a size, and the encoder would take the next option for it.
    return sourceSizeChosen() || m_settings.cb_size.text().trimmed().isEmpty();
}

// Cases in order: disc targets and a disabled size box give nothing. A DVD title with today's
// profile that keeps its size or fits a size also gives nothing. Keeping the source size or
// fitting a size takes the row's resolution. Otherwise the box text before any "(" is used.
QString RequestBuilder::sizeArg() const
{
    if (m_profile.isDiscTarget() || !m_settings.cb_size.isEnabled())
        return {};
    // A DVD title kept at its own size keeps its own shape too: the encoder takes both
    // from the title set.
    if (!m_edition.isFileEdition() && isModernProfile(m_profile.activeProfile) &&
        (keepsSourceSize() || m_profile.modern() == ModernKind::FitSize))
        return {};
    // A fit to a file size keeps the source's picture; its list holds file sizes.
    if (keepsSourceSize() || m_profile.modern() == ModernKind::FitSize) {
        const Toriginalinfo *facts = sourceFacts();
        const QString size = facts ? facts->resolution.trimmed() : QString();
        // An unknown resolution leaves the size out rather than sending -s without a value.
        return size.isEmpty() ? QString() : QStringLiteral(" -s ") + size;
    }
    QString text = m_settings.cb_size.text();
    const qsizetype paren = text.indexOf(QLatin1Char('('));
    if (paren >= 0)
        text = text.left(paren);
    return QStringLiteral(" -s ") + text;
}

// Reads width and height back from sizeArg after its " -s " prefix: " -s 640x480" gives 640/480,
// rounded to 1.3333 and sent as " -aspect 1.3333". A size that does not parse, or a zero height,
// gives nothing.
QString RequestBuilder::aspectArg(const QString &sizeArg) const
{
    if (m_profile.isDiscTarget() || !m_settings.cb_size.isEnabled() || sizeArg.isEmpty())
        return {};
    const QString size = sizeArg.mid(4);
    const qsizetype x = size.indexOf(QLatin1Char('x'));
    bool okW = false, okH = false;
    const int w = size.left(x < 0 ? 0 : x).toInt(&okW, 10);
    const int h = (x < 0 ? QString() : size.mid(x + 1)).toInt(&okH, 10);
    if (!okW || !okH || h == 0)
        return {};
    // Five significant digits, four decimals, and always a "." for the encoder.
    const double ratio = QString::number(double(w) / double(h), 'g', 5).toDouble();
    return QStringLiteral(" -aspect ") + QString::number(ratio, 'f', 4);
}

// Video kbps for the estimate. Profiles 16..100 read the slot at the chosen position, and "*" in
// slot 0 gives 0. A chosen original quality uses the source's rate. Otherwise the output height is
// multiplied by qualityFactor and rounded half to even. -1 means the size box holds no size;
// estimateKbps then gives 0 on its general path.
int32_t RequestBuilder::videoPart() const
{
    const int n = m_profile.activeProfile;
    if (n >= 16 && n <= 100) {
        if (m_profile.videoRateSlots[0] == QLatin1String("*"))
            return 0;
        return toIntOr0(m_profile.videoRateSlots[size_t(videoPosition())]);
    }
    if (sourceVideoQualityChosen()) {
        const Toriginalinfo *facts = sourceFacts();
        return facts ? toIntOr0(facts->videoBitrate) : 0;
    }
    QString heightText;
    if (keepsSourceSize()) {
        const Toriginalinfo *facts = sourceFacts();
        const QString res = facts ? facts->resolution : QString();
        const qsizetype x = res.indexOf(QLatin1Char('x'));
        // A resolution without "x" leaves the height empty, so the part is 0.
        heightText = x < 0 ? QString() : res.mid(x + 1);
    } else {
        const QString text = m_settings.cb_size.text();
        const qsizetype x = text.indexOf(QLatin1Char('x'));
        if (x < 0)
            return -1; // no size at all: the whole estimate is 0
        heightText = text.mid(x + 1);
        const qsizetype paren = heightText.indexOf(QLatin1Char('('));
        if (paren >= 0)
            heightText = heightText.left(paren);
    }
    bool ok = false;
    const int h = heightText.toInt(&ok, 10);
    if (!ok)
        return 0;
    // For example, a height of 720 at Normal with profile 120 gives 720 × 6.25 = 4500.
    return int32_t(roundHalfEven(h * qualityFactor(n, videoPosition())));
}

// Zero unless the profile fits a file size; in that case the size box text is read as a file size.
qint64 RequestBuilder::fitSizeBytes() const
{
    return m_profile.modern() == ModernKind::FitSize ? fileSizeBytes(m_settings.cb_size.text()) : 0;
}

// Total kbps for the size estimate. The copy, fit and keep-all kinds return first, then the three
// disc targets return fixed rates; all else adds videoPart to an audio rate.
int32_t RequestBuilder::estimateKbps() const
{
    const Toriginalinfo *facts = sourceFacts();
    switch (m_profile.modern()) {
    case ModernKind::Copy:
        // A copy is as large as the streams it copies.
        return facts ? toIntOr0(facts->videoBitrate) + toIntOr0(facts->audioBitrate) : 0;
    case ModernKind::FitSize: {
        const int seconds = facts ? timeTextToSeconds(facts->durationText) : 0;
        // Bytes to kbps in integer steps: 700000000 bytes over 3600 s give 700000000 × 8 / 1000 /
        // 3600 = 1555. A zero or unknown duration gives 0 instead of dividing by zero.
        return seconds > 0 ? int32_t(fitSizeBytes() * 8 / 1000 / seconds) : 0;
    }
    case ModernKind::KeepAll: {
        const int32_t v = videoPart();
        return std::max(v, 0) + (facts ? toIntOr0(facts->audioBitrate) : 0);
    }
    default:
        break;
    }
    switch (m_profile.activeProfile) {
    case 112:
        return 1393;
    case 113:
        return 1948;
    case 114:
        return 3222;
    default:
        break;
    }
    const int32_t v = videoPart();
    if (v < 0)
        return 0;
    int32_t a = 0;
    const QString ext = m_profile.profileExtension();
    if (sourceAudioQualityChosen()) {
        const Toriginalinfo *facts = sourceFacts();
        a = facts ? toIntOr0(facts->audioBitrate) : 0;
    } else {
        a = kAudioRates[size_t(audioPosition())];
    }
    // AMR and WAV override the rate chosen above: AMR takes the rounded AMR rate at the chosen
    // position, and WAV a fixed 1500.
    if (amrOutput())
        a = kAmrRatesRounded[size_t(audioPosition())];
    else if (ext == QLatin1String(".wav"))
        a = 1500;
    return v + a;
}

// Today's profiles send -crf from qualityScale. Profiles outside 15..101 send a computed rate in
// bit/s at a fixed 25 fps. The rest append "000" to the slot text, so slot "800" gives " -r 25 -b
// 800000".
QString RequestBuilder::videoRateArg() const
{
    const int n = m_profile.activeProfile;
    if (m_profile.isDiscTarget())
        return {};
    if (isModernProfile(n)) {
        // The encoder's own quality scale; the frame rate stays the source's.
        const QString crf = m_profile.qualityScale[size_t(videoPosition())];
        if (!m_settings.cb_videobitrate.isEnabled() || crf.isEmpty())
            return {};
        return QStringLiteral(" -crf ") + crf;
    }
    if (isOutsideSlotRange(n)) {
        if (sourceVideoQualityChosen()) {
            const Toriginalinfo *facts = sourceFacts();
            const qint64 kbps = facts ? toIntOr0(facts->videoBitrate) : 0;
            return QStringLiteral(" -r 25 -b ") + QString::number(kbps * 1000);
        }
        // The -1 that videoPart gives for a missing size becomes -b 0 here.
        return QStringLiteral(" -r 25 -b ") +
               QString::number(qint64(std::max(videoPart(), 0)) * 1000);
    }
    if (m_profile.videoRateSlots[0] == QLatin1String("*"))
        return {};
    return QStringLiteral(" -r 25 -b ") + m_profile.videoRateSlots[size_t(videoPosition())] +
           QStringLiteral("000");
}

// A chosen original quality sends the source's kbps in bit/s; otherwise the table rate at the
// position is sent, so 192 gives " -ab 192000". AMR output replaces either with its own rate in
// bit/s: position 0 gives " -ab 12200".
QString RequestBuilder::audioRateArg() const
{
    if (m_profile.isDiscTarget())
        return {};
    if (isModernProfile(m_profile.activeProfile) && !m_settings.cb_audiobitrate.isEnabled())
        return {};
    QString arg;
    if (sourceAudioQualityChosen()) {
        const Toriginalinfo *facts = sourceFacts();
        const qint64 kbps = facts ? toIntOr0(facts->audioBitrate) : 0;
        arg = QStringLiteral(" -ab ") + QString::number(kbps * 1000);
    } else {
        arg =
            QStringLiteral(" -ab ") + QString::number(kAudioRates[size_t(audioPosition())] * 1000);
    }
    if (amrOutput())
        arg = QStringLiteral(" -ab ") + QString::number(kAmrRates[size_t(audioPosition())]);
    return arg;
}

// Reads the rate back from audioRateArg after " -ab ". Above 192000 gives 48 kHz and above 64000
// gives 44.1 kHz, so 192000 and 128000 give 44100 while 64000 gives 22050. AMR then forces 8000,
// and FLV and SWF 22050.
QString RequestBuilder::sampleRateArg(const QString &audioRateArg) const
{
    // Today's encoders take the source's rate (Opus its own 48 kHz).
    if (m_profile.isDiscTarget() || audioRateArg.isEmpty() ||
        isModernProfile(m_profile.activeProfile))
        return {};
    const qint64 n = audioRateArg.mid(5).trimmed().toLongLong();
    QString arg;
    if (n > 192000)
        arg = QStringLiteral(" -ar 48000 ");
    else if (n > 64000)
        arg = QStringLiteral(" -ar 44100 ");
    else
        arg = QStringLiteral(" -ar 22050 ");
    const QString ext = m_profile.profileExtension();
    if (amrOutput())
        arg = QStringLiteral(" -ar 8000 ");
    if (ext == QLatin1String(".flv") || ext == QLatin1String(".swf"))
        arg = QStringLiteral(" -ar 22050 ");
    return arg;
}

QString RequestBuilder::channelsArg() const
{
    if (amrOutput())
        return QStringLiteral(" -ac 1 ");
    if (isModernProfile(m_profile.activeProfile) && !m_settings.cb_channel.isEnabled())
        return {};
    const int p = m_settings.cb_channel.selected();
    // Box position p means p + 1 channels: position 0 gives -ac 1, position 1 gives -ac 2, and
    // nothing chosen gives 2.
    const int channels = p >= 0 ? p + 1 : kDefaultChannels;
    return QStringLiteral(" -ac ") + QString::number(channels);
}

// The row is set first because every argument method below reads that row's facts through
// sourceFacts. File editions take the source path. Other editions build the input text from the
// row's DVD records, or leave it empty for a row past them.
void RequestBuilder::fillRequest(int row, intputrec &request)
{
    m_estimateRow = row;
    if (m_edition.isFileEdition()) {
        request.inputPath =
            m_jobs.isValidRow(row) ? m_jobs.originalInfo(row).sourcePath : QString();
    } else {
        const auto &infos = m_jobs.convertInfos();
        const auto &ranges = m_jobs.dvdRanges();
        request.inputPath = (size_t(row) < infos.size() && size_t(row) < ranges.size())
                                ? dvdInputText(infos[size_t(row)], ranges[size_t(row)])
                                : QString();
    }
    request.sizeArg = sizeArg();
    request.aspectArg = aspectArg(request.sizeArg);
    request.videoRateArg = videoRateArg();
    request.audioRateArg = audioRateArg();
    request.durationSeconds =
        m_jobs.isValidRow(row) ? timeTextToSeconds(m_jobs.originalInfo(row).durationText) : 0;
    // Must follow audioRateArg, since it reads the rate from that text.
    request.sampleRateArg = sampleRateArg(request.audioRateArg);
    request.channelsArg = channelsArg();
    // For disc targets the lowered size box text begins the target name: a box text "PAL" gives "
    // -target pal-vcd ".
    const QString standard = m_settings.cb_size.text().toLower();
    switch (m_profile.activeProfile) {
    case 112:
        request.profileOptions = QStringLiteral(" -target ") + standard + QStringLiteral("-vcd ");
        break;
    case 113:
        request.profileOptions = QStringLiteral(" -target ") + standard + QStringLiteral("-svcd ");
        break;
    case 114:
        request.profileOptions = QStringLiteral(" -target ") + standard + QStringLiteral("-dvd ");
        break;
    default:
        request.profileOptions = m_profile.profileOptions;
        break;
    }
    // The byte count is appended after whatever options the profile itself chose.
    if (m_profile.modern() == ModernKind::FitSize)
        request.profileOptions +=
            QStringLiteral(" -fitsize ") + QString::number(fitSizeBytes()) + QLatin1Char(' ');
    // A DVD title kept whole: every stream of it, and its name as the file's title.
    if (!m_edition.isFileEdition() && keptDvdStreams(m_profile) != KeptDvdStreams::Chosen &&
        m_jobs.isValidRow(row)) {
        // Checked against the split words, so an existing -keepall is not added twice and a longer
        // word containing it does not count.
        if (!splitCommandLine(request.profileOptions).contains(QLatin1String("-keepall")))
            request.profileOptions += QStringLiteral(" -keepall");
        const auto &infos = m_jobs.convertInfos();
        // The name comes from the row caption and, for a listed chapter, its title's caption; it
        // is quoted when it holds blanks.
        const QString name = dvdRowFileName(
            m_jobs.caption(row),
            size_t(row) < infos.size() ? infos[size_t(row)].titleCaption : QString());
        request.profileOptions +=
            QStringLiteral(" -title ") + quoteIfBlank(name) + QLatin1Char(' ');
    }
}

// Points m_estimateRow at each row in turn, so after the loop it stays on the last row until
// fillRequest sets it again.
void RequestBuilder::recomputeOutputSizes(JobList &jobs)
{
    for (int i = 0; i < jobs.rowCount(); ++i) {
        m_estimateRow = i;
        jobs.setCell(
            i, JobList::OutputSizeColumn,
            outputSizeText(estimateKbps(), timeTextToSeconds(jobs.originalInfo(i).durationText)));
    }
}
