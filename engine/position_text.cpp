// SPDX-License-Identifier: GPL-3.0-or-later
#include "position_text.h"

#include "text_words.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Writes a position as one line of labelled fields and reads such a line back, with both
// directions taking their field names from the same label table. Reading runs in stages that rely
// on each other: split at semicolons, match labels in order, parse the max number and rules, then
// the cards, and only then check foundations and card totals. The piles are filled last, so the
// first failing check returns its message before any card is placed. Text shows face numbers 1 to
// n, while piles hold values modulo n, so face n is stored as 0.
constexpr int FieldCount = 11;  // max, rules, four foundations, four discard piles, stock

// Fields count from 0, so 2-5 are the foundations, 6-9 the discard piles and 10 the stock. Callers
// reach foundation f as field 1 + f and discard pile d as 5 + d; for example, field 7 is "discard
// 2".
std::string Label(int field)
{
    if (field == 0)
        return "max";
    if (field == 1)
        return "rules";
    if (field <= 5)
        return "foundation " + std::to_string(field - 1);
    if (field <= 9)
        return "discard " + std::to_string(field - 5);
    return "stock";
}

const char* RuleWord(RuleType rule)
{
    return rule == RuleType::Chojin ? "chojin" : "standard";
}

// Cards are indexed from 1, the bottom one. Each brings its own leading space, so an empty pile
// adds nothing and leaves a bare "discard 2:".
template <int Capacity>
void AppendPile(std::string& text, const TGame& game, const TPile<Capacity>& pile)
{
    for (int k = 1; k <= pile.Count; ++k)
        text += " " + CardText(game, pile.Cards[k]);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::vector<std::string_view> Words(std::string_view text)
{
    return SplitWords(text, IsBlank);
}

// Decimal digits only (leading zeros allowed, as in a stock), at most 1000; else 0.
int Whole(std::string_view word)
{
    // Zero can stand for failure because no card face is 0: the range check on faces turns it away
    // along with real out-of-range numbers.
    return DecimalValue(word, 1000).value_or(0);
}

// Returns a view into the text given. When all of it is blank, the first loop runs to the end and
// the result is empty.
std::string_view Trimmed(std::string_view text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string Quoted(std::string_view word)
{
    return "'" + std::string(word) + "'";
}

// Cards of each value (index 0..n-1) that a game for n holds: four of each
// after a shuffle, the cards of the complete foundations after a reverse play.
std::vector<int> ShuffledCounts(int n)
{
    return std::vector<int>(static_cast<std::size_t>(n), 4);
}

// Differs from four of each only when n is a multiple of 3. With n = 9, foundation 3 takes 3, 6, 9
// three times over, so those faces count six each and the others three.
std::vector<int> ReversePlayCounts(int n)
{
    std::vector<int> counts(static_cast<std::size_t>(n), 0);
    for (int f = 1; f <= 4; ++f)
        for (int j = 1; j <= n; ++j)
            ++counts[FoundationSlotValue(f, j, n)];
    return counts;
}

// Counts the values whose totals differ, not by how much. Requires b to be at least as long as a.
int Differences(const std::vector<int>& a, const std::vector<int>& b)
{
    int differing = 0;
    for (std::size_t v = 0; v < a.size(); ++v)
        differing += a[v] != b[v];
    return differing;
}

}  // namespace

std::string PositionText(const TGame& game, RuleType ruleType)
{
    assert(IsValidMaxNumber(game.MaxNumber));
    // Such cards would give a line that PositionFromText refuses.
    assert(!CardsOutOfPlay(game, ruleType));
    std::string text = "max: " + std::to_string(game.MaxNumber) + "; rules: " + RuleWord(ruleType);
    for (int f = 1; f <= 4; ++f) {
        text += "; " + Label(1 + f) + ":";
        AppendPile(text, game, game.Foundations[f]);
    }
    for (int d = 1; d <= 4; ++d) {
        text += "; " + Label(5 + d) + ":";
        AppendPile(text, game, game.DiscardPiles[d]);
    }
    text += "; stock:";
    AppendPile(text, game, game.Stock);
    return text;
}

TResult<TGivenPosition> PositionFromText(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        // With no semicolon left, find gives npos and min turns it into the text's end, so the
        // last piece is kept even when empty.
        const std::size_t end = std::min(text.find(';', start), text.size());
        fields.push_back(text.substr(start, end - start));
        if (end == text.size())
            break;
        start = end + 1;
    }
    // Only one blank extra field is dropped; a second closing semicolon is still reported as text
    // after the stock.
    if (fields.size() == FieldCount + 1 && Trimmed(fields.back()).empty())
        fields.pop_back();  // a closing semicolon

    // Each field "label: value", in order; the label's words may be spaced freely.
    std::vector<std::string_view> values;
    for (std::size_t k = 0; k < fields.size() && k < FieldCount; ++k) {
        const std::string_view field = fields[k];
        const int at = static_cast<int>(k);
        const std::size_t colon = field.find(':');
        std::string label;
        // Rejoining the words with single spaces makes "foundation   1" equal its label. Without a
        // colon the whole field is taken here, and the npos test below rejects it.
        for (std::string_view word : Words(field.substr(0, colon)))
            label += (label.empty() ? "" : " ") + std::string(word);
        if (colon != std::string_view::npos && label == Label(at)) {
            values.push_back(field.substr(colon + 1));
            continue;
        }
        // A line cut off after a semicolon, such as "max: 13;", ends here with one value, and the
        // message below names the gap: after max, before rules.
        if (Trimmed(field).empty() && k + 1 == fields.size())
            break;  // the text stops here
        return Fail("expected '" + Label(at) + ":' where the position has " +
                    Quoted(Trimmed(field).empty() ? std::string_view(";") : Trimmed(field)));
    }
    if (values.empty() && Trimmed(text).empty())
        return Fail(std::string("the position is empty"));
    // At least one value is present here: a blank text has just been refused, and any other bad
    // first field failed in the loop. So the label before the gap exists.
    if (values.size() < FieldCount)
        return Fail("the position ends after " + Label(static_cast<int>(values.size()) - 1) + ", before " +
                    Label(static_cast<int>(values.size())));
    if (fields.size() > FieldCount)
        return Fail("the position goes on after the stock: " + Quoted(Trimmed(fields[FieldCount])));

    const std::vector<std::string_view> maxWords = Words(values[0]);
    const int n = maxWords.size() == 1 ? Whole(maxWords[0]) : 0;
    if (!IsValidMaxNumber(n))
        return Fail("max: " + Quoted(Trimmed(values[0])) + " is not an odd number from 5 to 25");
    const std::vector<std::string_view> ruleWords = Words(values[1]);
    TGivenPosition given;
    if (ruleWords.size() == 1 && ruleWords[0] == RuleWord(RuleType::Standard))
        given.Rule = RuleType::Standard;
    else if (ruleWords.size() == 1 && ruleWords[0] == RuleWord(RuleType::Chojin))
        given.Rule = RuleType::Chojin;
    else
        return Fail("rules: " + Quoted(Trimmed(values[1])) + " is neither standard nor chojin");

    // Face numbers, read in full before any goes into a pile of fixed size.
    std::array<std::vector<int>, FieldCount> faces;
    for (int k = 2; k < FieldCount; ++k)
        for (std::string_view word : Words(values[static_cast<std::size_t>(k)])) {
            const int face = Whole(word);
            if (face < 1 || face > n)
                return Fail(Label(k) + ": " + Quoted(word) + " is not a face number from 1 to " + std::to_string(n));
            faces[static_cast<std::size_t>(k)].push_back(face);
        }

    for (int f = 1; f <= 4; ++f) {
        const std::vector<int>& cards = faces[static_cast<std::size_t>(1 + f)];
        const std::string name = Label(1 + f);
        if (cards.empty())
            return Fail(name + " is empty; it always holds its base card " + std::to_string(f));
        // Checked before the loop below, so that j stays within the n slots of a foundation.
        if (static_cast<int>(cards.size()) > n)
            return Fail(name + " holds " + std::to_string(cards.size()) + " cards; it is complete with " +
                        std::to_string(n));
        for (int j = 1; j <= static_cast<int>(cards.size()); ++j) {
            // A foundation's sequence is fixed, so its length alone decides its cards. With n =
            // 13, foundation 4 takes 4, 8, 12, then 16 - 13 = 3.
            const int wanted = FaceNumber(FoundationSlotValue(f, j, n), n);
            if (cards[static_cast<std::size_t>(j - 1)] != wanted)
                return Fail(name + " is out of step: its card " + std::to_string(j) + " is " +
                            std::to_string(cards[static_cast<std::size_t>(j - 1)]) + ", where it takes " +
                            std::to_string(wanted));
        }
    }
    // Index 9 is discard pile 4, being 5 + 4.
    if (given.Rule == RuleType::Chojin && !faces[9].empty())
        return Fail("discard 4 holds cards; under chojin it is out of play and stays empty");

    std::vector<int> counts(static_cast<std::size_t>(n), 0);
    // Every pile counts, foundations included, since cards only move between piles and the totals
    // of the deal persist.
    for (int k = 2; k < FieldCount; ++k)
        for (int face : faces[static_cast<std::size_t>(k)])
            ++counts[static_cast<std::size_t>(face % n)];
    const std::vector<int> shuffled = ShuffledCounts(n), reverse = ReversePlayCounts(n);
    if (counts != shuffled && counts != reverse) {
        // Measured against the kind of deal it is nearer to.
        const std::vector<int>& expected = Differences(counts, reverse) < Differences(counts, shuffled) ? reverse : shuffled;
        int face = 1;
        // Ends by face n at the latest: the counts match neither deal, and faces 1 to n cover
        // every value once, with value 0 last.
        while (counts[static_cast<std::size_t>(face % n)] == expected[static_cast<std::size_t>(face % n)])
            ++face;
        const std::size_t v = static_cast<std::size_t>(face % n);
        return Fail("the position holds " + std::to_string(counts[v]) + " cards of face " + std::to_string(face) +
                    "; a game for max number " + std::to_string(n) + " holds " + std::to_string(expected[v]));
    }

    TGame& game = given.State.Game;
    SetMaxNumber(game, n);
    // Faces go in as read, bottom card first, so the last one pushed is the top card. The totals
    // checked above limit all piles together to 4n cards.
    for (int f = 1; f <= 4; ++f)
        for (int face : faces[static_cast<std::size_t>(1 + f)])
            Push(game.Foundations[f], static_cast<TByte>(face % n));
    for (int d = 1; d <= 4; ++d)
        for (int face : faces[static_cast<std::size_t>(5 + d)])
            Push(game.DiscardPiles[d], static_cast<TByte>(face % n));
    for (int face : faces[10])
        Push(game.Stock, static_cast<TByte>(face % n));
    game.SavedStock = game.Stock;
    int placed = 0;
    for (int f = 1; f <= 4; ++f)
        placed += game.Foundations[f].Count - 1;
    game.Points = static_cast<TByte>(placed);
    return given;
}
