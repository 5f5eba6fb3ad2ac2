// SPDX-License-Identifier: GPL-3.0-or-later
// Within a foundation its slots fill in a fixed order, so the order of all
// plays is a merge of four chains: for each slot and each other foundation,
// whether it fills before each of that foundation's slots, a staircase in the
// grid of the two chains. No transitivity over cards is needed; three chains
// agree by clauses on three slots, one from each. Each slot fills in an
// interval (which stock card shows), in order encoding, rising along its chain
// and agreeing with the merge. Cards are matched to the slots of their value;
// a stock card goes straight to its slot in its own interval, or onto one pile
// and to its slot in a later one. A pile is a stack: where a card is still on a
// pile when a later one is laid on it, a variable for the pair says the later
// one goes first, and reaches the slots through the matching.
#include "merge_encoding.h"

#include "sat_support.h"

#include <algorithm>
#include <array>

namespace {

// Most clauses are of the merge's agreement with the intervals and of the
// three chains' agreement, three literals each.
constexpr double MergeClauseLength = 3;

constexpr std::size_t U(int k) { return static_cast<std::size_t>(k); }

struct TMergeCard {
    TByte Value;
    int Turn;  // stock cards: 0 for the top card; pile cards: -1
    int Pile;  // pile cards: their pile
    int Height;
};

struct TMergeSlot {
    int Foundation;
    int Index;  // among its foundation's empty slots, from 0
    int Value;
};

class TMergeProblem {
public:
    TMergeProblem(const TGame& game, RuleType ruleType, CaDiCaL::Solver& solver);
    // The cards of some value differ in number from the slots that want it.
    bool Impossible() const;
    bool Empty() const { return Cards.empty(); }
    // False when told to stop first. `eager`: no stock card onto a pile that
    // its slot could take at once. `boundCrossings`: with the rule on cards
    // crossing on the piles.
    bool Encode(TSatStopper& stopper, bool eager, bool boundCrossings);
    // The line of play of the solver's model, checked move by move.
    bool Decode(const TGame& game, RuleType ruleType, std::vector<TMove>& moves);

private:
    // No more cards crossing one another on the piles than there are piles.
    bool PilesHoldNoMoreCrossings(TSatStopper& stopper);

    CaDiCaL::Solver& Solver;
    int Vars = 0;
    int True = 0;
    int Stock = 0;
    int Piles = 0;
    std::vector<TMergeCard> Cards;
    std::vector<TMergeSlot> Slots;
    std::array<std::vector<int>, 5> Chain;  // each foundation's empty slots, in order
    std::vector<std::vector<int>> SlotsOf, CardsOf;  // of each value
    std::array<int, 5> PileCount{};
    // Interval of each slot's filling: First[s] is "at most Low[s]".
    std::vector<int> Low, First;
    // Merge[f][g], f < g: "slot a of f fills before slot b of g" at a * |g| + b.
    std::array<std::array<std::vector<int>, 5>, 5> Merge;
    std::vector<std::vector<int>> Takes;  // Takes[c][s]: card c fills slot s
    std::vector<std::array<int, 5>> On;   // On[c][d]: card c lies on pile d at some time
    std::vector<int> Direct;              // a stock card goes straight to its foundation
    std::vector<std::vector<int>> Waits;  // Waits[c][r]: c is still to play after interval r

    int Intervals() const { return std::max(Stock, 1); }
    int New() { return ++Vars; }
    // The literal "slot s fills in interval r or sooner".
    int AtMost(int s, int r) const
    {
        if (r < Low[U(s)])
            return -True;
        if (r >= Intervals() - 1)
            return True;
        return First[U(s)] + r - Low[U(s)];
    }
    // The literal "slot s fills before slot t", s != t.
    int Before(int s, int t) const
    {
        const TMergeSlot& a = Slots[U(s)];
        const TMergeSlot& b = Slots[U(t)];
        if (a.Foundation == b.Foundation)
            return a.Index < b.Index ? True : -True;
        if (a.Foundation < b.Foundation)
            return Merge[U(a.Foundation)][U(b.Foundation)][U(a.Index * Length(b.Foundation) + b.Index)];
        return -Merge[U(b.Foundation)][U(a.Foundation)][U(b.Index * Length(a.Foundation) + a.Index)];
    }
    int Length(int f) const { return static_cast<int>(Chain[U(f)].size()); }
    // "Card x is still to play after interval r", made on first use.
    int Waiting(int x, int r)
    {
        int& literal = Waits[U(x)][U(r)];
        if (literal == 0) {
            literal = New();
            for (int s : SlotsOf[Cards[U(x)].Value])
                Add({-Takes[U(x)][U(s)], AtMost(s, r), literal});
        }
        return literal;
    }
    // Literals known to hold or fail simplify away; 0 drops out.
    void Add(std::initializer_list<int> literals)
    {
        for (int literal : literals)
            if (literal == True)
                return;
        for (int literal : literals)
            if (literal != 0 && literal != -True)
                Solver.add(literal);
        Solver.add(0);
    }
    void ExactlyOne(const std::vector<int>& literals)
    {
        for (int literal : literals)
            Solver.add(literal);
        Solver.add(0);
        for (std::size_t a = 0; a < literals.size(); ++a)
            for (std::size_t b = a + 1; b < literals.size(); ++b)
                Add({-literals[a], -literals[b]});
    }
    bool Holds(int literal) const { return literal == True || (literal != -True && Solver.val(literal) > 0); }
    int IntervalOf(int s) const
    {
        for (int r = Low[U(s)]; r + 1 < Intervals(); ++r)
            if (Holds(AtMost(s, r)))
                return r;
        return Intervals() - 1;
    }
};

TMergeProblem::TMergeProblem(const TGame& game, RuleType ruleType, CaDiCaL::Solver& solver) : Solver(solver)
{
    const int n = game.MaxNumber;
    Piles = PilesInPlay(ruleType);
    Stock = game.Stock.Count;
    for (int i = 0; i < Stock; ++i)
        Cards.push_back({game.Stock.Cards[Stock - i], i, 0, 0});
    for (int d = 1; d <= Piles; ++d) {
        PileCount[U(d)] = game.DiscardPiles[d].Count;
        for (int h = 1; h <= game.DiscardPiles[d].Count; ++h)
            Cards.push_back({game.DiscardPiles[d].Cards[h], -1, d, h});
    }
    SlotsOf.resize(U(n));
    CardsOf.resize(U(n));
    for (int f = 1; f <= 4; ++f)
        for (int j = game.Foundations[f].Count + 1; j <= n; ++j) {
            const int value = FoundationSlotValue(f, j, n);
            Chain[U(f)].push_back(static_cast<int>(Slots.size()));
            SlotsOf[U(value)].push_back(static_cast<int>(Slots.size()));
            Slots.push_back({f, static_cast<int>(Chain[U(f)].size()) - 1, value});
        }
    for (std::size_t c = 0; c < Cards.size(); ++c)
        CardsOf[Cards[c].Value].push_back(static_cast<int>(c));
}

bool TMergeProblem::Impossible() const
{
    for (std::size_t v = 0; v < CardsOf.size(); ++v)
        if (CardsOf[v].size() != SlotsOf[v].size())
            return true;
    return false;
}

bool TMergeProblem::Encode(TSatStopper& stopper, bool eager, bool boundCrossings)
{
    const int count = static_cast<int>(Cards.size());
    const int slots = static_cast<int>(Slots.size());
    True = New();
    Add({True});

    // A slot fills no sooner than the first card of its value shows, nor
    // before the slot below it.
    Low.assign(Slots.size(), 0);
    First.assign(Slots.size(), 0);
    for (int f = 1; f <= 4; ++f) {
        int low = 0;
        for (int s : Chain[U(f)]) {
            int earliest = Intervals() - 1;
            for (int c : CardsOf[U(Slots[U(s)].Value)])
                earliest = std::min(earliest, std::max(Cards[U(c)].Turn, 0));
            low = std::max(low, earliest);
            Low[U(s)] = low;
            First[U(s)] = Vars + 1;
            Vars += std::max(Intervals() - 1 - low, 0);
            for (int r = low; r + 2 < Intervals(); ++r)
                Add({-AtMost(s, r), AtMost(s, r + 1)});
        }
        for (std::size_t k = 0; k + 1 < Chain[U(f)].size(); ++k) {
            const int s = Chain[U(f)][k], t = Chain[U(f)][k + 1];
            for (int r = Low[U(t)]; r + 1 < Intervals(); ++r)
                Add({-AtMost(t, r), AtMost(s, r)});
        }
    }

    // Each pair of chains merges: filling before a slot, a slot fills before
    // the later slots of the other chain too, and so do the slots below it.
    for (int f = 1; f <= 4; ++f)
        for (int g = f + 1; g <= 4; ++g) {
            std::vector<int>& merge = Merge[U(f)][U(g)];
            merge.resize(U(Length(f) * Length(g)));
            for (int& literal : merge)
                literal = New();
            for (int a = 0; a < Length(f); ++a)
                for (int b = 0; b < Length(g); ++b) {
                    const int s = Chain[U(f)][U(a)], t = Chain[U(g)][U(b)];
                    if (b + 1 < Length(g))
                        Add({-Before(s, t), Before(s, Chain[U(g)][U(b + 1)])});
                    if (a > 0)
                        Add({-Before(s, t), Before(Chain[U(f)][U(a - 1)], t)});
                }
        }
    // Three chains agree: no slot of one fills both before and after a pair
    // of slots of the other two, in either direction round.
    for (int f = 1; f <= 4; ++f)
        for (int g = f + 1; g <= 4; ++g)
            for (int h = g + 1; h <= 4; ++h) {
                if (stopper.Posing(Solver, MergeClauseLength))
                    return false;
                for (int s : Chain[U(f)])
                    for (int t : Chain[U(g)]) {
                        const int st = Before(s, t);
                        for (int u : Chain[U(h)]) {
                            const int tu = Before(t, u), su = Before(s, u);
                            Add({-st, -tu, su});
                            Add({st, tu, -su});
                        }
                    }
            }
    // The merge agrees with the intervals: a slot that fills before another
    // fills in the same interval or an earlier one.
    for (int s = 0; s < slots; ++s) {
        if (stopper.Posing(Solver, MergeClauseLength))
            return false;
        for (int t = 0; t < slots; ++t) {
            if (Slots[U(s)].Foundation == Slots[U(t)].Foundation)
                continue;
            const int st = Before(s, t);
            for (int r = Low[U(t)]; r + 1 < Intervals(); ++r)
                Add({-st, -AtMost(t, r), AtMost(s, r)});
        }
    }

    // Each card fills one slot of its value: a matching within each value.
    Takes.assign(Cards.size(), std::vector<int>(Slots.size(), 0));
    for (std::size_t v = 0; v < CardsOf.size(); ++v) {
        for (int c : CardsOf[v])
            for (int s : SlotsOf[v])
                Takes[U(c)][U(s)] = New();
        for (int c : CardsOf[v]) {
            std::vector<int> choice;
            for (int s : SlotsOf[v])
                choice.push_back(Takes[U(c)][U(s)]);
            ExactlyOne(choice);
        }
        for (int s : SlotsOf[v]) {
            std::vector<int> choice;
            for (int c : CardsOf[v])
                choice.push_back(Takes[U(c)][U(s)]);
            ExactlyOne(choice);
        }
    }

    // A stock card goes straight to its foundation while it shows, or onto one
    // pile and to its foundation later. The last one stays on the stock:
    // a pile gains it nothing.
    On.resize(Cards.size());
    Direct.assign(Cards.size(), True);
    for (int c = 0; c < count; ++c) {
        const TMergeCard& card = Cards[U(c)];
        On[U(c)].fill(-True);
        if (card.Turn < 0) {
            On[U(c)][U(card.Pile)] = True;
            Direct[U(c)] = -True;
            continue;
        }
        for (int s : SlotsOf[card.Value])
            Add({-Takes[U(c)][U(s)], -AtMost(s, card.Turn - 1)});
        if (card.Turn == Stock - 1)
            continue;
        const int direct = Direct[U(c)] = New();
        std::vector<int> where{direct};
        for (int d = 1; d <= Piles; ++d)
            where.push_back(On[U(c)][U(d)] = New());
        ExactlyOne(where);
        for (int s : SlotsOf[card.Value]) {
            Add({-Takes[U(c)][U(s)], -direct, AtMost(s, card.Turn)});
            Add({-Takes[U(c)][U(s)], direct, -AtMost(s, card.Turn)});
        }
    }
    // Piles now empty are interchangeable: pile d is first used after the one before it.
    {
        std::vector<int> empty;
        for (int d = 1; d <= Piles; ++d)
            if (PileCount[U(d)] == 0)
                empty.push_back(d);
        std::array<int, 5> usedBefore;
        usedBefore.fill(-True);
        for (int c = 0; c < count; ++c) {
            if (Cards[U(c)].Turn < 0 || Cards[U(c)].Turn == Stock - 1)
                continue;
            std::array<int, 5> used = usedBefore;
            for (std::size_t m = 0; m < empty.size(); ++m) {
                const std::size_t d = U(empty[m]);
                used[d] = New();
                Add({-On[U(c)][d], used[d]});
                Add({-usedBefore[d], used[d]});
                Add({-used[d], usedBefore[d], On[U(c)][d]});
                if (m > 0)
                    Add({-On[U(c)][d], usedBefore[U(empty[m - 1])]});
            }
            usedBefore = used;
        }
    }
    // A stock card goes onto a pile only if its slot cannot take it while it
    // shows: else playing it at once wins as well, as no other card fills
    // that slot meanwhile and a pile only gains from holding one card fewer.
    if (eager)
        for (int s = 0; s < slots; ++s) {
            const TMergeSlot& slot = Slots[U(s)];
            for (int c : CardsOf[U(slot.Value)]) {
                const int turn = Cards[U(c)].Turn;
                if (turn < 0 || turn == Stock - 1)
                    continue;
                // The first empty slot is open now; another, once the slot below it is filled.
                const int open = slot.Index == 0 ? True : AtMost(Chain[U(slot.Foundation)][U(slot.Index - 1)], turn);
                Add({-Takes[U(c)][U(s)], -open, Direct[U(c)]});
            }
        }
    if (stopper.Posing(Solver, MergeClauseLength))
        return false;

    // Of two cards on one pile, x laid before y (or there from the start): if
    // x is still there when y is laid on it, as y's successor shows, y goes
    // first; cards on a pile from the start leave it from the top down.
    Waits.assign(Cards.size(), std::vector<int>(U(Intervals()), 0));
    const auto firstAmongSlots = [&](int first, int y, int x) {
        for (int sy : SlotsOf[Cards[U(y)].Value])
            for (int sx : SlotsOf[Cards[U(x)].Value])
                if (sx != sy)
                    Add({-first, -Takes[U(y)][U(sy)], -Takes[U(x)][U(sx)], Before(sy, sx)});
    };
    for (int y = 0; y < count; ++y) {
        const TMergeCard& upper = Cards[U(y)];
        for (int x = 0; x < count; ++x) {
            const TMergeCard& lower = Cards[U(x)];
            if (x == y)
                continue;
            if (upper.Turn < 0) {
                if (lower.Turn < 0 && lower.Pile == upper.Pile && lower.Height < upper.Height)
                    firstAmongSlots(True, y, x);
                continue;
            }
            if (upper.Turn == Stock - 1 || (lower.Turn >= 0 && lower.Turn >= upper.Turn))
                continue;
            const int first = New();
            const int stillThere = Waiting(x, upper.Turn);
            for (int d = 1; d <= Piles; ++d)
                Add({-On[U(x)][U(d)], -On[U(y)][U(d)], -stillThere, first});
            firstAmongSlots(first, y, x);
        }
        if (stopper.Posing(Solver, MergeClauseLength))
            return false;
    }
    return !boundCrossings || PilesHoldNoMoreCrossings(stopper);
}

bool TMergeProblem::PilesHoldNoMoreCrossings(TSatStopper& stopper)
{
    // Of stock cards laid one after another, each still to play when the next
    // is laid and played before it, no two can share a pile: a stack gives up
    // its upper card first. So such a run is no longer than there are piles.
    // The pile rule implies it; posed as a rule of its own it spares a proof
    // of a loss from deriving it anew for each run.
    // With four piles a run of five is rare, and the rule's clauses made wins
    // slower: of the first 12 N = 25 deals with `--time-limit 10`, it left 2
    // undecided that were won without it.
    if (Piles != 3)
        return true;
    std::vector<int> laid;  // the stock cards that may be laid on a pile, in their order
    for (int c = 0; c < static_cast<int>(Cards.size()); ++c)
        if (Cards[U(c)].Turn >= 0 && Cards[U(c)].Turn < Stock - 1)
            laid.push_back(c);
    const int n = static_cast<int>(laid.size());
    const int end = Stock - 1;  // past the last turn at which a card is laid
    // "The i-th laid card is played before the j-th", i < j, from the slots
    // they fill; true whenever the slots say so.
    std::vector<std::vector<int>> sooner(U(n), std::vector<int>(U(n), 0));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < j; ++i) {
            const int x = laid[U(i)], y = laid[U(j)];
            const int literal = sooner[U(i)][U(j)] = New();
            for (int sx : SlotsOf[Cards[U(x)].Value])
                for (int sy : SlotsOf[Cards[U(y)].Value])
                    if (sx != sy)
                        Add({-Takes[U(x)][U(sx)], -Takes[U(y)][U(sy)], -Before(sx, sy), literal});
        }
    // run[k][j][r]: a run of k + 2 such cards ends with the j-th laid, and all
    // of them are still to play after interval r (r from its turn on).
    std::vector<std::vector<std::vector<int>>> run(U(Piles - 1), std::vector<std::vector<int>>(U(n)));
    for (auto& length : run)
        for (int j = 0; j < n; ++j) {
            length[U(j)].assign(U(end), 0);
            for (int r = Cards[U(laid[U(j)])].Turn; r < end; ++r)
                length[U(j)][U(r)] = New();
        }
    for (int j = 0; j < n; ++j) {
        if (stopper.Posing(Solver, MergeClauseLength))
            return false;
        for (int i = 0; i < j; ++i) {
            const int first = sooner[U(i)][U(j)];
            for (int r = Cards[U(laid[U(j)])].Turn; r < end; ++r) {
                Add({-Waiting(laid[U(i)], r), -first, run[0][U(j)][U(r)]});
                for (std::size_t k = 1; k < run.size(); ++k)
                    Add({-run[k - 1][U(i)][U(r)], -first, run[k][U(j)][U(r)]});
            }
        }
        // A run as long as there are piles, all still there as the j-th is
        // laid, and the j-th played after them: one card too many.
        const int turn = Cards[U(laid[U(j)])].Turn;
        for (int i = 0; i < j; ++i)
            Add({-run.back()[U(i)][U(turn)], -sooner[U(i)][U(j)]});
    }
    return true;
}

bool TMergeProblem::Decode(const TGame& game, RuleType ruleType, std::vector<TMove>& moves)
{
    const int count = static_cast<int>(Cards.size());
    const int slots = static_cast<int>(Slots.size());
    struct TEvent {
        int Interval;
        int Place;  // -1: the turn that starts the interval, before its plays
        int Card;
    };
    std::vector<int> cardOf(Slots.size(), -1), pileOf(Cards.size(), 0);
    for (int c = 0; c < count; ++c) {
        for (int s = 0; s < slots; ++s)
            if (Takes[U(c)][U(s)] != 0 && Holds(Takes[U(c)][U(s)]))
                cardOf[U(s)] = c;
        for (int d = 1; d <= Piles; ++d)
            if (Holds(On[U(c)][U(d)]))
                pileOf[U(c)] = d;
    }
    std::vector<TEvent> events;
    for (int s = 0; s < slots; ++s) {
        if (cardOf[U(s)] < 0)
            return false;
        // Its place in the whole merge: its own chain's slots below it, and
        // every other chain's that fill before it.
        int place = Slots[U(s)].Index;
        for (int t = 0; t < slots; ++t)
            if (Slots[U(t)].Foundation != Slots[U(s)].Foundation && Holds(Before(t, s)))
                ++place;
        events.push_back({IntervalOf(s), place, s});
    }
    for (int c = 0; c < count; ++c)
        if (Cards[U(c)].Turn > 0)
            events.push_back({Cards[U(c)].Turn, -1, -1 - c});
    std::sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
        return a.Interval != b.Interval ? a.Interval < b.Interval : a.Place < b.Place;
    });
    int shown = Stock > 0 ? 0 : -1;  // the card showing on the stock, if not yet played
    for (const TEvent& event : events) {
        if (event.Card < 0) {
            if (shown >= 0) {
                if (pileOf[U(shown)] == 0)
                    return false;
                moves.push_back(TMove::StockToDiscard(pileOf[U(shown)]));
            }
            shown = -1 - event.Card;
            continue;
        }
        const int s = event.Card;
        const int c = cardOf[U(s)];
        const int f = Slots[U(s)].Foundation;
        if (c == shown) {
            moves.push_back(TMove::StockToFoundation(f));
            shown = -1;
        } else {
            if (pileOf[U(c)] == 0)
                return false;
            moves.push_back(TMove::DiscardToFoundation(pileOf[U(c)], f));
        }
    }
    return LineWins(game, ruleType, moves);
}

}  // namespace

TSolveResult TMergeSearch::Solve(const TGame& game, RuleType ruleType, const TSatLimits& limits,
                                 std::vector<TMove>& moves)
{
    // The eager rule as in the event-order problem: for wins only.
    return SolveExactProblem<TMergeProblem>(game, ruleType, limits, MergeClauseLength, Kept, Learnt, moves);
}
