// The encoder's probe report of a file the user added: any bytes a file can make
// the probe print.
#include "core/probereport.h"
#include "core/timetext.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString report = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ProbeReport r = parseProbeReport(report);
    // The duration is an eight-character time text; the row's length is read from it.
    if (r.duration.size() > 8)
        std::abort();
    const int32_t seconds = timeTextToSeconds(r.duration);
    (void)secondsToTimeText(seconds);
    return 0;
}
