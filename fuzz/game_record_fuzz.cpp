// SPDX-License-Identifier: GPL-3.0-or-later
// A line of a results file, as --summarize reads it: a record read is written
// back as a line that reads as the same record, and its check of the game
// (the stock a deal, a win's moves replayed) never fails on a record read.
#include "jsonl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void Finding(const char* what)
{
    std::fprintf(stderr, "game record fuzz: %s\n", what);
    std::abort();
}

bool Same(const TGameRecord& a, const TGameRecord& b)
{
    if (a.Moves.size() != b.Moves.size())
        return false;
    for (std::size_t k = 0; k < a.Moves.size(); ++k)
        if (a.Moves[k].Source != b.Moves[k].Source || a.Moves[k].Target != b.Moves[k].Target)
            return false;
    return a.MaxNumber == b.MaxNumber && a.Chojin == b.Chojin && a.Regular == b.Regular && a.Seed == b.Seed &&
           a.Game == b.Game && a.Stock == b.Stock && a.Result == b.Result && a.Decided == b.Decided &&
           a.Positions == b.Positions && a.Conflicts == b.Conflicts && RecordedMs(a.Ms) == b.Ms;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const TResult<TGameRecord> record = ParseRecord(line);
    if (!record)
        return 0;
    const TResult<TGameRecord> again = ParseRecord(RecordLine(*record));
    if (!again || !Same(*record, *again))
        Finding("a record read does not write back as the same record");
    const TResult<TGameState> start = RecordDeal(*record);
    if (start && start->Game.MaxNumber != record->MaxNumber)
        Finding("the game of a record has another max number");
    return 0;
}
