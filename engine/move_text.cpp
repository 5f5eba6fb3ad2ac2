// SPDX-License-Identifier: GPL-3.0-or-later
#include "move_text.h"

#include "text_words.h"

#include <algorithm>
#include <vector>

namespace {

// Writes a move as words and reads such words back, both against the current position. The words
// name the card being moved, so a text is accepted only while that card is on top of its source.
// Whether the target would take the card is not checked here.
const TCardPile& Source(const TGame& game, TMove move)
{
    return move.FromStock() ? game.Stock : game.DiscardPiles[move.Source];
}

std::vector<std::string_view> Words(std::string_view text)
{
    return SplitWords(text, [](char c) { return c == ' '; });
}

// A number of one or two digits from low to high, or 0.
int Number(std::string_view word, int low, int high)
{
    // Refusing a leading zero leaves each number one spelling; 0 can mean failure because callers
    // pass a low of 1.
    if (word.size() > 2 || word.starts_with('0'))
        return 0;
    const int value = DecimalValue(word, high).value_or(0);
    return value >= low ? value : 0;
}

}  // namespace

std::string MoveText(const TGame& game, TMove move)
{
    const std::string card = CardText(game, Source(game, move).Top());
    std::string words = move.FromStock() ? "stock " + card : "discard " + std::to_string(move.Source) + " (" + card + ")";
    if (move.ToDiscard())
        return words + " to discard " + std::to_string(move.Target);
    return words + " to foundation " + std::to_string(move.Foundation());
}

std::optional<TMove> ParseMove(const TGame& game, std::string_view text)
{
    const std::vector<std::string_view> words = Words(text);
    TMove move{};
    std::string_view card;
    if (words.size() == 5 && words[0] == "stock" && words[2] == "to") {
        const int target = Number(words[4], 1, 4);
        card = words[1];
        if (target != 0 && words[3] == "discard")
            move = TMove::StockToDiscard(target);
        else if (target != 0 && words[3] == "foundation")
            move = TMove::StockToFoundation(target);
        else
            return std::nullopt;
    } else if (words.size() == 6 && words[0] == "discard" && words[3] == "to" && words[4] == "foundation") {
        const int d = Number(words[1], 1, 4), f = Number(words[5], 1, 4);
        // Three characters at least, so that something stands between the brackets, as in "(5)".
        if (d == 0 || f == 0 || words[2].size() < 3 || words[2].front() != '(' || words[2].back() != ')')
            return std::nullopt;
        card = words[2].substr(1, words[2].size() - 2);
        move = TMove::DiscardToFoundation(d, f);
    } else {
        return std::nullopt;
    }
    const TCardPile& source = Source(game, move);
    // The count is tested first because Top needs a card. A card word that does not read gives 0,
    // which matches no face, as faces start at 1.
    if (source.Count == 0 || Number(card, 1, game.MaxNumber) != FaceNumber(game, source.Top()))
        return std::nullopt;
    return move;
}
