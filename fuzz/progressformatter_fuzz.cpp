// ffmpeg's -progress output as the conversion tool reads it, and the old console
// line it writes for the converter.
#include "common/progressformatter.h"
#include "core/encoderrun.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const long long sizeOverride = provider.ConsumeIntegralInRange<long long>(-1, 1LL << 40);
    tools::ProgressFormatter formatter;
    while (provider.remaining_bytes() > 0) {
        const std::string piece = provider.ConsumeRandomLengthString(64);
        for (const tools::ProgressSnapshot &snapshot : formatter.feed(piece)) {
            if (snapshot.outTimeUs < 0)
                std::abort();
            const std::string line = tools::ProgressFormatter::format(snapshot, sizeOverride);
            // The converter reads the whole seconds back, give or take the rounding of
            // the two decimals; a time beyond what it accepts reads as 0.
            const int32_t seconds =
                parseEncoderSeconds(QString::fromUtf8(line.data(), qsizetype(line.size())));
            const double written = double(snapshot.outTimeUs) / 1e6;
            if (seconds != 0 && std::fabs(seconds - written) > 1)
                std::abort();
        }
    }
    return 0;
}
