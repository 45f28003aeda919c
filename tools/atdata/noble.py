"""Helium and argon table sets (atdata/helium/, atdata/argon/) from the WarpX MCC data.

The raw tables (raw/warpx/He, raw/warpx/Ar, xz-compressed copies of ECP-WarpX/warpx-data,
folder MCC_cross_sections, licence CDLA-Permissive-2.0) are 0.01 eV samplings of smooth curves,
75000 rows each. The shipped tables keep the rows that linear interpolation needs to reproduce
every raw row within THIN_RTOL of its value (plus THIN_ATOL of the table's largest value, for the
rows just above a threshold): a few hundred rows instead of 75000.

Energy frames: the electron tables are indexed by the electron energy; the ion tables by the
centre-of-mass energy of the ion and its atom (checked in check.py: He+ on He equals the
Langevin capture cross section at that energy below 0.01 eV, Ar+ on Ar equals Phelps's 1994
fit of the isotropic part evaluated at the laboratory energy 2E).
"""

import lzma
import os

import tables

HERE = os.path.dirname(os.path.abspath(__file__))
RAW = os.path.join(HERE, "raw", "warpx")
THIN_RTOL = 1e-3
THIN_ATOL = 1e-5

# set name -> (raw folder, atom mass [u], description, [(set line, its number, raw file, table)])
SETS = {
    "helium": ("He", 4.002602,
               "Helium: electron processes of S. F. Biagi's MAGBOLTZ 7.1 (2004), He+ on He of the\n"
               "# Phelps database, as assembled for the capacitive-discharge benchmark of Turner et\n"
               "# al., Phys. Plasmas 20, 013507 (2013).",
               [("elastic", None, "electron_scattering", "elastic.txt"),
                ("excitation", "19.82", "excitation_1", "excitation_triplet.txt"),
                ("excitation", "20.61", "excitation_2", "excitation_singlet.txt"),
                ("ionization", "24.59", "ionization", "ionization.txt"),
                ("ion_elastic", "cm", "ion_scattering", "ion_elastic.txt"),
                ("ion_backscatter", "cm", "ion_back_scatter", "ion_backscatter.txt")]),
    "argon": ("Ar", 39.948,
              "Argon: elastic of Zatsarinny & Bartschat (2004), lumped excitation of Yamabe,\n"
              "# Buckman & Phelps (1983, revised 1997), ionization of MAGBOLTZ 8.97 (2011), Ar+ on Ar\n"
              "# of Phelps, J. Appl. Phys. 76, 747 (1994) and the Phelps database.",
              [("elastic", None, "electron_scattering", "elastic.txt"),
               ("excitation", "11.5", "excitation_1", "excitation.txt"),
               ("ionization", "15.76", "ionization", "ionization.txt"),
               ("ion_elastic", "cm", "ion_scattering", "ion_elastic.txt"),
               ("ion_backscatter", "cm", "ion_back_scatter", "ion_backscatter.txt")]),
}


def raw_rows(folder, name):
    """Rows (energy, cross section) of a raw two-column table."""
    with lzma.open(os.path.join(RAW, folder, name + ".dat.xz"), "rt") as f:
        return [tuple(float(x) for x in line.split()) for line in f if line.strip()]


def thin(rows, rtol=THIN_RTOL, atol=THIN_ATOL):
    """The fewest rows (greedily) whose linear interpolation stays within the tolerance of every
    row: from each kept row the window of slopes that pass every later row within its band
    narrows until the next row falls outside it."""
    top = max(s for _, s in rows)
    tol = [rtol * abs(s) + atol * top for _, s in rows]
    keep = [0]
    i = 0
    lo, hi = float("-inf"), float("inf")
    j = 1
    while j < len(rows):
        e0, s0 = rows[i]
        e, s = rows[j]
        slope = (s - s0) / (e - e0)
        if lo <= slope <= hi:
            lo = max(lo, (s - tol[j] - s0) / (e - e0))
            hi = min(hi, (s + tol[j] - s0) / (e - e0))
            j += 1
            continue
        i = j - 1
        keep.append(i)
        lo, hi = float("-inf"), float("inf")
    if keep[-1] != len(rows) - 1:
        keep.append(len(rows) - 1)
    return [rows[k] for k in keep]


def set_text(name):
    _, mass, about, lines = SETS[name]
    out = ["# " + about, "# Tables thinned from the raw data; see atdata/README.md.",
           "mass %g" % mass]
    for key, value, _, table in lines:
        out.append(" ".join(w for w in (key, value, table) if w))
    return "\n".join(out) + "\n"


def build():
    """{file name under atdata/: text} of both sets."""
    out = {}
    for name, (folder, _, _, lines) in SETS.items():
        for _, _, raw, table in lines:
            out[name + "/" + table] = tables.format_table(thin(raw_rows(folder, raw)))
        out[name + "/set.gas"] = set_text(name)
        with open(os.path.join(RAW, "LICENSE.txt")) as lic, open(os.path.join(RAW, "LEGAL.txt")) as leg:
            out[name + "/LICENSE.txt"] = lic.read() + "\n" + leg.read()
    return out
