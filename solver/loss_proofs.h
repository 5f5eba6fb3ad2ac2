// SPDX-License-Identifier: GPL-3.0-or-later
// Proofs that a position is lost, cheap enough to try at every position searched.
#pragma once

#include "position.h"

#include <array>
#include <cstdint>

// Every card left must fill one empty slot of its value, and cards never leave a
// foundation, so the two multisets must agree.
bool CardsMatchSlots(const TPosition& position);

// A slot that no line of play can fill, or a pile card that none can free,
// found by a relaxation of the rules (see Unreachable).
class TReachProof {
public:
    // Makes the tables for the position's max number, once for each.
    void Prepare(const TPosition& position);
    // Requires Prepare for this max number.
    bool Unreachable(const TPosition& position) const;

private:
    int TablesFor = 0;
    // The positions on f of the values in one byte of a value mask, and the
    // values of slots r+1..j.
    std::array<std::array<std::array<std::uint32_t, 256>, 4>, 5> SlotsByValue{};
    std::array<std::array<std::array<std::uint32_t, FoundationCapacity + 1>, FoundationCapacity + 1>, 5> ValuesBetween{};
};
