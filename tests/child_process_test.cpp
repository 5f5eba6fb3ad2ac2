// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' runner of child processes: how a child ended, time-outs that end
// its whole process group, and much input and output at once.
#include "child_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Whether the process is gone: no such process, or only its zombie left for
// whoever reaps it.
bool Gone(pid_t pid)
{
    for (int k = 0; k < 3000; ++k) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            return true;
        if (text.substr(text.rfind(')') + 2, 1) == "Z")
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(ChildProcessTest, AnExitCodeIsToldApartFromASignal)
{
    struct Case {
        const char* script;
        TExitStatus status;
    } cases[] = {
        {"exit 0", TExitStatus::Exited(0)},
        {"exit 3", TExitStatus::Exited(3)},
        // What a shell reports for SIGINT, yet an exit of the program's own.
        {"exit 130", TExitStatus::Exited(130)},
        {"kill -INT $$", TExitStatus::Killed(SIGINT)},
        {"kill -KILL $$", TExitStatus::Killed(SIGKILL)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(RunChild({"sh", "-c", c.script}).Status, c.status);
    }
    EXPECT_NE(TExitStatus::Exited(130), TExitStatus::Killed(SIGINT));
    EXPECT_EQ(RunChild({"/nonexistent/program"}).Status, TExitStatus::Exited(127)) << "a program that cannot start";
}

TEST(ChildProcessTest, ATimeOutKillsTheChildAndWhatItStarted)
{
    const auto started = std::chrono::steady_clock::now();
    const TRunResult run = RunChild({"sh", "-c", "sleep 300 & echo $!; wait"}, {}, 300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_TRUE(run.TimedOut);
    EXPECT_EQ(run.Status, TExitStatus::Killed(SIGKILL));
    ASSERT_FALSE(run.Out.empty()) << "the script did not start its own child";
    EXPECT_TRUE(Gone(std::stoi(run.Out))) << "the child's own child outlived the time-out";

    const TRunResult quick = RunChild({"true"}, {}, 30s);
    EXPECT_FALSE(quick.TimedOut);
}

TEST(ChildProcessTest, NoZombieIsLeftWhateverTheEnd)
{
    pid_t ended, running;
    {
        TChild child({"true"});
        ended = child.Pid();
        ASSERT_TRUE(child.Wait(30s).has_value());
    }
    {
        TChild child({"sleep", "300"});
        running = child.Pid();
        EXPECT_FALSE(child.Wait(10ms).has_value());
    }
    for (const pid_t pid : {ended, running}) {
        errno = 0;
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD) << "child " << pid << " was not reaped";
    }
}

// Neither side waits for the other: a child that writes more than a pipe
// holds before it has read all its input, on both output streams.
TEST(ChildProcessTest, MuchInputAndMuchOutputDoNotDeadlock)
{
    std::string input;
    for (int k = 0; input.size() < (8u << 20); ++k)
        input += std::to_string(k) + "\n";
    TChildOptions options;
    options.Input = input;
    struct Case {
        const char* script;
        bool out, err;  // where the input comes back
    } cases[] = {{"cat", true, false}, {"cat >&2", false, true}, {"tee /dev/stderr", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const TRunResult run = RunChild({"sh", "-c", c.script}, options, 60s);
        ASSERT_FALSE(run.TimedOut);
        EXPECT_EQ(run.Status, TExitStatus::Exited(0));
        EXPECT_TRUE(run.Out == (c.out ? input : "")) << "standard output of " << run.Out.size() << " bytes";
        EXPECT_TRUE(run.Err == (c.err ? input : "")) << "standard error of " << run.Err.size() << " bytes";
    }
}

TEST(ChildProcessTest, InputBitByBitAndTheEnvironmentGiven)
{
    TChildOptions options;
    options.InputPipe = true;
    options.Environment = std::vector<std::string>{"GREETING=hello", "PATH=/usr/bin:/bin"};
    options.Err = TOutput::SameAsOut();
    TChild child({"sh", "-c", "read line; echo \"$GREETING $line\"; echo to-err >&2; cat"}, options);
    ASSERT_TRUE(child.WriteInput("world\n"));
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (child.Out().find("to-err\n") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(child.Out(), "hello world\nto-err\n") << "what it wrote so far, readable while it runs";
    EXPECT_TRUE(child.Running()) << "waiting for the end of its input";
    child.CloseInput();
    EXPECT_EQ(child.Wait(30s), TExitStatus::Exited(0));

    // Input for a child that has ended fails, rather than raising SIGPIPE here.
    TChild gone({"true"}, options);
    ASSERT_TRUE(gone.Wait(30s).has_value());
    EXPECT_FALSE(gone.WriteInput(std::string(1 << 20, 'x')));
}

}  // namespace
