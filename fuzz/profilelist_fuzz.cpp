// The profile list file profiles.pop, as edited by hand or cut short.
#include "profiles/profilelist.h"
#include "scratchfolder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

namespace
{

void checkItems(const std::optional<QString> &line)
{
    if (!line)
        return;
    // The lists offer each item as a choice: never an empty one, never one with a blank.
    for (const QString &item : splitProfileItems(*line)) {
        if (item.isEmpty() || item.contains(QLatin1Char(' ')))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    // The profile numbers the picker asks for, and whatever a remembered choice says.
    const int asked = provider.ConsumeIntegral<int>();
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    const QString path =
        ScratchFolder::write(QStringLiteral("profiles.pop"),
                             reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    for (const int number : {1, 2, 7, asked}) {
        const ProfileGroup group = readProfileGroup(path, number);
        if (!group.opened)
            std::abort();
        checkItems(group.sizes);
        checkItems(group.videoRates);
    }
    return 0;
}
