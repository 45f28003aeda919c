"""Collisions with atomic hydrogen and its isotopes.

Electron excitation of H(1s): the sum of 1s -> n, n = 2..30, of Janev, Reiter & Samm, "Collision
processes in low-temperature hydrogen plasmas", Forschungszentrum Juelich report Jul-4105 (2003),
eqs 4-7 (n = 2..5 fitted, n >= 6 the Johnson-type formula).
Electron elastic scattering on H(1s): the s-wave effective-range form with the scattering lengths of
Schwartz, Phys. Rev. 124, 1468 (1961), joined to the first Born approximation.
Ion-neutral pairs: resonant charge exchange of Janev 2003 eq. 44 and the elastic momentum transfer
fit of Schultz, Ovchinnikov & Passovets (Janev (ed.), "Atomic and Molecular Processes in Fusion
Edge Plasmas", Plenum 1995, p. 298), carried to every isotope pair at equal relative velocity.
"""

import math

import tables

CM2 = 1e-4  # m^2 per cm^2
RYDBERG = 13.6057  # eV
A0 = tables.A0
H_POLARIZABILITY = 4.5 * A0**3  # polarizability volume of H(1s) [m^3]

# reduced masses of the isotope pairs [u] (H 1.007825, D 2.014102, T 3.016049 u)
MASS = {"H": 1.007825, "D": 2.014102, "T": 3.016049}
PAIRS = ["HH", "DD", "TT", "HD", "HT", "DT"]


def reduced_mass(pair):
    a, b = MASS[pair[0]], MASS[pair[1]]
    return a * b / (a + b)


# ---------------------------------------------------------------- electron excitation


def excitation_1s2(E):
    """1s -> 2 [cm^2]."""
    if E <= 10.2:
        return 0.0
    if E <= 11.56:
        return 1e-16 * (0.255 + 0.1865 * (E - 10.2))
    if E <= 12.23:
        return 0.5025e-16
    X = E / 10.2
    return 5.984e-16 / E * (1.4182 - 20.877 / X + 49.735 / X**2 - 46.249 / X**3
                            + 17.442 / X**4 + 4.4979 * math.log(X))


# 1s -> 3, 4, 5: threshold [eV], alpha, A0..A3
LOW_LEVELS = {
    3: (12.09, 0.38277, (0.75448, 0.42956, -0.58288, 1.0693)),
    4: (12.75, 0.41844, (0.24300, 0.24846, 0.19701, 0.0)),
    5: (13.06, 0.45929, (0.11508, 0.13092, 0.23581, 0.0)),
}


def excitation_1s_low(n, E):
    """1s -> 3, 4, 5 [cm^2]."""
    threshold, alpha, (a0, a1, a2, a3) = LOW_LEVELS[n]
    if E <= threshold:
        return 0.0
    X = E / threshold
    return 5.984e-16 / E * (1 - 1 / X) ** alpha * (a0 * math.log(X) + a1 + a2 / X + a3 / X**2)


def excitation_1s_johnson(n, E, r=0.45):
    """1s -> n, n >= 6 [cm^2]: Johnson's formula with the oscillator strength of the 1s -> n
    line and the cut-off factor (1 - exp(-r x y))."""
    x = 1 - 1 / n**2
    dE = 13.6 * x
    y = E / dE
    if y <= 1:
        return 0.0
    g = 1.1330 - 0.4059 / x + 0.07014 / x**2  # Gaunt factor of the Lyman lines
    f = 32 / (3 * math.sqrt(3) * math.pi) / n**3 / x**3 * g
    A = 2 / x * f
    B = 4 / n**3 * (1 / x**2 + 4 / (3 * x**3) - 0.603 / x**4)
    return (1.76e-16 / (x * y) * (1 - math.exp(-r * x * y))
            * (A * (math.log(y) + 1 / (2 * y)) + (B - A * math.log(2 / x)) * (1 - 1 / y)))


def excitation_1s(n, E):
    if n == 2:
        return excitation_1s2(E)
    if n <= 5:
        return excitation_1s_low(n, E)
    return excitation_1s_johnson(n, E)


def excitation_total(E):
    """Sum over 1s -> n, n = 2..30 [m^2]."""
    return CM2 * sum(excitation_1s(n, E) for n in range(2, 31))


def ehex_rows():
    """Zero up to the 1s -> 2 threshold, then a log grid of 60 points a decade to 4000 eV with the
    breaks of the fits added."""
    grid = set(tables.log_grid(10.2, 4000.0, 60))
    grid.update([11.56, 12.23] + [LOW_LEVELS[n][0] for n in LOW_LEVELS])
    grid.update(13.6 * (1 - 1 / n**2) for n in range(6, 31))
    rows = [(0.0, 0.0)] + [(e, excitation_total(e)) for e in sorted(grid)]
    return rows


# ---------------------------------------------------------------- electron elastic

SINGLET = 5.965  # scattering lengths [a0]
TRIPLET = 1.769


def elastic_swave(E):
    """Effective-range s-wave elastic cross section [m^2], spin weights 1/4 and 3/4."""
    k2 = E / RYDBERG
    return math.pi * A0**2 * (SINGLET**2 / (1 + k2 * SINGLET**2) + 3 * TRIPLET**2 / (1 + k2 * TRIPLET**2))


def elastic_born(E):
    """First Born approximation of elastic e + H(1s) [m^2]."""
    k2 = E / RYDBERG
    return math.pi * A0**2 * (7 * k2**2 + 18 * k2 + 12) / (3 * (1 + k2) ** 3)


def elastic(E):
    """The s-wave form below 100 eV, the Born value above 300 eV, a log-log blend between."""
    if E <= 100:
        return elastic_swave(E)
    if E >= 300:
        return elastic_born(E)
    w = math.log(E / 100) / math.log(3)
    return math.exp((1 - w) * math.log(elastic_swave(E)) + w * math.log(elastic_born(E)))


def ehel_rows():
    return [(0.0, elastic_swave(0.0))] + [(e, elastic(e)) for e in tables.log_grid(1e-3, 4000.0, 50)]


# ---------------------------------------------------------------- ion-neutral pairs


def cx_h(e_per_u):
    """H+ + H(1s) resonant charge exchange [m^2] at the energy per atomic mass unit [eV/u]."""
    E = e_per_u / 1000  # keV/u
    return CM2 * 1e-16 * 3.2345 * math.log(235.88 / E + 2.3713) / (
        1 + 0.038371 * E + 3.8068e-6 * E**3.5 + 1.1832e-10 * E**5.4)


ELASTIC_LOW = (-32.33966, -0.1126918, 5.287706e-3, -2.445017e-3, -1.044156e-3, 8.419691e-5,
               3.824773e-5)
ELASTIC_HIGH = (-32.31141, -0.1386002)


def elastic_h(e_per_u):
    """H+ + H elastic momentum transfer [m^2] at the energy per atomic mass unit [eV/u]; below
    the fit's 0.001 eV/u it goes on as E^(-1/2)."""
    if e_per_u < 0.001:
        return elastic_h(0.001) * math.sqrt(0.001 / e_per_u)
    coeff = ELASTIC_LOW if e_per_u <= 10 else ELASTIC_HIGH
    L = math.log(e_per_u)
    return CM2 * math.exp(sum(a * L**k for k, a in enumerate(coeff)))


def pair_cx(pair, e_cm):
    """Charge exchange of a pair at the centre-of-mass energy [eV]: the H fit at the same relative
    velocity, held at least at half the Langevin cross section at thermal energies."""
    return max(cx_h(e_cm / reduced_mass(pair)), 0.5 * tables.langevin(e_cm, H_POLARIZABILITY))


def pair_elastic(pair, e_cm):
    return elastic_h(e_cm / reduced_mass(pair))


def build():
    """{file name: rows} of every hydrogen table."""
    out = {"eHex.txt": ehex_rows(), "eHel.txt": ehel_rows()}
    grid = tables.log_grid(tables.ION_EMIN, tables.ION_EMAX, tables.PER_DECADE)
    for pair in PAIRS:
        out[pair + "cx.txt"] = [(e, pair_cx(pair, e)) for e in grid]
        out[pair + "el.txt"] = [(e, pair_elastic(pair, e)) for e in grid]
    return out
