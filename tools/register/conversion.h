#pragma once

#include "common/encoderargs.h"

#include <string>
#include <vector>

namespace tools
{

// One conversion: runs ffmpeg, feeds it DVD sectors when the input is a DVD, encodes AMR
// where ffmpeg cannot, and prints progress in the old console form. Returns the exit code.
int runConversion(const EncoderArgs &args);

// Tries a one-second encode of a test picture with VAAPI's H.264 and HEVC encoders on the
// render device (the one given, else the machine's first /dev/dri/renderD*) and prints
// "device: PATH" (or "none") and one line per codec, "h264: works", "hevc: no device: ...",
// "no driver: ..." or "refused: ...". Returns 0.
int runHardwareProbe(const std::vector<std::string> &args);

// Writes the probe report of the input; 0 when the file was read, 1 otherwise.
int runProbe(const EncoderArgs &args);

// Probes each file in turn in one process: for each, "#marlo-probe LENGTH\n" and then
// exactly what "register.dat -i FILE" would have printed (its report, or the file's name
// and why it cannot be read). Returns 0.
int runProbeEach(const std::vector<std::string> &paths);

} // namespace tools
