#!/usr/bin/env python3
"""Checks all-levels.html against all-levels.csv with Python's own parsers,
and, where Chromium is installed, that the page renders its bars.

  checkPage.py VESKAR_BINARY VESKARHX_BINARY

A page of a small WAD made here (level names with <, & and a control byte)
and, when Debian's freedoom package is installed, of freedoom2.wad.
"""
import csv
import html.parser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

FREEDOOM2 = "/usr/share/games/doom/freedoom2.wad"
COLOURS = {"#2b6cb0": (0x2B, 0x6C, 0xB0), "#d69e2e": (0xD6, 0x9E, 0x2E), "#c53030": (0xC5, 0x30, 0x30)}


def wad(lumps):
    data, directory = b"", b""
    for name, body in lumps:
        directory += struct.pack("<II", 12 + len(data), len(body)) + name.ljust(8, b"\0")
        data += body
    return b"PWAD" + struct.pack("<II", len(lumps), 12 + len(data)) + data + directory


def things(*records):
    return b"".join(struct.pack("<hhhhH", *r) for r in records)


class Page(html.parser.HTMLParser):
    """The table's cells, every attribute, the titles in the charts, per
    chart (svg) its texts, lines and polygons with their attributes, the
    no-chart sentences, and the style sheet."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.attributes, self.titles, self.owners = [], [], [], []
        self.charts, self.nocharts, self.style = [], [], ""
        self.starved, self.spans = [], None
        self.cell = self.text = None
        self.in_title = self.in_svg = self.in_style = self.in_nochart = self.in_item = False
        self.element = None  # the tag and class of the last shape or text begun in a chart

    def handle_starttag(self, tag, attrs):
        self.attributes += attrs
        a = dict(attrs)
        if tag == "svg":
            self.in_svg = True
            self.charts.append({"texts": [], "lines": [], "polygons": []})
        elif tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag == "title" and self.in_svg:  # the charts' titles, not the page's
            self.in_title = True
            self.titles.append("")
            self.owners.append(self.element)
        elif tag == "text" and self.in_svg:
            self.text = dict(a, body="")
            self.element = (tag, a.get("class", ""))
        elif tag in ("line", "polygon") and self.in_svg:
            self.charts[-1][tag + "s"].append(a)
            self.element = (tag, a.get("class", ""))
            if tag == "line":
                self.charts[-1]["lines"][-1]["title"] = ""
        elif tag == "rect" and self.in_svg:
            self.element = (tag, a.get("class", ""))
        elif tag == "li":
            self.starved.append({"text": ""})
            self.in_item = True
        elif tag == "span" and self.starved is not None and a.get("class") in ("level", "title", "group", "value"):
            self.spans = a.get("class")
            self.starved[-1].setdefault(self.spans, []).append("")
        elif tag == "style":
            self.in_style = True
        elif tag == "p" and a.get("class") == "nochart":
            self.in_nochart = True
            self.nocharts.append("")

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.rows[-1].append(self.cell)
            self.cell = None
        elif tag == "title":
            self.in_title = False
        elif tag == "svg":
            self.in_svg = False
        elif tag == "text" and self.text is not None:
            self.charts[-1]["texts"].append(self.text)
            self.text = None
        elif tag == "style":
            self.in_style = False
        elif tag == "p":
            self.in_nochart = False
        elif tag == "span":
            self.spans = None
        elif tag == "li":
            self.in_item = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.in_title:
            self.titles[-1] += data
            if self.owners[-1] and self.owners[-1][0] == "line":
                self.charts[-1]["lines"][-1]["title"] += data
        if self.spans:
            self.starved[-1][self.spans][-1] += data
        if self.in_item:
            self.starved[-1]["text"] += data
        if self.text is not None and not self.in_title:
            self.text["body"] += data
        if self.in_style:
            self.style += data
        if self.in_nochart:
            self.nocharts[-1] += data


def shown(name):
    """A level name or title (read as Latin-1) as the page shows it: a whole
    UTF-8 character as itself, every other byte that is not printable ASCII
    (the C1 controls' too) as \\xHH."""
    data = name.encode("latin-1")
    out, i = [], 0
    while i < len(data):
        for length in (2, 3, 4):
            try:
                char = data[i:i + length].decode("utf-8")
            except UnicodeDecodeError:
                continue
            if len(char) == 1 and ord(char) >= 0xA0:
                out.append(char)
                i += length
                break
        else:
            b = data[i]
            out.append(chr(b) if 0x20 <= b < 0x7F else "\\x%02X" % b)
            i += 1
    return "".join(out)


def run_all_levels(veskar, wad_path, directory):
    subprocess.run([veskar, wad_path, "/A"], cwd=directory, stdout=subprocess.DEVNULL, check=False)
    page_bytes = open(os.path.join(directory, "all-levels.html"), "rb").read()
    with open(os.path.join(directory, "all-levels.csv"), newline="", encoding="latin-1") as f:
        table = list(csv.reader(f))
    return page_bytes, table


def run_on_lumps(veskar, work, name, lumps):
    """An all-levels run on NAME.wad, made of these lumps, in a directory of
    its own: the directory, the page's bytes and the CSV's rows."""
    directory = os.path.join(work, name)
    os.mkdir(directory)
    open(os.path.join(directory, name + ".wad"), "wb").write(wad(lumps))
    return (directory,) + run_all_levels(veskar, name + ".wad", directory)


def check_page(page_bytes, table, failures, label):
    page = Page()
    page.feed(page_bytes.decode("utf-8"))
    expected = [[shown(cell) for cell in row] for row in table]
    if page.rows != expected:
        failures.append(f"{label}: the page's table differs from all-levels.csv")
    for name, value in page.attributes:
        if name in ("src", "href", "srcset", "xlink:href", "action", "data") and not (value or "").startswith("#"):
            failures.append(f"{label}: the page loads {name}={value!r}")
    lowered = page_bytes.lower()
    for word in (b"<script", b"<link", b"<img", b"<iframe", b"@import", b"url("):
        if word in lowered:
            failures.append(f"{label}: the page holds {word.decode()}")
    return page


GROUP_WORDS = {"1+2": "skills 1+2", "3": "skill 3", "4": "skill 4"}
RATIO_COLUMNS = (8, 9, 10)  # health, armor and ammo per point: one chart each, in this order
SUM_COLUMNS = (4, 5, 6)  # health, armor and ammo: the charts of a page where no level has points


def check_bar_titles(page, table, failures, label, sums=False):
    """Every bar's title (and every "no points" note) is the CSV's value, in
    chart, level and group order: the ratios, or the sums where no level has
    points."""
    expected = []
    for column in SUM_COLUMNS if sums else RATIO_COLUMNS:
        for row in table[1:]:
            value = row[column] or "no points"
            expected.append(f"{shown(row[0])}, {GROUP_WORDS[row[2]]}: {value}")
    bars = [t for t, owner in zip(page.titles, page.owners)
            if owner and (owner[0] == "rect" or owner[1] == "nopoints")]
    if bars != expected:
        wrong = next((i for i, (a, b) in enumerate(zip(bars, expected)) if a != b), min(len(bars), len(expected)))
        failures.append(f"{label}: bar titles differ from all-levels.csv from title {wrong}: "
                        f"{bars[wrong:wrong + 2]} against {expected[wrong:wrong + 2]}")


def font_size(style, css_class):
    import re
    match = re.search(r"\." + css_class + r"\b[^{]*\{[^}]*font-size:\s*([0-9.]+)px", style)
    return float(match.group(1)) if match else None


AXIS_TITLES = ("health per monster hit point", "armor per monster hit point", "ammo damage per monster hit point")
SUM_AXIS_TITLES = ("health on the level (a sum: no level has points)", "armor on the level (a sum: no level has points)",
                   "ammo damage on the level (a sum: no level has points)")


def check_chart_rules(page_bytes, failures, label, sums=False):
    """Axis titles, a legend that explains every mark drawn, readable values,
    and the ammo chart's line at 1.00 where the scale puts 1.00 (none in a
    chart of sums)."""
    charts = Page()
    charts.feed(page_bytes.decode("utf-8"))
    if len(charts.charts) != 3:
        failures.append(f"{label}: {len(charts.charts)} charts, not 3")
        return
    tick_size = font_size(charts.style, "tick")
    for name in ("cutvalue", "nopoints", "label", "legend", "axistitle", "enoughlabel"):
        size = font_size(charts.style, name)
        if size is None or tick_size is None or size < tick_size:
            failures.append(f"{label}: .{name} is written smaller than the tick labels ({size} < {tick_size})")
    for chart, axis_title in zip(charts.charts, SUM_AXIS_TITLES if sums else AXIS_TITLES):
        texts = chart["texts"]
        legend = " ".join(t["body"] for t in texts if t.get("class") == "legend")
        if not any(t.get("class") == "axistitle" and axis_title in t["body"] for t in texts):
            failures.append(f"{label}: no axis title '{axis_title}'")
        for t in texts:
            if t.get("class") in ("cutvalue", "tick", "nopoints", "enoughlabel") and "transform" in t:
                failures.append(f"{label}: a value written turned: {t['body']!r}")
        marks = {
            "lowest of its group": any(p.get("class", "").startswith("g") for p in chart["polygons"]),
            "bar cut": any(l.get("class") == "cut" for l in chart["lines"]),
            "no points": any(t.get("class") == "nopoints" and t["body"] == "x" and t is not None for t in texts
                             if t.get("y") and float(t["y"]) > 60),
            "below 1.00": any(l.get("class") == "enough" for l in chart["lines"]),
        }
        for words, drawn in marks.items():
            if drawn and words not in legend:
                failures.append(f"{label} ({axis_title}): the legend does not explain '{words}': {legend!r}")
        enough = [l for l in chart["lines"] if l.get("class") == "enough" and l.get("x2") != l.get("x1") and
                  float(l["y1"]) > 60]
        if axis_title.startswith("ammo") and not sums:
            ticks = sorted((float(t["body"]), float(t["y"]) - 3.5) for t in texts if t.get("class") == "tick")
            if len(enough) != 1 or len(ticks) < 2:
                failures.append(f"{label}: the ammo chart has {len(enough)} lines at 1.00")
                continue
            (v0, y0), (v1, y1) = ticks[0], ticks[-1]
            at = y0 + (1.0 - v0) * (y1 - y0) / (v1 - v0)
            if abs(float(enough[0]["y1"]) - at) > 0.15:
                failures.append(f"{label}: the 1.00 line stands at {enough[0]['y1']}, the scale puts 1.00 at {at:.1f}")
        elif enough:
            failures.append(f"{label} ({axis_title}): a line at 1.00 where there is none")


def check_axes_and_lines(page_bytes, failures, label, references):
    """No two tick labels of an axis alike; each reference line where the
    chart's tick labels put its value, and as many as there should be."""
    charts = Page()
    charts.feed(page_bytes.decode("utf-8"))
    for number, chart in enumerate(charts.charts):
        ticks = [t for t in chart["texts"] if t.get("class") == "tick"]
        bodies = [t["body"] for t in ticks]
        if len(set(bodies)) != len(bodies):
            failures.append(f"{label}: chart {number} repeats a tick label: {bodies}")
        points = sorted((float(t["body"]), float(t["y"]) - 3.5) for t in ticks)
        # The plot's reference lines, each with its tooltip; the legend's have none.
        refs = [l for l in chart["lines"] if "ref" in l.get("class", "").split() and l.get("title")]
        if len(refs) != (3 if references else 0):
            failures.append(f"{label}: chart {number} draws {len(refs)} reference lines")
        for line in refs:
            value = float(line["title"].rsplit(": ", 1)[1])
            (v0, y0), (v1, y1) = points[0], points[-1]
            at = y0 + (value - v0) * (y1 - y0) / (v1 - v0)
            if abs(float(line["y1"]) - at) > 0.15:
                failures.append(f"{label}: a reference line at {line['y1']}, its value {value} at {at:.1f}")


def starved_figures(row):
    """A starved group as the list gives it, from the CSV's row."""
    ammo, points = int(row[6]), int(row[7])
    if ammo == 0:
        return f"{row[2]}: no ammo for {points:,} points"
    return f"{row[2]}: {row[10]} ammo for {points:,} points, {points - ammo:,} short"


def check_starved_list(page, table, failures, label):
    """The list above the charts: exactly the CSV's groups under 1.00 ammo per
    point, each with the figures behind its ratio."""
    listed = sorted((item["level"][0], group) for item in page.starved if "level" in item
                    for group in item["text"].split(" \u2014 ", 1)[1].split("; "))
    expected = sorted((shown(row[0]), starved_figures(row)) for row in table[1:]
                      if row[10] and float(row[10]) < 1.0)
    if listed != expected:
        failures.append(f"{label}: the starved list {listed} against the CSV's {expected}")
    for item in page.starved:
        if "level" in item:
            titles = {shown(r[0]): shown(r[13]) for r in table[1:]}
            if item.get("title", [""])[0] != titles.get(item["level"][0], ""):
                failures.append(f"{label}: the starved list names {item['level'][0]} without its title")


def png_pixels(path):
    """The RGB pixels of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, chunks, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            chunks += body
        pos += 12 + length
    raw = zlib.decompress(chunks)
    stride = width * channels
    previous = bytearray(stride)
    pixels = set()
    for row in range(height):
        line = raw[row * (stride + 1):(row + 1) * (stride + 1)]
        kind, line = line[0], bytearray(line[1:])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        for i in range(0, stride, channels):
            pixels.add(tuple(line[i:i + 3]))
        previous = line
    return pixels


def render(page_path, png_path):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        return False
    profile = tempfile.mkdtemp(prefix="veskar-chromium-")
    args = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--hide-scrollbars", f"--user-data-dir={profile}",
            f"--screenshot={png_path}", "--window-size=1100,2400", "file://" + os.path.abspath(page_path)]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=False)
    shutil.rmtree(profile, ignore_errors=True)
    return os.path.exists(png_path)


def main():
    veskar, veskarhx = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = []
    work = tempfile.mkdtemp(prefix="veskar-page-")
    try:
        odd, page_bytes, table = run_on_lumps(veskar, work, "odd", [
            (b"MAP01", b""), (b"THINGS", things((1, 1, 0, 3004, 7), (2, 2, 0, 2011, 7))),
            (b"Ch\xc3\xa2t", b""), (b"THINGS", things((3, 3, 0, 3004, 7))),
            (b"X\xe9\xc2\x85", b""), (b"THINGS", things((3, 3, 0, 3004, 7))),
            (b"UMAPINFO", 'MAP MAP01 { levelname = "Château fort" }'.encode()),
            (b"<b>&\x01", b""), (b"THINGS", things((3, 3, 0, 2011, 7))),
        ])
        page = check_page(page_bytes, table, failures, "odd names")
        if b"<b>" in page_bytes or b"\x01" in page_bytes or b"&\\x01" in page_bytes:
            failures.append("odd names: a level name appears unescaped")
        if "<b>&\\x01" not in page.rows[-1][0]:
            failures.append(f"odd names: the name is not shown escaped: {page.rows[-1][0]!r}")
        # Valid UTF-8 as its characters, every other byte as \\xHH.
        text = page_bytes.decode("utf-8")
        for word in ("Château fort", "Chât", "X\\xE9\\xC2\\x85"):
            if word not in text:
                failures.append(f"odd names: the page does not show {word!r}")
        if not any("no points" in t for t in page.titles):
            failures.append("odd names: a group without points does not say so")
        again, _ = run_all_levels(veskar, "odd.wad", odd)
        if again != page_bytes:
            failures.append("odd names: the same run wrote other bytes")
        check_bar_titles(page, table, failures, "odd names")

        # Two levels that tie for the lowest: both are marked.
        _, tie_bytes, tie_table = run_on_lumps(veskar, work, "tie", [
            (b"MAP01", b""), (b"THINGS", things((1, 1, 0, 3004, 7), (2, 2, 0, 2011, 7))),
            (b"MAP02", b""), (b"THINGS", things((1, 1, 0, 3004, 7), (2, 2, 0, 2011, 7))),
            (b"MAP03", b""), (b"THINGS", things((1, 1, 0, 3004, 7), (2, 2, 0, 2011, 7), (3, 3, 0, 2011, 7))),
        ])
        tie = check_page(tie_bytes, tie_table, failures, "tie")
        for level in ("MAP01", "MAP02"):
            if f"lowest Health per point on skills 1+2: {level}" not in tie.titles:
                failures.append(f"tied levels: {level} is not marked as a lowest")
        if "lowest Health per point on skills 1+2: MAP03" in tie.titles:
            failures.append("tied levels: MAP03 is marked, though it is not the lowest")

        # Levels whose ratios differ by group: zombiemen and shotgun guys on
        # some skills, bullets, shells, a stimpack and armor on others.
        _, page_bytes, table = run_on_lumps(veskar, work, "mixed", [
            (b"MAP01", b""), (b"THINGS", things((1, 1, 0, 3004, 7), (2, 2, 0, 9, 4), (3, 3, 0, 2007, 7),
                                                (4, 4, 0, 2008, 1))),
            (b"MAP02", b""), (b"THINGS", things((1, 1, 0, 9, 6), (2, 2, 0, 2018, 7), (3, 3, 0, 2011, 3))),
            (b"MAP03", b""), (b"THINGS", things((1, 1, 0, 3004, 1), (2, 2, 0, 2048, 7))),
            (b"MAP04", b""), (b"THINGS", things((1, 1, 0, 3004, 7), (2, 2, 0, 3004, 7))),
            (b"MAP05", b""), (b"THINGS", things((1, 1, 0, 9, 7), *[(i, i, 0, 2046, 7) for i in range(3, 12)])),
            (b"MAP06", b""), (b"THINGS", things((1, 1, 0, 3004, 7), (2, 2, 0, 2007, 7))),
            (b"MAP07", b""), (b"THINGS", things((1, 1, 0, 9, 7), (2, 2, 0, 2008, 7))),
        ])
        page = check_page(page_bytes, table, failures, "mixed levels")
        check_bar_titles(page, table, failures, "mixed levels")
        check_chart_rules(page_bytes, failures, "mixed levels")
        check_axes_and_lines(page_bytes, failures, "mixed levels", references=True)
        check_starved_list(page, table, failures, "mixed levels")
        if not any(row[8] for row in table[1:]) or all(row[8] == table[1][8] for row in table[1:]):
            failures.append("mixed levels: the fixture gives no differing ratios")
        if b'class="cut"' not in page_bytes:
            failures.append("mixed levels: the fixture draws no cut bar")

        # A WAD without monsters (a deathmatch WAD): the charts show the sums.
        _, page_bytes, table = run_on_lumps(veskar, work, "empty", [
            (b"MAP01", b""), (b"THINGS", things((1, 1, 0, 2011, 7), (2, 2, 0, 2008, 7), (3, 3, 0, 2018, 3))),
            (b"MAP02", b""), (b"THINGS", things((1, 1, 0, 1, 7), (2, 2, 0, 2012, 1))),
        ])
        page = check_page(page_bytes, table, failures, "no points")
        check_bar_titles(page, table, failures, "no points", sums=True)
        check_chart_rules(page_bytes, failures, "no points", sums=True)
        if b'class="enough"' in page_bytes or b"no points (no monsters)" in page_bytes:
            failures.append("no points: a chart of sums draws a 1.00 line or no-points marks")

        # veskarhx draws no reference line, and says so once.
        hexen = os.path.join(work, "hexen")
        os.mkdir(hexen)
        open(os.path.join(hexen, "h.wad"), "wb").write(wad([
            (b"MAP01", b""), (b"THINGS", b"".join(struct.pack("<hhhhhhHB5s", 0, i, i, 0, 0, t, 0x07E7, 0, b"")
                                                  for i, t in enumerate((10030, 10030, 8005, 122)))),
            (b"BEHAVIOR", b""),
        ]))
        subprocess.run([veskarhx, "h.wad", "/A"], cwd=hexen, stdout=subprocess.DEVNULL, check=False)
        page_bytes = open(os.path.join(hexen, "all-levels.html"), "rb").read()
        check_axes_and_lines(page_bytes, failures, "veskarhx", references=False)
        if page_bytes.count(b"No reference lines are drawn") != 1:
            failures.append("veskarhx: the page does not say once that it draws no reference lines")

        if os.path.exists(FREEDOOM2):
            free = os.path.join(work, "freedoom2")
            os.mkdir(free)
            page_bytes, table = run_all_levels(veskar, FREEDOOM2, free)
            page = check_page(page_bytes, table, failures, "freedoom2.wad")
            check_bar_titles(page, table, failures, "freedoom2.wad")
            check_chart_rules(page_bytes, failures, "freedoom2.wad")
            check_axes_and_lines(page_bytes, failures, "freedoom2.wad", references=True)
            check_starved_list(page, table, failures, "freedoom2.wad")
            if not page.starved or table[1][13] != "Hydroelectric Plant":
                failures.append("freedoom2.wad: no starved level listed, or MAP01 without its title")
            bars = [t for t, owner in zip(page.titles, page.owners) if owner and owner[0] == "rect"]
            # The marked lowest ammo per point on skill 4 is the CSV's.
            # Every level tied for it is marked.
            skill4 = [r for r in table[1:] if r[2] == "4" and r[10]]
            least = min(skill4, key=lambda r: float(r[10]))[10]
            tied = [f"lowest Ammo per point on skill 4: {r[0]}" for r in skill4 if r[10] == least]
            lowest = [t for t in page.titles if t.startswith("lowest Ammo per point on skill 4")]
            if lowest != tied:
                failures.append(f"freedoom2.wad: {lowest} marked, the CSV's lowest are {tied}")
            if len(bars) != 3 * 3 * 32:
                failures.append(f"freedoom2.wad: {len(bars)} bars, not 288")
            png = os.path.join(free, "page.png")
            if render(os.path.join(free, "all-levels.html"), png):
                pixels = png_pixels(png)
                for name, colour in COLOURS.items():
                    if colour not in pixels:
                        failures.append(f"freedoom2.wad: the rendered page has no {name} bars")
                print("rendered freedoom2.wad's page: %d colours" % len(pixels))
            else:
                print("no chromium: the page was not rendered")
        else:
            print("freedoom2.wad is not installed: its page was not checked")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(failure)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
