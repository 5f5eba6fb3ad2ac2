// SPDX-License-Identifier: GPL-3.0-or-later
// The record of the one game in progress, how cards are stored and written,
// and the two operations that put a game at its beginning.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <type_traits>

using TByte = std::uint8_t;

// A fixed array indexed from 1, so the algorithms read like the rules.
template <typename T, int Size>
struct TOneBased {
    T Item[Size];

    constexpr T& operator[](int k)
    {
        assert(k >= 1 && k <= Size);
        return Item[k - 1];
    }
    constexpr const T& operator[](int k) const
    {
        assert(k >= 1 && k <= Size);
        return Item[k - 1];
    }
    static constexpr int size() { return Size; }
};

constexpr int MinMaxNumber = 5;
constexpr int MaxMaxNumber = 25;
constexpr int DefaultMaxNumber = 13;
constexpr bool IsValidMaxNumber(int n) { return n >= MinMaxNumber && n <= MaxMaxNumber && n % 2 == 1; }

// The cards of a deal for max number n that are not base cards: four of each
// value, less the four that start the foundations.
constexpr int StockSizeFor(int n) { return 4 * n - 4; }

// The value (0..n-1, 0 showing as n) of the j-th card of foundation f, 1 <= j <= n:
// foundation f starts at f and climbs in steps of f modulo n.
constexpr TByte FoundationSlotValue(int f, int j, int n) { return static_cast<TByte>((f * j) % n); }

constexpr int FoundationCapacity = MaxMaxNumber;
constexpr int PileCapacity = StockSizeFor(MaxMaxNumber);

// A counted pile of card values, bottom card first; slots above Count mean nothing.
template <int Capacity>
struct TPile {
    TByte Count;
    TOneBased<TByte, Capacity> Cards;

    static constexpr int capacity() { return Capacity; }
    TByte Top() const
    {
        assert(Count >= 1 && Count <= Capacity);
        return Cards[Count];
    }
};

// Puts card on top of the pile. Requires room for it.
template <int Capacity>
void Push(TPile<Capacity>& pile, TByte card)
{
    assert(pile.Count < Capacity);
    ++pile.Count;
    pile.Cards[pile.Count] = card;
}

using TFoundationPile = TPile<FoundationCapacity>;
using TCardPile = TPile<PileCapacity>;

struct TGame {
    TOneBased<TFoundationPile, 4> Foundations;
    TOneBased<TCardPile, 4> DiscardPiles;
    TCardPile Stock;
    TCardPile SavedStock;
    TByte MaxNumber;
    TByte StockSize;
    TByte Points;
    TByte LastSource;
    TByte LastTarget;
    bool AllAtBase;
    bool DiscardsEmpty;
};

static_assert(sizeof(bool) == 1);
static_assert(std::is_trivially_copyable_v<TGame> && std::is_standard_layout_v<TGame>);

// The game together with whether its last move can be taken back. The rules'
// record stays exactly as the rules define it; the undo flag lives beside it.
struct TGameState {
    TGame Game;
    bool UndoAvailable;
};

enum class RuleType : TByte { Standard, Chojin };
enum class RegularSort : bool { Off = false, On = true };

// Discard piles in play: 1 to PilesInPlay(ruleType). Chojin leaves pile 4 out.
constexpr int PilesInPlay(RuleType ruleType) { return ruleType == RuleType::Chojin ? 3 : 4; }

// Whether a pile out of play holds cards, which then can never move again.
constexpr bool CardsOutOfPlay(const TGame& game, RuleType ruleType)
{
    for (int d = PilesInPlay(ruleType) + 1; d <= 4; ++d)
        if (game.DiscardPiles[d].Count > 0)
            return true;
    return false;
}

// Move codes: sources 1-4 are discard piles and 5 the stock; targets 1-4 are
// discard piles and 6-9 foundations 1-4.
constexpr TByte StockCode = 5;
constexpr TByte FoundationCode(int f) { return static_cast<TByte>(5 + f); }
constexpr bool IsDiscardCode(int code) { return code >= 1 && code <= 4; }
constexpr bool IsFoundationCode(int code) { return code >= 6 && code <= 9; }

// Face number text of x mod N. Requires 0 <= x <= 4N; callers pass unreduced
// products such as i * j.
std::string CardText(const TGame& game, int x);

// Face number (1..n) of x mod n, the number CardText writes. Requires 0 <= x <= 4n.
constexpr int FaceNumber(int x, int n)
{
    assert(n >= 1 && x >= 0 && x <= 4 * n);
    return ((x + n - 1) % n) + 1;
}
inline int FaceNumber(const TGame& game, int x) { return FaceNumber(x, game.MaxNumber); }

// The value foundation i (1..4) needs next. Requires its Count < N.
TByte NextNeeded(const TGame& game, int i);

// Sets MaxNumber and StockSize together. Requires IsValidMaxNumber(n); a
// NewDeal must follow before play.
void SetMaxNumber(TGame& game, int n);

// Puts the current stock at the beginning of a game. Requires a valid
// MaxNumber with StockSize = StockSizeFor(MaxNumber).
void StartGame(TGameState& state);

// The last deal at its beginning again.
void RestartGame(TGameState& state);
