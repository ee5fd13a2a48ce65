#include "report/Page.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "io/Format.h"
#include "report/Svg.h"

namespace veskar {

namespace {

// Chart geometry, in SVG units: the legend's rows, the axis title and rows
// for the values of cut bars above the plot; the level names (and titles)
// below it, slanted, which reach back left and down as far as they are long.
constexpr double kLeastLeft = 56;
constexpr double kLegendY = 14, kLegendRow = 16, kPlotHeight = 180, kRightRoom = 40;
// The legend's rows end before this (and before the chart's right edge),
// so that a window of 800 pixels shows them whole, the chart drawn at nine
// tenths of its size.
constexpr double kLegendEnd = 780;
// The font sizes of the level labels and of the legends, in pixels.
constexpr double kLabelFont = 10, kLegendFont = 11;
constexpr double kSlant = 0.7071;  // a label at 45 degrees: its width across and down
// How much of a title the axis shows beside the level's name; the tooltip
// has it whole.
constexpr std::size_t kShownTitle = 18;
// The same for a level's name: a PK3's maps/ level may have 64 bytes.
constexpr std::size_t kShownName = 12;
constexpr double kBarWidth = 7, kGroupGap = 9;
// The value of a cut bar stands on its group's row above the plot, so that
// the values of one level's bars never meet: this far above the plot.
constexpr double kCutValueRows[kSkillGroups] = {30, 19, 8};

constexpr const char* kStyle = R"(body { font-family: sans-serif; color: #222; margin: 1.5em auto; max-width: 90em; padding: 0 1em; }
.chart, .figures { overflow-x: auto; }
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
.ref { stroke-width: 1.5; stroke-dasharray: 2 2; fill: none; } .ref0 { stroke: #2b6cb0; } .ref1 { stroke: #d69e2e; } .ref2 { stroke: #c53030; }
.starved { stroke: #111; stroke-width: 1; } .starvedmark { font-size: 11px; font-weight: bold; }
ul.starved { margin: 0.3em 0; padding-left: 1.4em; line-height: 1.35; }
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
  Sum GroupTotals::*sum;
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
    return sums ? sumText(g.*ratio.sum) : fixed2(valueOf(g));
  }
};

// The marks a chart draws, each explained in its legend.
struct Marks {
  bool lowest = false, cut = false, noPoints = false, enough = false, starved = false;
  const References* references = nullptr;  // the reference lines drawn, and for which ratio
  int ratio = 0;
};

constexpr const char* kStarvedText = "a bar under 1.00 per point: the level's ammo cannot kill all of its monsters";
constexpr const char* kReferenceText = "median of the 32 levels of Freedoom: Phase 2, per group";

// A ratio's text as the CSV shows it is under 1.00.
bool isUnderOne(double ratio) {
  const std::string text = fixed2(ratio);
  return text[0] == '-' || text.compare(0, 2, "0.") == 0;
}

// What a text takes across, at most about, at a font size: each character
// as wide as it is in the widest of the sans-serif fonts a browser may use
// (W and M widest, then capitals, then lowercase and digits), a character
// beyond ASCII as wide as a W. UTF-8's bytes after a first byte are no
// characters of their own.
double textWidth(std::string_view text, double font) {
  double ems = 0;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xC0) == 0x80) continue;
    if (u >= 0x80 || c == 'W' || c == 'M' || c == 'm' || c == 'w' || c == '@' || c == '%') {
      ems += 0.96;
    } else if ((c >= 'A' && c <= 'Z') || c == '&') {
      ems += 0.74;
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '?') {
      ems += 0.58;
    } else {
      ems += 0.36;  // a space, a point, a stroke
    }
  }
  return ems * font;
}

// One entry of a legend: its mark, drawn at (x, y), and its text after it.
struct LegendEntry {
  double markWidth;
  const char* text;
  std::function<void(std::string&, double x, double y)> mark;
};

// The legend: the groups' colours on its first row, then each mark's entry,
// in rows that end before `end`. Returns the y of its last row.
double writeLegend(std::string& svg, const Marks& marks, double left, double end) {
  double at = left;
  for (int group = 0; group < kSkillGroups; ++group) {
    svgRect(svg, at, kLegendY - 9, 10, 10, std::string("g") + std::to_string(group), "");
    svgText(svg, at + 14, kLegendY, kSkillGroupNames[group].words, "legend");
    at += 78;
  }
  std::vector<LegendEntry> entries;
  if (marks.lowest) {
    entries.push_back({10, "lowest of its group, ties too",
                       [](std::string& out, double x, double y) { svgMarker(out, x + 5, y - 9, "marker", ""); }});
  }
  if (marks.cut) {
    entries.push_back({10, "bar cut: its value above the chart",
                       [](std::string& out, double x, double y) { svgLine(out, x, y - 2, x + 10, y - 6, "cutkey"); }});
  }
  if (marks.noPoints) {
    entries.push_back({10, "no points (no monsters)", [](std::string& out, double x, double y) {
                         svgText(out, x + 5, y, "x", "nopoints", "middle");
                       }});
  }
  if (marks.enough) {
    entries.push_back({14, kEnoughText,
                       [](std::string& out, double x, double y) { svgLine(out, x, y - 4, x + 14, y - 4, "enough"); }});
  }
  if (marks.starved) {
    entries.push_back({10, kStarvedText, [](std::string& out, double x, double y) {
                         svgText(out, x + 5, y, "!", "starvedmark", "middle");
                       }});
  }
  if (marks.references) {
    entries.push_back({22, kReferenceText, [](std::string& out, double x, double y) {
                         for (int group = 0; group < kSkillGroups; ++group) {
                           svgLine(out, x + group * 8, y - 4, x + group * 8 + 6, y - 4, "ref ref" + std::to_string(group));
                         }
                       }});
  }
  double y = kLegendY;
  at = end;  // the first entry starts a row
  for (const LegendEntry& entry : entries) {
    const double width = entry.markWidth + 4 + textWidth(entry.text, kLegendFont);
    if (at > left && at + width > end) {
      y += kLegendRow;
      at = left;
    }
    entry.mark(svg, at, y);
    svgText(svg, at + entry.markWidth + 4, y, entry.text, "legend");
    at += width + 16;
  }
  return y;
}

// The name beside a level's bars, and its title in short.
std::string axisLabel(const LevelRow& row) {
  std::string label(row.levelName());
  if (label.size() > kShownName) {
    std::size_t cut = kShownName - 1;
    while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    label = label.substr(0, cut) + "...";
  }
  const std::string_view title = row.levelTitle();
  if (title.empty()) return label;
  std::string shown(title.substr(0, kShownTitle));
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return label + " " + shown + (title.size() > kShownTitle ? "..." : "");
}

// Where the plot starts, so that every level's slanted label, which reaches
// back left of its bars as far as it is long, stays on the chart; and how
// far the labels reach below the plot.
struct LabelRoom {
  double left = kLeastLeft;
  double below = 0;
};
LabelRoom labelRoom(const LevelStore& rows, double groupWidth, double labelOffset) {
  LabelRoom room;
  long long i = 0;
  rows.forEach([&](const LevelRow& row) {
    const double reach = textWidth(axisLabel(row), kLabelFont) * kSlant;
    room.left = std::max(room.left, reach + 4 - labelOffset - groupWidth * static_cast<double>(i));
    room.below = std::max(room.below, reach);
    ++i;
  });
  return room;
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

// The value at `rank` (from 0) of the chart's values in increasing order.
double valueAtRank(const LevelStore& rows, const Chart& chart, std::size_t rank) {
  std::vector<double> values;
  forEachValue(rows, chart, [&](double v) { values.push_back(v); });
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
  return values[rank];
}

bool anyPoints(const LevelStore& rows) {
  bool any = false;
  rows.forEach([&](const LevelRow& row) {
    for (const GroupTotals& sums : row.totals.groups) any = any || sums.points != 0;
  });
  return any;
}

// The chart, written a level at a time. `references`: the reference lines
// to draw, if any.
void writeChart(DosWriter& out, const Chart& chart, int ratioIndex, const References* references,
                const LevelStore& rows) {
  double lo = 0, largest = 0;
  uint64_t count = 0;
  Marks found;
  // Per group, the level with the lowest value (the first of equals) and that value.
  long long lowest[kSkillGroups] = {-1, -1, -1};
  double lowestValue[kSkillGroups] = {};
  long long index = 0;
  rows.forEach([&](const LevelRow& row) {
    for (int group = 0; group < kSkillGroups; ++group) {
      const GroupTotals& sums = row.totals.groups[static_cast<std::size_t>(group)];
      if (!chart.hasValue(sums)) {
        found.noPoints = true;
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
    const double quartile = valueAtRank(rows, chart, static_cast<std::size_t>((count * 3) / 4));
    top = quartile > 0 && largest > 5 * quartile ? 4 * quartile : largest;
  }
  // The ammo chart always reaches 1.00, so that its line stands on it; every
  // chart reaches its reference lines.
  top = std::max(top, chart.enoughLine() ? 1.0 : 0.0);
  if (chart.sums) references = nullptr;
  for (int group = 0; references && group < kSkillGroups; ++group) {
    top = std::max(top, references->value[ratioIndex][group]);
  }
  // Above the plot, the legend's rows, the axis title and the rows of cut
  // values; below it, the labels.
  std::string legend;
  const double groupWidth = kSkillGroups * kBarWidth + kGroupGap;
  const LabelRoom room = labelRoom(rows, groupWidth, kGroupGap + kSkillGroups * kBarWidth / 2);
  const double kLeft = room.left;
  Marks marks;
  // The ammo chart keeps at least a fifth of its height below 1.00, where
  // the starved bars are: taller bars are drawn cut, with their value.
  marks = found;
  marks.lowest = count > 0;
  marks.enough = chart.enoughLine();
  marks.starved = chart.enoughLine() && count > 0 && lo < 1.0 && [&] {
    bool any = false;
    forEachValue(rows, chart, [&](double v) { any = any || isUnderOne(v); });
    return any;
  }();
  marks.references = references;
  marks.ratio = ratioIndex;
  // Whether a bar is cut is known once the scale is; the legend's rows do
  // not depend on it: its entry is always room for one.
  marks.cut = true;
  const double plotEnd = kLeft + kGroupGap / 2 + groupWidth * static_cast<double>(rows.size());
  const double width = std::max(720.0, plotEnd + kRightRoom);
  const double legendEnd = std::min(kLegendEnd, width - 4);
  const double axisTitleY = writeLegend(legend, marks, kLeft, legendEnd) + 20;
  const double kTop = axisTitleY + 42;
  Scale scale = niceScale(lo, top, kTop, kTop + kPlotHeight);
  for (double cap = 5; chart.enoughLine() && (1.0 - scale.lo) * 5 < scale.hi - scale.lo && cap > 1.5; cap -= 0.5) {
    scale = niceScale(lo, std::min(top, cap), kTop, kTop + kPlotHeight);
  }
  marks.cut = count > 0 && largest > scale.hi;
  legend.clear();
  writeLegend(legend, marks, kLeft, legendEnd);
  const double height = kTop + kPlotHeight + 16 + room.below + 8;
  // A narrow window scrolls the chart rather than shrink its text below
  // nine tenths of its size.
  std::string svg = "<div class=\"chart\"><svg style=\"min-width: " + coordinate(width * 0.9) + "px\" viewBox=\"0 0 " +
                    coordinate(width) + " " + coordinate(height) +
                    "\" role=\"img\" aria-label=\"" + escapeText(chart.title()) + " of every level, per skill group\">\n";
  svg += legend;
  svgText(svg, kLeft - 48, axisTitleY, std::string("value: ") + chart.axisTitle(), "axistitle");
  svgAxis(svg, scale, kLeft, plotEnd);
  if (chart.enoughLine()) {
    const double y = scale.y(1.0);
    svgLine(svg, kLeft, y, plotEnd, y, "enough");
    svgText(svg, plotEnd + 3, y + 3.5, "1.00", "enoughlabel");
  }
  for (int group = 0; references && group < kSkillGroups; ++group) {
    const double y = scale.y(references->value[ratioIndex][group]);
    svgLine(svg, kLeft, y, plotEnd, y, "ref ref" + std::to_string(group),
            std::string(kReferenceText) + ", " + kSkillGroupNames[group].words + ": " +
                references->text[ratioIndex][group]);
  }
  // The lowest value of each group as it is shown: every level that shows
  // it is marked, ties and all.
  std::string lowestText[kSkillGroups];
  for (int group = 0; group < kSkillGroups; ++group) {
    if (lowest[group] >= 0) lowestText[group] = chart.sums ? "" : fixed2(lowestValue[group]);
  }
  if (chart.sums) {
    index = 0;
    rows.forEach([&](const LevelRow& row) {
      for (int group = 0; group < kSkillGroups; ++group) {
        if (lowest[group] == index) lowestText[group] = chart.text(row.totals.groups[static_cast<std::size_t>(group)]);
      }
      ++index;
    });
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
      const bool starved = chart.enoughLine() && isUnderOne(v);
      svgRect(svg, x, std::min(y, zero), kBarWidth - 1, std::abs(zero - y), starved ? cls + " starved" : cls,
              what + chart.text(sums));
      if (starved) svgText(svg, x + (kBarWidth - 1) / 2, std::min(y, zero) - 3, "!", "starvedmark", "middle");
      if (cut) {
        // A white break near the top, and the value above the plot.
        svgLine(svg, x - 1, scale.top + 34, x + kBarWidth, scale.top + 31, "cut");
        svgText(svg, x + (kBarWidth - 1) / 2, kTop - kCutValueRows[group], chart.text(sums), "cutvalue", "middle");
      }
      if (lowest[group] >= 0 && chart.text(sums) == lowestText[group]) {
        svgMarker(svg, x + (kBarWidth - 1) / 2, kTop + kPlotHeight + 2, cls,
                  std::string("lowest ") + chart.title() + " on " + kSkillGroupNames[group].words + ": " + name);
      }
    }
    const double labelX = groupX + kSkillGroups * kBarWidth / 2;
    const std::string title(row.levelTitle());
    svgText(svg, labelX, kTop + kPlotHeight + 16, axisLabel(row), "label", "end", -45,
            title.empty() ? "" : name + ": " + title);
    ++i;
  });
  out.write(svg + "</svg></div>\n");
}

void writeTable(DosWriter& out, const LevelStore& rows) {
  std::string html = "<div class=\"figures\"><table>\n<thead><tr>";
  for (const std::string& name : csvHeader()) html += "<th>" + escapeText(name) + "</th>";
  out.write(html + "</tr></thead>\n<tbody>\n");
  rows.forEach([&](const LevelRow& row) {
    for (int group = 0; group < kSkillGroups && !out.failed(); ++group) {
      html = "<tr>";
      for (const std::string& cell : csvRow(row, group)) html += "<td>" + escapeText(cell) + "</td>";
      out.write(html + "</tr>\n");
    }
  });
  out.write("</tbody>\n</table></div>\n");
}


// A whole number with a comma between each group of three digits.
std::string grouped(Sum value) {
  const std::string digits = sumText(value);
  const std::size_t sign = digits[0] == '-' ? 1 : 0;
  std::string out = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    if (i > sign && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A starved group and the figures behind its ratio: "4: 0.71 ammo for
// 125,880 points, 36,300 short", or "4: no ammo for 125,880 points".
std::string starvedGroup(int group, const GroupTotals& sums, double ratio) {
  const std::string label = std::string("<span class=\"group\">") + kSkillGroupNames[group].csv + "</span>: ";
  if (sums.ammo == 0) return label + "no ammo for " + grouped(sums.points) + " points";
  return label + "<span class=\"value\">" + fixed2(ratio) + "</span> ammo for " + grouped(sums.points) + " points, " +
         grouped(sums.points - sums.ammo) + " short";
}

// Above the charts: every level that has a group under 1.00 ammo per point,
// with its title, those groups and their figures.
void writeStarvedList(DosWriter& out, const LevelStore& rows, bool sums) {
  out.write("<h2>Levels whose ammo cannot kill their monsters</h2>\n");
  if (sums) {
    out.write("<p class=\"starvednone\">No level has monsters in this game, so none is short of ammo for them.</p>\n");
    return;
  }
  std::string list;
  bool any = false;
  rows.forEach([&](const LevelRow& row) {
    std::string groups;
    for (int group = 0; group < kSkillGroups; ++group) {
      const GroupTotals& sums = row.totals.groups[static_cast<std::size_t>(group)];
      if (sums.points == 0) continue;
      const double v = pointsRatio(sums.ammo, sums.points);
      if (!isUnderOne(v)) continue;
      groups += std::string(groups.empty() ? "" : "; ") + starvedGroup(group, sums, v);
    }
    if (groups.empty() || out.failed()) return;
    if (!any) list = "<ul class=\"starved\">\n";
    any = true;
    const std::string_view title = row.levelTitle();
    list += "<li><span class=\"level\">" + escapeText(row.levelName()) + "</span>" +
            (title.empty() ? "" : " <span class=\"title\">" + escapeText(title) + "</span>") + " \u2014 " + groups +
            "</li>\n";
    out.write(list);
    list.clear();
  });
  out.write(any ? "</ul>\n"
                : "<p class=\"starvednone\">None: every level's ammo can kill all of its monsters, on every skill "
                  "(1.00 per point or more).</p>\n");
}

}  // namespace

void writeAllLevelsPage(DosWriter& out, std::string_view wadPath, const Game& game, const LevelStore& rows,
                        const References* references) {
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
  const char* const lines =
      sums         ? ""
      : references ? "The dotted lines in the groups' colours are the medians of Freedoom: Phase 2, the free game "
                     "that stands in for Doom II, for comparison; on the ammo chart the green dashed line is 1.00, "
                     "below which a level's ammo cannot kill all of its monsters. "
                   : "No reference lines are drawn: there is no free Hexen game to measure them on. On the ammo "
                     "chart the green dashed line is 1.00, below which a level's ammo cannot kill all of its "
                     "monsters. ";
  out.write("<h1>Balance of " + wad + ": " + levels + "</h1>\n<p>" + levels + shows + lines +
            "Each chart's legend explains its marks; hold the pointer over a bar for its value. "
            "Bytes of level names and titles that are no printable character of UTF-8 are shown as \\xHH.</p>\n");
  writeStarvedList(out, rows, sums);
  for (int i = 0; i < 3; ++i) {
    if (out.failed()) return;
    const Chart chart{kRatios[i], sums};
    out.write(std::string("<h2>") + chart.title() + "</h2>\n");
    writeChart(out, chart, i, references, rows);
  }
  out.write("<h2>The figures</h2>\n<p>The rows of all-levels.csv: ratios are empty where a group has no points."
            "</p>\n");
  writeTable(out, rows);
  out.write("</body>\n</html>\n");
}

}  // namespace veskar
