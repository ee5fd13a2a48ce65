#!/usr/bin/python3
"""The usual alternative: per-skill counts per thing type of one level with
the python3-omg WAD library.   omgCounts.py WAD LEVEL doom|hexen"""
import sys

import omg
from omg.mapedit import Thing, ZThing


def main():
    path, level, layout = sys.argv[1], sys.argv[2].upper(), sys.argv[3]
    wad = omg.WAD(path)
    data = wad.maps[level]["THINGS"].data
    hexen = layout == "hexen"
    record = ZThing if hexen else Thing
    size = 20 if hexen else 10
    counts = {}
    for offset in range(0, len(data) - size + 1, size):
        thing = record(bytes=data[offset:offset + size])
        multiplayer_only = not thing.solo if hexen else thing.multiplayer
        if multiplayer_only:
            continue
        groups = counts.setdefault(thing.type, [0, 0, 0])
        groups[0] += thing.easy
        groups[1] += thing.medium
        groups[2] += thing.hard
    for type_, (easy, medium, hard) in counts.items():
        print(f"{type_:6d} {easy:6d} {medium:6d} {hard:6d}")


if __name__ == "__main__":
    main()
