"""Command line of tesmo1-plot."""

import argparse
import multiprocessing
import os
import sys

from tesmo1py.datafile import DataFileError
from tesmo1py.deck import DeckError, read_deck
from tesmo1py.runfiles import load, resolve

from .figures import Scales, figure_list

KINDS = ("profiles", "histories", "distributions", "fft", "movie")


def resolution(text):
    try:
        dpi = int(text)
    except ValueError:
        dpi = 0
    if not 10 <= dpi <= 1000:
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number from 10 to 1000")
    return dpi


def parse_args(argv):
    p = argparse.ArgumentParser(
        prog="tesmo1-plot",
        description="Draws PNG figures of the data files and the movie file of a run. Each name "
        "is a data file (B.dat, B-NNNNNN-all.dat), a block file (its sibling blocks are read "
        "with it), a movie file (B.movie.txt), or the deck B of a run, which stands for its "
        "latest data file and its movie.")
    p.add_argument("names", nargs="+", metavar="NAME")
    p.add_argument("--list", action="store_true",
                   help="name what each file holds and its figures; draw nothing")
    p.add_argument("--only", metavar="FIGURES",
                   help="comma-separated figure names (profiles-sp00, fft, ...) or kinds ("
                   + ", ".join(KINDS) + ")")
    p.add_argument("--outdir", "-o", metavar="DIR",
                   help="directory of the PNG files (default: beside each data file)")
    p.add_argument("--deck", metavar="DECK",
                   help="the run's deck, for axes in metres and seconds (default: the data "
                   "file's name without its ending, when that file exists)")
    p.add_argument("--dpi", type=resolution, default=100, help="resolution of the PNG files")
    return p.parse_args(argv)


def scales_of(source, deck_arg):
    """The run's scales from its deck, when the deck is there and fits the file."""
    path = deck_arg or source.run
    if not deck_arg and not os.path.isfile(path):
        return Scales(), None
    try:
        deck = read_deck(path, first_group_only=True)
    except DeckError as e:
        if deck_arg:
            raise
        warn(f"{e}; the axes are in nodes and steps")
        return Scales(), None
    return Scales(length=deck.length, nc=deck.nc, dt=deck.dt, magnetised=deck.bmag > 0,
                  primaries=deck.nsp), deck


def check_fit(data, deck, scales):
    """A deck of another run would put wrong units on the axes: it is left out then."""
    nodes = len(data.frames[0]) if hasattr(data, "frames") else (
        len(data.profiles.nodes) if data.profiles else None)
    if (nodes is not None and nodes != deck.nc + 1) or data.nsp != 2 * deck.nsp:
        warn(f"{deck.path} does not fit {data.name} ({deck.nc + 1} nodes and {2 * deck.nsp} "
             "species there); the axes are in nodes and steps")
        return Scales()
    return scales


def wanted(name, pick):
    """A figure is picked by its name or by its kind (profiles picks profiles-sp00, ...)."""
    return name == pick or name.startswith(pick + "-")


def describe(source, data):
    lines = [f"{', '.join(source.files)}:"]
    if hasattr(data, "frames"):
        lines.append(f"  movie: {len(data.frames)} frames of {data.frames.shape[1]} nodes, "
                     f"{data.nsp} species")
        return lines
    lines.append(f"  {'full diagnostics' if data.kind == 'full' else 'fast run'}, "
                 f"{data.nsp} species")
    if data.profiles:
        p = data.profiles
        lines.append(f"  profiles at step {p.step}: {len(p.nodes)} nodes, columns "
                     + " ".join(p.species[0]) + (", potential and field"
                                                 if p.potential is not None else ""))
    if data.histories:
        h = data.histories
        extra = (["probe potentials"] if h.probes else []) + (
            ["field energy"] if h.field_energy is not None else []) + (
            [f"excitations of {len(h.halpha)} gas(es)"] if h.halpha else [])
        lines.append(f"  histories: {h.samples} samples, one every {h.spacing()} steps, columns "
                     + " ".join(h.species[0]) + ("; " + ", ".join(extra) if extra else ""))
    for isp, d in sorted(data.distributions.items()):
        windows = max(len(d.energy_windows), len(d.velocity_windows))
        lines.append(f"  distributions of species {isp}: "
                     f"{0 if d.energy is None else len(d.energy)} energy bins, "
                     f"{windows} window(s)")
    if data.spectra:
        s = data.spectra
        lines.append(f"  spectra: {len(s.frequency)} frequencies up to {s.frequency[-1]:.4g} Hz")
    return lines


def warn(message):
    print(f"tesmo1-plot: {message}", file=sys.stderr)


def draw(source, figures, args, matched):
    outdir = args.outdir or os.path.dirname(source.stem)
    jobs = []
    for name, make in figures:
        hits = [o for o in matched if wanted(name, o)]
        if matched and not hits:
            continue
        for o in hits:
            matched[o] = True
        jobs.append((os.path.join(outdir, f"{os.path.basename(source.stem)}-{name}.png"), make,
                     args.dpi))
    render(jobs)


_JOBS = []  # the figures of one render, which a forked worker draws by their index


def render_one(k):
    path, make, dpi = _JOBS[k]
    try:
        make().savefig(path, dpi=dpi)
    except OSError as e:
        return f"cannot be written: {e.strerror}"
    return None


def render(jobs):
    """Draws the figures, on every core when there are several (most of the time goes into
    matplotlib's layout of each figure), and names each file written."""
    global _JOBS
    _JOBS = jobs
    workers = min(len(jobs), os.cpu_count() or 1, 4)
    if workers > 1:
        with multiprocessing.get_context("fork").Pool(workers) as pool:
            errors = pool.map(render_one, range(len(jobs)), chunksize=1)
    else:
        errors = [render_one(k) for k in range(len(jobs))]
    for (path, _, _), error in zip(jobs, errors):
        if error:
            raise DataFileError(path, error)
        print(path)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    only = [o.strip() for o in args.only.split(",") if o.strip()] if args.only else []
    matched = {o: False for o in only}
    failed = False
    if args.outdir:
        try:
            os.makedirs(args.outdir, exist_ok=True)
        except OSError as e:
            warn(f"{args.outdir}: cannot be made a directory: {e.strerror}")
            return 1
    for name in args.names:
        try:
            for source in resolve(name):
                scales, deck = scales_of(source, args.deck)
                data = load(source, deck)
                if deck:
                    scales = check_fit(data, deck, scales)
                figures = figure_list(data, scales)
                if args.list:
                    print("\n".join(describe(source, data)))
                    print("  figures: " + " ".join(n for n, _ in figures))
                    for o in matched:
                        matched[o] |= any(wanted(n, o) for n, _ in figures)
                else:
                    if getattr(data, "dropped", 0):
                        warn(f"{source.files[0]}: the last frame is incomplete "
                             f"({data.dropped} lines); it is left out")
                    draw(source, figures, args, matched)
        except (DataFileError, DeckError) as e:
            warn(str(e))
            failed = True
        except BrokenPipeError:
            # the reader of the output went away (| head): stop without a word
            os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
            return 1
        except OSError as e:
            warn(f"{e.filename}: {e.strerror}" if e.filename else str(e))
            failed = True
    for o, hit in matched.items():
        if not hit:
            warn(f"--only {o}: no such figure here (--list names them)")
            failed = True
    return 1 if failed else 0
