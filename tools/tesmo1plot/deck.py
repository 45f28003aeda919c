"""The first group of a deck (species, cells, real particles per super-particle, time step, gap,
area, permittivity, magnetic field, angle), which gives the figures their axes in metres and
seconds. As the program reads it, the group is the first nine numbers that follow one another
with only white space between them; words before it are skipped."""

import math
from dataclasses import dataclass


class DeckError(Exception):
    pass


@dataclass
class Deck:
    path: str
    nsp: int  # species blocks, twins not counted
    nc: int
    dt: float  # [s]
    length: float  # [m]
    bmag: float  # [T]


def _number(word):
    try:
        return float(word)
    except ValueError:
        return None


def read_deck(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            words = f.read().split()
    except OSError as e:
        raise DeckError(f"{path}: {e.strerror}") from None
    values = [_number(w) for w in words]
    for start in range(len(words) - 8):
        group = values[start:start + 9]
        if all(v is not None for v in group):
            break
    else:
        raise DeckError(f"{path}: no group of nine numbers, so not a deck")
    nsp, nc, _, dt, length, _, _, bmag, _ = group
    if not all(math.isfinite(v) for v in group):
        raise DeckError(f"{path}: the first group holds a number that is not finite")
    if nsp != int(nsp) or nc != int(nc) or nsp < 1 or nc < 1 or dt <= 0 or length <= 0:
        raise DeckError(f"{path}: the first group is not species, cells, ..., time step, gap")
    return Deck(path=path, nsp=int(nsp), nc=int(nc), dt=dt, length=length, bmag=bmag)
