// SPDX-License-Identifier: GPL-3.0-or-later
// Reads game records back, checks that they belong to one sample, and prints
// their summary; memory stays small however many records there are.
#include "summarize.h"

#include "jsonl.h"
#include "run_control.h"
#include "run_summary.h"

#include "deal.h"
#include "random_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

namespace {

// Far longer than any record, short enough to hold.
constexpr std::size_t MaxLineBytes = std::size_t{1} << 20;

// Lets unique_ptr close the file on each way out of the loop, including the many throws.
struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

enum class TLine { Whole, Unended, TooLong, HasNul, End };

// Lines as bytes: every byte read counts against the line's length, and a
// NUL, which no record holds, ends the reading as a fault of its own.
class TLineReader {
public:
    explicit TLineReader(std::FILE* file) : File(file) {}

    TLine Next(std::string& line)
    {
        line.clear();
        for (;;) {
            if (At == Filled) {
                At = 0;
                Filled = std::fread(Buffer.data(), 1, Buffer.size(), File);
                if (Filled == 0)
                    return line.empty() ? TLine::End : TLine::Unended;
            }
            const char* start = Buffer.data() + At;
            const std::size_t left = Filled - At;
            const auto* newline = static_cast<const char*>(std::memchr(start, '\n', left));
            const std::size_t take = newline ? static_cast<std::size_t>(newline - start) : left;
            if (std::memchr(start, '\0', take))
                return TLine::HasNul;
            line.append(start, take);
            At += take + (newline ? 1 : 0);
            if (line.size() > MaxLineBytes)
                return TLine::TooLong;
            if (newline)
                return TLine::Whole;
        }
    }

private:
    std::FILE* File;
    std::array<char, 65536> Buffer{};
    std::size_t At = 0, Filled = 0;
};

// The games of the seeds named, dealt as a run deals them: game K of a seed is
// the K-th deal of its stream. A run's file lists each seed's games in order,
// so each stream is dealt once, from its start up to the last game named; a
// few streams are kept, for shards of several seeds given in turn.
class TSeedDeals {
public:
    explicit TSeedDeals(const TGameRecord& sample)
        : Rule(sample.Chojin ? RuleType::Chojin : RuleType::Standard),
          Sort(sample.Regular ? RegularSort::On : RegularSort::Off), MaxNumber(sample.MaxNumber)
    {
    }

    // Whether start is the record's game of its seed.
    bool IsDealt(const TGameRecord& record, const TGameState& start)
    {
        auto stream = std::find_if(Streams.begin(), Streams.end(), [&](const std::unique_ptr<TStream>& s) {
            return s->Seed == record.Seed && s->Dealt < record.Game;
        });
        if (stream == Streams.end()) {
            if (Streams.size() == KeptStreams)
                Streams.pop_back();
            auto fresh = std::make_unique<TStream>(record.Seed);
            SetMaxNumber(fresh->Dealer.Game, MaxNumber);
            Streams.insert(Streams.begin(), std::move(fresh));
            stream = Streams.begin();
        } else {
            std::rotate(Streams.begin(), stream, stream + 1);
            stream = Streams.begin();
        }
        TStream& s = **stream;
        while (s.Dealt < record.Game) {
            NewDeal(s.Dealer, Sort, Rule, s.Random);
            ++s.Dealt;
        }
        const TCardPile& dealt = s.Dealer.Game.Stock;
        const TCardPile& given = start.Game.Stock;
        return dealt.Count == given.Count &&
               std::equal(&dealt.Cards[1], &dealt.Cards[1] + dealt.Count, &given.Cards[1]);
    }

private:
    static constexpr std::size_t KeptStreams = 8;
    struct TStream {
        explicit TStream(std::uint32_t seed) : Seed(seed), Random(seed) {}
        std::uint32_t Seed;
        std::uint64_t Dealt = 0;
        TStdRandom Random;
        TGameState Dealer{};
    };
    RuleType Rule;
    RegularSort Sort;
    int MaxNumber;
    std::vector<std::unique_ptr<TStream>> Streams;  // the one used last first
};

TRunFault SummaryFault(const std::string& text)
{
    return BadInput("--summarize: " + text);
}

}  // namespace

TRunOutcome Summarize(const std::vector<std::string>& files)
{
    TRunTally tally;
    std::optional<TGameRecord> first;
    std::optional<TSeedDeals> deals;
    std::string firstWhere;
    // Each game of each seed read so far, as seed * 2^24 + game: a shard
    // summarised twice would otherwise count its games twice.
    static_assert(MaxGamesOfSeed < (std::uint64_t{1} << 24));
    std::unordered_set<std::uint64_t> seen;
    std::set<std::uint32_t> seeds;
    for (const std::string& name : files) {
        const std::string where = Quoted(name);
        errno = 0;
        std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(name.c_str(), "r"));
        if (!file)
            return SummaryFault("cannot read " + where + ": " + std::strerror(errno));
        TLineReader reader(file.get());
        std::string line;
        for (long number = 1;; ++number) {
            const TLine got = reader.Next(line);
            const std::string here = where + " line " + std::to_string(number);
            if (got == TLine::End)
                break;
            if (got == TLine::TooLong)
                return SummaryFault(here + ": not a game record (far too long)");
            if (got == TLine::HasNul)
                return SummaryFault(here + ": not a game record (a NUL byte)");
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
            const TResult<TGameState> start = RecordDeal(*record);
            if (!start)
                return SummaryFault(here + ": not a game record (" + start.Error() + ")");
            if (!deals)
                deals.emplace(*first);
            if (!deals->IsDealt(*record, *start))
                return SummaryFault(here + ": not a game record (field \"stock\" is not game " +
                                    std::to_string(record->Game) + " of seed " + std::to_string(record->Seed) +
                                    ")");
            if (!seen.insert((std::uint64_t{record->Seed} << 24) | record->Game).second)
                return SummaryFault(here + ": game " + std::to_string(record->Game) + " of seed " +
                                    std::to_string(record->Seed) + " is there twice");
            seeds.insert(record->Seed);
            tally.Add(record->Result, record->Ms);
        }
        if (std::ferror(file.get()))
            return SummaryFault("cannot read " + where + ": " + std::strerror(errno));
    }
    if (!first)
        return SummaryFault("no game records in the files given");
    const std::string seedText =
        seeds.size() == 1 ? "seed " + std::to_string(*seeds.begin()) : std::to_string(seeds.size()) + " seeds";
    std::printf("max number %d, %s, %s deals, %s, %ld game%s, from %zu file%s\n", first->MaxNumber,
                PilesText(first->Chojin), DealText(first->Regular), seedText.c_str(), tally.Games(),
                tally.Games() == 1 ? "" : "s", files.size(), files.size() == 1 ? "" : "s");
    tally.Print(stdout);
    return FlushOrFail(stdout, "the summary");
}
