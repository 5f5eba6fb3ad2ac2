#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/winnability_runs.sh and scripts/winnability_figures.py on a tiny table,
# in a private folder: the table says what --summarize says, and bad data is refused.
# Usage: winnability_scripts_test.py SOURCE_DIR SUMWIN_SOLVE
import hashlib
import lzma
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

SOURCE, SOLVER = (os.path.abspath(arg) for arg in sys.argv[1:3])
RUNS = os.path.join(SOURCE, "scripts", "winnability_runs.sh")
FIGURES = os.path.join(SOURCE, "scripts", "winnability_figures.py")
# Both rule types, and a node limit so small that some games stay unknown.
ROWS = ["5", "5c", "7", "7c", "9"]
TINY = ["--deals", "20", "--shard", "7", "--jobs", "2", "--node-limit", "30"]
SVGS = ["win-share.svg", "decision-times.svg"]


def run(*command, env=None):
    return subprocess.run(command, capture_output=True, text=True,
                          env=None if env is None else {**os.environ, **env})


def tree_hashes(top):
    """Every file under top by its path, with its contents' hash."""
    found = {}
    for folder, _, names in os.walk(top):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as file:
                found[os.path.relpath(path, top)] = hashlib.sha256(file.read()).hexdigest()
    return found


def source_lines(data):
    with open(os.path.join(data, "SOURCE")) as file:
        return file.read().splitlines()


def records(path):
    with lzma.open(path, "rt") as file:
        return [line for line in file.read().splitlines() if line]


def games(lines):
    """Each record's game, stock and result: what any run of the same games repeats."""
    fields = re.compile(r'"game":(\d+),"stock":"([^"]*)","result":"(\w+)"')
    return [fields.search(line).groups() for line in lines]


def outside_markers(text):
    return re.sub(r"<!-- winnability table: begin.*?<!-- winnability table: end -->", "", text, flags=re.S)


class WinnabilityScripts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="winnability-")
        cls.before = {part: tree_hashes(os.path.join(SOURCE, part)) for part in ("docs", "scripts")}
        cls.data = os.path.join(cls.work, "data")
        cls.runs = run(RUNS, "--solver", SOLVER, "--data", cls.data, "--rows", " ".join(ROWS), *TINY)
        cls.docs = cls.fresh_docs("docs")
        cls.figures = run(FIGURES, "--data", cls.data, "--docs", cls.docs, "--solver", SOLVER)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)
        # After every test has run the scripts.
        for part, hashes in cls.before.items():
            if tree_hashes(os.path.join(SOURCE, part)) != hashes:
                raise AssertionError(f"the scripts wrote into the source tree's {part}/")

    @classmethod
    def fresh_docs(cls, name):
        docs = os.path.join(cls.work, name)
        os.mkdir(docs)
        shutil.copy(os.path.join(SOURCE, "docs", "winnability.md"), docs)
        return docs

    def setUp(self):
        self.assertEqual(self.runs.returncode, 0, self.runs.stderr)
        self.assertEqual(self.figures.returncode, 0, self.figures.stderr)

    def read(self, *path):
        with open(os.path.join(*path), encoding="utf-8") as file:
            return file.read()

    def test_rows_are_the_games_of_one_run_in_order(self):
        lines = source_lines(self.data)
        rows = [line.split("\t") for line in lines if not line.startswith("#")]
        self.assertEqual([row[0] for row in rows], ROWS)
        self.assertEqual(len({row[1] for row in rows}), 1, "rows of one run name different commits")
        for row, _, _, name, _, command in rows:
            with self.subTest(row=row):
                whole = run(SOLVER, *command.split()[1:])
                self.assertEqual(whole.returncode, 0, whole.stderr)
                self.assertEqual(games(records(os.path.join(self.data, name))),
                                 games(whole.stdout.splitlines()),
                                 f"row {row}'s shards do not give the games of `{command}`, in order")

    def test_table_says_what_summarize_prints(self):
        markdown = self.read(self.docs, "winnability.md")
        seen_unknown = set()
        for row in ROWS:
            with self.subTest(row=row):
                plain = os.path.join(self.work, f"{row}.jsonl")
                with open(plain, "w") as file:
                    file.write("\n".join(records(os.path.join(self.data, f"{row}.jsonl.xz"))) + "\n")
                summary = run(SOLVER, "--summarize", plain)
                self.assertEqual(summary.returncode, 0, summary.stderr)
                text = summary.stdout
                counts = re.search(r"games: (\d+)  won: (\d+)  lost: (\d+)  unknown: (\d+)", text).groups()
                rates = {label: f"{share} ({low[:-1]}\u2013{high})" for label, share, low, high in
                         re.findall(r"^(.*?): (\S+) \(95% confidence interval (\S+) to (\S+)\)$", text, re.M)}
                won = rates.get("won, of all games (unknown counted as lost)", rates.get("win rate of decided games"))
                won_or_unknown = rates.get("won or unknown, of all games", won)
                times = re.search(r"median (.+), 99th percentile (.+), maximum (.+)$", text, re.M).groups()
                n = row.rstrip("c")
                piles = "3 (Chojin)" if row.endswith("c") else "4"
                expected = [n, piles, *counts, won, won_or_unknown, " / ".join(times)]
                shown = [line for line in markdown.splitlines() if line.startswith(f"| {n} | {piles} |")]
                self.assertEqual(len(shown), 1, f"row {row} is not in the table once")
                self.assertEqual(shown[0].strip("| ").split(" | "), expected)
                seen_unknown.add(counts[3] != "0")
        self.assertEqual(seen_unknown, {True, False}, "the rows should hold both decided and unknown games")

    def test_table_names_every_undecided_game(self):
        markdown = self.read(self.docs, "winnability.md")
        for row in ROWS:
            with self.subTest(row=row):
                unknown = [int(game) for game, _, result in games(records(os.path.join(self.data, f"{row}.jsonl.xz")))
                           if result == "unknown"]
                where = "under Chojin" if row.endswith("c") else "with four piles"
                shown = re.findall(rf"^- N = {row.rstrip('c')}, {where}: games? (.+)$", markdown, re.M)
                listed = []
                for part in shown[0].split(", ") if shown else []:
                    first, _, last = part.partition("\u2013")
                    listed += range(int(first), int(last or first) + 1)
                self.assertEqual(listed, unknown)

    def test_table_gives_each_rows_command_and_keeps_the_prose(self):
        markdown = self.read(self.docs, "winnability.md")
        for line in source_lines(self.data):
            if not line.startswith("#"):
                row, _, _, _, _, command = line.split("\t")
                self.assertIn(f"\nbuild/tools/{command} > {row}.jsonl\n", markdown)
        self.assertEqual(outside_markers(markdown), outside_markers(self.read(SOURCE, "docs", "winnability.md")),
                         "the text around the table changed")

    def test_figures_are_svg(self):
        for name in SVGS:
            with self.subTest(figure=name):
                root = ElementTree.parse(os.path.join(self.docs, "figures", name)).getroot()
                self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
                self.assertTrue(root.findall(".//{http://www.w3.org/2000/svg}path"), "nothing is drawn")

    def test_same_data_makes_the_same_files(self):
        names = ["winnability.md"] + [os.path.join("figures", name) for name in SVGS]
        first = {name: self.read(self.docs, name) for name in names}
        again = run(FIGURES, "--data", self.data, "--docs", self.docs, "--solver", SOLVER)
        self.assertEqual(again.returncode, 0, again.stderr)
        for name in names:
            self.assertEqual(self.read(self.docs, name), first[name], f"{name} changed")

    def test_data_that_cannot_make_one_table_is_refused(self):
        def other_commit(data):
            lines = source_lines(data)
            last = lines[-1].split("\t")
            last[1] = "0" * 40
            lines[-1] = "\t".join(last)
            with open(os.path.join(data, "SOURCE"), "w") as file:
                file.write("\n".join(lines) + "\n")

        cases = [
            ("rows from two commits", other_commit, "different commits"),
            ("a row file missing", lambda data: os.remove(os.path.join(data, "7.jsonl.xz")), "7.jsonl.xz"),
            ("a row file of another row",
             lambda data: shutil.copy(os.path.join(data, "5c.jsonl.xz"), os.path.join(data, "5.jsonl.xz")),
             "not shuffled deals of row 5"),
            ("a row file cut short", lambda data: os.truncate(os.path.join(data, "7c.jsonl.xz"), 100), "7c.jsonl.xz"),
        ]
        for index, (case, spoil, words) in enumerate(cases):
            with self.subTest(case=case):
                data = os.path.join(self.work, f"spoilt-{index}")
                shutil.copytree(self.data, data)
                spoil(data)
                docs = self.fresh_docs(f"docs-spoilt-{index}")
                refused = run(FIGURES, "--data", data, "--docs", docs, "--solver", SOLVER)
                self.assertEqual(refused.returncode, 2, refused.stderr)
                self.assertEqual(len(refused.stderr.splitlines()), 1, refused.stderr)
                self.assertIn(words, refused.stderr)
                self.assertEqual(os.listdir(docs), ["winnability.md"], "something was written")
                self.assertEqual(self.read(docs, "winnability.md"), self.read(SOURCE, "docs", "winnability.md"))

    def test_losses_found_by_search_are_cross_checked_and_listed(self):
        # A solver that passes off its card-count losses as found by search.
        data = os.path.join(self.work, "search-losses")
        faking = os.path.join(self.work, "faking-solver")
        with open(faking, "w") as file:
            file.write(f'#!/bin/sh\ncase " $* " in *" --cross-check "*) exec "{SOLVER}" "$@" ;; esac\n'
                       f'"{SOLVER}" "$@" | sed \'s/"positions":0,"conflicts":0,/"positions":7,"conflicts":0,/\'\n')
        os.chmod(faking, 0o755)
        # Checks within little memory, so that the test fits any machine.
        runs = run(RUNS, "--solver", faking, "--data", data, "--rows", "9", *TINY,
                   env={"WINNABILITY_CHECK_ARGS": "--node-limit 0 --time-limit 60 --threads 1 --memory 256"})
        self.assertEqual(runs.returncode, 0, runs.stderr)
        with open(os.path.join(data, "9.checked.jsonl")) as file:
            checks = [line for line in file.read().splitlines() if line]
        self.assertEqual([int(game) for game, _, _ in games(checks)], list(range(1, 21)))
        for check in checks:
            self.assertIn('"result":"lost","decided":"depth-first+play-times+event-order+slot-merge"', check)
        docs = self.fresh_docs("docs-search-losses")
        figures = run(FIGURES, "--data", data, "--docs", docs, "--solver", SOLVER)
        self.assertEqual(figures.returncode, 0, figures.stderr)
        listed = re.findall(r"^- N = 9, with four piles, game (\d+): lost, proved by the depth-first search, "
                            r"the play-times problem, the event-order problem and the slot-merge problem in ", self.read(docs, "winnability.md"),
                            re.M)
        self.assertEqual([int(game) for game in listed], list(range(1, 21)))

        os.remove(os.path.join(data, "9.checked.jsonl"))
        refused = run(FIGURES, "--data", data, "--docs", self.fresh_docs("docs-unchecked-losses"), "--solver", SOLVER)
        self.assertEqual(refused.returncode, 2, refused.stderr)
        self.assertIn("no cross-checks", refused.stderr)

    def test_a_failed_shard_or_check_leaves_the_row_as_it_was(self):
        # Each solver fails on game 8: in its shard, or in the cross-check of
        # a loss passed off as found by search, after the row's shards are done.
        fails = 'case " $* " in *" --first 8 "*) echo "no memory" >&2; exit 1 ;; esac\n'
        cases = [
            ("shard", "7c", f'{fails}exec "{SOLVER}" "$@"\n'),
            ("check", "9", f'case " $* " in *" --cross-check "*) {fails}exec "{SOLVER}" "$@" ;; esac\n'
                           f'"{SOLVER}" "$@" | sed \'s/"positions":0,"conflicts":0,/"positions":7,"conflicts":0,/\'\n'),
        ]
        for name, row, script in cases:
            with self.subTest(failing=name):
                data = os.path.join(self.work, f"failed-{name}")
                shutil.copytree(self.data, data)
                before = tree_hashes(data)
                failing = os.path.join(self.work, f"failing-{name}-solver")
                with open(failing, "w") as file:
                    file.write("#!/bin/sh\n" + script)
                os.chmod(failing, 0o755)
                failed = run(RUNS, "--solver", failing, "--data", data, "--rows", row, *TINY,
                             env={"WINNABILITY_CHECK_ARGS": "--node-limit 0 --time-limit 60 --threads 1 --memory 256"})
                self.assertNotEqual(failed.returncode, 0, "a run with a failed job reported success")
                self.assertIn("no memory", failed.stderr)
                self.assertEqual(tree_hashes(data), before, "a failed run changed the data")


if __name__ == "__main__":
    if run("git", "-C", SOURCE, "rev-parse", "HEAD").returncode != 0:
        print("skipped: the scripts name the solver by its commit, and this source is not a git checkout")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
