// SPDX-License-Identifier: GPL-3.0-or-later
// The game as installed into a prefix (SUMWIN_INSTALL_PREFIX): the theme icons,
// the window class the desktop entry promises, and help read from the prefix.
#include "game_x11_fixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Prefix()
{
    const char* prefix = std::getenv("SUMWIN_INSTALL_PREFIX");
    return prefix ? fs::path(prefix) : fs::path();
}

QString Text(const fs::path& path) { return QString::fromStdString(path.string()); }

// The keys of a desktop entry's [Desktop Entry] group, values as written.
std::map<std::string, std::string> DesktopEntry(const fs::path& path)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (inGroup && eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

TEST(InstalledIcons, EveryThemeSizeRepeatsEachPixelOfTheMainIcon)
{
    ASSERT_FALSE(Prefix().empty()) << "SUMWIN_INSTALL_PREFIX is not set";
    const QImage source = QImage(SUMWIN_MAINICON).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(source.size(), QSize(32, 32));
    for (const int size : {32, 64, 128, 256}) {
        const std::string theme = std::to_string(size) + "x" + std::to_string(size);
        SCOPED_TRACE(theme);
        const QImage icon = QImage(Text(Prefix() / "share/icons/hicolor" / theme / "apps/sumwin.png"))
                                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(size, size));
        const int factor = size / 32;
        int wrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb want = source.pixel(x / factor, y / factor);
                const QRgb got = icon.pixel(x, y);
                // Where nothing is drawn only the transparency counts.
                const bool same = qAlpha(want) == 0 ? qAlpha(got) == 0 : got == want;
                if (!same && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << "," << y << ": " << std::hex << got
                                  << " instead of " << want;
            }
        EXPECT_EQ(wrong, 0) << "pixels that are not the icon's, enlarged without blurring";
    }
}

class InstalledProgramTest : public GameX11Test {
protected:
    // Started as the desktop entry's Exec line would find it on the prefix's PATH.
    InstalledProgramTest() { GameProgram = (Prefix() / "games/sumwin").string(); }

    void SetUp() override { ASSERT_FALSE(Prefix().empty()) << "SUMWIN_INSTALL_PREFIX is not set"; }
};

TEST_F(InstalledProgramTest, TheWindowClassLeadsToTheDesktopEntry)
{
    const fs::path entryPath = Prefix() / "share/applications/sumwin.desktop";
    ASSERT_TRUE(fs::exists(entryPath));
    auto entry = DesktopEntry(entryPath);
    ASSERT_FALSE(entry["StartupWMClass"].empty());
    EXPECT_EQ(entry["Exec"], "sumwin");
    EXPECT_EQ(entry["Icon"], "sumwin");

    ASSERT_NO_FATAL_FAILURE(StartGame());
    // Desktops match StartupWMClass against the class, and the instance
    // against the entry's file name.
    EXPECT_EQ(X.TextProperty(Main, "WM_CLASS"), "sumwin/" + entry["StartupWMClass"]);
    EXPECT_EQ(entryPath.stem().string(), "sumwin");
}

TEST_F(InstalledProgramTest, HelpIndexOpensTheDocumentOfThePrefix)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(ClickHelpIndex());
    unsigned long help = 0;
    ASSERT_TRUE(WaitUntil([&] { return (help = WindowTitled(HelpTitle)) != 0; }, PatienceMs))
        << "no help window\n" << Game->Output();
    EXPECT_TRUE(X.Viewable(Main));
    // The document is shown: mostly the page's white, with dark text on it.
    QImage shot;
    const bool shown = WaitUntil(
        [&] {
            shot = X.GrabWindow(help);
            int white = 0, dark = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QRgb p = shot.pixel(x, y);
                    white += p == qRgb(255, 255, 255);
                    dark += qGray(p) < 64;
                }
            return white * 2 > shot.width() * shot.height() && dark > 0;
        },
        PatienceMs);
    if (const char* keep = std::getenv("SUMWIN_SHOT_DIR"))
        shot.save(QString::fromLocal8Bit(keep) + "/installed_help.png");
    EXPECT_TRUE(shown) << "the help window shows no document";
}

TEST_F(InstalledProgramTest, WithoutTheDocumentOfThePrefixNoHelpOpens)
{
    // The build tree still holds a copy; the installed program must not use it.
    const fs::path document = Prefix() / "share/sumwin/sumwin.html";
    const fs::path away = Prefix() / "share/sumwin/sumwin.html.away";
    ASSERT_TRUE(fs::exists(document));
    fs::rename(document, away);
    struct TRestore {
        fs::path From, To;
        ~TRestore() { fs::rename(From, To); }
    } restore{away, document};

    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(ClickHelpIndex());
    EXPECT_FALSE(WaitUntil([&] { return WindowTitled(HelpTitle) != 0; }, 2000)) << "help came from elsewhere";
    EXPECT_TRUE(Game->Running());
}

// The installed game finds the installed solver beside itself and gets its hint.
TEST_F(InstalledProgramTest, AHintComesFromTheToolOfThePrefix)
{
    ASSERT_TRUE(fs::exists(Prefix() / "games/sumwin-solve"));
    ASSERT_NO_FATAL_FAILURE(StartGame());
    const QPoint background = At(Place::Background);
    X.Click(background.x(), background.y());
    ASSERT_TRUE(WaitUntil([&] { return X.FocusedWindow() == Main; }, PatienceMs));
    X.Tap("h");
    std::string title;
    EXPECT_TRUE(WaitUntil(
        [&] {
            title = Title();
            return title.rfind("Hint: ", 0) == 0 && title.find("asking") == std::string::npos;
        },
        PatienceMs))
        << title;
    // The tool's answer (a move, the loss, or its limit reached), never that it is missing or failed.
    EXPECT_EQ(title.find("not installed"), std::string::npos) << title;
    EXPECT_EQ(title.find("failed"), std::string::npos) << title;
}

}  // namespace
