// One console line of the encoder, as the conversion reads its progress from it.
#include "core/encoderrun.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const int32_t duration = provider.ConsumeIntegralInRange<int32_t>(1, INT32_MAX);
    const int ticks = provider.ConsumeIntegralInRange<int>(0, 10000);
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    const QString line = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));

    const int32_t seconds = parseEncoderSeconds(line);
    if (seconds < 0 || seconds > 100000)
        std::abort();
    // The progress in hundredths of a percent, as the run computes it for a row.
    const int32_t progress = mulDiv(seconds, 10000 - ticks, duration);
    if (progress < 0 || progress > int64_t(seconds) * 10000)
        std::abort();
    return 0;
}
