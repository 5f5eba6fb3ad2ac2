// Moves, points, the win and the one-level undo.
#include "engine_fixture.h"


namespace {

TEST(CardTextTest, ReducesItsArgument)
{
    struct Case {
        int n, x;
        const char* text;
    } cases[] = {{13, 0, "13"}, {13, 1, "1"}, {13, 12, "12"}, {13, 13, "13"}, {13, 26, "13"},
                 {13, 27, "1"}, {13, 52, "13"}, {25, 0, "25"}, {25, 99, "24"}, {5, 20, "5"}};
    for (const Case& c : cases) {
        TGame game{};
        SetMaxNumber(game, c.n);
        EXPECT_EQ(CardText(game, c.x), c.text) << "N=" << c.n << " x=" << c.x;
    }
}

TEST(NextNeededTest, AtTheStartOfAGame)
{
    struct Case {
        int n;
        int next[4];
    } cases[] = {{5, {2, 4, 1, 3}}, {7, {2, 4, 6, 1}}, {13, {2, 4, 6, 8}}, {25, {2, 4, 6, 8}}};
    for (const Case& c : cases) {
        TGameState state = Position("n " + std::to_string(c.n));
        for (int f = 1; f <= 4; ++f)
            EXPECT_EQ(NextNeeded(state.Game, f), c.next[f - 1]) << "N=" << c.n << " foundation " << f;
    }
}

TEST(MovesTest, FoundationsTakeTheirSequencesAndCompleteWithValueZero)
{
    // Foundation 4 at N = 13 and foundation 3 at N = 9 (multiples of 3 three times).
    struct Case {
        int n, f;
        std::vector<int> faces;
    } cases[] = {{13, 4, {8, 12, 3, 7, 11, 2, 6, 10, 1, 5, 9, 13}},
                 {13, 2, {4, 6, 8, 10, 12, 1, 3, 5, 7, 9, 11, 13}},
                 {9, 3, {6, 9, 3, 6, 9, 3, 6, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N=" << c.n << " foundation " << c.f);
        TGameState state = Position("n " + std::to_string(c.n));
        TGame& game = state.Game;
        for (int face : c.faces) {
            game.Stock.Cards[++game.Stock.Count] = static_cast<TByte>(face % c.n);
            ASSERT_TRUE(CanMoveToFoundation(game, StockCode, c.f));
            ASSERT_FALSE(MoveToFoundation(state, StockCode, c.f));
        }
        EXPECT_EQ(game.Foundations[c.f].Count, c.n);
        EXPECT_EQ(game.Foundations[c.f].Top(), 0);
        // Complete: takes nothing, not even the value that would come next.
        for (int v = 0; v < c.n; ++v) {
            game.Stock.Cards[++game.Stock.Count] = static_cast<TByte>(v);
            EXPECT_FALSE(CanMoveToFoundation(game, StockCode, c.f)) << "value " << v;
            --game.Stock.Count;
        }
    }
}

TEST(MovesTest, OnlyTheTopCardOfASourceCounts)
{
    TGameState state = Position("stock 2 9 / d1 2 7");
    EXPECT_FALSE(CanMoveToFoundation(state.Game, StockCode, 1));
    EXPECT_FALSE(CanMoveToFoundation(state.Game, 1, 1));
    MoveStockToDiscard(state, 2);
    EXPECT_TRUE(CanMoveToFoundation(state.Game, StockCode, 1));
}

TEST(MovesTest, NoWinUntilTheFourthFoundationCompletes)
{
    // Three foundations complete, the fourth one card short; the last card goes from a discard pile.
    for (int last = 1; last <= 4; ++last) {
        std::string text = "n 5 / d2 5";
        for (int f = 1; f <= 4; ++f)
            text += " / f" + std::to_string(f) + (f == last ? " 4" : " 5");
        TGameState state = Position(text);
        EXPECT_FALSE(IsWon(state.Game));
        ASSERT_TRUE(CanMoveToFoundation(state.Game, 2, last));
        EXPECT_TRUE(MoveToFoundation(state, 2, last)) << "completing foundation " << last;
        EXPECT_EQ(state.Game.Points, 16);
    }
}

TEST(MovesTest, MovesRecordThemselvesAndScore)
{
    TGameState state = Position("stock 6 2 / d3 4");
    MoveStockToDiscard(state, 2);
    EXPECT_EQ(state.Game.Points, 0);
    EXPECT_EQ(state.Game.LastSource, StockCode);
    EXPECT_EQ(state.Game.LastTarget, 2);
    EXPECT_TRUE(state.UndoAvailable);
    ASSERT_TRUE(CanMoveToFoundation(state.Game, 3, 2));
    EXPECT_FALSE(MoveToFoundation(state, 3, 2));
    EXPECT_EQ(state.Game.Points, 1);
    EXPECT_EQ(state.Game.LastSource, 3);
    EXPECT_EQ(state.Game.LastTarget, FoundationCode(2));
}

struct UndoCase {
    const char* name;
    const char* position;
    int source, target;  // the move to take back: target 1-4 discard, 6-9 foundation
};

class UndoTest : public testing::TestWithParam<UndoCase> {};

TEST_P(UndoTest, RestoresThePositionExactly)
{
    const UndoCase& c = GetParam();
    TGameState state = Position(c.position);
    const TGame before = state.Game;
    if (IsDiscardCode(c.target))
        MoveStockToDiscard(state, c.target);
    else
        MoveToFoundation(state, c.source, c.target - 5);
    UndoLastMove(state);
    EXPECT_FALSE(state.UndoAvailable);
    EXPECT_EQ(state.Game.Points, before.Points);
    EXPECT_EQ(Faces(state.Game, state.Game.Stock), Faces(before, before.Stock));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(Faces(state.Game, state.Game.DiscardPiles[i]), Faces(before, before.DiscardPiles[i])) << "pile " << i;
        EXPECT_EQ(Faces(state.Game, state.Game.Foundations[i]), Faces(before, before.Foundations[i])) << "foundation " << i;
    }
    // The same move is legal again after it was taken back.
    if (IsFoundationCode(c.target)) {
        EXPECT_TRUE(CanMoveToFoundation(state.Game, c.source, c.target - 5));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, UndoTest,
    testing::Values(UndoCase{"StockToDiscard", "stock 9 4 / d2 7", StockCode, 2},
                    UndoCase{"StockToFoundation", "stock 9 2 / d1 8", StockCode, 6},
                    UndoCase{"DiscardToFoundation", "stock 9 3 / d3 5 4", 3, 7},
                    UndoCase{"StockLastCardToDiscard", "stock 9", StockCode, 4},
                    UndoCase{"StockLastCardToFoundation", "stock 6", StockCode, 8},
                    UndoCase{"DiscardToFoundationWithEmptyStock", "d4 11 8", 4, 9},
                    UndoCase{"CompletingMove", "stock 13 / f2 12", StockCode, 7},
                    UndoCase{"FirstMoveOfGame", "stock 4 / f1 1", StockCode, 7}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(UndoTest, OnlyTheLastMoveIsTakenBack)
{
    TGameState state = Position("stock 5 9 2");
    MoveToFoundation(state, StockCode, 1);
    MoveStockToDiscard(state, 1);
    UndoLastMove(state);
    EXPECT_EQ(Faces(state.Game, state.Game.Stock), "5 9");
    EXPECT_EQ(state.Game.Foundations[1].Count, 2);
    EXPECT_FALSE(UndoAvailable(state));
    // Move, Back, move, Back: each takes back the move just made.
    MoveStockToDiscard(state, 3);
    UndoLastMove(state);
    MoveStockToDiscard(state, 4);
    UndoLastMove(state);
    EXPECT_EQ(Faces(state.Game, state.Game.Stock), "5 9");
}

// Plays random legal moves with random undos and checks every invariant on the way.
void RandomPlay(TGameState& state, RuleType rule, TStdRandom& random, int steps)
{
    const std::vector<int> counts = ValueCounts(state.Game);
    const int piles = rule == RuleType::Chojin ? 3 : 4;
    for (int step = 0; step < steps; ++step) {
        TGame& game = state.Game;
        std::vector<std::pair<int, int>> moves;  // source, target code
        for (int s = 1; s <= 5; ++s) {
            const TCardPile& pile = s == StockCode ? game.Stock : game.DiscardPiles[s];
            if (pile.Count == 0)
                continue;
            for (int f = 1; f <= 4; ++f)
                if (CanMoveToFoundation(game, s, f))
                    moves.push_back({s, FoundationCode(f)});
        }
        if (game.Stock.Count > 0)
            for (int d = 1; d <= piles; ++d)
                moves.push_back({StockCode, d});
        if (state.UndoAvailable && random.RandomInt(5) == 0) {
            UndoLastMove(state);
        } else if (moves.empty()) {
            RestartGame(state);
        } else {
            auto [s, t] = moves[static_cast<std::size_t>(random.RandomInt(static_cast<int>(moves.size())))];
            if (IsDiscardCode(t))
                MoveStockToDiscard(state, t);
            else if (MoveToFoundation(state, s, t - 5))
                return;
        }
        ExpectInvariants(game, counts);
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_EQ(game.DiscardPiles[4].Count > 0 && rule == RuleType::Chojin, false);
    }
}

TEST(InvariantsTest, HoldThroughLongRandomPlay)
{
    TStdRandom random(2026);
    for (int n = MinMaxNumber; n <= MaxMaxNumber; n += 2)
        for (RegularSort sort : {RegularSort::Off, RegularSort::On})
            for (RuleType rule : {RuleType::Standard, RuleType::Chojin}) {
                SCOPED_TRACE(testing::Message() << "N=" << n << " regular=" << (sort == RegularSort::On)
                                                << " chojin=" << (rule == RuleType::Chojin));
                TGameState state{};
                SetMaxNumber(state.Game, n);
                for (int game = 0; game < 6; ++game) {
                    NewDeal(state, sort, rule, random);
                    RandomPlay(state, rule, random, 400);
                    if (HasFatalFailure())
                        return;
                }
            }
}

}  // namespace

#include "allocation_counter.h"
#include "greedy_move.h"

namespace {

TEST(AllocationTest, AWholeGameAllocatesNothing)
{
    TStdRandom random(99);
    TGameState state{};
    SetMaxNumber(state.Game, 13);
    const long before = AllocationCount();
    for (int round = 0; round < 20; ++round) {
        NewDeal(state, RegularSort::On, RuleType::Standard, random);
        // Play greedily to foundations, else discard to pile 1..4, undoing now and then.
        for (int step = 0; step < 1000; ++step) {
            const TGame& game = state.Game;
            const bool moved = PlayGreedyMove(state, random);
            (void)CardText(game, game.Foundations[1].Top());
            if (!moved || IsWon(game))
                break;
            if (random.RandomInt(10) == 0)
                UndoLastMove(state);
        }
        RestartGame(state);
    }
    EXPECT_EQ(AllocationCount() - before, 0);
}

}  // namespace
