// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which the depth-first search tries a position's moves: the
// likeliest to win first, under one of two orderings, with each search's own
// small offsets so that searches side by side try different lines.
#pragma once

#include "position.h"

#include <array>
#include <cstdint>

using TOrderedMoves = std::array<TMove, MaxLegalMoves>;

class TMoveOrder {
public:
    int Variant = 0;  // which of the two orderings
    // Searches side by side differ in how they break near-ties: from the second
    // on, each move's score gets a small offset drawn from the position's hash and
    // the search's own seed, so an ordering is still a function of the position.
    int Flavor = 0;
    bool UseSymmetry = true;  // one move only onto identical discard piles
    std::uint64_t SymmetrySkips = 0;

    // The position's moves in order of preference: foundation moves first, then
    // the stock card's places; nodeHash is the position's hash. Returns their number.
    int OrderedMoves(const TPosition& position, std::uint64_t nodeHash, TOrderedMoves& moves);

private:
    std::array<int, MaxMaxNumber> Need{};       // how soon each value is wanted
    std::array<int, MaxMaxNumber> Available{};  // and how many stock cards to turn before it can be had
    std::uint64_t NodeHash = 0;

    void EstimateNeeds(const TPosition& p);
    int Distance(TByte v) const { return Need[v]; }
    int PlacementScore(const TPosition& p, TByte card, int d) const;
    int FoundationScore(const TPosition& p, const TMove& move) const;
    int FollowingScore(const TPosition& p, const TMove& move) const;
    int SoonestBuried(const TPosition& p, int d) const;
    int Jitter(const TMove& move, int scale) const;
};
