#pragma once

#include "core/jobrecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class JobList;

// The job list as it is kept on disk while the program runs, so that a session that
// ended uncleanly (a crash, a kill, a power cut) can be taken up again: every row with
// its records, ticks, status and failure report, the row that was converting, and the
// DVD tables as an opaque part.
struct QueueSnapshot {
    struct Row {
        QString caption;
        std::array<QString, 4> cells;
        bool checked = true;
        bool failed = false;
        int exitCode = -1;
        QStringList encoderLines;
        Toriginalinfo info;
        TConvertInfo convert;
        TDvdRange range;
    };

    QString program;     // the edition it belongs to
    int runningRow = -1; // the row that was converting; -1 when none
    QJsonObject dvd;     // the DVD tables
    std::vector<Row> rows;

    static QueueSnapshot take(const JobList &jobs);
    QByteArray toJson() const;
    // Nothing, with the reason, for a file that is not a saved job list.
    static std::optional<QueueSnapshot> parse(const QByteArray &data, QString *error = nullptr);

    // Fills an empty job list: rows that finished stay marked finished and unticked, so
    // that a new run goes on with the rest; the row that was converting is ready to run
    // again with `readyStatus`.
    void restoreInto(JobList &jobs, const QString &finishedStatus, const QString &readyStatus) const;
};
