// The DVD input text a DVD row hands to the conversion tool on its command line.
#include "dvd/dvdinput.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::string error;
    const std::optional<dvd::DvdInput> input = dvd::DvdInput::parse(text, &error);
    if (!input) {
        if (error.empty())
            std::abort();
        return 0;
    }
    // What the tool goes on to open and map. An end before the begin is a title played out of
    // sector order: its program chain decides what is read.
    if (!dvd::DvdInput::isDvdInput(text) || input->titleSet() < 1 || input->titleSet() > 99 ||
        input->beginSector() < 0 || input->endSector() < 0 || input->root().empty())
        std::abort();
    (void)input->audioMap();
    (void)input->subtitleMap();
    return 0;
}
