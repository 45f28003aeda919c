#!/usr/bin/env python3
"""Writes every atomic-data table the program can ask for.

    tools/atdata/generate.py [OUTPUT_DIR]      (default: atdata/ of the source tree)

Python 3, standard library only. The tables are built from the published formulas and the raw
data in tools/atdata/raw/; atdata/README.md names the source of each.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import efi  # noqa: E402
import hydrogen  # noqa: E402
import noble  # noqa: E402
import oxygen  # noqa: E402
import tables  # noqa: E402


def all_tables():
    """{file name: file text} of every table."""
    out = {}
    for name, rows in {**hydrogen.build(), **oxygen.build()}.items():
        out[name] = tables.format_table(rows)
    out["efi_rc.txt"] = efi.text()
    out.update(noble.build())  # the helium and argon sets, each in its own folder
    return out


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    target = argv[1] if len(argv) > 1 else os.path.join(here, "..", "..", "atdata")
    os.makedirs(target, exist_ok=True)
    for name, text in sorted(all_tables().items()):
        os.makedirs(os.path.dirname(os.path.join(target, name)), exist_ok=True)
        with open(os.path.join(target, name), "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
