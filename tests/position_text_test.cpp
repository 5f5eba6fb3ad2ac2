// SPDX-License-Identifier: GPL-3.0-or-later
// A position as one line: every position of random play reads back as itself,
// and each malformed line is refused for its own reason.
#include "engine_fixture.h"

namespace {

#ifdef SUMWIN_SANITIZED
// Games for each combination of max number, rule type and sort. The 11 odd numbers from 5 to 25
// make 44 combinations, so 440 games here and 3080 in a plain build; sanitizers slow each game
// down.
constexpr int GamesPerKind = 10;
#else
constexpr int GamesPerKind = 70;
#endif

// The line of a known position, so that the format itself is pinned.
TEST(PositionTextTest, WritesEveryPileBottomCardFirst)
{
    // In this notation f1 2 means that foundation 1 holds two cards, here 1 and 2. Foundations
    // left out hold just their base card, and discard piles left out are empty.
    TGameState state = Position("n 5 / f1 2 / d1 5 3 / d3 4 / stock 1 1 1 2 2 3 3 4 4 5 5 5");
    EXPECT_EQ(PositionText(state.Game, RuleType::Standard),
              "max: 5; rules: standard; foundation 1: 1 2; foundation 2: 2; foundation 3: 3; foundation 4: 4; "
              "discard 1: 5 3; discard 2:; discard 3: 4; discard 4:; stock: 1 1 1 2 2 3 3 4 4 5 5 5");
    state = Position("n 9 / f3 4 / stock 9 4 3 ");
    // Foundation 3 goes up in threes and wraps past the max number: 3, 6, 9, then 12 - 9 = 3. The
    // few cards here are no full game, and the writer does not mind; counting them is the reader's
    // part.
    EXPECT_EQ(PositionText(state.Game, RuleType::Chojin),
              "max: 9; rules: chojin; foundation 1: 1; foundation 2: 2; foundation 3: 3 6 9 3; foundation 4: 4; "
              "discard 1:; discard 2:; discard 3:; discard 4:; stock: 9 4 3");
}

// Compares a position read from text with the game it was written from, including values the line
// does not spell out, such as the points and the stock size.
void ExpectSameGame(const TGivenPosition& read, const TGameState& played, RuleType rule)
{
    const TGame &a = read.State.Game, &b = played.Game;
    EXPECT_EQ(read.Rule, rule);
    EXPECT_EQ(a.MaxNumber, b.MaxNumber);
    EXPECT_EQ(a.StockSize, b.StockSize);
    EXPECT_EQ(a.Points, b.Points);
    // The line says nothing about the last move, so a game read from it has nothing to undo, even
    // where the played game has.
    EXPECT_FALSE(read.State.UndoAvailable);
    for (int k = 1; k <= 4; ++k) {
        // Piles are compared by face, which is all the line records.
        EXPECT_EQ(Faces(a, a.Foundations[k]), Faces(b, b.Foundations[k])) << "foundation " << k;
        EXPECT_EQ(Faces(a, a.DiscardPiles[k]), Faces(b, b.DiscardPiles[k])) << "discard " << k;
    }
    EXPECT_EQ(Faces(a, a.Stock), Faces(b, b.Stock));
    // Compared with the played game's present stock on purpose. The line does not carry the first
    // deal, so the stock as read also becomes the saved one.
    EXPECT_EQ(Faces(a, a.SavedStock), Faces(b, b.Stock));
}

// Random legal play with an undo now and then, foundation moves preferred half
// the time so that games get far; every position on the way is written, read
// and written again.
TEST(PositionTextTest, EveryPositionOfRandomPlayReadsBackAsItself)
{
    // A fixed seed, so a failing game can be played again exactly.
    TStdRandom random(2027);
    for (int n = MinMaxNumber; n <= MaxMaxNumber; n += 2)
        for (RuleType rule : {RuleType::Standard, RuleType::Chojin})
            for (RegularSort sort : {RegularSort::Off, RegularSort::On})
                for (int g = 0; g < GamesPerKind; ++g) {
                    SCOPED_TRACE(testing::Message() << "N=" << n << (rule == RuleType::Chojin ? " chojin" : "")
                                                    << (sort == RegularSort::On ? " regular" : "") << " game " << g);
                    TGameState state{};
                    SetMaxNumber(state.Game, n);
                    NewDeal(state, sort, rule, random);
                    // One round for each position. The loop ends when no legal move is left or the
                    // game is won; the winning position itself is not written.
                    for (;;) {
                        const std::string text = PositionText(state.Game, rule);
                        const TResult<TGivenPosition> read = PositionFromText(text);
                        // Must come before the result is dereferenced, which needs a successful
                        // read.
                        ASSERT_TRUE(read) << read.Error() << "\n" << text;
                        // Comparing the two texts would miss a value that the line does not
                        // contain; ExpectSameGame covers those.
                        ASSERT_EQ(PositionText(read->State.Game, read->Rule), text);
                        ExpectSameGame(*read, state, rule);
                        // The checks in ExpectSameGame do not stop the caller. Without this return
                        // one fault would be reported again for position after position.
                        if (HasFailure())
                            return;
                        // About one round in ten takes the last move back. The continue sends the
                        // position after the undo through the same checks.
                        if (UndoAvailable(state) && random.RandomInt(10) == 0) {
                            UndoLastMove(state);
                            continue;
                        }
                        const TMoveList moves = LegalMoves(state.Game, rule);
                        if (moves.empty())
                            break;
                        // Foundation moves come first in the list.
                        const bool toFoundation = !moves[0].ToDiscard() && random.RandomInt(2) == 0;
                        const TMove move = toFoundation ? moves[0] : moves[random.RandomInt(moves.size())];
                        if (PlayMove(state, rule, move) == TMoveOutcome::Won)
                            break;
                    }
                }
}

TEST(PositionTextTest, ReadsFreeSpacingAsTheLineItWrites)
{
    const std::string canonical =
        "max: 5; rules: standard; foundation 1: 1 2; foundation 2: 2; foundation 3: 3; foundation 4: 4; "
        "discard 1: 5 3; discard 2:; discard 3: 4; discard 4:; stock: 1 1 1 2 2 3 3 4 4 5 5 5";
    // Spaces and tabs may be added or left out around the separators, a single semicolon may
    // follow the stock, and leading zeros do not count: 005 is read as 5.
    for (const std::string& text : {
             canonical + ";",
             canonical + " ;  ",
             std::string("  max:5;rules:\tstandard ;foundation   1 : 1\t2;foundation 2:2;foundation 3: 3;"
                         "foundation 4: 4;discard 1:5  3;discard 2: ;discard 3:4;discard 4:;stock:1 1 1 2 2 3 3 4 4 "
                         "5 5 005"),
         }) {
        SCOPED_TRACE(text);
        const TResult<TGivenPosition> read = PositionFromText(text);
        ASSERT_TRUE(read) << read.Error();
        EXPECT_EQ(PositionText(read->State.Game, read->Rule), canonical);
        // The points are worked out from the piles: the 2 on foundation 1 is the one card above
        // the base cards.
        EXPECT_EQ(read->State.Game.Points, 1);
    }
}

// Each line differs from a good one in one place, and the reason names it.
TEST(PositionTextTest, RefusesEachMalformedLineWithItsReason)
{
    const std::string head = "max: 5; rules: standard; ";
    const std::string foundations = "foundation 1: 1 2; foundation 2: 2; foundation 3: 3; foundation 4: 4; ";
    const std::string discards = "discard 1: 5 3; discard 2:; discard 3: 4; discard 4:; ";
    const std::string stock = "stock: 1 1 1 2 2 3 3 4 4 5 5 5";
    const std::string good = head + foundations + discards + stock;
    // If the unchanged line were refused, the refusals below would prove nothing about the changes
    // made to it.
    ASSERT_TRUE(PositionFromText(good));
    // Replaces the first occurrence only, so "stock: 1" changes just the first card of the stock.
    // The check catches a pattern that no longer occurs in the good line.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // A reverse play for N = 9 holds six 9s; this line has one turned into an 8.
    const std::string reverse9 =
        "max: 9; rules: standard; foundation 1: 1; foundation 2: 2; foundation 3: 3; foundation 4: 4; discard 1:; "
        "discard 2:; discard 3:; discard 4:; stock: 1 1 2 2 4 4 3 3 3 3 3 6 6 6 6 6 6 9 9 9 9 9 8 5 5 5 7 7 7 8 8 8";
    // The reasons have an order: a bad face or pile is named before the card counts, and of two
    // wrong counts the lower face is named, so turning a 1 into a 2 reports face 1. For 5 each
    // foundation runs through all faces once, giving four of each. For 9, foundation 3 repeats 3 6
    // 9 three times, so each of these occurs 3 + 3 = 6 times and the other faces three times.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "the position is empty"},
        {" \t ", "the position is empty"},
        {"max: 5", "the position ends after max, before rules"},
        {head + foundations + discards, "the position ends after discard 4, before stock"},
        {good + "; stock: 1", "the position goes on after the stock: 'stock: 1'"},
        {good + ";;", "the position goes on after the stock: ''"},
        {with("max: 5", "max 5"), "expected 'max:' where the position has 'max 5'"},
        {with("foundation 3: 3; foundation 4: 4", "foundation 4: 4; foundation 3: 3"),
         "expected 'foundation 3:' where the position has 'foundation 4: 4'"},
        {with("stock:", "stock"), "expected 'stock:' where the position has 'stock 1 1 1 2 2 3 3 4 4 5 5 5'"},
        {with("discard 2:; ", ""), "expected 'discard 2:' where the position has 'discard 3: 4'"},
        {with("max: 5", "max: 13 5"), "max: '13 5' is not an odd number from 5 to 25"},
        {with("max: 5", "max: 14"), "max: '14' is not an odd number from 5 to 25"},
        {with("max: 5", "max: 3"), "max: '3' is not an odd number from 5 to 25"},
        {with("max: 5", "max: 27"), "max: '27' is not an odd number from 5 to 25"},
        {with("max: 5", "max:"), "max: '' is not an odd number from 5 to 25"},
        {with("standard", "sumaro"), "rules: 'sumaro' is neither standard nor chojin"},
        {with("standard", "Chojin"), "rules: 'Chojin' is neither standard nor chojin"},
        {with("discard 3: 4", "discard 3: 6"), "discard 3: '6' is not a face number from 1 to 5"},
        {with("stock: 1", "stock: 0"), "stock: '0' is not a face number from 1 to 5"},
        {with("stock: 1", "stock: -1"), "stock: '-1' is not a face number from 1 to 5"},
        {with("stock: 1", "stock: 1,"), "stock: '1,' is not a face number from 1 to 5"},
        {with("stock: 1", "stock: 99999999999999999999999"),
         "stock: '99999999999999999999999' is not a face number from 1 to 5"},
        {with("foundation 3: 3", "foundation 3:"), "foundation 3 is empty; it always holds its base card 3"},
        {with("foundation 1: 1 2", "foundation 1: 1 2 3 4 5 1"), "foundation 1 holds 6 cards; it is complete with 5"},
        {with("foundation 2: 2", "foundation 2: 2 3"), "foundation 2 is out of step: its card 2 is 3, where it takes 4"},
        {with("foundation 1: 1 2", "foundation 1: 2"), "foundation 1 is out of step: its card 1 is 2, where it takes 1"},
        {"max: 5; rules: chojin; " + foundations + "discard 1: 5 3; discard 2:; discard 3:; discard 4: 4; " + stock,
         "discard 4 holds cards; under chojin it is out of play and stays empty"},
        {with(" 5 5 5", " 5 5"), "the position holds 3 cards of face 5; a game for max number 5 holds 4"},
        {good + " 2", "the position holds 5 cards of face 2; a game for max number 5 holds 4"},
        {with("stock: 1", "stock: 2"), "the position holds 3 cards of face 1; a game for max number 5 holds 4"},
        {reverse9, "the position holds 4 cards of face 8; a game for max number 9 holds 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TResult<TGivenPosition> read = PositionFromText(c.text);
        // Stops at the first line that is wrongly accepted, as there is no error to read then. A
        // wrong reason lets the remaining cases run.
        ASSERT_FALSE(read);
        EXPECT_EQ(read.Error(), c.reason);
    }
}

}  // namespace
