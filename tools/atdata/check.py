#!/usr/bin/env python3
"""Checks a directory of generated tables (default: atdata/ of the source tree).

    tools/atdata/check.py [TABLE_DIR]

1. Every table file of the program is there, in the program's format: J, then J + 1 rows with
   strictly increasing energies and finite, non-negative cross sections.
2. The tables equal what the generator writes now (to 1e-5: the committed tables are generated).
3. Where the independently computed tables in tools/atdata/reference/ use the same formula or
   data, the tables agree with them within 1 % (read at the reference energies, wherever the
   reference value is above 1e-3 of its largest value).
4. The spot values of the formulas' sources and the measurements the fits were made to.
Prints one line per failure and ends with status 1 if there is any.
"""

import bisect
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import generate  # noqa: E402
import hydrogen  # noqa: E402
import noble  # noqa: E402
import oxygen  # noqa: E402
import tables  # noqa: E402

REFERENCE = os.path.join(HERE, "reference")
failures = []


def fail(text):
    failures.append(text)
    print("FAIL " + text)


def numbers(text):
    return [float(t) for t in text.split()]


def read_table(path):
    """Rows of a table file, checking its format."""
    name = os.path.basename(path)
    v = numbers(open(path).read())
    J = int(v[0])
    if v[0] != J or len(v) != 1 + 2 * (J + 1):
        fail("%s: %d values for J = %g" % (name, len(v) - 1, v[0]))
        return []
    rows = [(v[1 + 2 * i], v[2 + 2 * i]) for i in range(J + 1)]
    for (e0, _), (e1, s1) in zip(rows, rows[1:]):
        if not e1 > e0:
            fail("%s: energy %g does not increase" % (name, e1))
    if any(not (s >= 0) or s == float("inf") for _, s in rows):
        fail("%s: a cross section is negative or not finite" % name)
    return rows


def at(rows, E):
    """The table read at E as the program reads it: linear, held constant outside."""
    e = [r[0] for r in rows]
    s = [r[1] for r in rows]
    if E <= e[0]:
        return s[0]
    if E > e[-1]:
        return s[-1]
    m = bisect.bisect_left(e, E)
    return (s[m - 1] * (e[m] - E) + s[m] * (E - e[m - 1])) / (e[m] - e[m - 1])


def near(name, got, want, tol):
    if not abs(got - want) <= tol * abs(want):
        fail("%s: %.4g, expected %.4g (within %g %%)" % (name, got, want, 100 * tol))


def check_files(tdir):
    """Format and freshness of every table."""
    fresh = generate.all_tables()
    tabs = {}
    for name, text in sorted(fresh.items()):
        path = os.path.join(tdir, name)
        if not os.path.exists(path):
            fail("%s is missing" % name)
            continue
        if name.endswith(".gas") or name.endswith("LICENSE.txt"):  # text: exactly
            if open(path).read() != text:
                fail("%s differs from what the generator writes" % name)
            continue
        have = numbers(open(path).read())
        want = numbers(text)
        if len(have) != len(want) or any(abs(a - b) > 1e-5 * abs(b) for a, b in zip(have, want)):
            fail("%s differs from what the generator writes" % name)
        if name != "efi_rc.txt":
            tabs[name] = read_table(path)
    return tabs


# reference table -> shipped table
SAME = {"eHex": "eHex.txt", "zero": "zero.txt", "eO2_mt_PIC": "eO2_mt_PIC.txt",
        "eO2_i_PIC": "eO2_i_PIC.txt", "eO2_ex01_vib1_0.19": "eO2_v1_PIC.txt",
        "eO2_ex02_diss_8.4": "eO2_dis_PD_PIC.txt", "eO2_ex04_diss_6.0": "eO2_dis_PP_PIC.txt",
        "eO2_ex05_diss_9.97": "eO2_dis_DD_PIC.txt", "eO2_ex06_csigma_4.5": "eO2_csigm_PIC.txt",
        "eO2_ex07_a1Dg_0.977": "eO2_sing_PIC.txt",
        "eO2_ex08_diss_3p3P_emission8446": "eO2_dis_3p3P_PIC.txt",
        "eO2_ex09_b1Sg_1.627": "eO2_bsigm_PIC.txt", "eO2_ex10_rot_0.02": "eO2_rot_PIC.txt",
        "eO2_ex11_diss_3p5P_emission7774": "eO2_dis_3p5P_PIC.txt"}
for pair in hydrogen.PAIRS:
    SAME[pair + "cx"] = pair + "cx.txt"
    SAME[pair + "el"] = pair + "el.txt"


def check_reference(ref_name, mine, minus=()):
    """mine (less the curves `minus`) against a reference table, within 1 %."""
    ref = read_table(os.path.join(REFERENCE, ref_name + ".txt"))
    top = max(s for _, s in ref)
    last = mine[-1][0]
    for E, s in ref:
        if E > last or s <= 1e-3 * top:
            continue
        near("%s at %g eV" % (ref_name, E), at(mine, E) - sum(c(E) for c in minus), s, 0.01)


def check_references(tabs):
    for ref_name, name in SAME.items():
        if name in tabs:
            check_reference(ref_name, tabs[name])
    # the v2 slot also holds v3 and v4 (they have no slot of their own): without them it is v2
    procs = oxygen.lxcat_processes(oxygen.LXCAT)
    if "eO2_v2_PIC.txt" in tabs:
        check_reference("eO2_ex03_vib2_0.38", tabs["eO2_v2_PIC.txt"],
                        [oxygen.process(procs, "v3"), oxygen.process(procs, "v4")])


def check_efi(tdir):
    """efi_rc.txt: its layout, and its values against the reference (rows 'Te rates...')."""
    v = numbers(open(os.path.join(tdir, "efi_rc.txt")).read())
    rows, cols, emin = int(v[0]), int(v[1]), v[2]
    dens = v[3:3 + cols]
    rates = v[3 + cols:]
    if len(rates) != rows * cols or any(not b > a for a, b in zip(dens, dens[1:])):
        fail("efi_rc.txt: layout")
        return
    i0 = int(10 * emin + 1)
    temp = lambda i: 0.1 * i if i < i0 else i - i0 + emin + 1
    if temp(rows - 1) < 1000 or dens[0] > 1e14 or dens[-1] < 1e22:
        fail("efi_rc.txt: does not reach 1000 eV or span 1e14-1e22 m^-3")
    lookup = {round(temp(i), 6): rates[i * cols:(i + 1) * cols] for i in range(rows)}
    ref = open(os.path.join(REFERENCE, "efi_rc.txt")).read().splitlines()
    ref_dens = numbers(ref[1])
    for line in ref[2:]:
        f = numbers(line)
        if not f or round(f[0], 6) not in lookup:
            continue
        mine = lookup[round(f[0], 6)]
        for n, r in zip(ref_dens, f[1:]):
            if n in dens and r > 0:
                near("efi_rc.txt at %g eV, %g m^-3" % (f[0], n), mine[dens.index(n)], r, 0.01)
    row = lambda te: lookup[float(te)]
    near("efi Te 10 eV, ne 1e19", row(10)[dens.index(1e19)], 8.7e-15, 0.01)
    near("efi Te 30 eV, ne 1e19", row(30)[dens.index(1e19)], 2.9e-14, 0.01)


def check_spot_values(tabs):
    cm2 = 1e-4
    ex = tabs.get("eHex.txt")
    if ex:
        for E, s in [(11, 4.04e-17), (15, 7.90e-17), (20, 9.04e-17), (50, 1.03e-16),
                     (100, 8.18e-17), (1000, 1.72e-17)]:
            near("eHex at %g eV" % E, at(ex, E), s * cm2, 0.01)
    mu = hydrogen.reduced_mass("HH")
    # the H+ + H fits at their energy per mass unit, read back from the HH tables at E_cm
    for e_u, cx, el in [(0.1, 4.75e-15, 1.20e-14), (1, 4.00e-15, 9.02e-15), (10, 3.26e-15, 6.82e-15),
                        (100, 2.50e-15, 4.90e-15), (1000, 1.71e-15, None)]:
        if "HHcx.txt" in tabs:
            near("HHcx at %g eV/u" % e_u, at(tabs["HHcx.txt"], e_u * mu), cx * cm2, 0.01)
        if el and "HHel.txt" in tabs:
            near("HHel at %g eV/u" % e_u, at(tabs["HHel.txt"], e_u * mu), el * cm2, 0.01)
    # e + H elastic: an approximation, within a factor 1.65 of accurate calculations
    if "eHel.txt" in tabs:
        for E, s in [(1, 2.4e-19), (10, 5.9e-20), (100, 4.1e-21)]:
            got = at(tabs["eHel.txt"], E)
            if not s / 1.65 <= got <= s * 1.65:
                fail("eHel at %g eV: %.3g, not within a factor 1.65 of %.3g" % (E, got, s))
    # O2+ + O2: the measurements of the fit (laboratory energy -> centre of mass, equal masses)
    if "O2_O2+_CX_new.txt" in tabs:
        for lab, s in [(19, 2.55e-19), (102, 1.85e-19), (994, 1.46e-19)]:
            near("O2+ CX at %g eV lab" % lab, at(tabs["O2_O2+_CX_new.txt"], lab / 2), s, 0.10)


def check_sets(tabs):
    """The helium and argon sets: every raw row reproduced within the thinning tolerance, and
    the frame of the ion tables (centre-of-mass energy) from two independent facts."""
    for name, (folder, _, _, lines) in noble.SETS.items():
        for _, _, raw, table in lines:
            mine = tabs.get(name + "/" + table)
            if not mine:
                continue
            rows = noble.raw_rows(folder, raw)
            top = max(s for _, s in rows)
            worst = max(abs(at(mine, E) - s) / (noble.THIN_RTOL * s + noble.THIN_ATOL * top)
                        for E, s in rows)
            if worst > 1.01:  # the printed rows round to seven digits
                fail("%s/%s leaves its raw rows by %.2f tolerances" % (name, table, worst))
    he = tabs.get("helium/ion_elastic.txt")
    if he:  # below 0.01 eV the isotropic part is the Langevin capture (He: 1.383 a0^3)
        for E in (1e-4, 0.0101):  # two raw rows: the raw grid starts coarse
            near("He+ on He isotropic at %g eV (cm)" % E, at(he, E),
                 tables.langevin(E, 1.383 * tables.A0 ** 3), 0.01)
    ar = tabs.get("argon/ion_elastic.txt")
    if ar:  # at low energy the isotropic part is Phelps's (1994) 2e-19/(e^0.5 (1 + e)) m^2 in
        # the laboratory energy e = 2E (read at two raw rows: the raw grid starts coarse)
        for E in (1e-4, 0.0101):
            near("Ar+ on Ar isotropic at %g eV (cm)" % E, at(ar, E),
                 2e-19 / ((2 * E) ** 0.5 * (1 + 2 * E)), 0.01)


def main(argv):
    tdir = argv[1] if len(argv) > 1 else os.path.join(HERE, "..", "..", "atdata")
    tabs = check_files(tdir)
    check_references(tabs)
    check_efi(tdir)
    check_spot_values(tabs)
    check_sets(tabs)
    print("%d tables checked, %d failures" % (len(tabs) + 1, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
