"""Electron and ion collisions in molecular oxygen.

Electron-O2: the Phelps set (Lawton & Phelps, J. Chem. Phys. 69, 1055 (1978); Phelps & Van Brunt,
J. Appl. Phys. 64, 4269 (1988)) from an LXCat export, and the two O(3p) emission cross sections of
Schulman et al., Phys. Rev. A 32, 2100 (1985) (844.6 nm) and Erdman & Zipf, J. Chem. Phys. 87,
4540 (1987) (777.4 nm).
O2+ on O2 charge exchange: a fit to Stebbings, Turner & Smith, J. Chem. Phys. 38, 2277 (1963),
held at least at half the Langevin cross section below the measured range.
"""

import math
import os

import tables

RAW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "raw")
LXCAT = os.path.join(RAW, "LXCat_Phelps_PICLas_263bb87.txt")
EMISSION_8446 = os.path.join(RAW, "AURORA_ei_8446_O2_Schulman.dat")
EMISSION_7774 = os.path.join(RAW, "AURORA_ei_7774_O2_Erdman.dat")

# the emission files give the cross section in units of 1e-18 cm^2
EMISSION_UNIT = 1e-22  # m^2

A0 = tables.A0
O2_POLARIZABILITY = 10.66 * A0**3  # polarizability volume of O2 [m^3]


def lxcat_processes(path, target="O2"):
    """{process line: Curve} of every block of the target in an LXCat export."""
    lines = open(path, encoding="latin-1").read().splitlines()
    found = {}
    i = 0
    while i < len(lines):
        if lines[i].startswith("SPECIES: e / " + target) and lines[i].split("/")[1].strip() == target:
            process = None
            j = i
            while not lines[j].startswith("-----"):
                if lines[j].startswith("PROCESS:"):
                    process = lines[j][len("PROCESS:"):].strip()
                j += 1
            j += 1
            points = []
            while not lines[j].startswith("-----"):
                e, s = lines[j].split()
                points.append((float(e), float(s)))
                j += 1
            found[process] = tables.Curve(points)
            i = j
        i += 1
    return found


def emission_curve(path, threshold):
    """An emission cross section, zero at its threshold and below."""
    points = []
    for line in open(path, encoding="latin-1"):
        line = line.strip()
        if not line or line.startswith("%"):
            continue
        e, s = line.split()
        points.append((float(e), float(s) * EMISSION_UNIT))
    return tables.Curve([(0.0, 0.0), (threshold, 0.0)] + points)


def process(procs, name):
    return procs["E + O2 -> E + O2(%s), Excitation" % name]


def channels(procs):
    """The eleven excitation channels in the program's order: (file name, loss eV, rows).

    The vibrational levels v3 (0.57 eV) and v4 (0.75 eV) have no slot of their own; they are
    folded into the v2 slot, the nearest vibrational channel, so that the total inelastic cross
    section (and with it the momentum transfer derived from the effective cross section) stays
    that of the whole set.
    """
    v1 = [process(procs, "v1"), process(procs, "v1res")]
    v2 = [process(procs, n) for n in ("v2", "v2res", "v3", "v4")]
    single = lambda name: process(procs, name).closed()
    return [
        ("eO2_v1_PIC.txt", 0.19, tables.curve_sum(v1)),
        ("eO2_dis_PD_PIC.txt", 8.4, single("8.4eV")),
        ("eO2_v2_PIC.txt", 0.38, tables.curve_sum(v2)),
        ("eO2_dis_PP_PIC.txt", 6.0, single("6.0eV")),
        ("eO2_dis_DD_PIC.txt", 9.97, single("9.97eV")),
        ("eO2_csigm_PIC.txt", 4.5, single("4.5eV")),
        ("eO2_sing_PIC.txt", 0.977, single("a1")),
        ("eO2_dis_3p3P_PIC.txt", 14.7, emission_curve(EMISSION_8446, 15.9).closed()),
        ("eO2_bsigm_PIC.txt", 1.627, single("b1")),
        ("eO2_rot_PIC.txt", 0.02, single("rot")),
        ("eO2_dis_3p5P_PIC.txt", 16.1, emission_curve(EMISSION_7774, 15.9).closed()),
    ]


def inelastic(procs):
    """Every inelastic process of the Phelps set: excitations, ionization, two-body attachment.
    (The three-body attachment of the set is normalised to the gas density, not a cross section.)"""
    names = [p for p in procs if p.endswith("Excitation") or p.endswith("Ionization")]
    names.append("E + O2 -> O-+O, Attachment")
    return [procs[n] for n in names]


def momentum_transfer(procs):
    """Elastic momentum transfer: the effective cross section minus every inelastic process."""
    effective = procs["E + O2 -> E + O2, Effective"]
    others = inelastic(procs)
    grid = tables.union([effective] + others)
    grid = [e for e in grid if e <= effective.e[-1]]
    rows = []
    for e in grid:
        s = effective(e) - sum(c(e) for c in others)
        rows.append((e, max(s, 0.0)))
    return rows


def o2_cx(energy):
    """O2+ + O2 resonant charge exchange [m^2] at the centre-of-mass energy [eV]."""
    root = 5.6583e-10 - 3.2484e-11 * math.log(energy)
    fit = root * root if root > 0 else 0.0
    return max(fit, 0.5 * tables.langevin(energy, O2_POLARIZABILITY))


def build():
    """{file name: rows} of every oxygen table."""
    procs = lxcat_processes(LXCAT)
    out = {name: rows for name, _, rows in channels(procs)}
    out["eO2_mt_PIC.txt"] = momentum_transfer(procs)
    out["eO2_i_PIC.txt"] = procs["E + O2 -> E + E + O2+, Ionization"].closed()
    grid = tables.log_grid(tables.ION_EMIN, tables.ION_EMAX, tables.PER_DECADE)
    out["O2_O2+_CX_new.txt"] = [(e, o2_cx(e)) for e in grid]
    out["zero.txt"] = [(0.0, 0.0), (tables.ION_EMAX, 0.0)]
    return out
