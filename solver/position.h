// SPDX-License-Identifier: GPL-3.0-or-later
// The position as the depth-first search holds it: plain arrays to move cards
// on, each discard pile also packed for keys, and the counts that keep the
// proofs and the move ordering cheap.
#pragma once

#include "game.h"
#include "moves.h"

#include <array>
#include <cstdint>

constexpr TByte NoCard = 0xFF;

// Each discard pile is also kept packed, its card values CardBits apiece from
// the low bits up, so that piles compare and keys form a word at a time. A
// position's canonical key: one word of foundation counts, the stock's count and
// the lengths of the piles in play in sorted order, then those piles' packed
// values one after another. At most 96 cards of 5 bits.
constexpr int PackedWords = 8;
constexpr int MaxKeyWords = 1 + PackedWords;

struct TPacked {
    std::uint64_t Word[PackedWords];
};

struct TPosition {
    int N = 0;
    int Piles = 0;  // discard piles in play: 1..Piles
    int StockCount = 0;
    std::array<TByte, PileCapacity + 1> Stock{};  // Stock[1] the bottom card
    std::array<int, 5> Count{};                   // foundation counts, 1..4
    std::array<int, 5> PileCount{};
    std::array<std::array<TByte, PileCapacity + 1>, 5> Pile{};
    std::array<TPacked, 5> Packed{};  // Pile, packed
    int CardBits = 4;
    int KeyWords = 1;  // for this solve
    std::array<int, MaxMaxNumber> StockHas{};  // cards of each value left in the stock
    std::uint32_t StockValues = 0;             // the values with StockHas > 0
    // Stock cards turned before a card of value v shows, with s cards in the
    // stock; s + 1 when none is left.
    std::array<std::array<TByte, MaxMaxNumber>, PileCapacity + 1> StockAhead{};
    std::array<std::array<TByte, FoundationCapacity + 2>, 5> SlotValue{};  // FoundationSlotValue(f, j, N)
    std::array<int, MaxMaxNumber> Pending{};    // slots still empty that take value v
    std::uint32_t PendingValues = 0;            // the values with Pending > 0
    std::array<int, MaxMaxNumber> NextCount{};  // foundations whose next card is v

    // Requires the invariants of play.
    void Load(const TGame& game, RuleType ruleType);

    TByte Next(int f) const { return Count[f] < N ? SlotValue[f][Count[f] + 1] : NoCard; }
    TByte Top(int source) const
    {
        if (source == StockCode)
            return StockCount > 0 ? Stock[StockCount] : NoCard;
        return PileCount[source] > 0 ? Pile[source][PileCount[source]] : NoCard;
    }
    bool Won() const { return Count[1] == N && Count[2] == N && Count[3] == N && Count[4] == N; }

    // A legal move, and its exact reverse.
    void Apply(const TMove& move)
    {
        if (move.ToDiscard()) {
            const int d = move.Target;
            const TByte card = Stock[StockCount];
            Pile[d][++PileCount[d]] = card;
            Pack(d, PileCount[d], card);
            DrawStock();
            return;
        }
        if (move.FromStock()) {
            DrawStock();
        } else {
            const int d = move.Source;
            ClearPacked(d, PileCount[d]--);
        }
        Advance(move.Foundation());
    }
    void Undo(const TMove& move)
    {
        if (move.ToDiscard()) {
            const int d = move.Target;
            ClearPacked(d, PileCount[d]--);
            ReturnStock();
            return;
        }
        const int f = move.Foundation();
        const TByte card = SlotValue[f][Count[f]];
        Retreat(f);
        if (move.FromStock()) {
            ReturnStock();
        } else {
            const int d = move.Source;
            Pile[d][++PileCount[d]] = card;
            Pack(d, PileCount[d], card);
        }
    }

    // Whether piles a and b hold the same cards.
    bool SamePile(int a, int b) const
    {
        if (PileCount[a] != PileCount[b])
            return false;
        for (int w = 0, words = (PileCount[a] * CardBits + 63) / 64; w < words; ++w)
            if (Packed[a].Word[w] != Packed[b].Word[w])
                return false;
        return true;
    }
    // The canonical key, KeyWords long: piles that hold the same cards in
    // another order of the piles give the same key.
    void MakeKey(std::uint64_t* word) const;
    std::uint64_t Hash(const std::uint64_t* word) const;

private:
    void Pack(int d, int k, unsigned value)
    {
        const int bit = (k - 1) * CardBits;
        const std::uint64_t v = value;
        Packed[d].Word[bit >> 6] |= v << (bit & 63);
        if ((bit & 63) + CardBits > 64)
            Packed[d].Word[(bit >> 6) + 1] |= v >> (64 - (bit & 63));
    }
    void ClearPacked(int d, int k)
    {
        const int bit = (k - 1) * CardBits;
        const std::uint64_t ones = (std::uint64_t{1} << CardBits) - 1;
        Packed[d].Word[bit >> 6] &= ~(ones << (bit & 63));
        if ((bit & 63) + CardBits > 64)
            Packed[d].Word[(bit >> 6) + 1] &= ~(ones >> (64 - (bit & 63)));
    }
    void DrawStock()
    {
        const TByte v = Stock[StockCount--];
        if (--StockHas[v] == 0)
            StockValues &= ~(1u << v);
    }
    void ReturnStock()
    {
        const TByte v = Stock[++StockCount];
        if (StockHas[v]++ == 0)
            StockValues |= 1u << v;
    }
    void Advance(int f)
    {
        const TByte v = Next(f);
        if (--Pending[v] == 0)
            PendingValues &= ~(1u << v);
        --NextCount[v];
        ++Count[f];
        if (Count[f] < N)
            ++NextCount[Next(f)];
    }
    void Retreat(int f)
    {
        if (Count[f] < N)
            --NextCount[Next(f)];
        --Count[f];
        const TByte v = Next(f);
        if (Pending[v]++ == 0)
            PendingValues |= 1u << v;
        ++NextCount[v];
    }
};
