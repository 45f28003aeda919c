"""Which files a name on the command line stands for. A data file or movie file is read as
given; a block file brings the other block files of the same output; any other name is taken
as the deck B of a run and stands for its latest data file (B-NNNNNN-all.dat with the highest
number, else B.dat) and its movie B.movie.txt."""

import glob
import os
import re
from dataclasses import dataclass

from .datafile import DataFileError, read_dataset, split_blocks
from .movie import read_movie

NUMBERED = re.compile(r"(.*)-(\d{6})-all\.dat\Z")
BLOCK = re.compile(r"(.*)-(\d{6})-block(1|2|4|3-sp(\d{2})([ab]))\.dat\Z")
MOVIE = re.compile(r"(.*)\.movie\.txt\Z")


@dataclass
class Source:
    kind: str  # data or movie
    stem: str  # the figures are named stem-<figure>.png
    run: str  # the deck of the run, B
    files: list


def block_order(path):
    """Blocks in the order of the combined file: 1, 2, 3 of each species (a, b), 4."""
    m = BLOCK.match(path)
    part = m[3]
    if part.startswith("3"):
        return (3, int(m[4]), m[5])
    return (int(part), 0, "")


def resolve(arg):
    m = MOVIE.match(arg)
    if m:
        return [Source("movie", m[1], m[1], [arg])]
    m = BLOCK.match(arg)
    if m:
        stem = f"{m[1]}-{m[2]}"
        siblings = [p for p in glob.glob(glob.escape(stem) + "-block*.dat") if BLOCK.match(p)]
        files = sorted(set(siblings) | {arg}, key=block_order)
        return [Source("data", stem, m[1], files)]
    m = NUMBERED.match(arg)
    if m:
        return [Source("data", f"{m[1]}-{m[2]}", m[1], [arg])]
    if arg.endswith(".dat"):
        return [Source("data", arg[:-4], arg[:-4], [arg])]
    return resolve_run(arg)


def resolve_run(run):
    numbered = sorted(p for p in glob.glob(glob.escape(run) + "-[0-9]*-all.dat")
                      if NUMBERED.match(p) and NUMBERED.match(p)[1] == run)
    sources = []
    if numbered:
        sources += resolve(numbered[-1])
    elif os.path.exists(run + ".dat"):
        sources += resolve(run + ".dat")
    if os.path.exists(run + ".movie.txt"):
        sources += resolve(run + ".movie.txt")
    if not sources:
        raise DataFileError(run, "no data file or movie of this run (looked for "
                            f"{run}-NNNNNN-all.dat, {run}.dat and {run}.movie.txt)")
    return sources


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")
    except OSError as e:
        raise DataFileError(path, f"cannot be read: {e.strerror}") from None


def load(source, deck=None):
    """The DataSet or Movie of a source."""
    if source.kind == "movie":
        return read_movie(source.files[0], read_text(source.files[0]))
    blocks = []
    for path in source.files:
        m = BLOCK.match(path)
        hint = int(m[4]) if m and m[4] else None
        blocks += split_blocks(path, read_text(path), hint)
    return read_dataset(source.stem, blocks, deck)
