"""`tesmo1-scan gather`: results.csv (one row per point: the varied fields and the gathered
quantities, units in the header) and one PNG per quantity against each varied field, in the
scan's directory. A point that has not finished gives an empty row after its values."""

import csv
import math
import os

from ..datafile import DataFileError
from ..units import field_unit
from .quantities import evaluate


def header(scan):
    return (["point"] + [f"{n} [{field_unit(n)}]" for n in scan.vary]
            + [f"{q.name} [{q.unit}]" for q in scan.quantities])


def gather(scan, names, echo=print):
    """Writes results.csv and the figures; returns the rows (point name, values, results)."""
    top = scan.directory
    rows = []
    for name, values, deck in zip(names, scan.points, scan.decks):
        d = os.path.join(top, name)
        result = None
        if os.path.isfile(os.path.join(d, "finished")):
            try:
                result = evaluate(os.path.join(d, scan.deck_name), deck, scan.quantities,
                                  scan.average)
            except DataFileError as e:
                echo(f"{name}: {e}")
        else:
            echo(f"{name}: not finished, its row holds only the varied values")
        rows.append((name, values, result))
    path = os.path.join(top, "results.csv")
    with open(path + ".tmp", "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(header(scan))
        for name, values, result in rows:
            w.writerow([name] + [values[n] for n in scan.vary] +
                       ([_fmt(result[q.name]) for q in scan.quantities] if result else
                        [""] * len(scan.quantities)))
    os.replace(path + ".tmp", path)
    figures = draw(scan, rows)
    echo(f"{path}: {sum(r[2] is not None for r in rows)} of {len(rows)} points; "
         f"{len(figures)} figures")
    return rows


def _fmt(v):
    """Eight digits: the files hold at most seven (single precision, %e)."""
    return "" if math.isnan(v) else f"{v:.8g}"


def figure_name(quantity, field):
    safe = "".join(c if c.isalnum() or c in "._-" else "_" for c in f"{quantity}-vs-{field}")
    return safe + ".png"


def draw(scan, rows):
    """One figure per quantity and varied field; the points that share the other fields'
    values form one line."""
    import matplotlib
    matplotlib.use("Agg")
    from matplotlib.figure import Figure

    done = [(v, r) for _, v, r in rows if r is not None]
    written = []
    numeric = [f for f in scan.vary if all(isinstance(v[f], (int, float)) for v, _ in done)]
    for q in scan.quantities:
        for f in numeric:
            others = [o for o in scan.vary if o != f and scan.combine == "product"]
            lines = {}
            for v, r in done:
                key = tuple(v[o] for o in others)
                lines.setdefault(key, []).append((v[f], r[q.name]))
            fig = Figure(figsize=(6, 4.2), layout="constrained")
            ax = fig.add_subplot()
            for key, pts in lines.items():
                pts.sort()
                label = ", ".join(f"{o} = {k:g}" if isinstance(k, (int, float)) else
                                  f"{o} = {k}" for o, k in zip(others, key)) or None
                ax.plot([p[0] for p in pts], [p[1] for p in pts], "o-", label=label)
            ax.set_xlabel(f"{f} [{field_unit(f)}]")
            ax.set_ylabel(f"{q.name} [{q.unit}]")
            lo, hi = scan.average
            ax.set_title(f"{q.name}, mean over {lo:g} to {hi:g} of the run", fontsize=10)
            if len(lines) > 1:
                ax.legend(fontsize=8)
            ax.grid(alpha=0.3)
            path = os.path.join(scan.directory, figure_name(q.name, f))
            fig.savefig(path, dpi=100)
            written.append(path)
    return written
