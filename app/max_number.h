// SPDX-License-Identifier: GPL-3.0-or-later
// What Rule > Max makes of the dialog's answer.
#pragma once

#include <optional>

// On OK the bar's position p chooses the max number 2p + 1, even when p is
// unchanged, and the caller deals anew for it; any other result chooses nothing
// and the game goes on.
std::optional<int> ChosenMaxNumber(int modalResult, int position);
