// SPDX-License-Identifier: GPL-3.0-or-later
// The rest of a game as a satisfiability problem. Every play of a card to its
// foundation slot gets a time in two parts, compared in order: its interval,
// the index of the stock card showing when it is made (the last one's interval
// runs to the end of the game), and its place among all the plays. Which slot
// each card fills and which pile each stock card is laid on are free, and the
// rules become orderings between times:
//   - a foundation's slots fill in their order;
//   - a stock card is played in its own interval, or laid on a pile as the next
//     card shows and played in a later interval;
//   - of two cards on one pile, the upper goes first if the lower is still
//     there when the upper is laid on it.
// A line of play gives times that meet all of these (each play's interval and
// its index in the line), and times that meet them give a line of play (moves
// in time order), so the problem is satisfiable exactly when the position can
// be won. Both parts are integers in order encoding ("x <= r" a variable for
// each r). Laying a card happens only between intervals, so whether a card is
// still on its pile when another is laid on it is one literal of its interval,
// not a comparison; most of the problem's clauses come from that rule, and
// this keeps them few and short.
// The problem's events, its clauses and the decoding of a model read the same
// tables of one unnamed namespace, so they stay in one file of some 500 lines.
#include "sat_search.h"

#include "sat_support.h"

#include <algorithm>
#include <array>
#include <optional>


namespace {

// Most clauses are of the orderings, of three literals or four.
constexpr double TimesClauseLength = 3.5;

class TClauses {
public:
    CaDiCaL::Solver& Solver;
    int True = 0;

    explicit TClauses(CaDiCaL::Solver& solver) : Solver(solver) { True = New(), Add({True}); }
    int New() { return ++Vars; }
    // The first of `count` fresh variables, numbered one after another.
    int NewBlock(int count)
    {
        const int first = Vars + 1;
        Vars += count;
        return first;
    }
    void Add(std::initializer_list<int> literals)
    {
        for (int literal : literals)
            Solver.add(literal);
        Solver.add(0);
    }
    void Add(const std::vector<int>& literals)
    {
        for (int literal : literals)
            Solver.add(literal);
        Solver.add(0);
    }
    void ExactlyOne(const std::vector<int>& literals)
    {
        Add(literals);
        for (std::size_t a = 0; a < literals.size(); ++a)
            for (std::size_t b = a + 1; b < literals.size(); ++b)
                Add({-literals[a], -literals[b]});
    }
    bool Holds(int literal) { return literal == True || (literal != -True && Solver.val(literal) > 0); }

private:
    int Vars = 0;
};

// An integer 0..Size-1 in order encoding: AtMost(r) is the literal "x <= r".
struct TRank {
    int First = 0;  // the variable of "x <= 0"
    int Size = 0;
    int True = 0;
    int AtMost(int r) const
    {
        if (r < 0)
            return -True;
        if (r >= Size - 1)
            return True;
        return First + r;
    }
};

// When a play happens: its interval, then its place among the plays.
struct TTime {
    TRank Interval;
    TRank Place;
};

class TEncoder {
public:
    TClauses& C;
    explicit TEncoder(TClauses& clauses) : C(clauses) {}

    TRank Rank(int size)
    {
        TRank x{C.NewBlock(size - 1), size, C.True};
        for (int r = 0; r + 2 < size; ++r)
            C.Add({-x.AtMost(r), x.AtMost(r + 1)});
        return x;
    }
    // If `when` holds (0: always), x < y: for each r, y <= r forces x <= r - 1.
    void Before(int when, const TRank& x, const TRank& y) { Compare(when, x, y, 1, 0); }
    // If `when` holds, x <= y; `from`: a bound that y reaches whenever `when` holds.
    void NotAfter(int when, const TRank& x, const TRank& y, int from = 0) { Compare(when, x, y, 0, from); }
    // If `when` holds, time a comes before time b; `from`: a bound that b's
    // interval reaches whenever `when` holds, below which nothing need be said.
    void Before(int when, const TTime& a, const TTime& b, int from = 0)
    {
        NotAfter(when, a.Interval, b.Interval, from);
        // In the same interval, the places decide.
        const int same = C.New();
        for (int t = from; t < b.Interval.Size; ++t)
            Add({-when, a.Interval.AtMost(t - 1), -b.Interval.AtMost(t), same});
        Before(same, a.Place, b.Place);
    }
    // If `when` holds, a and b are the same time.
    void Same(int when, const TTime& a, const TTime& b)
    {
        NotAfter(when, a.Interval, b.Interval);
        NotAfter(when, b.Interval, a.Interval);
        NotAfter(when, a.Place, b.Place);
        NotAfter(when, b.Place, a.Place);
    }
    // A clause in which literals known to hold or fail are simplified away;
    // 0 stands for "always" and drops out.
    void Add(std::initializer_list<int> literals)
    {
        bool holds = false;
        for (int literal : literals)
            holds = holds || literal == C.True;
        if (holds)
            return;
        for (int literal : literals)
            if (literal != 0 && literal != -C.True)
                C.Solver.add(literal);
        C.Solver.add(0);
    }
    int Value(const TRank& x)
    {
        for (int r = 0; r + 1 < x.Size; ++r)
            if (C.Solver.val(x.AtMost(r)) > 0)
                return r;
        return x.Size - 1;
    }

private:
    // Most of a problem's clauses come from here, so they go straight to the solver.
    void Compare(int when, const TRank& x, const TRank& y, int gap, int from)
    {
        for (int r = from; r < y.Size; ++r) {
            const int ySmall = y.AtMost(r), xSmall = x.AtMost(r - gap);
            if (xSmall == C.True)
                continue;
            if (when != 0)
                C.Solver.add(-when);
            if (ySmall != C.True)
                C.Solver.add(-ySmall);
            if (xSmall != -C.True)
                C.Solver.add(xSmall);
            C.Solver.add(0);
        }
    }
};

struct TCard {
    TByte Value;
    int Turn;  // stock cards: 0 for the top card, which shows now; pile cards: -1
    int Pile;  // pile cards: their pile
    int Height;
};

struct TSlot {
    int Foundation;
    int Position;
};

// The events of the rest of a game and, once encoded, the variables that
// decoding reads.
struct TProblem {
    int Stock = 0;  // cards in the stock
    int Piles = 0;
    std::array<int, 5> Filled{};     // foundation counts now
    std::array<int, 5> PileCount{};  // discard pile counts now
    std::vector<TCard> Cards;     // the stock's from its top down, then the piles'
    std::vector<TSlot> Slots;
    std::array<std::vector<int>, 5> Chain;  // each foundation's empty slots, in order
    std::vector<std::vector<int>> SlotsOf, CardsOf;  // of each value
    std::vector<TTime> Play, Fill;        // of each card, of each slot
    std::vector<std::vector<int>> Takes;  // Takes[c][s]: card c fills slot s
    std::vector<std::array<int, 5>> On;   // On[c][d]: card c lies on pile d at some time
    int Intervals() const { return std::max(Stock, 1); }
};

TProblem Events(const TGame& game, RuleType ruleType)
{
    TProblem problem;
    const int n = game.MaxNumber;
    problem.Piles = PilesInPlay(ruleType);
    problem.Stock = game.Stock.Count;
    for (int i = 0; i < problem.Stock; ++i)
        problem.Cards.push_back({game.Stock.Cards[problem.Stock - i], i, 0, 0});
    for (int d = 1; d <= problem.Piles; ++d) {
        problem.PileCount[d] = game.DiscardPiles[d].Count;
        for (int h = 1; h <= game.DiscardPiles[d].Count; ++h)
            problem.Cards.push_back({game.DiscardPiles[d].Cards[h], -1, d, h});
    }
    problem.SlotsOf.resize(static_cast<std::size_t>(n));
    problem.CardsOf.resize(static_cast<std::size_t>(n));
    for (int f = 1; f <= 4; ++f) {
        problem.Filled[f] = game.Foundations[f].Count;
        for (int j = game.Foundations[f].Count + 1; j <= n; ++j) {
            const int slot = static_cast<int>(problem.Slots.size());
            problem.Chain[f].push_back(slot);
            problem.SlotsOf[FoundationSlotValue(f, j, n)].push_back(slot);
            problem.Slots.push_back({f, j});
        }
    }
    for (std::size_t c = 0; c < problem.Cards.size(); ++c)
        problem.CardsOf[problem.Cards[c].Value].push_back(static_cast<int>(c));
    return problem;
}

// Poses the problem to the solver, with `places` places for the plays of each
// interval; false when told to stop first.
bool Encode(TProblem& problem, TClauses& clauses, TSatStopper& stopper, int places)
{
    TEncoder encode(clauses);
    const int stock = problem.Stock;
    const std::vector<TCard>& cards = problem.Cards;
    const int count = static_cast<int>(cards.size());
    auto& play = problem.Play;
    auto& fill = problem.Fill;
    const auto time = [&] { return TTime{encode.Rank(problem.Intervals()), encode.Rank(places)}; };
    for (int c = 0; c < count; ++c)
        play.push_back(time());
    for (std::size_t s = 0; s < problem.Slots.size(); ++s)
        fill.push_back(time());
    for (int f = 1; f <= 4; ++f)
        for (std::size_t k = 0; k + 1 < problem.Chain[f].size(); ++k)
            encode.Before(0, fill[problem.Chain[f][k]], fill[problem.Chain[f][k + 1]]);

    // Each card fills one slot of its value: a matching within each value.
    auto& takes = problem.Takes;
    takes.assign(cards.size(), std::vector<int>(problem.Slots.size(), 0));
    for (std::size_t v = 0; v < problem.CardsOf.size(); ++v) {
        if (stopper.Posing(clauses.Solver, TimesClauseLength))
            return false;
        const auto& ofCards = problem.CardsOf[v];
        const auto& ofSlots = problem.SlotsOf[v];
        for (int c : ofCards)
            for (int s : ofSlots)
                takes[c][s] = clauses.New();
        for (int c : ofCards) {
            std::vector<int> choice;
            for (int s : ofSlots)
                choice.push_back(takes[c][s]);
            clauses.ExactlyOne(choice);
        }
        for (int s : ofSlots) {
            std::vector<int> choice;
            for (int c : ofCards)
                choice.push_back(takes[c][s]);
            clauses.ExactlyOne(choice);
        }
        for (int c : ofCards)
            for (int s : ofSlots)
                encode.Same(takes[c][s], play[c], fill[s]);
    }

    // A stock card laid on a pile stays past its interval (one played sooner
    // may as well go from the stock), and the last stock card stays on the
    // stock (a pile gains it nothing).
    auto& on = problem.On;
    on.resize(cards.size());
    for (int c = 0; c < count; ++c) {
        const TCard& card = cards[c];
        on[c].fill(-clauses.True);
        if (card.Turn < 0) {
            on[c][card.Pile] = clauses.True;
            continue;
        }
        const TRank& interval = play[c].Interval;
        encode.Add({-interval.AtMost(card.Turn - 1)});
        if (card.Turn == stock - 1)
            continue;
        const int direct = clauses.New();
        std::vector<int> where{direct};
        for (int d = 1; d <= problem.Piles; ++d)
            where.push_back(on[c][d] = clauses.New());
        clauses.ExactlyOne(where);
        encode.Add({-direct, interval.AtMost(card.Turn)});
        for (int d = 1; d <= problem.Piles; ++d)
            encode.Add({-on[c][d], -interval.AtMost(card.Turn)});
    }
    // Piles now empty are interchangeable: pile d is first used after the one before it.
    {
        std::vector<int> empty;
        for (int d = 1; d <= problem.Piles; ++d)
            if (problem.PileCount[d] == 0)
                empty.push_back(d);
        std::array<int, 5> usedBefore;
        usedBefore.fill(-clauses.True);
        for (int c = 0; c < count; ++c) {
            if (cards[c].Turn < 0 || cards[c].Turn == stock - 1)
                continue;
            std::array<int, 5> used = usedBefore;
            for (std::size_t m = 0; m < empty.size(); ++m) {
                const int d = empty[m];
                used[d] = clauses.New();
                clauses.Add({-on[c][d], used[d]});
                clauses.Add({-usedBefore[d], used[d]});
                clauses.Add({-used[d], usedBefore[d], on[c][d]});
                if (m > 0)
                    clauses.Add({-on[c][d], usedBefore[empty[m - 1]]});
            }
            usedBefore = used;
        }
    }
    // Two cards on one pile, x laid before y: if x is still there when y is
    // laid on, as y's successor shows, y goes first. "Still there" is x's
    // interval coming after y's, one literal.
    for (int x = 0; x < count; ++x) {
        if (stopper.Posing(clauses.Solver, TimesClauseLength))
            return false;
        for (int y = 0; y < count; ++y) {
            const TCard &lower = cards[x], &upper = cards[y];
            if (upper.Turn == stock - 1 && upper.Turn >= 0)
                continue;
            const bool bothOld = lower.Turn < 0 && upper.Turn < 0;
            if (bothOld) {
                if (lower.Pile == upper.Pile && lower.Height < upper.Height)
                    encode.Before(0, play[y], play[x]);
                continue;
            }
            if (upper.Turn < 0 || (lower.Turn >= 0 && lower.Turn >= upper.Turn))
                continue;
            const int laid = upper.Turn + 1;  // the interval from which y lies on its pile
            const int stillThere = -play[x].Interval.AtMost(laid - 1);
            // covered: x lies under y; it implies that x is still there, so
            // the ordering need only hold from y's laying on.
            const int covered = clauses.New();
            clauses.Add({-covered, stillThere});
            for (int d = 1; d <= problem.Piles; ++d) {
                if (on[x][d] == -clauses.True)
                    continue;
                encode.Add({on[x][d] == clauses.True ? 0 : -on[x][d], -on[y][d], -stillThere, covered});
            }
            encode.Before(covered, play[y], play[x], laid);
        }
    }
    return true;
}

// The moves of the solver's solution in time order; at equal times no ordering
// binds, so any order is a line of play. Each move is checked against the rules
// as it is made: Unknown if one breaks them, which the times forbid.
TSolveResult Decode(const TProblem& problem, TClauses& clauses, std::vector<TMove>& moves)
{
    TEncoder encode(clauses);
    const std::vector<TCard>& cards = problem.Cards;
    const int count = static_cast<int>(cards.size());
    struct TEvent {
        int Interval;
        int Place;  // -1: the turn that starts the interval, before its plays
        int Card;
        bool IsTurn;
    };
    std::vector<TEvent> events;
    std::vector<int> slotOf(cards.size(), -1), pileOf(cards.size(), 0);
    for (int c = 0; c < count; ++c) {
        events.push_back({encode.Value(problem.Play[c].Interval), encode.Value(problem.Play[c].Place), c, false});
        if (cards[c].Turn > 0)
            events.push_back({cards[c].Turn, -1, c, true});
        for (std::size_t s = 0; s < problem.Slots.size(); ++s)
            if (problem.Takes[c][s] != 0 && clauses.Holds(problem.Takes[c][s]))
                slotOf[c] = static_cast<int>(s);
        for (int d = 1; d <= problem.Piles; ++d)
            if (clauses.Holds(problem.On[c][d]))
                pileOf[c] = d;
    }
    std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
        return a.Interval != b.Interval ? a.Interval < b.Interval : a.Place < b.Place;
    });
    std::array<std::vector<int>, 5> pile;
    for (int c = 0; c < count; ++c)
        if (cards[c].Turn < 0)
            pile[cards[c].Pile].push_back(c);  // bottom first, as listed
    std::array<int, 5> filled = problem.Filled;
    int shown = problem.Stock > 0 ? 0 : -1;  // the card on top of the stock
    for (const TEvent& event : events) {
        if (event.IsTurn) {
            const int c = shown;
            if (c >= 0) {
                if (pileOf[c] == 0)
                    return TSolveResult::Unknown;
                moves.push_back(TMove::StockToDiscard(pileOf[c]));
                pile[pileOf[c]].push_back(c);
            }
            shown = event.Card;
            continue;
        }
        const int c = event.Card;
        if (slotOf[c] < 0)
            return TSolveResult::Unknown;
        const TSlot& slot = problem.Slots[slotOf[c]];
        if (filled[slot.Foundation] + 1 != slot.Position)
            return TSolveResult::Unknown;
        filled[slot.Foundation] = slot.Position;
        if (c == shown) {
            moves.push_back(TMove::StockToFoundation(slot.Foundation));
            shown = -1;
        } else {
            const int d = pileOf[c];
            if (d == 0 || pile[d].empty() || pile[d].back() != c)
                return TSolveResult::Unknown;
            pile[d].pop_back();
            moves.push_back(TMove::DiscardToFoundation(d, slot.Foundation));
        }
    }
    return TSolveResult::Won;
}

}  // namespace

TSatSearch::TSatSearch() = default;
TSatSearch::~TSatSearch() = default;

void TSatSearch::Release()
{
    Kept.reset();
}

void TSatSearch::GiveUp(bool overMemory)
{
    // Searches side by side share the memory budget: one that has met it frees
    // its problem at once, so that the others can go on within it.
    if (overMemory) {
        Release();
        TrimFreedMemory();
    }
}

TSolveResult TSatSearch::Solve(const TGame& game, RuleType ruleType, const TSatLimits& limits,
                               std::vector<TMove>& moves)
{
    moves.clear();
    Release();
    Learnt = 0;
    if (CardsOutOfPlay(game, ruleType))
        return TSolveResult::Lost;
    TProblem problem = Events(game, ruleType);
    for (std::size_t v = 0; v < problem.CardsOf.size(); ++v)
        if (problem.SlotsOf[v].size() != problem.CardsOf[v].size())
            return TSolveResult::Lost;
    if (problem.Cards.empty())
        return TSolveResult::Won;

    // Places are compared only within an interval, so a line of play needs no
    // more of them than the plays of its busiest interval, far fewer than all
    // the cards on most winning lines: few places make a problem small and
    // quick, and a solution with few is a line of play as any is. Without
    // one, the problem is posed again with a place for every card, which is
    // exact.
    const int cards = static_cast<int>(problem.Cards.size());
    const int quick = std::min(cards, std::max(limits.QuickPlaces, 1));
    TSatStopper stopper(limits);
    std::optional<TClauses> clauses;
    // The solver's answer: 10 satisfiable, 20 unsatisfiable, else undecided.
    const auto pose = [&](int places) {
        clauses.reset();
        Release();
        Kept = std::make_unique<CaDiCaL::Solver>();
        // Inprocessing pays on the way to a proof that there is no solution, not
        // on the way to a solution (docs/solver.md has the figures).
        if (limits.TunedForWins) {
            Kept->configure("sat");
            Kept->set("inprocessing", 0);
        }
        clauses.emplace(*Kept);
        // Encoding takes a while too: it stops as soon as another search has decided.
        if (!Encode(problem, *clauses, stopper, places))
            return 0;
        return SolveWithin(*Kept, stopper, limits, TimesClauseLength, Learnt);
    };
    int answer = pose(quick);
    if (answer == 20 && quick < cards) {
        problem = Events(game, ruleType);
        answer = pose(cards);
    }
    if (answer == 20)
        return TSolveResult::Lost;
    if (answer != 10) {
        GiveUp(stopper.OverMemory);
        return TSolveResult::Unknown;
    }
    const TSolveResult result = Decode(problem, *clauses, moves);
    if (result != TSolveResult::Won)
        moves.clear();
    return result;
}
