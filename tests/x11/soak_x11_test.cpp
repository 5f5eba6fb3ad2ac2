// SPDX-License-Identifier: GPL-3.0-or-later
// The built game under a few thousand real X gestures: pointer, buttons and
// the menu's keys. Afterwards it must still answer, show its normal title and
// hold no more memory than it did after the first thousand.
#include "game_x11_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

#ifdef SUMWIN_SANITIZED
constexpr int Gestures = 1500;
// Freed memory waits in the sanitizer's quarantine, so the resident size grows anyway.
constexpr long GrowthBoundKiB = 64 * 1024;
#else
constexpr int Gestures = 3000;
constexpr long GrowthBoundKiB = 2 * 1024;
#endif

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

class SoakX11Test : public GameX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartGame());
        // Game > Exit would end the run: a menu that opens late, after the
        // look for open popups, takes the next random click as its choice. So
        // no gesture points where Exit shows, the lower part of the Game menu.
        X.Click(15, Client.y() - 9);
        X.Sync();
        ASSERT_TRUE(WaitUntil([&] { return PopupShown(); }, 5000)) << "the Game menu did not open";
        for (unsigned long w : Popups()) {
            const QRect menu = X.Geometry(w);
            ExitArea = QRect(menu.left() - 4, menu.top() + menu.height() * 3 / 5, menu.width() + 8,
                             menu.height() * 2 / 5 + 4);
        }
        ASSERT_FALSE(ExitArea.isEmpty());
        ClosePopups();
    }

    int Uniform(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }

    // Any point a person reaches: the table, the menu bar, or beyond the window;
    // not where Game > Exit shows.
    QPoint AnyPoint()
    {
        QPoint p = SomePoint();
        while (ExitArea.contains(p))
            p = SomePoint();
        return p;
    }
    QPoint SomePoint()
    {
        switch (Uniform(5)) {
        // Braces fix the order of the draws, so that the run is the same everywhere.
        case 0: return QPoint{Uniform(ClientWidth), Client.y() - 18 + Uniform(18)};  // menu bar
        case 1: return QPoint{ClientWidth + Uniform(200), Uniform(400)};             // outside
        default: return Client + QPoint{Uniform(ClientWidth), Uniform(ClientHeight)};
        }
    }

    // Windows of the game other than the main one: the dialog.
    bool DialogUp()
    {
        for (unsigned long w : X.WindowsOf(Game->Pid()))
            if (w != Main)
                return true;
        return false;
    }

    // An open menu would take the next random click as a choice, Exit among
    // them; Escape closes it.
    void ClosePopups()
    {
        for (int k = 0; k < 10 && PopupShown(); ++k) {
            X.Tap("Escape");
            X.Sync();
            WaitUntil([&] { return !PopupShown(); }, 100);
        }
    }

    void Answer()
    {
        // Over the dialog, so the keys reach it.
        for (int k = 0; k < 6 && DialogUp(); ++k) {
            for (unsigned long w : X.WindowsOf(Game->Pid()))
                if (w != Main) {
                    const QRect r = X.Geometry(w);
                    X.MoveTo(r.center().x(), r.center().y());
                }
            const char* keys[] = {"Return", "Escape", "Tab"};
            X.Tap(keys[k < 4 ? Uniform(3) : 0]);
            X.Sync();
            WaitUntil([&] { return !DialogUp(); }, 300);
        }
    }

    void MenuKeys(const char* menu, const std::vector<const char*>& items)
    {
        X.KeyDown("Alt_L");
        X.Tap(menu);
        X.KeyUp("Alt_L");
        for (const char* item : items)
            X.Tap(item);
    }

    void Gesture()
    {
        const int roll = Uniform(100);
        if (roll < 40) {
            const QPoint p = AnyPoint();
            X.MoveTo(p.x(), p.y());
        } else if (roll < 80) {
            const int button = 1 + Uniform(3);
            // Mostly the left button, which starts and ends drags.
            const int b = Uniform(3) == 0 ? button : 1;
            if (Held[b])
                X.Release(b);
            else
                X.Press(b);
            Held[b] = !Held[b];
        } else if (roll < 85) {
            X.Click(Client.x() + 356, Client.y() + 154);  // Back
            Held[1] = false;
        } else if (roll < 94) {
            // The menu from the keyboard, during a drag too: New, Restart, the
            // rule types, Regular Sort, Line Hint and HintBox.
            switch (Uniform(7)) {
            case 0: MenuKeys("g", {"n"}); break;
            case 1: MenuKeys("g", {"r"}); break;
            case 2: MenuKeys("r", {"t", "c"}); break;
            case 3: MenuKeys("r", {"t", "s"}); break;
            case 4: MenuKeys("r", {"s"}); break;
            case 5: MenuKeys("r", {"l"}); break;
            default: MenuKeys("r", {"h"}); break;
            }
        } else if (roll < 96) {
            ++DialogsAsked;
            // The dialog: Max or About, answered from the keyboard.
            if (Uniform(2) == 0)
                MenuKeys("r", {"m"});
            else
                MenuKeys("h", {"a"});
            X.Sync();
            if (WaitUntil([&] { return DialogUp(); }, 1000))
                ++DialogsShown;
            if (Uniform(2) == 0)
                X.Tap(Uniform(2) ? "Left" : "Right");
            Answer();
        } else {
            // A menu opened by mouse and closed again.
            X.Click(15 + 45 * Uniform(3), Client.y() - 9);
            X.Sync();
            X.Tap("Escape");
            X.Tap("Escape");
        }
        X.Sync();
        if (DialogUp())
            Answer();  // the congratulation after a won game
        // Also a menu that a press on the menu bar opened.
        ClosePopups();
    }

    QRect ExitArea;
    std::mt19937 Rng{20261220};
    bool Held[4] = {};
    int DialogsAsked = 0, DialogsShown = 0;
};

TEST_F(SoakX11Test, StillAnswersWithItsTitleAndMemoryAfterThousandsOfGestures)
{
    long afterFirstThousand = -1;
    for (int g = 1; g <= Gestures; ++g) {
        Gesture();
        if (g % 100 == 0) {
            ASSERT_TRUE(Game->Running()) << "ended at gesture " << g << " with "
                                         << Game->Wait(std::chrono::milliseconds(0)).value_or(TExitStatus{})
                                         << ": " << Game->Output();
        }
        if (g == 1000) {
            WaitUntil([] { return false; }, 300);
            afterFirstThousand = ResidentKiB(Game->Pid());
        }
    }
    // Let go of everything: buttons, an open menu, a dialog, a long Line Hint.
    for (int b = 1; b <= 3; ++b)
        if (Held[b])
            X.Release(b);
    X.Tap("Escape");
    X.Sync();
    Answer();
    ASSERT_FALSE(DialogUp());
    ASSERT_TRUE(Game->Running()) << Game->Output();

    // Ended with a drag: the title returns to normal for whatever max number was chosen.
    const auto normal = [](const std::string& title) {
        for (int n = 5; n <= 25; n += 2)
            if (title == NormalTitle(n))
                return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil([&] { return normal(Title()); }, PatienceMs)) << Title();
    const long atEnd = ResidentKiB(Game->Pid());
    std::cout << DialogsShown << " of " << DialogsAsked << " dialogs asked for came up\n";
    std::cout << "resident memory after 1000 gestures " << afterFirstThousand << " KiB, after " << Gestures << " "
              << atEnd << " KiB\n";
    EXPECT_LE(atEnd - afterFirstThousand, GrowthBoundKiB);

    // Still answers: a new game, a press on the stock's card, a drop on the bevel.
    // A key sent while the game is busy may be lost, so the new game is asked for
    // again every two seconds until the press starts a drag.
    bool dragging = false;
    for (int attempt = 0; attempt < PatienceMs / 2000 && !dragging; ++attempt) {
        MenuKeys("g", {"n"});
        X.Sync();
        WaitUntil([] { return false; }, 200);
        X.MoveTo(Client.x() + 60, Client.y() + 152);
        X.Press(1);
        dragging = WaitUntil([&] { return Title().rfind(DraggingTitle, 0) == 0; }, 2000);
        if (!dragging)
            X.Release(1);
    }
    EXPECT_TRUE(dragging) << Title();
    X.MoveTo(Client.x() + 39, Client.y() + 80);
    X.Release(1);
    EXPECT_TRUE(WaitUntil([&] { return normal(Title()); }, PatienceMs));
    X.RequestClose(Main);
    EXPECT_EQ(Game->Wait(Patience), TExitStatus::Exited(0)) << Game->Output();
}

}  // namespace
