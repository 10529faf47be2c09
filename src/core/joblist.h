#pragma once

#include "core/jobrecords.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// Where a row stands in the run: waiting its turn, converting (or paused), and how
// it ended. Idle rows are not part of a run.
enum class JobState { Idle, Queued, Running, Paused, Done, Failed, Stopped };

// The job list: one row per source with its caption, four cells, check box and
// selection, and the per-row records that run in step with the rows. The window's
// list view shows it; every change is announced so the view can follow.
class JobList : public QObject
{
    Q_OBJECT
public:
    enum Column { SizeColumn = 0, TimeColumn = 1, OutputSizeColumn = 2, StatusColumn = 3 };

    explicit JobList(QObject *parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    bool isValidRow(int row) const { return row >= 0 && row < rowCount(); }

    // Appends a row with empty cells, checked, and returns its index. The per-row
    // records grow to the row count; the new row's records start empty.
    int appendRow(const QString &caption);
    void removeRow(int row);
    void clearRows(); // deletes every row; the per-row records keep their contents

    QString caption(int row) const;
    void setCaption(int row, const QString &caption);
    QString cell(int row, Column column) const;
    void setCell(int row, Column column, const QString &text);
    QString status(int row) const { return cell(row, StatusColumn); }
    void setStatus(int row, const QString &text) { setCell(row, StatusColumn, text); }

    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    bool anyChecked() const;

    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    void selectOnly(int row);
    bool anySelected() const;
    int firstSelected() const; // -1 when none

    // The row's state is the truth of its run; its Status cell shows it. Queued, Done,
    // Failed and Stopped write their texts (see StateTexts) into the cell, Running starts
    // at "00.00%", and a queued row that goes back to Idle gets its text back.
    JobState state(int row) const;
    void setState(int row, JobState state);
    // A row whose encoder failed; it is never marked finished.
    bool isFailed(int row) const { return state(row) == JobState::Failed; }

    // How far the running row is, in percent (0 to 99.99); negative while the encoder
    // has not said. Shown in the Status cell as "12.34%".
    double progress(int row) const;
    void setProgress(int row, double percent);
    // The running row's times, in seconds, and its output file.
    int32_t elapsedSeconds(int row) const;
    int32_t remainingSeconds(int row) const;
    void setTimes(int row, int32_t elapsed, int32_t remaining);
    QString outputPath(int row) const;
    void setOutputPath(int row, const QString &path);

    // The texts the Status cell shows for the states that end a row, in the user's
    // language.
    struct StateTexts {
        QString finish = QStringLiteral("Finish");
        QString failed = QStringLiteral("Failed");
        QString stop = QStringLiteral("Stop");
        QString queued = QStringLiteral("Waiting");
    };
    void setStateTexts(StateTexts texts) { m_stateTexts = std::move(texts); }
    const StateTexts &stateTexts() const { return m_stateTexts; }
    // "12.34%": two digits before the point, as the encoder's progress always showed.
    static QString progressText(double percent);

    // What the encoder said of the row besides its progress, and how it ended, so
    // that a failed row can tell why. Only the newest lines are kept: at most
    // kReportLines of them, kReportBytes of UTF-8 in all.
    static constexpr int kReportLines = 40;
    static constexpr qsizetype kReportBytes = 8192;
    void clearEncoderReport(int row);
    void addEncoderLine(int row, const QString &line);
    QStringList encoderLines(int row) const;
    // What the encoder itself said of the row (its "register.dat: " lines, without that),
    // such as a picture size made to suit the codec or a graphics card that could not be
    // used: the notes of a converted row.
    QStringList encoderNotes(int row) const;
    void setExitCode(int row, int exitCode);
    int exitCode(int row) const; // -1 before the encoder of the row has ended

    // Per-row records; their size is at least the row count.
    std::vector<Toriginalinfo> &originalInfos() { return m_originalInfos; }
    const std::vector<Toriginalinfo> &originalInfos() const { return m_originalInfos; }
    std::vector<TConvertInfo> &convertInfos() { return m_convertInfos; }
    const std::vector<TConvertInfo> &convertInfos() const { return m_convertInfos; }
    std::vector<TDvdRange> &dvdRanges() { return m_dvdRanges; }
    const std::vector<TDvdRange> &dvdRanges() const { return m_dvdRanges; }

    Toriginalinfo &originalInfo(int row) { return m_originalInfos.at(size_t(row)); }
    const Toriginalinfo &originalInfo(int row) const { return m_originalInfos.at(size_t(row)); }

signals:
    // Each change is announced before and after, so that item models can follow.
    void rowAboutToBeAppended(int row);
    void rowAppended(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowsAboutToBeCleared();
    void rowsCleared();
    void rowChanged(int row);
    void selectionChanged();

private:
    struct Row {
        QString caption;
        std::array<QString, 4> cells;
        bool checked = true;
        bool selected = false;
        JobState state = JobState::Idle;
        double progress = -1;
        int32_t elapsed = 0;
        int32_t remaining = 0;
        QString outputPath;
        QString idleStatus; // the Status text a queued row had before
        QStringList encoderLines;
        qsizetype encoderBytes = 0;
        int exitCode = -1;
    };
    std::vector<Row> m_rows;
    StateTexts m_stateTexts;
    std::vector<Toriginalinfo> m_originalInfos;
    std::vector<TConvertInfo> m_convertInfos;
    std::vector<TDvdRange> m_dvdRanges;
};
