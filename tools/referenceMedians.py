#!/usr/bin/env python3
"""Writes the reference lines of the all-levels page: per ratio (health, armor
and ammo per point) and skill group, the median over the 32 levels of
freedoom2.wad (Freedoom: Phase 2), as veskar counts them with its built-in
Doom table in single play. The ratios are taken from the CSV's sums, not from
its rounded columns; a median of an even number of levels is the mean of the
two middle ones.

  tools/referenceMedians.py VESKAR FREEDOOM2_WAD > data/reference-medians.csv
"""
import csv
import os
import statistics
import subprocess
import sys
import tempfile

COMMAND = "tools/referenceMedians.py build/veskar /usr/share/games/doom/freedoom2.wad > data/reference-medians.csv"


def main():
    veskar, wad = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="veskar-medians-") as work:
        subprocess.run([veskar, wad, "/A"], cwd=work, stdout=subprocess.DEVNULL, check=True)
        with open(os.path.join(work, "all-levels.csv"), newline="") as f:
            rows = list(csv.DictReader(f))
    levels = {row["level"] for row in rows}
    if len(levels) != 32:
        sys.exit(f"{wad}: {len(levels)} levels, not the 32 of freedoom2.wad")
    print("# The medians of health, armor and ammo per point over the 32 levels of")
    print("# freedoom2.wad (Freedoom: Phase 2), per skill group, in single play with")
    print("# veskar's built-in Doom table: the reference lines of all-levels.html.")
    print(f"# Made by: {COMMAND}")
    print("ratio,1+2,3,4")
    for ratio in ("health", "armor", "ammo"):
        medians = []
        for group in ("1+2", "3", "4"):
            values = [int(r[ratio]) / int(r["points"]) for r in rows if r["group"] == group and int(r["points"])]
            medians.append(f"{statistics.median(values):.4f}")
        print(ratio + "," + ",".join(medians))


if __name__ == "__main__":
    main()
