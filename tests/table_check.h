// SPDX-License-Identifier: GPL-3.0-or-later
// What the table must show, worked out from the game state and the menu's
// check marks alone, compared with what the window shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

class TForm1;

// Every difference between the window and the game, each as a line a player
// would understand; empty when the table is right. While a drag is under way,
// draggedCard is the face number of the card taken at the press: the title
// then reads "Now dragging " and that number.
std::vector<std::string> TableMismatches(const TForm1& form, const std::optional<std::string>& draggedCard = {});
