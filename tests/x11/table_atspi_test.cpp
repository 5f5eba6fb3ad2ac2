// SPDX-License-Identifier: GPL-3.0-or-later
// The table as a screen reader reads it: the game on a private session bus and
// accessibility bus, read over AT-SPI by an outside client while real X input
// plays it (table_atspi_client.py).
#include "game_x11_fixture.h"
#include "version.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

class TableAtspiTest : public GameX11Test {};

TEST_F(TableAtspiTest, AScreenReaderHearsTheTableAsItIsPlayed)
{
    ASSERT_NO_FATAL_FAILURE(StartAccessibilityBus());
    ASSERT_NO_FATAL_FAILURE(StartGame({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"}));
    const auto client = Launch("/usr/bin/python3", {SUMWIN_ATSPI_CLIENT, std::to_string(Game->Pid())},
                               {std::string("SUMWIN_VERSION=") + SumwinVersion});
    // The client's own waits are bounded; this bound only catches a client that hangs.
    EXPECT_EQ(client->Wait(std::chrono::minutes(4)), TExitStatus::Exited(0))
        << client->Output() << "--- the game:\n"
        << Game->Output();
    // The client ended the game through its Exit command; it must end cleanly.
    EXPECT_EQ(Game->Wait(Patience), TExitStatus::Exited(0)) << Game->Output();
}

}  // namespace
