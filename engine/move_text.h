// SPDX-License-Identifier: GPL-3.0-or-later
// A move in the words a player follows, such as "discard 3 (11) to foundation 4".
#pragma once

#include "moves.h"

#include <optional>
#include <string>
#include <string_view>

// "stock 7 to foundation 2", "stock 11 to discard 3" or "discard 3 (11) to
// foundation 4", with the card the move takes in this position. Requires a
// card on the move's source.
std::string MoveText(const TGame& game, TMove move);

// The move that text names in the words MoveText writes, or nothing when the
// words are not such a move or the card named is not the top card of its source.
// Whether the move is legal is PlayMove's to say.
std::optional<TMove> ParseMove(const TGame& game, std::string_view text);
