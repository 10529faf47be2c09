// The encoder's console output, cut into pieces the way the pipe delivers them.
#include "core/lineassembler.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{

// The completed lines; the line shown after every piece is made too.
QStringList assemble(QByteArrayView output, uint64_t cuts)
{
    QStringList completed;
    LineAssembler assembler([](const QString &) {},
                            [&](const QString &line) { completed << line; });
    // Pieces of 1 to 16 bytes, four bits of `cuts` each; no cuts: the whole output at once.
    qsizetype at = 0;
    uint64_t pattern = cuts;
    while (at < output.size()) {
        const qsizetype length = cuts ? qsizetype(pattern % 16) + 1 : output.size();
        pattern = pattern / 16 ? pattern / 16 : cuts;
        assembler.feed(output.sliced(at, std::min(length, output.size() - at)));
        at += length;
        if (assembler.cursor() > assembler.currentLine().size())
            std::abort();
    }
    assembler.finish();
    return completed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const uint64_t cuts = provider.ConsumeIntegral<uint64_t>();
    const std::string output = provider.ConsumeRemainingBytesAsString();
    const QByteArrayView bytes(output.data(), qsizetype(output.size()));

    // Where the pipe cuts the output must not change the lines a row's report keeps.
    if (assemble(bytes, 0) != assemble(bytes, cuts))
        std::abort();
    return 0;
}
