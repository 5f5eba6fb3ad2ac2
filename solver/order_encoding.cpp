// SPDX-License-Identifier: GPL-3.0-or-later
// Every card has the event of its play to a foundation, and every stock card
// the event of leaving the stock (the next card then shows). Stock cards leave
// in their order, so where a play falls among those is an integer, its
// interval, in order encoding; plays are ordered among themselves by one
// variable for each pair, made a total order by transitivity. A card goes
// straight from the stock to its foundation, in its own interval, or onto one
// pile and to its foundation in a later one. Each card fills one slot of its
// value, and a foundation's slots fill in order. A pile is a stack: if a card
// is still on a pile when a later one is laid on it, the later one goes first.
// Each rule is a few short clauses on pair variables, so the problem grows with
// the cube of the cards in its transitivity alone, and has no horizon.
#include "order_encoding.h"

#include "sat_support.h"

#include <algorithm>
#include <array>

namespace {

// Most clauses are of the order's transitivity and its agreement with the
// intervals, three literals each.
constexpr double OrderClauseLength = 3;

struct TEventCard {
    TByte Value;
    int Turn;  // stock cards: 0 for the top card; pile cards: -1
    int Pile;  // pile cards: their pile
    int Height;
};

class TOrderProblem {
public:
    TOrderProblem(const TGame& game, RuleType ruleType, CaDiCaL::Solver& solver);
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
    bool CrowdedPiles(TSatStopper& stopper);

    CaDiCaL::Solver& Solver;
    int Vars = 0;
    int True = 0;
    int Stock = 0;
    int Piles = 0;
    std::vector<TEventCard> Cards;
    struct TSlot {
        int Foundation;
        int Position;
        int Value;
    };
    std::vector<TSlot> Slots;
    std::array<std::vector<int>, 5> Chain;  // each foundation's empty slots, in order
    std::vector<std::vector<int>> SlotsOf, CardsOf;  // of each value
    std::array<int, 5> PileCount{};
    // Interval of each card's play: First[c] is "at most Low[c]".
    std::vector<int> Low, First;
    std::vector<std::vector<int>> Order;  // Order[a][b], a < b: a is played before b
    std::vector<std::vector<int>> Takes;  // Takes[c][s]: card c fills slot s
    std::vector<std::array<int, 5>> On;   // On[c][d]: card c lies on pile d at some time
    std::vector<int> Direct;              // a stock card goes straight to its foundation

    int Intervals() const { return std::max(Stock, 1); }
    int New() { return ++Vars; }
    // The literal "card c is played in interval r or sooner".
    int AtMost(int c, int r) const
    {
        if (r < Low[static_cast<std::size_t>(c)])
            return -True;
        if (r >= Intervals() - 1)
            return True;
        return First[static_cast<std::size_t>(c)] + r - Low[static_cast<std::size_t>(c)];
    }
    int Before(int a, int b) const
    {
        return a < b ? Order[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]
                     : -Order[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)];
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
    int IntervalOf(int c) const
    {
        for (int r = Low[static_cast<std::size_t>(c)]; r + 1 < Intervals(); ++r)
            if (Holds(AtMost(c, r)))
                return r;
        return Intervals() - 1;
    }
};

TOrderProblem::TOrderProblem(const TGame& game, RuleType ruleType, CaDiCaL::Solver& solver) : Solver(solver)
{
    const int n = game.MaxNumber;
    Piles = PilesInPlay(ruleType);
    Stock = game.Stock.Count;
    for (int i = 0; i < Stock; ++i)
        Cards.push_back({game.Stock.Cards[Stock - i], i, 0, 0});
    for (int d = 1; d <= Piles; ++d) {
        PileCount[static_cast<std::size_t>(d)] = game.DiscardPiles[d].Count;
        for (int h = 1; h <= game.DiscardPiles[d].Count; ++h)
            Cards.push_back({game.DiscardPiles[d].Cards[h], -1, d, h});
    }
    SlotsOf.resize(static_cast<std::size_t>(n));
    CardsOf.resize(static_cast<std::size_t>(n));
    for (int f = 1; f <= 4; ++f)
        for (int j = game.Foundations[f].Count + 1; j <= n; ++j) {
            Chain[static_cast<std::size_t>(f)].push_back(static_cast<int>(Slots.size()));
            SlotsOf[FoundationSlotValue(f, j, n)].push_back(static_cast<int>(Slots.size()));
            Slots.push_back({f, j, FoundationSlotValue(f, j, n)});
        }
    for (std::size_t c = 0; c < Cards.size(); ++c)
        CardsOf[Cards[c].Value].push_back(static_cast<int>(c));
}

bool TOrderProblem::Impossible() const
{
    for (std::size_t v = 0; v < CardsOf.size(); ++v)
        if (CardsOf[v].size() != SlotsOf[v].size())
            return true;
    return false;
}

bool TOrderProblem::Encode(TSatStopper& stopper, bool eager, bool boundCrossings)
{
    const int count = static_cast<int>(Cards.size());
    const auto index = [](int k) { return static_cast<std::size_t>(k); };
    True = New();
    Add({True});

    Low.resize(Cards.size());
    First.resize(Cards.size());
    for (int c = 0; c < count; ++c) {
        Low[index(c)] = std::max(Cards[index(c)].Turn, 0);
        const int size = std::max(Intervals() - 1 - Low[index(c)], 0);
        First[index(c)] = Vars + 1;
        Vars += size;
        for (int r = Low[index(c)]; r + 2 < Intervals(); ++r)
            Add({-AtMost(c, r), AtMost(c, r + 1)});
    }
    Order.assign(Cards.size(), std::vector<int>(Cards.size(), 0));
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            Order[index(a)][index(b)] = New();

    // A stock card goes straight to its foundation while it shows, or onto one
    // pile and to its foundation later. The last one stays on the stock:
    // a pile gains it nothing.
    On.resize(Cards.size());
    Direct.assign(Cards.size(), -True);
    for (int c = 0; c < count; ++c) {
        const TEventCard& card = Cards[index(c)];
        On[index(c)].fill(-True);
        if (card.Turn < 0) {
            On[index(c)][index(card.Pile)] = True;
            continue;
        }
        if (card.Turn == Stock - 1)
            continue;
        const int direct = Direct[index(c)] = New();
        std::vector<int> where{direct};
        for (int d = 1; d <= Piles; ++d)
            where.push_back(On[index(c)][index(d)] = New());
        ExactlyOne(where);
        Add({-direct, AtMost(c, card.Turn)});
        for (int d = 1; d <= Piles; ++d)
            Add({-On[index(c)][index(d)], -AtMost(c, card.Turn)});
    }
    // Piles now empty are interchangeable: pile d is first used after the one before it.
    {
        std::vector<int> empty;
        for (int d = 1; d <= Piles; ++d)
            if (PileCount[index(d)] == 0)
                empty.push_back(d);
        std::array<int, 5> usedBefore;
        usedBefore.fill(-True);
        for (int c = 0; c < count; ++c) {
            if (Cards[index(c)].Turn < 0 || Cards[index(c)].Turn == Stock - 1)
                continue;
            std::array<int, 5> used = usedBefore;
            for (std::size_t m = 0; m < empty.size(); ++m) {
                const std::size_t d = index(empty[m]);
                used[d] = New();
                Add({-On[index(c)][d], used[d]});
                Add({-usedBefore[d], used[d]});
                Add({-used[d], usedBefore[d], On[index(c)][d]});
                if (m > 0)
                    Add({-On[index(c)][d], usedBefore[index(empty[m - 1])]});
            }
            usedBefore = used;
        }
    }

    // Each card fills one slot of its value: a matching within each value.
    Takes.assign(Cards.size(), std::vector<int>(Slots.size(), 0));
    for (std::size_t v = 0; v < CardsOf.size(); ++v) {
        for (int c : CardsOf[v])
            for (int s : SlotsOf[v])
                Takes[index(c)][index(s)] = New();
        for (int c : CardsOf[v]) {
            std::vector<int> choice;
            for (int s : SlotsOf[v])
                choice.push_back(Takes[index(c)][index(s)]);
            ExactlyOne(choice);
        }
        for (int s : SlotsOf[v]) {
            std::vector<int> choice;
            for (int c : CardsOf[v])
                choice.push_back(Takes[index(c)][index(s)]);
            ExactlyOne(choice);
        }
    }
    // A foundation's slots fill in order; the order's transitivity carries
    // this from each slot to the next to all of them.
    for (const auto& chain : Chain)
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            const int s = chain[k], t = chain[k + 1];
            for (int a : CardsOf[index(Slots[index(s)].Value)])
                for (int b : CardsOf[index(Slots[index(t)].Value)])
                    Add({-Takes[index(a)][index(s)], -Takes[index(b)][index(t)], Before(a, b)});
        }
    // A stock card goes onto a pile only if its slot cannot take it while it
    // shows: else playing it at once wins as well, as no other card fills
    // that slot meanwhile and a pile only gains from holding one card fewer.
    if (eager)
        for (const auto& chain : Chain)
            for (std::size_t k = 0; k < chain.size(); ++k) {
                const int s = chain[k];
                for (int c : CardsOf[index(Slots[index(s)].Value)]) {
                    const int turn = Cards[index(c)].Turn;
                    if (turn < 0 || turn == Stock - 1)
                        continue;
                    const int direct = Direct[index(c)];
                    if (k == 0) {
                        Add({-Takes[index(c)][index(s)], direct});
                        continue;
                    }
                    const int p = chain[k - 1];
                    for (int b : CardsOf[index(Slots[index(p)].Value)])
                        Add({-Takes[index(c)][index(s)], -Takes[index(b)][index(p)], -AtMost(b, turn), direct});
                }
            }
    if (stopper.Posing(Solver, OrderClauseLength))
        return false;

    // Cards on a pile now leave it from the top down.
    for (int x = 0; x < count; ++x)
        for (int y = 0; y < count; ++y)
            if (Cards[index(x)].Turn < 0 && Cards[index(y)].Turn < 0 && Cards[index(x)].Pile == Cards[index(y)].Pile &&
                Cards[index(x)].Height < Cards[index(y)].Height)
                Add({Before(y, x)});
    // Of two cards on one pile, x laid before y: if x is still there when y
    // is laid on it, as y's successor shows, y goes first.
    for (int y = 0; y < count; ++y) {
        const int turn = Cards[index(y)].Turn;
        if (turn < 0 || turn == Stock - 1)
            continue;
        for (int x = 0; x < count; ++x) {
            if (x == y || (Cards[index(x)].Turn >= 0 && Cards[index(x)].Turn >= turn))
                continue;
            const int stillThere = -AtMost(x, turn);
            for (int d = 1; d <= Piles; ++d)
                Add({-On[index(x)][index(d)], -On[index(y)][index(d)], -stillThere, Before(y, x)});
        }
    }

    if (boundCrossings && !CrowdedPiles(stopper))
        return false;

    // The order of plays agrees with their intervals, and is a total order.
    for (int a = 0; a < count; ++a) {
        if (stopper.Posing(Solver, OrderClauseLength))
            return false;
        for (int b = a + 1; b < count; ++b) {
            const int ab = Before(a, b);
            for (int r = Low[index(b)]; r + 1 < Intervals(); ++r)
                Add({-ab, -AtMost(b, r), AtMost(a, r)});
            for (int r = Low[index(a)]; r + 1 < Intervals(); ++r)
                Add({ab, -AtMost(a, r), AtMost(b, r)});
            for (int c = b + 1; c < count; ++c) {
                const int bc = Before(b, c), ac = Before(a, c);
                Add({-ab, -bc, ac});
                Add({ab, bc, -ac});
            }
        }
    }
    return true;
}

bool TOrderProblem::CrowdedPiles(TSatStopper& stopper)
{
    // Stock cards all on piles when the last of them is laid, and to be played
    // in the order they were laid, cross pairwise: each needs a pile of its
    // own. The pile rule implies it, but a proof of a loss would find it again
    // pile by pile, for each set of such cards (the N = 17 Chojin deal 741: 46,185
    // conflicts with this rule, 250,720 without). crossing[k][j][t]: k + 2 such
    // cards, the last the j-th laid, all still on piles after interval t, from
    // its turn on.
    // With four piles a run of five is rare, and the rule's clauses made wins
    // slower: of the first 12 N = 25 deals with `--time-limit 10`, it left 2
    // undecided that were won without it.
    if (Piles != 3)
        return true;
    const auto index = [](int k) { return static_cast<std::size_t>(k); };
    std::vector<int> laid;  // the stock cards that may go onto a pile, in their order
    for (int c = 0; c < static_cast<int>(Cards.size()); ++c)
        if (Cards[index(c)].Turn >= 0 && Cards[index(c)].Turn < Stock - 1)
            laid.push_back(c);
    const int count = static_cast<int>(laid.size());
    const int last = Stock - 1;  // no card is laid after the last turn
    std::vector<std::vector<std::vector<int>>> crossing(index(Piles - 1), std::vector<std::vector<int>>(laid.size()));
    for (auto& level : crossing)
        for (int j = 0; j < count; ++j) {
            level[index(j)].assign(index(last), 0);
            for (int t = Cards[index(laid[index(j)])].Turn; t < last; ++t)
                level[index(j)][index(t)] = New();
        }
    for (int j = 0; j < count; ++j) {
        if (stopper.Posing(Solver, OrderClauseLength))
            return false;
        const int y = laid[index(j)];
        for (int i = 0; i < j; ++i) {
            const int x = laid[index(i)];
            const int first = Before(x, y);
            for (int t = Cards[index(y)].Turn; t < last; ++t) {
                Add({AtMost(x, t), -first, crossing[0][index(j)][index(t)]});
                for (std::size_t k = 1; k < crossing.size(); ++k)
                    Add({-crossing[k - 1][index(i)][index(t)], -first, crossing[k][index(j)][index(t)]});
            }
        }
        // One more than there are piles, when y is laid.
        const int t = Cards[index(y)].Turn;
        for (int i = 0; i < j; ++i)
            Add({-crossing.back()[index(i)][index(t)], -Before(laid[index(i)], y)});
    }
    return true;
}

bool TOrderProblem::Decode(const TGame& game, RuleType ruleType, std::vector<TMove>& moves)
{
    const int count = static_cast<int>(Cards.size());
    const auto index = [](int k) { return static_cast<std::size_t>(k); };
    struct TEvent {
        int Interval;
        int Place;  // -1: the turn that starts the interval, before its plays
        int Card;
    };
    std::vector<int> interval(Cards.size()), slotOf(Cards.size(), -1), pileOf(Cards.size(), 0);
    for (int c = 0; c < count; ++c) {
        interval[index(c)] = IntervalOf(c);
        for (std::size_t s = 0; s < Slots.size(); ++s)
            if (Takes[index(c)][s] != 0 && Holds(Takes[index(c)][s]))
                slotOf[index(c)] = static_cast<int>(s);
        for (int d = 1; d <= Piles; ++d)
            if (Holds(On[index(c)][index(d)]))
                pileOf[index(c)] = d;
    }
    std::vector<TEvent> events;
    for (int c = 0; c < count; ++c) {
        int place = 0;
        for (int b = 0; b < count; ++b)
            if (b != c && interval[index(b)] == interval[index(c)] && Holds(Before(b, c)))
                ++place;
        events.push_back({interval[index(c)], place, c});
        if (Cards[index(c)].Turn > 0)
            events.push_back({Cards[index(c)].Turn, -1, -1 - c});
    }
    std::sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
        return a.Interval != b.Interval ? a.Interval < b.Interval : a.Place < b.Place;
    });
    int shown = Stock > 0 ? 0 : -1;  // the card showing on the stock, if not yet played
    for (const TEvent& event : events) {
        if (event.Card < 0) {
            if (shown >= 0) {
                if (pileOf[index(shown)] == 0)
                    return false;
                moves.push_back(TMove::StockToDiscard(pileOf[index(shown)]));
            }
            shown = -1 - event.Card;
            continue;
        }
        const int c = event.Card;
        if (slotOf[index(c)] < 0)
            return false;
        const int f = Slots[index(slotOf[index(c)])].Foundation;
        if (c == shown) {
            moves.push_back(TMove::StockToFoundation(f));
            shown = -1;
        } else {
            if (pileOf[index(c)] == 0)
                return false;
            moves.push_back(TMove::DiscardToFoundation(pileOf[index(c)], f));
        }
    }
    return LineWins(game, ruleType, moves);
}

}  // namespace

TSolveResult TOrderSearch::Solve(const TGame& game, RuleType ruleType, const TSatLimits& limits,
                                 std::vector<TMove>& moves)
{
    // The eager rule helps the search for a win and hinders the proof of a
    // loss: under the settings for satisfiable problems the 100 slowest N = 13
    // Chojin deals took 18% fewer conflicts with it, under CaDiCaL's own 11%
    // more, and four hard N = 17 and 19 deals from 1.1 to 3.7 times as many.
    return SolveExactProblem<TOrderProblem>(game, ruleType, limits, OrderClauseLength, Kept, Learnt, moves);
}
