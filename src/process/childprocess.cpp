#include "process/childprocess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace process
{

namespace
{

void closeFd(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

std::string startError(const std::string &program, int err)
{
    return "Cannot start \"" + program + "\": " + std::strerror(err);
}

} // namespace

// Descriptors 0 to 2 must exist before pipes are made: a pipe that took one of their
// numbers would be the very descriptor the child's dup2 has to replace.
void ensureStandardFds()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int fd = 0; fd <= 2; ++fd) {
            if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
                continue;
            const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
    });
}

namespace
{

std::string currentFolder()
{
    std::string folder(4096, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

bool isExecutableFile(const std::string &path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The path the child is started from: the child may change folder before the
// program is looked up, so the path must not depend on the folder. Empty with err
// set when there is none.
std::string programPath(const std::string &named, int &err)
{
    err = ENOENT;
    if (named.find('/') != std::string::npos) {
        if (named.front() == '/')
            return named;
        const std::string here = currentFolder();
        if (here.empty()) {
            err = errno;
            return {};
        }
        return here + "/" + named;
    }
    const char *path = std::getenv("PATH");
    const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t from = 0;
    for (;;) {
        const size_t colon = dirs.find(':', from);
        // An empty entry is the current folder.
        const std::string entry =
            dirs.substr(from, colon == std::string::npos ? colon : colon - from);
        const std::string dir = !entry.empty() && entry.front() == '/'
                                    ? entry
                                    : currentFolder() + (entry.empty() ? "" : "/" + entry);
        const std::string candidate = dir + "/" + named;
        if (isExecutableFile(candidate))
            return candidate;
        if (::access(candidate.c_str(), F_OK) == 0)
            err = EACCES; // there, but not a program; a later folder may still have one
        if (colon == std::string::npos)
            return {};
        from = colon + 1;
    }
}

// Moves fd to the lowest free number at or above minimum, close-on-exec.
bool moveAbove(int &fd, int minimum)
{
    if (fd >= minimum)
        return true;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, minimum);
    if (moved < 0)
        return false;
    ::close(fd);
    fd = moved;
    return true;
}

// Everything the child does between fork and exec, worked out before the fork: the
// child of a process with threads may only make async-signal-safe calls.
struct ChildPlan {
    const char *program = nullptr;
    char *const *argv = nullptr;
    const std::vector<ChildFd> *fds = nullptr;
    const std::vector<int> *pipeEnds = nullptr; // per table entry: the end the child keeps
    int firstFree = 0;
    int errorFd = -1;
    int openMax = 0;
    bool ownGroup = true;
    const char *workDir = nullptr;
    int deathSignal = 0;
    pid_t parent = 0;
    const std::vector<int> *ignored = nullptr;
};

[[noreturn]] void failChild(int errorFd, int err)
{
    while (::write(errorFd, &err, sizeof err) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// Moves fd to number target in the child, clearing close-on-exec.
bool placeFd(int fd, int target)
{
    if (fd == target)
        return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

// Closes first to last (both included); last may be -1 for "all above".
void closeRange(int first, int last, int openMax)
{
    if (last >= 0 && last < first)
        return;
    const unsigned top = last < 0 ? ~0U : static_cast<unsigned>(last);
    if (::close_range(static_cast<unsigned>(first), top, 0) == 0)
        return;
    for (int fd = first; fd < (last < 0 ? openMax : last + 1); ++fd)
        ::close(fd);
}

// Runs in the child with every signal blocked.
[[noreturn]] void runChild(const ChildPlan &plan)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP)
            ::sigaction(sig, &action, nullptr);
    }
    action.sa_handler = SIG_IGN;
    for (int sig : *plan.ignored)
        ::sigaction(sig, &action, nullptr);
    if (plan.ownGroup && ::setpgid(0, 0) != 0)
        failChild(plan.errorFd, errno);
    if (plan.deathSignal != 0) {
        if (::prctl(PR_SET_PDEATHSIG, plan.deathSignal) != 0)
            failChild(plan.errorFd, errno);
        // A parent that died before the request will never send it.
        if (::getppid() != plan.parent)
            ::_exit(128 + plan.deathSignal);
    }

    const std::vector<ChildFd> &fds = *plan.fds;
    for (size_t i = 0; i < fds.size(); ++i) {
        const ChildFd &fd = fds[i];
        bool placed = false;
        switch (fd.source) {
        case ChildFd::Source::Null: {
            const int opened = ::open("/dev/null", fd.child == 0 ? O_RDONLY : O_WRONLY);
            placed = opened >= 0 && placeFd(opened, fd.child);
            if (opened >= 0 && opened != fd.child)
                ::close(opened);
            break;
        }
        case ChildFd::Source::ParentIn:
        case ChildFd::Source::ParentOut:
            placed = placeFd((*plan.pipeEnds)[i], fd.child);
            break;
        case ChildFd::Source::SameAs:
            placed = placeFd(fd.sameAs, fd.child);
            break;
        }
        if (!placed)
            failChild(plan.errorFd, errno);
    }
    // Descriptors that libraries opened without close-on-exec (a DVD image, say) stay
    // here: every one the table leaves out above 2 is closed, gaps included.
    for (int fd = STDERR_FILENO + 1; fd < plan.firstFree; ++fd) {
        bool listed = false;
        for (const ChildFd &f : fds)
            listed = listed || f.child == fd;
        if (!listed)
            ::close(fd);
    }
    // From firstFree up there are only the placed pipe ends and the error pipe, which
    // closes itself on exec.
    closeRange(plan.firstFree, plan.errorFd - 1, plan.openMax);
    closeRange(plan.errorFd + 1, -1, plan.openMax);
    if (plan.workDir && ::chdir(plan.workDir) != 0)
        failChild(plan.errorFd, errno);

    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(plan.program, plan.argv, environ);
    failChild(plan.errorFd, errno);
}

} // namespace

int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

ChildProcess::~ChildProcess()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    if (m_killer.joinable())
        m_killer.join();
    closeParentFds();
    if (m_pid > 0 && !hasEnded()) {
        signal(SIGKILL);
        waitForEnd();
    }
}

bool ChildProcess::start(const std::vector<std::string> &argv, const SpawnOptions &options,
                         std::string *error)
{
    auto fail = [error](const std::string &text) {
        if (error)
            *error = text;
        return false;
    };
    if (m_pid > 0)
        return fail("A program is already running");
    if (argv.empty() || argv.front().empty())
        return fail("Cannot start a program without a name");

    const std::string &named = argv.front();
    int lookupError = 0;
    const std::string program = programPath(named, lookupError);
    if (program.empty())
        return fail(startError(named, lookupError));
    if (!options.workDir.empty()) {
        struct stat info = {};
        if (::stat(options.workDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return fail("Cannot start \"" + named + "\" in \"" + options.workDir +
                        "\": " + std::strerror(ENOENT));
    }

    ensureStandardFds();
    int highest = STDERR_FILENO;
    for (size_t i = 0; i < options.fds.size(); ++i) {
        const ChildFd &fd = options.fds[i];
        highest = std::max(highest, fd.child);
        // A copy is of a descriptor the child already has: one set up earlier in the
        // table, or one of 0 to 2 that it shares with the parent.
        bool known =
            fd.source != ChildFd::Source::SameAs || (fd.sameAs >= 0 && fd.sameAs <= STDERR_FILENO);
        for (size_t k = 0; k < i && !known; ++k)
            known = options.fds[k].child == fd.sameAs;
        if (fd.child < 0 || !known)
            return fail(startError(named, EBADF));
    }
    const int firstFree = highest + 1;

    // Pipe ends are kept above every child descriptor, so that no dup2 in the child
    // can overwrite an end that a later entry still needs.
    struct Ends {
        int read = -1;
        int write = -1;
    };
    std::vector<Ends> pipes(options.fds.size());
    auto closePipes = [&pipes] {
        for (Ends &e : pipes) {
            closeFd(e.read);
            closeFd(e.write);
        }
    };
    for (size_t i = 0; i < options.fds.size(); ++i) {
        const ChildFd::Source source = options.fds[i].source;
        if (source != ChildFd::Source::ParentIn && source != ChildFd::Source::ParentOut)
            continue;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            const int err = errno;
            closePipes();
            return fail(startError(named, err));
        }
        pipes[i] = {ends[0], ends[1]};
        if (!moveAbove(pipes[i].read, firstFree) || !moveAbove(pipes[i].write, firstFree)) {
            const int err = errno;
            closePipes();
            return fail(startError(named, err));
        }
    }

    // Reports a failure between fork and exec; closed by a successful exec. Above the
    // pipe ends, so the child can close everything else without a list.
    int errorPipe[2] = {-1, -1};
    if (::pipe2(errorPipe, O_CLOEXEC) != 0 || !moveAbove(errorPipe[0], firstFree) ||
        !moveAbove(errorPipe[1], firstFree)) {
        const int err = errno;
        closeFd(errorPipe[0]);
        closeFd(errorPipe[1]);
        closePipes();
        return fail(startError(named, err));
    }

    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<int> childEnds(options.fds.size(), -1);
    for (size_t i = 0; i < options.fds.size(); ++i) {
        if (options.fds[i].source == ChildFd::Source::ParentIn)
            childEnds[i] = pipes[i].read;
        else if (options.fds[i].source == ChildFd::Source::ParentOut)
            childEnds[i] = pipes[i].write;
    }
    ChildPlan plan;
    plan.program = program.c_str();
    plan.argv = args.data();
    plan.fds = &options.fds;
    plan.pipeEnds = &childEnds;
    plan.firstFree = firstFree;
    plan.errorFd = errorPipe[1];
    plan.openMax = static_cast<int>(std::max(::sysconf(_SC_OPEN_MAX), 1024L));
    plan.ownGroup = options.ownProcessGroup;
    plan.workDir = options.workDir.empty() ? nullptr : options.workDir.c_str();
    plan.deathSignal = options.parentDeathSignal;
    plan.parent = ::getpid();
    plan.ignored = &options.ignoredSignals;

    // No handler of ours may run in the child before it has reset them all.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::fork();
    if (pid == 0)
        runChild(plan);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    closeFd(errorPipe[1]);

    int rc = pid < 0 ? forkError : 0;
    if (pid > 0) {
        // Nothing to read once the exec has closed the pipe; the errno of the failed step
        // otherwise.
        int childError = 0;
        ssize_t got;
        do {
            got = ::read(errorPipe[0], &childError, sizeof childError);
        } while (got < 0 && errno == EINTR);
        if (got == static_cast<ssize_t>(sizeof childError)) {
            rc = childError != 0 ? childError : EINVAL;
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    closeFd(errorPipe[0]);
    std::vector<Kept> kept;
    for (size_t i = 0; i < options.fds.size(); ++i) {
        const ChildFd::Source source = options.fds[i].source;
        if (source == ChildFd::Source::ParentIn) {
            closeFd(pipes[i].read);
            kept.push_back({options.fds[i].child, pipes[i].write});
            pipes[i].write = -1;
        } else if (source == ChildFd::Source::ParentOut) {
            closeFd(pipes[i].write);
            kept.push_back({options.fds[i].child, pipes[i].read});
            pipes[i].read = -1;
        }
    }
    if (rc != 0) {
        for (Kept &k : kept)
            closeFd(k.parent);
        return fail(startError(named, rc));
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    m_pid = pid;
    m_ownGroup = options.ownProcessGroup;
    m_kept = std::move(kept);
    m_reaped = false;
    m_exitCode = -1;
    return true;
}

int ChildProcess::parentFd(int childFd) const
{
    for (const Kept &k : m_kept)
        if (k.child == childFd)
            return k.parent;
    return -1;
}

void ChildProcess::closeParentFd(int childFd)
{
    for (Kept &k : m_kept)
        if (k.child == childFd)
            closeFd(k.parent);
}

void ChildProcess::closeParentFds()
{
    for (Kept &k : m_kept)
        closeFd(k.parent);
}

int ChildProcess::waitForEnd()
{
    if (m_pid <= 0)
        return -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_reaped)
            return m_exitCode;
    }
    // Wait without reaping first: while the child is a zombie its number cannot be
    // reused, so a signal sent to the group meanwhile cannot hit a stranger.
    for (;;) {
        siginfo_t info;
        std::memset(&info, 0, sizeof info);
        if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) == 0 ||
            errno != EINTR)
            break;
    }
    int code = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_reaped) {
            // Whatever the child left in its group (a helper that would hold the output
            // pipe open and run on unseen) ends with it; while the child is not reaped
            // the group number is still its own.
            if (m_ownGroup)
                ::kill(-m_pid, SIGKILL);
            int status = 0;
            pid_t r;
            do {
                r = ::waitpid(m_pid, &status, 0);
            } while (r < 0 && errno == EINTR);
            m_exitCode = r == m_pid ? exitCodeOf(status) : -1;
            m_reaped = true;
        }
        code = m_exitCode;
    }
    m_changed.notify_all();
    return code;
}

bool ChildProcess::hasEnded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reaped;
}

bool ChildProcess::signal(int sig)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pid <= 0 || m_reaped)
        return false;
    if (::kill(m_ownGroup ? -m_pid : m_pid, sig) == 0)
        return true;
    // A child that left its group is still ours until it is reaped.
    return m_ownGroup && errno == ESRCH && ::kill(m_pid, sig) == 0;
}

void ChildProcess::killAfter(std::chrono::milliseconds grace)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pid <= 0 || m_reaped || m_killer.joinable())
        return;
    m_killer = std::thread([this, grace] {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool over = m_changed.wait_for(lock, grace, [this] { return m_reaped || m_closing; });
        if (!over)
            ::kill(m_ownGroup ? -m_pid : m_pid, SIGKILL);
    });
}

} // namespace process
