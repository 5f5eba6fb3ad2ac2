#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Solves every row of the winnability table (docs/winnability.md) with
# sumwin-solve, in shards run side by side by GNU parallel, and keeps each row's
# games as one xz-compressed JSONL file, with the commit and command in SOURCE.
# scripts/winnability_figures.py then makes the table and figures from them.
#
# Usage: scripts/winnability_runs.sh [--rows "13 13c 25"] [--data DIR] [--solver PATH]
#                                    [--deals K] [--node-limit M] [--shard K] [--jobs J]
#   --rows       the rows to run: N for four discard piles, Nc for Chojin's three
#                (default: every row of the table below)
#   --data       where the row files and SOURCE go (default docs/data/winnability)
#   --solver     the sumwin-solve to run; without it build/'s is brought up to
#                date first, so it is the commit's solver
#   --deals, --node-limit, --shard, --jobs
#                the same for every row given, instead of the table's: for a
#                quick look, never for the table's data
# Example: scripts/winnability_runs.sh --rows "17c 19 19c"
set -euo pipefail

# The budgets, one line a row; change them here. A node limit and no time limit
# make the results the same on any machine. memory: --memory of each shard's
# run, in MiB (from N = 17 on room for the satisfiability problems, as each
# search's share of it must hold one: the event-order problem of an N = 25
# Chojin deal holds 160 MiB after 200,000 conflicts and grows as it learns); shard: games
# per shard; jobs: shards at once (each with its threads). The results depend
# on neither shard nor jobs. 23c has four times the positions of the other
# large rows, and so 4,000,000 conflicts for each satisfiability search, as
# the table had them when its losses took millions to prove. The large Chojin
# rows run three games at a time, and cross-check their losses as many at a time.
BUDGETS='
# row   deals  node-limit  time-limit  threads  memory  shard  jobs
5       1000   1000000     0           4        256     100    2
5c      1000   1000000     0           4        256     100    2
7       1000   1000000     0           4        256     100    2
7c      1000   1000000     0           4        256     100    2
9       1000   1000000     0           4        256     100    2
9c      1000   1000000     0           4        256     100    2
11      1000   1000000     0           4        256     100    2
11c     1000   1000000     0           4        256     100    2
13      10000  2000000     0           4        256     250    2
13c     10000  2000000     0           4        256     250    2
15      1000   1000000     0           4        256     100    2
15c     1000   1000000     0           4        256     100    2
17      1000   2000000     0           4        2048    25     2
17c     1000   10000000    0           4        2048    25     2
19      100    2000000     0           4        2048    5      2
19c     100    10000000    0           4        2048    5      2
21      1000   1000000     0           4        256     100    2
21c     1000   1000000     0           4        256     100    2
23      30     10000000    0           4        4096    3      2
23c     30     40000000    0           4        4096    1      3
25      30     10000000    0           4        4096    3      2
25c     30     10000000    0           4        4096    1      3
'
SEED=1
# A cross-check of one loss: the depth-first search on one thread beside the
# three satisfiability problems, each with up to an hour and a third of what
# the table leaves of 4 GiB. A check ends once two problems agree, so the
# limit only matters to the slowest proofs: one N = 23 Chojin loss took the
# event-order problem 913 s alone on one thread, and more than the 20 minutes
# a check had before, beside the check's other searches and the table's rows.
# WINNABILITY_CHECK_ARGS stands in for it on a machine with less, never for
# the table's data.
CHECK_ARGS=${WINNABILITY_CHECK_ARGS:-"--node-limit 0 --time-limit 3600 --threads 1 --memory 4096"}

src=$(cd "$(dirname "$0")/.." && pwd)
die() { echo "winnability_runs.sh: $*" >&2; exit 2; }

rows="" data=$src/docs/data/winnability solver=""
deals_over="" nodes_over="" shard_over="" jobs_over=""
whole() { [[ $2 =~ ^[1-9][0-9]{0,9}$ ]] || die "$1 must be a whole number from 1, not \"${2:0:40}\""; }
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || die "$1 needs a value (see the top of $0)"
    case $1 in
        --rows) rows=$2 ;;
        --data) data=$2 ;;
        --solver) solver=$2 ;;
        --deals) whole "$1" "$2"; deals_over=$2 ;;
        --node-limit) [[ $2 =~ ^[0-9]{1,12}$ ]] || die "--node-limit must be a whole number, not \"${2:0:40}\""
                      nodes_over=$2 ;;
        --shard) whole "$1" "$2"; shard_over=$2 ;;
        --jobs) whole "$1" "$2"; jobs_over=$2 ;;
        *) die "unknown option \"${1:0:40}\" (see the top of $0)" ;;
    esac
    shift 2
done

table=$(grep -v '^#' <<<"$BUDGETS" | grep -v '^ *$')
[ -n "$rows" ] || rows=$(awk '{print $1}' <<<"$table" | tr '\n' ' ')
for row in $rows; do
    if ! [[ $row =~ ^[0-9]{1,2}c?$ ]] || ! grep -q "^$row " <<<"$table"; then
        die "no row \"${row:0:40}\" in the table (rows are N or Nc, N odd from 5 to 25)"
    fi
done
command -v parallel >/dev/null || die "GNU parallel is missing (Debian package parallel)"

# The solver's commit: the last that changed anything outside docs/, so that
# committing data and figures does not make a solver of its own. Changes not
# committed there make a solver that no commit holds; they are part of its name.
commit=$(git -C "$src" log -1 --format=%H -- . ':(exclude)docs' 2>/dev/null || true)
[ -n "$commit" ] || die "cannot tell the commit of $src"
if [ -n "$(GIT_OPTIONAL_LOCKS=0 git -C "$src" status --porcelain --untracked-files=no -- . ':(exclude)docs')" ]; then
    commit=$commit-modified
    echo "winnability_runs.sh: the tree has changes not committed; the rows' commit is $commit" >&2
fi
if [ -z "$solver" ]; then
    [ -f "$src/build/CMakeCache.txt" ] || die "build/ is not configured: run ./run or ./test once, or give --solver"
    cmake --build "$src/build" -j6 --target sumwin-solve >/dev/null
    solver=$src/build/tools/sumwin-solve
fi
[ -x "$solver" ] || die "no sumwin-solve at \"${solver:0:80}\""

mkdir -p "$data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One shard: games FIRST to FIRST + SHARD - 1 of the row, or to its end. Run
# by parallel, it has the row's settings from the environment.
# shellcheck disable=SC2153
run_shard() {
    local first=$1 count=$SHARD
    [ $((first + count - 1)) -le "$DEALS" ] || count=$((DEALS - first + 1))
    # shellcheck disable=SC2086  # the options hold no spaces
    "$SOLVER" $DEAL_ARGS --first "$first" --deals "$count" $BUDGET_ARGS --format jsonl \
        >"$WORK/shard-$(printf %08d "$first").jsonl" 2>"$WORK/shard-$first.log"
}
export -f run_shard

# The cross-check of one game's loss, likewise.
# shellcheck disable=SC2153
run_check() {
    local game=$1
    # shellcheck disable=SC2086  # the options hold no spaces
    "$SOLVER" $DEAL_ARGS --first "$game" --deals 1 $CHECK_ARGS --cross-check --format jsonl \
        >"$WORK/check-$(printf %08d "$game").jsonl" 2>"$WORK/check-$game.log"
}
export -f run_check

# The end of the log of each job of a parallel run (PREFIX-joblog) that
# failed, not of those stopped because of it: PREFIX-ARGUMENT.log.
failed_jobs() {
    local prefix=$1 what=$2
    awk -F'\t' 'NR > 1 && $7 != 0 && $8 == 0 {print $NF}' "$prefix-joblog" | while read -r _ argument; do
        echo "$what $argument:" >&2
        tail -n 2 "$prefix-$argument.log" >&2
    done
}

for row in $rows; do
    read -r _ deals nodes seconds threads memory shard jobs <<<"$(grep "^$row " <<<"$table")"
    deals=${deals_over:-$deals} nodes=${nodes_over:-$nodes}
    shard=${shard_over:-$shard} jobs=${jobs_over:-$jobs}
    n=${row%c}
    deal_args="--max $n"
    [ "$row" = "$n" ] || deal_args="$deal_args --chojin"
    deal_args="$deal_args --seed $SEED"
    budget_args="--node-limit $nodes --time-limit $seconds --threads $threads --memory $memory"
    shards=$(((deals + shard - 1) / shard))
    echo "row $row: $deals games in $shards shards of $shard, $jobs at a time" >&2

    rm -f "$work"/shard-*
    if ! SOLVER=$solver DEAL_ARGS=$deal_args BUDGET_ARGS=$budget_args WORK=$work DEALS=$deals SHARD=$shard \
            parallel --will-cite --halt now,fail=1 --jobs "$jobs" --joblog "$work/shard-joblog" \
                run_shard ::: $(seq 1 "$shard" "$deals"); then
        failed_jobs "$work/shard" "row $row, the shard from game"
        die "row $row failed; its file and SOURCE line are left as they were"
    fi
    # The shards' names sort in the order of their games.
    cat "$work"/shard-*.jsonl >"$work/row.jsonl"
    "$solver" --summarize "$work/row.jsonl" >"$work/summary" || die "row $row: its shards do not add up"
    grep -q " $deals games\?, from 1 file$" "$work/summary" || die "row $row: the shards hold other than $deals games"
    sed 1d "$work/summary" >&2

    # Every loss the searches found, rather than a card count (no position
    # searched, no conflict), is cross-checked on its own: two different
    # proofs, or the table says it is not confirmed.
    # They run the row's jobs at a time, the slowest found first: its check
    # is likely the slowest too, and would otherwise start last.
    rm -f "$work"/check-*
    losses=$({ grep '"result":"lost"' "$work/row.jsonl" || true; } | { grep -v '"positions":0,"conflicts":0,' || true; } |
        sed -E 's/.*"game":([0-9]+),.*"ms":([0-9.]+).*/\2 \1/' | sort -k1,1gr | cut -d' ' -f2)
    if [ -n "$losses" ]; then
        # shellcheck disable=SC2086  # game numbers, one a word
        echo "row $row: cross-checking the losses of games" $losses >&2
        # shellcheck disable=SC2086
        if ! SOLVER=$solver DEAL_ARGS=$deal_args WORK=$work CHECK_ARGS=$CHECK_ARGS \
                parallel --will-cite --halt now,fail=1 --jobs "$jobs" --joblog "$work/check-joblog" \
                    run_check ::: $losses; then
            failed_jobs "$work/check" "row $row, the cross-check of game"
            die "row $row: a cross-check failed; its file, checks and SOURCE line are left as they were"
        fi
        # In the order of their games, as the names sort.
        cat "$work"/check-*.jsonl >"$data/.$row.checked.jsonl.new"
        mv "$data/.$row.checked.jsonl.new" "$data/$row.checked.jsonl"
    else
        rm -f "$data/$row.checked.jsonl"
    fi
    # The row's file replaces the old one only once its checks are in, so
    # that a failed check leaves the row, its checks and its SOURCE line as
    # they were.
    xz -6 -T1 -c "$work/row.jsonl" >"$data/.$row.jsonl.xz.new"
    mv "$data/.$row.jsonl.xz.new" "$data/$row.jsonl.xz"

    # SOURCE: one line a row, tab-separated, in the table's order.
    {
        echo "# The solver behind each row file, written by scripts/winnability_runs.sh."
        echo "# row	commit	finished (UTC)	file	shards	command (one run that gives the same games)"
        {
            [ ! -f "$data/SOURCE" ] || awk -F'\t' -v row="$row" '!/^#/ && $1 != row' "$data/SOURCE"
            printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$row" "$commit" "$(date -u +%Y-%m-%dT%H:%M:%SZ)" \
                "$row.jsonl.xz" "$shards of $shard, $jobs at a time" \
                "sumwin-solve $deal_args --deals $deals $budget_args --format jsonl"
        } | LC_ALL=C sort -t"$(printf '\t')" -k1,1n -k1,1
    } >"$data/.SOURCE.new"
    mv "$data/.SOURCE.new" "$data/SOURCE"
done

# The figures take rows of one commit only; say which rows now lag behind.
stale=$(awk -F'\t' -v commit="$commit" '!/^#/ && $2 != commit {printf " %s", $1}' "$data/SOURCE")
if [ -n "$stale" ]; then
    echo "winnability_runs.sh: rows made by another commit's solver remain:$stale;" \
        "run them again before making the figures" >&2
fi
