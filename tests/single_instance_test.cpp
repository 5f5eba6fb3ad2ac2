// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance lock, exercised by real processes, each a would-be copy of the game.
#include "child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Polls cond for up to 30 s, far beyond what a loaded machine needs.
bool WaitFor(const std::function<bool()>& cond)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A would-be copy of the game, another process, that takes the lock, reports
// whether it won and then holds it (stays alive) until stopped.
struct TCopy {
    std::unique_ptr<TChild> Process;
    // Stays false until the function Won() has read the answer.
    bool Won = false;
};

// With afterGo the copy waits for Go before it takes the lock.
TCopy StartCopy(bool afterGo = false)
{
    TChildOptions options;
    options.InputPipe = true;
    std::vector<std::string> argv{SUMWIN_SINGLE_INSTANCE_COPY};
    if (afterGo)
        argv.push_back("--after-go");
    return {std::make_unique<TChild>(argv, options)};
}

void Go(TCopy& copy) { EXPECT_TRUE(copy.Process->WriteInput("g")); }

bool Won(TCopy& copy)
{
    std::string said;
    EXPECT_TRUE(WaitFor([&] { return (said = copy.Process->Out()).find('\n') != std::string::npos; }))
        << "the copy never said whether it won: " << copy.Process->Output();
    EXPECT_TRUE(said == "won\n" || said == "refused\n") << said;
    copy.Won = said == "won\n";
    return copy.Won;
}

void Stop(TCopy& copy) { copy.Process.reset(); }

class SingleInstanceTest : public ::testing::Test {
protected:
    // Some tests call this again for each of their cases, so it builds a new directory and resets
    // each variable it relies on. It must run before StartCopy, whose children inherit the
    // environment.
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/sumwin-lock-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Base = pattern;
        Runtime = Base / "run";
        Tmp = Base / "tmp";
        fs::create_directory(Runtime);
        fs::create_directory(Tmp);
        // create_directory leaves the mode to the umask, for example 0755 under 022; a private
        // directory needs 0700 set outright.
        chmod(Runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
        setenv("TMPDIR", Tmp.c_str(), 1);
        setenv("DISPLAY", ":7", 1);
        // For user 1000 this is tmp/sumwin-1000. It is not created here, so a test can see whether
        // a copy made it, or put something in its place first.
        Fallback = Tmp / ("sumwin-" + std::to_string(geteuid()));
    }
    void TearDown() override { fs::remove_all(Base); }

    // Whether a second copy, started while a first one holds on, is refused.
    bool SecondIsRefused()
    {
        // The second copy's answer has to be read before the first is stopped, since the lock ends
        // with its holder.
        TCopy first = StartCopy();
        EXPECT_TRUE(Won(first));
        TCopy second = StartCopy();
        const bool refused = !Won(second);
        Stop(second);
        Stop(first);
        return refused;
    }

    fs::path Base, Runtime, Tmp, Fallback;
};

TEST_F(SingleInstanceTest, ASecondCopyInTheSameSessionIsRefused)
{
    EXPECT_TRUE(SecondIsRefused());
    EXPECT_TRUE(fs::exists(Runtime / "sumwin-_7.lock"));
    // Both copies are dead by now and the file is still there: its presence alone does not mean
    // that the lock is held.
    EXPECT_EQ(fs::status(Runtime / "sumwin-_7.lock").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Sets DISPLAY and WAYLAND_DISPLAY; nullptr leaves the variable unset.
void SetSession(const char* display, const char* wayland)
{
    // An empty string is set as an empty value, which the cases below keep apart from an unset
    // variable.
    for (const auto& [name, value] : {std::pair{"DISPLAY", display}, std::pair{"WAYLAND_DISPLAY", wayland}}) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
}

TEST_F(SingleInstanceTest, EachDesktopSessionHasItsOwnCopy)
{
    // The cases keep a pointer into this string, so it must outlive them.
    const std::string runtimeSocket = (Runtime / "wayland-0").string();
    struct Session {
        const char* display;
        const char* wayland = nullptr;
    };
    struct Case {
        Session first;
        Session second;
        bool refused;
    } cases[] = {
        {{":7"}, {":8"}, false},
        {{":7"}, {":7.0"}, true},
        {{":7.0"}, {":7.1"}, true},
        {{"host:7"}, {":7"}, false},
        {{""}, {":7"}, false},
        // The same local server however it is spelled.
        {{":7"}, {"unix:7"}, true},
        {{"unix:7.0"}, {":7"}, true},
        {{"unix/:7"}, {":7"}, true},
        {{"unix/host:7"}, {":7"}, true},
        {{":07"}, {":7"}, true},
        {{"unix:7"}, {"unix:8"}, false},
        {{"host:7"}, {"tcp/host:7.0"}, true},
        {{"host:7"}, {"other:7"}, false},
        // Without an X display, the Wayland socket named in any of its forms.
        {{"", "wayland-0"}, {nullptr, runtimeSocket.c_str()}, true},
        {{nullptr, "wayland-0"}, {nullptr}, true},
        {{nullptr, "wayland-0"}, {nullptr, "wayland-1"}, false},
        {{":7", "wayland-0"}, {":7", "wayland-1"}, true},
    };
    // Both copies use the same runtime directory, so the session variables alone decide the
    // outcome. The first keeps the lock it took under its own pair while the second starts under
    // another: ":7" then ":7.0" is refused, as the screen number does not count.
    for (const Case& c : cases) {
        const auto text = [](const Session& s) {
            return std::string(s.display ? s.display : "(unset)") + "/" + (s.wayland ? s.wayland : "(unset)");
        };
        SCOPED_TRACE(text(c.first) + " then " + text(c.second));
        SetSession(c.first.display, c.first.wayland);
        TCopy first = StartCopy();
        EXPECT_TRUE(Won(first));
        SetSession(c.second.display, c.second.wayland);
        TCopy second = StartCopy();
        EXPECT_EQ(!Won(second), c.refused);
        Stop(second);
        Stop(first);
    }
}

TEST_F(SingleInstanceTest, AKilledCopyBlocksNobody)
{
    TCopy first = StartCopy();
    ASSERT_TRUE(Won(first));
    Stop(first);
    TCopy next = StartCopy();
    EXPECT_TRUE(Won(next));
    Stop(next);
}

TEST_F(SingleInstanceTest, AProgramTheGameStartsDoesNotInheritTheLock)
{
    TChild game({SUMWIN_SINGLE_INSTANCE_COPY, "--start", "sleep", "300"});
    ASSERT_EQ(game.Wait(std::chrono::seconds(30)), TExitStatus::Exited(0)) << game.Output();
    const pid_t viewer = std::stoi(game.Out());
    // Until its exec the viewer is a copy of the game and holds its descriptors:
    // wait for the exec.
    WaitFor([&] {
        std::ifstream comm("/proc/" + std::to_string(viewer) + "/comm");
        std::string name;
        return std::getline(comm, name) && name == "sleep";
    });

    // The exec drops the descriptors before the name changes, yet the kernel
    // lets go of the last one only as the viewer returns to its own code: a
    // copy refused in that moment asks again. An inherited lock stays taken
    // for the viewer's 300 s.
    TCopy next;
    EXPECT_TRUE(WaitFor([&] {
        Stop(next);
        next = StartCopy();
        return Won(next);
    })) << "the game has ended; the program it started holds no lock";
    Stop(next);
    kill(viewer, SIGKILL);
}

TEST_F(SingleInstanceTest, CopiesStartedAtTheSameMomentLeaveExactlyOneRunning)
{
    std::vector<TCopy> copies;
    for (int k = 0; k < 12; ++k)
        copies.push_back(StartCopy(true));
    for (TCopy& copy : copies)  // released as good as at once
        Go(copy);
    int winners = 0;
    for (TCopy& copy : copies)
        winners += Won(copy) ? 1 : 0;
    EXPECT_EQ(winners, 1);
    for (TCopy& copy : copies)
        Stop(copy);
}

// A runtime directory that is missing or that others could reach is passed over
// for a directory of our own, made private.
TEST_F(SingleInstanceTest, AnUnfitRuntimeDirectoryFallsBackToAPrivateOne)
{
    struct Case {
        const char* what;
        void (*spoil)(const fs::path& runtime, const fs::path& base);
    } cases[] = {
        {"unset", [](const fs::path&, const fs::path&) { unsetenv("XDG_RUNTIME_DIR"); }},
        {"missing", [](const fs::path& runtime, const fs::path&) { fs::remove(runtime); }},
        {"relative", [](const fs::path&, const fs::path&) { setenv("XDG_RUNTIME_DIR", "run", 1); }},
        {"group-writable", [](const fs::path& runtime, const fs::path&) { chmod(runtime.c_str(), 0770); }},
        {"world-writable", [](const fs::path& runtime, const fs::path&) { chmod(runtime.c_str(), 01777); }},
        {"someone else's", [](const fs::path& runtime, const fs::path&) { ASSERT_EQ(chown(runtime.c_str(), 65534, 65534), 0); }},
        {"a symbolic link", [](const fs::path& runtime, const fs::path& base) {
             // The link leads to the private directory itself, so being a link is all that is
             // wrong with it.
             fs::create_directory_symlink(runtime, base / "link");
             setenv("XDG_RUNTIME_DIR", (base / "link").c_str(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture has already been set up once; this clears the previous case's directory,
        // modes and variables.
        TearDown();
        SetUp();
        c.spoil(Runtime, Base);
        if (geteuid() != 0 && std::string(c.what) == "someone else's")
            continue;
        EXPECT_TRUE(SecondIsRefused());
        // lstat does not follow links, so a link in this place would fail the directory check.
        struct stat info {};
        ASSERT_EQ(lstat(Fallback.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(fs::exists(Fallback / "sumwin-_7.lock"));
        EXPECT_FALSE(fs::exists(Runtime / "sumwin-_7.lock"));
    }
}

// Where no private place can be had the game still starts, and nothing is
// written into a directory that is not ours alone.
TEST_F(SingleInstanceTest, WithNoPrivatePlaceEveryCopyStarts)
{
    struct Case {
        const char* what;
        void (*squat)(const fs::path& fallback, const fs::path& base);
    } cases[] = {
        {"fallback world-writable", [](const fs::path& fallback, const fs::path&) {
             fs::create_directory(fallback);
             chmod(fallback.c_str(), 0777);
         }},
        {"fallback is a link", [](const fs::path& fallback, const fs::path& base) {
             // The target is private and our own, which leaves the link as the one reason to
             // refuse it.
             fs::create_directory(base / "elsewhere");
             chmod((base / "elsewhere").c_str(), 0700);
             fs::create_directory_symlink(base / "elsewhere", fallback);
         }},
        {"fallback is a file", [](const fs::path& fallback, const fs::path&) {
             // Leaves an empty file where a directory is needed.
             close(open(fallback.c_str(), O_CREAT | O_WRONLY, 0600));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        unsetenv("XDG_RUNTIME_DIR");
        c.squat(Fallback, Base);
        // Without a lock neither copy can see the other: the helper expects the first to win, and
        // the second wins as well.
        EXPECT_FALSE(SecondIsRefused());
        EXPECT_FALSE(fs::exists(Fallback / "sumwin-_7.lock"));
        EXPECT_FALSE(fs::exists(Base / "elsewhere" / "sumwin-_7.lock"));
    }
}

// The target does not exist, so opening the lock file through the link would create it and show up
// in the last check. The game starts all the same, without a lock.
TEST_F(SingleInstanceTest, ALinkInPlaceOfTheLockFileIsNotFollowed)
{
    const fs::path target = Base / "target";
    fs::create_symlink(target, Runtime / "sumwin-_7.lock");
    EXPECT_FALSE(SecondIsRefused());
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
