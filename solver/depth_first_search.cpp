// SPDX-License-Identifier: GPL-3.0-or-later
#include "depth_first_search.h"

#include <initializer_list>

namespace {

// A search this long is no longer one of the deals decided at once, and has
// touched too few small pages of its table for their copying to matter.
constexpr std::uint64_t LargePagesAfter = 1024;

}  // namespace

bool TDepthFirstSearch::OutOfBudget()
{
    ++Nodes;
    if (Nodes == WakeAt)
        WakeHelpers(false);
    if (Nodes == LateWakeAt)
        WakeHelpers(true);
    if (Nodes == LargePagesAfter)
        Table.UseLargePages();
    if (Options.MaxNodes != 0 && Nodes > Options.MaxNodes)
        Aborted = true;
    else if (Nodes % 64 == 0 && ((Stop != nullptr && Stop->load(std::memory_order_relaxed)) ||
                                 (Options.Cancel != nullptr && Options.Cancel->load(std::memory_order_relaxed))))
        Aborted = true;
    else if (Options.MaxSeconds > 0 && Nodes % 1024 == 0 && std::chrono::steady_clock::now() >= Deadline)
        Aborted = true;
    return Aborted;
}

// Forced moves. Let card c of value v lie on top of the stock or of a discard
// pile, and let every empty slot that takes v be the next slot of its foundation.
// In any win c ends in one of those slots, s; nothing reaches s's foundation
// before c does, and c stays on top of its own cards until it leaves (cards laid
// on it in the meantime lie above, not below). So playing c to s at once and
// then the same moves, less c's own, is also a win: from here on only c's moves
// to those foundations need trying, and with one such foundation the move is
// played without branching. Plays every such move; returns the source of a card
// with more than one such foundation, the last one found, or 0.
int TDepthFirstSearch::PlayForcedMoves()
{
    const TPosition& p = Position;
    int restrictedSource = 0;
    for (bool moved = true; moved;) {
        moved = false;
        restrictedSource = 0;
        for (int s = 1; s <= StockCode && !moved; ++s) {
            if (s > p.Piles && s != StockCode)
                continue;
            const TByte v = p.Top(s);
            if (v == NoCard || p.NextCount[v] == 0 || p.Pending[v] != p.NextCount[v])
                continue;
            if (p.NextCount[v] > 1) {
                restrictedSource = s;
                continue;
            }
            for (int f = 1; f <= 4; ++f)
                if (p.Next(f) == v) {
                    Play({static_cast<TByte>(s), FoundationCode(f)});
                    ++Counts.ForcedMoves;
                    moved = true;
                    break;
                }
        }
    }
    return restrictedSource;
}

bool TDepthFirstSearch::Search(int budget)
{
    if (OutOfBudget())
        return false;
    const TPosition& p = Position;
    // A loss proved with every move tried holds for any budget.
    const bool outerCut = Cut;
    Cut = false;
    const std::size_t mark = Path.size();
    const std::uint64_t startNodes = Nodes;
    const int restrictedSource = Options.UseForcedMoves ? PlayForcedMoves() : 0;
    if (p.Won())
        return true;
    // Right after a stock card went onto a discard pile, with no forced move since,
    // every foundation move from a pile was already open before that placement:
    // the card under the new one stays covered, the one placed could have gone
    // from the stock itself, and nothing else changed. Playing it first reaches the
    // same position, and the parent tries that order, so here only the stock's new
    // top card moves. Any win from the parent can be rearranged that way: foundation
    // moves from piles go before the run of placements that follows them, and a card
    // played off the pile it was just laid on is played from the stock instead.
    // Which moves go untried then follows from the position alone, so what the search
    // proves here is a fact of the position too, which the table keeps apart from
    // the full answer. Without a pile move to leave out, the answer is the full one.
    bool stockOnly = false;
    if (Options.UseMoveOrder && mark > 0 && Path.size() == mark && Path[mark - 1].ToDiscard())
        for (int d = 1; d <= p.Piles && !stockOnly; ++d)
            stockOnly = p.PileCount[d] > 0 && p.NextCount[p.Pile[d][p.PileCount[d]]] > 0;
    const auto lost = [&] {
        TakeBack(mark);
        Cut = Cut || outerCut;
        return false;
    };
    // The key first, so the table's bucket is on its way while the proofs run.
    std::uint64_t key[MaxKeyWords];
    std::uint64_t hash = 0;
    if (Options.UseTable) {
        p.MakeKey(key);
        if (stockOnly)
            key[0] |= std::uint64_t{1} << 63;  // the first word's counts never reach its last bit
        hash = p.Hash(key);
        const char* bucket = Table.BucketStart(hash);
        for (int line = 0; line < Table.BucketBytes(); line += 64)
            __builtin_prefetch(bucket + line);
    }
    if (Options.UseReachProof && Reach.Unreachable(p)) {
        ++Counts.ReachProofs;
        return lost();
    }
    if (Options.UseTable) {
        const int known = Table.KnownLost(key, hash, budget, Order.Variant);
        if (known >= 0) {
            ++Counts.TableHits;
            Cut = known != Unlimited;
            return lost();
        }
    }

    TOrderedMoves moves{};
    int count = 0;
    if (restrictedSource != 0) {
        const TByte v = p.Top(restrictedSource);
        for (int f = 1; f <= 4; ++f)
            if (p.Next(f) == v)
                moves[count++] = {static_cast<TByte>(restrictedSource), FoundationCode(f)};
    } else {
        if (stockOnly)
            ++Counts.OrderSkips;
        count = Order.OrderedMoves(p, hash, moves);
    }

    for (int i = 0; i < count; ++i) {
        // The i-th choice in order of preference costs i deviations.
        if (budget != Unlimited && i > budget) {
            Cut = true;
            break;
        }
        // Left out, yet still counted, so that the deviations keep their price.
        if (stockOnly && !moves[i].FromStock() && !moves[i].ToDiscard())
            continue;
        Play(moves[i]);
        if (Search(budget == Unlimited ? Unlimited : budget - i))
            return true;
        Position.Undo(Path.back());
        Path.pop_back();
        if (Aborted)
            break;
    }
    if (!Aborted && Options.UseTable)
        Table.StoreLost(key, hash, Cut ? budget : Unlimited, Nodes - startNodes, Order.Variant);
    return lost();
}

TSolveResult TDepthFirstSearch::Solve(const TGame& game, RuleType ruleType,
                                      std::chrono::steady_clock::time_point deadline)
{
    Position.Load(game, ruleType);
    Reach.Prepare(Position);
    Order.UseSymmetry = Options.UseSymmetry;
    Order.SymmetrySkips = 0;
    Path.clear();
    // A stock card moves at most twice, so the path never grows past this.
    Path.reserve(2 * PileCapacity + 8);
    Nodes = 0;
    Counts = {};
    Aborted = false;
    if (Options.MaxSeconds > 0)
        Deadline = deadline;
    const auto finish = [this](TSolveResult result) {
        Counts.SymmetrySkips = Order.SymmetrySkips;
        return result;
    };
    if (CardsOutOfPlay(game, ruleType))
        return finish(TSolveResult::Lost);
    if (!CardsMatchSlots(Position))
        return finish(TSolveResult::Lost);
    if (Options.UseTable)
        Table.StartSolve(Options.TableEntries, Position.KeyWords);
    // Deviations from the preferred move, few first: most wins need few, and the
    // last round, without limit, is the exact search.
    for (int budget : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, Unlimited}) {
        if (budget != Unlimited && !Options.UseTable)
            continue;
        // Each limited round once per ordering; the exact round needs only one.
        bool settled = false;
        for (int variant = 0; variant < (budget == Unlimited ? 1 : 2) && !settled; ++variant) {
            Order.Variant = variant;
            Cut = false;
            if (Search(budget)) {
                Order.Variant = 0;
                return finish(TSolveResult::Won);
            }
            settled = Aborted || !Cut;
        }
        Order.Variant = 0;
        if (settled)
            break;
    }
    return finish(Aborted ? TSolveResult::Unknown : TSolveResult::Lost);
}
