// SPDX-License-Identifier: GPL-3.0-or-later
// The help window of the built game on a real X server: it fits the screen,
// opens beside the table rather than over it, and closes from the keyboard.
#include "game_x11_fixture.h"
#include "hostile_help_documents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Shown(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

const QRect Screen(0, 0, 1024, 768);  // TXvfb's default
const QSize HelpSize(560, 480);

class HelpWindowX11Test : public GameX11Test {
protected:
    // Help > Index from the keyboard; the help window once it has the keyboard, or 0.
    unsigned long OpenHelp()
    {
        bool chosen = false;
        [&] {
            ASSERT_NO_FATAL_FAILURE(Choose("h", "i"));
            chosen = true;
        }();
        return chosen ? WaitForDialog() : 0;
    }

    // Whether the Game menu opens within a second of Alt+G, as a game that
    // answers its player does; it is closed again.
    bool GameMenuAnswers()
    {
        X.KeyDown("Alt_L");
        X.Tap("g");
        X.KeyUp("Alt_L");
        const bool opened = WaitUntil([&] { return PopupShown(); }, 1000);
        X.Tap("Escape");
        X.Tap("Escape");
        WaitUntil([&] { return !PopupShown(); }, PatienceMs);
        return opened;
    }
};

TEST_F(HelpWindowX11Test, OpensInsideTheScreenBesideTheTable)
{
    struct Case {
        const char* desktop;
        std::vector<std::string> env;
        QPoint gameAt;  // where the player has put the game window
        int scale;
    };
    const Case cases[] = {
        {"the game at the screen's corner", {}, {0, 0}, 1},
        {"the game at the screen's right edge", {}, {Screen.width() - ClientWidth, 100}, 1},
        {"a desktop scaled twice", {"QT_SCALE_FACTOR=2"}, {0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        [&] {
            ASSERT_NO_FATAL_FAILURE(StartGame(c.env));
            X.MoveWindow(Main, c.gameAt.x(), c.gameAt.y());
            ASSERT_TRUE(WaitUntil([&] { return X.Geometry(Main).topLeft() == c.gameAt; }, PatienceMs));
            const QRect table = X.Geometry(Main);
            // The client area, without the menu bar that the keyboard will light up.
            const QRect client(table.left(), table.bottom() + 1 - c.scale * ClientHeight, table.width(),
                               c.scale * ClientHeight);
            X.MoveTo(Screen.right(), Screen.bottom());
            WaitUntil(
                [&] {
                    const QImage shot = X.Grab(client);
                    return shot.pixel(QPoint(200, 16) * c.scale) == qRgb(255, 255, 0) &&
                           shot.pixel(QPoint(9, 24) * c.scale) == qRgb(255, 255, 255);
                },
                PatienceMs);
            const QImage before = X.SettledGrab(client);

            const unsigned long help = OpenHelp();
            ASSERT_NE(help, 0u) << "Help > Index opened no window with the keyboard";
            const QRect placed = X.Geometry(help);
            EXPECT_TRUE(Screen.contains(placed)) << Shown(placed) << " is partly off the screen";
            EXPECT_FALSE(placed.intersects(table)) << Shown(placed) << " covers the game at " << Shown(table);
            if (c.scale == 1) {
                EXPECT_EQ(placed.size(), HelpSize) << "room enough for the whole window";
                EXPECT_EQ(placed.top(), table.top()) << "level with the game window";
            }
            X.MoveTo(Screen.right(), Screen.bottom());
            // The Help menu's popup left a strip of the table to repaint, which under
            // load lands a while later: wait for the whole table as it was.
            EXPECT_TRUE(WaitUntil([&] { return X.Grab(client) == before; }, PatienceMs))
                << "the table does not show as before";
        }();
    }
}

TEST_F(HelpWindowX11Test, EscapeAndControlWCloseIt)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    for (const char* key : {"Escape", "w"}) {
        SCOPED_TRACE(key);
        const unsigned long help = OpenHelp();
        ASSERT_NE(help, 0u) << "Help > Index opened no window with the keyboard";
        const bool control = std::string(key) == "w";
        if (control)
            X.KeyDown("Control_L");
        X.Tap(key);
        if (control)
            X.KeyUp("Control_L");
        EXPECT_TRUE(WaitUntil([&] { return !X.Viewable(help); }, PatienceMs)) << "the help window is still open";
        EXPECT_TRUE(Game->Running()) << "the key ended the game";
        EXPECT_TRUE(X.Viewable(Main));
    }
}

TEST_F(HelpWindowX11Test, ComesBackAfterAnotherProgramDestroysIt)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    const unsigned long help = OpenHelp();
    ASSERT_NE(help, 0u) << "Help > Index opened no window with the keyboard";
    const auto xdotool = Launch("/usr/bin/xdotool", {"windowclose", std::to_string(help)});
    ASSERT_EQ(xdotool->Wait(Patience), TExitStatus::Exited(0)) << xdotool->Output();
    ASSERT_TRUE(WaitUntil([&] { return X.WindowsOf(Game->Pid()).size() == 1; }, PatienceMs))
        << "the help window is still listed";
    EXPECT_TRUE(Game->Running()) << Game->Output();

    const unsigned long again = OpenHelp();
    ASSERT_NE(again, 0u) << "Help > Index shows nothing after the help window was destroyed";
    EXPECT_NE(again, help);
    X.Tap("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !X.Viewable(again); }, PatienceMs)) << "the new help window does not close";
    EXPECT_EQ(Game->Output().find("XCB error"), std::string::npos) << Game->Output();
}

// Help > Index with each hostile document in the game's data folder: no help
// opens, and the game goes on answering its player.
TEST_F(HelpWindowX11Test, AHostileDocumentLeavesTheGameAnsweringItsMenu)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/sumwin-help-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path scratch = pattern;
    struct TRemove {
        fs::path Path;
        ~TRemove()
        {
            std::error_code ignored;
            fs::remove_all(Path, ignored);
        }
    } removeScratch{scratch};
    // A copy of the program in a tree of its own, where the help document is looked for.
    fs::create_directories(scratch / "bin");
    fs::create_directories(scratch / "share" / "sumwin");
    fs::copy_file(GameProgram, scratch / "bin" / "sumwin");
    GameProgram = (scratch / "bin" / "sumwin").string();
    for (const THostileHelpDocument& hostile : HostileHelpDocuments()) {
        SCOPED_TRACE(hostile.What);
        std::ofstream(scratch / "share" / "sumwin" / "sumwin.html", std::ios::binary | std::ios::trunc) << hostile.Html;
        ASSERT_NO_FATAL_FAILURE(StartGame());
        // Choose gives the main window the keyboard; the menu it opens is closed unused.
        ASSERT_NO_FATAL_FAILURE(Choose("g", "Escape"));
        ASSERT_TRUE(WaitUntil([&] { return !PopupShown(); }, PatienceMs));
        ASSERT_TRUE(GameMenuAnswers()) << "the game does not answer even before help is asked for";
        ASSERT_NO_FATAL_FAILURE(Choose("h", "i"));
        ASSERT_TRUE(WaitUntil([&] { return !PopupShown(); }, PatienceMs));
        EXPECT_TRUE(GameMenuAnswers()) << "the game no longer answers its menu";
        EXPECT_EQ(X.WindowsOf(Game->Pid()).size(), 1u) << "a help window opened";
        EXPECT_TRUE(Game->Running()) << Game->Output();
    }
}

}  // namespace
