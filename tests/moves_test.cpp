// SPDX-License-Identifier: GPL-3.0-or-later
// Moves, points, the win and the one-level undo.
#include "engine_fixture.h"

#include <algorithm>
#include <cstring>
#include <optional>


namespace {

// Tests a card game engine in which foundation f grows from card f in steps of f modulo N. The
// small tests set up a position from text, apply one or two moves and compare the cards, points,
// last-move codes and undo flag held in the state. Direct calls such as MoveToFoundation are made
// where the move is already known to be legal, while PlayMove checks legality itself and reports
// an outcome. Later tests cross-check the move list, the legality test and the move text against
// each other during seeded random play. The last test plays complete rounds and requires that no
// memory is allocated.
TEST(CardTextTest, ReducesItsArgument)
{
    // The text is x modulo n, with remainder 0 written as n. So 27 at N = 13 gives 1, 99 at N = 25
    // gives 24, and 20 at N = 5 gives 5 rather than 0.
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
    // A new foundation f already holds card f, so it needs 2f modulo N next. At N = 5 foundation 3
    // needs 6 - 5 = 1 and foundation 4 needs 8 - 5 = 3; at N = 13 nothing wraps yet.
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
        // The faces to feed in order, without the starting card. That is why N = 13 lists 12 faces
        // and N = 9 lists 8. With N = 9 and f = 3 the same three values come round three times, so
        // a foundation cannot be judged complete by its top value alone.
        std::vector<int> faces;
    } cases[] = {{13, 4, {8, 12, 3, 7, 11, 2, 6, 10, 1, 5, 9, 13}},
                 {13, 2, {4, 6, 8, 10, 12, 1, 3, 5, 7, 9, 11, 13}},
                 {9, 3, {6, 9, 3, 6, 9, 3, 6, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N=" << c.n << " foundation " << c.f);
        TGameState state = Position("n " + std::to_string(c.n));
        TGame& game = state.Game;
        for (int face : c.faces) {
            // Piles are filled from index 1, so Count is also the index of the top card. The
            // modulo turns face N into the stored value 0.
            game.Stock.Cards[++game.Stock.Count] = static_cast<TByte>(face % c.n);
            ASSERT_TRUE(CanMoveToFoundation(game, StockCode, c.f));
            // MoveToFoundation returns true only for a win. Here a single foundation fills up
            // while the other three stay at their starting card, so even the completing move
            // returns false.
            ASSERT_FALSE(MoveToFoundation(state, StockCode, c.f));
        }
        EXPECT_EQ(game.Foundations[c.f].Count, c.n);
        EXPECT_EQ(game.Foundations[c.f].Top(), 0);
        // Complete: takes nothing, not even the value that would come next.
        for (int v = 0; v < c.n; ++v) {
            // Puts the value on top of the stock for one query and takes it off again below, so
            // the values do not pile up. Without a check on Count, foundation 4 at N = 13 would
            // accept 4 here, because 0 + 4 follows its final 0.
            game.Stock.Cards[++game.Stock.Count] = static_cast<TByte>(v);
            EXPECT_FALSE(CanMoveToFoundation(game, StockCode, c.f)) << "value " << v;
            --game.Stock.Count;
        }
    }
}

TEST(MovesTest, OnlyTheTopCardOfASourceCounts)
{
    // Cards are written bottom first, so the tops are 9 and 7 while the 2 that foundation 1 needs
    // is buried in both places. Discarding the 9 uncovers the stock's 2, and only then does the
    // answer change.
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
        // The number after f is how many cards the foundation holds, not its top card. For last =
        // 3 the text ends in "f1 5 / f2 5 / f3 4 / f4 5". Foundation 3 then holds 3, 1, 4, 2 and
        // needs the 5 lying on pile 2, and whichever foundation is short, its last card is always
        // N.
        for (int f = 1; f <= 4; ++f)
            text += " / f" + std::to_string(f) + (f == last ? " 4" : " 5");
        TGameState state = Position(text);
        EXPECT_FALSE(IsWon(state.Game));
        ASSERT_TRUE(CanMoveToFoundation(state.Game, 2, last));
        EXPECT_TRUE(MoveToFoundation(state, 2, last)) << "completing foundation " << last;
        // Starting cards score nothing, so a full game at N = 5 is worth 4 foundations times 4
        // added cards.
        EXPECT_EQ(state.Game.Points, 16);
    }
}

TEST(MovesTest, MovesRecordThemselvesAndScore)
{
    TGameState state = Position("stock 6 2 / d3 4");
    MoveStockToDiscard(state, 2);
    // A discard scores nothing but is still recorded as the last move and can be undone.
    EXPECT_EQ(state.Game.Points, 0);
    EXPECT_EQ(state.Game.LastSource, StockCode);
    EXPECT_EQ(state.Game.LastTarget, 2);
    EXPECT_TRUE(state.UndoAvailable);
    ASSERT_TRUE(CanMoveToFoundation(state.Game, 3, 2));
    EXPECT_FALSE(MoveToFoundation(state, 3, 2));
    EXPECT_EQ(state.Game.Points, 1);
    EXPECT_EQ(state.Game.LastSource, 3);
    // Foundation targets are stored through FoundationCode because the plain numbers 1 to 4
    // already mean discard piles.
    EXPECT_EQ(state.Game.LastTarget, FoundationCode(2));
}

struct UndoCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    const char* position;
    TMove move;  // the move to take back
};

class UndoTest : public testing::TestWithParam<UndoCase> {};

TEST_P(UndoTest, RestoresThePositionExactly)
{
    const UndoCase& c = GetParam();
    TGameState state = Position(c.position);
    // A copy, not a reference: the move and the undo both change state.Game, and the comparison
    // needs the position from before them.
    const TGame before = state.Game;
    // Standard rules are needed because one case discards onto pile 4. The outcome is Played even
    // for the completing case, since filling one foundation is no win while the others are
    // unfinished.
    ASSERT_EQ(PlayMove(state, RuleType::Standard, c.move), TMoveOutcome::Played);
    UndoLastMove(state);
    EXPECT_FALSE(state.UndoAvailable);
    EXPECT_EQ(state.Game.Points, before.Points);
    EXPECT_EQ(Faces(state.Game, state.Game.Stock), Faces(before, before.Stock));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(Faces(state.Game, state.Game.DiscardPiles[i]), Faces(before, before.DiscardPiles[i])) << "pile " << i;
        EXPECT_EQ(Faces(state.Game, state.Game.Foundations[i]), Faces(before, before.Foundations[i])) << "foundation " << i;
    }
    // The same move is legal again after it was taken back.
    EXPECT_TRUE(IsLegalMove(state.Game, RuleType::Standard, c.move));
}

// Covers the three kinds of move, and also sources that become empty, an empty stock, and a
// foundation going from 12 cards to 13. The lambda names the runs after the cases; without it they
// would only be numbered.
INSTANTIATE_TEST_SUITE_P(
    EachKind, UndoTest,
    testing::Values(UndoCase{"StockToDiscard", "stock 9 4 / d2 7", TMove::StockToDiscard(2)},
                    UndoCase{"StockToFoundation", "stock 9 2 / d1 8", TMove::StockToFoundation(1)},
                    UndoCase{"DiscardToFoundation", "stock 9 3 / d3 5 4", TMove::DiscardToFoundation(3, 2)},
                    UndoCase{"StockLastCardToDiscard", "stock 9", TMove::StockToDiscard(4)},
                    UndoCase{"StockLastCardToFoundation", "stock 6", TMove::StockToFoundation(3)},
                    UndoCase{"DiscardToFoundationWithEmptyStock", "d4 11 8", TMove::DiscardToFoundation(4, 4)},
                    UndoCase{"CompletingMove", "stock 13 / f2 12", TMove::StockToFoundation(2)},
                    UndoCase{"FirstMoveOfGame", "stock 4 / f1 1", TMove::StockToFoundation(2)}),
    [](const auto& param) { return std::string(param.param.name); });

// The parameterised tests are registered under EachKind/UndoTest, so this plain test can use the
// name UndoTest without mixing two fixtures in one suite.
TEST(UndoTest, OnlyTheLastMoveIsTakenBack)
{
    TGameState state = Position("stock 5 9 2");
    MoveToFoundation(state, StockCode, 1);
    MoveStockToDiscard(state, 1);
    UndoLastMove(state);
    EXPECT_EQ(Faces(state.Game, state.Game.Stock), "5 9");
    // The 2 played before the discard stays on foundation 1 above its starting card. Undo returned
    // only the 9, and then there is nothing left to take back.
    EXPECT_EQ(state.Game.Foundations[1].Count, 2);
    EXPECT_FALSE(UndoAvailable(state));
    // Move, Back, move, Back: each takes back the move just made.
    MoveStockToDiscard(state, 3);
    UndoLastMove(state);
    MoveStockToDiscard(state, 4);
    UndoLastMove(state);
    EXPECT_EQ(Faces(state.Game, state.Game.Stock), "5 9");
}

// The legal moves in the words a player reads, one after another.
std::string MovesText(const TGame& game, RuleType rule)
{
    std::string text;
    // The order of LegalMoves is kept, so comparing the joined text also checks the order. A
    // position without moves gives an empty string.
    for (const TMove move : LegalMoves(game, rule))
        text += (text.empty() ? "" : "; ") + MoveText(game, move);
    return text;
}

TEST(LegalMovesTest, ListsEveryMoveInOrder)
{
    // The expected order is by source, with discard piles 1 to 4 before the stock, and for each
    // source foundations before discard piles. In the second case foundation 1 holds 1, 2, 3 and
    // foundation 2 holds only 2, so both need the 4 and it is listed twice.
    struct Case {
        const char* position;
        RuleType rule;
        const char* moves;
    } cases[] = {
        {"stock 2 / d1 4 / d3 6", RuleType::Standard,
         "discard 1 (4) to foundation 2; discard 3 (6) to foundation 3; stock 2 to foundation 1; "
         "stock 2 to discard 1; stock 2 to discard 2; stock 2 to discard 3; stock 2 to discard 4"},
        // One card that two foundations take.
        {"stock 4 / f1 3", RuleType::Chojin,
         "stock 4 to foundation 1; stock 4 to foundation 2; stock 4 to discard 1; stock 4 to discard 2; "
         "stock 4 to discard 3"},
        // Pile 4 out of play is neither a source nor a target.
        {"stock 9 / d4 2", RuleType::Chojin, "stock 9 to discard 1; stock 9 to discard 2; stock 9 to discard 3"},
        {"stock 9 / d4 2", RuleType::Standard,
         "discard 4 (2) to foundation 1; stock 9 to discard 1; stock 9 to discard 2; stock 9 to discard 3; "
         "stock 9 to discard 4"},
        // Only top cards: the 2s lie under other cards.
        {"d1 2 9 / d2 2 7", RuleType::Standard, ""},
        {"n 5 / f1 5 / f2 5 / f3 5 / f4 5", RuleType::Standard, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(MovesText(Position(c.position).Game, c.rule), c.moves);
    }
}

TEST(PlayMoveTest, RefusesEveryIllegalMoveAndChangesNothing)
{
    struct Case {
        const char* why;
        const char* position;
        RuleType rule;
        TMove move;
    } cases[] = {
        {"empty stock to a pile", "d1 2", RuleType::Standard, TMove::StockToDiscard(1)},
        {"empty stock to a foundation", "d1 9", RuleType::Standard, TMove::StockToFoundation(1)},
        {"empty pile to a foundation", "stock 2", RuleType::Standard, TMove::DiscardToFoundation(2, 1)},
        {"a card the foundation does not need", "stock 9", RuleType::Standard, TMove::StockToFoundation(1)},
        {"a card under the stock's top", "stock 2 9", RuleType::Standard, TMove::StockToFoundation(1)},
        {"a card under a pile's top", "d1 2 7", RuleType::Standard, TMove::DiscardToFoundation(1, 1)},
        {"onto a complete foundation", "stock 1 / f1 13", RuleType::Standard, TMove::StockToFoundation(1)},
        {"onto pile 4 under Chojin", "stock 9", RuleType::Chojin, TMove::StockToDiscard(4)},
        {"from pile 4 under Chojin", "d4 2", RuleType::Chojin, TMove::DiscardToFoundation(4, 1)},
        {"from one pile to another", "d1 9", RuleType::Standard, TMove{1, 2}},
        {"onto the stock", "d1 9", RuleType::Standard, TMove{1, StockCode}},
        {"from a foundation", "stock 9 / f1 3", RuleType::Standard, TMove{FoundationCode(1), 2}},
        {"source code 0", "d1 2", RuleType::Standard, TMove{0, FoundationCode(1)}},
        {"target code 0", "stock 9", RuleType::Standard, TMove{StockCode, 0}},
        {"target code past foundation 4", "stock 2", RuleType::Standard, TMove{StockCode, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TGameState state = Position(c.position);
        // Starts with undo switched off, so a refused move that switched it on would show up in
        // the byte comparison.
        state.UndoAvailable = false;
        const TGameState before = state;
        EXPECT_FALSE(IsLegalMove(state.Game, c.rule, c.move));
        EXPECT_EQ(PlayMove(state, c.rule, c.move), TMoveOutcome::Illegal);
        // Compares the whole state byte by byte, which also covers the last-move codes, the undo
        // flag and card slots above a pile's Count that a comparison of faces would miss.
        EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0) << "an illegal move changed the game";
    }
    // The move that completes the last foundation reports the win.
    TGameState state = Position("n 5 / d2 5 / f1 5 / f2 5 / f3 4 / f4 5");
    EXPECT_EQ(PlayMove(state, RuleType::Chojin, TMove::DiscardToFoundation(2, 3)), TMoveOutcome::Won);
}

TEST(MoveTextTest, ReadsBackOnlyTheWordsItWrites)
{
    // The text names the card as well as the source, so the same words can be valid in one
    // position and not in another. Here the tops are 2 on the stock, 4 on pile 1 and 6 on pile 3,
    // while pile 2 is empty.
    const TGame game = Position("stock 9 2 / d1 4 / d3 7 6").Game;
    struct Case {
        const char* text;
        std::optional<TMove> move;
    } cases[] = {
        {"stock 2 to foundation 1", TMove::StockToFoundation(1)},
        {"stock 2 to discard 4", TMove::StockToDiscard(4)},
        {"discard 3 (6) to foundation 3", TMove::DiscardToFoundation(3, 3)},
        // Not the card on top of that source, or no card there.
        {"stock 9 to foundation 1", std::nullopt},
        {"discard 3 (7) to foundation 3", std::nullopt},
        {"discard 2 (4) to foundation 2", std::nullopt},
        // Not words that name a move.
        {"discard 1 (4) to discard 2", std::nullopt},
        {"discard 1 4 to foundation 2", std::nullopt},
        {"discard 5 (4) to foundation 2", std::nullopt},
        {"stock 2 to foundation 5", std::nullopt},
        {"stock 2 to foundation 0", std::nullopt},
        {"stock 02 to foundation 1", std::nullopt},
        {"stock 2 to foundation", std::nullopt},
        {"stock 2 onto foundation 1", std::nullopt},
        {"stock 2 to foundation 1 now", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseMove(game, c.text), c.move);
    }
}

// Every pair of codes, in range or not, is legal exactly when it is listed, and
// each listed move's words read back as that move.
void ExpectLegalMovesAgree(const TGame& game, RuleType rule, const TMoveList& moves)
{
    // Tries all 121 pairs, so it catches both a listed move that is refused and a legal move
    // missing from the list. The range reaches past the valid codes: 0 names no source or target,
    // and 10 lies beyond the last foundation.
    for (int source = 0; source <= 10; ++source)
        for (int target = 0; target <= 10; ++target) {
            const TMove move{static_cast<TByte>(source), static_cast<TByte>(target)};
            const bool listed = std::find(moves.begin(), moves.end(), move) != moves.end();
            ASSERT_EQ(IsLegalMove(game, rule, move), listed) << "source " << source << ", target " << target;
            if (listed) {
                // A failed ASSERT leaves only this function, so the caller has to test for a fatal
                // failure itself.
                ASSERT_EQ(ParseMove(game, MoveText(game, move)), move) << MoveText(game, move);
            }
        }
}

// Plays random legal moves with random undos and checks every invariant on the way.
void RandomPlay(TGameState& state, RuleType rule, TStdRandom& random, int steps)
{
    // Counted once before play: moves, undos and restarts only shift cards about, so the number of
    // cards of each value must stay the same to the end.
    const std::vector<int> counts = ValueCounts(state.Game);
    for (int step = 0; step < steps; ++step) {
        const TMoveList moves = LegalMoves(state.Game, rule);
        ExpectLegalMovesAgree(state.Game, rule, moves);
        // Undo is tried before the empty-list check, so a stuck position can also be left by
        // taking back the last move. When one is available, about one step in five undoes it.
        if (state.UndoAvailable && random.RandomInt(5) == 0) {
            UndoLastMove(state);
        } else if (moves.empty()) {
            // Must be ruled out before a random index is drawn, because an empty list has no move
            // to pick.
            RestartGame(state);
        } else if (PlayMove(state, rule, moves[random.RandomInt(moves.size())]) == TMoveOutcome::Won) {
            return;
        }
        ExpectInvariants(state.Game, counts);
        if (testing::Test::HasFatalFailure())
            return;
        // Under Chojin pile 4 is out of play, so a card there means an illegal move got through.
        // Under Standard the condition is false whatever the pile holds.
        ASSERT_EQ(state.Game.DiscardPiles[4].Count > 0 && rule == RuleType::Chojin, false);
    }
}

TEST(InvariantsTest, HoldThroughLongRandomPlay)
{
    // A fixed seed repeats the same deals and choices on each run, so a failure can be reproduced.
    TStdRandom random(2026);
    for (int n = MinMaxNumber; n <= MaxMaxNumber; n += 2)
        for (RegularSort sort : {RegularSort::Off, RegularSort::On})
            for (RuleType rule : {RuleType::Standard, RuleType::Chojin}) {
                SCOPED_TRACE(testing::Message() << "N=" << n << " regular=" << (sort == RegularSort::On)
                                                << " chojin=" << (rule == RuleType::Chojin));
                TGameState state{};
                // N is set before dealing because NewDeal is not given it and has to take it from
                // the game. The same state is then dealt six times, so leftovers from a finished
                // game would show up in the next one.
                SetMaxNumber(state.Game, n);
                for (int game = 0; game < 6; ++game) {
                    NewDeal(state, sort, rule, random);
                    RandomPlay(state, rule, random, 400);
                    // Assertions that fail inside RandomPlay do not stop this test. Without this
                    // check the remaining games would go on from a broken state.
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
    // Read after the setup, so only dealing, playing, undoing and restarting are counted. No
    // assertion or trace stands inside the loops, as its own allocations could spoil the count.
    const long before = AllocationCount();
    for (int round = 0; round < 20; ++round) {
        NewDeal(state, RegularSort::On, RuleType::Standard, random);
        // Play greedily to foundations, else discard to pile 1..4, undoing now and then.
        for (int step = 0; step < 1000; ++step) {
            // A reference, so the win check below sees the position after the greedy move.
            const TGame& game = state.Game;
            const bool moved = PlayGreedyMove(state, random);
            (void)CardText(game, game.Foundations[1].Top());
            // Ends the round before an undo could take back the winning move. The limit of 1000
            // steps bounds a round in which undos keep returning cards.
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
