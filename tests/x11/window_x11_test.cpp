// SPDX-License-Identifier: GPL-3.0-or-later
// The built game in a real X session: its window as the X server holds it, one
// copy per session, the ways it ends, and how it looks on scaled desktops and
// under the desktop's styles.
#include "colour_contrast.h"
#include "game_x11_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QSize& s, std::ostream* out) { *out << s.width() << "x" << s.height(); }

namespace {

// Styles a desktop may impose; "" is Qt's own default.
const char* const DesktopStyles[] = {"", "Adwaita-Dark", "Adwaita", "Windows"};

std::string StyleName(const char* style) { return *style ? style : "the default style"; }

using namespace Place;

const QRgb Silver = qRgb(192, 192, 192);

class WindowX11Test : public GameX11Test {
protected:
    std::unique_ptr<TChild> Start(const std::vector<std::string>& args = {}, std::vector<std::string> env = {})
    {
        return LaunchGame(args, std::move(env));
    }

    // The client area once the first deal is on it, with the pointer off the table.
    QImage PaintedTable(const QRect& client)
    {
        X.MoveTo(1020, 760);
        const int scale = client.width() / ClientWidth;
        WaitUntil(
            [&] {
                const QImage shot = X.Grab(client);
                return shot.pixel(Row(1).center() * scale) == qRgb(255, 255, 0) &&
                       shot.pixel(QPoint(9, 24) * scale) == qRgb(255, 255, 255) &&
                       shot.pixel(QPoint(49, 160) * scale) == qRgb(255, 255, 0);
            },
            PatienceMs);
        return X.SettledGrab(client);
    }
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
        EXPECT_EQ(X.TextProperty(window, "WM_NAME"), NormalTitle());
        EXPECT_EQ(X.TextProperty(window, "_NET_WM_NAME"), NormalTitle());
        // The application title is where the desktop names the program, not in the window title.
        EXPECT_EQ(X.TextProperty(window, "WM_CLASS"), "sumwin/Sumaro for Windows");
        EXPECT_EQ(X.TextProperty(window, "_NET_WM_ICON_NAME"), "Sumaro for Windows");
        // With no window manager the X window is the menu bar above the client area.
        const QRect outer = X.Geometry(window);
        EXPECT_EQ(outer.width(), ClientWidth);
        EXPECT_GE(outer.height() - ClientHeight, 15) << "a menu bar above the client area";
        EXPECT_LE(outer.height() - ClientHeight, 30);
        EXPECT_EQ(outer.topLeft(), QPoint(0, 0));
        game->KillGroup();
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
    EXPECT_EQ(second->Wait(std::chrono::milliseconds(0)), TExitStatus::Exited(0));
    EXPECT_FALSE(mapped);
    EXPECT_EQ(second->Output(), "");
    EXPECT_TRUE(first->Running());
    EXPECT_TRUE(X.Viewable(window));
    EXPECT_EQ(X.TextProperty(window, "WM_NAME"), NormalTitle());
}

TEST_F(WindowX11Test, AKilledCopyDoesNotBlockTheNextStart)
{
    auto first = Start();
    ASSERT_NE(X.WaitForWindow(first->Pid()), 0u) << first->Output();
    first->Signal(SIGKILL);
    ASSERT_TRUE(first->Wait(Patience).has_value());

    auto next = Start();
    EXPECT_NE(X.WaitForWindow(next->Pid()), 0u) << next->Output();
    EXPECT_TRUE(next->Running());
}

TEST_F(WindowX11Test, CopiesStartedTogetherLeaveOneRunning)
{
    std::vector<std::unique_ptr<TChild>> copies;
    for (int k = 0; k < 4; ++k)
        copies.push_back(Start());
    // The three that lose the lock end on their own; on a slow machine they may take a while to start.
    WaitUntil([&] { return std::count_if(copies.begin(), copies.end(), [](auto& c) { return !c->Running(); }) >= 3; },
              PatienceMs);
    int ended = 0;
    for (auto& copy : copies)
        if (const auto status = copy->Wait(std::chrono::milliseconds(0))) {
            EXPECT_EQ(*status, TExitStatus::Exited(0));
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
    EXPECT_EQ(game->Wait(Patience), TExitStatus::Exited(0)) << game->Output();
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
    EXPECT_EQ(game->Wait(Patience), TExitStatus::Exited(0)) << game->Output();
}

// Plain text on a plain face would pass for a label: Back keeps a flat face
// with an outline, black while it can be clicked and grey while not, the same
// under every style.
TEST_F(WindowX11Test, BackHasAnOutlinedFlatFaceInEveryStateAndStyle)
{
    // What a person sees of Back, per state, under the first style.
    std::vector<QImage> reference;
    for (const char* style : DesktopStyles) {
        SCOPED_TRACE(StyleName(style));
        [&] {
            auto game = Start({}, {std::string("QT_STYLE_OVERRIDE=") + style});
            const unsigned long window = X.WaitForWindow(game->Pid());
            ASSERT_NE(window, 0u) << game->Output();
            const QPoint client = ClientOrigin(X.Geometry(window));
            PaintedTable(QRect(client, QSize(ClientWidth, ClientHeight)));
            const QRect back = Back.translated(client);
            const auto ring = [](const QImage& shot) {
                std::vector<QRgb> pixels;
                for (int x = 0; x < shot.width(); ++x)
                    pixels.insert(pixels.end(), {shot.pixel(x, 0), shot.pixel(x, shot.height() - 1)});
                for (int y = 0; y < shot.height(); ++y)
                    pixels.insert(pixels.end(), {shot.pixel(0, y), shot.pixel(shot.width() - 1, y)});
                return pixels;
            };
            // The outline's least contrast with the table's silver, all round.
            const auto outline = [&](const QImage& shot) {
                double least = 21;
                for (const QRgb pixel : ring(shot))
                    least = std::min(least, ContrastRatio(pixel, Silver));
                return least;
            };
            const auto waitOutline = [&](double atLeast) {
                QImage shot;
                WaitUntil([&] { return outline(shot = X.Grab(back)) >= atLeast; }, PatienceMs);
                return X.SettledGrab(back);
            };

            std::vector<QImage> states;
            const QImage disabled = waitOutline(2.0);
            EXPECT_GE(outline(disabled), 2.0) << "disabled, Back has no visible outline";
            EXPECT_EQ(disabled.pixel(3, 3), Silver) << "the face is not the button face colour";
            states.push_back(disabled);

            // A move makes Back clickable.
            const QPoint stock = client + Stock.center(), row = client + Row(1).center();
            X.MoveTo(stock.x(), stock.y());
            X.Press(1);
            X.MoveTo(row.x() - 20, row.y());
            X.MoveTo(row.x(), row.y());
            X.Release(1);
            X.MoveTo(1020, 760);
            const QImage enabled = waitOutline(7.0);
            EXPECT_GE(outline(enabled), 7.0) << "enabled, Back has no clear outline";
            EXPECT_EQ(enabled.pixel(3, 3), Silver);
            states.push_back(enabled);

            const QPoint centre = back.center();
            X.MoveTo(centre.x(), centre.y());
            WaitUntil([&] { return X.Pointer() == centre; }, PatienceMs);
            const QImage hovered = X.SettledGrab(back);
            EXPECT_GE(outline(hovered), 7.0) << "under the pointer, Back loses its outline";
            EXPECT_EQ(hovered.pixel(3, 3), Silver) << "the face changes under the pointer";
            states.push_back(hovered);

            X.Press(1);
            WaitUntil([&] { return X.Grab(back).pixel(3, 3) != Silver; }, PatienceMs);
            const QImage held = X.SettledGrab(back);
            EXPECT_GE(outline(held), 7.0) << "held down, Back loses its outline";
            EXPECT_NE(held.pixel(3, 3), Silver) << "a press does not show";
            states.push_back(held);
            X.Release(1);
            // The click takes the move back, and Back is greyed again.
            X.MoveTo(1020, 760);
            EXPECT_TRUE(WaitUntil([&] { return X.Grab(back) == disabled; }, PatienceMs))
                << "after the click Back does not look disabled again";

            for (std::size_t k = 0; k < states.size(); ++k)
                SaveCapture(states[k], "back-" + std::string(*style ? style : "default") + "-" + std::to_string(k));
            if (reference.empty())
                reference = states;
            for (std::size_t k = 0; k < states.size(); ++k)
                EXPECT_TRUE(states[k] == reference[k]) << "state " << k << " looks other than under the default style";
        }();
    }
}

// The table scales with the desktop, deliberately: in unscaled pixels it would
// be unreadably small there. Twice the scale gives the same layout twice as large.
TEST_F(WindowX11Test, AScaledDesktopShowsTheSameTableTwiceAsLarge)
{
    auto plain = Start();
    const unsigned long plainWindow = X.WaitForWindow(plain->Pid());
    ASSERT_NE(plainWindow, 0u) << plain->Output();
    const QRect plainOuter = X.Geometry(plainWindow);
    const QImage unscaled = PaintedTable(QRect(ClientOrigin(plainOuter), QSize(ClientWidth, ClientHeight)));
    SaveCapture(unscaled, "table-unscaled");
    plain->Signal(SIGKILL);
    ASSERT_TRUE(plain->Wait(Patience).has_value());

    // Texts are drawn anew at each scale, so the cells that hold them are
    // compared by their edges only.
    const QRect texts[] = {Foundation(1), Foundation(2), Foundation(3), Foundation(4), Stock, Rest, Points, Back};
    // Where the bevel's light and dark lines meet, the wider lines of the
    // scaled bevel join on a diagonal.
    const QPoint bevelJoins[] = {{41, 0}, {40, 1}, {37, 164}, {36, 165}};
    const auto compared = [&](QPoint p) {
        return std::none_of(std::begin(texts), std::end(texts),
                            [&](const QRect& r) { return r.adjusted(1, 1, -1, -1).contains(p); }) &&
               std::find(std::begin(bevelJoins), std::end(bevelJoins), p) == std::end(bevelJoins);
    };

    struct Case {
        const char* desktop;
        std::vector<std::string> env;
        std::string resources;
    };
    const Case cases[] = {
        {"QT_SCALE_FACTOR=2", {"QT_SCALE_FACTOR=2"}, ""},
        {"Xft.dpi 192", {}, "Xft.dpi:\t192\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        [&] {
            X.SetResources(c.resources);
            auto game = Start({}, c.env);
            const unsigned long window = X.WaitForWindow(game->Pid());
            ASSERT_NE(window, 0u) << game->Output();
            const QRect outer = X.Geometry(window);
            EXPECT_EQ(outer.size(), plainOuter.size() * 2) << "the window is not twice the unscaled size";
            const QRect client(outer.left(), outer.bottom() + 1 - 2 * ClientHeight, 2 * ClientWidth, 2 * ClientHeight);
            const QImage scaled = PaintedTable(client);
            SaveCapture(scaled, std::string("table-scaled-") + (c.resources.empty() ? "factor" : "dpi"));
            int differing = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < ClientHeight; ++y)
                for (int x = 0; x < ClientWidth; ++x) {
                    if (!compared({x, y}))
                        continue;
                    const QRgb expected = unscaled.pixel(x, y);
                    for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                        if (scaled.pixel(2 * x + d.x(), 2 * y + d.y()) != expected) {
                            if (differing++ == 0)
                                first = {x, y};
                        }
                }
            EXPECT_EQ(differing, 0) << "scaled pixels unlike the unscaled table's, the first at " << first.x() << ","
                                    << first.y();
            game->KillGroup();
        }();
    }
    X.SetResources("");
}

}  // namespace
