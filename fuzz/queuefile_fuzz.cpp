// The job list a program that ended uncleanly left on disk, read at the next start.
#include "core/joblist.h"
#include "core/queuefile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<QueueSnapshot> left = QueueSnapshot::parse(bytes, &error);
    if (!left) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    JobList jobs;
    left->restoreInto(jobs, QStringLiteral("Finish"), QStringLiteral("Status"));
    if (jobs.rowCount() != int(left->rows.size()))
        std::abort();
    // What the program writes of a list it read, it reads back.
    const std::optional<QueueSnapshot> again = QueueSnapshot::parse(left->toJson());
    if (!again || again->rows.size() != left->rows.size() || again->runningRow != left->runningRow)
        std::abort();
    return 0;
}
