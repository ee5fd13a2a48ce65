#!/usr/bin/env python3
"""Writes the shipped definition files data/doom/veskar3x.dat,
data/heretic/veskar3x.dat and data/hexen/veskar3x.dat from the reference
figures in data/thing-values.csv.

Run from the repository's top directory: python3 tools/make_definitions.py
"""
import csv
import re
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent

# Names longer than the 29 characters a description keeps.
SHORT_NAMES = {
    "Heavy Weapon Dude (Chaingunner)": "Chaingunner (Heavy Weapon)",
    "Stalker leader (missile-firing)": "Stalker leader (missiles)",
    "Hammer of Retribution (Fighter)": "Hammer of Retribution (F)",
    "D'Sparil (riding Chaos Serpent)": "D'Sparil (on Chaos Serpent)",
}

CATEGORY_ORDER = [
    "monster", "boss_brain", "boss_helper", "weapon", "weapon_piece", "ammo", "health", "armor",
    "powerup", "key", "puzzle", "hazard", "player_start", "deathmatch_start", "teleport_dest",
    "map_spot", "special_spot", "polyobj", "sound", "editor", "decoration",
]

HEADERS = {
    "doom": """\
# veskar3x.dat for Doom and Doom II: every thing type a map can place.
#
# Each entry is a description line and a numbers line:
#   type  health  armor  ammo  points
# and the file ends with a line that starts with "!".
#
# The scale, from the game's own rules:
#   health  the health the item gives when picked up (stimpack 10, medikit 25,
#           health bonus 1, soul sphere 100, megasphere 200);
#   armor   the armor points it gives (green armor 100, blue 200, bonus 1,
#           megasphere 200);
#   ammo    the damage its ammunition deals, on average, with the weapon that
#           fires it: a bullet 10, a shell 70 (one shotgun blast), a rocket 218
#           (90 impact + 128 splash on a direct hit), a cell 22.5 (plasma).
#           A clip of 10 bullets is 100, a box of 20 shells 1400. A weapon
#           counts the ammunition it gives; the backpack its whole load.
#           So ammo and points are in the same unit: damage.
#   points  a monster's hit points (its spawn health); 0 for everything else.
#
# Things that carry no value (player starts, deathmatch starts, teleport
# destinations, decorations) start with "*": they are known, so they are not
# reported as unknown, but they stay out of the detailed list.
""",
    "heretic": """\
# veskar3x.dat for Heretic: every thing type a map can place. Heretic levels
# are in the Doom map format: use this file with veskar.
#
# Each entry is a description line and a numbers line:
#   type  health  armor  ammo  points
# and the file ends with a line that starts with "!".
#
# The scale, from the game's own rules and the same as the Doom file's:
#   health  the health the item gives when picked up (crystal vial 10, quartz
#           flask 25; artifacts when they are used);
#   armor   the armor points it gives (silver shield 100, enchanted shield
#           200);
#   ammo    the damage its ammunition deals, on average and rounded, with the
#           weapon that fires it: a wand crystal 10.5, an ethereal arrow 54, a
#           claw orb 18, a hellstaff rune 13.5, a flame orb 218, a mace
#           sphere 10.97. A weapon counts the ammunition it gives; the bag of
#           holding its whole load. So ammo and points are in the same unit:
#           damage.
#   points  a monster's hit points (its spawn health); 0 for everything else.
#
# Things that carry no value (player starts, deathmatch starts, teleport
# destinations, sounds and decorations) start with "*": they are known, so
# they are not reported as unknown, but they stay out of the detailed list.
""",
    "hexen": """\
# veskar3x.dat for Hexen: every thing type a map can place.
#
# Each entry is a description line and a numbers line:
#   type  health  armor  ammo  points
# and the file ends with a line that starts with "!".
#
# The scale, from the game's own rules:
#   health  the health the item gives (crystal vial 10, quartz flask 25,
#           mystic urn 100; artifacts when they are used);
#   armor   the armor percent the piece gives, the mean over the three
#           classes (mesh armor, falcon shield, platinum helm, amulet of
#           warding);
#   ammo    mana units, blue and green added together (a blue or green mana
#           15, combined mana 20 + 20, a weapon the mana it comes with, a
#           weapon piece its mana);
#   points  a monster's hit points (its spawn health); 0 for everything else.
#
# Things that carry no value (starts, spots, polyobjects, sounds and
# decorations) start with "*": they are known, so they are not reported as
# unknown, but they stay out of the detailed list.
""",
}


def description(row):
    name = SHORT_NAMES.get(row["name"], row["name"])
    # Hexen decorations carry their object and sprite: keep the sprite only.
    match = re.fullmatch(r"(.*) \[[^\]]*?(?:, sprite (\w+))?\]", name)
    if match:
        name = match.group(1) + (f" ({match.group(2)})" if match.group(2) else "")
    if row["listed"] == "no":
        # Never listed, so only its first 29 characters are ever kept.
        name = ("*" + name)[:29].rstrip()
    if len(name) > 29:
        raise SystemExit(f"description longer than 29 characters: {name!r}")
    return name


def write(game, rows):
    rows = sorted(rows, key=lambda r: (CATEGORY_ORDER.index(r["category"]), int(r["type"])))
    out = HEADERS[game].split("\n")[:-1]
    category = None
    for row in rows:
        if row["category"] != category:
            category = row["category"]
            out += ["", f"# {category.replace('_', ' ')}"]
        values = [int(row[k]) for k in ("type", "health", "armor", "ammo", "points")]
        out.append(description(row))
        out.append("{:5d} {:4d} {:4d} {:5d} {:5d}".format(*values))
    out += ["", "! end of the definitions", ""]
    path = TOP / "data" / game / "veskar3x.dat"
    path.write_bytes("\r\n".join(out).encode("ascii"))
    print(f"{path.relative_to(TOP)}: {len(rows)} entries")


def main():
    with open(TOP / "data" / "thing-values.csv", newline="") as f:
        rows = list(csv.DictReader(line for line in f if not line.startswith("#")))
    for game in ("doom", "heretic", "hexen"):
        write(game, [r for r in rows if r["game"] == game])


if __name__ == "__main__":
    main()
