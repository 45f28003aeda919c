"""`tesmo1-scan plan`: one directory per point (its deck, the base deck's companion files and
point.json with the varied values) and the Snakefile that runs them. A file whose content is
unchanged is not written again, so Snakemake sees a planned point as up to date."""

import json
import os
import shutil
import sys

SNAKEFILE = '''# Written by tesmo1-scan plan from {scan}; plan writes it again, so edit the scan file.
# Every point is one job: tesmo1 on the point's deck in the point's directory.
POINTS = {points!r}
DECK = {deck!r}
COMPANIONS = {companions!r}

wildcard_constraints:
    p="point-[0-9]+"

rule all:
    input:
        expand("{{p}}/finished", p=POINTS)

rule point:
    input:
        lambda w: [f"{{w.p}}/{{name}}" for name in [DECK, "point.json"] + COMPANIONS]
    output:
        "{{p}}/finished"
    threads: {threads}
    params:
        python={python!r},
        tool={tool!r},
        program={program!r}
    shell:
        "{{params.python:q}} {{params.tool:q}} point --program {{params.program:q}} "
        "--threads {{threads}} {{wildcards.p:q}}"
'''


class PlanError(Exception):
    pass


def point_names(scan):
    width = max(3, len(str(len(scan.points) - 1)))
    return [f"point-{k:0{width}d}" for k in range(len(scan.points))]


def find_program(scan):
    """The tesmo1 executable: the scan file's `program`, $TESMO1, the build of this source
    tree, the one installed beside this tool, or the one on PATH."""
    tools = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    candidates = [scan.program, os.environ.get("TESMO1"),
                  os.path.join(os.path.dirname(tools), "build", "release", "tesmo1"),
                  os.path.join(tools, "tesmo1"), shutil.which("tesmo1")]
    for c in candidates:
        if c and os.path.isfile(c) and os.access(c, os.X_OK):
            return os.path.abspath(c)
    where = scan.program or "$TESMO1, build/release/tesmo1, beside tesmo1-scan or on PATH"
    raise PlanError(f"{scan.path}: no tesmo1 executable found ({where}); set program = "
                    "\"...\" in the scan file")


def write_if_changed(path, data):
    """Writes `data` (bytes) unless the file holds it already; True when written."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def plan(scan, tool):
    """Writes the points and the Snakefile; returns the point directories' names."""
    program = find_program(scan)
    top = scan.directory
    os.makedirs(top, exist_ok=True)
    names = point_names(scan)
    companions = [os.path.basename(c)[len(scan.deck_name):] for c in scan.companions]
    for k, (name, values, deck) in enumerate(zip(names, scan.points, scan.decks)):
        d = os.path.join(top, name)
        os.makedirs(d, exist_ok=True)
        write_if_changed(os.path.join(d, scan.deck_name), deck.data)
        for c, suffix in zip(scan.companions, companions):
            with open(c, "rb") as f:
                write_if_changed(os.path.join(d, scan.deck_name + suffix), f.read())
        meta = {"point": k, "deck": scan.deck_name, "values": values, "set": scan.fixed}
        write_if_changed(os.path.join(d, "point.json"),
                         (json.dumps(meta, indent=1) + "\n").encode())
    snakefile = SNAKEFILE.format(scan=os.path.abspath(scan.path), points=names,
                                 deck=scan.deck_name,
                                 companions=[scan.deck_name + s for s in companions],
                                 threads=scan.threads, python=sys.executable,
                                 tool=os.path.abspath(tool), program=program)
    write_if_changed(os.path.join(top, "Snakefile"), snakefile.encode())
    return names
