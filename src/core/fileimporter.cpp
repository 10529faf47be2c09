/*
 * Adds files to the job list by running the encoder in its probe mode and turning each report into
 * a row. addFilePaths resets the import state, and startProbes launches up to parallelProbes()
 * processes through the runner; each result comes to probed, which stores reports by file index
 * and appends rows only while every earlier file has its report, so rows keep the given order. A
 * probe that stops early has its remaining files queued again in m_again. When every file is
 * appended or skipped, endImport clears the state and shows one notice of the skipped files.
 */
#include "core/fileimporter.h"

#include "core/commandline.h"
#include "core/commandstates.h"
#include "core/joblist.h"
#include "core/messageboxes.h"
#include "core/pipedrunner.h"
#include "core/probereport.h"
#include "core/requestbuilder.h"
#include "core/textlookup.h"
#include "core/timetext.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace
{

bool isInteger(const QString &text)
{
    // Whether the whole text reads as a base-10 integer; empty text is not one.
    bool ok = false;
    text.toLongLong(&ok, 10);
    return ok && !text.trimmed().isEmpty();
}

QString integerOr(const QString &text, const char *fallback)
{
    // The integer rewritten by QString::number, so "0768" becomes "768"; the fallback when the
    // text is no integer.
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    return ok ? QString::number(v) : QString::fromLatin1(fallback);
}

} // namespace

FileImporter::FileImporter(Context context) : m_c(std::move(context)) {}

bool FileImporter::takenByAddFolder(const QString &fileName)
{
    static const QStringList extensions = {
        ".avi", ".mpg",  ".vob", ".mpeg", ".3gp", ".mp4", ".flv", ".rm",  ".m4v", ".rmvb",
        ".wmv", ".asf",  ".qt",  ".asx",  ".mkv", ".mov", ".webm", ".ts", ".m2ts", ".mts",
        ".ogv", ".3g2", ".mxf", ".y4m"};
    // Matches the text from the last dot, ignoring case: "Clip.MP4" is taken, while "clip" and
    // "clip.mp4.bak" are not.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(fileName.mid(dot).toLower());
}

void FileImporter::selectFirstRowIfNoneSelected()
{
    if (!m_c.jobs.isEmpty() && !m_c.jobs.anySelected())
        m_c.jobs.setSelected(0, true);
}

bool FileImporter::beginImport()
{
    if (m_importing)
        return false;
    m_importing = true;
    // Command states are refreshed after the flag is set, so the window disables its list commands
    // at once.
    m_c.commands.UpdateCommandStates();
    return true;
}

int FileImporter::parallelProbes()
{
    // A probe process reads files one after another: one per core keeps both busy, and one
    // more covers the time a process spends starting.
    return std::clamp(QThread::idealThreadCount() + 1, 2, 8);
}

QList<QByteArray> FileImporter::splitProbeReports(const QByteArray &output)
{
    // Each report is framed as "#marlo-probe LENGTH\n" and the report's bytes.
    static const QByteArray kFrame = QByteArrayLiteral("#marlo-probe ");
    QList<QByteArray> reports;
    qsizetype at = 0;
    // Frames are read while the bytes at the current position start with the marker; a missing
    // newline, a length that is no number, or a length running past the end stops the loop.
    // Example: marker + "3\nabc" + marker + "9\nxy" gives one report, "abc".
    while (output.mid(at, kFrame.size()) == kFrame) {
        const qsizetype newline = output.indexOf('\n', at);
        bool ok = false;
        const qsizetype length =
            newline < 0 ? -1 : output.mid(at + kFrame.size(), newline - at - kFrame.size()).toLongLong(&ok);
        if (!ok || length < 0 || newline + 1 + length > output.size())
            break;
        reports << output.mid(newline + 1, length);
        at = newline + 1 + length;
    }
    return reports;
}

void FileImporter::startProbes()
{
    // Retries go first, so files left after a failed one are not held up behind new files.
    while (m_running < parallelProbes() && !m_again.empty()) {
        const auto [first, count] = m_again.front();
        m_again.pop_front();
        startProbe(first, count);
    }
    while (m_running < parallelProbes() && m_started < size_t(m_files.size())) {
        // The first files go alone, so that their rows come at once; then a few per process,
        // which spares a process start and a library load per file.
        const size_t left = size_t(m_files.size()) - m_started;
        const size_t count =
            std::min<size_t>(left, m_started < size_t(parallelProbes()) ? 1 : kFilesPerProbe);
        const size_t first = m_started;
        m_started += count;
        startProbe(first, count);
    }
}

void FileImporter::startProbe(size_t first, size_t count)
{
    // The count rises before the job starts, so the loops in startProbes see the slot taken.
    ++m_running;
    QStringList arguments = {m_c.encoderPath, QStringLiteral("-probe-each")};
    arguments += m_files.mid(qsizetype(first), qsizetype(count));
    std::weak_ptr<bool> alive = m_alive;
    m_c.runner.startJob(arguments, m_c.workDir,
                        [this, alive, first, count](const PipedRunner::Result &r) {
                            // Once the importer is destroyed the lock fails and the result is
                            // dropped.
                            if (alive.lock())
                                probed(first, count, r);
                        });
}

void FileImporter::probed(size_t first, size_t count, const PipedRunner::Result &result)
{
    --m_running;
    const QList<QByteArray> reports = splitProbeReports(result.output);
    // Reports beyond the count asked are ignored; fewer mean the probe stopped at file first +
    // got.
    const size_t got = std::min(count, size_t(reports.size()));
    for (size_t i = 0; i < got; ++i)
        m_reports[first + i] = reports[qsizetype(i)];
    if (got < count) {
        // The probe died on a file (a crash in a demuxer): that file is left out, and the
        // files after it get a probe of their own.
        m_reports[first + got] = QByteArrayLiteral("the probe ended while reading this file");
        // Example: a probe of files 10 to 17 that returns 3 reports fills 10 to 12, marks 13 as
        // failed, and queues 14 with a count of 4.
        if (got + 1 < count)
            m_again.push_back({first + got + 1, count - got - 1});
    }
    // Rows are appended strictly in order: the loop stops at the first file still without a
    // report, which a later result releases. The failure text set above has no "Input #0" and no
    // ": ", so addProbedFile skips that file with the text itself as the reason.
    while (m_appended < m_reports.size() && m_reports[m_appended]) {
        const QString path = m_files[qsizetype(m_appended)];
        QString why;
        if (!addProbedFile(path, *m_reports[m_appended], &why))
            m_skipped << QFileInfo(path).fileName() + QStringLiteral(": ") + why;
        m_reports[m_appended].reset();
        ++m_appended;
    }
    // Every file has been appended or skipped.
    if (m_appended == m_reports.size()) {
        endImport();
        return;
    }
    // The next probes start from the event loop, not inside this one's report.
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, [this, alive] {
        if (alive.lock())
            startProbes();
    });
}

void FileImporter::endImport()
{
    // The flag is cleared before the row click and the command refresh, so both see the import
    // over.
    m_importing = false;
    m_files.clear();
    m_reports.clear();
    selectFirstRowIfNoneSelected();
    if (m_c.lvClick)
        m_c.lvClick();
    m_c.commands.UpdateCommandStates();
    // One notice for the whole batch, naming each file left out and why.
    if (!m_skipped.isEmpty())
        m_c.boxes.information(
            m_c.texts.LookUpText(QStringLiteral("Add"), QStringLiteral("Skipped"),
                                 QStringLiteral("These files were not added:")) +
            QStringLiteral("\n\n") + m_skipped.join(QLatin1Char('\n')));
    if (m_c.importEnded)
        m_c.importEnded();
}

void FileImporter::addFiles()
{
    // Refused during an import, and with a warning during a conversion.
    if (m_importing)
        return;
    if (m_c.converting && m_c.converting()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(26));
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_c.dialogs.chooseFiles([this, alive](const QStringList &files) {
        if (alive.lock())
            addFilePaths(files);
    });
}

void FileImporter::addFilePaths(const QStringList &files)
{
    if (m_importing)
        return;
    // An empty list, as from a cancelled dialog, starts no import but still selects a row and
    // refreshes the commands.
    if (files.isEmpty()) {
        selectFirstRowIfNoneSelected();
        if (m_c.lvClick)
            m_c.lvClick();
        m_c.commands.UpdateCommandStates();
        return;
    }
    beginImport();
    if (m_c.showJobList)
        m_c.showJobList();
    m_skipped.clear();
    // All per-import state is reset; m_reports holds one empty slot per file, filled as results
    // arrive in any order.
    m_files = files;
    m_reports.assign(size_t(files.size()), std::nullopt);
    m_started = 0;
    m_appended = 0;
    m_running = 0;
    m_again.clear();
    startProbes();
}

void FileImporter::addDroppedPaths(const QStringList &paths)
{
    if (m_importing)
        return;
    if (m_c.converting && m_c.converting()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(26));
        return;
    }
    QStringList files;
    // A dropped folder gives only its regular files with a taken extension, unlike addFolderPath,
    // which takes any entry kind.
    for (const QString &path : paths) {
        if (!QFileInfo(path).isDir()) {
            files << path;
            continue;
        }
        const QDir folder(path);
        for (const QString &entry : folder.entryList(
                 QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            if (takenByAddFolder(entry))
                files << folder.filePath(entry);
    }
    addFilePaths(files);
}

void FileImporter::addFolder()
{
    if (m_importing)
        return;
    if (m_c.converting && m_c.converting()) {
        m_c.boxes.warning(m_c.texts.LoadInterfaceString(26));
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_c.dialogs.chooseFolder(
        m_c.texts.LookUpText(QStringLiteral("Caption"), QStringLiteral("File Directory"),
                             QStringLiteral("File Directory")),
        [this, alive](const QString &folder) {
            if (alive.lock() && !folder.isEmpty())
                addFolderPath(folder);
        });
}

void FileImporter::addFolderPath(const QString &folder)
{
    if (m_importing)
        return;
    // Entries are taken by their extension alone, whatever their kind; subfolders are not entered.
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList files;
    for (const QString &entry : entries) {
        if (takenByAddFolder(entry))
            files << QDir(folder).filePath(entry);
    }
    // No entry was taken: the list is shown and commands refreshed without an import.
    if (files.isEmpty()) {
        if (m_c.showJobList)
            m_c.showJobList();
        selectFirstRowIfNoneSelected();
        m_c.commands.UpdateCommandStates();
        return;
    }
    addFilePaths(files);
}

bool FileImporter::addProbedFile(const QString &path, const QByteArray &report, QString *why)
{
    const QString text = QString::fromUtf8(report);
    ProbeReport probe = parseProbeReport(text);
    const auto skip = [&](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The total bit rate decides skipping: with the probe's "Input #0" header the file opened but
    // lacks facts; without it the last non-blank line is the reason, cut after its last ": ", so
    // "clip.xyz: Invalid data found" gives "Invalid data found".
    if (!isInteger(probe.bitrate)) {
        // Media whose facts are incomplete (a picture, a stream without a bit rate).
        if (text.contains(QLatin1String("Input #0")))
            return skip(QStringLiteral("its length and bit rate cannot be read"));
        // The probe's own words: the last line it said, without the file's name before it.
        QString said;
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.trimmed().isEmpty())
                said = line.trimmed();
        if (const qsizetype colon = said.lastIndexOf(QStringLiteral(": ")); colon >= 0)
            said = said.mid(colon + 2);
        return skip(said.isEmpty() ? QStringLiteral("not a media file") : said);
    }
    // Sound alone is no video to convert, unless the output is sound too.
    if (probe.videoFormat.isEmpty() && probe.size.isEmpty() && !m_c.builder.soundOnlyOutput())
        return skip(probe.audioFormat.isEmpty() ? QStringLiteral("not a media file")
                                                : QStringLiteral("no video stream"));

    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The caption drops the last extension; a name whose only dot comes first, like ".hidden",
    // stays whole.
    const QString caption = dot > 0 ? fileName.left(dot) : fileName;

    const int row = m_c.jobs.appendRow(caption);
    // The builder is pointed at the new row before estimateKbps is read below.
    m_c.builder.setEstimateRow(row);

    const qint64 total = probe.bitrate.toLongLong();
    // Missing bit rates are derived from the total: with 1000 and audio 128, video becomes 872.
    // With both missing, video takes the whole 1000, audio comes out 0 and is then set to 128.
    if (probe.videoBitrate.isEmpty()) {
        if (probe.bitrate.isEmpty())
            probe.videoBitrate = QStringLiteral("768");
        else if (probe.audioBitrate.isEmpty())
            probe.videoBitrate = probe.bitrate;
        else
            probe.videoBitrate = QString::number(total - probe.audioBitrate.toLongLong());
    }
    if (probe.audioBitrate.isEmpty()) {
        if (probe.bitrate.isEmpty() || probe.videoBitrate.isEmpty())
            probe.audioBitrate = QStringLiteral("128");
        else
            probe.audioBitrate = QString::number(total - probe.videoBitrate.toLongLong());
    }
    if (probe.audioBitrate == QLatin1String("0"))
        probe.audioBitrate = QStringLiteral("128");
    // A missing size defaults to 320x240.
    if (probe.size.isEmpty())
        probe.size = QStringLiteral("320x240");

    Toriginalinfo &record = m_c.jobs.originalInfo(row);
    record.sourcePath = path;
    record.resolution = probe.size;
    // Bit rates go through integerOr so the record holds plain integers; a text that is no integer
    // falls back to the default.
    record.videoBitrate = integerOr(probe.videoBitrate, "768");
    record.audioBitrate = integerOr(probe.audioBitrate, "128");
    record.durationText = probe.duration;
    record.audioFormat = probe.audioFormat;
    record.sampleRate = probe.sampleRate;
    record.channels = probe.channels;
    record.videoFormat = probe.videoFormat;
    record.frameRate = probe.frameRate;

    m_c.jobs.setCell(row, JobList::SizeColumn, probe.size);
    m_c.jobs.setCell(row, JobList::TimeColumn, probe.duration);
    // The estimated output size uses the builder's rate for this row and the duration in seconds.
    m_c.jobs.setCell(row, JobList::OutputSizeColumn,
                     outputSizeText(m_c.builder.estimateKbps(), timeTextToSeconds(probe.duration)));
    m_c.jobs.setCell(row, JobList::StatusColumn, readyText(m_c.texts));
    return true;
}
