// SPDX-License-Identifier: GPL-3.0-or-later
// A position as one line of text: a position read is one the engine can write,
// and its line reads back as the same line.
#include "position_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Finding(const char* what)
{
    std::fprintf(stderr, "position text fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TResult<TGivenPosition> position = PositionFromText(text);
    if (!position)
        return 0;
    const std::string line = PositionText(position->State.Game, position->Rule);
    const TResult<TGivenPosition> again = PositionFromText(line);
    if (!again || PositionText(again->State.Game, again->Rule) != line)
        Finding("the line of a position read does not read back the same");
    return 0;
}
