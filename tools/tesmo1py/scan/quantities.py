"""The quantities a scan gathers from the files of one point, each averaged over a stated part of
the run (from and to as fractions of the step of the point's latest data file).

From the history table, which holds the whole run (samples in the part are averaged):
    N.spK             super-particles of species K
    flux_left.spK     particle flux to the left wall [m^-2 s^-1] (flux_right: right wall)
    eflux_left.spK    energy flux to the left wall [W/m^2] (eflux_right)
    T_probe1.spK      temperature at the first probe [eV] (T_probe2: the second)
    phi_probe1        potential at the first probe [V] (phi_probe2: the second)
From the profiles of the data files written in the part (full diagnostics; each is already a
mean over the nfft steps before it; without a file in the part the latest one is used):
    phi_centre        potential at the middle node [V]
    phi_wall          potential of the left wall, node 0 [V]
    phi_drop          phi_centre - phi_wall [V]
    n_centre.spK      density of species K at the middle node [m^-3]
    T_centre.spK      temperature of species K at the middle node [eV]
Species are counted from 1 as the deck's blocks (sp1 the first block; with nsp blocks,
sp(nsp+K) is the twin of spK, which holds its particles reflected at a wall)."""

import glob
import math
import re
from dataclasses import dataclass

import numpy as np

from ..datafile import DataFileError
from ..runfiles import NUMBERED, load, resolve, resolve_run


class QuantityError(Exception):
    pass


# name -> (source, column, unit, needs a species)
KINDS = {
    "N": ("history", "N", "particles", True),
    "flux_left": ("history", "LHS_flux", "m^-2 s^-1", True),
    "flux_right": ("history", "RHS_flux", "m^-2 s^-1", True),
    "eflux_left": ("history", "LHS_Eflux", "W/m^2", True),
    "eflux_right": ("history", "RHS_Eflux", "W/m^2", True),
    "T_probe1": ("history", "LHS_T", "eV", True),
    "T_probe2": ("history", "RHS_T", "eV", True),
    "phi_probe1": ("history", 0, "V", False),
    "phi_probe2": ("history", 1, "V", False),
    "phi_centre": ("profiles", "centre", "V", False),
    "phi_wall": ("profiles", "wall", "V", False),
    "phi_drop": ("profiles", "drop", "V", False),
    "n_centre": ("profiles", "n", "m^-3", True),
    "T_centre": ("profiles", "T", "eV", True),
}


@dataclass
class Quantity:
    name: str  # as written in the scan file
    kind: str
    species: int = None  # 0-based

    @property
    def unit(self):
        return KINDS[self.kind][2]

    def requires(self, deck):
        """Why the deck's runs cannot give this quantity, or None."""
        source, column = KINDS[self.kind][:2]
        if self.species is not None and self.species >= 2 * deck["nsp"]:
            return f"{self.name}: the deck has {2 * deck['nsp']} species with the twins"
        if source == "profiles" and not deck["slow"]:
            return f"{self.name} comes from the profiles, which only full diagnostics " \
                   "(slow = 1) write"
        if self.kind.startswith(("eflux", "T_probe")) and not deck["slow"] and \
                not deck["Ef_flag"]:
            return f"{self.name}: a fast run writes it only with Ef_flag = 1"
        if self.kind.startswith("phi") and not deck["field"]:
            return f"{self.name}: the potential is written only when the field is solved"
        return None


def parse_quantity(name):
    m = re.fullmatch(r"([A-Za-z_0-9]+?)(?:\.sp(\d+))?", name)
    if not m or m[1] not in KINDS:
        raise QuantityError(f"{name!r} is not a quantity (they are: "
                            + ", ".join(k + (".spK" if KINDS[k][3] else "") for k in KINDS)
                            + ")")
    needs = KINDS[m[1]][3]
    if needs and m[2] is None:
        raise QuantityError(f"{name!r} needs a species: {m[1]}.sp1, {m[1]}.sp2, ...")
    if not needs and m[2] is not None:
        raise QuantityError(f"{name!r}: {m[1]} belongs to no species")
    if needs and int(m[2]) < 1:
        raise QuantityError(f"{name!r}: species are counted from sp1")
    return Quantity(name, m[1], int(m[2]) - 1 if needs else None)


def data_files(run):
    """Every data file of the run B with its step: the numbered ones, else B.dat."""
    files = sorted(p for p in glob.glob(glob.escape(run) + "-[0-9]*-all.dat")
                   if NUMBERED.match(p) and NUMBERED.match(p)[1] == run)
    return files or glob.glob(glob.escape(run) + ".dat")


def evaluate(run, deck, quantities, average):
    """The quantities of the run whose deck is `run` (a path), as floats (nan where the part
    holds no sample)."""
    latest, latest_path = None, None
    for source in resolve_run(run):
        if source.kind == "data":
            latest, latest_path = load(source, deck), source.files[0]
    if latest is None or latest.histories is None:
        raise DataFileError(run, "no data file with a history table")
    h = latest.histories
    last = h.step
    lo, hi = average[0] * last, average[1] * last
    steps = h.steps()
    pick = (steps >= lo) & (steps <= hi)
    out = {}
    profiles = None
    for q in quantities:
        source, column = KINDS[q.kind][:2]
        if source == "history":
            if column in (0, 1):
                if h.probes is None:
                    raise DataFileError(run, f"{q.name}: the history holds no probe potential")
                values = h.probes[column]
            else:
                if q.species >= len(h.species) or column not in h.species[q.species]:
                    raise DataFileError(run, f"{q.name}: the history holds no such column")
                values = h.species[q.species][column]
            out[q.name] = float(np.mean(values[pick])) if pick.any() else math.nan
            continue
        if profiles is None:
            profiles = _profiles_in(run, deck, lo, hi, {latest_path: latest})
        out[q.name] = float(np.mean([_profile_value(p, q, run) for p in profiles]))
    return out


def _profiles_in(run, deck, lo, hi, loaded):
    """The profiles of the data files written within the part, else of the latest one;
    `loaded` holds the data sets already read, by file."""
    found = []
    for path in data_files(run):
        ds = loaded.get(path) or load(resolve(path)[0], deck)
        if ds.profiles is not None:
            found.append(ds.profiles)
    if not found:
        raise DataFileError(run, "no data file with profiles (full diagnostics, slow = 1)")
    inside = [p for p in found if lo <= p.step <= hi]
    return inside or [max(found, key=lambda p: p.step)]


def _profile_value(p, q, run):
    mid = len(p.nodes) // 2
    column = KINDS[q.kind][1]
    if column in ("centre", "wall", "drop"):
        if p.potential is None:
            raise DataFileError(run, f"{q.name}: the profiles hold no potential")
        centre, wall = p.potential[mid], p.potential[0]
        return {"centre": centre, "wall": wall, "drop": centre - wall}[column]
    if q.species >= len(p.species):
        raise DataFileError(run, f"{q.name}: the profiles hold {len(p.species)} species")
    return p.species[q.species][column][mid]
