// SPDX-License-Identifier: GPL-3.0-or-later
// Child processes for tests: a program started with exactly the arguments and
// environment given (no shell in between), its standard input fed, its output
// captured, and how it ended told apart: an exit code or a signal.
//
//   TRunResult run = RunChild({"sumwin-solve", "--help"});   // to the end
//   EXPECT_EQ(run.Status, TExitStatus::Exited(0)) << run.Err;
//
//   TChild game({"/path/to/sumwin"}, options);                // alongside the test
//   game.Signal(SIGINT);
//   EXPECT_EQ(game.Wait(30s), TExitStatus::Exited(130)) << game.Output();
//
// Each child leads a process group of its own. A time-out of RunChild, and the
// end of a TChild still running, kill the whole group, so nothing the child
// started outlives the test; the child itself is always reaped.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// How a child ended: an exit code, or the signal that ended it.
struct TExitStatus {
    int Code = 0;
    int Signal = 0;  // 0 when it exited

    static TExitStatus Exited(int code) { return {code, 0}; }
    static TExitStatus Killed(int signal) { return {0, signal}; }
    bool operator==(const TExitStatus&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TExitStatus& status);

// Where one of the child's output streams goes.
struct TOutput {
    enum class TKind { Capture, Path, Descriptor, Closed, Null, SameAsOut };
    TKind Kind = TKind::Capture;
    std::string Path;  // with Path: the file, truncated
    int Fd = -1;       // with Descriptor: this process's descriptor, such as a pipe's end

    static TOutput Capture() { return {}; }
    static TOutput ToPath(std::string path) { return {TKind::Path, std::move(path), -1}; }
    static TOutput ToDescriptor(int fd) { return {TKind::Descriptor, {}, fd}; }
    static TOutput Closed() { return {TKind::Closed, {}, -1}; }
    static TOutput Null() { return {TKind::Null, {}, -1}; }
    // Standard error into standard output's place, lines in the order written.
    static TOutput SameAsOut() { return {TKind::SameAsOut, {}, -1}; }
};

struct TChildOptions {
    // The whole environment, "NAME=value" entries; nothing: this process's own.
    std::optional<std::vector<std::string>> Environment;
    std::string Dir;  // the working directory; empty: this process's own
    // Standard input: this text, then its end. With InputPipe the test writes
    // it bit by bit instead (TChild::WriteInput, CloseInput).
    std::string Input;
    bool InputPipe = false;
    TOutput Out = TOutput::Capture();
    TOutput Err = TOutput::Capture();
    std::optional<rlim_t> AddressSpace;  // bytes the child may map
};

// A started child. Captured output is kept in memory files, not pipes, so a
// child that writes much never waits for the test to read, and what it wrote
// so far can be read at any moment.
class TChild {
public:
    // argv[0] is the program, looked up on PATH when it holds no slash; a
    // program that cannot be started ends with exit code 127.
    explicit TChild(const std::vector<std::string>& argv, const TChildOptions& options = {});
    ~TChild();
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    pid_t Pid() const { return ProcessId; }
    bool Running();
    // How it ended, waiting up to timeout; nothing while it still runs.
    std::optional<TExitStatus> Wait(std::chrono::milliseconds timeout);
    // Sends a signal to the child alone, while it runs.
    void Signal(int signal);
    // Kills the child and everything in its process group, and reaps it.
    void KillGroup();

    std::string Out() const;
    std::string Err() const;
    // Both, as a message for a failed expectation.
    std::string Output() const;

    // With InputPipe: more standard input; false once the child no longer reads it.
    bool WriteInput(std::string_view text);
    void CloseInput();

    // The most memory it held, in KiB, once it has ended.
    long PeakKb() const { return PeakKiB; }

private:
    bool Reap(bool block);

    pid_t ProcessId = -1;
    std::optional<TExitStatus> Status;
    long PeakKiB = 0;
    int OutFile = -1;
    int ErrFile = -1;
    int InputEnd = -1;
};

struct TRunResult {
    TExitStatus Status;
    bool TimedOut = false;  // killed, with its group, at the time-out
    std::string Out, Err;   // what was captured
    long PeakKb = 0;
};

// Runs a child to its end, or kills it once timeout has passed.
TRunResult RunChild(const std::vector<std::string>& argv, const TChildOptions& options = {},
                    std::chrono::milliseconds timeout = std::chrono::minutes(2));
