"""tesmo1-plot on the files of short runs of the example decks: every figure is drawn, its axes
carry the quantities and units of the columns they plot, the history time axis follows the
fourfold thinning, and a file that is not what the program writes gives a message and status 1.

Usage: test_plot.py <tesmo1 executable> (run by ctest)."""

import contextlib
import io
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TOOL = os.path.join(ROOT, "tools", "tesmo1-plot")
sys.path.insert(0, os.path.join(ROOT, "tools"))

import matplotlib  # noqa: E402

matplotlib.use("Agg")

from tesmo1plot import cli, figures  # noqa: E402
from tesmo1py import runfiles  # noqa: E402
from tesmo1py.datafile import DataFileError, read_dataset, split_blocks  # noqa: E402
from tesmo1py.deck import read_deck  # noqa: E402
from tesmo1py.movie import read_movie  # noqa: E402

PROGRAM = None  # the tesmo1 executable, from the command line


def shortened(example, *edits):
    """The text of an example deck with some of its lines replaced (old line, new line)."""
    with open(os.path.join(ROOT, "examples", example)) as f:
        text = f.read()
    for old, new in edits:
        assert re.search(rf"^{re.escape(old)}$", text, re.M), (example, old)
        text = re.sub(rf"^{re.escape(old)}$", new, text, count=1, flags=re.M)
    return text


SHEATH = ("1 0 1000 1000 2000 3 0", "1 0 150 150 300 3 0")  # numbered files every 150 steps
SHEATH_NFFT = ("0.0 0.0 256 0 200000 0.0 0", "0.0 0.0 64 0 200000 0.0 0")
SHEATH_MOVIE = ("10 200 0 0 0.0 0.025", "5 50 0 0 0.0 0.025")
RUNS = {
    "sheath.inp": ("sheath.inp", SHEATH, SHEATH_NFFT, SHEATH_MOVIE),
    # the same plasma with a history of 16 samples: thinned four times by step 300
    "sheath16.inp": ("sheath.inp", ("1 0 1000 1000 2000 3 0", "1 0 300 300 300 0 0"),
                     SHEATH_NFFT, ("100 4096", "100 16"),
                     ("10 200 0 0 0.0 0.025", "0 0 0 0 0.0 0.025")),
    "fast.inp": ("sheath.inp", ("1 0 1000 1000 2000 3 0", "0 0 300 300 300 0 0")),
    "sol.inp": ("sol_hydrogen.inp", ("1 0 0 0 60000 0 0", "1 0 0 0 300 0 0"),
                ("0.0 0.0 4096 0 400000 0.0 0", "0.0 0.0 64 0 400000 0.0 0"),
                ("200 5800 1 1 0.0 0.025", "5 100 1 1 0.0 0.025")),
    "oxygen.inp": ("oxygen_rf.inp", ("0 0 0 0 400000 0 0", "0 0 0 0 300 0 0")),
}


def four(prefix):
    return [f"{prefix}-sp{i:02d}" for i in range(4)]


FULL = (four("profiles") + ["profiles-field"] + four("histories") + ["histories-field"]
        + four("distributions") + ["fft"])


TMP = None  # the runs, each in its own directory


def setUpModule():
    """Runs the decks once for every test."""
    global TMP
    TMP = tempfile.mkdtemp(prefix="tesmo1-plot-")
    for deck, (example, *edits) in RUNS.items():
        d = os.path.join(TMP, deck[:-4])
        os.makedirs(d)
        with open(os.path.join(d, deck), "w") as f:
            f.write(shortened(example, *edits))
        profile = os.path.join(ROOT, "examples", example + ".txt")
        if os.path.exists(profile):
            shutil.copy(profile, os.path.join(d, deck + ".txt"))
        run = subprocess.run([PROGRAM, deck], cwd=d, capture_output=True, text=True)
        assert run.returncode == 0, (deck, run.stdout[-2000:])


def tearDownModule():
    shutil.rmtree(TMP)


class PlotFixture(unittest.TestCase):
    @property
    def tmp(self):
        return TMP

    def path(self, deck, name=None):
        return os.path.join(self.tmp, deck[:-4], name or deck)

    def load(self, name, deck=None):
        source = runfiles.resolve(name)[0]
        return source, runfiles.load(source, deck)

    def figure(self, data, name, scales):
        makers = dict(figures.figure_list(data, scales))
        self.assertIn(name, makers)
        return makers[name]()

    def run_cli(self, *args):
        err = io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()) as out:
            status = cli.main(list(args))
        return status, out.getvalue(), err.getvalue()


def visible(fig):
    return [ax for ax in fig.axes if ax.get_visible()]


def column(path, first_line, index, count):
    """Column index (0-based) of count lines from first_line (1-based), read by hand."""
    with open(path) as f:
        lines = f.read().split("\n")[first_line - 1:first_line - 1 + count]
    return [float(line.split()[index]) for line in lines]


class Figures(PlotFixture):
    def test_every_figure_of_each_run_is_written(self):
        cases = {
            "sheath.inp": ["sheath.inp-000001-" + n for n in FULL] + ["sheath.inp-movie"],
            "sol.inp": ["sol.inp-" + n for n in FULL] + ["sol.inp-movie"],
            "fast.inp": ["fast.inp-" + n for n in four("histories")]
            + ["fast.inp-histories-field", "fast.inp-movie"],
            "oxygen.inp": ["oxygen.inp-" + n for n in four("histories")]
            + ["oxygen.inp-histories-field"],
        }
        # the four drawings at once: each is mostly matplotlib's layout work
        runs = {}
        for deck in cases:
            out = os.path.join(self.tmp, "png-" + deck)
            runs[deck] = out, subprocess.Popen([TOOL, "--dpi", "40", "-o", out, self.path(deck)],
                                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                               text=True)
        for deck, names in cases.items():
            with self.subTest(deck=deck):
                out, run = runs[deck]
                _, err = run.communicate()
                self.assertEqual((run.returncode, err), (0, ""))
                self.assertEqual(sorted(os.listdir(out)), sorted(n + ".png" for n in names))
                for n in names:
                    with open(os.path.join(out, n + ".png"), "rb") as f:
                        png = f.read()
                    self.assertTrue(png.startswith(b"\x89PNG\r\n\x1a\n") and len(png) > 2000, n)

    def test_profiles_plot_the_columns_of_their_species(self):
        # sheath: no magnetic field, 5 columns a species; sol: field and anisotropy, 7
        for deck, file, width, magnetised in (("sheath.inp", "sheath.inp-000001-all.dat", 5,
                                               False), ("sol.inp", "sol.inp.dat", 7, True)):
            with self.subTest(deck=deck):
                path = self.path(deck, file)
                d = read_deck(self.path(deck))
                _, data = self.load(path)
                scales = figures.Scales(d.length, d.nc, d.dt, magnetised, d.nsp)
                fig = self.figure(data, "profiles-sp01", scales)
                labels = [ax.get_ylabel() for ax in visible(fig)]
                # the file order of a species' columns, and the panel of each
                order = ["flow V_x [m/s]", "density n [m⁻³]", "temperature T [eV]",
                         "total energy flux Q_x [W/m²]", "heat flux q_x [W/m²]"]
                if magnetised:
                    order = ["flow along B V_par [m/s]"] + order + [
                        "anisotropy T_par − T_perp [eV]"]
                self.assertEqual(sorted(labels), sorted(order))
                self.assertEqual(labels[:2], ["density n [m⁻³]", "temperature T [eV]"])
                self.assertEqual(visible(fig)[-1].get_xlabel(), "x [m]")
                for ax in visible(fig):  # species 1 starts after the node index and species 0
                    self.assertEqual(list(ax.lines[0].get_ydata()),
                                     column(path, 2, 1 + width + order.index(ax.get_ylabel()),
                                            d.nc + 1), ax.get_ylabel())
                x = fig.axes[0].lines[0].get_xdata()
                self.assertAlmostEqual(x[-1], d.length)
                pot = self.figure(data, "profiles-field", scales)
                self.assertEqual([ax.get_ylabel() for ax in pot.axes],
                                 ["potential φ [V]", "field E_x [V/m]"])
                self.assertEqual(list(pot.axes[0].lines[0].get_ydata()),
                                 column(path, 2, 1 + 4 * width, d.nc + 1))

    def test_histories_distributions_spectra_and_movie_axes(self):
        d = read_deck(self.path("sol.inp"))
        scales = figures.Scales(d.length, d.nc, d.dt, True, d.nsp)
        path = self.path("sol.inp", "sol.inp.dat")
        _, data = self.load(path)
        first = 1 + (d.nc + 1) + 2  # after block 1 (header and nodes) and block 2's header
        # the twelve columns of a species with the anisotropy diagnostics, by panel and line
        where = {"super-particles N": [0], "particle flux [m⁻² s⁻¹]": [1, 2],
                 "energy flux [W/m²]": [3, 4], "probe temperature [eV]": [5, 6],
                 "mean temperature T [eV]": [7], "anisotropy T_par − T_perp [eV]": [8],
                 "mean flow V_x [m/s]": [9], "wall reflection probability": [10, 11]}
        h = self.figure(data, "histories-sp01", scales)
        self.assertEqual([ax.get_ylabel() for ax in visible(h)], list(where))
        for ax in visible(h):
            for line, offset in zip(ax.lines, where[ax.get_ylabel()], strict=True):
                self.assertEqual(list(line.get_ydata()),
                                 column(path, first, 1 + 12 + offset, data.histories.samples))
        self.assertEqual(visible(h)[-1].get_xlabel(), "t [s]")
        tail = self.figure(data, "histories-field", scales)
        self.assertEqual([ax.get_ylabel() for ax in tail.axes],
                         ["probe potential [V]", "field energy [eV]",
                          "gas 1 excitations [events/step]"])
        # the excitation counts are the last two columns of a history line
        self.assertEqual(list(tail.axes[2].lines[1].get_ydata()),
                         column(path, first, -1, data.histories.samples))
        dist = self.figure(data, "distributions-sp00", scales)
        self.assertEqual([(ax.get_xlabel(), ax.get_yscale()) for ax in dist.axes],
                         [("energy E [eV]", "log"), ("energy E [eV]", "log"),
                          ("v_par (v_x without B) [m/s]", "linear")])
        self.assertEqual(len(dist.axes[1].lines), 2)  # the two windows of the deck
        amplitudes = self.figure(data, "fft", scales)
        ax = amplitudes.axes[0]
        self.assertEqual((ax.get_xlabel(), ax.get_ylabel(), ax.get_yscale()),
                         ("frequency f [Hz]", "amplitude of the potential [V]", "log"))
        movie = read_movie(self.path("sol.inp", "sol.inp.movie.txt"),
                           runfiles.read_text(self.path("sol.inp", "sol.inp.movie.txt")))
        self.assertEqual((len(movie.frames), movie.nsp), (3, 4))  # steps 5, 109, 213
        m = self.figure(movie, "movie", scales)
        self.assertEqual([a.get_ylabel() for a in m.axes if a.get_ylabel()],
                         ["density n [m⁻³]", "temperature T [eV]", "potential φ [V]"])

    def test_without_the_deck_the_axes_are_nodes_and_steps(self):
        _, data = self.load(self.path("sheath.inp", "sheath.inp-000001-all.dat"))
        fig = self.figure(data, "profiles-sp00", figures.Scales())
        self.assertEqual(visible(fig)[-1].get_xlabel(), "node")
        fig = self.figure(data, "histories-sp00", figures.Scales())
        self.assertEqual(visible(fig)[-1].get_xlabel(), "step")
        # a deck of another run (other cells, other species) is left out with a warning
        status, _, err = self.run_cli("--list", "--deck", self.path("oxygen.inp"),
                                      self.path("sheath.inp", "sheath.inp-000001-all.dat"))
        self.assertEqual(status, 0)
        self.assertIn("does not fit", err)


class History(PlotFixture):
    def test_thinned_samples_stand_at_their_steps(self):
        # the same run with a history of 4096 samples (every step) and of 16 (thinned): the
        # thinned counts must be those of the full history at the steps the tool gives them
        _, full = self.load(self.path("sheath.inp", "sheath.inp-000001-all.dat"))
        _, thin = self.load(self.path("sheath16.inp", "sheath16.inp.dat"))
        self.assertEqual((full.histories.step, full.histories.spacing()), (300, 1))
        steps = thin.histories.steps()
        self.assertEqual(thin.histories.spacing(), 64)
        self.assertLessEqual(steps[-1], 300)
        for isp in range(4):
            for name in ("N", "LHS_T"):
                self.assertEqual(list(thin.histories.species[isp][name]),
                                 list(full.histories.species[isp][name][steps]), (isp, name))
        self.assertEqual(list(thin.histories.probes[1]), list(full.histories.probes[1][steps]))

    def test_block_files_read_as_the_combined_file(self):
        _, combined = self.load(self.path("sheath.inp", "sheath.inp-000000-all.dat"))
        source, blocks = self.load(self.path("sheath.inp", "sheath.inp-000000-block1.dat"))
        self.assertEqual(len(source.files), 1 + 1 + 4 + 1)
        self.assertEqual(blocks.profiles.step, 150)
        for a, b in ((combined.profiles.species[3]["T"], blocks.profiles.species[3]["T"]),
                     (combined.histories.species[2]["N"], blocks.histories.species[2]["N"]),
                     (combined.distributions[1].wall_left, blocks.distributions[1].wall_left),
                     (combined.spectra.right, blocks.spectra.right)):
            self.assertEqual(list(a), list(b))
        self.assertEqual(blocks.histories.step, 150)

    def test_list_and_only(self):
        status, out, _ = self.run_cli("--list", self.path("sol.inp"))
        self.assertEqual(status, 0)
        self.assertIn("histories: 301 samples, one every 1 steps", out)
        self.assertIn("excitations of 1 gas(es)", out)
        self.assertIn("figures: profiles-sp00 ", out)
        self.assertIn("movie: 3 frames of 201 nodes, 4 species", out)
        dest = os.path.join(self.tmp, "only")
        status, out, _ = self.run_cli("--dpi", "40", "-o", dest, "--only",
                                      "fft,histories", self.path("sol.inp"))
        self.assertEqual(status, 0)
        self.assertEqual(sorted(os.listdir(dest)),
                         sorted(f"sol.inp-{n}.png" for n in four("histories")
                                + ["histories-field", "fft"]))


class Refusals(PlotFixture):
    def mangled(self, text, name):
        path = os.path.join(self.tmp, name)
        with open(path, "wb" if isinstance(text, bytes) else "w") as f:
            f.write(text)
        return path

    def test_malformed_files_are_refused_with_their_line(self):
        with open(self.path("sheath.inp", "sheath.inp-000001-all.dat")) as f:
            lines = f.read().split("\n")
        with open(self.path("sol.inp", "sol.inp.movie.txt")) as f:
            movie = f.read().split("\n")
        short = lines[:]
        short[4] = short[4].rsplit(" ", 1)[0]
        word = lines[:]
        word[6] = word[6].replace("e", "x", 1)
        count = lines[:]
        count[262] = re.sub(r"^ (\d+) (\d+)", r" \1 \2.5", count[262])
        cases = [
            ("empty.dat", "", "holds no data block"),
            ("short.dat", "\n".join(short), "line 5: 22 numbers, the line before has 23"),
            ("word.dat", "\n".join(word), "line 7: "),
            ("text.dat", "\n".join(lines[:9] + ["hello there"] + lines[9:]),
             "line 10: not a line of a data file: 'hello there'"),
            ("cut.dat", "\n".join(lines[:561]), "ends after a block's first line"),
            ("count.dat", "\n".join(count), "line 263: "),
            ("twice.dat", "\n".join(lines[:258] + lines), "a second profiles block"),
            ("junk.dat", bytes(range(256)) * 4, "line 1: "),
            ("headless.dat", "\n".join(lines[1:]), "line 1: numbers before any block header"),
            ("ragged.movie.txt", "\n".join(movie[:5] + [movie[5] + " 1.0"] + movie[6:]),
             "line 6: 24 numbers, the line before has 23"),
            ("order.movie.txt", "\n".join(movie[:5] + movie[6:]), "line 6: node 6 follows node 4"),
            ("late.movie.txt", "\n".join(movie[3:]), "line 1: the first frame starts at node 3"),
            ("missing.dat", None, "cannot be read"),
            ("norun", None, "no data file or movie of this run"),
        ]
        for name, text, message in cases:
            with self.subTest(file=name):
                path = os.path.join(self.tmp, name) if text is None else self.mangled(text, name)
                status, _, err = self.run_cli("--dpi", "40", path)
                self.assertEqual(status, 1)
                self.assertIn(path, err)
                self.assertIn(message, err)
                self.assertNotIn("Traceback", err)

    def test_the_program_exits_with_status_1(self):
        path = self.mangled("t(/dt) = 5\n 1 2 3\n", "bad.dat")
        run = subprocess.run([TOOL, path], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr, f"tesmo1-plot: {path}: line 2: a column header must "
                         "follow the line before\n")
        self.assertEqual(run.stdout, "")

    def test_figures_that_cannot_be_written(self):
        blocker = self.mangled("", "a-file")
        data = self.path("sheath.inp", "sheath.inp-000001-all.dat")
        status, _, err = self.run_cli("-o", os.path.join(blocker, "figs"), data)
        self.assertEqual(status, 1)
        self.assertIn("cannot be made a directory", err)
        target = os.path.join(self.tmp, "taken", "sheath.inp-000001-fft.png")
        os.makedirs(target)  # a directory where the figure should go
        status, _, err = self.run_cli("-o", os.path.dirname(target), "--dpi", "40", "--only",
                                      "fft,profiles-field", data)  # drawn side by side
        self.assertEqual(status, 1)
        self.assertIn(f"{target}: cannot be written", err)

    def test_a_lone_block_1_needs_the_deck_when_its_columns_are_ambiguous(self):
        # two species without a magnetic field and with the potential: 1 + 2*5 + 2 columns,
        # as many as two magnetised species without it (1 + 2*6)
        with open(self.path("sheath.inp", "sheath.inp-000001-block1.dat")) as f:
            rows = f.read().split("\n")
        two = [rows[0]] + [" ".join(r.split()[:11] + r.split()[-2:]) for r in rows[1:] if r]
        d = os.path.join(self.tmp, "lone")
        os.makedirs(d)
        path = os.path.join(d, "two.inp-000001-block1.dat")
        with open(path, "w") as f:
            f.write("\n".join(two) + "\n")
        status, _, err = self.run_cli("--list", path)
        self.assertEqual(status, 1)
        self.assertIn("13 numbers a line fit more than one layout", err)
        with open(os.path.join(d, "two.inp"), "w") as f:
            f.write("nsp nc nc2p dt length area epsilon bmag psi\n"
                    "1 256 1e6 2e-11 0.05 1e-4 1.0 0.0 0.0\n")
        status, out, err = self.run_cli("--list", path)
        self.assertEqual((status, err), (0, ""))
        self.assertIn("2 species", out)

    def test_mutated_files_give_a_data_file_error_or_a_data_set(self):
        # a cheap fuzzer: random edits of real files must never raise anything else
        rnd = random.Random(7)
        texts = [(self.path("fast.inp", "fast.inp.dat"), False),
                 (self.path("sheath.inp", "sheath.inp-000001-block2.dat"), False),
                 (self.path("sol.inp", "sol.inp.movie.txt"), True)]
        for path, is_movie in texts:
            with open(path) as f:
                original = f.read()
            for _ in range(150):
                text = list(original)
                for _ in range(rnd.randint(1, 4)):
                    at = rnd.randrange(len(text))
                    op = rnd.randrange(4)
                    if op == 0:
                        del text[at:at + rnd.randint(1, 40)]
                    elif op == 1:
                        text[at] = rnd.choice("0123456789.-+eE \nxn")
                    elif op == 2:
                        text[at:at] = text[at:at + rnd.randint(1, 200)]
                    else:
                        del text[at:]
                try:
                    if is_movie:
                        read_movie(path, "".join(text))
                    else:
                        read_dataset("x", split_blocks(path, "".join(text)))
                except DataFileError:
                    pass


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
