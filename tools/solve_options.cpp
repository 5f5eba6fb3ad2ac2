// SPDX-License-Identifier: GPL-3.0-or-later
// Reads sumwin-solve's options: every value in range, no option twice, none
// that the kind of run ignores.
#include "solve_options.h"

#include "jsonl.h"
#include "run_control.h"
#include "solver.h"

#include <string_view>
#include <utility>

namespace {

// A whole number of decimal digits only, at most limit.
std::optional<std::uint64_t> ParseWhole(std::string_view text, std::uint64_t limit)
{
    // Twenty digits are enough for any 64-bit value, so a longer text is refused before any
    // arithmetic, even one of leading zeros.
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so value is at most limit before the next multiplication; that
        // cannot wrap as long as ten times limit plus 9 fits in 64 bits. With limit 1000, "10010"
        // stops at 1001, its last digit unread.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

// Digits with an optional fraction, such as 2 or 0.25; at most limit.
std::optional<double> ParseSeconds(std::string_view text, double limit)
{
    // Without a point, find gives npos and whole takes the entire text. Either side may be empty
    // but not both: "2." and ".5" pass, "." does not.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || whole.size() > 9 || fraction.size() > 9)
        return std::nullopt;
    double value = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    double scale = 0.1;
    // For "0.25" this adds 0.1 * 2, then 0.01 * 5. A second point lands in fraction and fails the
    // digit test, so "1.2.3" is refused.
    for (char c : fraction) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value += scale * (c - '0');
        scale /= 10;
    }
    // One test at the end is enough: with at most nine digits on each side the sum stays far
    // within a double.
    if (value > limit)
        return std::nullopt;
    return value;
}

// Sets out to the value of a whole-number option given as text, from low to
// high, or names the fault; leaves out as it is for an option not given.
template <typename T>
TRunOutcome ReadWhole(const std::optional<std::string>& text, const char* option, std::uint64_t low,
                      std::uint64_t high, T& out)
{
    if (!text)
        return std::nullopt;
    const auto value = ParseWhole(*text, high);
    // ParseWhole has already held the value to high, so only low is left to test; text that is no
    // number gets the same message as one out of range.
    if (!value || *value < low)
        return BadInput(std::string(option) + " must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not " + Quoted(*text));
    // T may be narrower than 64 bits, so the caller's high must fit in it.
    out = static_cast<T>(*value);
    return std::nullopt;
}

}  // namespace

// Works in two stages: the loop sorts argv into flags and raw texts, faulting only unknown,
// repeated or malformed options; then values are read and combinations checked. The order of
// options therefore does not matter, except that --summarize takes everything after it. The first
// fault found is the one returned.
TRunResult<TArguments> ParseArguments(int argc, char** argv)
{
    TArguments arguments;
    std::optional<std::string> maxText, seedText, dealsText, timeText, jobsText, nodesText, threadsText, firstText,
        formatText, memoryText;
    bool summarize = false, otherOptions = false;
    bool seenChojin = false, seenRegular = false, seenEach = false, seenCrossCheck = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            arguments.Help = true;
            // Skips otherOptions, and the loop goes on, so a malformed option after --help is
            // still a fault.
            continue;
        }
        // Every argument after it is a file, whatever its name.
        if (arg == "--summarize") {
            summarize = true;
            for (++i; i < argc; ++i)
                arguments.Summarize.emplace_back(argv[i]);
            break;
        }
        otherOptions = true;
        if (arg.size() < 3 || arg.substr(0, 2) != "--")
            return Fail(BadInput("unexpected argument " + Quoted(arg) + " (options start with --)"));
        const std::size_t equals = arg.find('=');
        // Split at the first '=', so a value may hold more of them. "--max=" gives an empty value
        // rather than a missing one, and reading the number then refuses it.
        const std::string_view name = arg.substr(0, equals);
        std::optional<std::string> inlineValue;
        if (equals != std::string_view::npos)
            inlineValue = std::string(arg.substr(equals + 1));

        // Options that take no value, and those that take one.
        const std::pair<std::string_view, bool*> flags[] = {
            {"--chojin", &seenChojin}, {"--regular", &seenRegular}, {"--each", &seenEach},
            {"--cross-check", &seenCrossCheck}};
        // Stock and position texts go straight into arguments, to be parsed later by StockGame and
        // PositionGame; the others wait in locals, which also record whether the option was given.
        const std::pair<std::string_view, std::optional<std::string>*> slots[] = {
            {"--max", &maxText},         {"--seed", &seedText},         {"--deals", &dealsText},
            {"--time-limit", &timeText}, {"--jobs", &jobsText},         {"--node-limit", &nodesText},
            {"--threads", &threadsText}, {"--stock", &arguments.Stock}, {"--first", &firstText},
            {"--format", &formatText},   {"--memory", &memoryText},     {"--position", &arguments.Position}};

        bool* flag = nullptr;
        for (const auto& [option, seen] : flags)
            if (name == option)
                flag = seen;
        if (flag) {
            if (inlineValue)
                return Fail(BadInput("option " + std::string(name) + " takes no value"));
            if (*flag)
                return Fail(BadInput("option " + std::string(name) + " given twice"));
            *flag = true;
            continue;
        }

        std::optional<std::string>* slot = nullptr;
        for (const auto& [option, value] : slots)
            if (name == option)
                slot = value;
        if (!slot)
            return Fail(BadInput("unknown option " + Quoted(name)));
        // Tests whether a value was stored, not its text, so "--max= --max=9" counts as given
        // twice.
        if (*slot)
            return Fail(BadInput("option " + std::string(name) + " given twice"));
        if (inlineValue) {
            *slot = *inlineValue;
        } else {
            // A following argument that starts with "--" is taken as the next option, not as the
            // value; "--name=value" can still pass such a text. A single dash, as in "-5", is
            // accepted here and left to the value's own check.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).substr(0, 2) == "--")
                return Fail(BadInput("option " + std::string(name) + " needs a value"));
            *slot = std::string(argv[++i]);
        }
    }
    // Before any value is read, so "--max 4 --help" still asks for help.
    if (arguments.Help)
        return arguments;
    if (summarize) {
        if (otherOptions)
            return Fail(BadInput("--summarize takes files only, no other options"));
        if (arguments.Summarize.empty())
            return Fail(BadInput("--summarize needs the files to read"));
        return arguments;
    }

    arguments.Chojin = seenChojin;
    arguments.Regular = seenRegular;
    arguments.Each = seenEach;
    arguments.CrossCheck = seenCrossCheck;
    if (maxText) {
        // The limit of 1000 keeps the cast to int in range; IsValidMaxNumber makes the real
        // decision.
        const auto n = ParseWhole(*maxText, 1000);
        if (!n || !IsValidMaxNumber(static_cast<int>(*n)))
            return Fail(BadInput("--max must be an odd number from 5 to 25, not " + Quoted(*maxText)));
        arguments.MaxNumber = static_cast<int>(*n);
    }
    std::uint32_t seed = 0;
    if (auto fault = ReadWhole(seedText, "--seed", 0, UINT32_MAX, seed))
        return Fail(std::move(*fault));
    // Zero is a valid seed, so Seed is set only when the option was given and stays empty
    // otherwise.
    if (seedText)
        arguments.Seed = seed;
    if (auto fault = ReadWhole(dealsText, "--deals", 1, 10000000, arguments.Deals))
        return Fail(std::move(*fault));
    if (timeText) {
        const auto seconds = ParseSeconds(*timeText, 86400);
        if (!seconds)
            return Fail(BadInput("--time-limit must be a number of seconds from 0 to 86400, not " + Quoted(*timeText)));
        arguments.TimeLimit = *seconds;
    }
    if (auto fault = ReadWhole(nodesText, "--node-limit", 0, 1000000000000ULL, arguments.NodeLimit))
        return Fail(std::move(*fault));
    if (auto fault = ReadWhole(jobsText, "--jobs", 1, 256, arguments.Jobs))
        return Fail(std::move(*fault));
    if (auto fault = ReadWhole(threadsText, "--threads", 1, MaxThreads, arguments.Threads))
        return Fail(std::move(*fault));
    if (auto fault = ReadWhole(firstText, "--first", 1, MaxGamesOfSeed, arguments.First))
        return Fail(std::move(*fault));
    // The last game's number: --first 5 with --deals 3 reaches 5 - 1 + 3 = 7.
    if (arguments.First - 1 + arguments.Deals > static_cast<long>(MaxGamesOfSeed))
        return Fail(BadInput("--first " + std::to_string(arguments.First) + " with --deals " +
                          std::to_string(arguments.Deals) + " reaches game " +
                          std::to_string(arguments.First - 1 + arguments.Deals) + ", past the " +
                          std::to_string(MaxGamesOfSeed) + " games of a seed"));
    if (formatText) {
        if (*formatText != "text" && *formatText != "jsonl")
            return Fail(BadInput("--format must be text or jsonl, not " + Quoted(*formatText)));
        arguments.Jsonl = *formatText == "jsonl";
    }
    std::uint64_t memory = 0;
    if (auto fault = ReadWhole(memoryText, "--memory", 1, std::uint64_t{1} << 30, memory))
        return Fail(std::move(*fault));
    if (memoryText)
        arguments.MemoryMiB = memory;
    const int games = (arguments.Seed ? 1 : 0) + (arguments.Stock ? 1 : 0) + (arguments.Position ? 1 : 0);
    // With at least two sources given, no seed means stock and position, so the two names picked
    // are always ones that were given; with all three, the message names --seed and --position.
    if (games > 1)
        return Fail(BadInput(std::string(arguments.Seed ? "--seed" : "--stock") + " and " +
                             (arguments.Position ? "--position" : "--stock") + " cannot be used together"));
    if (games == 0)
        return Fail(BadInput("give --seed S to deal games, --stock \"...\" or --position \"...\" to solve one (see --help)"));
    // A single game, given: the options of dealing do not apply.
    if (arguments.Stock || arguments.Position) {
        // Deals, jobs, first and format are tested by their texts because the fields hold a value
        // either way; even an explicit "--deals 1" is refused.
        const std::string given = arguments.Stock ? "--stock" : "--position";
        if (arguments.Regular)
            return Fail(BadInput("--regular applies to dealt games only, not to " + given));
        if (dealsText)
            return Fail(BadInput("--deals applies to --seed only, not to " + given));
        if (arguments.Each)
            return Fail(BadInput("--each applies to --seed only, not to " + given));
        if (jobsText)
            return Fail(BadInput("--jobs applies to --seed only, not to " + given));
        if (firstText)
            return Fail(BadInput("--first applies to --seed only, not to " + given));
        if (formatText)
            return Fail(BadInput("--format applies to --seed only, not to " + given));
    }
    // The position names its own; a second source for them could only disagree.
    if (arguments.Position && (maxText || arguments.Chojin))
        return Fail(BadInput(std::string(maxText ? "--max" : "--chojin") +
                             " does not apply to --position, whose text gives the max number and the rule type"));
    // A seeded run writes either records or text lines for its games, records first, so --each
    // would otherwise be ignored silently.
    if (arguments.Each && arguments.Jsonl)
        return Fail(BadInput("--each and --format jsonl cannot be used together"));
    return arguments;
}

// DealFromText fills state and returns an error only on failure; the fault then takes the place of
// state, whatever was dealt into it.
TRunResult<TGameState> StockGame(const std::string& text, int n)
{
    TGameState state{};
    if (const std::optional<TStockError> error = DealFromText(state, n, text))
        return Fail(BadInput(StockErrorText(*error, "--stock")));
    return state;
}

TRunResult<TGivenPosition> PositionGame(const std::string& text)
{
    TResult<TGivenPosition> given = PositionFromText(text);
    if (!given)
        return Fail(BadInput("--position: " + given.Error()));
    // PositionFromText's result has a different error type from this function's, so the position
    // is moved out and wrapped anew.
    return std::move(given).Value();
}
