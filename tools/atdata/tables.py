"""Energy grids, piecewise-linear curves and the table file the program reads.

A table file holds, on its first line, the index J of its last row, then J + 1 rows
"energy_eV cross_section_m2" with strictly increasing energies.
"""

import bisect
import math

EV = 1.602176634e-19  # J
COULOMB = 8.9875517923e9 * EV * EV  # e^2/(4 pi eps0) [J m]
A0 = 5.29177210903e-11  # Bohr radius [m]

# Ion-neutral tables: centre-of-mass energies on a log grid from 1e-4 to 4000 eV with 50 points a
# decade, which serves the program's fine (1e-4 eV), middle (0.1 eV) and coarse (1 eV) tables.
ION_EMIN = 1e-4
ION_EMAX = 4000.0
PER_DECADE = 50


def log_grid(emin, emax, per_decade):
    """Energies emin·10^(k/per_decade) up to emax, emax itself the last point."""
    n = int(math.floor(per_decade * math.log10(emax / emin) + 1e-9))
    grid = [emin * 10 ** (k / per_decade) for k in range(n + 1)]
    if grid[-1] < emax * (1 - 1e-12):
        grid.append(emax)
    else:
        grid[-1] = emax
    return grid


def format_table(rows):
    """The file text of rows [(energy, sigma)]; energies must increase strictly once printed."""
    lines = ["%d" % (len(rows) - 1)]
    last = None
    for e, s in rows:
        text_e = "%.6e" % e
        if last is not None and not float(text_e) > last:
            raise ValueError("energies do not increase at %s eV" % text_e)
        last = float(text_e)
        if not (s >= 0 and math.isfinite(s)):
            raise ValueError("cross section %r at %s eV" % (s, text_e))
        lines.append("%s %.6e" % (text_e, s))
    return "\n".join(lines) + "\n"


class Curve:
    """A piecewise-linear cross section, zero outside its tabulated range."""

    def __init__(self, points):
        self.e = [p[0] for p in points]
        self.s = [p[1] for p in points]

    def __call__(self, energy):
        e, s = self.e, self.s
        if energy < e[0] or energy > e[-1]:
            return 0.0
        m = bisect.bisect_left(e, energy)
        if e[m] == energy:
            return s[m]
        return (s[m - 1] * (e[m] - energy) + s[m] * (energy - e[m - 1])) / (e[m] - e[m - 1])

    def closed(self):
        """The rows of the curve, with a zero row just above the last energy when the last value
        is not zero: the program continues a table's last value to every higher energy."""
        rows = list(zip(self.e, self.s))
        if rows[-1][1] != 0:
            rows.append((rows[-1][0] * 1.0001, 0.0))
        return rows


def union(curves):
    """Every energy at which one of the curves has a row (and the zero rows that close them)."""
    grid = set()
    for c in curves:
        grid.update(e for e, _ in c.closed())
    return sorted(grid)


def curve_sum(curves):
    """Rows of the sum of the curves on the union of their grids."""
    return [(e, sum(c(e) for c in curves)) for e in union(curves)]


def langevin(energy, polarizability):
    """Langevin capture cross section [m^2] of an ion on a neutral of the given polarizability
    volume [m^3] at the centre-of-mass energy [eV]."""
    return math.pi * math.sqrt(2 * polarizability * COULOMB / (energy * EV))
