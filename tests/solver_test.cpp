// SPDX-License-Identifier: GPL-3.0-or-later
// The exact solver: its answers against a plain search of every legal move, and
// its winning moves replayed through the engine's own operations.
#include "allocation_counter.h"
#include "cross_check.h"
#include "engine_fixture.h"
#include "merge_encoding.h"
#include "order_encoding.h"
#include "sat_search.h"
#include "solver.h"

#include <unordered_set>

namespace {

// Under the sanitizers the search runs many times slower; a quarter of the
// larger samples still reaches every path, and the full samples run in the
// optimised build.
#ifdef SUMWIN_SMALL_SAMPLES
constexpr int SampleDivisor = 4;
#else
constexpr int SampleDivisor = 1;
#endif

// Every legal move, nothing skipped; remembers only positions already found lost.
class TPlainSearch {
public:
    explicit TPlainSearch(RuleType rule) : Rule(rule) {}

    bool Winnable(TGameState state) { return Search(state); }

private:
    RuleType Rule;
    std::unordered_set<std::string> Lost;

    static std::string Key(const TGame& game)
    {
        std::string key;
        for (int f = 1; f <= 4; ++f)
            key += static_cast<char>(game.Foundations[f].Count);
        key += static_cast<char>(game.Stock.Count);
        for (int d = 1; d <= 4; ++d) {
            key += '/';
            for (int k = 1; k <= game.DiscardPiles[d].Count; ++k)
                key += static_cast<char>('a' + game.DiscardPiles[d].Cards[k]);
        }
        return key;
    }

    bool Search(const TGameState& state)
    {
        if (IsWon(state.Game))
            return true;
        const std::string key = Key(state.Game);
        if (Lost.count(key))
            return false;
        for (const TMove move : LegalMoves(state.Game, Rule)) {
            TGameState next = state;
            PlayMove(next, Rule, move);
            if (Search(next))
                return true;
        }
        Lost.insert(key);
        return false;
    }
};

// Plays the solver's moves through the engine; each must be legal, the last must win.
void ExpectMovesWin(TGameState state, const std::vector<TMove>& moves, RuleType rule)
{
    bool won = IsWon(state.Game);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "move " << i + 1);
        ASSERT_FALSE(won) << "moves go on after the win";
        const TMoveOutcome outcome = PlayMove(state, rule, moves[i]);
        ASSERT_NE(outcome, TMoveOutcome::Illegal)
            << "illegal move from " << int(moves[i].Source) << " to " << int(moves[i].Target);
        won = outcome == TMoveOutcome::Won;
    }
    EXPECT_TRUE(won) << "the moves do not win";
}

TGameState Dealt(int n, RegularSort sort, RuleType rule, TRandomSource& random)
{
    TGameState state{};
    SetMaxNumber(state.Game, n);
    NewDeal(state, sort, rule, random);
    return state;
}

// A position reached by random legal play; foundation moves are taken only one
// time in four, so that the discard piles grow untidy and some positions are lost.
void PlayRandomly(TGameState& state, RuleType rule, int moves, TRandomSource& random)
{
    for (int m = 0; m < moves; ++m) {
        const TGame& game = state.Game;
        std::vector<TMove> toFoundation;
        for (const TMove move : LegalMoves(game, rule))
            if (!move.ToDiscard())
                toFoundation.push_back(move);
        if (!toFoundation.empty() && (game.Stock.Count == 0 || random.RandomInt(4) == 0)) {
            const TMove move = toFoundation[static_cast<std::size_t>(random.RandomInt(static_cast<int>(toFoundation.size())))];
            if (PlayMove(state, rule, move) == TMoveOutcome::Won)
                return;
        } else if (game.Stock.Count > 0) {
            MoveStockToDiscard(state, random.RandomInt(PilesInPlay(rule)) + 1);
        } else {
            return;
        }
    }
}

struct TVariant {
    const char* name;
    TSolverOptions options;
};

// All shortcuts on; the table alone; each other shortcut alone beside the table;
// all on with three searches at once.
std::vector<TVariant> Variants()
{
    TSolverOptions none;
    none.UseTable = none.UseForcedMoves = none.UseReachProof = none.UseSymmetry = none.UseMoveOrder = false;
    std::vector<TVariant> variants{{"all", TSolverOptions{}}};
    TSolverOptions table = none;
    table.UseTable = true;
    variants.push_back({"table", table});
    TSolverOptions forced = table, reach = table, symmetry = table, moveOrder = table;
    forced.UseForcedMoves = true;
    reach.UseReachProof = true;
    symmetry.UseSymmetry = true;
    moveOrder.UseMoveOrder = true;
    variants.push_back({"forced moves", forced});
    variants.push_back({"reach proof", reach});
    variants.push_back({"symmetry", symmetry});
    variants.push_back({"move order", moveOrder});
    // Searches side by side under other orderings must not change an answer either.
    TSolverOptions sideBySide;
    sideBySide.Threads = 3;
    variants.push_back({"three threads", sideBySide});
    return variants;
}

struct TAgreementCase {
    int n;
    RuleType rule;
    RegularSort sort;
    int randomMoves;  // from the deal to the position solved
    int positions;
};

// The positions of a case, from its own seed; games that random play won left out.
std::vector<TGameState> AgreementPositions(const TAgreementCase& c)
{
    TStdRandom random(static_cast<std::uint32_t>(c.n * 1000 + c.randomMoves));
    std::vector<TGameState> positions;
    const int count = c.n >= 7 ? c.positions / SampleDivisor : c.positions;
    for (int p = 0; p < count; ++p) {
        TGameState state = Dealt(c.n, c.sort, c.rule, random);
        PlayRandomly(state, c.rule, c.randomMoves, random);
        if (!IsWon(state.Game))
            positions.push_back(state);
    }
    return positions;
}

const TAgreementCase AgreementCases[] = {
    {5, RuleType::Standard, RegularSort::Off, 12, 100}, {5, RuleType::Chojin, RegularSort::Off, 12, 200},
    {5, RuleType::Chojin, RegularSort::On, 12, 200},    {7, RuleType::Standard, RegularSort::Off, 22, 25},
    {7, RuleType::Chojin, RegularSort::Off, 22, 25},    {7, RuleType::Standard, RegularSort::On, 22, 25},
};

std::string CaseName(const testing::TestParamInfo<TAgreementCase>& param)
{
    const TAgreementCase& c = param.param;
    return "N" + std::to_string(c.n) + (c.rule == RuleType::Chojin ? "Chojin" : "Standard") +
           (c.sort == RegularSort::On ? "Regular" : "Shuffled") + "After" + std::to_string(c.randomMoves);
}

class SolverAgreementTest : public testing::TestWithParam<TAgreementCase> {};

TEST_P(SolverAgreementTest, AgreesWithPlainSearchAndItsMovesWin)
{
    const TAgreementCase& c = GetParam();
    const std::vector<TVariant> variants = Variants();
    std::vector<std::unique_ptr<TSolver>> owned;
    for (const TVariant& variant : variants)
        owned.push_back(std::make_unique<TSolver>(variant.options));
    TSatSearch sat;
    TOrderSearch order;
    TMergeSearch merge;
    int won = 0, lost = 0;
    std::vector<std::uint64_t> fired(variants.size(), 0);
    const std::vector<TGameState> positions = AgreementPositions(c);
    for (std::size_t p = 0; p < positions.size(); ++p) {
        const TGameState& state = positions[p];
        const bool winnable = TPlainSearch(c.rule).Winnable(state);
        ++(winnable ? won : lost);
        for (std::size_t v = 0; v < variants.size(); ++v) {
            SCOPED_TRACE(testing::Message() << "position " << p << ", " << variants[v].name << ", stock "
                                            << Faces(state.Game, state.Game.Stock));
            const TSolution solution = owned[v]->Solve(state.Game, c.rule);
            ASSERT_EQ(solution.Result, winnable ? TSolveResult::Won : TSolveResult::Lost);
            if (winnable)
                ExpectMovesWin(state, solution.Moves, c.rule);
            fired[v] += solution.ForcedMoves + solution.ReachProofs + solution.SymmetrySkips + solution.OrderSkips;
        }
        // The satisfiability search on its own, which the solver only calls on hard deals.
        SCOPED_TRACE(testing::Message() << "position " << p << ", satisfiability, stock "
                                        << Faces(state.Game, state.Game.Stock));
        // With room for two plays an interval in its first problem, it also
        // goes on to the exact one on these small games; the problems posed as
        // the order of events and as the slots' merge, under both of the SAT
        // solver's settings.
        enum class TProblem { PlayTimes, EventOrder, SlotMerge };
        const struct {
            const char* what;
            TProblem problem;
            int quickPlaces;
            bool tunedForWins;
        } runs[] = {
            {"16 places first", TProblem::PlayTimes, 16, false},
            {"2 places first", TProblem::PlayTimes, 2, false},
            {"event order", TProblem::EventOrder, TSatLimits{}.QuickPlaces, false},
            {"event order, tuned for wins", TProblem::EventOrder, TSatLimits{}.QuickPlaces, true},
            {"slot merge", TProblem::SlotMerge, TSatLimits{}.QuickPlaces, false},
            {"slot merge, tuned for wins", TProblem::SlotMerge, TSatLimits{}.QuickPlaces, true},
        };
        for (const auto& run : runs) {
            SCOPED_TRACE(run.what);
            TSatLimits limits;
            limits.QuickPlaces = run.quickPlaces;
            limits.TunedForWins = run.tunedForWins;
            std::vector<TMove> moves;
            const TSolveResult result = run.problem == TProblem::EventOrder ? order.Solve(state.Game, c.rule, limits, moves)
                                        : run.problem == TProblem::SlotMerge
                                            ? merge.Solve(state.Game, c.rule, limits, moves)
                                            : sat.Solve(state.Game, c.rule, limits, moves);
            ASSERT_EQ(result, winnable ? TSolveResult::Won : TSolveResult::Lost);
            if (winnable)
                ExpectMovesWin(state, moves, c.rule);
        }
    }
    // The sample must hold both kinds, and every shortcut must have been put to work.
    EXPECT_GT(won, 0);
    EXPECT_GT(lost, 0);
    for (std::size_t v = 2; v < variants.size(); ++v)
        EXPECT_GT(fired[v], 0u) << variants[v].name << " never applied";
}

INSTANTIATE_TEST_SUITE_P(SmallGames, SolverAgreementTest, testing::ValuesIn(AgreementCases), CaseName);

class CrossCheckAgreementTest : public testing::TestWithParam<TAgreementCase> {};

// Every position the plain search finds lost, each of the four searches proving it on its own.
TEST_P(CrossCheckAgreementTest, LostPositionsAreLostToEverySearch)
{
    const TAgreementCase& c = GetParam();
    TSolverOptions options;
    options.Threads = 2;
    TCrossChecker checker(options, TCheckEnd::EverySearchDone);
    int lost = 0;
    for (const TGameState& state : AgreementPositions(c)) {
        if (TPlainSearch(c.rule).Winnable(state))
            continue;
        ++lost;
        SCOPED_TRACE(testing::Message() << "lost position " << lost << ", stock "
                                        << Faces(state.Game, state.Game.Stock));
        const TCrossCheck check = checker.Check(state.Game, c.rule);
        EXPECT_EQ(check.Fault, "");
        EXPECT_EQ(check.DepthFirst.Result, TSolveResult::Lost);
        EXPECT_EQ(check.PlayTimes.Result, TSolveResult::Lost);
        EXPECT_EQ(check.EventOrder.Result, TSolveResult::Lost);
        EXPECT_EQ(check.SlotMerge.Result, TSolveResult::Lost);
        EXPECT_EQ(check.Result, TSolveResult::Lost);
        EXPECT_EQ(check.DecidedBy, (TDecidedBy{true, true, true, true}));
    }
    EXPECT_GT(lost, 0) << "no lost position in the sample";
}

INSTANTIATE_TEST_SUITE_P(SmallGames, CrossCheckAgreementTest, testing::ValuesIn(AgreementCases), CaseName);

// The combined answer from answers given outright: disagreements and wins that
// do not replay cannot be had from the real searches.
TEST(CrossCheckTest, CombinedAnswerTrustsALossOnlyFromTwoAndAWinOnlyReplayed)
{
    // Foundation 4 wants the 5 on the stock, and nothing else is left.
    const TGameState state = Position("n 5 / f1 5 / f2 5 / f3 5 / f4 4 / stock 5");
    const std::vector<TMove> win{TMove::StockToFoundation(4)};
    const TSolveResult Won = TSolveResult::Won, Lost = TSolveResult::Lost, Unknown = TSolveResult::Unknown;
    struct Case {
        const char* name;
        TSolveResult depthFirst, playTimes, eventOrder, slotMerge;
        std::vector<TMove> depthFirstMoves, playTimesMoves, eventOrderMoves, slotMergeMoves;
        TSolveResult result;
        TDecidedBy decidedBy;
        bool disagree;
        const char* fault;
    } cases[] = {
        {"all lost", Lost, Lost, Lost, Lost, {}, {}, {}, {}, Lost, {true, true, true, true}, false, ""},
        {"lost to depth-first and event order", Lost, Unknown, Lost, Unknown, {}, {}, {}, {}, Lost,
         {true, false, true, false}, false, ""},
        {"lost to two problems", Unknown, Lost, Lost, Unknown, {}, {}, {}, {}, Lost, {false, true, true, false}, false,
         ""},
        {"lost to event order and slot merge", Unknown, Unknown, Lost, Lost, {}, {}, {}, {}, Lost,
         {false, false, true, true}, false, ""},
        {"lost to depth-first only", Lost, Unknown, Unknown, Unknown, {}, {}, {}, {}, Unknown, {true, false, false, false},
         false, ""},
        {"lost to one problem only", Unknown, Unknown, Lost, Unknown, {}, {}, {}, {}, Unknown,
         {false, false, true, false}, false, ""},
        {"lost to slot merge only", Unknown, Unknown, Unknown, Lost, {}, {}, {}, {}, Unknown, {false, false, false, true},
         false, ""},
        {"none decided", Unknown, Unknown, Unknown, Unknown, {}, {}, {}, {}, Unknown, {}, false, ""},
        {"all won", Won, Won, Won, Won, win, win, win, win, Won, {true, true, true, true}, false, ""},
        {"won by one problem only", Unknown, Won, Unknown, Unknown, {}, win, {}, {}, Won, {false, true, false, false},
         false, ""},
        {"won by slot merge only", Unknown, Unknown, Unknown, Won, {}, {}, {}, win, Won, {false, false, false, true},
         false, ""},
        {"won against two losses", Lost, Won, Lost, Unknown, {}, win, {}, {}, Unknown, {}, true,
         "the depth-first search says lost, the play-times problem says won, the event-order problem says lost"},
        {"lost against won", Lost, Unknown, Won, Unknown, {}, {}, win, {}, Unknown, {}, true,
         "the depth-first search says lost, the event-order problem says won"},
        {"slot merge won against a loss", Unknown, Unknown, Lost, Won, {}, {}, {}, win, Unknown, {}, true,
         "the event-order problem says lost, the slot-merge problem says won"},
        {"illegal winning move", Won, Unknown, Unknown, Unknown, {TMove::StockToFoundation(1)}, {}, {}, {}, Unknown, {},
         false, "the depth-first search says won, but its move 1 [5,6] is not legal"},
        {"moves that stop short", Unknown, Won, Unknown, Unknown, {}, {}, {}, {}, Unknown, {}, false,
         "the play-times problem says won, but its 0 moves do not win"},
        {"moves after the win", Won, Unknown, Won, Unknown, win, {}, {win[0], win[0]}, {}, Unknown, {}, false,
         "the event-order problem says won, but its move 2 [5,9] comes after the win"},
        {"slot merge's illegal winning move", Unknown, Unknown, Unknown, Won, {}, {}, {}, {TMove::StockToFoundation(1)},
         Unknown, {}, false, "the slot-merge problem says won, but its move 1 [5,6] is not legal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSearchAnswer depthFirst, playTimes, eventOrder, slotMerge;
        depthFirst.Result = c.depthFirst;
        depthFirst.Moves = c.depthFirstMoves;
        playTimes.Result = c.playTimes;
        playTimes.Moves = c.playTimesMoves;
        eventOrder.Result = c.eventOrder;
        eventOrder.Moves = c.eventOrderMoves;
        slotMerge.Result = c.slotMerge;
        slotMerge.Moves = c.slotMergeMoves;
        const TCrossCheck check =
            CombineAnswers(state.Game, RuleType::Standard, depthFirst, playTimes, eventOrder, slotMerge);
        EXPECT_EQ(check.Result, c.result);
        EXPECT_EQ(check.DecidedBy, c.decidedBy);
        EXPECT_EQ(check.Fault, c.fault);
        EXPECT_EQ(check.Disagree, c.disagree);
        if (c.result == Won)
            EXPECT_EQ(check.Moves, win);
        else
            EXPECT_TRUE(check.Moves.empty());
    }
}

// A real position through the four searches: a win each finds, and a loss each proves.
TEST(CrossCheckTest, EverySearchDecidesAGivenPosition)
{
    const TGameState won = Position("n 5 / f1 5 / f2 5 / f3 5 / f4 4 / stock 5");
    TCrossChecker checker({}, TCheckEnd::EverySearchDone);
    const TCrossCheck check = checker.Check(won.Game, RuleType::Standard);
    EXPECT_EQ(check.Result, TSolveResult::Won);
    EXPECT_EQ(check.DecidedBy, (TDecidedBy{true, true, true, true}));
    ExpectMovesWin(won, check.Moves, RuleType::Standard);
    // Under Chojin the card on pile 4 never moves.
    const TGameState lost = Position("n 5 / f1 4 / f2 5 / f3 5 / f4 5 / d4 5");
    const TCrossCheck chojin = checker.Check(lost.Game, RuleType::Chojin);
    EXPECT_EQ(chojin.Result, TSolveResult::Lost);
    EXPECT_EQ(chojin.DecidedBy, (TDecidedBy{true, true, true, true}));
}

// A loss the depth-first search needs billions of positions for stands on
// two satisfiability problems, each a proof in well under a second; with no
// node limit, the depth-first search stops once they have (else it would run
// out its minute, not stopped).
TEST(CrossCheckTest, LossBeyondTheDepthFirstSearchStandsOnTwoProblems)
{
    TGameState state{};
    ASSERT_FALSE(DealFromText(state, 7, "2 6 6 2 6 2 6 7 7 7 7 5 5 5 5 4 4 4 3 3 3 1 1 1"));
    for (const std::uint64_t nodes : {std::uint64_t{1000000}, std::uint64_t{0}}) {
        SCOPED_TRACE(testing::Message() << "node limit " << nodes);
        TSolverOptions options;
        options.MaxNodes = nodes;
        options.MaxSeconds = nodes == 0 ? 60 : 0;
        options.Threads = 2;
        const TCrossCheck check = CrossCheck(state.Game, RuleType::Chojin, options);
        EXPECT_EQ(check.Fault, "");
        EXPECT_EQ(check.DepthFirst.Result, TSolveResult::Unknown);
        EXPECT_EQ(check.Result, TSolveResult::Lost);
        // Two of the three problems, whichever proved it first.
        EXPECT_FALSE(check.DecidedBy.DepthFirst);
        EXPECT_EQ(check.DecidedBy.Count(), 2);
        if (nodes == 0) {
            EXPECT_TRUE(check.DepthFirst.Stopped);
        }
    }
}

TEST(SolverTest, EveryReversePlayDealIsWonAndItsMovesWin)
{
    // A generous node budget keeps a slow search from hanging the suite; a
    // reverse-play deal must never come out lost.
    TSolverOptions options;
    options.MaxNodes = 400000;
    TSolver solver(options);
    for (RuleType rule : {RuleType::Standard, RuleType::Chojin})
        for (int n = MinMaxNumber; n <= MaxMaxNumber; n += 2) {
            TStdRandom random(static_cast<std::uint32_t>(n));
            for (int seed = 0; seed < 12 / SampleDivisor; ++seed) {
                SCOPED_TRACE(testing::Message() << "N=" << n << (rule == RuleType::Chojin ? " Chojin" : " Standard")
                                                << " deal " << seed);
                const TGameState state = Dealt(n, RegularSort::On, rule, random);
                const TSolution solution = solver.Solve(state.Game, rule);
                ASSERT_NE(solution.Result, TSolveResult::Lost) << "stock " << Faces(state.Game, state.Game.Stock);
                // Above 15 some deals outlast the budget; the figures in the README count them.
                if (n <= 15) {
                    ASSERT_EQ(solution.Result, TSolveResult::Won) << "stock " << Faces(state.Game, state.Game.Stock);
                }
                if (solution.Result == TSolveResult::Won)
                    ExpectMovesWin(state, solution.Moves, rule);
            }
        }
}

// A Chojin deal whose win the depth-first searches bury: two of them give up at
// 200,000 positions each, while the satisfiability search beside one of them
// wins it within its share of that budget.
const char* const BuriedWin = "n 13 / stock 13 8 8 7 8 12 9 6 11 7 13 2 7 9 4 7 5 13 1 2 1 5 11 6 3 10 9 3 12 "
                              "4 5 12 11 12 3 4 8 10 6 10 6 11 2 1 9 10 13 5";

TEST(SolverTest, SatisfiabilitySearchWinsWhatDepthFirstSearchLeavesOpen)
{
    const TGameState state = Position(BuriedWin);
    TSolverOptions depthFirst;
    depthFirst.MaxNodes = 200000;
    depthFirst.Threads = 2;
    depthFirst.UseSatisfiability = false;
    EXPECT_EQ(Solve(state.Game, RuleType::Chojin, depthFirst).Result, TSolveResult::Unknown);
    TSolverOptions both = depthFirst;
    both.UseSatisfiability = true;
    const TSolution solution = Solve(state.Game, RuleType::Chojin, both);
    ASSERT_EQ(solution.Result, TSolveResult::Won);
    ExpectMovesWin(state, solution.Moves, RuleType::Chojin);
}

// On large deals all searches but one pose the deal as a satisfiability
// problem; one solver then goes on to smaller deals with its usual searches.
TEST(SolverTest, LargeDealsGoToTheSatisfiabilitySearchesAndBack)
{
    TSolverOptions options;
    options.Threads = 4;
    // The depth-first search wins seed 1's sixth N = 17 Chojin deal only after
    // 221,256 positions: below that, the win can only come from a
    // satisfiability search, whichever thread runs first.
    options.MaxNodes = 100000;
    TSolver solver(options);
    TStdRandom random(1);
    TGameState large;
    for (int deal = 0; deal < 6; ++deal)
        large = Dealt(17, RegularSort::Off, RuleType::Chojin, random);
    const TSolution won = solver.Solve(large.Game, RuleType::Chojin);
    ASSERT_EQ(won.Result, TSolveResult::Won);
    EXPECT_GT(won.Conflicts, 0u);
    ExpectMovesWin(large, won.Moves, RuleType::Chojin);
    const TGameState small = Position(BuriedWin);
    // Each rule type has its own searches and their start: the same solver
    // must wake the right ones for each, one deal after another.
    for (RuleType rule : {RuleType::Chojin, RuleType::Standard, RuleType::Chojin}) {
        SCOPED_TRACE(rule == RuleType::Chojin ? "Chojin" : "Standard");
        const TSolution again = solver.Solve(small.Game, rule);
        ASSERT_EQ(again.Result, TSolveResult::Won);
        ExpectMovesWin(small, again.Moves, rule);
    }
}

// On a large deal the first search's thread does not idle once its
// depth-first part has run out: it poses the exact problem as well, with the
// same conflict limit as the three beside it.
TEST(SolverTest, AFirstSearchOutOfPositionsGoesOnAsASatisfiabilitySearch)
{
    TSolverOptions options;
    options.Threads = 4;
    options.MaxNodes = 20000;
    const std::uint64_t conflictsEach = options.MaxNodes / NodesPerConflict;
    // Seed 1's 506th N = 17 Chojin deal: no search decides it within such limits
    // (it needs minutes), so each spends all of its own.
    TStdRandom random(1);
    TGameState hard;
    for (int deal = 0; deal < 506; ++deal)
        hard = Dealt(17, RegularSort::Off, RuleType::Chojin, random);
    TSolver solver(options);
    const TSolution solution = solver.Solve(hard.Game, RuleType::Chojin);
    EXPECT_EQ(solution.Result, TSolveResult::Unknown);
    EXPECT_GE(solution.Nodes, options.MaxNodes);
    EXPECT_GT(solution.Conflicts, 3 * conflictsEach + conflictsEach / 2);
}

// Told to stop from outside, or with the process over its memory budget, the
// searches give up: the deal is unknown, never lost.
TEST(SolverTest, CancelledOrOverBudgetSolveIsUnknown)
{
    const TGameState state = Position(BuriedWin);
    std::atomic<bool> cancel{true};
    struct Case {
        const char* name;
        const std::atomic<bool>* cancel;
        std::size_t memory;
    } cases[] = {{"cancelled", &cancel, 0}, {"over the memory budget", nullptr, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSolverOptions options;
        options.MaxNodes = 200000;
        options.Threads = 2;
        options.Cancel = c.cancel;
        options.MemoryLimit = c.memory;
        const TSolution solution = Solve(state.Game, RuleType::Chojin, options);
        EXPECT_EQ(solution.Result, TSolveResult::Unknown);
        EXPECT_TRUE(solution.Moves.empty());
    }
}

// Every satisfiability search, whatever its problem, gives up on each of its
// limits with no moves, and within them still wins.
template <typename TSearch>
void ExpectStopsWhenToldTo(TSearch& search)
{
    const TGameState state = Position(BuriedWin);
    std::atomic<bool> stop{true};
    TSatLimits limits;
    limits.Stop = &stop;
    std::vector<TMove> moves;
    EXPECT_EQ(search.Solve(state.Game, RuleType::Chojin, limits, moves), TSolveResult::Unknown);
    EXPECT_TRUE(moves.empty());
    TSatLimits few;
    few.MaxConflicts = 1;
    EXPECT_EQ(search.Solve(state.Game, RuleType::Chojin, few, moves), TSolveResult::Unknown);
    TSatLimits cancelled;
    cancelled.Cancel = &stop;
    EXPECT_EQ(search.Solve(state.Game, RuleType::Chojin, cancelled, moves), TSolveResult::Unknown);
    TSatLimits overBudget;
    overBudget.MemoryLimit = 1;
    EXPECT_EQ(search.Solve(state.Game, RuleType::Chojin, overBudget, moves), TSolveResult::Unknown);
    TSatLimits overShare;
    overShare.MemoryShare = 1;
    EXPECT_EQ(search.Solve(state.Game, RuleType::Chojin, overShare, moves), TSolveResult::Unknown);
    EXPECT_TRUE(moves.empty());
    // Within the budget it still wins.
    overBudget.MemoryLimit = std::size_t{1} << 40;
    EXPECT_EQ(search.Solve(state.Game, RuleType::Chojin, overBudget, moves), TSolveResult::Won);
    ExpectMovesWin(state, moves, RuleType::Chojin);
}

TEST(SolverTest, SatisfiabilitySearchesStopWhenToldTo)
{
    {
        SCOPED_TRACE("play times");
        TSatSearch search;
        ExpectStopsWhenToldTo(search);
    }
    {
        SCOPED_TRACE("event order");
        TOrderSearch search;
        ExpectStopsWhenToldTo(search);
    }
    {
        SCOPED_TRACE("slot merge");
        TMergeSearch search;
        ExpectStopsWhenToldTo(search);
    }
}

TEST(SolverTest, ShuffledDealsWithThreeDividingNAreLostAtOnce)
{
    // Foundation 3 needs six of each multiple of 3; a shuffled deal has four.
    for (int n : {9, 15, 21})
        for (RuleType rule : {RuleType::Standard, RuleType::Chojin}) {
            TStdRandom random(static_cast<std::uint32_t>(n));
            for (int seed = 0; seed < 5; ++seed) {
                const TGameState state = Dealt(n, RegularSort::Off, rule, random);
                const TSolution solution = Solve(state.Game, rule);
                EXPECT_EQ(solution.Result, TSolveResult::Lost) << "N=" << n;
                EXPECT_EQ(solution.Nodes, 0u) << "N=" << n << ": searched instead of seeing it at once";
            }
        }
}

// Small lost positions, each also lost by plain search, that the reach proof
// sees through at the first position searched.
TEST(SolverTest, ProofsOfLossSeeThroughAtOnce)
{
    struct Case {
        const char* name;
        const char* position;
    } cases[] = {
        // Foundation 1 waits for 4 and then 5, but the pile holds 5 on 4.
        {"pinned cards in the wrong order in one pile", "n 5 / f1 3 / f2 5 / f3 5 / f4 5 / d1 4 5"},
        // 6 lies on 1 and 3 on 4; foundation 1 takes 4 before 6, foundation 2 1 before 3.
        {"pinned cards in a cycle through two piles and two foundations",
         "n 7 / f1 3 / f2 3 / f3 7 / f4 7 / d1 1 6 / d2 4 3 / stock 5 5 7 7"},
        // Both 3s lie under 5s, and foundations 1 and 4 each take a 3 before their 5.
        {"every card of a value below a card that needs it first",
         "n 5 / f1 2 / f2 5 / f3 5 / f4 1 / d1 3 5 / d2 3 5 / stock 1 2 4"},
        // Each 5 lies on the one card its foundation needs first, a different one
        // on each: no cycle of single cards, and no one value buried everywhere.
        {"each card of a value on the card its own foundation needs first",
         "n 5 / f1 3 / f2 5 / f3 3 / f4 3 / d1 4 5 / d2 2 5 / d3 1 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGameState state = Position(c.position);
        ASSERT_FALSE(TPlainSearch(RuleType::Standard).Winnable(state));
        const TSolution solution = Solve(state.Game, RuleType::Standard);
        EXPECT_EQ(solution.Result, TSolveResult::Lost);
        EXPECT_EQ(solution.Nodes, 1u);
        EXPECT_GT(solution.ReachProofs, 0u);
    }
}

TEST(SolverTest, UnknownOnlyWhenTheBudgetRunsOut)
{
    TStdRandom random(7);
    TGameState state = Dealt(13, RegularSort::On, RuleType::Standard, random);
    TSolverOptions tight;
    tight.MaxNodes = 5;
    const TSolution cut = Solve(state.Game, RuleType::Standard, tight);
    EXPECT_EQ(cut.Result, TSolveResult::Unknown);
    EXPECT_TRUE(cut.Moves.empty());
    const TSolution full = Solve(state.Game, RuleType::Standard);
    EXPECT_NE(full.Result, TSolveResult::Unknown);
    EXPECT_GT(full.Nodes, 5u);
}

TEST(SolverTest, WonPositionNeedsNoMoves)
{
    TGameState state = Position("n 5 / f1 5 / f2 5 / f3 5 / f4 5");
    const TSolution solution = Solve(state.Game, RuleType::Standard);
    EXPECT_EQ(solution.Result, TSolveResult::Won);
    EXPECT_TRUE(solution.Moves.empty());
}

TEST(SolverTest, CardsOnThePileOutOfPlayUnderChojinNeverMove)
{
    // Legal under the standard rules, where pile 4 gives its 5 to foundation 1.
    const TGameState state = Position("n 5 / f1 4 / f2 5 / f3 5 / f4 5 / d4 5");
    EXPECT_EQ(Solve(state.Game, RuleType::Standard).Result, TSolveResult::Won);
    EXPECT_EQ(Solve(state.Game, RuleType::Chojin).Result, TSolveResult::Lost);
}

TEST(SolverTest, SearchAllocatesNothingPerPosition)
{
    TStdRandom random(3);
    TSolverOptions options;
    options.MaxNodes = 100000;
    TSolver solver(options);
    const TGameState warm = Dealt(13, RegularSort::Off, RuleType::Standard, random);
    solver.Solve(warm.Game, RuleType::Standard);  // allocates the table
    for (int deal = 0; deal < 5; ++deal) {
        const TGameState state = Dealt(13, RegularSort::Off, RuleType::Standard, random);
        const long before = AllocationCount();
        const TSolution solution = solver.Solve(state.Game, RuleType::Standard);
        const long after = AllocationCount();
        // At most the vector of winning moves handed back.
        EXPECT_LE(after - before, 1) << solution.Nodes << " positions searched";
    }
}

}  // namespace
