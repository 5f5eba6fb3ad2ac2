// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up when things are against it: many copies at the same moment, no
// usable runtime directory, no display, a display named in several ways, a
// help document that is missing, unreadable or hostile, the main window
// destroyed by another program.
#include "game_x11_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class StartupFaultsX11Test : public GameX11Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/sumwin-faults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Scratch = pattern;
        // Others may enter, for the case that runs the game as another user.
        chmod(Scratch.c_str(), 0755);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(Scratch, fs::perms::all, ignored);
        fs::remove_all(Scratch, ignored);
    }

    // The game answers: a press on the stock's card names it in the title, a
    // drop on the bevel gives the normal title back, and a close request ends it with 0.
    void ExpectItPlaysAndEnds(TChild& game, unsigned long window)
    {
        const QRect outer = X.Geometry(window);
        const QPoint client = ClientOrigin(outer);
        X.MoveTo(client.x() + 60, client.y() + 152);
        X.Press(1);
        EXPECT_TRUE(WaitUntil([&] { return X.TextProperty(window, "WM_NAME").rfind(DraggingTitle, 0) == 0; },
                              PatienceMs))
            << X.TextProperty(window, "WM_NAME");
        X.MoveTo(client.x() + 39, client.y() + 80);
        X.Release(1);
        EXPECT_TRUE(WaitUntil([&] { return X.TextProperty(window, "WM_NAME") == NormalTitle(); }, PatienceMs));
        X.RequestClose(window);
        EXPECT_TRUE(WaitUntil([&] { return !X.Viewable(window); }, 1000)) << "the window did not close at once";
        EXPECT_EQ(game.Wait(Patience), TExitStatus::Exited(0)) << game.Output();
    }

    std::string Scratch;
};

TEST_F(StartupFaultsX11Test, TenCopiesReleasedAtTheSameMomentLeaveExactlyOne)
{
    // Each copy waits at a gate, so that all ten start within a few milliseconds.
    const std::string gate = Scratch + "/go";
    const std::string script = "while [ ! -e " + gate + " ]; do /bin/sleep 0.002; done; exec " + GameProgram;
    std::vector<std::unique_ptr<TChild>> copies;
    for (int k = 0; k < 10; ++k)
        copies.push_back(Launch("/bin/sh", {"-c", script}));
    WaitUntil([] { return false; }, 300);
    std::ofstream(gate).put('\n');

    std::vector<bool> mapped(copies.size(), false);
    WaitUntil(
        [&] {
            int running = 0;
            for (std::size_t k = 0; k < copies.size(); ++k) {
                if (!copies[k]->Running())
                    continue;
                ++running;
                mapped[k] = mapped[k] || !X.WindowsOf(copies[k]->Pid(), true, true).empty();
            }
            return running == 1;
        },
        PatienceMs, 5);
    int runningCount = 0;
    for (std::size_t k = 0; k < copies.size(); ++k) {
        SCOPED_TRACE("copy " + std::to_string(k));
        if (copies[k]->Running()) {
            ++runningCount;
            EXPECT_NE(X.WaitForWindow(copies[k]->Pid()), 0u) << copies[k]->Output();
        } else {
            EXPECT_EQ(copies[k]->Wait(std::chrono::milliseconds(0)), TExitStatus::Exited(0));
            EXPECT_FALSE(mapped[k]) << "a copy that ended showed a window";
            EXPECT_EQ(copies[k]->Output(), "");
        }
    }
    EXPECT_EQ(runningCount, 1);
}

TEST_F(StartupFaultsX11Test, WithoutAUsableRuntimeDirectoryTheGameStillStarts)
{
    const std::string readOnly = Scratch + "/read-only";
    fs::create_directory(readOnly);
    chmod(readOnly.c_str(), 0500);
    const struct {
        const char* name;
        std::vector<std::string> env;
    } cases[] = {
        {"unset", {"XDG_RUNTIME_DIR="}},
        {"missing", {"XDG_RUNTIME_DIR=" + Scratch + "/missing"}},
        {"read-only", {"XDG_RUNTIME_DIR=" + readOnly}},
        // No user may write there, root included.
        {"on a read-only file system, and no place to fall back on", {"XDG_RUNTIME_DIR=/proc", "TMPDIR=/proc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto game = LaunchGame({}, c.env);
        const unsigned long window = X.WaitForWindow(game->Pid());
        ASSERT_NE(window, 0u) << game->Output();
        ExpectItPlaysAndEnds(*game, window);
    }
}

TEST_F(StartupFaultsX11Test, HelpIndexWithoutItsDocumentShowsNothingAndTheGameGoesOn)
{
    // A copy of the program in a tree of its own, where the help document is looked for.
    const fs::path bin = fs::path(Scratch) / "bin";
    const fs::path data = fs::path(Scratch) / "share" / "sumwin";
    fs::create_directories(bin);
    fs::copy_file(GameProgram, bin / "sumwin");
    const fs::path document = data / "sumwin.html";
    const fs::path built = fs::path(GameProgram).parent_path().parent_path() / "share" / "sumwin" / "sumwin.html";
    const bool root = geteuid() == 0;

    const struct {
        const char* name;
        std::function<void()> prepare;
        bool helpShown;
    } cases[] = {
        {"present, so that the keys are seen to work",
         [&] {
             fs::create_directories(data);
             fs::copy_file(built, document);
         },
         true},
        {"unreadable", [&] { chmod(document.c_str(), 0); }, false},
        {"a directory in its place",
         [&] {
             fs::remove(document);
             fs::create_directory(document);
         },
         false},
        {"missing", [&] { fs::remove_all(fs::path(Scratch) / "share"); }, false},
        {"a FIFO that nobody writes",
         [&] {
             fs::create_directories(data);
             ASSERT_EQ(mkfifo(document.c_str(), 0644), 0);
         },
         false},
        {"larger than a help document may be",
         [&] {
             fs::remove(document);
             std::ofstream out(document);
             for (int k = 0; k < 300000; ++k)
                 out << "<p>filler</p>\n";
         },
         false},
        {"3000 tables within tables, which would take the text layout down",
         [&] {
             fs::remove(document);
             std::ofstream out(document);
             for (int k = 0; k < 3000; ++k)
                 out << "<table><tr><td>";
         },
         false},
        // Refused unread: were either image read, the game would wait for good for a writer.
        {"naming images outside its folder",
         [&] {
             fs::remove(document);
             fs::copy_file(built, document);
             const fs::path fifo = fs::path(Scratch) / "outside.png";
             ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
             std::ofstream(document, std::ios::app)
                 << "<p><img src=\"" << fifo.string() << "\"><img src=\"../../outside.png\"></p>";
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Root reads every file, so the game runs as nobody to find the document unreadable.
        const std::unique_ptr<TChild> game =
            root ? Launch("/usr/bin/setpriv",
                          {"--reuid=65534", "--regid=65534", "--clear-groups", (bin / "sumwin").string()})
                 : Launch((bin / "sumwin").string());
        const unsigned long window = X.WaitForWindow(game->Pid());
        ASSERT_NE(window, 0u) << game->Output();
        // Help > Index from the keyboard, once the game shows its table and has
        // the focus from a click on its background; keys sent before may be lost,
        // so they are sent again each second: three times where no help may open,
        // for as long as patience lasts where it must.
        const QRect outer = X.Geometry(window);
        const QPoint background(outer.left() + 3, outer.bottom() - 80);
        ASSERT_TRUE(WaitUntil(
            [&] { return X.Grab(QRect(background, QSize(1, 1))).pixel(0, 0) == qRgb(192, 192, 192); }, PatienceMs));
        X.Click(background.x(), background.y());
        bool opened = false;
        const int attempts = c.helpShown ? PatienceMs / 1000 : 3;
        for (int attempt = 0; attempt < attempts && !opened; ++attempt) {
            X.KeyDown("Alt_L");
            X.Tap("h");
            X.KeyUp("Alt_L");
            X.Tap("i");
            opened = WaitUntil([&] { return X.WindowsOf(game->Pid()).size() > 1; }, 1000);
        }
        EXPECT_EQ(opened, c.helpShown);
        if (opened) {
            for (unsigned long w : X.WindowsOf(game->Pid()))
                if (w != window)
                    X.RequestClose(w);
            EXPECT_TRUE(WaitUntil([&] { return X.WindowsOf(game->Pid()).size() == 1; }, PatienceMs));
        }
        EXPECT_TRUE(game->Running()) << game->Output();
        EXPECT_EQ(X.TextProperty(window, "WM_NAME"), NormalTitle());
        ExpectItPlaysAndEnds(*game, window);
    }
}


TEST_F(StartupFaultsX11Test, WithoutADisplayItSaysWhichAndFails)
{
    // Display numbers are handed out from the bottom; nothing runs this high.
    ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X59999"));
    const struct {
        const char* name;
        std::vector<std::string> env;
        std::vector<std::string> envArgs;  // for env(1): what the session cannot set
        std::string line;
    } cases[] = {
        {"no server on the display", {"DISPLAY=:59999"}, {}, R"(sumwin: cannot open display ":59999")"},
        {"no server, Qt choosing the platform",
         {"DISPLAY=unix:59999.0", "QT_QPA_PLATFORM="},
         {},
         R"(sumwin: cannot open display "unix:59999.0")"},
        {"DISPLAY unset, no other platform",
         {"DISPLAY=", "QT_QPA_PLATFORM="},
         {},
         "sumwin: cannot open a display: DISPLAY is not set"},
        {"DISPLAY empty", {}, {"DISPLAY="}, "sumwin: cannot open a display: DISPLAY is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.envArgs;
        args.push_back(GameProgram);
        const auto game = Launch("/usr/bin/env", args, c.env);
        const std::optional<TExitStatus> status = game->Wait(Patience);
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_EQ(*status, TExitStatus::Exited(1)) << "a failed start, ended without a signal or core dump\n"
                                                   << game->Output();
        // Qt's own reasons come first; the program's line is the last and the only one of its own.
        std::istringstream lines(game->Output());
        std::vector<std::string> ours;
        std::string line, last;
        while (std::getline(lines, line)) {
            if (line.rfind("sumwin: ", 0) == 0)
                ours.push_back(line);
            last = line;
        }
        EXPECT_EQ(ours, std::vector<std::string>{c.line}) << game->Output();
        EXPECT_EQ(last, c.line);
        EXPECT_NE(game->Output().find("could not connect to display"), std::string::npos) << game->Output();
        EXPECT_EQ(game->Output().find("Reinstalling"), std::string::npos) << game->Output();
    }
}

TEST_F(StartupFaultsX11Test, TheMainWindowDestroyedByAnotherProgramEndsTheGame)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    const auto xdotool = Launch("/usr/bin/xdotool", {"windowclose", std::to_string(Main)});
    ASSERT_EQ(xdotool->Wait(Patience), TExitStatus::Exited(0)) << xdotool->Output();
    EXPECT_EQ(Game->Wait(Patience), TExitStatus::Exited(0)) << Game->Output();
    EXPECT_EQ(Game->Output().find("XCB error"), std::string::npos) << Game->Output();

    // The lock went with it: the next start is the game.
    const auto next = LaunchGame();
    const unsigned long nextWindow = X.WaitForWindow(next->Pid());
    ASSERT_NE(nextWindow, 0u) << next->Output();
    ExpectItPlaysAndEnds(*next, nextWindow);
}

TEST_F(StartupFaultsX11Test, OneCopyPerDisplayHoweverItIsNamed)
{
    const std::string number = Server.Display().substr(1);
    const struct {
        std::string first;
        std::string second;
    } cases[] = {
        {":" + number, "unix:" + number},
        {"unix:" + number + ".0", ":" + number},
        {":" + number, ":" + number + ".0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " then " + c.second);
        const auto first = LaunchGame({}, {"DISPLAY=" + c.first});
        const unsigned long window = X.WaitForWindow(first->Pid());
        ASSERT_NE(window, 0u) << first->Output();
        const auto second = LaunchGame({}, {"DISPLAY=" + c.second});
        EXPECT_EQ(second->Wait(Patience), TExitStatus::Exited(0));
        EXPECT_EQ(second->Output(), "");
        EXPECT_TRUE(first->Running());
        ExpectItPlaysAndEnds(*first, window);
    }
    // The other spelling is a working display on its own.
    const auto alone = LaunchGame({}, {"DISPLAY=unix:" + number});
    const unsigned long window = X.WaitForWindow(alone->Pid());
    ASSERT_NE(window, 0u) << alone->Output();
    ExpectItPlaysAndEnds(*alone, window);
}

}  // namespace
