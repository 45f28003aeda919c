"""An input deck as named fields: read by the program's own reading rule (labels and comments
before a group are skipped word by word, the numbers of a group follow one another), changed by
name, and written back with every label, comment and unchanged number as it stood.

Field names are those of docs/deck.md ("Field names"): the general part by its field names
(`nc`, `dt`, `poth1`, `xs_mid1`, `icol_2`), the gases as `gas1.Nneut0`, `gas2.Hydex`,
`ion1_gas2.HH`, the species blocks as `sp1.q`, `sp1.load.Tpar`, `sp2.right.i_t`,
`sp1.src2.share`, `sp1.Emin`, `sp1.sec0.seec_left` (species, gases and ions counted from 1 as
in the deck, secondary channels from 0)."""

import math
import struct
from dataclasses import dataclass

from .cstream import CStream, scan_reals

INT, REAL, CHAR = "int", "real", "char"
INT_MIN, INT_MAX = -2**31, 2**31 - 1
FLT_MAX = struct.unpack("<f", b"\xff\xff\x7f\x7f")[0]


class DeckError(Exception):
    """A deck the program would refuse, or a change it could not take."""


@dataclass
class Entry:
    kind: str  # int, real or char
    value: object  # as the program holds it (reals rounded to single precision)
    start: int  # byte span of the number in the text; start == end: an optional field absent
    end: int
    group: str  # the group, as the program's messages name it
    index: int = 0  # the field's place in its group


# The general part: (group, fields, fields required); a field is (name, kind).
def _group(label, layout, need=None):
    fields = [(n, {"i": INT, "r": REAL, "c": CHAR}[k]) for n, k in
              (w.split(":") for w in layout.split())]
    return label, fields, len(fields) if need is None else need


GENERAL_HEAD = [
    _group("group 1", "nsp:i nc:i nc2p:r dt:r length:r area:r epsilon:r bmag:r psi:r"),
    _group("group 2", "rhoback:r backj:r nfft:i nsmoothing:i MAXLEN:i dshort:r reflux:i"),
    _group("group 3", "nfft1:i HISTMAX:i"),
    _group("group 4", "dde:r extr:r extl:r extc:r extq:r dcramped:i src:c"),
    _group("group 5", "dcbias:r ramp:r acbias:r w0:r theta0:r"),
    _group("group 6", "field:i E_y:r x_E:r"),
    _group("group 7", "slow:i dwindow:i datstep:i dmpstep:i last_step:i origdmp:i origres:i"),
    _group("group 8", "mflag:i mvstep:i Ef_flag:i T_diag:i poth1:r poth2:r"),
    _group("group 9", "stopfl:i dn:r NDP:i"),
]


def _general_tail():
    groups = [
        _group("group 10", "sourcD:i Src:r L_s:r nc05:r ht:r tas:i tasr:r alpha_Six:r"),
        _group("group 11", "sourcD1:i timed:i Src1:r L_s1:r nc051:r ht1:r tas1:i tasr1:r "
               "alpha1_Six:r", 8),
        _group("group 12", "ccc:i n_av:r cc_coef:r cc_step:i"),
        _group("group 13", "Nnum:i ecollisional:i icol_1:i icol_2:i icol_3:i dshort1:i"),
    ]
    for k in (1, 2, 3):
        groups.append(_group(f"group {13 + k} (gas {k})", " ".join(
            f"gas{k}.{n}" for n in "Nneut0:r mn:r Tneut0:r n_neut_L:i dlabda:r".split())))
    for k in (1, 2, 3):
        g, first = f"gas{k}.", 17 + 3 * (k - 1)
        groups.append(_group(f"group {first} (gas {k} elastic)", " ".join(
            g + n for n in "Hyd:i selsmax:r elsengy0:r elsengy1:r elsengy2:r".split())))
        groups.append(_group(f"group {first + 1} (gas {k} excitation)", " ".join(
            g + n for n in "Hydex:i sextmax:r ext0:r extengy1:r extengy2:r".split())))
        ion = [g + "Hydion:i"] + (["efi:i"] if k == 1 else []) + [
            g + n for n in "sionmax:r ionengy0:r ionengy1:r ionengy2:r".split()]
        groups.append(_group(f"group {first + 2} (gas {k} ionization)", " ".join(ion)))
    for k in (1, 2, 3):
        for i in (1, 2, 3):
            p = f"ion{i}_gas{k}."
            groups.append(_group(f"group {26 + 3 * (k - 1) + i - 1} (ion {i} on gas {k})",
                                 " ".join(p + n for n in
                                          "HH:i achrgx:r bchrgx:r ascat:r bscat:r".split())))
    return groups


GENERAL_TAIL = _general_tail()
DIST = "Tpar:r Tperp:r vpar:r vperp:r"


def _species_groups(s):
    """The groups of species block s (1-based) up to group 5; group 6 is read by lines."""
    p, g = f"sp{s}.", f"species {s - 1} group "
    return [
        _group(g + "1", " ".join(p + n for n in "q:r m:r nstep:i wt:i ht_sp:i".split())),
        _group(g + "2", " ".join(p + "load." + n for n in ("density:r " + DIST).split())),
        _group(g + "3", " ".join(p + "left." + n for n in ("flux:r " + DIST).split())),
        _group(g + "4", " ".join([p + "right." + n for n in ("flux:r " + DIST).split()]
                                 + [p + "i_t:i"])),
        _group(g + "5", " ".join(p + "src1." + n for n in ("share:r " + DIST).split())),
    ]


def _species_bins(s):
    p = f"sp{s}."
    return _group(f"species {s - 1} group 7", " ".join(
        p + n for n in ("ebins:i Emin:r Emax:r vbins:i vxmin:r vxmax:r gridref_l0:r "
                        "gridref_lsramp:r gridref_r0:r gridref_rsramp:r").split()))


def _channel(s, c):
    p, ch = f"sp{s}.sec{c}.", f" (channel {c})"
    head = ([(f"sp{s}.Nsec", INT)] if c == 0 else [])
    g8 = head + [(p + n, k) for n, k in (("secsp", INT), ("sectype", INT), ("seec_left", REAL),
                                         ("seec_right", REAL), ("Ew_left", REAL),
                                         ("Ew_right", REAL))]
    g9 = [(p + n, k) for n, k in (("E0_left", REAL), ("E0_right", REAL), ("injtype_left", INT),
                                  ("injtype_right", INT), ("Tseec_left", REAL),
                                  ("Tseec_right", REAL))]
    return [(f"species {s - 1} group 8{ch}", g8, len(g8)),
            (f"species {s - 1} group 9{ch}", g9, len(g9))]


# Fields that set how many groups follow them: a new value would need groups added or taken
# out of the deck, so they are changed in the deck itself.
STRUCTURAL = ("nsp", "NDP", ".Nsec")


class Deck:
    """The fields of a deck, in file order, and its text."""

    def __init__(self, data, name="deck", first_group_only=False):
        if isinstance(data, str):
            data = data.encode("utf-8")
        self.data = data
        self.name = name
        self.fields = {}
        self.complete = not first_group_only
        _Reader(self).read(first_group_only)

    # ---- reading ----

    def __getitem__(self, name):
        return self.entry(name).value

    def __contains__(self, name):
        return name in self.fields

    def entry(self, name):
        try:
            return self.fields[name]
        except KeyError:
            raise DeckError(f"{self.name}: no field {name!r} in this deck (the names are "
                            "those of docs/deck.md, \"Field names\")") from None

    def names(self):
        return list(self.fields)

    def values(self):
        return {n: e.value for n, e in self.fields.items()}

    # the first group, for the axes of figures
    @property
    def nsp(self):
        return self["nsp"]

    @property
    def nc(self):
        return self["nc"]

    @property
    def dt(self):
        return self["dt"]

    @property
    def length(self):
        return self["length"]

    @property
    def bmag(self):
        return self["bmag"]

    @property
    def path(self):
        return self.name

    # ---- changing ----

    def set(self, name, value):
        """A new deck with field `name` set to `value`; this one is left as it is."""
        if not self.complete:
            raise DeckError(f"{self.name}: only its first group was read")
        e = self.entry(name)
        if name in STRUCTURAL or name.endswith(STRUCTURAL[2]):
            raise DeckError(f"{self.name}: {name} sets how many groups follow it; change it "
                            "in the deck itself")
        word = format_value(name, e.kind, value)
        if e.start == e.end:  # an optional field that the deck leaves out: written in
            word = b" " + word + (b" " if e.index == 0 else b"")
        text = self.data[:e.start] + word + self.data[e.end:]
        new = Deck(text, self.name)
        got = new[name]
        want = single(value) if e.kind == REAL else int(value) if e.kind == INT else value
        if got != want and not (e.kind == REAL and math.isnan(got) and math.isnan(want)):
            raise DeckError(f"{self.name}: {name} = {value!r} would be read back as {got!r}")
        if new.names() != self.names():
            raise DeckError(f"{self.name}: {name} = {value!r} changes the deck's layout")
        return new

    def write(self, path):
        with open(path, "wb") as f:
            f.write(self.data)


def single(value):
    """A real as the program keeps it: rounded to single precision."""
    return struct.unpack("<f", struct.pack("<f", float(value)))[0]


def format_value(name, kind, value):
    """The text of a new value; refused when the program could not read it as this field."""
    if kind == CHAR:
        if not isinstance(value, str) or len(value) != 1 or not value.isprintable() or \
                value.isspace():
            raise DeckError(f"{name} must be one printable character, not {value!r}")
        return value.encode("latin-1")
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise DeckError(f"{name} must be a number, not {value!r}")
    if kind == INT:
        if not float(value).is_integer():
            raise DeckError(f"{name} must be a whole number, not {value!r}")
        if not INT_MIN <= int(value) <= INT_MAX:
            raise DeckError(f"{name} = {int(value)} is outside {INT_MIN} to {INT_MAX}")
        return str(int(value)).encode()
    if not math.isfinite(value) or abs(value) > FLT_MAX:
        raise DeckError(f"{name} = {value!r} is not a finite single-precision number")
    # the shortest text that the program reads as the same single-precision number
    want = single(value)
    for digits in range(1, 18):
        text = f"{float(value):.{digits}g}"
        if single(float(text)) == want:
            return text.encode()
    return repr(float(value)).encode()


class _Reader:
    """The program's reading of a deck, field by field, noting where each number stands."""

    def __init__(self, deck):
        self.deck = deck
        self.where = f"input deck {deck.name}"

    def fail(self, message):
        raise DeckError(f"START: {self.where}{message}")

    def read(self, first_group_only):
        if not self.deck.data:
            self.fail(f" ended while reading {_label(*GENERAL_HEAD[0][:2])}")
        with CStream(self.deck.data) as f:
            self.f = f
            if first_group_only:
                self.group(*GENERAL_HEAD[0])
                return
            for g in GENERAL_HEAD:
                self.group(*g)
            if not 1 <= self.deck["nsp"] <= 100000:
                raise DeckError("START: The deck must declare at least one species (nsp >= 1)!"
                                if self.deck["nsp"] < 1 else f"START: {self.where}, group 1: "
                                f"nsp = {self.deck['nsp']} is outside 1 to 100000")
            if self.deck["NDP"] < 0:
                raise DeckError("START: NDP can not be negative!")
            for w in range(1, self.deck["NDP"] + 1):
                self.group(f"window {w} of group 9a", [(f"xs_mid{w}", REAL),
                                                       (f"xf_mid{w}", REAL)], 2)
            for g in GENERAL_TAIL:
                self.group(*g)
            for s in range(1, self.deck["nsp"] + 1):
                self.species(s)
            self.no_further_block()

    def group(self, label, fields, need):
        f = self.f
        while True:
            got = []
            for k, (name, kind) in enumerate(fields):
                before = f.tell()
                if kind == INT:
                    v = f.read_long(k == 0)
                    fraction = v is not None and f.continues_as_real()
                elif kind == REAL:
                    v, fraction = f.read_float(k == 0), False
                else:
                    v, fraction = f.read_char(), False
                if v is None:
                    break
                got.append((name, kind, v, f.token_start(before), f.tell(), fraction))
            if len(got) >= need:
                break
            if not f.skip_word():
                self.fail(f" ended while reading {_label(label, fields)}")
        for k, (name, kind, v, start, end, fraction) in enumerate(got):
            at = f", {label}: {name.rsplit('.', 1)[-1]}"
            if fraction:
                self.fail(f"{at} must be a whole number")
            if kind == INT and not INT_MIN <= v <= INT_MAX:
                self.fail(f"{at} = {v} is outside {INT_MIN} to {INT_MAX}")
            if kind == REAL and not math.isfinite(v):
                self.fail(f"{at} is not a finite number")
            self.deck.fields[name] = Entry(kind, v, start, end, label, k)
        for k in range(len(got), len(fields)):  # optional fields left out
            name, kind = fields[k]
            end = got[-1][4]
            self.deck.fields[name] = Entry(kind, 0.0 if kind == REAL else 0, end, end, label, k)

    def species(self, s):
        for g in _species_groups(s):
            self.group(*g)
        self.second_source(s)
        self.group(*_species_bins(s))
        g8, g9 = _channel(s, 0)
        self.group(*g8)
        self.group(*g9)
        nsec = self.deck[f"sp{s}.Nsec"]
        if nsec > 3:
            self.fail(f", species {s - 1}: Too many types of secondaries (Nsec)")
        if nsec < 0:
            self.fail(f", species {s - 1}: Negative number of types of secondaries (Nsec)")
        for c in range(1, nsec):
            g8, g9 = _channel(s, c)
            self.group(*g8)
            self.group(*g9)

    def second_source(self, s):
        """Group 6 line by line, from the rest of group 5's line on: the first line that starts
        with five numbers sets all five, the first that starts with four keeps the first
        source's share (the share then stands nowhere in the deck)."""
        data, pos = self.deck.data, self.f.tell()
        label = f"species {s - 1} group 6"
        names = [f"sp{s}.src2.{n}" for n in ("share", "Tpar", "Tperp", "vpar", "vperp")]
        while pos < len(data):
            eol = data.find(b"\n", pos)
            eol = len(data) if eol < 0 else eol
            line = data[pos:eol]
            values, ends = scan_reals(line, 5)
            if len(values) != 5:
                values, ends = scan_reals(line, 4)
                if len(values) == 4:
                    share = self.deck[f"sp{s}.src1.share"]
                    start = self.f.token_start(pos)
                    values, ends = [share] + values, [None] + ends
            if len(values) == 5:
                for k, (name, v) in enumerate(zip(names, values)):
                    if not math.isfinite(v):
                        self.fail(f", {label}: {name.rsplit('.', 1)[-1]} is not a finite number")
                    if ends[k] is None:  # the share, left out: a new one goes before Tpar
                        self.deck.fields[name] = Entry(REAL, v, start, start, label, k)
                        continue
                    begin = pos if k == 0 or ends[k - 1] is None else pos + ends[k - 1]
                    self.deck.fields[name] = Entry(REAL, v, self.f.token_start(begin),
                                                   pos + ends[k], label, k)
                self.f.seek(min(eol + 1, len(data)))
                return
            pos = eol + 1
        self.fail(f" ended while reading {label} (share Tpar Tperp vpar vperp)")

    def no_further_block(self):
        """A species block beyond nsp would be ignored by the reading: the program refuses it."""
        f = self.f
        fields = _species_groups(1)[0][1]
        while True:
            got = 0
            for k, (_, kind) in enumerate(fields):
                v = f.read_long(k == 0) if kind == INT else f.read_float(k == 0)
                if v is None:
                    break
                got += 1
            if got == len(fields):
                self.fail(f" holds more species blocks than nsp = {self.deck['nsp']}")
            if not f.skip_word():
                return


def _label(label, fields):
    return f"{label} ({' '.join(n.rsplit('.', 1)[-1] for n, _ in fields)})"


def read_deck(path, first_group_only=False):
    """The deck in file `path`; with first_group_only its first group alone (species, cells,
    ..., the gap and the field: what the axes of a figure need)."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise DeckError(f"{path}: {e.strerror}") from None
    return Deck(data, path, first_group_only)
