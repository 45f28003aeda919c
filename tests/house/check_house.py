#!/usr/bin/env python3
"""The house rules a reader relies on, checked from the sources:

1. every member of a state record (src/*/*_state.h, src/driver/ardun.h and the random
   stream's records) has its meaning and its unit in square brackets, in its trailing comment
   or in the comment lines right above it;
2. every include arrow between folders points down the layering below (a folder includes
   only folders under it), except for the arrows listed in ALLOWED_UP with their reason;
3. every procedure that docs/map.md lists exists in the file it names, and every procedure
   a header declares is listed there.

Prints the member count of every record and what breaks a rule; exits 1 on a break."""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SRC = os.path.join(ROOT, "src")

# From the top of the program to its bottom: the driver runs the cycle; start-up (input)
# reads the deck and installs the hooks; the display draws what the diagnostics and the
# output hold; the subsystems of the cycle follow; base and the plotting toolkit use nothing.
LAYERS = ["driver", "input", "display", "output", "diagnostics", "particles", "sources",
          "collisions", "fields", "random", "base", "vanplot"]

# Arrows that run upward, each for a reason the layout gives: the header and the folders
# that may include it.
ALLOWED_UP = {
    # the state record every procedure is passed; it is composed of the records of the
    # folders below it, so only its definition can live here (base and the toolkit know
    # nothing of it)
    "driver/ardun.h": set(LAYERS) - {"base", "vanplot"},
    # the packed particle arrays' store (new_particle, need_room, moveLastParticle) lives
    # with the boundary sweep that is its main user; sources and collisions add and remove
    # particles through it
    "particles/particles.h": {"sources", "collisions"},
}

failures = []


def fail(msg):
    failures.append(msg)


def folder(rel):
    parts = rel.split("/")
    return "vanplot" if parts[:2] == ["display", "vanplot"] else parts[0]


def sources():
    for root, _, files in os.walk(SRC):
        for f in sorted(files):
            if f.endswith((".cpp", ".h")):
                path = os.path.join(root, f)
                yield os.path.relpath(path, SRC).replace(os.sep, "/"), open(path).read()


# ---- 1. members with units ----
def has_unit(comment):
    """A unit stands in square brackets after the words of the meaning; the bracket groups
    at the start of a comment are the array's dimensions ([nsp][ng])."""
    text = re.sub(r"^\s*(\[[^\]]*\])+", "", comment)
    return re.search(r"\w.*\[[^\]]+\]", text) is not None


def names(decl):
    """Names one declaration declares: its commas outside brackets, plus one."""
    level, count = 0, 1
    for c in decl:
        level += c in "<{([" and 1 or c in ">})]" and -1 or 0
        count += c == "," and level == 0
    return count


def record_members(text):
    """(line number, declaration, has unit) for each data member of the structs in text; a
    declaration may run over several lines."""
    out = []
    depth = 0  # nesting of the struct bodies we are in
    above = []  # the comment lines right above the current declaration
    pending, comments, first = "", [], 0  # a declaration not yet ended by its semicolon
    opening = False  # inside a struct head that runs over lines (its base list)
    for n, line in enumerate(text.split("\n"), 1):
        code, _, comment = line.partition("//")
        code = code.strip()
        if opening:
            opening = "{" not in code
            continue
        if pending:
            pending, comments = pending + " " + code, comments + [comment]
            if not code.endswith(";"):
                continue
            code, comment, n = pending, " ".join(comments), first
            pending = ""
        if re.match(r"^struct \w+", code) and not code.endswith(";"):
            depth += 1
            opening = "{" not in code
        elif code.startswith("}") and depth:
            depth -= 1
        elif depth and code and not code.endswith((";", "{")) and "(" not in code:
            pending, comments, first = code, [comment], n
            continue
        elif (depth and code.endswith(";") and "(" not in code
              and not code.startswith(("using", "static_assert", "friend"))):
            unit = has_unit(comment) or has_unit(" ".join(above))
            out.extend([(n, code, unit)] * names(code))
        above = above + [comment] if not code and comment else []
    return out


def check_members():
    files = sorted(f for f, _ in sources() if f.endswith("_state.h"))
    files += ["driver/ardun.h", "random/prest.h", "random/distfunc.h"]
    total = 0
    for rel in files:
        members = record_members(open(os.path.join(SRC, rel)).read())
        total += len(members)
        missing = [m for m in members if not m[2]]
        print("%-36s %3d members, %d without a unit" % (rel, len(members), len(missing)))
        for n, decl, _ in sorted(set(missing)):
            fail("%s:%d: no unit in square brackets for `%s`" % (rel, n, decl))
    print("%-36s %3d members" % ("all records", total))


# ---- 2. include arrows ----
def check_includes():
    for rel, text in sources():
        a = folder(rel)
        for inc in re.findall(r'^#include "([^"]+)"', text, re.M):
            b = folder(inc)
            if a == b or b not in LAYERS or a not in LAYERS:
                continue
            if LAYERS.index(b) < LAYERS.index(a) and a not in ALLOWED_UP.get(inc, ()):
                fail("%s includes %s: %s is above %s" % (rel, inc, b, a))


# ---- 3. the map ----
# a procedure declared at the left margin of a header: type, name, opening parenthesis
DECLARED = re.compile(r"^(?:\[\[noreturn\]\][ \t]+)?(?!extern|return|using|struct|template)"
                      r"[\w:<>,*&]+(?:[ \t]+[\w:<>,*&]+)*[ \t]+[*&]*(\w+)\(", re.M)

def check_map():
    path = os.path.join(ROOT, "docs", "map.md")
    if not os.path.isfile(path):
        return fail("docs/map.md is missing")
    rows = re.findall(r"^\| `([^`]+)` \| `([^`]+)` \|", open(path).read(), re.M)
    if len(rows) < 100:
        fail("docs/map.md: only %d procedures listed" % len(rows))
    for name, rel in rows:
        full = os.path.join(SRC, rel)
        if not os.path.isfile(full):
            fail("docs/map.md: `%s` names %s, which does not exist" % (name, rel))
            continue
        if not re.search(r"\b%s\b" % re.escape(name), open(full).read()):
            fail("docs/map.md: `%s` is not in %s" % (name, rel))
    listed = {name for name, _ in rows}
    for rel, text in sources():
        if not rel.endswith(".h"):
            continue
        for name in DECLARED.findall(text):
            if name not in listed:
                fail("docs/map.md: `%s` (declared in %s) is not listed" % (name, rel))
    print("docs/map.md: %d procedures" % len(rows))


check_members()
check_includes()
check_map()
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
