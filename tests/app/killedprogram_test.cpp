// The real program on a real X server, driven from outside as a person would, killed in
// the middle of a conversion: its encoder does not run on, and the partial file plays.
#include "process/capturedrun.h"
#include "process/childprocess.h"
#include "tools/toolsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace toolsupport;
using Clock = std::chrono::steady_clock;

namespace
{

bool waitUntil(const std::function<bool()> &done, std::chrono::seconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string xdotool(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{"timeout", "30", "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const process::CapturedRun run = process::runCaptured(argv);
    EXPECT_TRUE(run.started) << run.startError;
    return run.out;
}

// Left Control held around the letter, as the program's shortcuts want it.
void controlKey(const std::string &window, const std::string &letter)
{
    xdotool({"windowfocus", "--sync", window});
    xdotool({"keydown", "Control_L", "key", letter, "keyup", "Control_L"});
}

// The encoder the program runs for a row: a register.dat child with its ffmpeg (a probe
// has none).
struct Encoder {
    pid_t registerDat = -1;
    pid_t ffmpeg = -1;
};

Encoder encoderOf(pid_t program)
{
    for (pid_t child : childrenOf(program)) {
        const std::vector<pid_t> grandchildren = childrenOf(child);
        if (!grandchildren.empty())
            return {child, grandchildren.front()};
    }
    return {};
}

// Whatever is left when a check fails goes, so that nothing outlives the test.
struct Leftovers {
    std::vector<pid_t> pids;
    ~Leftovers()
    {
        for (pid_t pid : pids) {
            ::kill(pid, SIGKILL);
            reapWithin(pid, std::chrono::seconds(5));
        }
    }
};

std::string firstWindow(pid_t pid)
{
    const std::string found =
        xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)});
    return found.substr(0, found.find('\n'));
}

// A home of the program's own under root: settings that convert to a slow 1080p H.264
// MP4 profile (an MP4 cut off without its index would not open at all) into root/out.
void prepareHome(TempDir &root)
{
    for (const char *folder : {"config/marlo-video-converter", "state", "home", "out"})
        std::filesystem::create_directories(root.file(folder));
    std::ofstream ini(root.file("config/marlo-video-converter/marlo-video-converter.ini"));
    ini << "[output]\npath=" << root.file("out") << "/\n[profiles]\nselcetsubindex=53\n";
    ini.close();
    ::setenv("XDG_CONFIG_HOME", root.file("config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", root.file("state").c_str(), 1);
    ::setenv("HOME", root.file("home").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

// A session of its own, as a desktop starts it; setsid keeps the process number.
bool startProgram(process::ChildProcess &program, const std::vector<std::string> &arguments)
{
    process::SpawnOptions options;
    options.ownProcessGroup = false;
    using Source = process::ChildFd::Source;
    options.fds = {{0, Source::Null}, {1, Source::Null}, {2, Source::Null}};
    std::vector<std::string> argv{"setsid", programDir() + "/marlo-video-converter"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return program.start(argv, options);
}

// Ctrl+V converts once the row from the command line is there; the encoder, once its
// ffmpeg runs.
Encoder startConversion(pid_t program, const std::string &window)
{
    Encoder encoder;
    waitUntil(
        [&] {
            controlKey(window, "v");
            waitUntil([&] { return (encoder = encoderOf(program)).ffmpeg > 0; },
                      std::chrono::seconds(2));
            return encoder.ffmpeg > 0;
        },
        std::chrono::seconds(40));
    return encoder;
}

} // namespace

TEST(KilledProgram, ItsEncoderFinishesThePartialFileAndEnds)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    // The encoder's orphans come to the test, which reaps them and sees them end.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "converting");
        TempDir root("marlo-killed");
        const std::string out = root.file("out");
        prepareHome(root);
        process::ChildProcess program;
        ASSERT_TRUE(startProgram(program, {clip("long_640x480.mp4")}));
        Leftovers leftovers;
        leftovers.pids.push_back(program.pid());
        const std::string window = firstWindow(program.pid());
        ASSERT_FALSE(window.empty()) << "no window";
        const Encoder encoder = startConversion(program.pid(), window);
        ASSERT_GT(encoder.ffmpeg, 0) << "the conversion did not start";
        leftovers.pids.push_back(encoder.registerDat);
        leftovers.pids.push_back(encoder.ffmpeg);
        const std::string output = out + "/long_640x480.MP4";
        long long seen = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                const long long size = fileSize(output);
                const bool grew = seen > 0 && size > seen;
                seen = std::max(seen, size);
                return grew;
            },
            std::chrono::seconds(30)))
            << "the output does not grow";
        if (paused) {
            controlKey(window, "p");
            ASSERT_TRUE(waitUntil([&] { return processState(encoder.ffmpeg) == 'T'; },
                                  std::chrono::seconds(10)));
        }

        ASSERT_EQ(::kill(program.pid(), SIGKILL), 0);
        program.waitForEnd();
        int status = 0;
        EXPECT_TRUE(reapWithin(encoder.registerDat, std::chrono::seconds(10), &status))
            << "register.dat runs on";
        EXPECT_TRUE(WIFEXITED(status)) << "register.dat died of signal " << WTERMSIG(status);
        EXPECT_TRUE(reapWithin(encoder.ffmpeg, std::chrono::seconds(5))) << "ffmpeg runs on";
        std::string why;
        const auto media = inspectMedia(output, &why);
        ASSERT_TRUE(media) << why;
        EXPECT_GT(media->durationSeconds, 0);
        EXPECT_LT(media->durationSeconds, 19.5);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

namespace
{

// The kept job list, as the program wrote it last; empty when there is none.
QJsonObject keptList(const std::string &stateHome)
{
    QFile file(QString::fromStdString(stateHome) +
               QStringLiteral("/marlo-video-converter/marlo-video-converter.queue"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject firstRow(const QJsonObject &list)
{
    return list.value(QStringLiteral("rows")).toArray().at(0).toObject();
}

} // namespace

// Killed in the middle of a row, the program leaves its job list behind; the next start
// offers it, with the interrupted row ready to run again, and a clean end removes it.
TEST(KilledProgram, TheNextStartOffersTheJobListItLeft)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    TempDir root("marlo-restore");
    prepareHome(root);
    const std::string state = root.file("state");

    {
        process::ChildProcess program;
        ASSERT_TRUE(startProgram(program, {clip("long_640x480.mp4")}));
        Leftovers leftovers;
        leftovers.pids.push_back(program.pid());
        const std::string window = firstWindow(program.pid());
        ASSERT_FALSE(window.empty()) << "no window";
        const Encoder encoder = startConversion(program.pid(), window);
        ASSERT_GT(encoder.ffmpeg, 0) << "the conversion did not start";
        leftovers.pids.push_back(encoder.registerDat);
        leftovers.pids.push_back(encoder.ffmpeg);
        // The list is kept with its converting row a moment after the row starts.
        ASSERT_TRUE(waitUntil(
            [&] { return keptList(state).value(QStringLiteral("runningRow")).toInt(-1) == 0; },
            std::chrono::seconds(20)));
        ASSERT_EQ(::kill(program.pid(), SIGKILL), 0);
        program.waitForEnd();
        reapWithin(encoder.registerDat, std::chrono::seconds(20));
        reapWithin(encoder.ffmpeg, std::chrono::seconds(5));
    }
    ASSERT_EQ(keptList(state).value(QStringLiteral("runningRow")).toInt(-1), 0)
        << "the killed program's list stays";

    process::ChildProcess again;
    ASSERT_TRUE(startProgram(again, {}));
    Leftovers leftovers;
    leftovers.pids.push_back(again.pid());
    // The question comes up over the window: Return answers it with its default, Yes.
    ASSERT_FALSE(firstWindow(again.pid()).empty());
    ASSERT_TRUE(waitUntil(
        [&] {
            xdotool({"key", "Return"});
            return waitUntil(
                [&] {
                    const QJsonObject list = keptList(state);
                    return list.value(QStringLiteral("runningRow")).toInt(0) == -1 &&
                           !firstRow(list).isEmpty();
                },
                std::chrono::seconds(2));
        },
        std::chrono::seconds(30)))
        << "the list was not taken up again";
    const QJsonObject row = firstRow(keptList(state));
    EXPECT_EQ(row.value(QStringLiteral("caption")).toString(), QStringLiteral("long_640x480"));
    EXPECT_TRUE(row.value(QStringLiteral("checked")).toBool());
    EXPECT_EQ(row.value(QStringLiteral("cells")).toArray().at(3).toString(),
              QStringLiteral("Ready"))
        << "the interrupted row is ready to run again";

    // X ends the program at once, and cleanly: the kept list goes.
    const std::string window = firstWindow(again.pid());
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "x"});
    EXPECT_TRUE(waitUntil(
        [&] {
            const char state = processState(again.pid());
            return state == 'Z' || state == '?';
        },
        std::chrono::seconds(20)));
    again.waitForEnd();
    EXPECT_TRUE(keptList(state).isEmpty()) << "a clean end removes the kept list";
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}
