#!/usr/bin/env python3
"""The binary dump's byte layout read by a decoder of its own, written from the documented
layout and nothing else (docs/outputs.md): the golden full-diagnostics deck's dumps are decoded
with struct and compared with the phase-space files the same run wrote beside them (positions
in metres, velocities in m/s, six significant digits). A layout that drifted (a field added,
swapped or resized, the byte order turned) fails here even when the program's own reader and
writer still agree with each other."""
import math
import pathlib
import struct
import sys

GOLDEN = pathlib.Path(__file__).resolve().parent.parent / "golden" / "full"
LENGTH, NC = 0.02, 32  # gap [m] and cells of full.inp


def decode(data):
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from(">" + fmt, data, at)
        at += struct.calcsize(">" + fmt)
        return values

    dump = {"version": data[:4].decode("ascii")}
    at = 4
    dump["t"], dump["sigma"] = take("ff")
    dump["extq"] = take("4f")
    (nsp,) = take("i")
    dump["jwall"] = take("%df" % nsp)
    dump["np"] = take("%di" % nsp)
    dump["particles"] = [[take("dfff") for _ in range(n)] for n in dump["np"]]
    (nodes,) = take("i")
    dump["phi"] = take("%df" % nodes)
    dump["rest"] = len(data) - at
    return dump


def close(a, b):
    return math.isclose(a, b, rel_tol=1e-5, abs_tol=1e-3)


def check(number):
    name = GOLDEN / "expected" / ("full.inp-%06d.dmp" % number)
    d = decode(name.read_bytes())
    assert d["version"] == "1.12", d["version"]
    assert d["rest"] == 0, "%d bytes after the potential" % d["rest"]
    assert len(d["np"]) == 4 and len(d["phi"]) == NC, (d["np"], len(d["phi"]))
    assert 0 < d["t"] < 1e-6, d["t"]
    for isp, particles in enumerate(d["particles"]):
        lines = (GOLDEN / "expected" / ("full.inp-sp%02d-%06d-ph_space.dat" % (isp, number))
                 ).read_text().split("\n")[:-1]
        assert len(lines) == len(particles), (isp, len(lines), len(particles))
        for (frac, vx, vy, vz), line in zip(particles, lines):
            sp, x, *v = line.split()
            assert int(sp) == isp
            assert 0 <= frac <= 1, frac
            assert abs(frac * LENGTH - float(x)) <= 1e-6, (frac * LENGTH, x)
            for mine, theirs in zip((vx, vy, vz), v):
                assert close(mine, float(theirs)), (mine, theirs)
    return sum(d["np"])


if __name__ == "__main__":
    counts = [check(n) for n in (0, 1)]
    assert all(c > 100 for c in counts), counts
    print("binary dumps decoded: %d and %d particles agree with the phase-space files" % tuple(counts))
    sys.exit(0)
