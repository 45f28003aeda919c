"""`tesmo1-scan run`: the planned points through Snakemake, on the local cores or as Slurm jobs
(Snakemake's own --slurm executor). Snakemake runs only the points that are missing or older
than their deck; a point that fails is reported with its message and the others go on. A
progress line is printed for every point that finishes, whoever ran it."""

import getpass
import os
import re
import shutil
import subprocess
import time


class RunError(Exception):
    pass


def minutes(text):
    """A Slurm time limit (minutes, or [days-]hours:minutes[:seconds]) in whole minutes."""
    m = re.fullmatch(r"(?:(\d+)-)?(\d+):(\d+)(?::(\d+))?", text)
    if m:
        days, hours, mins, secs = (int(v) if v else 0 for v in m.groups())
        total = ((days * 24 + hours) * 60 + mins) * 60 + secs
    elif re.fullmatch(r"\d+", text):
        total = int(text) * 60
    else:
        raise RunError(f"--time {text!r}: give minutes or [days-]hours:minutes[:seconds]")
    if total <= 0:
        raise RunError(f"--time {text!r} must be above 0")
    return -(-total // 60)


def snakemake_command(top, cores, slurm, partition, time_limit, jobs, mem=None,
                      status_interval=None):
    exe = shutil.which("snakemake")
    if not exe:
        raise RunError("snakemake is not installed (Debian: apt-get install snakemake)")
    cmd = [exe, "--snakefile", os.path.join(top, "Snakefile"), "--directory", top,
           "--keep-going", "--latency-wait", "10", "--rerun-incomplete"]
    if slurm:
        cmd += ["--slurm", "--jobs", str(jobs)]
        if status_interval:
            # Snakemake asks Slurm about its jobs about every 30 s unless told otherwise (a
            # rate above one a second it takes back to that)
            cmd += ["--max-status-checks-per-second", f"{1 / status_interval:.6g}"]
        resources = []
        if partition:
            resources.append(f"slurm_partition={partition}")
        if time_limit:
            resources.append(f"runtime={minutes(time_limit)}")
        if mem:
            resources.append(f"mem_mb={mem}")
        if resources:
            cmd += ["--default-resources", *resources]
    else:
        cmd += ["--cores", str(cores)]
    return cmd


def state(top, name):
    """(finished mtime, failed mtime) of a point, None where the file is not there."""
    out = []
    for marker in ("finished", "failed"):
        try:
            out.append(os.stat(os.path.join(top, name, marker)).st_mtime_ns)
        except OSError:
            out.append(None)
    return tuple(out)


def describe(values):
    return ", ".join(f"{k} = {v}" for k, v in values.items())


def run(scan, names, cores=None, slurm=False, partition=None, time_limit=None, jobs=None,
        mem=None, status_interval=None, echo=print):
    """Runs the points; returns (ran, up to date, failed) lists of point names."""
    top = scan.directory
    cmd = snakemake_command(top, cores or os.cpu_count() or 1, slurm, partition, time_limit,
                            jobs or len(names), mem, status_interval)
    before = {n: state(top, n) for n in names}
    values = dict(zip(names, scan.points))
    log_path = os.path.join(top, "snakemake.log")
    seen, ran, failed = set(), [], []
    with open(log_path, "wb") as log:
        # Snakemake's Slurm executor looks the user up in USER, which a batch shell may lack
        env = dict(os.environ)
        env.setdefault("USER", getpass.getuser())
        proc = subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT, cwd=top, env=env)
        while True:
            done = proc.poll() is not None
            for n in names:
                if n in seen:
                    continue
                fin, fail = state(top, n)
                if fin is not None and fin != before[n][0]:
                    seen.add(n)
                    ran.append(n)
                    echo(f"[{len(seen)}/{len(names)}] {n} done: {describe(values[n])}")
                elif fail is not None and fail != before[n][1]:
                    seen.add(n)
                    failed.append(n)
                    echo(f"[{len(seen)}/{len(names)}] {n} FAILED ({describe(values[n])}): "
                         + _failure(top, n))
            if done:
                break
            time.sleep(0.3)
    current = [n for n in names if n not in seen and state(top, n)[0] is not None]
    missing = [n for n in names if n not in seen and n not in current]
    if missing and proc.returncode != 0:
        tail = _tail(log_path)
        raise RunError(f"snakemake ended with status {proc.returncode} before "
                       f"{len(missing)} points ran; the end of {log_path}:\n{tail}")
    return ran, current, failed


def _failure(top, name):
    try:
        with open(os.path.join(top, name, "failed")) as f:
            return f.read().strip()
    except OSError:
        return "(no message)"


def _tail(path, lines=15):
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
    except OSError:
        return ""
    return "\n".join(text.rstrip().split("\n")[-lines:])
