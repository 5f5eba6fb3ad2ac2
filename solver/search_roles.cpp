// SPDX-License-Identifier: GPL-3.0-or-later
// The searches side by side: measured choices, each with its figures in docs/solver.md.
#include "search_roles.h"

#include "sat_search.h"

#include <span>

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
// On a large deal the first search's depth-first part has at most this many
// positions, which it spends in a few seconds and past which it rarely
// decides one.
constexpr std::uint64_t LargeDealPositions = 2000000;

// The satisfiability searches of a deal, by their order among them: which
// problem, and for the play-times problem the places of its first problem
// (one problem is solved far sooner with some numbers than with others, and
// which differs from deal to deal). All under the settings for satisfiable
// problems.
struct TSatRole {
    TSatProblem Problem;
    int QuickPlaces;
};
constexpr TSatProblem PlayTimes = TSatProblem::PlayTimes, EventOrder = TSatProblem::EventOrder,
                      SlotMerge = TSatProblem::SlotMerge;
// Large deals: of the 22 hardest of 30 N = 23 Chojin deals, the event-order
// and slot-merge problems each won 7 in 120 s on one thread, not the same
// ones; the play-times problem won fewer. With four piles, of 12 N = 25
// deals, the slot-merge problem won all within 13 s, the event-order problem
// within 28 s, the play-times problem within 57 s; the quickest of the three
// won each within 9 s.
constexpr TSatRole LargeRoles[] = {{EventOrder, 0}, {SlotMerge, 0}, {PlayTimes, 16}};
// Smaller deals under Chojin: of the 100 slowest N = 13 deals of 10,000, on
// one thread, the event-order problem took 0.20 s at the median and 0.94 s
// at most, the play-times problem (12 places) 0.28 s and 4.9 s.
constexpr TSatRole SmallChojinRoles[] = {{EventOrder, 0}, {PlayTimes, 12}, {PlayTimes, 11}};
// With four piles the two problems are as quick, and the depth-first
// searches decide most deals first.
constexpr TSatRole SmallRoles[] = {{PlayTimes, 10}, {PlayTimes, 11}};
// One satisfiability search beside one or two depth-first ones.
constexpr TSatRole LoneRole = {EventOrder, 0};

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
    if (large)
        satisfiability = threads - 1;
    using TRoles = std::span<const TSatRole>;
    const TRoles sat = large                        ? TRoles(LargeRoles)
                       : !small                       ? TRoles(&LoneRole, 1)
                       : ruleType == RuleType::Chojin ? TRoles(SmallChojinRoles)
                                                      : TRoles(SmallRoles);
    TSearchRoles roles;
    for (int t = 0; t < threads; ++t) {
        TSearchRole& role = roles.Searches[static_cast<std::size_t>(t)];
        const int order = t - (threads - satisfiability);  // among the satisfiability searches
        role.Satisfiability = order >= 0;
        role.TunedForWins = role.Satisfiability;
        role.QuickPlaces = TSatLimits{}.QuickPlaces;
        // Small deals are won; the rule on crossings only slows their wins
        // (the 12 slowest N = 13 Chojin deals of 10,000 with it, one after
        // another on a busy machine: 11.7 s in all, 7.2 s without it). Large
        // ones need their losses proved.
        role.BoundCrossings = large;
        if (role.Satisfiability) {
            const TSatRole& each = sat[static_cast<std::size_t>(order) % sat.size()];
            role.Problem = each.Problem;
            if (each.QuickPlaces > 0)
                role.QuickPlaces = each.QuickPlaces;
        }
        // Large deals pay for posing the problem at once.
        role.WakesLate = role.Satisfiability && !large;
    }
    roles.WakeAt = HelpAfter;
    roles.LateWakeAt = !small ? SatHelpAfter : ruleType == RuleType::Chojin ? ChojinSatHelpAfter : FourPileSatHelpAfter;
    // On a large deal the first search's positions run out long before the
    // others' conflicts: its thread then poses the problem too, rather than idle.
    roles.FirstGoesOnAsExactProblem = large;
    roles.FirstPositions = large ? LargeDealPositions : 0;
    return roles;
}

TSearchRole ExactProblemRole(RuleType ruleType)
{
    TSearchRole role;
    role.Satisfiability = true;
    // A problem under the SAT solver's own settings: the search of a large
    // deal that proves it lost soonest, and one that wins some deals the
    // tuned searches bury. Under Chojin, with the rule on crossings, the
    // slot-merge problem proves losses two to five times sooner than the
    // event-order problem (measurements in docs/solver.md).
    role.Problem = ruleType == RuleType::Chojin ? TSatProblem::SlotMerge : TSatProblem::EventOrder;
    role.TunedForWins = false;
    // The tuned searches win more deals: where memory runs short, it is the
    // one to give up.
    role.YieldsMemory = true;
    return role;
}
