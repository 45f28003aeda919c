"""Effective (multi-step) ionization rate coefficient of atomic hydrogen, the table efi_rc.txt.

AMJUEL H.4 reaction 2.1.5 (D. Reiter, EIRENE AMJUEL database; collisional-radiative data of
K. Sawada and T. Fujimoto): ln(<sigma v>/cm^3 s^-1) = sum_ij a_ij (ln Te/eV)^i (ln(ne/1e14 m^-3))^j,
valid for ne 1e14-1e22 m^-3 and Te >= 0.1 eV.

The program's file: a line "rows cols emin", the cols column densities [m^-3], then the rate
coefficients [m^3/s] row by row. Row i < i0 = (int)(10 emin + 1) stands for Te = 0.1 i eV, row
i >= i0 for Te = i - i0 + emin + 1 eV; the temperatures themselves are not in the file.
"""

import json
import math
import os

RAW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "raw")
AMJUEL = os.path.join(RAW, "AMJUEL_H.4_2.1.5_hermes3.json")

EMIN = 10  # rows 0.1 eV apart up to 10 eV, then 1 eV apart
TMAX = 1000  # eV, the last row
DENSITIES = [10 ** (14 + k / 2) for k in range(17)]  # 1e14 .. 1e22 m^-3, half a decade apart


def coefficients():
    """a[i][j]: i the power of ln Te, j the power of ln(ne/1e14 m^-3)."""
    return json.load(open(AMJUEL))["coeffs"]


def rate(a, te, ne):
    """Effective ionization rate coefficient [m^3/s] at Te [eV] and ne [m^-3]."""
    lt, ln = math.log(te), math.log(ne / 1e14)
    s = sum(a[i][j] * lt**i * ln**j for i in range(9) for j in range(9))
    return 1e-6 * math.exp(s)


def temperatures():
    i0 = int(10 * EMIN + 1)
    fine = [0.1 * i for i in range(i0)]
    coarse = [float(t) for t in range(EMIN + 1, TMAX + 1)]
    return fine + coarse


def text():
    a = coefficients()
    temps = temperatures()
    lines = ["%d %d %d" % (len(temps), len(DENSITIES), EMIN)]
    lines.append(" ".join("%.4e" % n for n in DENSITIES))
    for te in temps:
        # row 0 (0 eV) lies outside the fit; the program never uses it (no ionization there)
        values = [0.0 if te < 0.05 else rate(a, te, n) for n in DENSITIES]
        lines.append(" ".join("%.6e" % v for v in values))
    return "\n".join(lines) + "\n"
