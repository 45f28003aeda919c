"""Command line of tesmo1-scan."""

import argparse
import os
import sys

from ..datafile import DataFileError
from ..deck import DeckError
from .gather import gather
from .plan import PlanError, plan, point_names
from .point import run_point
from .runner import RunError, run
from .scanfile import ScanError, load_scan


def positive(text):
    try:
        v = int(text)
    except ValueError:
        v = 0
    if v < 1:
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number above 0")
    return v


def parse_args(argv):
    p = argparse.ArgumentParser(
        prog="tesmo1-scan",
        description="Parameter scans of tesmo1 decks through Snakemake, on this machine's cores "
        "or as Slurm jobs (docs/scans.md).")
    sub = p.add_subparsers(dest="command", required=True)
    a = sub.add_parser("plan", help="write one directory per point and the Snakefile")
    a.add_argument("scan", metavar="SCAN.toml")
    a = sub.add_parser("run", help="plan, then run the missing or out-of-date points")
    a.add_argument("scan", metavar="SCAN.toml")
    a.add_argument("--cores", type=positive, help="cores of this machine (default: all)")
    a.add_argument("--slurm", action="store_true", help="submit every point as a Slurm job")
    a.add_argument("--partition", help="the Slurm partition (default: the cluster's default)")
    a.add_argument("--time", metavar="T", help="the time limit of one job (minutes, or "
                   "[days-]hours:minutes[:seconds])")
    a.add_argument("--jobs", type=positive, help="Slurm jobs at a time (default: every point)")
    a.add_argument("--mem", type=positive, metavar="MB",
                   help="memory of one job in MB (default: Snakemake's, 1000)")
    a.add_argument("--status-interval", type=positive, metavar="S",
                   help="seconds between the questions to Slurm about a job (default: "
                   "Snakemake's, about 30)")
    a = sub.add_parser("gather", help="write results.csv and a figure per quantity and field")
    a.add_argument("scan", metavar="SCAN.toml")
    a = sub.add_parser("point", help=argparse.SUPPRESS)  # one point's job, from the Snakefile
    a.add_argument("directory")
    a.add_argument("--program", required=True)
    a.add_argument("--threads", type=positive, default=1)
    args = p.parse_args(argv)
    if args.command == "run" and not args.slurm and (args.partition or args.time or args.jobs
                                                       or args.mem or args.status_interval):
        p.error("--partition, --time, --jobs, --mem and --status-interval go with --slurm")
    if args.command == "run" and args.slurm and args.cores:
        p.error("--cores is for a run on this machine; Slurm gives each job its threads")
    return args


def main(argv=None, tool=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    tool = tool or os.path.abspath(sys.argv[0])
    try:
        if args.command == "point":
            return run_point(args.directory, args.program, args.threads)
        scan = load_scan(args.scan)
        if args.command == "plan":
            names = plan(scan, tool)
            print(f"{scan.directory}: {len(names)} points and the Snakefile")
            return 0
        if args.command == "gather":
            rows = gather(scan, point_names(scan))
            return 0 if all(r[2] is not None for r in rows) else 1
        names = plan(scan, tool)
        ran, current, failed = run(scan, names, args.cores, args.slurm, args.partition,
                                   args.time, args.jobs, args.mem, args.status_interval)
        print(f"{len(names)} points: {len(ran)} ran, {len(current)} up to date, "
              f"{len(failed)} failed")
        return 1 if failed else 0
    except (ScanError, PlanError, RunError, DeckError, DataFileError) as e:
        print(f"tesmo1-scan: {e}", file=sys.stderr)
        return 1
