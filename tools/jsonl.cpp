// SPDX-License-Identifier: GPL-3.0-or-later
// Game records as JSON lines: a fixed set of keys, read back strictly, so a
// damaged or foreign line is named rather than counted.
#include "jsonl.h"

#include "deal.h"
#include "moves.h"

#include <cctype>
#include <cmath>
#include <charconv>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// The searches' names in a record, in the order they run.
constexpr const char* SearchWords[] = {"depth-first", "play-times", "event-order", "slot-merge"};
// The table is indexed by search number in loops that run up to CheckSearches, so a search added
// without its word stops the build here instead of reading past the end.
static_assert(std::size(SearchWords) == CheckSearches);

}  // namespace

// Joins the names in table order, so one set of searches has one spelling: searches 0 and 2 give
// "depth-first+event-order".
std::string DecidedWord(TDecidedBy decided)
{
    std::string word;
    for (int search = 0; search < CheckSearches; ++search)
        if (DecidedBySearch(decided, search))
            word += (word.empty() ? "" : "+") + std::string(SearchWords[search]);
    return word.empty() ? "none" : word;
}

// Reads names in any order, each at most once: "play-times+depth-first" is accepted, though
// DecidedWord would write it the other way round. An unknown name, a repeated one or an empty word
// gives no value.
std::optional<TDecidedBy> DecidedFromWord(std::string_view word)
{
    // The words of records from before the second satisfiability problem.
    if (word == "both")
        return TDecidedBy{true, true, false};
    if (word == "satisfiability")
        return TDecidedBy{false, true, false};
    if (word == "neither" || word == "none")
        return TDecidedBy{};
    TDecidedBy decided;
    while (!word.empty()) {
        // Without a further "+", find() returns npos, which min() turns into the word's size, so
        // the last name is all that is left.
        const std::size_t end = std::min(word.find('+'), word.size());
        const std::string_view name = word.substr(0, end);
        int search = 0;
        while (search < CheckSearches && name != SearchWords[search])
            ++search;
        // The bound is tested first, because DecidedBySearch must not be asked about an index that
        // belongs to no search. A search already marked means that its name came twice.
        if (search == CheckSearches || DecidedBySearch(decided, search))
            return std::nullopt;
        DecidedBySearch(decided, search) = true;
        // A "+" must have a name after it.
        if (end == word.size())
            return decided;
        word.remove_prefix(end + 1);
        if (word.empty())
            return std::nullopt;
    }
    // Reached only when the word was empty from the start; the loop returns in every other case.
    return std::nullopt;
}

namespace {

// The few JSON values a record holds: numbers, plain strings and arrays.
struct TValue {
    // Tells which member holds the value: Text for a number or a string, Items for an array.
    enum class TKind { Number, String, Array } Kind = TKind::Number;
    // A view into the line being read, so it is valid only as long as that line is.
    std::string_view Text;  // a number's digits or a string's contents
    std::vector<TValue> Items;
};

// Reads one line in a single pass, with At as the only position, and it never moves back. Object()
// drives the parse and the smaller readers just return false; Object() then puts the reason into
// Fault. Keys and values are views into the text given to the constructor, which must outlive
// them.
class TReader {
public:
    explicit TReader(std::string_view text) : Text(text) {}
    std::string Fault;

    // Fills the map with the record's fields in whatever order they come. On false, Fault says why
    // and the map may hold the fields read so far.
    bool Object(std::map<std::string_view, TValue>& fields)
    {
        if (!Take('{'))
            return Reject("a record starts with '{'");
        Space();
        if (Peek() == '}')
            return Reject("a record holds fields");
        // After a comma the loop demands another key, so a comma just before the closing brace is
        // refused.
        for (;;) {
            std::string_view key;
            TValue value;
            if (!String(key) || !Take(':') || !Value(value, 0))
                return Reject("expected \"key\": value");
            // emplace() keeps the first value and reports the second, so a repeated key is refused
            // rather than one of the two silently winning. The key is cut to 20 characters to keep
            // the message short.
            if (!fields.emplace(key, std::move(value)).second)
                return Reject("field \"" + std::string(key.substr(0, 20)) + "\" given twice");
            if (Take(','))
                continue;
            if (Take('}'))
                break;
            return Reject("expected ',' or '}'");
        }
        Space();
        // Only blanks may follow the closing brace, so two records run together on one line are
        // refused.
        if (At != Text.size())
            return Reject("text after the record");
        return true;
    }

private:
    std::string_view Text;
    std::size_t At = 0;

    bool Reject(const std::string& fault)
    {
        // The first fault stands. At the end of the text the missing rest is the real cause,
        // whatever was expected next: {"max":13 stops where a ',' or '}' is due and is reported as
        // "cut short". The result is false in all cases, so callers can return it directly.
        if (Fault.empty())
            Fault = At >= Text.size() ? "cut short" : fault;
        return false;
    }
    void Space()
    {
        // A carriage return counts as a blank, so lines with Windows line ends can be read too.
        while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\r'))
            ++At;
    }
    // The zero character stands for the end of the text. It equals none of the characters that
    // callers look for, so they need no bounds check of their own.
    char Peek() const { return At < Text.size() ? Text[At] : '\0'; }
    // Skips blanks even when the character is not there, but consumes nothing else, so callers can
    // try one character after another, as Object() does with ',' and '}'.
    bool Take(char c)
    {
        Space();
        if (Peek() != c)
            return false;
        ++At;
        return true;
    }
    // Records hold no escapes, so a string with one is not a record's.
    bool String(std::string_view& out)
    {
        if (!Take('"'))
            return false;
        const std::size_t start = At;
        while (At < Text.size() && Text[At] != '"' && Text[At] != '\\')
            ++At;
        // The scan also stops at a backslash or at the end of the text; both fail here, since only
        // a closing quote ends a string.
        if (Peek() != '"')
            return false;
        out = Text.substr(start, At - start);
        ++At;
        return true;
    }
    // Arrays nest no deeper than a record's moves do.
    bool Value(TValue& out, int depth)
    {
        Space();
        if (Peek() == '"') {
            out.Kind = TValue::TKind::String;
            return String(out.Text);
        }
        if (Peek() == '[') {
            ++At;
            out.Kind = TValue::TKind::Array;
            // A field's value has depth 0, so the list of moves is at 0, each move at 1 and its
            // numbers at 2: [[1,2]] is read and [[[1]]] is refused. This also bounds the
            // recursion, however many brackets a line holds.
            if (depth == 2)
                return false;
            // An empty list must be taken here, because the loop below demands a value before it
            // looks for the closing bracket.
            if (Take(']'))
                return true;
            do {
                // The element is added first and filled in place. The nested call grows only that
                // element's own Items, so the reference to it stays valid.
                out.Items.emplace_back();
                if (!Value(out.Items.back(), depth + 1))
                    return false;
            } while (Take(','));
            return Take(']');
        }
        const std::size_t start = At;
        // Only gathers the characters a number may have; whether they form one is left to
        // from_chars later, so "1-2" passes here and fails there.
        while (At < Text.size() && (std::isdigit(static_cast<unsigned char>(Text[At])) || Text[At] == '.' ||
                                    Text[At] == '-' || Text[At] == '+' || Text[At] == 'e' || Text[At] == 'E'))
            ++At;
        out.Kind = TValue::TKind::Number;
        out.Text = Text.substr(start, At - start);
        // No characters gathered means another kind of value, such as true, null or an object, and
        // a record holds none of these.
        return At > start;
    }
};

// Accepts plain digits only: for an unsigned type from_chars takes no sign, and the check that it
// stopped at the end refuses "1.0" and "1e3". A number too large for 64 bits comes back as an
// error. The output may be changed even when the result is false.
bool Whole(const TValue& value, std::uint64_t low, std::uint64_t high, std::uint64_t& out)
{
    if (value.Kind != TValue::TKind::Number)
        return false;
    const char* end = value.Text.data() + value.Text.size();
    const auto [stop, error] = std::from_chars(value.Text.data(), end, out);
    return error == std::errc{} && stop == end && out >= low && out <= high;
}

}  // namespace

double RecordedMs(double ms)
{
    char buffer[40];
    // The format must stay the one RecordLine uses: 1.23456 becomes 1.235 both here and in the
    // line, so reading the record gives the same double.
    std::snprintf(buffer, sizeof buffer, "%.3f", ms);
    return std::strtod(buffer, nullptr);
}

// Strings are written without escapes, so Stock must hold no quote or backslash; TReader would
// refuse the line.
std::string RecordLine(const TGameRecord& record)
{
    std::string line = "{\"max\":" + std::to_string(record.MaxNumber) + ",\"rules\":\"" +
                       (record.Chojin ? "chojin" : "standard") + "\",\"deal\":\"" +
                       (record.Regular ? "reverse-play" : "shuffled") + "\",\"seed\":" + std::to_string(record.Seed) +
                       ",\"game\":" + std::to_string(record.Game) + ",\"stock\":\"" + record.Stock +
                       "\",\"result\":\"" + ResultWord(record.Result) + "\"";
    // Absence and "none" differ: a run without cross-checking has no such field, while "none" says
    // that no search decided the game.
    if (record.Decided)
        line += std::string(",\"decided\":\"") + DecidedWord(*record.Decided) + "\"";
    line += ",\"moves\":[";
    for (std::size_t i = 0; i < record.Moves.size(); ++i)
        line += (i > 0 ? ",[" : "[") + std::to_string(record.Moves[i].Source) + "," +
                std::to_string(record.Moves[i].Target) + "]";
    char ms[40];
    std::snprintf(ms, sizeof ms, "%.3f", record.Ms);
    line += "],\"positions\":" + std::to_string(record.Positions) + ",\"conflicts\":" +
            std::to_string(record.Conflicts) + ",\"ms\":" + ms + "}";
    return line;
}

// Checks the form and range of each field, in a fixed order, so the first wrong one in that order
// is named. Whether stock and moves make sense together is left to RecordDeal. The record copies
// what it keeps and does not depend on the line afterwards.
TResult<TGameRecord> ParseRecord(std::string_view line)
{
    std::map<std::string_view, TValue> fields;
    TReader reader(line);
    if (!reader.Object(fields))
        return Fail(reader.Fault);
    // What field() or word() found wrong.
    std::string fault;
    // The pointer leads into the map, which does not change after parsing. On null, the reason is
    // already in fault, ready for the caller to return.
    const auto field = [&](const char* key) -> const TValue* {
        const auto found = fields.find(key);
        if (found == fields.end()) {
            fault = std::string("no field \"") + key + "\"";
            return nullptr;
        }
        return &found->second;
    };
    const auto bad = [](const char* key, const char* should) {
        return Fail(std::string("field \"") + key + "\" " + should);
    };
    // Sets out to true for the first word and to false for the second; any other value leaves it
    // unchanged and fills fault.
    const auto word = [&](const char* key, const char* yes, const char* no, bool& out) {
        const TValue* value = field(key);
        if (!value)
            return false;
        if (value->Kind == TValue::TKind::String && (value->Text == yes || value->Text == no)) {
            out = value->Text == yes;
            return true;
        }
        fault = std::string("field \"") + key + "\" must be \"" + no + "\" or \"" + yes + "\"";
        return false;
    };

    TGameRecord record;
    std::uint64_t number = 0;
    const TValue* value = field("max");
    if (!value)
        return Fail(fault);
    // Whole() comes first so that the parity test sees a number that was really read; 12 is in
    // range but refused as even.
    if (!Whole(*value, 5, 25, number) || number % 2 == 0)
        return bad("max", "must be an odd number from 5 to 25");
    record.MaxNumber = static_cast<int>(number);
    if (!word("rules", "chojin", "standard", record.Chojin) ||
        !word("deal", "reverse-play", "shuffled", record.Regular))
        return Fail(fault);
    if (!(value = field("seed")))
        return Fail(fault);
    // The upper bound makes the cast to 32 bits below lossless.
    if (!Whole(*value, 0, UINT32_MAX, number))
        return bad("seed", "must be a whole number from 0 to 4294967295");
    record.Seed = static_cast<std::uint32_t>(number);
    if (!(value = field("game")))
        return Fail(fault);
    if (!Whole(*value, 1, MaxGamesOfSeed, record.Game))
        return bad("game", "must be a whole number from 1 to 10000000");
    if (!(value = field("stock")))
        return Fail(fault);
    if (value->Kind != TValue::TKind::String)
        return bad("stock", "must be a string");
    // Any string passes here; RecordDeal finds out whether it is a stock for this max number.
    record.Stock = std::string(value->Text);
    if (!(value = field("result")))
        return Fail(fault);
    if (value->Kind != TValue::TKind::String)
        return bad("result", "must be \"won\", \"lost\" or \"unknown\"");
    if (value->Text == "won")
        record.Result = TSolveResult::Won;
    else if (value->Text == "lost")
        record.Result = TSolveResult::Lost;
    else if (value->Text == "unknown")
        record.Result = TSolveResult::Unknown;
    else
        return bad("result", "must be \"won\", \"lost\" or \"unknown\"");
    // Written by cross-checked runs only; it must fit the result it explains.
    if (const auto decided = fields.find("decided"); decided != fields.end()) {
        const TValue& given = decided->second;
        // A value that is no string, or an unknown word, leaves Decided empty, so both end in the
        // same message below.
        if (given.Kind == TValue::TKind::String)
            record.Decided = DecidedFromWord(given.Text);
        if (!record.Decided)
            return bad("decided", "must be \"none\" or some of \"depth-first\", \"play-times\", "
                                  "\"event-order\" and \"slot-merge\" joined by \"+\"");
        // A win needs one search, a loss two; an unknown has at most one loss behind it.
        const int count = record.Decided->Count();
        // For example, "depth-first" alone fits a won or an unknown game but not a lost one, and
        // "none" fits only an unknown one.
        const bool fits = record.Result == TSolveResult::Won    ? count >= 1
                          : record.Result == TSolveResult::Lost ? count >= 2
                                                                : count <= 1;
        if (!fits)
            return bad("decided", "does not fit the result");
    }
    if (!(value = field("moves")))
        return Fail(fault);
    if (value->Kind != TValue::TKind::Array)
        return bad("moves", "must be a list of [source, target] moves");
    // Only the shape and the code ranges are checked, which also makes the casts to a byte fit. An
    // empty list passes, as lost games have one; RecordDeal refuses it for a win.
    for (const TValue& move : value->Items) {
        std::uint64_t source = 0, target = 0;
        if (move.Kind != TValue::TKind::Array || move.Items.size() != 2 || !Whole(move.Items[0], 1, 5, source) ||
            !Whole(move.Items[1], 1, 9, target))
            return bad("moves", "must be a list of [source, target] moves");
        record.Moves.push_back({static_cast<TByte>(source), static_cast<TByte>(target)});
    }
    if (!(value = field("positions")))
        return Fail(fault);
    if (!Whole(*value, 0, UINT64_MAX, record.Positions))
        return bad("positions", "must be a whole number");
    if (!(value = field("conflicts")))
        return Fail(fault);
    if (!Whole(*value, 0, UINT64_MAX, record.Conflicts))
        return bad("conflicts", "must be a whole number");
    if (!(value = field("ms")))
        return Fail(fault);
    const char* end = value->Text.data() + value->Text.size();
    // A fraction or an exponent is fine here, unlike in Whole(). The kind is tested after the
    // conversion: a quoted "12" converts but is refused as a string, and an array has an empty
    // Text, which does not convert.
    const auto [stop, error] = std::from_chars(value->Text.data(), end, record.Ms);
    // No time is negative, -0 included, which would print as one.
    if (value->Kind != TValue::TKind::Number || error != std::errc{} || stop != end || !(record.Ms >= 0) ||
        std::signbit(record.Ms) || record.Ms > 1e12)
        return bad("ms", "must be a number of milliseconds");
    return record;
}

// Rebuilds the start from the stock and, for a win, replays the moves through PlayMove, so a
// record's claim to be won is tested rather than believed.
TResult<TGameState> RecordDeal(const TGameRecord& record)
{
    TGameState state{};
    if (const std::optional<TStockError> error = DealFromText(state, record.MaxNumber, record.Stock))
        return Fail(StockErrorText(*error, "field \"stock\""));
    if (record.Result == TSolveResult::Lost && !record.Moves.empty())
        return Fail(std::string("a lost game with moves"));
    // Only a win has a claim to replay; lost and unknown games return with their start position.
    if (record.Result != TSolveResult::Won)
        return state;
    if (record.Moves.empty())
        return Fail(std::string("a won game without the moves that win it"));
    const RuleType rule = record.Chojin ? RuleType::Chojin : RuleType::Standard;
    // The moves are played on a copy, because the caller gets the game at its start.
    TGameState play = state;
    for (std::size_t k = 0; k < record.Moves.size(); ++k) {
        const TMoveOutcome outcome = PlayMove(play, rule, record.Moves[k]);
        if (outcome == TMoveOutcome::Illegal)
            return Fail("move " + std::to_string(k + 1) + " of field \"moves\" is not legal there");
        // A win is fine on the last move only: if the second of three moves wins, k + 1 is 2, less
        // than 3, and the record is refused.
        if (outcome == TMoveOutcome::Won && k + 1 < record.Moves.size())
            return Fail("field \"moves\" goes on after the game is won");
    }
    // All moves were legal, but they may still stop short of a win.
    if (!IsWon(play.Game))
        return Fail(std::string("field \"moves\" does not win the game"));
    return state;
}
