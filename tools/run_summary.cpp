// SPDX-License-Identifier: GPL-3.0-or-later
// The summary of a run of games, for a run as it goes and for --summarize.
#include "run_summary.h"

#include <algorithm>
#include <cmath>

namespace {

// 256 bins to each doubling, from 0.1 microseconds up to some 30 hours.
constexpr double SmallestMs = 1e-4;
constexpr int BinsPerDoubling = 256;
constexpr int Doublings = 40;

int BinOf(double ms)
{
    if (!(ms > SmallestMs))
        return 0;
    const double bin = std::floor(std::log2(ms / SmallestMs) * BinsPerDoubling);
    return static_cast<int>(std::min(bin, double{BinsPerDoubling * Doublings - 1}));
}

// Wilson score interval: sound near 0% and 100% too, where the normal one is not.
void PrintRate(std::FILE* out, const char* label, long won, long games)
{
    const double z = 1.959963984540054;
    const double n = static_cast<double>(games);
    const double p = static_cast<double>(won) / n;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    std::fprintf(out, "%s: %.2f%% (95%% confidence interval %.2f%% to %.2f%%)\n", label, 100 * p,
                 100 * std::max(0.0, centre - half), 100 * std::min(1.0, centre + half));
}

}  // namespace

std::string TimeText(double ms)
{
    char buffer[32];
    if (ms >= 1000)
        std::snprintf(buffer, sizeof buffer, "%.2f s", ms / 1000);
    else if (ms >= 10)
        std::snprintf(buffer, sizeof buffer, "%.1f ms", ms);
    else if (ms >= 1)
        std::snprintf(buffer, sizeof buffer, "%.2f ms", ms);
    else
        std::snprintf(buffer, sizeof buffer, "%.3f ms", ms);
    return buffer;
}

const char* PilesText(bool chojin)
{
    return chojin ? "3 discard piles (Chojin)" : "4 discard piles";
}

const char* DealText(bool regular)
{
    return regular ? "reverse-play" : "shuffled";
}

TRunTally::TRunTally() : Bins(static_cast<std::size_t>(BinsPerDoubling * Doublings), 0) {}

void TRunTally::Add(TSolveResult result, double ms)
{
    Won += result == TSolveResult::Won;
    Lost += result == TSolveResult::Lost;
    Unknown += result == TSolveResult::Unknown;
    ++Bins[static_cast<std::size_t>(BinOf(ms))];
    Least = Games() == 1 ? ms : std::min(Least, ms);
    Greatest = Games() == 1 ? ms : std::max(Greatest, ms);
}

// Nearest rank, read from the bins: the middle of the bin on the ratio scale.
double TRunTally::Percentile(double share) const
{
    const auto games = static_cast<std::uint64_t>(Games());
    const auto rank = std::clamp<std::uint64_t>(
        static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(games))), 1, games);
    std::uint64_t seen = 0;
    std::size_t bin = 0;
    while (seen + Bins[bin] < rank)
        seen += Bins[bin++];
    const double middle = SmallestMs * std::exp2((static_cast<double>(bin) + 0.5) / BinsPerDoubling);
    return std::clamp(middle, Least, Greatest);
}

void TRunTally::Print(std::FILE* out) const
{
    std::fprintf(out, "games: %ld  won: %ld  lost: %ld  unknown: %ld\n", Games(), Won, Lost, Unknown);
    if (Won + Lost > 0)
        PrintRate(out, "win rate of decided games", Won, Won + Lost);
    // Undecided games bound the true rate from both sides.
    if (Unknown > 0) {
        PrintRate(out, "won, of all games (unknown counted as lost)", Won, Games());
        PrintRate(out, "won or unknown, of all games", Won + Unknown, Games());
    }
    if (Games() > 0)
        std::fprintf(out, "time per game: median %s, 99th percentile %s, maximum %s\n", TimeText(Percentile(0.5)).c_str(),
                     TimeText(Percentile(0.99)).c_str(), TimeText(Greatest).c_str());
}
