"""Reader of the data files: the combined file of a full-diagnostics run (profiles, histories,
distributions, spectra), its block files, and the history table of a fast run.

The files do not state the species count, whether the field is solved, whether there is a
magnetic field or how many gases there are; all of it is read off the columns. In a history line
the particle counts are the only integers after the sample index (every other value is written
with an exponent, the probe potentials with a fixed point), which gives the species; the profile
columns then follow from the species count."""

import re
from dataclasses import dataclass, field

import numpy as np


class DataFileError(Exception):
    """A file that is not what the program writes; the message names the file and the line."""

    def __init__(self, path, message, line=None):
        where = f"{path}: line {line}: " if line else f"{path}: "
        super().__init__(where + message)


# Number forms of the conversions the program prints with: %d and %f (%e carries an exponent).
INT = re.compile(r"-?\d+\Z")
FIXED = re.compile(r"-?\d+\.\d*\Z")

PROFILE_HEAD = re.compile(
    r"t\(/dt\) = (-?\d+), n_grid, V_par \(if B>0\), V_x, n, T, Qx_tot, Qx_ht, "
    r"(T_par-T_perp, )?isp=2, \.\.\., Pot\., E \(if field>0\)\Z")
STEP_LINE = re.compile(r"t\(/dt\) = (-?\d+)\Z")
SPECIES_LINE = re.compile(r"isp= (\d+)\Z")
FULL_HISTORY_HEAD = (
    "t/4_pow_x, N(t), LHS_flux, RHS_flux, LHS_Eflux, RHS_Eflux, LHS_T, RHS_T, T(t), "
    "T_par_perp(t), Vx(t) (if T_diag>1), gridrefl_left(t), gridrefl_right(t), isp=2, ..., "
    "Pot.(1,t), Pot.(2,t), Field_En(t) (if field>0), H_alphaL_1, H_alphaR_1, ..._2, ..._3")
FAST_ENERGY_HEAD = (
    "t/4_pow_x, N(t), LHS_flux, RHS_flux, LHS_Eflux, RHS_Eflux, LHS_T, RHS_T, isp=2, ..., "
    "Pot.(1,t), Pot.(2,t) (if field>0), H_alphaL_1, H_alphaR_1, ..._2, ..._3")
FAST_HEAD = "t/4_pow_x, N(t), LHS_flux, RHS_flux, isp=2, ..., Pot.(1,t), Pot.(2,t) (if field>0)"
ENERGY_HEAD = "E, f(E) LHS Wall, f(E) RHS Wall, f1(E), f2(E), ..."
VELOCITY_HEAD = "v, f1(v), f2(v), ..."
SPECTRA_HEAD = "Freq., Amp_LHS_Pot, Amp_RHS_Pot"

# Columns of one species, in file order, for each width of a profile line and a history line.
PROFILE_COLUMNS = {
    5: ("V_x", "n", "T", "Qx_tot", "Qx_ht"),
    6: ("V_par", "V_x", "n", "T", "Qx_tot", "Qx_ht"),
    7: ("V_par", "V_x", "n", "T", "Qx_tot", "Qx_ht", "T_par-T_perp"),
}
HISTORY_COLUMNS = {
    "full12": ("N", "LHS_flux", "RHS_flux", "LHS_Eflux", "RHS_Eflux", "LHS_T", "RHS_T", "T",
               "T_par_perp", "Vx", "gridrefl_left", "gridrefl_right"),
    "full9": ("N", "LHS_flux", "RHS_flux", "LHS_Eflux", "RHS_Eflux", "LHS_T", "RHS_T",
              "gridrefl_left", "gridrefl_right"),
    "fast7": ("N", "LHS_flux", "RHS_flux", "LHS_Eflux", "RHS_Eflux", "LHS_T", "RHS_T"),
    "fast3": ("N", "LHS_flux", "RHS_flux"),
}


@dataclass
class Block:
    """The header of one block and its number lines, as read."""
    kind: str  # profiles, histories, fast, energy, velocity, spectra
    path: str
    line: int  # line of the header
    step: int = None
    t_diag: bool = False
    energies: bool = False  # a fast table with the wall energy fluxes
    isp: int = None
    rows: list = field(default_factory=list)  # tokens of each number line
    lines: list = field(default_factory=list)  # their line numbers

    def table(self):
        """The numbers as an array (lines x columns); every line must have as many."""
        if not self.rows:
            raise DataFileError(self.path, f"the {self.kind} block holds no numbers", self.line)
        width = len(self.rows[0])
        values = np.empty((len(self.rows), width))
        for k, (toks, no) in enumerate(zip(self.rows, self.lines)):
            if len(toks) != width:
                raise DataFileError(self.path, f"{len(toks)} numbers, the line before has "
                                    f"{width}", no)
            values[k] = numbers(self.path, toks, no)
        return values


def is_number(token):
    try:
        float(token)
        return True
    except ValueError:
        return False


def numbers(path, toks, no):
    """The values of one line's tokens; a token that is no number is named with its line."""
    try:
        return [float(t) for t in toks]
    except ValueError:
        bad = next(t for t in toks if not is_number(t))
        raise DataFileError(path, f"{bad[:40]!r} is not a number", no) from None


def species_columns(values, nsp, width, names):
    """Per species a dict of its columns; the species stand one after another after column 0."""
    return [{name: values[:, 1 + isp * width + c] for c, name in enumerate(names)}
            for isp in range(nsp)]


def split_blocks(path, text, isp_hint=None):
    """Cuts a file into its blocks by their header lines. isp_hint is the species of a
    velocity-distribution block file, whose text does not name it."""
    blocks, step_line, species_line = [], None, None
    for no, line in enumerate(text.split("\n"), 1):
        s = line.strip()
        if not s:
            continue
        pending = step_line is not None or species_line is not None
        if pending and s not in (FAST_ENERGY_HEAD, FAST_HEAD, ENERGY_HEAD):
            raise DataFileError(path, "a column header must follow the line before", no)
        if is_number(s.split()[0]):
            if not blocks:
                raise DataFileError(path, "numbers before any block header", no)
            blocks[-1].rows.append(s.split())
            blocks[-1].lines.append(no)
            continue
        m = PROFILE_HEAD.match(s)
        if m:
            blocks.append(Block("profiles", path, no, step=int(m[1]), t_diag=bool(m[2])))
        elif STEP_LINE.match(s):
            step_line = int(STEP_LINE.match(s)[1])
        elif s == FULL_HISTORY_HEAD:
            blocks.append(Block("histories", path, no))
        elif s in (FAST_ENERGY_HEAD, FAST_HEAD):
            if step_line is None:
                raise DataFileError(path, "a history header without the 't(/dt) = ' line", no)
            blocks.append(Block("fast", path, no, step=step_line, energies=s == FAST_ENERGY_HEAD))
            step_line = None
        elif SPECIES_LINE.match(s):
            species_line = int(SPECIES_LINE.match(s)[1])
        elif s == ENERGY_HEAD:
            if species_line is None:
                raise DataFileError(path, "a distribution header without the 'isp= ' line", no)
            blocks.append(Block("energy", path, no, isp=species_line))
            species_line = None
        elif s == VELOCITY_HEAD:
            isp = next((b.isp for b in reversed(blocks) if b.kind == "energy"), isp_hint)
            if isp is None:
                raise DataFileError(path, "a velocity distribution of no named species", no)
            blocks.append(Block("velocity", path, no, isp=isp))
        elif s == SPECTRA_HEAD:
            blocks.append(Block("spectra", path, no))
        else:
            raise DataFileError(path, f"not a line of a data file: {s[:60]!r}", no)
    if step_line is not None or species_line is not None:
        raise DataFileError(path, "the file ends after a block's first line")
    if not blocks:
        raise DataFileError(path, "holds no data block")
    return blocks


# ---- the meaning of the columns ----


@dataclass
class Histories:
    """Block 2 of a full-diagnostics run or the table of a fast run."""
    step: int  # the step the file was written at (None when not known)
    species: list  # per species a dict column name -> values
    probes: tuple = None  # potential at the first and second probe [V], when the field is solved
    field_energy: np.ndarray = None  # [eV], full diagnostics with T_diag
    halpha: list = field(default_factory=list)  # per gas (left, right) events per step

    @property
    def samples(self):
        return len(self.species[0]["N"])

    def spacing(self):
        """Steps between samples: the history keeps every fourth sample whenever it is full, so
        the spacing is the largest power of 4 not above step/(samples - 1)."""
        if self.step is None or self.samples < 2:
            return 1
        k = 1
        while 4 * k * (self.samples - 1) <= self.step:
            k *= 4
        return k

    def steps(self):
        return np.arange(self.samples) * self.spacing()


def history_layout(block):
    """Species count and width of a history line, read off where its integers stand."""
    toks = block.rows[0] if block.rows else []
    starts = [k for k, t in enumerate(toks) if k > 0 and INT.match(t)]
    if not toks or not INT.match(toks[0]) or len(starts) < 2 or starts[0] != 1:
        raise DataFileError(block.path, "a history line must start with the sample index and "
                            "the particle count of at least two species", block.lines[0]
                            if block.lines else block.line)
    width = starts[1] - starts[0]
    allowed = (12, 9) if block.kind == "histories" else (7,) if block.energies else (3,)
    gaps = {b - a for a, b in zip(starts, starts[1:])}
    if gaps != {width} or width not in allowed or starts[-1] + width > len(toks):
        raise DataFileError(block.path, "the particle counts do not stand at the places of a "
                            "history line", block.lines[0])
    return len(starts), width


def read_histories(block):
    nsp, width = history_layout(block)
    values = block.table()
    for k, toks in enumerate(block.rows):
        if not all(INT.match(toks[1 + isp * width]) for isp in range(nsp)):
            raise DataFileError(block.path, "a particle count is not a whole number",
                                block.lines[k])
    kind = ("full" if block.kind == "histories" else "fast") + str(width)
    species = species_columns(values, nsp, width, HISTORY_COLUMNS[kind])
    tail_at = 1 + nsp * width
    tail = block.rows[0][tail_at:]
    probes = 2 if len(tail) >= 2 and all(FIXED.match(t) for t in tail[:2]) else 0
    energy = 1 if probes and width == 12 else 0
    gases, odd = divmod(len(tail) - probes - energy, 2)
    if odd or gases > 3 or (block.kind == "fast" and not block.energies and gases):
        raise DataFileError(block.path, f"{len(tail)} numbers after the last species fit no "
                            "history line", block.lines[0])
    h = Histories(step=block.step, species=species)
    if probes:
        h.probes = (values[:, tail_at], values[:, tail_at + 1])
    if energy:
        h.field_energy = values[:, tail_at + 2]
    first = tail_at + probes + energy
    h.halpha = [(values[:, first + 2 * g], values[:, first + 2 * g + 1]) for g in range(gases)]
    return h


@dataclass
class Profiles:
    """Block 1: time-averaged profiles at the nodes."""
    step: int
    nodes: np.ndarray
    species: list  # per species a dict column name -> values
    potential: np.ndarray = None  # [V]
    efield: np.ndarray = None  # [V/m]


def profile_layouts(cols, t_diag, nsp=None, solved=None, magnetised=None):
    """Every (species, width, tail) that a line of cols numbers can be: each species writes 5
    numbers, or 6 with a magnetic field (7 with the anisotropy), the field two more."""
    widths = [w for w in ((5, 7) if t_diag else (5, 6))
              if magnetised is None or (w > 5) == magnetised]
    tails = (0, 2) if solved is None else (2,) if solved else (0,)
    found = []
    for w in widths:
        for tail in tails:
            n, rest = divmod(cols - 1 - tail, w)
            # every species has its twin, so the count is even
            if n > 0 and not rest and n % 2 == 0 and (nsp is None or n == nsp):
                found.append((n, w, tail))
    return found


def read_profiles(block, nsp=None, solved=None, deck=None):
    values = block.table()
    cols = values.shape[1]
    layouts = profile_layouts(cols, block.t_diag, nsp, solved)
    if len(layouts) > 1 and deck is not None:
        layouts = profile_layouts(cols, block.t_diag, nsp or 2 * deck.nsp, solved,
                                  deck.bmag > 0) or layouts
    if len(layouts) != 1:
        why = "fit no" if not layouts else "fit more than one"
        raise DataFileError(block.path, f"{cols} numbers a line {why} layout of species "
                            "profiles; plot the combined data file or name the deck with --deck",
                            block.lines[0])
    n, width, tail = layouts[0]
    species = species_columns(values, n, width, PROFILE_COLUMNS[width])
    p = Profiles(step=block.step, nodes=values[:, 0], species=species)
    if tail:
        p.potential, p.efield = values[:, -2], values[:, -1]
    return p


@dataclass
class Distribution:
    """Block 3 of one species: wall energy distributions, and those of the windows."""
    isp: int
    energy: np.ndarray = None  # [eV]
    wall_left: np.ndarray = None
    wall_right: np.ndarray = None
    energy_windows: list = field(default_factory=list)
    velocity: np.ndarray = None  # [m/s]
    velocity_windows: list = field(default_factory=list)


@dataclass
class Spectra:
    frequency: np.ndarray  # [Hz]
    left: np.ndarray  # amplitude of the potential at the first probe [V]
    right: np.ndarray


def min_columns(block, values, need):
    if values.shape[1] < need:
        raise DataFileError(block.path, f"{values.shape[1]} numbers a line, the "
                            f"{block.kind} block has at least {need}", block.lines[0])


@dataclass
class DataSet:
    """Everything one data file (or the block files of one output) holds."""
    name: str
    kind: str  # full or fast
    nsp: int
    profiles: Profiles = None
    histories: Histories = None
    distributions: dict = field(default_factory=dict)  # species -> Distribution
    spectra: Spectra = None


def read_dataset(name, blocks, deck=None):
    """Gives the blocks of one output their meaning. Blocks of a kind that appears twice, or a
    fast table beside full-diagnostics blocks, are refused."""
    seen = {}
    for b in blocks:
        key = (b.kind, b.isp)
        if key in seen:
            raise DataFileError(b.path, f"a second {b.kind} block (the first is at line "
                                f"{seen[key].line} of {seen[key].path})", b.line)
        seen[key] = b
    kinds = {b.kind for b in blocks}
    if "fast" in kinds and len(kinds) > 1:
        raise DataFileError(blocks[0].path, "a fast-run table beside full-diagnostics blocks")
    ds = DataSet(name=name, kind="fast" if "fast" in kinds else "full", nsp=None)
    hist = next((b for b in blocks if b.kind in ("histories", "fast")), None)
    if hist:
        ds.histories = read_histories(hist)
        ds.nsp = len(ds.histories.species)
    for b in blocks:
        if b.kind in ("energy", "velocity"):
            read_distribution(ds, b)
    if "spectra" in kinds:
        b = seen[("spectra", None)]
        values = b.table()
        if values.shape[1] != 3:
            raise DataFileError(b.path, f"{values.shape[1]} numbers a line, a spectrum has 3",
                                b.lines[0])
        ds.spectra = Spectra(values[:, 0], values[:, 1], values[:, 2])
    if "profiles" in kinds:
        solved = True if ds.spectra else None
        if ds.histories is not None:
            solved = ds.histories.probes is not None
        b = seen[("profiles", None)]
        ds.profiles = read_profiles(b, ds.nsp, solved, deck)
        ds.nsp = ds.nsp or len(ds.profiles.species)
        if ds.histories and ds.histories.step is None:
            ds.histories.step = ds.profiles.step
    if ds.nsp is None:
        ds.nsp = max(ds.distributions, default=-1) + 1
    if max(ds.distributions, default=-1) >= ds.nsp:
        b = next(b for b in blocks if b.kind == "energy" and b.isp >= ds.nsp)
        raise DataFileError(b.path, f"species {b.isp} in a file of {ds.nsp} species", b.line)
    return ds


def read_distribution(ds, b):
    values = b.table()
    d = ds.distributions.setdefault(b.isp, Distribution(isp=b.isp))
    if b.kind == "energy":
        min_columns(b, values, 3)
        d.energy, d.wall_left, d.wall_right = values[:, 0], values[:, 1], values[:, 2]
        d.energy_windows = [values[:, c] for c in range(3, values.shape[1])]
    else:
        min_columns(b, values, 2)
        d.velocity = values[:, 0]
        d.velocity_windows = [values[:, c] for c in range(1, values.shape[1])]
