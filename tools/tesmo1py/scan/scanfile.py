"""The scan file (TOML): the base deck, the fields to vary with their values or ranges, how the
lists combine (every combination, or the n-th values together), fields set in every point, and
what to gather. Every refusal names the file and the line.

    deck = "floating.inp"            # the base deck; its companion files go with it
    combine = "product"              # or "zip"
    threads = 1                      # threads of one point (OMP_NUM_THREADS)
    program = "../build/release/tesmo1"  # optional: the tesmo1 executable

    [vary]
    "sp1.sec0.seec_left" = [0.0, 0.2, 0.4]
    "sp2.load.Tpar" = {from = 1.0, to = 10.0, num = 4}   # num values, ends included
    "Src" = {from = 1e20, to = 1e22, num = 3, log = true}

    [set]                            # the same in every point
    last_step = 20000

    [gather]
    average = [0.5, 1.0]             # the part of the run averaged: fractions of last_step
    quantities = ["phi_centre", "phi_wall", "flux_left.sp1"]
"""

import itertools
import math
import os
import re
import tomllib
from dataclasses import dataclass, field

from ..deck import DeckError, read_deck
from .quantities import QuantityError, parse_quantity

COMPANIONS = (".txt", "1.txt", "2.txt", ".src", ".gas", ".pot")
TOP_KEYS = {"deck", "combine", "threads", "program", "vary", "set", "gather"}


class ScanError(Exception):
    pass


@dataclass
class Scan:
    path: str  # the scan file
    deck_path: str  # the base deck
    deck: object  # its fields (tesmo1py.deck.Deck)
    companions: list  # files beside the base deck that the run reads
    combine: str
    vary: dict  # field -> list of values, in file order
    fixed: dict  # field -> value, in every point
    points: list  # per point a dict field -> value (the varied fields)
    quantities: list  # tesmo1py.scan.quantities.Quantity
    average: tuple  # (from, to), fractions of the run
    threads: int = 1
    program: str = None
    text: str = field(default="", repr=False)
    decks: list = field(default_factory=list, repr=False)  # per point its Deck

    @property
    def directory(self):
        """Where the points go: beside the scan file, named after it."""
        stem = os.path.basename(self.path)
        stem = stem[:-5] if stem.endswith(".toml") else stem + ".d"
        return os.path.join(os.path.dirname(os.path.abspath(self.path)), stem)

    @property
    def deck_name(self):
        return os.path.basename(self.deck_path)


def key_line(text, key, section=None):
    """The line of `key` in the TOML text (in `section` when given), for messages; the line of
    the section header, or None, when the key is not found as written."""
    lines = text.split("\n")
    inside = section is None
    head = None
    pattern = re.compile(r'\s*("%s"|\'%s\'|%s)\s*=' % ((re.escape(key),) * 3))
    for no, line in enumerate(lines, 1):
        s = line.strip()
        if s.startswith("["):
            inside = section is not None and s.strip("[] ") == section
            head = no if inside else head
            continue
        if inside and pattern.match(line):
            return no
    return head


def load_scan(path):
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise ScanError(f"{path}: {e.strerror}") from None
    text = raw.decode("utf-8", errors="replace")
    try:
        doc = tomllib.loads(text)
    except tomllib.TOMLDecodeError as e:
        m = re.search(r"\(at line (\d+), column (\d+)\)", str(e))
        where = f"line {m[1]}: " if m else ""
        msg = re.sub(r"\s*\(at line \d+, column \d+\)", "", str(e))
        raise ScanError(f"{path}: {where}not TOML: {msg}") from None
    return _Checker(path, text, doc).scan()


class _Checker:
    def __init__(self, path, text, doc):
        self.path, self.text, self.doc = path, text, doc

    def fail(self, message, key=None, section=None):
        line = key_line(self.text, key, section) if key else None
        where = f"line {line}: " if line else ""
        raise ScanError(f"{self.path}: {where}{message}")

    def scan(self):
        doc = self.doc
        for k in doc:
            if k not in TOP_KEYS:
                self.fail(f"unknown key {k!r} (the keys are {', '.join(sorted(TOP_KEYS))})",
                          k)
        if not isinstance(doc.get("deck"), str):
            self.fail("deck = \"<the base deck>\" is missing", "deck")
        here = os.path.dirname(os.path.abspath(self.path))
        deck_path = os.path.normpath(os.path.join(here, doc["deck"]))
        try:
            deck = read_deck(deck_path)
        except DeckError as e:
            self.fail(f"the base deck cannot be used: {e}", "deck")
        combine = doc.get("combine", "product")
        if combine not in ("product", "zip"):
            self.fail(f"combine = {combine!r}: it is \"product\" or \"zip\"", "combine")
        threads = doc.get("threads", 1)
        if not isinstance(threads, int) or isinstance(threads, bool) or not 1 <= threads <= 1024:
            self.fail(f"threads = {threads!r} must be a whole number from 1 to 1024", "threads")
        program = doc.get("program")
        if program is not None:
            if not isinstance(program, str):
                self.fail("program must be the path of the tesmo1 executable", "program")
            program = os.path.normpath(os.path.join(here, os.path.expanduser(program)))
        vary = self.vary(deck)
        fixed = self.fixed(deck, vary)
        points = self.points(vary, combine)
        decks = []
        for p in points:  # every point must make a deck that the program reads as asked
            d = deck
            try:
                for name, value in {**fixed, **p}.items():
                    d = d.set(name, value)
            except DeckError as e:
                self.fail(str(e), name, "vary" if name in vary else "set")
            decks.append(d)
        quantities, average = self.gather()
        for q in quantities:
            why = next((w for w in (q.requires(d) for d in decks) if w), None)
            if why:
                self.fail(why, "quantities", "gather")
        companions = [deck_path + c for c in COMPANIONS if os.path.isfile(deck_path + c)]
        return Scan(self.path, deck_path, deck, companions, combine, vary, fixed, points,
                    quantities, average, threads, program, self.text, decks)

    def field_name(self, deck, name, section):
        if name not in deck:
            close = [n for n in deck.names() if n.lower() == name.lower() or
                     n.rsplit(".", 1)[-1] == name]
            hint = f" (did you mean {', '.join(close[:4])}?)" if close else ""
            self.fail(f"{name!r} is not a field of the deck{hint}", name, section)

    def vary(self, deck):
        vary = self.doc.get("vary")
        if not isinstance(vary, dict) or not vary:
            self.fail("[vary] with at least one field is missing", "vary")
        out = {}
        for name, given in vary.items():
            self.field_name(deck, name, "vary")
            out[name] = self.values(name, given)
        return out

    def values(self, name, given):
        if isinstance(given, list):
            if not given:
                self.fail(f"{name}: the list of values is empty", name, "vary")
            for v in given:
                if isinstance(v, bool) or not isinstance(v, (int, float, str)):
                    self.fail(f"{name}: {v!r} is not a value", name, "vary")
            return list(given)
        if not isinstance(given, dict):
            self.fail(f"{name}: give a list of values or {{from = , to = , num = }}", name,
                      "vary")
        extra = set(given) - {"from", "to", "num", "log"}
        if extra or not {"from", "to", "num"} <= set(given):
            self.fail(f"{name}: a range is {{from = A, to = B, num = N}} (log = true for "
                      "logarithmic spacing)", name, "vary")
        a, b, n, log = given["from"], given["to"], given["num"], given.get("log", False)
        if not all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in (a, b)) \
                or not isinstance(n, int) or isinstance(n, bool) or not 1 <= n <= 100000 \
                or not isinstance(log, bool):
            self.fail(f"{name}: from and to must be numbers, num a whole number from 1 to "
                      "100000, log true or false", name, "vary")
        if log and not (a > 0 and b > 0):
            self.fail(f"{name}: a logarithmic range needs from and to above 0", name, "vary")
        if n == 1:
            return [a]
        if log:
            la, lb = math.log(a), math.log(b)
            values = [math.exp(la + (lb - la) * k / (n - 1)) for k in range(n)]
        else:
            values = [a + (b - a) * k / (n - 1) for k in range(n)]
        # 0.6, not 0.6000000000000001: twelve digits are more than a deck's single precision
        values = [float(f"{v:.12g}") for v in values]
        if isinstance(a, int) and isinstance(b, int) and all(float(v).is_integer()
                                                             for v in values):
            values = [int(v) for v in values]
        return values

    def fixed(self, deck, vary):
        fixed = self.doc.get("set", {})
        if not isinstance(fixed, dict):
            self.fail("[set] must be a table of field = value", "set")
        for name in fixed:
            self.field_name(deck, name, "set")
            if name in vary:
                self.fail(f"{name} is both varied and set", name, "set")
        return dict(fixed)

    def points(self, vary, combine):
        names = list(vary)
        lists = [vary[n] for n in names]
        if combine == "zip":
            lengths = {len(v) for v in lists}
            if len(lengths) > 1:
                self.fail("combine = \"zip\" needs lists of one length, these have "
                          + ", ".join(f"{n}: {len(v)}" for n, v in zip(names, lists)),
                          "combine")
            rows = zip(*lists)
        else:
            rows = itertools.product(*lists)
        points = [dict(zip(names, row)) for row in rows]
        if len(points) > 100000:
            self.fail(f"{len(points)} points: a scan holds at most 100000", "vary")
        return points

    def gather(self):
        g = self.doc.get("gather")
        if not isinstance(g, dict):
            self.fail("[gather] with quantities = [...] is missing", "gather")
        extra = set(g) - {"quantities", "average"}
        if extra:
            self.fail(f"unknown key {sorted(extra)[0]!r} in [gather]", sorted(extra)[0],
                      "gather")
        names = g.get("quantities")
        if not isinstance(names, list) or not names or not all(isinstance(n, str)
                                                                for n in names):
            self.fail("quantities must be a list of names", "quantities", "gather")
        quantities = []
        for n in names:
            try:
                quantities.append(parse_quantity(n))
            except QuantityError as e:
                self.fail(str(e), "quantities", "gather")
        average = g.get("average", [0.5, 1.0])
        if not (isinstance(average, list) and len(average) == 2 and
                all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in average)
                and 0 <= average[0] < average[1] <= 1):
            self.fail("average = [from, to]: fractions of the run with 0 <= from < to <= 1",
                      "average", "gather")
        return quantities, tuple(float(v) for v in average)
