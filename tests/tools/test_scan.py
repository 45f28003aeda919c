"""tesmo1-scan on the real engines: a scan of four short points run by Snakemake on the local
cores (its results equal those of the same decks run by hand), the re-run that runs nothing, a
point that fails while the others finish, bad scan files refused with the line, and the same
scan submitted through Snakemake to a single-node Slurm cluster that the test starts on this
machine, whose results equal the local ones.

Usage: test_scan.py <tesmo1 executable> (run by ctest)."""

import csv
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TOOL = os.path.join(ROOT, "tools", "tesmo1-scan")
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.path.insert(0, HERE)

from mutate import mutants  # noqa: E402
from slurm import Cluster  # noqa: E402
from tesmo1py.deck import read_deck  # noqa: E402
from tesmo1py.scan.quantities import evaluate, parse_quantity  # noqa: E402
from tesmo1py.scan.scanfile import ScanError, load_scan  # noqa: E402

PROGRAM = None
# the scan example, cut to 300 steps of a few hundred particles
SCAN = """deck = "see.inp"
combine = "zip"
program = "{program}"
[vary]
"sp1.sec0.seec_left" = [0.0, 0.3, 0.6, 0.9]
"sp1.sec0.seec_right" = [0.0, 0.3, 0.6, 0.9]
[set]
last_step = 300
datstep = 100
nc2p = 2e6
nfft = 64
[gather]
average = [0.5, 1.0]
quantities = ["phi_drop", "phi_centre", "T_centre.sp1", "flux_left.sp1", "N.sp2",
              "phi_probe1"]
"""
FIXED = {"last_step": 300, "datstep": 100, "nc2p": 2e6, "nfft": 64}


def results(path):
    with open(path, newline="") as f:
        return list(csv.reader(f))


class Scans(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tesmo1-scan-")
        shutil.copy(os.path.join(ROOT, "examples", "scan", "see.inp"), cls.tmp)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def scan_file(self, name, text):
        path = os.path.join(self.tmp, name)
        with open(path, "w") as f:
            f.write(text.replace("{program}", PROGRAM))
        return path

    def tool(self, *args, env=None):
        r = subprocess.run(["/usr/bin/python3", TOOL, *args], capture_output=True, text=True,
                           env=env, cwd=self.tmp)
        return r.returncode, r.stdout, r.stderr

    def by_hand(self, yields):
        """The quantities of a point run without the scan tool."""
        d = os.path.join(self.tmp, f"hand-{yields}")
        os.makedirs(d)
        deck = read_deck(os.path.join(self.tmp, "see.inp"))
        for name, value in {**FIXED, "sp1.sec0.seec_left": yields,
                            "sp1.sec0.seec_right": yields}.items():
            deck = deck.set(name, value)
        deck.write(os.path.join(d, "see.inp"))
        env = dict(os.environ, OMP_NUM_THREADS="1")
        subprocess.run([PROGRAM, "see.inp"], cwd=d, check=True, capture_output=True, env=env)
        names = ["phi_drop", "phi_centre", "T_centre.sp1", "flux_left.sp1", "N.sp2",
                 "phi_probe1"]
        got = evaluate(os.path.join(d, "see.inp"), deck, [parse_quantity(n) for n in names],
                       (0.5, 1.0))
        return [float(f"{got[n]:.8g}") for n in names]  # results.csv holds eight digits

    def test_1_local_scan_equals_runs_by_hand_and_runs_once(self):
        scan = self.scan_file("local.toml", SCAN)
        status, out, err = self.tool("run", scan, "--cores", "2")
        self.assertEqual(status, 0, out + err)
        self.assertEqual(out.count(" done: sp1.sec0.seec_left = "), 4, out)
        self.assertIn("4 points: 4 ran, 0 up to date, 0 failed", out)
        status, out, err = self.tool("gather", scan)
        self.assertEqual(status, 0, out + err)
        rows = results(os.path.join(self.tmp, "local", "results.csv"))
        self.assertEqual(rows[0], ["point", "sp1.sec0.seec_left [1]", "sp1.sec0.seec_right [1]",
                                   "phi_drop [V]", "phi_centre [V]", "T_centre.sp1 [eV]",
                                   "flux_left.sp1 [m^-2 s^-1]", "N.sp2 [particles]",
                                   "phi_probe1 [V]"])
        self.assertEqual(len(rows), 5)
        for row, y in zip(rows[1:], (0.0, 0.3, 0.6, 0.9)):
            self.assertEqual([float(v) for v in row[1:3]], [y, y])
            self.assertEqual([float(v) for v in row[3:]], self.by_hand(y), row[0])
        # more secondaries from the wall: a smaller drop from the plasma to the wall
        drops = [float(r[3]) for r in rows[1:]]
        self.assertGreater(drops[0], drops[-1])
        for q in ("phi_drop", "N.sp2"):
            for f in ("sp1.sec0.seec_left", "sp1.sec0.seec_right"):
                png = os.path.join(self.tmp, "local", f"{q}-vs-{f}.png")
                with open(png, "rb") as fh:
                    self.assertEqual(fh.read(8), b"\x89PNG\r\n\x1a\n")
        # nothing changed: Snakemake runs nothing
        before = os.stat(os.path.join(self.tmp, "local", "point-002", "finished")).st_mtime_ns
        status, out, err = self.tool("run", scan, "--cores", "2")
        self.assertEqual(status, 0, out + err)
        self.assertIn("4 points: 0 ran, 4 up to date, 0 failed", out)
        after = os.stat(os.path.join(self.tmp, "local", "point-002", "finished")).st_mtime_ns
        self.assertEqual(before, after)

    def test_2_the_same_scan_on_slurm_gives_the_same_results(self):
        local = os.path.join(self.tmp, "local", "results.csv")
        if not os.path.exists(local):
            self.test_1_local_scan_equals_runs_by_hand_and_runs_once()
        cluster = Cluster(os.path.join(self.tmp, "cluster"))
        try:
            cluster.start()
            scan = self.scan_file("slurm.toml", SCAN)
            status, out, err = self.tool("run", scan, "--slurm", "--partition", "scan",
                                         "--time", "10", "--status-interval", "1",
                                         env=cluster.env())
            with open(os.path.join(self.tmp, "slurm", "snakemake.log")) as f:
                log = f.read()
            self.assertEqual(status, 0, out + err + log)
            self.assertIn("4 points: 4 ran, 0 up to date, 0 failed", out)
            self.assertIn("has been submitted with SLURM jobid", log)
        finally:
            cluster.stop()
        status, out, err = self.tool("gather", scan)
        self.assertEqual(status, 0, out + err)
        self.assertEqual(results(os.path.join(self.tmp, "slurm", "results.csv")),
                         results(local))

    def test_a_failing_point_is_reported_and_the_others_finish(self):
        scan = self.scan_file("failing.toml", """deck = "see.inp"
program = "{program}"
[vary]
nfft = [32, 3, 64]     # 3 is not a power of two: the program refuses it
[set]
last_step = 50
nc2p = 2e7
[gather]
quantities = ["N.sp1"]
""")
        status, out, err = self.tool("run", scan, "--cores", "2")
        self.assertEqual(status, 1, out + err)
        self.assertIn("point-001 FAILED (nfft = 3): status 1: START: nfft is not an integer "
                      "power of 2", out)
        self.assertIn("3 points: 2 ran, 0 up to date, 1 failed", out)
        for p in ("point-000", "point-002"):
            self.assertTrue(os.path.exists(os.path.join(self.tmp, "failing", p, "finished")))
        status, out, err = self.tool("gather", scan)
        self.assertEqual(status, 1)
        self.assertIn("point-001: not finished", out)
        rows = results(os.path.join(self.tmp, "failing", "results.csv"))
        self.assertEqual(rows[2], ["point-001", "3", ""])
        self.assertNotEqual(rows[1][2], "")

    def test_bad_scan_files_are_refused_with_the_line(self):
        head = 'deck = "see.inp"\n[vary]\n'
        gather = '[gather]\nquantities = ["N.sp1"]\n'
        cases = [
            ("not TOML", head + "nc == [64, 128]\n" + gather, "line 3: not TOML"),
            ("unknown field", head + 'nc = [64]\n"sp1.seecc" = [1]\n' + gather,
             "line 4: 'sp1.seecc' is not a field of the deck"),
            ("structural field", head + "nsp = [1, 2]\n" + gather,
             "line 3: ", "nsp sets how many groups follow it"),
            ("value the deck cannot hold", head + "nc = [64, 2.5]\n" + gather,
             "line 3: nc must be a whole number"),
            ("zip of unequal lists", 'deck = "see.inp"\ncombine = "zip"\n[vary]\n'
             'nc = [64, 128]\ndt = [1e-11]\n' + gather, "line 2: combine = \"zip\" needs"),
            ("unknown quantity", head + "nc = [64]\n[gather]\nquantities = [\"phi_center\"]\n",
             "line 5: 'phi_center' is not a quantity"),
            ("profiles of a fast run", head + "nc = [64]\n[set]\nslow = 0\n[gather]\n"
             "quantities = [\"phi_centre\"]\n", "line 7: phi_centre comes from the profiles"),
            ("bad range", head + "nc = {from = 64, to = 128}\n" + gather,
             "line 3: nc: a range is"),
            ("missing deck", 'deck = "none.inp"\n[vary]\nnc = [64]\n' + gather,
             "line 1: the base deck cannot be used"),
        ]
        for what, text, *want in cases:
            with self.subTest(what):
                status, out, err = self.tool("plan", self.scan_file("bad.toml", text))
                self.assertEqual(status, 1)
                for w in want:
                    self.assertIn(w, err)
                self.assertTrue(err.startswith(f"tesmo1-scan: {self.tmp}/bad.toml: line "),
                                err)

    def test_edited_scan_files_give_a_scan_or_a_scan_error(self):
        # a cheap fuzzer of the scan-file reader: nothing but its own refusal may come out
        text = SCAN.replace("{program}", PROGRAM).encode()
        path = os.path.join(self.tmp, "edited.toml")
        for edited in mutants(text, 300, 5, b'0123456789.-"[]{}=,\n x', edits=3,
                              cut_short=False):
            with open(path, "wb") as f:
                f.write(edited)
            try:
                load_scan(path)
            except ScanError as e:
                self.assertIn("edited.toml: ", str(e))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
