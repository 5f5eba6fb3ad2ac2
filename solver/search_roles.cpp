// SPDX-License-Identifier: GPL-3.0-or-later
// The searches side by side: measured choices, each with its figures in docs/solver.md.
#include "search_roles.h"

#include "sat_search.h"

namespace {

// Most reverse-play deals are decided within this many positions of the first
// search, before helpers could have started; any other deal gains from them.
constexpr std::uint64_t HelpAfter = 64;
// Posing a deal as a problem takes tens of milliseconds, which deals that the
// depth-first searches decide sooner never pay for. Under Chojin those decide
// far fewer, so the problem is posed sooner.
constexpr std::uint64_t SatHelpAfter = 65536;
constexpr std::uint64_t FourPileSatHelpAfter = 4096;
constexpr std::uint64_t ChojinSatHelpAfter = 1024;

// From this max number on, deals go mostly to the satisfiability searches:
// their wins lie too deep for the depth-first ones.
constexpr int LargeDeal = 17;
// Places in the first problem of each satisfiability search, by its order
// among them: one problem is solved far sooner with some numbers than with
// others, and which differs from deal to deal.
constexpr int LargeQuickPlaces[] = {12, 16, 20};
constexpr int SmallQuickPlaces[] = {10, 11, 12};

}  // namespace

TSearchRoles AssignSearchRoles(int threads, int maxNumber, RuleType ruleType, bool useSatisfiability)
{
    // Two satisfiability searches from four threads on, whose slow deals
    // differ; one with two or three.
    int satisfiability = !useSatisfiability || threads < 2 ? 0 : threads >= 4 ? 2 : 1;
    // On a large deal every search but the first; under Chojin, where the
    // depth-first searches bury more wins, three from N = 13 on too.
    const bool large = maxNumber >= LargeDeal && satisfiability >= 2;
    const bool small = !large && satisfiability >= 2;
    if (small && ruleType == RuleType::Chojin)
        satisfiability = 3;
    TSearchRoles roles;
    for (int t = 0; t < threads; ++t) {
        TSearchRole& role = roles.Searches[static_cast<std::size_t>(t)];
        const int order = t - (large ? 1 : threads - satisfiability);  // among the satisfiability searches
        role.Satisfiability = order >= 0;
        role.TunedForWins = role.Satisfiability;
        if (role.Satisfiability && large)
            role.QuickPlaces = LargeQuickPlaces[order % 3];
        else if (role.Satisfiability && small)
            role.QuickPlaces = SmallQuickPlaces[order % 3];
        else
            role.QuickPlaces = TSatLimits{}.QuickPlaces;
        // Large deals pay for posing the problem at once.
        role.WakesLate = role.Satisfiability && !large;
    }
    roles.WakeAt = HelpAfter;
    roles.LateWakeAt = !small ? SatHelpAfter : ruleType == RuleType::Chojin ? ChojinSatHelpAfter : FourPileSatHelpAfter;
    // On a large deal the first search's positions run out long before the
    // others' conflicts: its thread then poses the problem too, rather than idle.
    roles.FirstGoesOnAsExactProblem = large;
    return roles;
}

TSearchRole ExactProblemRole(int maxNumber)
{
    TSearchRole role;
    role.Satisfiability = true;
    // Under the SAT solver's own settings and with a place for every card: the
    // one search of a large deal that can prove it lost, and one that wins some
    // deals the tuned searches bury.
    role.TunedForWins = false;
    role.QuickPlaces = maxNumber * 4;
    // Its problem is the largest, and the tuned searches win more deals: where
    // memory runs short, it is the one to give up.
    role.YieldsMemory = true;
    return role;
}
