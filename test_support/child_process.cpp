// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

// Starts a program in a process group of its own, keeps its captured output in memory files and
// collects how it ended. The constructor finds the program and opens the descriptors before it
// forks; the child moves them onto streams 0 to 2 and execs, while the parent closes what it no
// longer needs. Running, Wait and KillGroup go through Reap, which stores the status once. Signals
// are sent only while no status is stored, because until the reap the process number cannot pass
// to another process.
extern char** environ;

std::ostream& operator<<(std::ostream& out, const TExitStatus& status)
{
    if (status.Signal == 0)
        return out << "exit code " << status.Code;
    const char* name = sigabbrev_np(status.Signal);
    return out << "killed by signal " << status.Signal << " (SIG" << (name ? name : "?") << ")";
}

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

int MemoryFile(const char* name)
{
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        Fail("memfd_create");
    return fd;
}

int OpenOrFail(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0)
        Fail("cannot open " + path);
    return fd;
}

// The descriptor the child's stream gets, opened here before the fork: after
// it only async-signal-safe calls are allowed. -1 for none (closed, or in
// standard output's place); owned says whether this side closes it after the fork.
struct TPlacedOutput {
    int Fd = -1;
    bool Owned = false;
};

// Capture sets captureFile, which stays open for later reading and so is not owned here. A
// Descriptor remains the caller's to close. Path and Null are opened for the child alone and
// closed after the fork.
TPlacedOutput Place(const TOutput& output, int& captureFile, const char* name)
{
    switch (output.Kind) {
    case TOutput::TKind::Capture:
        captureFile = MemoryFile(name);
        return {captureFile, false};
    case TOutput::TKind::Path: return {OpenOrFail(output.Path, O_WRONLY | O_CREAT | O_TRUNC), true};
    case TOutput::TKind::Descriptor: return {output.Fd, false};
    case TOutput::TKind::Null: return {OpenOrFail("/dev/null", O_WRONLY), true};
    case TOutput::TKind::Closed:
    case TOutput::TKind::SameAsOut: break;
    }
    return {};
}

// The first matching entry wins, and a missing name gives the same empty string as an empty value.
// The "=" in the prefix keeps PATH from matching "PATHS=x".
std::string ValueOf(const std::vector<std::string>& environment, const std::string& name)
{
    for (const std::string& entry : environment)
        if (entry.rfind(name + "=", 0) == 0)
            return entry.substr(name.size() + 1);
    return {};
}

// The program's file, found the way a shell finds it, before the fork.
std::string ProgramPath(const std::string& program, const std::optional<std::vector<std::string>>& environment)
{
    if (program.find('/') != std::string::npos)
        return program;
    std::string path = environment ? ValueOf(*environment, "PATH") : "";
    if (!environment)
        if (const char* own = std::getenv("PATH"))
            path = own;
    // "/bin::/usr/bin" tries /bin, then "." for the empty entry, then /usr/bin. The test is <= so
    // that an empty PATH, or the empty entry after a trailing colon, still gets its round.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string dir = end == start ? "." : path.substr(start, end - start);
        const std::string candidate = dir + "/" + program;
        struct stat info {};
        // Directories can pass the X_OK test too, hence the check for a regular file.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return program;  // not found: the exec fails and the child ends with 127
}

std::string ReadAll(int fd)
{
    std::string text;
    if (fd < 0)
        return text;
    char buffer[65536];
    for (off_t at = 0;;) {
        // pread leaves the offset alone, which the child shares and writes at.
        const ssize_t got = pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

// Resetting to -1 makes a second call harmless, as when the destructor follows CloseInput.
void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

}  // namespace

TChild::TChild(const std::vector<std::string>& argv, const TChildOptions& options)
{
    if (argv.empty())
        throw std::invalid_argument("a child needs a program");
    // execve takes pointers to writable characters, so the strings are copied. Neither words nor
    // entries may change once args and envp point into them.
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    std::vector<std::string> entries = options.Environment.value_or(std::vector<std::string>{});
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = ProgramPath(argv.front(), options.Environment);

    int input = -1, childInput = -1;
    if (options.InputPipe) {
        // ends[0] stays here and ends[1] becomes the child's standard input. Close-on-exec
        // matters: a child that kept a copy of ends[0] would never see its input end.
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            Fail("socketpair");
        InputEnd = ends[0];
        childInput = input = ends[1];
    } else if (!options.Input.empty()) {
        input = MemoryFile("child-input");
        for (std::size_t done = 0; done < options.Input.size();) {
            const ssize_t put = write(input, options.Input.data() + done, options.Input.size() - done);
            // An interrupted write adds 0 to done and is tried again; a short one goes on from
            // where it stopped.
            if (put < 0 && errno != EINTR)
                Fail("writing the child's input");
            done += put > 0 ? static_cast<std::size_t>(put) : 0;
        }
        // The child shares this offset, which the writes left at the end; without the seek it
        // would read nothing.
        lseek(input, 0, SEEK_SET);
        childInput = input;
    } else {
        childInput = input = OpenOrFail("/dev/null", O_RDONLY);
    }
    const TPlacedOutput out = Place(options.Out, OutFile, "child-stdout");
    const TPlacedOutput err = Place(options.Err, ErrFile, "child-stderr");
    const bool errAsOut = options.Err.Kind == TOutput::TKind::SameAsOut;
    const bool closeOut = options.Out.Kind == TOutput::TKind::Closed;
    // With standard output closed, SameAsOut has nothing to copy, so standard error is closed as
    // well.
    const bool closeErr = options.Err.Kind == TOutput::TKind::Closed || (errAsOut && closeOut);
    const char* dir = options.Dir.empty() ? nullptr : options.Dir.c_str();
    const std::optional<rlim_t> addressSpace = options.AddressSpace;
    // An Environment that is set but empty gives the child no variables; only an unset one passes
    // on this process's own.
    char** const environment = options.Environment ? envp.data() : environ;

    ProcessId = fork();
    if (ProcessId == 0) {
        // Only async-signal-safe calls from here to the exec.
        setpgid(0, 0);
        // A signal mask survives both fork and exec, so a signal blocked in the calling thread
        // would otherwise stay blocked in the child.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        dup2(childInput, STDIN_FILENO);
        if (closeOut)
            close(STDOUT_FILENO);
        else
            dup2(out.Fd, STDOUT_FILENO);
        // Standard output must be in place by now: for SameAsOut the source is descriptor 1
        // itself, and both streams then share one file offset.
        if (closeErr)
            close(STDERR_FILENO);
        else
            dup2(errAsOut ? STDOUT_FILENO : err.Fd, STDERR_FILENO);
        if (dir && chdir(dir) != 0)
            _exit(126);
        // Set after the fork, so the limit binds the child and not the test.
        if (addressSpace) {
            const rlimit limit{*addressSpace, *addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        execve(program.c_str(), args.data(), environment);
        _exit(127);
    }
    // The closes below may change errno, which Fail reads for its message.
    const int forkError = errno;
    if (ProcessId > 0)
        setpgid(ProcessId, ProcessId);  // also here, so a group kill can never miss it
    if (options.InputPipe)
        close(childInput);
    else
        close(input);
    if (out.Owned)
        close(out.Fd);
    if (err.Owned)
        close(err.Fd);
    if (ProcessId < 0) {
        errno = forkError;
        CloseIfOpen(OutFile);
        CloseIfOpen(ErrFile);
        CloseIfOpen(InputEnd);
        Fail("fork");
    }
}

TChild::~TChild()
{
    KillGroup();
    CloseIfOpen(OutFile);
    CloseIfOpen(ErrFile);
    CloseIfOpen(InputEnd);
}

// Once the end has been recorded, this returns true without calling wait4 again, which would no
// longer find the child. With block false, wait4 gives 0 for a child still running, and the result
// is false.
bool TChild::Reap(bool block)
{
    if (Status)
        return true;
    int status = 0;
    rusage usage{};
    pid_t got;
    do
        got = wait4(ProcessId, &status, block ? 0 : WNOHANG, &usage);
    while (got < 0 && errno == EINTR);
    if (got != ProcessId)
        return false;
    Status = WIFEXITED(status) ? TExitStatus::Exited(WEXITSTATUS(status)) : TExitStatus::Killed(WTERMSIG(status));
    // Linux reports ru_maxrss in KiB, so it needs no conversion.
    PeakKiB = usage.ru_maxrss;
    return true;
}

bool TChild::Running() { return !Reap(false); }

std::optional<TExitStatus> TChild::Wait(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Short steps first: most children a test waits for have already ended.
    auto step = std::chrono::microseconds(200);
    // The child is checked before the clock, so a timeout of 0 still makes one check.
    while (!Reap(false)) {
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(step);
        // The steps run 200, 400, 800 and so on to 6400, then stay at 10000 microseconds, which
        // bounds both the polling and the delay in noticing the end.
        step = std::min(step * 2, std::chrono::microseconds(10000));
    }
    return Status;
}

void TChild::Signal(int signal)
{
    // A child that ends just after this check keeps its number until it is reaped, so the signal
    // cannot reach a stranger.
    if (Running())
        kill(ProcessId, signal);
}

void TChild::KillGroup()
{
    // Only before the reap: afterwards the group's number may name another's group.
    if (ProcessId <= 0 || Status)
        return;
    kill(-ProcessId, SIGKILL);
    // The negative number above names the group; this call still reaches a child that has moved to
    // another group.
    kill(ProcessId, SIGKILL);
    Reap(true);
}

std::string TChild::Out() const { return ReadAll(OutFile); }
std::string TChild::Err() const { return ReadAll(ErrFile); }
std::string TChild::Output() const { return Out() + Err(); }

bool TChild::WriteInput(std::string_view text)
{
    // send may take only part of the text, so the loop drops what was taken and sends the rest.
    // Without an open InputEnd, any text but an empty one gives false.
    while (!text.empty() && InputEnd >= 0) {
        // A socket rather than a pipe: a child that has gone raises no SIGPIPE here.
        const ssize_t put = send(InputEnd, text.data(), text.size(), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return text.empty();
}

void TChild::CloseInput() { CloseIfOpen(InputEnd); }

TRunResult RunChild(const std::vector<std::string>& argv, const TChildOptions& options,
                    std::chrono::milliseconds timeout)
{
    TChild child(argv, options);
    TRunResult result;
    std::optional<TExitStatus> status = child.Wait(timeout);
    if (!status) {
        result.TimedOut = true;
        child.KillGroup();
        // KillGroup has already reaped the child, so this returns the stored status at once. A
        // child that ended by itself just after the time-out keeps its own exit code, with
        // TimedOut still true.
        status = child.Wait(std::chrono::milliseconds(0));
    }
    result.Status = status.value_or(TExitStatus::Killed(SIGKILL));
    result.Out = child.Out();
    result.Err = child.Err();
    result.PeakKb = child.PeakKb();
    return result;
}
