// SPDX-License-Identifier: GPL-3.0-or-later
// The deal: fixed-answer deals card by card, the cards of a deal, restart.
#include "engine_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// Checks what a deal leaves in the stock, foundations and saved stock, by fixed card orders, by
// counts worked out from N, and by reading stocks back from text. Dealt serves the tests that need
// just the finished game: it zeroes a state, sets the max number first because the stock's size
// follows from it, and then deals. Cards hold values 0 to N - 1, with value 0 shown as face N, so
// counts are indexed by value while expected stocks are written as faces. The random source comes
// in by reference and moves on with each deal, so two deals from one source continue a single
// sequence.
TGameState Dealt(int n, RegularSort sort, RuleType rule, TRandomSource& random)
{
    TGameState state{};
    SetMaxNumber(state.Game, n);
    NewDeal(state, sort, rule, random);
    return state;
}

struct ScriptedDeal {
    const char* name;
    RegularSort sort;
    // The answers that TScriptedRandom gives in place of chance: ints for whole-number draws,
    // reals for fractional ones.
    std::vector<int> ints;
    std::vector<double> reals;
    const char* stock;  // face numbers, bottom card first
};

class ScriptedDealTest : public testing::TestWithParam<ScriptedDeal> {};

TEST_P(ScriptedDealTest, StockReadsCardByCard)
{
    const ScriptedDeal& c = GetParam();
    // The script is built anew for each parameter, so no case starts in the middle of another's
    // answers.
    TScriptedRandom random(c.ints, c.reals);
    const TGameState state = Dealt(5, c.sort, RuleType::Standard, random);
    EXPECT_EQ(Faces(state.Game, state.Game.Stock), c.stock);
}

// In the second case the bottom 5 of the first has gone to the top and the rest has moved down
// one. The third lays down the foundations' cards from the last to the second, one from each of
// foundations 1 to 4 in turn. For N=5 the fifth cards are 5 5 5 5, the fourth 4 3 2 1, the third 3
// 1 4 2 and the second 2 4 1 3.
INSTANTIATE_TEST_SUITE_P(
    FixedAnswers, ScriptedDealTest,
    testing::Values(
        ScriptedDeal{"ShuffleEveryCardWithItself", RegularSort::Off, {-1}, {}, "5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5"},
        ScriptedDeal{"ShuffleAlwaysFirst", RegularSort::Off, {0}, {}, "1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 5"},
        ScriptedDeal{"ReverseStraightToStock", RegularSort::On, {0, 1, 2, 3}, {0.9},
                     "5 5 5 5 4 3 2 1 3 1 4 2 2 4 1 3"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DealTest, ReverseStraightToStockEndsWithTheCardFoundationFourNeeds)
{
    TScriptedRandom random({0, 1, 2, 3}, {0.9});
    const TGameState state = Dealt(5, RegularSort::On, RuleType::Standard, random);
    // Foundation 4 holds just its base card 4, so it needs 8 mod 5 = 3, and 3 is the last face in
    // the scripted order above.
    EXPECT_EQ(state.Game.Stock.Top(), NextNeeded(state.Game, 4));
    EXPECT_TRUE(state.Game.AllAtBase && state.Game.DiscardsEmpty);
}

// Stock value counts: value v -> how many.
std::vector<int> StockCounts(const TGame& game)
{
    // One slot for each value from 0 to MaxNumber - 1. Pile cards are numbered from 1, and at()
    // throws if a card holds a value outside the range instead of writing past the vector.
    std::vector<int> counts(game.MaxNumber, 0);
    for (int k = 1; k <= game.Stock.Count; ++k)
        ++counts.at(game.Stock.Cards[k]);
    return counts;
}

// What the stock must hold: four of each value less the base cards, or for a
// reverse play with N a multiple of 3, the cards of the complete foundations.
std::vector<int> ExpectedStock(int n, bool byReversePlay)
{
    std::vector<int> counts(n, 0);
    if (byReversePlay) {
        // Card j of foundation i has value i * j mod n, and j starts at 2 because the base card is
        // not in the stock. For n = 9, foundation 3 adds 6 0 3 6 0 3 6 0. When 3 does not divide
        // the odd n, each foundation passes every value once, and the result equals the other
        // branch.
        for (int i = 1; i <= 4; ++i)
            for (int j = 2; j <= n; ++j)
                ++counts[(i * j) % n];
    } else {
        // For n = 5 this gives 4 3 3 3 3, which adds up to the 16 cards of the stock.
        for (int v = 0; v < n; ++v)
            counts[v] = v >= 1 && v <= 4 ? 3 : 4;
    }
    return counts;
}

TEST(DealTest, CardsOfEveryDeal)
{
    // One generator runs through all combinations, so the 20 rounds are different stretches of its
    // sequence, while the fixed seed makes a failure repeatable.
    TStdRandom random(7);
    for (int n = MinMaxNumber; n <= MaxMaxNumber; n += 2)
        for (RegularSort sort : {RegularSort::Off, RegularSort::On})
            for (RuleType rule : {RuleType::Standard, RuleType::Chojin})
                for (int round = 0; round < 20; ++round) {
                    SCOPED_TRACE(testing::Message() << "N=" << n << " regular=" << (sort == RegularSort::On)
                                                    << " chojin=" << (rule == RuleType::Chojin));
                    const TGameState state = Dealt(n, sort, rule, random);
                    const TGame& game = state.Game;
                    // Four cards of each of n values, less the four base cards. The counts below
                    // check which cards these are, and the order is left open.
                    ASSERT_EQ(game.Stock.Count, 4 * n - 4);
                    ASSERT_EQ(StockCounts(game), ExpectedStock(n, sort == RegularSort::On));
                    ASSERT_EQ(game.Points, 0);
                    ASSERT_FALSE(state.UndoAvailable);
                    // The saved stock has to match the dealt one card by card, as it is the order
                    // that a restart can go back to.
                    ASSERT_EQ(game.SavedStock.Count, game.Stock.Count);
                    for (int k = 1; k <= game.Stock.Count; ++k)
                        ASSERT_EQ(game.SavedStock.Cards[k], game.Stock.Cards[k]);
                }
}

TEST(DealTest, ReversePlayCountsForMultiplesOfThree)
{
    // Two each of 1, 2 and 4, five of 3, six of every other multiple of 3, three of the rest.
    TStdRandom random(9);
    for (int n : {9, 15, 21})
        for (RuleType rule : {RuleType::Standard, RuleType::Chojin}) {
            const std::vector<int> counts = StockCounts(Dealt(n, RegularSort::On, rule, random).Game);
            for (int v = 0; v < n; ++v) {
                // Foundations 1, 2 and 4 pass each value once, and foundation 3 passes each
                // multiple of 3 three times, so a multiple of 3 comes to 6. Base cards lie outside
                // the stock and take one off their own value: 3 - 1 = 2 for values 1, 2 and 4, and
                // 6 - 1 = 5 for value 3. For N=9 the sum is 3 * 2 + 5 + 2 * 6 + 3 * 3 = 32, or 4 *
                // 9 - 4.
                const int expected = (v == 1 || v == 2 || v == 4) ? 2 : v == 3 ? 5 : v % 3 == 0 ? 6 : 3;
                EXPECT_EQ(counts[v], expected) << "N=" << n << " value " << v;
            }
        }
}

TEST(DealTest, Max25FillsTheStockByBothMethods)
{
    TStdRandom random(25);
    for (RegularSort sort : {RegularSort::Off, RegularSort::On}) {
        const TGameState state = Dealt(25, sort, RuleType::Standard, random);
        // The largest deal has 4 * 25 - 4 = 96 cards and must fill the pile exactly; a smaller
        // PileCapacity could not hold it.
        EXPECT_EQ(state.Game.Stock.Count, PileCapacity);
        EXPECT_EQ(state.Game.StockSize, 96);
    }
}

// The engine's own draws, with a look at the game before each: the reverse
// play draws at every step, so the look sees every pile it builds.
class TWatchingRandom final : public TRandomSource {
public:
    // Keeps a reference, not a copy, so the game must be the very one being dealt and must outlive
    // this object.
    TWatchingRandom(const TGame& game, std::uint32_t seed) : Game(game), Random(seed) {}
    int RandomInt(int n) override
    {
        // Looks before drawing, so what is recorded is the table as the previous step left it.
        Look();
        return Random.RandomInt(n);
    }
    double RandomReal() override
    {
        Look();
        return Random.RandomReal();
    }
    // Does nothing, so a request to reseed cannot replace the seed given to the constructor, and a
    // failing round can be repeated.
    void SeedRandom() override {}

    // The highest count seen at any look, not the last one: a card put on pile four and taken off
    // again before the end still shows, provided a draw falls in between.
    int MostOnPileFour = 0;
    int Looks = 0;

private:
    void Look()
    {
        // std::max needs both arguments of one type, hence the conversion of the count to int.
        MostOnPileFour = std::max(MostOnPileFour, int{Game.DiscardPiles[4].Count});
        ++Looks;
    }
    const TGame& Game;
    TStdRandom Random;
};

TEST(DealTest, ChojinReversePlayNeverUsesDiscardPileFour)
{
    for (int n = MinMaxNumber; n <= MaxMaxNumber; n += 2)
        for (std::uint32_t round = 0; round < 30; ++round) {
            // Dealt is not used here, because the watcher needs a reference to the game before the
            // deal begins, and Dealt keeps its state to itself until the deal is done.
            TGameState state{};
            SetMaxNumber(state.Game, n);
            TWatchingRandom random(state.Game, round);
            NewDeal(state, RegularSort::On, RuleType::Chojin, random);
            ASSERT_EQ(random.MostOnPileFour, 0) << "N=" << n << " round " << round;
            // Two draws at least for each card taken off a foundation: the look was not idle.
            ASSERT_GE(random.Looks, 2 * StockSizeFor(n)) << "N=" << n;
        }
}

TEST(DealTest, RestartGivesTheDealtOrderBack)
{
    TStdRandom random(11);
    TGameState state = Dealt(13, RegularSort::Off, RuleType::Standard, random);
    // A copy taken before the moves, since the stock itself changes with them.
    const TCardPile dealt = state.Game.Stock;
    MoveStockToDiscard(state, 1);
    MoveStockToDiscard(state, 2);
    // The second restart shows that the first one left the saved order as it was, ready for
    // further use.
    RestartGame(state);
    RestartGame(state);
    ASSERT_EQ(state.Game.Stock.Count, dealt.Count);
    for (int k = 1; k <= dealt.Count; ++k)
        EXPECT_EQ(state.Game.Stock.Cards[k], dealt.Cards[k]);
    EXPECT_EQ(state.Game.Points, 0);
    EXPECT_EQ(state.Game.DiscardPiles[1].Count, 0);
    EXPECT_FALSE(state.UndoAvailable);

    // After a new deal, restart gives the new deal, never the older one.
    NewDeal(state, RegularSort::On, RuleType::Standard, random);
    // Taken after a new deal over the same state. If NewDeal did not renew the saved stock, the
    // restart below would bring back the first deal and the comparison would fail.
    const TCardPile second = state.Game.Stock;
    MoveStockToDiscard(state, 3);
    RestartGame(state);
    for (int k = 1; k <= second.Count; ++k)
        EXPECT_EQ(state.Game.Stock.Cards[k], second.Cards[k]);
}

// Foundation 3 takes three of each multiple of 3 and the other three one each:
// six, where a shuffled deal holds four, so such a deal can never be won.
TEST(DealTest, ShuffledMultipleOfThreeHoldsTooFewMultiplesOfThreeToWin)
{
    TStdRandom random(3);
    for (int n : {9, 15, 21}) {
        TGameState state = Dealt(n, RegularSort::Off, RuleType::Standard, random);
        // Counts the base cards with the stock: value 3 has three cards in the stock and one on
        // foundation 3, which makes the 4 expected below.
        const std::vector<int> held = ValueCounts(state.Game);
        std::vector<int> needed(static_cast<std::size_t>(n), 0);
        for (int f = 1; f <= 4; ++f) {
            TFoundationPile& foundation = state.Game.Foundations[f];
            ++needed[foundation.Cards[1]];
            // Plays the foundation to its end by raising the count alone, with no card written, so
            // this relies on NextNeeded going by the count and not by the top card. For N=9,
            // foundation 2 asks in turn for 4 6 8 1 3 5 7 0 after its base card 2.
            for (foundation.Count = 1; foundation.Count < n; ++foundation.Count)
                ++needed[NextNeeded(state.Game, f)];
        }
        // Starts at 0 because value 0 is face N, itself a multiple of 3 for these N.
        for (int v = 0; v < n; v += 3) {
            EXPECT_EQ(held[v], 4) << "N=" << n << " value " << v;
            EXPECT_EQ(needed[v], 6) << "N=" << n << " value " << v;
        }
    }
}

// The first deals of the seeded generator, pinned: players' seeded deals and the
// winnability figures depend on them being the same with every standard library.
TEST(DealTest, SeededDealsStayTheSame)
{
    struct Case {
        std::uint32_t seed;
        int n;
        RegularSort sort;
        RuleType rule;
        const char* first;  // face numbers, bottom card first
        const char* second;
    } cases[] = {
        {1, 5, RegularSort::Off, RuleType::Standard,
         "1 4 3 5 3 2 3 1 5 5 2 2 1 4 4 5",
         "4 5 5 1 2 3 5 3 2 1 3 4 2 4 5 1"},
        {1, 5, RegularSort::On, RuleType::Standard,
         "5 3 3 4 5 5 1 2 5 2 1 4 2 4 3 1",
         "5 5 1 5 4 2 5 3 1 3 1 4 2 3 2 4"},
        {1, 5, RegularSort::On, RuleType::Chojin,
         "5 3 3 5 5 1 5 4 2 2 3 2 1 4 1 4",
         "5 5 2 4 5 1 4 3 1 5 2 3 1 4 3 2"},
        {1, 13, RegularSort::Off, RuleType::Standard,
         "10 13 13 4 9 7 13 1 5 8 12 12 11 13 10 12 6 6 3 4 8 5 10 9 9 10 7 2 5 7 11 11 8 6 2 7 6 9 1 5 12 1 11 8 2 4 3 3",
         "11 5 6 12 10 4 11 11 13 12 8 5 4 13 4 3 12 13 6 10 7 11 7 12 2 5 8 8 1 10 6 13 7 8 9 1 3 7 6 10 3 1 5 9 9 2 2 9"},
        {1, 13, RegularSort::On, RuleType::Standard,
         "13 11 11 12 13 13 9 10 5 13 7 7 10 1 3 12 8 1 10 7 1 9 8 6 11 4 4 6 10 6 5 5 8 2 5 9 2 9 11 7 2 3 3 6 12 8 12 4",
         "13 13 12 13 9 11 13 10 1 9 2 7 6 11 7 5 1 7 5 3 4 8 10 9 3 10 1 12 8 5 6 7 8 4 2 6 4 9 3 10 6 12 11 8 2 5 11 12"},
        {1, 13, RegularSort::On, RuleType::Chojin,
         "13 11 11 13 13 9 13 12 5 10 1 10 10 9 6 7 2 4 6 1 8 5 8 5 12 10 11 8 5 6 9 4 7 11 4 7 2 12 3 3 1 8 6 9 12 2 3 7",
         "13 13 10 13 11 7 10 6 9 4 5 7 1 9 13 11 2 12 5 10 11 11 9 7 1 7 8 3 5 2 6 8 12 3 12 4 6 10 8 6 4 2 8 3 1 9 12 5"},
        {4242, 5, RegularSort::Off, RuleType::Standard,
         "4 4 5 5 3 2 2 3 3 2 1 5 1 1 5 4",
         "4 2 5 4 3 1 1 5 1 5 2 4 3 5 2 3"},
        {4242, 5, RegularSort::On, RuleType::Standard,
         "5 5 4 3 5 5 3 2 2 4 1 1 1 4 3 2",
         "5 5 1 5 5 2 3 3 1 2 4 4 3 2 1 4"},
        {4242, 5, RegularSort::On, RuleType::Chojin,
         "5 5 4 3 5 5 1 1 2 4 3 3 1 4 2 2",
         "5 4 3 5 5 1 2 2 5 3 1 4 1 4 3 2"},
        {4242, 13, RegularSort::Off, RuleType::Standard,
         "10 9 8 2 7 8 12 1 8 6 2 6 4 11 4 5 8 3 3 9 11 10 7 3 1 12 7 10 1 12 11 2 10 12 5 7 5 6 6 11 5 13 13 13 4 9 13 9",
         "2 4 1 6 3 1 1 10 7 5 11 11 10 11 3 9 12 3 6 5 7 9 10 11 6 13 12 10 9 9 13 12 13 8 8 8 2 13 5 2 6 12 5 8 7 7 4 4"},
        {4242, 13, RegularSort::On, RuleType::Standard,
         "13 13 12 11 13 13 11 10 10 7 4 9 9 1 1 10 11 8 9 5 8 5 2 7 2 6 3 7 5 3 6 1 5 12 3 10 8 12 4 6 2 4 11 6 12 7 9 8",
         "13 13 5 10 7 9 13 4 1 13 12 1 11 9 11 10 7 6 8 5 2 11 10 2 11 9 3 8 1 12 6 5 7 7 6 10 8 9 12 4 3 6 4 2 5 3 8 12"},
        {4242, 13, RegularSort::On, RuleType::Chojin,
         "13 13 12 11 13 13 9 10 7 11 5 9 8 5 7 1 7 9 3 1 10 6 10 6 12 2 5 4 11 11 4 3 6 8 12 8 6 4 12 9 2 2 5 3 8 1 7 10",
         "12 9 13 13 11 5 9 8 6 1 7 10 13 7 4 2 1 11 4 3 3 1 12 5 2 7 10 3 11 2 12 5 9 8 8 4 6 9 5 12 6 6 10 8 10 7 11 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", N=" << c.n << " regular=" << (c.sort == RegularSort::On)
                                        << " chojin=" << (c.rule == RuleType::Chojin));
        // A new generator for each case, so a row depends on its own seed alone and rows can be
        // added or reordered freely.
        TStdRandom random(c.seed);
        TGameState state = Dealt(c.n, c.sort, c.rule, random);
        EXPECT_EQ(Faces(state.Game, state.Game.Stock), c.first);
        // Deals again over the used state with the same generator. This pins how many draws the
        // first deal takes as well as their effect, because one draw more or fewer would shift all
        // that follow.
        NewDeal(state, c.sort, c.rule, random);
        EXPECT_EQ(Faces(state.Game, state.Game.Stock), c.second);
    }
}

TEST(DealFromTextTest, GivesTheGameAtItsBeginning)
{
    struct Case {
        const char* why;
        int n;
        std::string text;
        const char* stock;  // face numbers, bottom card first
    } cases[] = {
        {"spaces", 5, "5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5", "5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5"},
        {"commas, tabs, line breaks and runs of them", 5, ",5,1\t2\r\n3 4  5 1 2 3 4 5 1 2 3 4 5\n",
         "5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5"},
        {"leading zeros", 5, "05 1 2 3 4 5 1 2 3 4 5 1 2 3 4 005", "5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The max number is not set beforehand: DealFromText has to set it, and the stock size
        // with it, from the n it is given.
        TGameState state{};
        // An empty optional means that the text was accepted. ASSERT is used because the checks
        // after it make no sense on a refused stock.
        ASSERT_EQ(DealFromText(state, c.n, c.text), std::nullopt);
        const TGame& game = state.Game;
        EXPECT_EQ(Faces(game, game.Stock), c.stock);
        // The saved stock must hold the text's order as well, or a restart would not return to
        // this deal.
        EXPECT_EQ(Faces(game, game.SavedStock), c.stock);
        EXPECT_EQ(game.MaxNumber, c.n);
        EXPECT_EQ(game.StockSize, 4 * c.n - 4);
        EXPECT_EQ(game.Points, 0);
        EXPECT_FALSE(state.UndoAvailable);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(game.Foundations[i].Count, 1);
            EXPECT_EQ(game.DiscardPiles[i].Count, 0);
        }
    }
    // Every dealt stock reads back as itself, the reverse-play ones with 3 dividing N too.
    TStdRandom random(5);
    // 9 and 21 are the multiples of 3 here, where a reverse play holds other cards than a shuffle
    // does, so both sets have to be accepted for the same N.
    for (int n : {5, 9, 13, 21, 25})
        for (RegularSort sort : {RegularSort::Off, RegularSort::On}) {
            SCOPED_TRACE(testing::Message() << "N=" << n << " regular=" << (sort == RegularSort::On));
            const TGameState dealt = Dealt(n, sort, RuleType::Chojin, random);
            TGameState read{};
            // Reads into a fresh state, so the match below can come from the text alone and not
            // from cards left by the deal.
            ASSERT_EQ(DealFromText(read, n, Faces(dealt.Game, dealt.Game.Stock)), std::nullopt);
            EXPECT_EQ(Faces(read.Game, read.Game.Stock), Faces(dealt.Game, dealt.Game.Stock));
        }
}

TEST(DealFromTextTest, NamesTheFaultAndKeepsTheGame)
{
    const std::string stock5 = "5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5";
    // The rows also fix which fault is named when there are several. "6 " before a full stock
    // makes 17 cards, yet the bad face is reported and not the size. In both WrongCards rows two
    // faces have a wrong count, and the lower one is named: face 1 before face 5, and face 8
    // before face 9. The 21-digit number is too large for 64 bits and must be quoted as written,
    // not wrapped into range.
    struct Case {
        int n;
        std::string text;
        TStockError::TKind kind;
        const char* message;
    } cases[] = {
        {5, "6 " + stock5, TStockError::TKind::NotAFace, "stock: '6' is not a face number from 1 to 5"},
        {5, stock5 + " 0", TStockError::TKind::NotAFace, "stock: '0' is not a face number from 1 to 5"},
        {5, "-1 " + stock5, TStockError::TKind::NotAFace, "stock: '-1' is not a face number from 1 to 5"},
        {5, "1.0 " + stock5, TStockError::TKind::NotAFace, "stock: '1.0' is not a face number from 1 to 5"},
        {13, "123456789012345678901", TStockError::TKind::NotAFace,
         "stock: '123456789012345678901' is not a face number from 1 to 13"},
        {5, "1 2 3", TStockError::TKind::WrongSize, "stock holds 3 cards; a deal for max number 5 holds 16"},
        {5, stock5 + " 5", TStockError::TKind::WrongSize, "stock holds 17 cards; a deal for max number 5 holds 16"},
        {13, "", TStockError::TKind::WrongSize, "stock holds 0 cards; a deal for max number 13 holds 48"},
        {5, "5 5 2 3 4 5 1 2 3 4 5 1 2 3 4 5", TStockError::TKind::WrongCards,
         "stock holds 2 cards of face 1; a deal for max number 5 holds 3"},
        // Six 9s as a reverse play for 9 holds, but the other faces of a shuffled
        // deal: neither deal's cards. The count named is the shuffled deal's.
        {9, "9 9 9 9 9 9 1 1 1 2 2 2 3 3 3 4 4 4 5 5 5 5 6 6 6 6 7 7 7 7 8 8", TStockError::TKind::WrongCards,
         "stock holds 2 cards of face 8; a deal for max number 9 holds 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStdRandom random(1);
        TGameState state = Dealt(c.n, RegularSort::Off, RuleType::Standard, random);
        // One move puts the game under way, so a refused text that reset it to a beginning would
        // show as a difference.
        MoveStockToDiscard(state, 2);
        const TGameState before = state;
        const std::optional<TStockError> error = DealFromText(state, c.n, c.text);
        // Must stop here when there is no error, because the next lines dereference the optional.
        ASSERT_NE(error, std::nullopt);
        EXPECT_EQ(error->Kind, c.kind);
        EXPECT_EQ(StockErrorText(*error, "stock"), c.message);
        // Comparing the bytes covers every field of the state at once, including ones added later.
        EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0) << "a refused stock changed the game";
    }
}

}  // namespace
