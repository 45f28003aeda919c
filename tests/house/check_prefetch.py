#!/usr/bin/env python3
"""The cache look-aheads are in the optimised program: every procedure that fetches particles
or table entries ahead holds a prefetch instruction after compilation. A helper that does
nothing but prefetch is taken by the compiler for one without effect, and its calls vanish
unless it is inlined by force; the results stay the same, only the time is lost, so nothing
else would notice. Usage: check_prefetch.py <tesmo1 binary>."""
import re
import subprocess
import sys

# The procedures of the program whose loops fetch ahead, as the disassembly names them (a
# look-ahead helper is inlined into its caller); a procedure the compiler may inline into its
# one caller is found in either.
FETCHING = ["tesmo::bincc(", ("::pick(", "tesmo::mcc("), ("::heating(", "::sweep("), "tesmo::maxwell(",
            "tesmo::maxwelli("]

out = subprocess.run(["objdump", "-d", "-C", "--no-show-raw-insn", sys.argv[1]],
                     check=True, capture_output=True, text=True).stdout
holding = set()
name = None
for line in out.splitlines():
    head = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
    if head:
        name = head.group(1)
    elif name and re.search(r"\sprefetch", line):
        holding.add(name)
missing = [f if isinstance(f, tuple) else (f,) for f in FETCHING]
missing = [f for f in missing if not any(n in h for n in f for h in holding)]
for f in missing:
    print(f"FAIL: no prefetch instruction in {' or '.join(n + '...)' for n in f)} of {sys.argv[1]}")
print(f"{len(holding)} procedures hold prefetch instructions: " + "; ".join(sorted(holding)))
sys.exit(1 if missing else 0)
