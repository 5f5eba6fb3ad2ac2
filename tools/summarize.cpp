// SPDX-License-Identifier: GPL-3.0-or-later
// Reads game records back, checks that they belong to one sample, and prints
// their summary; memory stays small however many records there are.
#include "summarize.h"

#include "jsonl.h"
#include "run_control.h"
#include "run_summary.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Far longer than any record, short enough to hold.
constexpr std::size_t MaxLineBytes = std::size_t{1} << 20;

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

enum class TLine { Whole, Unended, TooLong, End };

TLine ReadLine(std::FILE* file, std::string& line)
{
    line.clear();
    char chunk[65536];
    while (std::fgets(chunk, sizeof chunk, file)) {
        line += chunk;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            return TLine::Whole;
        }
        if (line.size() > MaxLineBytes)
            return TLine::TooLong;
    }
    return line.empty() ? TLine::End : TLine::Unended;
}

TRunFault SummaryFault(const std::string& text)
{
    return BadInput("--summarize: " + text);
}

}  // namespace

TRunOutcome Summarize(const std::vector<std::string>& files)
{
    TRunTally tally;
    std::optional<TGameRecord> first;
    std::string firstWhere;
    // One bit for each game of each seed: a shard summarised twice would
    // otherwise count its games twice.
    std::map<std::uint32_t, std::vector<std::uint64_t>> seen;
    for (const std::string& name : files) {
        const std::string where = Quoted(name);
        errno = 0;
        std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(name.c_str(), "r"));
        if (!file)
            return SummaryFault("cannot read " + where + ": " + std::strerror(errno));
        std::string line;
        for (long number = 1;; ++number) {
            const TLine got = ReadLine(file.get(), line);
            const std::string here = where + " line " + std::to_string(number);
            if (got == TLine::End)
                break;
            if (got == TLine::TooLong)
                return SummaryFault(here + ": not a game record (far too long)");
            if (line.empty() && got == TLine::Whole)
                continue;
            const auto record = ParseRecord(line);
            if (!record)
                return SummaryFault(here + ": not a game record (" +
                                    (got == TLine::Unended ? std::string("cut short") : record.Error()) + ")");
            if (!first) {
                first = *record;
                firstWhere = here;
            } else if (record->MaxNumber != first->MaxNumber) {
                return SummaryFault(here + ": max number " + std::to_string(record->MaxNumber) + ", but " +
                                    firstWhere + " has " + std::to_string(first->MaxNumber));
            } else if (record->Chojin != first->Chojin) {
                return SummaryFault(here + ": " + PilesText(record->Chojin) + ", but " + firstWhere + " has " +
                                    PilesText(first->Chojin));
            } else if (record->Regular != first->Regular) {
                return SummaryFault(here + ": " + DealText(record->Regular) + " deals, but " +
                                    firstWhere + " has " + DealText(first->Regular) + " ones");
            }
            std::vector<std::uint64_t>& bits = seen[record->Seed];
            const std::uint64_t game = record->Game - 1;
            if (bits.size() <= game / 64)
                bits.resize(game / 64 + 1, 0);
            const std::uint64_t bit = std::uint64_t{1} << (game % 64);
            if (bits[game / 64] & bit)
                return SummaryFault(here + ": game " + std::to_string(record->Game) + " of seed " +
                                    std::to_string(record->Seed) + " is there twice");
            bits[game / 64] |= bit;
            tally.Add(record->Result, record->Ms);
        }
        if (std::ferror(file.get()))
            return SummaryFault("cannot read " + where + ": " + std::strerror(errno));
    }
    if (!first)
        return SummaryFault("no game records in the files given");
    const std::string seeds =
        seen.size() == 1 ? "seed " + std::to_string(seen.begin()->first) : std::to_string(seen.size()) + " seeds";
    std::printf("max number %d, %s, %s deals, %s, %ld game%s, from %zu file%s\n", first->MaxNumber,
                PilesText(first->Chojin), DealText(first->Regular), seeds.c_str(), tally.Games(),
                tally.Games() == 1 ? "" : "s", files.size(), files.size() == 1 ? "" : "s");
    tally.Print(stdout);
    return FlushOrFail(stdout, "the summary");
}
