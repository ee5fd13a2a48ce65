#include "report/Page.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "io/Format.h"
#include "report/Svg.h"

namespace veskar {

namespace {

// Chart geometry, in SVG units: the legend, the axis title and two rows for
// the values of cut bars above the plot; the level names below it.
constexpr double kLeft = 56, kLegendY = 14, kMarksY = 30, kAxisTitleY = 50, kTop = 92, kPlotHeight = 180,
                 kLabelRoom = 64, kRightRoom = 40;
constexpr double kBarWidth = 7, kGroupGap = 9;
// The value of a cut bar stands on its group's row above the plot, so that
// the values of one level's bars never meet.
constexpr double kCutValueRows[kSkillGroups] = {kTop - 30, kTop - 19, kTop - 8};

constexpr const char* kStyle = R"(body { font-family: sans-serif; color: #222; margin: 1.5em auto; max-width: 62em; padding: 0 1em; }
h1 { font-size: 1.35em; margin-bottom: 0.2em; }
h2 { font-size: 1.1em; margin: 1.6em 0 0.3em; }
p { margin: 0.3em 0; line-height: 1.35; }
svg { display: block; width: 100%; height: auto; }
svg text { font-family: sans-serif; fill: #222; }
.g0 { fill: #2b6cb0; } .g1 { fill: #d69e2e; } .g2 { fill: #c53030; }
.tick { font-size: 10px; } .label { font-size: 10px; } .legend { font-size: 11px; }
.axistitle { font-size: 11px; font-style: italic; }
.nopoints { font-size: 10px; fill: #777; } .marker { fill: #222; }
.grid { stroke: #ddd; stroke-width: 1; } .zero, .axis { stroke: #555; stroke-width: 1; }
.cut { stroke: #fff; stroke-width: 2; } .cutkey { stroke: #555; stroke-width: 2; }
.cutvalue { font-size: 10px; }
.enough { stroke: #2f855a; stroke-width: 1.5; stroke-dasharray: 5 3; } .enoughlabel { font-size: 10px; fill: #2f855a; }
table { border-collapse: collapse; font-size: 0.8em; margin-top: 0.5em; }
th, td { border: 1px solid #bbb; padding: 0.15em 0.45em; text-align: right; }
th { background: #eee; }
td:nth-child(-n+3) { text-align: left; }
@media print { body { margin: 0; max-width: none; } h2 { break-after: avoid; } svg, tr { break-inside: avoid; } }
)";

// What a chart shows: a ratio to the points, or, when no level has points
// (a deathmatch WAD places no monster), the sum itself.
struct Ratio {
  const char* title;
  const char* axisTitle;  // what the value axis counts, in a level designer's words
  const char* sumTitle;
  const char* sumAxisTitle;
  int64_t GroupTotals::*sum;
  bool enoughLine;  // the line at 1.00 where the ammo stops being enough
};

constexpr Ratio kRatios[] = {
    {"Health per point", "health per monster hit point", "Health", "health on the level (a sum: no level has points)",
     &GroupTotals::health, false},
    {"Armor per point", "armor per monster hit point", "Armor", "armor on the level (a sum: no level has points)",
     &GroupTotals::armor, false},
    {"Ammo per point", "ammo damage per monster hit point", "Ammo",
     "ammo damage on the level (a sum: no level has points)", &GroupTotals::ammo, true}};

constexpr const char* kEnoughText = "below 1.00 the level's ammo cannot kill all of its monsters";

// A chart of ratios, or of sums.
struct Chart {
  const Ratio& ratio;
  bool sums;
  const char* title() const { return sums ? ratio.sumTitle : ratio.title; }
  const char* axisTitle() const { return sums ? ratio.sumAxisTitle : ratio.axisTitle; }
  bool enoughLine() const { return ratio.enoughLine && !sums; }
  // A group has a value when it has points, or always in a chart of sums.
  bool hasValue(const GroupTotals& g) const { return sums || g.points != 0; }
  double valueOf(const GroupTotals& g) const {
    return sums ? static_cast<double>(g.*ratio.sum) : pointsRatio(g.*ratio.sum, g.points);
  }
  std::string text(const GroupTotals& g) const {
    return sums ? std::to_string(g.*ratio.sum) : fixed2(valueOf(g));
  }
};

// The marks a chart draws, each explained in its legend.
struct Marks {
  bool lowest = false, cut = false, noPoints = false, enough = false;
};

// The groups' colours on one row, the marks on the next.
void writeLegend(std::string& svg, const Marks& marks) {
  double at = kLeft;
  for (int group = 0; group < kSkillGroups; ++group) {
    svgRect(svg, at, kLegendY - 9, 10, 10, std::string("g") + std::to_string(group), "");
    svgText(svg, at + 14, kLegendY, kSkillGroupNames[group].words, "legend");
    at += 78;
  }
  at = kLeft;
  if (marks.lowest) {
    svgMarker(svg, at + 5, kMarksY - 9, "marker", "");
    svgText(svg, at + 14, kMarksY, "lowest level of its group", "legend");
    at += 150;
  }
  if (marks.cut) {
    svgLine(svg, at, kMarksY - 2, at + 10, kMarksY - 6, "cutkey");
    svgText(svg, at + 14, kMarksY, "bar cut: its value above the chart", "legend");
    at += 196;
  }
  if (marks.noPoints) {
    svgText(svg, at + 5, kMarksY, "x", "nopoints", "middle");
    svgText(svg, at + 14, kMarksY, "no points (no monsters)", "legend");
    at += 148;
  }
  if (marks.enough) {
    svgLine(svg, at, kMarksY - 4, at + 14, kMarksY - 4, "enough");
    svgText(svg, at + 18, kMarksY, kEnoughText, "legend");
  }
}

// Calls visit(v) for every value the chart draws.
template <typename Visit>
void forEachValue(const LevelStore& rows, const Chart& chart, Visit visit) {
  rows.forEach([&](const LevelRow& row) {
    for (const GroupTotals& sums : row.totals.groups) {
      if (chart.hasValue(sums)) visit(chart.valueOf(sums));
    }
  });
}

// A double's bits as an unsigned number in the same order as the doubles.
uint64_t orderKey(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits >> 63 ? ~bits : bits | (uint64_t{1} << 63);
}

double fromOrderKey(uint64_t key) {
  const uint64_t bits = key >> 63 ? key & ~(uint64_t{1} << 63) : ~key;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The value at `rank` (from 0) of the chart's values in increasing order,
// found 16 bits of its order key at a time, one pass over the rows each:
// memory stays the same whatever the number of levels.
double valueAtRank(const LevelStore& rows, const Chart& chart, uint64_t rank) {
  std::vector<uint64_t> counts(1 << 16);
  uint64_t prefix = 0;
  for (int shift = 48; shift >= 0; shift -= 16) {
    std::fill(counts.begin(), counts.end(), 0);
    forEachValue(rows, chart, [&](double v) {
      const uint64_t key = orderKey(v);
      if (shift == 48 || (key >> (shift + 16)) == prefix) ++counts[(key >> shift) & 0xFFFF];
    });
    uint64_t digit = 0;
    while (rank >= counts[digit]) rank -= counts[digit++];
    prefix = (prefix << 16) | digit;
  }
  return fromOrderKey(prefix);
}

bool anyPoints(const LevelStore& rows) {
  bool any = false;
  rows.forEach([&](const LevelRow& row) {
    for (const GroupTotals& sums : row.totals.groups) any = any || sums.points != 0;
  });
  return any;
}

// The chart, written a level at a time.
void writeChart(DosWriter& out, const Chart& chart, const LevelStore& rows) {
  double lo = 0, largest = 0;
  uint64_t count = 0;
  Marks marks;
  // Per group, the level with the lowest ratio (the first of equals) and that ratio.
  long long lowest[kSkillGroups] = {-1, -1, -1};
  double lowestValue[kSkillGroups] = {};
  long long index = 0;
  rows.forEach([&](const LevelRow& row) {
    for (int group = 0; group < kSkillGroups; ++group) {
      const GroupTotals& sums = row.totals.groups[static_cast<std::size_t>(group)];
      if (!chart.hasValue(sums)) {
        marks.noPoints = true;
        continue;
      }
      const double v = chart.valueOf(sums);
      lo = std::min(lo, v);
      largest = count == 0 ? v : std::max(largest, v);
      ++count;
      if (lowest[group] < 0 || v < lowestValue[group]) {
        lowest[group] = index;
        lowestValue[group] = v;
      }
    }
    ++index;
  });
  // The top of the axis: the largest value, unless a few values stand far
  // above the rest; then four times the upper quartile, so that the small
  // bars stay readable and the tall ones are drawn cut, with their value.
  double top = 0;
  if (count > 0) {
    const double quartile = valueAtRank(rows, chart, (count * 3) / 4);
    top = quartile > 0 && largest > 5 * quartile ? 4 * quartile : largest;
  }
  // The ammo chart always reaches 1.00, so that its line stands on it.
  top = std::max(top, chart.enoughLine() ? 1.0 : 0.0);
  const Scale scale = niceScale(lo, top, kTop, kTop + kPlotHeight);
  marks.cut = count > 0 && largest > scale.hi;
  marks.lowest = count > 0;
  marks.enough = chart.enoughLine();
  const double groupWidth = kSkillGroups * kBarWidth + kGroupGap;
  const double plotEnd = kLeft + kGroupGap / 2 + groupWidth * static_cast<double>(rows.size());
  const double width = std::max(720.0, plotEnd + kRightRoom);
  const double height = kTop + kPlotHeight + kLabelRoom;
  std::string svg = "<svg viewBox=\"0 0 " + coordinate(width) + " " + coordinate(height) +
                    "\" role=\"img\" aria-label=\"" + escapeText(chart.title()) + " of every level, per skill group\">\n";
  writeLegend(svg, marks);
  svgText(svg, kLeft - 48, kAxisTitleY, std::string("value: ") + chart.axisTitle(), "axistitle");
  svgAxis(svg, scale, kLeft, plotEnd);
  if (chart.enoughLine()) {
    const double y = scale.y(1.0);
    svgLine(svg, kLeft, y, plotEnd, y, "enough");
    svgText(svg, plotEnd + 3, y + 3.5, "1.00", "enoughlabel");
  }
  const double zero = scale.y(0);
  long long i = 0;
  rows.forEach([&](const LevelRow& row) {
    if (out.failed()) return;
    out.write(svg);
    svg.clear();
    const std::string name(row.levelName());
    const double groupX = kLeft + kGroupGap + groupWidth * static_cast<double>(i);
    for (int group = 0; group < kSkillGroups; ++group) {
      const GroupTotals& sums = row.totals.groups[static_cast<std::size_t>(group)];
      const double x = groupX + group * kBarWidth;
      const std::string what = name + ", " + kSkillGroupNames[group].words + ": ";
      if (!chart.hasValue(sums)) {
        svgText(svg, x + (kBarWidth - 1) / 2, zero - 2, "x", "nopoints", "middle", 0, what + "no points");
        continue;
      }
      const double v = chart.valueOf(sums);
      const std::string cls = std::string("g") + std::to_string(group);
      const bool cut = v > scale.hi;
      const double y = cut ? scale.top : scale.y(v);
      svgRect(svg, x, std::min(y, zero), kBarWidth - 1, std::abs(zero - y), cls, what + chart.text(sums));
      if (cut) {
        // A white break near the top, and the value above the plot.
        svgLine(svg, x - 1, scale.top + 34, x + kBarWidth, scale.top + 31, "cut");
        svgText(svg, x + (kBarWidth - 1) / 2, kCutValueRows[group], chart.text(sums), "cutvalue", "middle");
      }
      if (lowest[group] == i) {
        svgMarker(svg, x + (kBarWidth - 1) / 2, kTop + kPlotHeight + 2, cls,
                  std::string("lowest ") + chart.title() + " on " + kSkillGroupNames[group].words + ": " + name);
      }
    }
    const double labelX = groupX + kSkillGroups * kBarWidth / 2;
    svgText(svg, labelX, kTop + kPlotHeight + 16, name, "label", "end", -45);
    ++i;
  });
  out.write(svg + "</svg>\n");
}

void writeTable(DosWriter& out, const LevelStore& rows) {
  std::string html = "<table>\n<thead><tr>";
  for (const std::string& name : csvHeader()) html += "<th>" + escapeText(name) + "</th>";
  out.write(html + "</tr></thead>\n<tbody>\n");
  rows.forEach([&](const LevelRow& row) {
    for (int group = 0; group < kSkillGroups && !out.failed(); ++group) {
      html = "<tr>";
      for (const std::string& cell : csvRow(row, group)) html += "<td>" + escapeText(cell) + "</td>";
      out.write(html + "</tr>\n");
    }
  });
  out.write("</tbody>\n</table>\n");
}

}  // namespace

void writeAllLevelsPage(DosWriter& out, std::string_view wadPath, const Game& game, const LevelStore& rows) {
  const std::string wad = escapeText(std::string(wadPath) + game.heading());
  const std::string levels = std::to_string(rows.size()) + (rows.size() == 1 ? " level" : " levels");
  out.write("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Balance of " + wad +
            "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n");
  const bool sums = !anyPoints(rows);
  const char* const shows =
      sums ? " analysed. No level has points in this game (no monsters to kill, as in deathmatch), so each chart "
             "shows a sum for every level instead of a ratio: the health, armor or ammo the level gives, three "
             "bars a level: skills 1+2, skill 3 and skill 4. "
           : " analysed. Each chart shows one ratio for every level, three bars a level: skills 1+2, skill 3 "
             "and skill 4. Points are the monsters' hit points, so a short bar is a level that gives the "
             "player little of that for the monsters it has. ";
  out.write("<h1>Balance of " + wad + ": " + levels + "</h1>\n<p>" + levels + shows +
            "Each chart's legend explains its marks; hold the pointer over a bar for its value. "
            "Bytes of level names that are not printable ASCII are shown as \\xHH.</p>\n");
  for (const Ratio& ratio : kRatios) {
    if (out.failed()) return;
    const Chart chart{ratio, sums};
    out.write(std::string("<h2>") + chart.title() + "</h2>\n");
    writeChart(out, chart, rows);
  }
  out.write("<h2>The figures</h2>\n<p>The rows of all-levels.csv: ratios are empty where a group has no points."
            "</p>\n");
  writeTable(out, rows);
  out.write("</body>\n</html>\n");
}

}  // namespace veskar
