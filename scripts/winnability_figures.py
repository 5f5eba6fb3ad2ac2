#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the winnability table of docs/winnability.md and its two figures from the
# row files of scripts/winnability_runs.sh; the same data gives the same files.
"""Usage: scripts/winnability_figures.py [--data DIR] [--docs DIR] [--solver PATH]

  --data    the row files and their SOURCE (default docs/data/winnability)
  --docs    the folder of winnability.md, whose table between the marker lines
            is replaced, and of figures/ (default docs)
  --solver  the sumwin-solve whose --summarize gives the table's numbers
            (default build/tools/sumwin-solve)

Exit status 2, with one line, for data that cannot make one table: rows made
by different commits' solvers, a row file that is missing, damaged or not the
row SOURCE says it is. Nothing is written then."""

import bisect
import json
import lzma
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BEGIN_MARK = "<!-- winnability table: begin"
END_MARK = "<!-- winnability table: end -->"
BEGIN_LINE = BEGIN_MARK + " (made by scripts/winnability_figures.py from docs/data/winnability; edit those) -->"
WIN_SHARE_CAPTION = ("The share of deals won against N, for each rule type, with 95% intervals; deals left "
                     "unknown lie between the share won and the share won or unknown")
DECISION_TIMES_CAPTION = ("The share of deals decided within a time against that time, one line for each N, "
                          "for each rule type")
RULES = (False, True)  # four discard piles, then Chojin's three
# One colour for each N, in its order, dark enough on white.
N_COLOURS = ["#332288", "#117733", "#44aa99", "#1f78b4", "#999933", "#e69f00",
             "#cc6677", "#882255", "#aa4499", "#8c564b", "#000000"]
RULE_COLOURS = {False: "#1f5fa8", True: "#c0392b"}


class Refused(Exception):
    """Data that cannot make one table; the message is the one line shown."""


def piles_text(chojin):
    return "3 discard piles (Chojin)" if chojin else "4 discard piles"


def read_source(data):
    path = os.path.join(data, "SOURCE")
    try:
        with open(path, encoding="utf-8") as file:
            lines = file.read().splitlines()
    except OSError as error:
        raise Refused(f"cannot read {path}: {error.strerror}")
    rows = {}
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        where = f"{path} line {number}"
        fields = line.split("\t")
        if len(fields) != 6:
            raise Refused(f"{where}: expected 6 fields separated by tabs, found {len(fields)}")
        row, commit, finished, name, shards, command = fields
        match = re.fullmatch(r"(\d+)(c?)", row)
        if not match or int(match[1]) % 2 == 0 or not 5 <= int(match[1]) <= 25:
            raise Refused(f"{where}: no row \"{row[:40]}\" (rows are N or Nc, N odd from 5 to 25)")
        if not re.fullmatch(r"[0-9a-f]{40}(-modified)?", commit):
            raise Refused(f"{where}: \"{commit[:50]}\" is not a commit")
        # The file lies beside SOURCE; a name with a folder in it would not.
        if name != f"{row}.jsonl.xz":
            raise Refused(f"{where}: row {row}'s file must be {row}.jsonl.xz, not \"{name[:40]}\"")
        if not re.fullmatch(r"sumwin-solve [-a-z0-9 ]+", command):
            raise Refused(f"{where}: \"{command[:50]}\" is not a command of sumwin-solve")
        if row in rows:
            raise Refused(f"{where}: row {row} is there twice")
        rows[row] = dict(row=row, n=int(match[1]), chojin=match[2] == "c", commit=commit, finished=finished,
                         path=os.path.join(data, name), shards=shards, command=command)
    if not rows:
        raise Refused(f"{path}: no rows")
    commits = {}
    for row in rows.values():
        commits.setdefault(row["commit"], []).append(row["row"])
    if len(commits) > 1:
        made = "; ".join(f"{', '.join(names)} by {commit[:12]}" for commit, names in sorted(commits.items()))
        raise Refused(f"rows made by different commits' solvers ({made}): run them all again with one")
    return sorted(rows.values(), key=lambda row: (row["n"], row["chojin"]))


RATE = re.compile(r"(win rate of decided games|won, of all games \(unknown counted as lost\)|"
                  r"won or unknown, of all games): ([\d.]+)% \(95% confidence interval ([\d.]+)% to ([\d.]+)%\)")


def summarize(solver, row, text):
    """The summary lines of --summarize, read into numbers and the texts it prints."""
    try:
        done = subprocess.run([solver, "--summarize", "/dev/stdin"], input=text, capture_output=True)
    except OSError as error:
        print(f"winnability_figures.py: cannot run {solver}: {error.strerror}", file=sys.stderr)
        sys.exit(1)
    if done.returncode != 0:
        fault = (done.stderr.decode(errors="replace").strip().splitlines() or ["no message"])[0]
        raise Refused(f"{row['path']}: {fault.replace('/dev/stdin', 'the file')}")
    lines = done.stdout.decode().splitlines()
    summary = {"rates": {}}
    head = re.fullmatch(r"max number (\d+), (.+), shuffled deals, seed (\d+), (\d+) games?, from 1 file", lines[0])
    if not head or int(head[1]) != row["n"] or head[2] != piles_text(row["chojin"]):
        raise Refused(f"{row['path']}: holds \"{lines[0][:80]}\", not shuffled deals of row {row['row']}")
    deals = re.search(r"--deals (\d+)", row["command"])
    if not deals or int(deals[1]) != int(head[4]) or f"--seed {head[3]} " not in row["command"] + " ":
        raise Refused(f"{row['path']}: holds {head[4]} games of seed {head[3]}, but SOURCE's command "
                      f"\"{row['command'][:60]}\" deals others")
    for line in lines[1:]:
        counts = re.fullmatch(r"games: (\d+)  won: (\d+)  lost: (\d+)  unknown: (\d+)", line)
        rate = RATE.fullmatch(line)
        times = re.fullmatch(r"time per game: median (.+), 99th percentile (.+), maximum (.+)", line)
        if counts:
            summary.update(zip(("games", "won", "lost", "unknown"), map(int, counts.groups())))
        elif rate:
            summary["rates"][rate[1].split(",")[0]] = rate.groups()[1:]
        elif times:
            summary["times"] = times.groups()
        else:
            raise Refused(f"{row['path']}: the summary has a line this script does not know: \"{line[:60]}\"")
    if "games" not in summary or "times" not in summary:
        raise Refused(f"{row['path']}: the summary lacks the count of games or their times")
    rates = summary["rates"]
    # With no game unknown both bounds are the rate of the decided games.
    summary["won rate"] = rates.get("won", rates.get("win rate of decided games"))
    summary["won or unknown rate"] = rates.get("won or unknown", summary["won rate"])
    return summary


def read_games(text):
    """Each game's time in ms and whether it was decided, the unknown games'
    numbers, what each of them was given, and the games lost to a search
    rather than a card count (no position searched, no conflict)."""
    records = [json.loads(line) for line in text.decode().splitlines() if line.strip()]
    times = [(record["ms"], record["result"] != "unknown") for record in records]
    unknown = [record for record in records if record["result"] == "unknown"]
    searched = [record["game"] for record in records
                if record["result"] == "lost" and (record["positions"] or record["conflicts"])]
    return times, [record["game"] for record in unknown], unknown, searched


def read_checks(row):
    """The cross-check of each loss found by search, by game, from the row's checked file."""
    path = os.path.join(os.path.dirname(row["path"]), f"{row['row']}.checked.jsonl")
    if not row["searched losses"]:
        return {}
    try:
        with open(path, encoding="utf-8") as file:
            checks = {record["game"]: record for record in map(json.loads, filter(str.strip, file))}
    except OSError as error:
        raise Refused(f"row {row['row']} has losses found by search but no cross-checks: cannot read {path}: "
                      f"{error.strerror}")
    except (ValueError, KeyError):
        raise Refused(f"{path} is damaged")
    missing = [game for game in row["searched losses"] if game not in checks]
    if missing:
        raise Refused(f"{path} holds no cross-check of game {missing[0]}")
    return checks


DECIDED_WORDS = {"depth-first": "the depth-first search", "play-times": "the play-times problem",
                 "event-order": "the event-order problem", "slot-merge": "the slot-merge problem"}


def decided_text(word):
    names = [DECIDED_WORDS.get(part, part) for part in word.split("+")] if word and word != "none" else []
    if not names:
        return "no search"
    return names[0] if len(names) == 1 else ", ".join(names[:-1]) + " and " + names[-1]


def seconds_text(ms):
    return f"{ms / 1000:,.1f} s" if ms >= 100 else f"{ms:.1f} ms"


def game_ranges(numbers):
    """1, 2, 3, 5 as "1–3, 5": runs of three or more as ranges."""
    parts, start = [], 0
    while start < len(numbers):
        end = start
        while end + 1 < len(numbers) and numbers[end + 1] == numbers[end] + 1:
            end += 1
        if end - start >= 2:
            parts.append(f"{numbers[start]}\u2013{numbers[end]}")
        else:
            parts += [str(number) for number in numbers[start:end + 1]]
        start = end + 1
    return ", ".join(parts)


def row_words(row):
    return f"N = {row['n']}, {'under Chojin' if row['chojin'] else 'with four piles'}"


def thousands(number):
    return f"{number:,}"


def interval(rate):
    share, low, high = rate
    return f"{share}% ({low}\u2013{high}%)"


def table_block(rows):
    commit = rows[0]["commit"]
    short = commit[:7] + (" (with changes not committed)" if commit.endswith("-modified") else "")
    days = sorted({row["finished"][:10] for row in rows})
    when = days[0] if len(days) == 1 else f"{days[0]} to {days[-1]}"
    out = [BEGIN_LINE,
           f"Every row was made with the solver of commit {short}, finished on {when} (UTC).",
           "",
           "| N | discard piles | deals | won | lost | unknown | won (95% CI) | won or unknown (95% CI) "
           "| time per deal: median / 99th percentile / maximum |",
           "|---|---|---|---|---|---|---|---|---|"]
    for row in rows:
        s = row["summary"]
        out.append(f"| {row['n']} | {'3 (Chojin)' if row['chojin'] else '4'} | {thousands(s['games'])} "
                   f"| {thousands(s['won'])} | {thousands(s['lost'])} "
                   f"| {thousands(s['unknown'])} | {interval(s['won rate'])} | {interval(s['won or unknown rate'])} "
                   f"| {' / '.join(s['times'])} |")
    undecided = [row for row in rows if row["undecided"]]
    if undecided:
        out += ["",
                "The games left undecided, by row; each one's stock, and what was spent on it, is its line "
                "in the row's file (for example `xz -dc docs/data/winnability/"
                f"{undecided[0]['row']}.jsonl.xz | grep '\"unknown\"'`):",
                ""]
        for row in undecided:
            games = row["undecided"]
            out.append(f"- {row_words(row)}: "
                       f"game{'s' if len(games) > 1 else ''} {game_ranges(games)}")
        out += ["",
                "What each undecided game was given, all searches together:",
                "",
                "| row | game | positions | conflicts | time |",
                "|---|---|---|---|---|"]
        for row in undecided:
            for record in row["unknown records"]:
                out.append(f"| N = {row['n']}, {'Chojin' if row['chojin'] else 'four piles'} | {record['game']} "
                           f"| {thousands(record['positions'])} | {thousands(record['conflicts'])} "
                           f"| {seconds_text(record['ms'])} |")
    checked = [row for row in rows if row["searched losses"]]
    if checked:
        out += ["",
                "The games lost to a search rather than a card count, each cross-checked on its own: "
                "the row's command for that game alone (`--first`, `--deals 1`) with `--cross-check` and "
                "the limits `CHECK_ARGS` of scripts/winnability_runs.sh gives; its record is in the row's "
                "`.checked.jsonl`:",
                ""]
        for row in checked:
            for game in row["searched losses"]:
                check = row["checks"][game]
                where = f"{row_words(row)}, game {game}"
                if check["result"] == "lost":
                    out.append(f"- {where}: lost, proved by {decided_text(check.get('decided'))} "
                               f"in {seconds_text(check['ms'])}")
                else:
                    out.append(f"- {where}: **not confirmed**: the check says {check['result']}, "
                               f"decided by {decided_text(check.get('decided'))}, in {seconds_text(check['ms'])}")
    out += ["",
            f"![{WIN_SHARE_CAPTION}](figures/win-share.svg)",
            "",
            f"![{DECISION_TIMES_CAPTION}](figures/decision-times.svg)",
            "",
            "The command of each row: one run of it gives the row's games; the row was made in shards "
            "of them (`--first`, `--deals`) run side by side, as in [solving-at-scale.md](solving-at-scale.md).",
            "",
            "```"]
    for row in rows:
        out.append(f"build/tools/sumwin-solve{row['command'][len('sumwin-solve'):]} > {row['row']}.jsonl")
    out += ["```", END_MARK]
    return "\n".join(out) + "\n"


def replace_block(markdown, block, path):
    lines = markdown.splitlines(keepends=True)
    begins = [i for i, line in enumerate(lines) if line.startswith(BEGIN_MARK)]
    ends = [i for i, line in enumerate(lines) if line.rstrip("\n") == END_MARK]
    if len(begins) != 1 or len(ends) != 1 or ends[0] < begins[0]:
        raise Refused(f"{path}: needs one line starting \"{BEGIN_MARK}\" and, after it, one \"{END_MARK}\"")
    return "".join(lines[:begins[0]]) + block + "".join(lines[ends[0] + 1:])


def number(value):
    return f"{value:.6g}"


def gnuplot_head(name, width, height):
    return "\n".join([
        "set encoding utf8",
        f"set terminal svg size {width},{height} font \"sans-serif,14\" background rgb \"white\" noenhanced",
        f"set output \"{name}\"",
        "set grid lc rgb \"#dddddd\"",
        "set ytics 0,20,100 format \"%g%%\"",
        ""])


def win_share_plot(rows):
    script = [gnuplot_head("win-share.svg", 900, 560),
              "set title \"Shuffled deals that can be won (seed 1), with 95% intervals\"",
              "set xlabel \"max number N\"",
              "set ylabel \"deals won\"",
              "set xrange [4:26]",
              "set xtics 5,2,25",
              "set yrange [-4:104]",
              "set key at screen 0.71, screen 0.5 left center vertical Left reverse width 1 spacing 1.4",
              "set lmargin at screen 0.09",
              "set rmargin at screen 0.68",
              "set style fill transparent solid 0.3 noborder"]
    plots = []
    for chojin in RULES:
        block = "$chojin" if chojin else "$standard"
        lines = []
        for row in rows:
            if row["chojin"] == chojin:
                s = row["summary"]
                values = [float(v) for v in s["won rate"] + s["won or unknown rate"]]
                lines.append(" ".join(number(v) for v in [row["n"]] + values))
        if not lines:
            continue
        script += [f"{block} << EOD"] + lines + ["EOD"]
        shift = "+0.2" if chojin else "-0.2"
        colour = f"lc rgb \"{RULE_COLOURS[chojin]}\""
        label = "Chojin" if chojin else "4 piles"
        x = f"($1{shift})"
        plots += [f"{block} using {x}:2:($1{shift}-0.12):($1{shift}+0.12):2:5 with boxxyerror {colour} "
                  f"title \"{label}: unknown\"",
                  f"{block} using {x}:5:6:7 with yerrorbars pt 6 ps 1.3 lw 1.5 {colour} "
                  f"title \"{label}: won or unknown\"",
                  f"{block} using {x}:2:3:4 with yerrorbars pt 7 ps 1.0 lw 1.5 {colour} "
                  f"title \"{label}: won (95% interval)\""]
    script.append("plot " + ", \\\n     ".join(plots))
    return "\n".join(script) + "\n"


def time_label(ms_power):
    if ms_power < 0:
        return f"{10 ** (ms_power + 3)} \u00b5s"
    if ms_power < 3:
        return f"{10 ** ms_power} ms"
    return f"{10 ** (ms_power - 3)} s"


def decision_times_plot(rows):
    times = [ms for row in rows for ms, _ in row["games"]]
    # Whole tenfolds around every time, from 1 microsecond, the records' resolution.
    bottom = min(0, math.floor(math.log10(max(min(times), 1e-3))))
    top = max(bottom + 1, math.ceil(math.log10(max(max(times), 1e-3) * 1.05)))
    steps = 50  # points to a tenfold time
    script = [gnuplot_head("decision-times.svg", 1040, 940),
              "set multiplot layout 2,1 title \"Time to decide a shuffled deal (wall clock, seed 1)\"",
              "set logscale x",
              f"set xrange [1e{bottom}:1e{top}]",
              "set xtics (" + ", ".join(f"\"{time_label(p)}\" 1e{p}" for p in range(bottom, top + 1)) + ")",
              "unset mxtics",
              "set yrange [0:100]",
              "set xlabel \"time to decide a deal (log scale)\"",
              "set ylabel \"deals decided within that time\"",
              "set key at screen 0.70, graph 1 left top vertical Left reverse width 1",
              "set lmargin at screen 0.09",
              "set rmargin at screen 0.68"]
    for chojin in RULES:
        own = [row for row in rows if row["chojin"] == chojin]
        if not own:
            continue
        plots = []
        for row in own:
            decided = sorted(ms for ms, done in row["games"] if done)
            colour = N_COLOURS[(row["n"] - 5) // 2]
            if not decided:
                plots.append(f"NaN with lines lw 2 lc rgb \"{colour}\" "
                             f"title \"N = {row['n']}: none of {thousands(len(row['games']))} decided\"")
                continue
            block = f"$t{row['row']}"
            script.append(f"{block} << EOD")
            # The share decided within each time of a fixed ladder, from the last step
            # before the quickest game to the first after the slowest.
            first = max(bottom * steps, math.floor(math.log10(max(decided[0], 1e-3)) * steps) - 1)
            last = math.ceil(math.log10(max(decided[-1], 1e-3)) * steps)
            for step in range(first, last + 1):
                t = 10 ** (step / steps)
                share = 100 * bisect.bisect_right(decided, t + 1e-9) / len(row["games"])
                script.append(f"{number(t)} {number(share)}")
            script.append("EOD")
            unknown = len(row["games"]) - len(decided)
            title = f"N = {row['n']}" + (f", {thousands(unknown)} unknown" if unknown else "")
            plots.append(f"{block} using 1:2 with lines lw 2 lc rgb \"{colour}\" title \"{title}\"")
        script.append(f"set title \"{piles_text(chojin)}\"")
        script.append("plot " + ", \\\n     ".join(plots))
    script.append("unset multiplot")
    return "\n".join(script) + "\n"


def run_gnuplot(script, folder, name, caption):
    try:
        done = subprocess.run(["gnuplot"], input=script.encode(), cwd=folder, capture_output=True)
    except OSError:
        print("winnability_figures.py: gnuplot is missing (Debian package gnuplot-nox)", file=sys.stderr)
        sys.exit(1)
    if done.returncode != 0:
        print("winnability_figures.py: gnuplot failed:\n" + done.stderr.decode(errors="replace"), file=sys.stderr)
        sys.exit(1)
    # The picture's name for screen readers and browsers' tool-tips, not "Gnuplot".
    path = os.path.join(folder, name)
    with open(path, encoding="utf-8") as file:
        svg = file.read()
    with open(path, "w", encoding="utf-8") as file:
        file.write(svg.replace("<title>Gnuplot</title>", f"<title>{caption}</title>", 1))


def main(argv):
    options = {"--data": os.path.join(SOURCE_DIR, "docs", "data", "winnability"),
               "--docs": os.path.join(SOURCE_DIR, "docs"),
               "--solver": os.path.join(SOURCE_DIR, "build", "tools", "sumwin-solve")}
    if len(argv) % 2 or any(name not in options for name in argv[::2]):
        print(__doc__, file=sys.stderr)
        return 2
    options.update(zip(argv[::2], argv[1::2]))
    markdown_path = os.path.join(options["--docs"], "winnability.md")
    figures = os.path.join(options["--docs"], "figures")
    try:
        rows = read_source(options["--data"])
        for row in rows:
            try:
                with lzma.open(row["path"]) as file:
                    text = file.read()
            except (OSError, lzma.LZMAError, EOFError) as error:
                raise Refused(f"cannot read {row['path']}: {getattr(error, 'strerror', None) or error}")
            row["summary"] = summarize(options["--solver"], row, text)
            row["games"], row["undecided"], row["unknown records"], row["searched losses"] = read_games(text)
            row["checks"] = read_checks(row)
        with open(markdown_path, encoding="utf-8") as file:
            markdown = replace_block(file.read(), table_block(rows), markdown_path)
    except Refused as refusal:
        print(f"winnability_figures.py: {refusal}", file=sys.stderr)
        return 2
    except OSError as error:
        print(f"winnability_figures.py: cannot read {markdown_path}: {error.strerror}", file=sys.stderr)
        return 2

    # Everything is made beside its place first, so a failure leaves the old files whole.
    os.makedirs(figures, exist_ok=True)
    new = tempfile.mkdtemp(prefix=".new-", dir=figures)
    try:
        run_gnuplot(win_share_plot(rows), new, "win-share.svg", WIN_SHARE_CAPTION)
        run_gnuplot(decision_times_plot(rows), new, "decision-times.svg", DECISION_TIMES_CAPTION)
        with open(os.path.join(new, "winnability.md"), "w", encoding="utf-8") as file:
            file.write(markdown)
        for name in ("win-share.svg", "decision-times.svg"):
            os.replace(os.path.join(new, name), os.path.join(figures, name))
        shutil.copymode(markdown_path, os.path.join(new, "winnability.md"))
        os.replace(os.path.join(new, "winnability.md"), markdown_path)
    finally:
        shutil.rmtree(new, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
