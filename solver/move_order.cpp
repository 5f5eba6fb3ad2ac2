// SPDX-License-Identifier: GPL-3.0-or-later
#include "move_order.h"

#include <algorithm>
#include <utility>

namespace {

// Later than any estimate of when a card is wanted (at most 97 * 16 + 24), and
// the step between placement scores that leaves room to break ties by it.
constexpr int NeededNever = 2000;
constexpr int TieScale = 2048;
// The least spread of the offsets that searches after the first add to move
// scores; the second search uses it, the third four times it, the fourth sixteen.
constexpr int PlacementJitter = 16 * TieScale;
constexpr int FoundationJitter = 2 * TieScale;

}  // namespace

// How soon each value is wanted, in stock cards to be turned before some
// foundation is ready for it (every card it takes first must be on a pile top
// or turned up from the stock), then in cards that foundation still needs.
// Cards buried in piles count as coming after the stock.
void TMoveOrder::EstimateNeeds(const TPosition& p)
{
    std::array<int, MaxMaxNumber>& ready = Available;
    for (int v = 0; v < p.N; ++v)
        ready[v] = p.StockAhead[p.StockCount][v];
    for (int d = 1; d <= p.Piles; ++d)
        if (p.PileCount[d] > 0)
            ready[p.Pile[d][p.PileCount[d]]] = 0;
    Need.fill(NeededNever);
    for (int f = 1; f <= 4; ++f) {
        int wait = 0;
        for (int j = p.Count[f] + 1; j <= p.N; ++j) {
            const TByte v = p.SlotValue[f][j];
            Need[v] = std::min(Need[v], wait * 16 + (j - p.Count[f] - 1));
            wait = std::max(wait, ready[v]);
        }
    }
}

// A card laid on one needed later comes off first and blocks nothing; an empty
// pile keeps every choice open; burying a card needed soon is worst, least so
// when that card is needed late. The second ordering counts a card wanted as
// soon as the one below it as fitting too.
int TMoveOrder::PlacementScore(const TPosition& p, TByte card, int d) const
{
    if (p.PileCount[d] == 0)
        return 0;
    const int below = Distance(p.Pile[d][p.PileCount[d]]);
    const int mine = Distance(card);
    if (below > mine || (Variant == 1 && below == mine))
        return 2 * NeededNever - (below - mine);
    return -2 * NeededNever + below;
}

// A foundation move is the better the sooner that foundation can fill its next
// few slots, and then the sooner the card it uncovers is wanted. The second
// ordering looks at the following card alone.
int TMoveOrder::FoundationScore(const TPosition& p, const TMove& move) const
{
    if (Variant == 1)
        return FollowingScore(p, move);
    const int f = move.Foundation();
    const int height = move.FromStock() ? p.StockCount : p.PileCount[move.Source];
    TByte under = NoCard;
    if (height > 1)
        under = move.FromStock() ? p.Stock[height - 1] : p.Pile[move.Source][height - 1];
    int wait = 0, total = 0;
    for (int j = p.Count[f] + 2; j <= std::min(p.N, p.Count[f] + 4); ++j) {
        const TByte v = p.SlotValue[f][j];
        wait = std::max(wait, v == under ? 0 : Available[v]);
        total += wait;
    }
    return -total * TieScale - (under == NoCard ? 0 : Need[under]);
}

// The sooner foundation f's following card can be had, on top of a pile or
// near the top of the stock, the better.
int TMoveOrder::FollowingScore(const TPosition& p, const TMove& move) const
{
    const int f = move.Foundation();
    if (p.Count[f] + 1 >= p.N)
        return 100;
    const TByte want = p.SlotValue[f][p.Count[f] + 2];
    int best = -100;
    for (int d = 1; d <= p.Piles; ++d) {
        const int top = p.PileCount[d] - (d == move.Source ? 1 : 0);
        for (int k = top; k >= 1; --k)
            if (p.Pile[d][k] == want) {
                best = std::max(best, 50 - (top - k));
                break;
            }
    }
    const int stockTop = p.StockCount - (move.FromStock() ? 1 : 0);
    for (int k = stockTop; k >= 1; --k)
        if (p.Stock[k] == want) {
            best = std::max(best, 50 - (stockTop - k));
            break;
        }
    return best;
}

// How soon some card under pile d's top may be needed, at best.
int TMoveOrder::SoonestBuried(const TPosition& p, int d) const
{
    int soonest = NeededNever;
    for (int k = 1; k < p.PileCount[d]; ++k)
        soonest = std::min(soonest, Distance(p.Pile[d][k]));
    return soonest;
}

// Placement scores step by TieScale for each unit of Need (16 a stock card to
// wait), foundation scores by TieScale a stock card: small offsets reorder only
// moves whose scores lie a card or two apart, large ones moves some way apart.
// No spread that was tried suited every deal, hence one per search.
int TMoveOrder::Jitter(const TMove& move, int scale) const
{
    if (Flavor == 0)
        return 0;
    scale <<= 2 * ((Flavor - 1) % 3);
    std::uint64_t h = (NodeHash ^ (static_cast<std::uint64_t>(Flavor) << 40)) +
                      (static_cast<std::uint64_t>(move.Source) << 8 | move.Target) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return static_cast<int>(h % static_cast<std::uint64_t>(scale));
}

int TMoveOrder::OrderedMoves(const TPosition& p, std::uint64_t nodeHash, TOrderedMoves& moves)
{
    NodeHash = nodeHash;
    int count = 0;
    for (int s = 1; s <= StockCode; ++s) {
        if (s > p.Piles && s != StockCode)
            continue;
        const TByte v = p.Top(s);
        if (v == NoCard || p.NextCount[v] == 0)
            continue;
        for (int f = 1; f <= 4; ++f)
            if (p.Next(f) == v)
                moves[count++] = {static_cast<TByte>(s), FoundationCode(f)};
    }
    if (count > 1 || p.StockCount > 0)
        EstimateNeeds(p);
    if (count > 1) {
        std::array<int, 4 * 5> score{};
        for (int i = 0; i < count; ++i)
            score[i] = FoundationScore(p, moves[i]) + Jitter(moves[i], FoundationJitter);
        for (int i = 1; i < count; ++i)
            for (int k = i; k > 0 && score[k] > score[k - 1]; --k) {
                std::swap(score[k], score[k - 1]);
                std::swap(moves[k], moves[k - 1]);
            }
    }
    if (p.StockCount > 0) {
        const int first = count;
        std::array<int, 4> score{};
        const TByte card = p.Stock[p.StockCount];
        for (int d = 1; d <= p.Piles; ++d) {
            bool twin = false;
            for (int e = 1; e < d && UseSymmetry && !twin; ++e)
                twin = p.SamePile(d, e);
            if (twin) {
                ++SymmetrySkips;
                continue;
            }
            moves[count] = TMove::StockToDiscard(d);
            score[count - first] = PlacementScore(p, card, d) * TieScale + Jitter(moves[count], PlacementJitter);
            ++count;
        }
        // Ties go to the pile whose buried cards are needed latest; only ties
        // pay for looking under the tops.
        for (int i = first; i < count; ++i)
            for (int k = first; k < count; ++k)
                if (k != i && (score[k - first] & ~(TieScale - 1)) == (score[i - first] & ~(TieScale - 1))) {
                    score[i - first] += SoonestBuried(p, moves[i].Target);
                    break;
                }
        // Insertion sort of at most four, best score first.
        for (int i = first + 1; i < count; ++i)
            for (int k = i; k > first && score[k - first] > score[k - first - 1]; --k) {
                std::swap(score[k - first], score[k - first - 1]);
                std::swap(moves[k], moves[k - 1]);
            }
    }
    return count;
}
