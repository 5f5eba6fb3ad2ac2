// The built game in a real X session: its window as the X server holds it, one
// copy per session, and the ways it ends.
#include "x11_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string Title = "Sumaro for Win 1.31 /Max=13";

class WindowX11Test : public ::testing::Test {
protected:
    std::unique_ptr<TProgram> Start(const std::vector<std::string>& args = {})
    {
        return std::make_unique<TProgram>(Server, SUMWIN_PROGRAM, std::vector<std::string>{Server.NoSessionBus()},
                                          args);
    }

    TXvfb Server;
    TX11 X{Server.Display()};
};

// Command-line arguments are ignored, also those Qt would take for itself.
TEST_F(WindowX11Test, TitleNameAndSizeWhateverTheCommandLine)
{
    const std::vector<std::vector<std::string>> commandLines = {
        {}, {"-title", "Other"}, {"-qwindowtitle", "Other"}, {"-name", "other"},
        {"-geometry", "200x100+50+60"}, {"-platform", "offscreen"}, {"--help"}};
    for (const auto& args : commandLines) {
        std::string shown;
        for (const auto& arg : args)
            shown += arg + " ";
        SCOPED_TRACE("arguments: " + shown);
        auto game = Start(args);
        const unsigned long window = X.WaitForWindow(game->Pid());
        ASSERT_NE(window, 0u) << game->Output();
        EXPECT_EQ(X.TextProperty(window, "WM_NAME"), Title);
        EXPECT_EQ(X.TextProperty(window, "_NET_WM_NAME"), Title);
        // The application title is where the desktop names the program, not in the window title.
        EXPECT_EQ(X.TextProperty(window, "WM_CLASS"), "sumwin/Sumaro for Windows");
        EXPECT_EQ(X.TextProperty(window, "_NET_WM_ICON_NAME"), "Sumaro for Windows");
        // With no window manager the X window is the menu bar above the client area.
        const QRect outer = X.Geometry(window);
        EXPECT_EQ(outer.width(), ClientWidth);
        EXPECT_GE(outer.height() - ClientHeight, 15) << "a menu bar above the client area";
        EXPECT_LE(outer.height() - ClientHeight, 30);
        EXPECT_EQ(outer.topLeft(), QPoint(0, 0));
        game->Kill(SIGKILL);
        game->WaitExit(PatienceMs);
    }
}

TEST_F(WindowX11Test, TheFirstDealAsTheScreenShowsIt)
{
    auto game = Start();
    const unsigned long window = X.WaitForWindow(game->Pid());
    ASSERT_NE(window, 0u) << game->Output();
    const QRect outer = X.Geometry(window);
    const QPoint client = ClientOrigin(outer);
    struct Sample {
        const char* where;
        QPoint point;
        QRgb colour;
    } samples[] = {
        {"background left of the foundations", {3, 50}, qRgb(192, 192, 192)},
        {"background between two rows", {200, 33}, qRgb(192, 192, 192)},
        {"background under the last row", {200, 168}, qRgb(192, 192, 192)},
        {"discard row 1", {300, 16}, qRgb(255, 255, 0)},
        {"discard row 2", {380, 50}, qRgb(255, 255, 0)},
        {"discard row 3", {200, 90}, qRgb(255, 255, 0)},
        {"discard row 4", {60, 126}, qRgb(255, 255, 0)},
        {"foundation cell 1", {9, 24}, qRgb(255, 255, 255)},
        {"foundation cell 4", {30, 126}, qRgb(255, 255, 255)},
        {"stock cell", {49, 160}, qRgb(255, 255, 0)},
    };
    // Wait for the first paint, and under load for all of it, then compare every sample.
    QImage shot;
    const auto allMatch = [&] {
        shot = X.Grab(QRect(client, QSize(ClientWidth, ClientHeight)));
        return std::all_of(std::begin(samples), std::end(samples),
                           [&](const Sample& s) { return shot.pixel(s.point) == s.colour; });
    };
    WaitUntil(allMatch, PatienceMs);
    for (const Sample& s : samples)
        EXPECT_EQ(QColor(shot.pixel(s.point)).name().toStdString(), QColor(s.colour).name().toStdString()) << s.where;

    // The stock cell shows a number: some of its pixels are black.
    bool ink = false;
    for (int y = 142; y < 162; ++y)
        for (int x = 48; x < 72; ++x)
            ink = ink || shot.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_TRUE(ink) << "the stock's top card is shown";
}

TEST_F(WindowX11Test, ASecondCopyEndsAtOnceWithoutAWindow)
{
    auto first = Start();
    const unsigned long window = X.WaitForWindow(first->Pid());
    ASSERT_NE(window, 0u) << first->Output();

    auto second = Start();
    bool mapped = false;
    const bool ended = WaitUntil(
        [&] {
            mapped = mapped || !X.WindowsOf(second->Pid(), true, true).empty();
            return !second->Running();
        },
        1000, 5);
    ASSERT_TRUE(ended) << "the second copy is still running after a second";
    EXPECT_EQ(second->WaitExit(0), 0);
    EXPECT_FALSE(mapped);
    EXPECT_EQ(second->Output(), "");
    EXPECT_TRUE(first->Running());
    EXPECT_TRUE(X.Viewable(window));
    EXPECT_EQ(X.TextProperty(window, "WM_NAME"), Title);
}

TEST_F(WindowX11Test, AKilledCopyDoesNotBlockTheNextStart)
{
    auto first = Start();
    ASSERT_NE(X.WaitForWindow(first->Pid()), 0u) << first->Output();
    first->Kill(SIGKILL);
    ASSERT_TRUE(first->WaitExit(PatienceMs).has_value());

    auto next = Start();
    EXPECT_NE(X.WaitForWindow(next->Pid()), 0u) << next->Output();
    EXPECT_TRUE(next->Running());
}

TEST_F(WindowX11Test, CopiesStartedTogetherLeaveOneRunning)
{
    std::vector<std::unique_ptr<TProgram>> copies;
    for (int k = 0; k < 4; ++k)
        copies.push_back(Start());
    // The three that lose the lock end on their own; on a slow machine they may take a while to start.
    WaitUntil([&] { return std::count_if(copies.begin(), copies.end(), [](auto& c) { return !c->Running(); }) >= 3; },
              PatienceMs);
    int ended = 0;
    for (auto& copy : copies)
        if (const auto code = copy->WaitExit(0)) {
            EXPECT_EQ(*code, 0);
            ++ended;
        }
    EXPECT_EQ(ended, 3);
    for (auto& copy : copies)
        if (copy->Running()) {
            EXPECT_NE(X.WaitForWindow(copy->Pid()), 0u);
        }
}

TEST_F(WindowX11Test, TheCloseRequestEndsTheGameWithZero)
{
    auto game = Start();
    const unsigned long window = X.WaitForWindow(game->Pid());
    ASSERT_NE(window, 0u) << game->Output();
    X.RequestClose(window);
    EXPECT_EQ(game->WaitExit(PatienceMs), 0) << game->Output();
}

TEST_F(WindowX11Test, GameExitEndsTheGameWithZero)
{
    auto game = Start();
    const unsigned long window = X.WaitForWindow(game->Pid());
    ASSERT_NE(window, 0u) << game->Output();
    const QRect outer = X.Geometry(window);
    // "Game" is the first item of the menu bar; Exit the last item of its menu.
    X.Click(outer.left() + 15, outer.top() + 8);
    std::vector<unsigned long> popups;
    ASSERT_TRUE(WaitUntil(
        [&] {
            popups = X.WindowsOf(game->Pid(), true, true);
            return popups.size() == 2;
        },
        PatienceMs));
    const unsigned long menu = popups[0] == window ? popups[1] : popups[0];
    const QRect items = X.Geometry(menu);
    X.Click(items.left() + 20, items.bottom() - 8);
    EXPECT_EQ(game->WaitExit(PatienceMs), 0) << game->Output();
}

}  // namespace
