// A command text split back into arguments: the encoder's line and names of files the
// user added, whatever characters they hold.
#include "core/commandline.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // Arguments quoted again and joined split into the same arguments.
    const QStringList args = splitCommandLine(text);
    QStringList quoted;
    for (const QString &arg : args) {
        if (arg.isEmpty())
            std::abort();
        quoted << quoteIfBlank(arg);
    }
    if (splitCommandLine(quoted.join(QLatin1Char(' '))) != args)
        std::abort();

    // Any name, quoted, comes back whole.
    if (!text.isEmpty() && splitCommandLine(quoteIfBlank(text)) != QStringList{text})
        std::abort();
    return 0;
}
