"""Reader of the dumps: the binary form (big-endian, version "1.12", positions as fractions of
the gap, velocities in m/s) and the text form (one value a line, in the run units: positions in
cells, velocities in cells per step). With the run's deck both give positions in metres and
velocities in m/s; `Dump.units` names the unit of every array."""

import struct
from dataclasses import dataclass, field

import numpy as np

VERSION = b"1.12"


class DumpError(Exception):
    pass


@dataclass
class Dump:
    path: str
    binary: bool
    t: float  # [s] (binary; text dumps hold the time in seconds too)
    sigma: float  # wall charge as dumped
    extq: tuple  # circuit charges now and one, two, three steps before
    jwall: np.ndarray  # per species
    x: list  # per species, positions
    vx: list  # per species, velocities
    vy: list
    vz: list
    phi: np.ndarray  # [V] at nodes 0 .. nc-1 (node nc is the grounded right wall)
    units: dict = field(default_factory=dict)

    @property
    def nsp(self):
        return len(self.x)

    @property
    def np(self):
        return [len(a) for a in self.x]


def read_dump(path, deck=None):
    """The dump in file `path`; `deck` (a tesmo1py.deck.Deck) converts to metres and m/s."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise DumpError(f"{path}: {e.strerror}") from None
    d = _binary(path, data) if data[:4] == VERSION else _text(path, data)
    _to_si(d, deck)
    return d


def _binary(path, data):
    at = 4

    def take(fmt, count=1):
        nonlocal at
        size = struct.calcsize(">" + fmt) * count
        if at + size > len(data):
            raise DumpError(f"{path}: ends inside the dump (byte {len(data)} of at least "
                            f"{at + size})")
        values = np.frombuffer(data, dtype=">" + fmt, count=count, offset=at)
        at += size
        return values

    t, sigma, *extq = take("f", 6)
    (nsp,) = take("i")
    if not 0 < nsp <= 200000:
        raise DumpError(f"{path}: {nsp} species cannot be")
    jwall = take("f", nsp).astype(np.float32)
    counts = take("i", nsp)
    if np.any(counts < 0):
        raise DumpError(f"{path}: a negative particle count")
    particle = np.dtype([("x", ">f8"), ("vx", ">f4"), ("vy", ">f4"), ("vz", ">f4")])
    x, vx, vy, vz = [], [], [], []
    for n in counts:
        if at + particle.itemsize * int(n) > len(data):
            raise DumpError(f"{path}: ends inside the particles")
        p = np.frombuffer(data, dtype=particle, count=int(n), offset=at)
        at += particle.itemsize * int(n)
        x.append(p["x"].astype(np.float64))
        for arr, name in ((vx, "vx"), (vy, "vy"), (vz, "vz")):
            arr.append(p[name].astype(np.float32))
    (nc,) = take("i")
    if nc < 0:
        raise DumpError(f"{path}: a negative node count")
    phi = take("f", int(nc)).astype(np.float32)
    if at != len(data):
        raise DumpError(f"{path}: {len(data) - at} bytes after the potential")
    return Dump(path, True, float(t), float(sigma), tuple(float(q) for q in extq), jwall,
                x, vx, vy, vz, phi, units={"x": "1 (of the gap)", "v": "m/s", "phi": "V",
                                           "t": "s"})


def _text(path, data):
    words = data.split()
    at = 0

    def take(count, kind=float):
        nonlocal at
        if at + count > len(words):
            raise DumpError(f"{path}: ends inside the dump (value {len(words)} of at least "
                            f"{at + count})")
        try:
            values = [kind(w) for w in words[at:at + count]]
        except ValueError:
            bad = next(w for w in words[at:at + count] if not _is(kind, w))
            raise DumpError(f"{path}: {bad[:40]!r} is not a number of a dump") from None
        at += count
        return values

    t, sigma, *extq = take(6)
    (nsp,) = take(1, int)
    if not 0 < nsp <= 200000:
        raise DumpError(f"{path}: {nsp} species cannot be")
    jwall = np.array(take(nsp), dtype=np.float32)
    counts = take(nsp, int)
    if any(n < 0 for n in counts):
        raise DumpError(f"{path}: a negative particle count")
    x, vx, vy, vz = [], [], [], []
    for n in counts:
        p = np.array(take(4 * n)).reshape(n, 4)
        x.append(p[:, 0].copy())
        for arr, c in ((vx, 1), (vy, 2), (vz, 3)):
            arr.append(p[:, c].astype(np.float32))
    (nc,) = take(1, int)
    if nc < 0:
        raise DumpError(f"{path}: a negative node count")
    phi = np.array(take(nc), dtype=np.float32)
    if at != len(words):
        raise DumpError(f"{path}: {len(words) - at} values after the potential")
    return Dump(path, False, t, sigma, tuple(extq), jwall, x, vx, vy, vz, phi,
                units={"x": "cells", "v": "cells/step", "phi": "V", "t": "s"})


def _is(kind, word):
    try:
        kind(word)
        return True
    except ValueError:
        return False


def _to_si(d, deck):
    """Positions in metres and velocities in m/s, when the deck gives the gap and the step."""
    if deck is None:
        return
    dx = deck.length / deck.nc
    for k in range(d.nsp):
        d.x[k] = d.x[k] * (deck.length if d.binary else dx)
        if not d.binary:
            for arr in (d.vx, d.vy, d.vz):
                arr[k] = (arr[k].astype(np.float64) * (dx / deck.dt)).astype(np.float32)
    d.units.update(x="m", v="m/s")
