"""The Python package tesmo1py against the program itself: every shipped deck reads as named
fields, a field changed by name is written back where it stood and the program runs the
written deck as changed, a deck the program refuses is refused with the program's own message,
and the dump reader gives the particles of binary and text dumps in metres and m/s.

Usage: test_tesmo1py.py <tesmo1 executable> (run by ctest)."""

import glob
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.path.insert(0, HERE)

from tesmo1py.deck import Deck, DeckError, read_deck, single  # noqa: E402
from tesmo1py.dump import DumpError, read_dump  # noqa: E402
from tesmo1py.runfiles import load, resolve_run  # noqa: E402
from mutate import mutants  # noqa: E402

PROGRAM = None
SHEATH = os.path.join(ROOT, "examples", "sheath.inp")


def shipped_decks():
    return sorted(glob.glob(os.path.join(ROOT, "examples", "*.inp")) +
                  glob.glob(os.path.join(ROOT, "examples", "*", "*.inp")) +
                  glob.glob(os.path.join(ROOT, "bench", "*.inp")) +
                  glob.glob(os.path.join(ROOT, "tests", "golden", "*", "*.inp")))


class DeckFields(unittest.TestCase):
    def test_every_shipped_deck_reads_to_its_species_blocks(self):
        for path in shipped_decks():
            with self.subTest(deck=os.path.relpath(path, ROOT)):
                d = read_deck(path)
                self.assertEqual(len({n for n in d.names() if n.endswith(".q")}), d["nsp"])
                self.assertEqual(len([n for n in d.names() if n.startswith("xs_mid")]),
                                 d["NDP"])
                for n in d.names():  # every span holds the number read there
                    e = d.entry(n)
                    if e.start < e.end and e.kind == "int":
                        self.assertEqual(int(d.data[e.start:e.end]), e.value, n)

    def test_a_field_set_by_name_changes_that_number_alone(self):
        base = read_deck(SHEATH)
        cases = [("nc", 64, "int"), ("dt", 1.5e-11, "real"), ("src", "I", "char"),
                 ("last_step", 20, "int"), ("poth2", 0.02, "real"),
                 ("gas2.Tneut0", 0.5, "real"), ("ion3_gas2.bscat", 2e-19, "real"),
                 ("efi", 7, "int"), ("sp2.load.Tpar", 3.25, "real"),
                 ("sp1.i_t", 2, "int"), ("sp1.sec0.Tseec_right", 1.5, "real"),
                 ("sp2.src2.vperp", -1e3, "real"),
                 # left out of the deck: written in, the rest of the deck stays as it was
                 ("alpha1_Six", 0.25, "real")]
        for name, value, kind in cases:
            with self.subTest(field=name):
                self.assertEqual(base.entry(name).kind, kind)
                d = base.set(name, value)
                again = Deck(d.data)
                expect = single(value) if kind == "real" else value
                self.assertEqual(again[name], expect)
                changed = {n for n in base.names() if base[n] != again[n]}
                self.assertEqual(changed, {name} if base[name] != expect else set())
                e = base.entry(name)
                self.assertEqual(d.data[:e.start], base.data[:e.start])  # labels kept

    def test_second_source_share_written_into_a_four_number_line(self):
        text = read_deck(SHEATH).data.decode()
        # the electrons' second-source line without a share: it inherits the first source's
        line = "Second source share, temperatures, drifts\n"
        self.assertIn(line + "0.0 10.0 10.0 0.0 0.0\n", text)
        d = Deck(text.replace(line + "0.0 10.0", line + "10.0", 1))
        self.assertEqual(d["sp1.src2.share"], d["sp1.src1.share"])
        self.assertEqual(d["sp1.src2.Tpar"], 10.0)
        e = d.entry("sp1.src2.share")
        self.assertEqual(e.start, e.end)
        d2 = d.set("sp1.src2.share", 0.5)
        self.assertEqual(Deck(d2.data)["sp1.src2.share"], 0.5)
        self.assertEqual(Deck(d2.data)["sp1.src2.Tpar"], 10.0)

    def test_changes_the_program_could_not_read_are_refused(self):
        base = read_deck(SHEATH)
        for name, value, why in [("nsp", 3, "sets how many groups"),
                                 ("NDP", 1, "sets how many groups"),
                                 ("sp1.Nsec", 1, "sets how many groups"),
                                 ("nc", 2.5, "whole number"), ("nc", 2**31, "outside"),
                                 ("dt", math.inf, "finite"), ("dt", 1e39, "finite"),
                                 ("src", "IV", "one printable"), ("dt", "x", "a number"),
                                 ("sp9.q", 1.0, "no field")]:
            with self.subTest(field=name, value=value):
                with self.assertRaises(DeckError) as c:
                    base.set(name, value)
                self.assertIn(why, str(c.exception))


class AgainstTheProgram(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tesmo1py-")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def run_program(self, deck_text, name="run.inp"):
        with open(os.path.join(self.tmp, name), "wb") as f:
            f.write(deck_text)
        r = subprocess.run([PROGRAM, name], cwd=self.tmp, capture_output=True, text=True)
        return r.returncode, r.stdout.strip().split("\n")[-1]

    def test_a_refused_deck_gives_the_programs_message(self):
        text = read_deck(SHEATH).data
        sp2 = text.index(b"=== Species two")
        cases = {
            "ends early": text[:text.index(b"dcbias ramp")],
            "integer as a real": text.replace(b"\n0.0 0.0 0.0 0.0 0.0 0 V", b"\n0.0 0.0 0.0 0.0 "
                                              b"0.0 0.5 V", 1),
            # the C library reads this comment word as a number, which starts the group
            "a comment that reads as infinity": text.replace(b"theta0\n", b"theta0 infinity\n",
                                                             1),
            "not finite": text.replace(b"2 256 1e6 2e-11", b"2 256 1e6 1e39", 1),
            "a block beyond nsp": text + text[sp2:],
            "ends in the second-source search": text[:text.index(b"Second source", sp2)],
        }
        cwd = os.getcwd()
        os.chdir(self.tmp)
        try:
            for what, deck in cases.items():
                with self.subTest(what):
                    status, message = self.run_program(deck)
                    self.assertEqual(status, 1)
                    with self.assertRaises(DeckError) as c:
                        Deck(deck, "run.inp")
                    self.assertEqual(str(c.exception), message)
        finally:
            os.chdir(cwd)

    def test_the_program_runs_a_written_deck_as_changed(self):
        d = read_deck(SHEATH)
        for name, value in [("nc", 64), ("last_step", 40), ("slow", 0), ("datstep", 20),
                            ("dmpstep", 0), ("origdmp", 0), ("mflag", 0), ("nc2p", 2e7)]:
            d = d.set(name, value)
        status, message = self.run_program(d.data)
        self.assertEqual(status, 0, message)
        run = os.path.join(self.tmp, "run.inp")
        data = load(resolve_run(run)[0], d)
        self.assertEqual(data.kind, "fast")
        self.assertEqual(data.histories.step, 40)
        text = read_dump(run + ".dmp", d)
        self.assertFalse(text.binary)
        self.assertEqual(len(text.phi), 64)
        # the same run with binary dumps: the same particles, in metres and m/s
        status, message = self.run_program(d.set("origdmp", 1).data)
        self.assertEqual(status, 0, message)
        binary = read_dump(run + ".dmp", d)
        self.assertTrue(binary.binary)
        self.assertEqual(binary.np, text.np)
        self.assertEqual(binary.units["x"], "m")
        for k in range(binary.nsp):
            self.assertTrue(((binary.x[k] >= 0) & (binary.x[k] <= d.length)).all())
            for a, b in ((binary.x[k], text.x[k]), (binary.vx[k], text.vx[k])):
                scale = max(float(abs(b).max()), 1e-30) if len(b) else 1
                self.assertLess(float(abs(a - b).max()) / scale if len(b) else 0, 1e-5)
        self.assertAlmostEqual(binary.t, 40 * d.dt, delta=1e-6 * 40 * d.dt)


class Mutants(unittest.TestCase):
    """A cheap fuzzer of the readers of outside input: edited files give the reader's own
    error or a result, nothing else."""

    def test_decks(self):
        data = read_deck(SHEATH).data
        for text in mutants(data, 400, 1):
            try:
                Deck(text)
            except DeckError:
                pass

    def test_dumps(self):
        tmp = tempfile.mkdtemp(prefix="tesmo1py-dump-")
        try:
            d = read_deck(SHEATH)
            for name, value in [("nc", 16), ("last_step", 5), ("slow", 0), ("mflag", 0),
                                ("dmpstep", 0), ("nc2p", 2e8)]:
                d = d.set(name, value)
            for form in (0, 1):
                d.set("origdmp", form).write(os.path.join(tmp, "run.inp"))
                subprocess.run([PROGRAM, "run.inp"], cwd=tmp, check=True, capture_output=True)
                path = os.path.join(tmp, "run.inp.dmp")
                with open(path, "rb") as f:
                    data = f.read()
                self.assertEqual(read_dump(path, d).nsp, 4)
                for k, text in enumerate(mutants(data, 300, 2 + form)):
                    with open(path, "wb") as f:
                        f.write(text)
                    try:
                        read_dump(path, d)
                    except DumpError:
                        pass
        finally:
            shutil.rmtree(tmp)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
