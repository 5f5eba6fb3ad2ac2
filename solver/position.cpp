// SPDX-License-Identifier: GPL-3.0-or-later
#include "position.h"

#include <algorithm>
#include <cassert>
#include <utility>

// Builds the depth-first search's position from a game, then reduces it to a key and a hash. Load
// comes first: it fixes the card width and key length that the other two rely on, and seeds the
// counts that Apply and Undo later adjust card by card. MakeKey writes the canonical words into
// the caller's buffer, and Hash folds those same words into one number.
void TPosition::Load(const TGame& game, RuleType ruleType)
{
    N = game.MaxNumber;
    assert(IsValidMaxNumber(N));
    Piles = PilesInPlay(ruleType);
    StockCount = game.Stock.Count;
    for (int k = 1; k <= StockCount; ++k)
        Stock[k] = game.Stock.Cards[k];
    for (int d = 1; d <= 4; ++d) {
        PileCount[d] = game.DiscardPiles[d].Count;
        for (int k = 1; k <= PileCount[d]; ++k)
            Pile[d][k] = game.DiscardPiles[d].Cards[k];
    }
    Pending.fill(0);
    NextCount.fill(0);
    for (int f = 1; f <= 4; ++f) {
        Count[f] = game.Foundations[f].Count;
        assert(Count[f] >= 1 && Count[f] <= N);
        for (int j = 1; j <= N; ++j) {
            const TByte v = FoundationSlotValue(f, j, N);
            SlotValue[f][j] = v;
            if (j > Count[f])
                ++Pending[v];
        }
        // A full foundation has no next card: Next would give NoCard, far outside NextCount.
        if (Count[f] < N)
            ++NextCount[Next(f)];
    }
    PendingValues = 0;
    for (int v = 0; v < N; ++v)
        if (Pending[v] > 0)
            PendingValues |= 1u << v;
    StockHas.fill(0);
    StockValues = 0;
    for (int k = 1; k <= StockCount; ++k) {
        ++StockHas[Stock[k]];
        StockValues |= 1u << Stock[k];
    }
    CardBits = N <= 16 ? 4 : 5;
    int cards = StockCount;
    for (int d = 1; d <= 4; ++d) {
        // Pack only ORs bits in, so the words must start clear.
        Packed[d] = {};
        for (int k = 1; k <= PileCount[d]; ++k)
            Pack(d, k, Pile[d][k]);
        cards += PileCount[d];
    }
    // Moves never add cards to the stock and piles together, so this length lasts the whole solve.
    // 40 cards of 4 bits take 160 bits: 1 + 3 words.
    KeyWords = 1 + (cards * CardBits + 63) / 64;
    // Whole rows, values past N too, so that the compiler adds them a vector at a time.
    StockAhead[0].fill(1);
    // A new top card puts every other value one turn deeper. With 3 below 5, row 2 holds 0 for 5,
    // 1 for 3 and 3 for the rest.
    for (int k = 1; k <= StockCount; ++k) {
        for (int v = 0; v < MaxMaxNumber; ++v)
            StockAhead[k][v] = static_cast<TByte>(StockAhead[k - 1][v] + 1);
        StockAhead[k][Stock[k]] = 0;
    }
}

void TPosition::MakeKey(std::uint64_t* word) const
{
    const auto before = [this](int a, int b) {
        if (PileCount[a] != PileCount[b])
            return PileCount[a] < PileCount[b];
        for (int w = 0, words = (PileCount[a] * CardBits + 63) / 64; w < words; ++w)
            if (Packed[a].Word[w] != Packed[b].Word[w])
                return Packed[a].Word[w] < Packed[b].Word[w];
        return false;
    };
    std::array<int, 4> order{1, 2, 3, 4};
    for (int i = 1; i < Piles; ++i)
        for (int k = i; k > 0 && before(order[k], order[k - 1]); --k)
            std::swap(order[k], order[k - 1]);
    // The stock's count stands for its cards, whose order is fixed within a solve.
    std::uint64_t head = static_cast<std::uint64_t>(Count[1]) | static_cast<std::uint64_t>(Count[2]) << 5 |
                         static_cast<std::uint64_t>(Count[3]) << 10 | static_cast<std::uint64_t>(Count[4]) << 15 |
                         static_cast<std::uint64_t>(StockCount) << 20;
    // Piles are ORed in and may fill fewer words than KeyWords, so stale bits would change the
    // key.
    std::fill(word + 1, word + KeyWords, 0);
    int at = 0;  // bits written after the first word
    for (int i = 0; i < Piles; ++i) {
        const int d = order[static_cast<std::size_t>(i)];
        head |= static_cast<std::uint64_t>(PileCount[d]) << (27 + 7 * i);
        // Bits above a pile's top are clear, so whole words can be laid in.
        for (int w = 0, bits = PileCount[d] * CardBits; bits > 0; ++w, bits -= 64) {
            const std::uint64_t v = Packed[d].Word[w];
            const int shift = at & 63;
            word[1 + (at >> 6)] |= v << shift;
            // The part that crosses a word boundary: 40 bits laid at bit 40 leave their top 16 for
            // the next word.
            if (shift != 0 && shift + std::min(bits, 64) > 64)
                word[2 + (at >> 6)] |= v >> (64 - shift);
            at += std::min(bits, 64);
        }
    }
    word[0] = head;
}

std::uint64_t TPosition::Hash(const std::uint64_t* word) const
{
    std::uint64_t h = 0x243F6A8885A308D3ULL;
    for (int i = 0; i < KeyWords; ++i) {
        h ^= word[i];
        h *= 0x9E3779B97F4A7C15ULL;
        // Multiplying carries changes only upwards; this brings high bits back down to the low
        // ones.
        h ^= h >> 31;
    }
    return h;
}
