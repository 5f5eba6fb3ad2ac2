// SPDX-License-Identifier: GPL-3.0-or-later
#include "loss_proofs.h"

bool CardsMatchSlots(const TPosition& p)
{
    std::array<int, MaxMaxNumber> cards{};
    for (int k = 1; k <= p.StockCount; ++k)
        ++cards[p.Stock[k]];
    for (int d = 1; d <= p.Piles; ++d)
        for (int k = 1; k <= p.PileCount[d]; ++k)
            ++cards[p.Pile[d][k]];
    for (int v = 0; v < p.N; ++v)
        if (cards[v] != p.Pending[v])
            return false;
    return true;
}

void TReachProof::Prepare(const TPosition& p)
{
    if (TablesFor == p.N)
        return;
    TablesFor = p.N;
    const int n = p.N;
    for (int f = 1; f <= 4; ++f) {
        std::array<std::uint32_t, 32> slotsOf{};
        for (int j = 1; j <= n; ++j)
            slotsOf[p.SlotValue[f][j]] |= 1u << j;
        for (int b = 0; b < 4; ++b)
            for (int byte = 0; byte < 256; ++byte) {
                std::uint32_t at = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (byte & (1 << bit))
                        at |= slotsOf[static_cast<std::size_t>(b * 8 + bit)];
                SlotsByValue[f][b][static_cast<std::size_t>(byte)] = at;
            }
        for (int r = 0; r <= n; ++r) {
            std::uint32_t values = 0;
            for (int j = r; j <= n; ++j) {
                if (j > r)
                    values |= 1u << p.SlotValue[f][j];
                ValuesBetween[f][r][j] = values;
            }
        }
    }
}

// The relaxation, which every real line of play stays inside: let every stock
// card be playable at any time, and let a card of value v fill a slot for v
// whenever its foundation has reached that slot, counting cards of one value as
// often as needed. A slot is reached once the slot before it is filled by some
// uncovered card of its value; a pile card comes off once some slot for its
// value is filled, and uncovers the card below it. Each real move is also a
// step of this relaxation (by induction over the moves), so a slot it never
// fills or a pile card it never frees is never filled or freed in play.
bool TReachProof::Unreachable(const TPosition& p) const
{
    std::uint32_t uncovered = p.StockValues;
    std::array<int, 5> depth{};
    for (int d = 1; d <= p.Piles; ++d) {
        depth[d] = p.PileCount[d];
        if (depth[d] > 0)
            uncovered |= 1u << p.Pile[d][depth[d]];
    }
    // Every value still wanted at hand: every foundation completes at once, so
    // every slot's value is filled and every pile card comes off.
    if ((uncovered & p.PendingValues) == p.PendingValues)
        return false;
    std::array<int, 5> reached = p.Count;
    std::uint32_t filled = 0;
    const std::uint32_t end = 1u << (p.N + 1);
    for (std::uint32_t seenUncovered = 0, seenFilled = 0;;) {
        seenUncovered = uncovered;
        for (int f = 1; f <= 4; ++f) {
            // Slots of f whose value is at hand, as a mask of positions: f
            // advances up to the first slot after reached[f] not among them.
            const auto& byValue = SlotsByValue[f];
            const std::uint32_t at = byValue[0][uncovered & 0xFF] | byValue[1][(uncovered >> 8) & 0xFF] |
                                     byValue[2][(uncovered >> 16) & 0xFF] | byValue[3][uncovered >> 24];
            const int r = reached[f];
            const int stop = __builtin_ctz((~at & ~((2u << r) - 1)) | end) - 1;
            if (stop > r) {
                filled |= ValuesBetween[f][r][stop];
                reached[f] = stop;
            }
        }
        if (filled == seenFilled)
            break;
        seenFilled = filled;
        for (int d = 1; d <= p.Piles; ++d)
            while (depth[d] > 0 && (filled & (1u << p.Pile[d][depth[d]]))) {
                if (--depth[d] > 0)
                    uncovered |= 1u << p.Pile[d][depth[d]];
            }
        if (uncovered == seenUncovered)
            break;
    }
    for (int f = 1; f <= 4; ++f)
        if (reached[f] < p.N)
            return true;
    for (int d = 1; d <= p.Piles; ++d)
        if (depth[d] > 0)
            return true;
    return false;
}
