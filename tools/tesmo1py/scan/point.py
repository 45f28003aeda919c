"""One point's job (`tesmo1-scan point DIR`, started by the Snakefile): the outputs of an
earlier run of the point are removed (the movie and the cumulative files would grow), tesmo1
runs on the point's deck with its standard output in run.log, and the file `finished` marks a
run that ended with status 0; a failed run leaves `failed` with the program's message."""

import json
import os
import subprocess
import sys
import time

KEEP = ("point.json",)


def last_line(path):
    try:
        with open(path, "rb") as f:
            lines = [ln.strip() for ln in f.read().decode("utf-8", "replace").split("\n")]
    except OSError:
        return ""
    lines = [ln for ln in lines if ln and set(ln) != {"."}]
    return lines[-1] if lines else ""


def write_atomic(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def run_point(directory, program, threads):
    with open(os.path.join(directory, "point.json")) as f:
        meta = json.load(f)
    deck = meta["deck"]
    inputs = {deck, *(deck + s for s in (".txt", "1.txt", "2.txt", ".src", ".gas", ".pot"))}
    for name in os.listdir(directory):
        path = os.path.join(directory, name)
        if name not in inputs and name not in KEEP and os.path.isfile(path):
            os.remove(path)
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    start = time.monotonic()
    with open(os.path.join(directory, "run.log"), "wb") as log:
        status = subprocess.run([program, deck], cwd=directory, stdout=log,
                                stderr=subprocess.STDOUT, env=env).returncode
    took = time.monotonic() - start
    if status == 0:
        write_atomic(os.path.join(directory, "finished"), f"{took:.3f} s\n")
        return 0
    message = last_line(os.path.join(directory, "run.log")) or "(no message)"
    write_atomic(os.path.join(directory, "failed"), f"status {status}: {message}\n")
    print(f"{os.path.basename(os.path.abspath(directory))}: tesmo1 ended with status {status}: "
          f"{message}", file=sys.stderr)
    return 1
