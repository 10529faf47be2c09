// register.dat: the converter's encoder. Takes the old FFmpeg-style command line, runs the
// system's ffmpeg (never through a shell) and answers in the old console format.
#include "common/encoderargs.h"
#include "process/childprocess.h"
#include "process/fdio.h"
#include "register/conversion.h"

#include <csignal>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    process::ensureStandardFds();
    // A reader that went away must not kill us before ffmpeg has finished the file.
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file-size limit our own writes (an AMR file) fail with a message instead.
    std::signal(SIGXFSZ, SIG_IGN);

    const std::vector<std::string> args(argv + 1, argv + argc);
    // Several files probed in one process, each report framed with its length.
    if (!args.empty() && args.front() == "-probe-each")
        return tools::runProbeEach({args.begin() + 1, args.end()});
    // Whether the graphics card encodes, for the settings; answered in the background.
    if (!args.empty() && args.front() == "-probe-hardware")
        return tools::runHardwareProbe({args.begin() + 1, args.end()});
    std::string error;
    const std::optional<tools::EncoderArgs> parsed = tools::EncoderArgs::parse(args, &error);
    if (!parsed) {
        process::writeAll(2, "register.dat: " + error + "\n");
        return 1;
    }
    return parsed->isProbe() ? tools::runProbe(*parsed) : tools::runConversion(*parsed);
}
