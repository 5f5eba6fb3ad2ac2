// SPDX-License-Identifier: GPL-3.0-or-later
// The text of sumwin-solve --help; the manual page says the same for readers of man.
#include "help_text.h"

// Holds the whole help page as one raw string, so quotes and line breaks print as typed; the text
// starts right after the opening parenthesis and must never hold a closing parenthesis followed by
// a double quote, which would end it early. The header's extern declaration gives this constant
// external linkage. Several figures repeat rules kept in code and must change with them: the
// 10000000 games are MaxGamesOfSeed, the odd range from 5 to 25 is what ParseRecord accepts, half
// the memory is DefaultShareDivisor, and the "decided" names are SearchWords. By the 4N - 4 rule,
// the default max number 13 needs a stock of 48 cards.
const char* const HelpText = R"(Usage:
  sumwin-solve [--max N] [--chojin] [--regular] --seed S [--deals K] [options]
  sumwin-solve [--max N] [--chojin] --stock "5 9 3 ..." [options]
  sumwin-solve --position "max: 13; rules: standard; ..." [options]
  sumwin-solve --summarize FILE...

Decides exactly whether a game of Sumaro can be won: "lost" means that no
sequence of legal moves wins; "unknown" means that the time or node limit, or
the memory, ran out.

Deals:
  --max N          max number, odd, from 5 to 25 (default 13)
  --chojin         the Chojin rule type: three discard piles instead of four
  --regular        deal by reverse play (Regular Sort), so every deal can be won;
                   without it deals are shuffled
  --seed S         deal K games with the game's own deal, from one random stream
                   seeded with S (a whole number from 0 to 4294967295)
  --deals K        how many games to deal with --seed (default 1, at most 10000000)
  --first K        with --seed, start at the seed's game K, counted from 1: the
                   games dealt are games K to K + deals - 1 of the seed's
                   10000000, so runs of parts of a sample add up to the whole
  --stock "..."    solve this stock instead: face numbers from 1 to N, bottom card
                   first, separated by spaces or commas; it must hold the 4N - 4
                   cards of a deal for that max number
  --position "..." solve this game in progress instead, as one line: the max
                   number, the rule type, each foundation, each discard pile and
                   the stock, every pile bottom card first (the stock as --stock
                   takes it), for example
                     max: 5; rules: chojin; foundation 1: 1 2; foundation 2: 2;
                     foundation 3: 3; foundation 4: 4; discard 1: 5 3;
                     discard 2:; discard 3: 4; discard 4:; stock: 1 1 1 ...
                   It gives the max number and rule type, so --max and --chojin
                   do not go with it; the game asks this for its hint

Options:
  --time-limit T   seconds allowed for each game, a decimal number; 0 means no
                   limit (default 10)
  --node-limit M   positions allowed for each game; 0 means no limit (default 0).
                   Unlike the time limit, it gives the same results on a busy
                   machine
  --each           with --seed, one line for each game: result, time, stock
  --format F       text (default) or jsonl: with --seed, one line of JSON for
                   each game on standard output (max, rules, deal, seed, game,
                   stock, result, moves as [source, target] move codes,
                   positions, conflicts, ms), and the summary on standard error
  --threads T      search each game T ways at once, on T threads, until one
                   decides it (default 4, at most 64): depth first, each way
                   under its own move ordering, and from T = 2 on some ways as
                   a satisfiability problem, with one conflict for each 10
                   positions of the node limit (which ways, and when each
                   starts: docs/solver.md in the source); the limits hold for
                   each way. Results depend on T, not on the machine, when the
                   node limit is set
  --jobs J         with --seed, solve J games at a time, each with its T
                   threads (default 1, at most 256); the games dealt are the
                   same for any J
  --memory M       MiB that the whole run may use (default: half the memory
                   available, which the J jobs share); each job's table is
                   sized from its share, and jobs that cannot fit are refused.
                   Each satisfiability search has a fixed share of the rest
                   and gives up once its problem would need more; a game that
                   no other search decides is then unknown
  --cross-check    trust a "lost" only when two searches prove it, each on its
                   own, side by side from the same start: the depth-first
                   searches alone (on T threads), which finish only on small
                   deals, and three different satisfiability problems
                   alone (the plays' times, the events' order, the slots'
                   merge; a thread each), each with the whole time and node
                   limits (for a satisfiability search one conflict for each
                   10 positions), the problems with a third of the memory
                   the table leaves each. A win needs one of them, its moves
                   replayed through the rules; a game that one proves lost
                   and the others leave open is unknown. Once a win replays
                   or two proofs of a loss are in, the searches still
                   running stop. Results say which searches decided them
                   (jsonl: "decided" is "none" or some of "depth-first",
                   "play-times", "event-order" and "slot-merge" joined by
                   "+"); searches that disagree are a fault naming the stock
  --summarize FILE...
                   read the jsonl files of runs and print the summary of all
                   their games, the same lines as one run of them all prints;
                   a record that cannot be true (a stock that is not its
                   seed's game, a win whose moves do not win it) is a fault
  --help           show this text

Output: for --stock and --position, and for --seed with a single deal, the
result and the winning moves in the words a player follows, for example
  stock 7 to foundation 2
  stock 11 to discard 3
  discard 3 (11) to foundation 4
For --seed, a summary at the end: games won, lost and unknown, the win rate of
the decided games with its 95% confidence interval (Wilson score interval), when
some games are undecided the same for the share won of all games and for the
share won or undecided, and
the solving time per game (median, 99th percentile to within 0.3%, maximum).
Results are written as each game is decided, in the order dealt. While many
games are solved and standard error is a terminal, it shows the progress there.
Ctrl+C stops the run and prints the summary of the games finished so far.

Exit status: 0 when the games were solved (whatever the results), 2 for bad
input, 1 when the results could not be written, memory ran out or the two
searches of --cross-check disagreed, 130 after Ctrl+C; a fault is one line on
standard error.
)";
