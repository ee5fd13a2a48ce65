#include "report/Page.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "io/Format.h"
#include "report/Svg.h"

namespace veskar {

namespace {

// Chart geometry, in SVG units: the legend's three rows, the axis title and
// rows for the values of cut bars above the plot; the level names (and
// titles) below it.
// With titles the plot starts further right: the first level's slanted
// label reaches back that far.
constexpr double kUntitledLeft = 56, kTitledLeft = 104;
constexpr double kLegendY = 14, kMarksY = 30, kMoreMarksY = 46, kAxisTitleY = 66, kTop = 108,
                 kPlotHeight = 180, kLabelRoom = 64, kTitledLabelRoom = 128, kRightRoom = 40;
// How much of a title the axis shows beside the level's name; the tooltip
// has it whole.
constexpr std::size_t kShownTitle = 18;
// The same for a level's name: a PK3's maps/ level may have 64 bytes.
constexpr std::size_t kShownName = 12;
constexpr double kBarWidth = 7, kGroupGap = 9;
// The value of a cut bar stands on its group's row above the plot, so that
// the values of one level's bars never meet.
constexpr double kCutValueRows[kSkillGroups] = {kTop - 30, kTop - 19, kTop - 8};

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

constexpr const char* kStarvedText = "! under 1.00 per point: the level's ammo cannot kill all of its monsters";
constexpr const char* kReferenceText = "median of the 32 levels of Freedoom: Phase 2, per group";

// A ratio's text as the CSV shows it is under 1.00.
bool isUnderOne(double ratio) {
  const std::string text = fixed2(ratio);
  return text[0] == '-' || text.compare(0, 2, "0.") == 0;
}

// The groups' colours on one row, the marks on the next.
void writeLegend(std::string& svg, const Marks& marks, double kLeft) {
  double at = kLeft;
  for (int group = 0; group < kSkillGroups; ++group) {
    svgRect(svg, at, kLegendY - 9, 10, 10, std::string("g") + std::to_string(group), "");
    svgText(svg, at + 14, kLegendY, kSkillGroupNames[group].words, "legend");
    at += 78;
  }
  at = kLeft;
  if (marks.lowest) {
    svgMarker(svg, at + 5, kMarksY - 9, "marker", "");
    svgText(svg, at + 14, kMarksY, "lowest of its group, ties too", "legend");
    at += 165;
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
  at = kLeft;
  if (marks.starved) {
    svgText(svg, at + 5, kMoreMarksY, "!", "starvedmark", "middle");
    svgText(svg, at + 14, kMoreMarksY, kStarvedText, "legend");
    at += 410;
  }
  if (marks.references) {
    for (int group = 0; group < kSkillGroups; ++group) {
      svgLine(svg, at + group * 8, kMoreMarksY - 4, at + group * 8 + 6, kMoreMarksY - 4,
              "ref ref" + std::to_string(group));
    }
    svgText(svg, at + 28, kMoreMarksY, kReferenceText, "legend");
  }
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

bool anyTitle(const LevelStore& rows) {
  bool any = false;
  rows.forEach([&](const LevelRow& row) { any = any || row.titleLength > 0; });
  return any;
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
  Marks marks;
  // Per group, the level with the lowest value (the first of equals) and that value.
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
  Scale scale = niceScale(lo, top, kTop, kTop + kPlotHeight);
  // The ammo chart keeps at least a fifth of its height below 1.00, where
  // the starved bars are: taller bars are drawn cut, with their value.
  for (double cap = 5; chart.enoughLine() && (1.0 - scale.lo) * 5 < scale.hi - scale.lo && cap > 1.5; cap -= 0.5) {
    scale = niceScale(lo, std::min(top, cap), kTop, kTop + kPlotHeight);
  }
  marks.cut = count > 0 && largest > scale.hi;
  marks.lowest = count > 0;
  marks.enough = chart.enoughLine();
  marks.starved = chart.enoughLine() && count > 0 && lo < 1.0 && [&] {
    bool any = false;
    forEachValue(rows, chart, [&](double v) { any = any || isUnderOne(v); });
    return any;
  }();
  marks.references = references;
  marks.ratio = ratioIndex;
  const bool titled = anyTitle(rows);
  const double kLeft = titled ? kTitledLeft : kUntitledLeft;
  const double groupWidth = kSkillGroups * kBarWidth + kGroupGap;
  const double plotEnd = kLeft + kGroupGap / 2 + groupWidth * static_cast<double>(rows.size());
  const double width = std::max(720.0, plotEnd + kRightRoom);
  const double height = kTop + kPlotHeight + (titled ? kTitledLabelRoom : kLabelRoom);
  // A narrow window scrolls the chart rather than shrink its text below
  // nine tenths of its size.
  std::string svg = "<div class=\"chart\"><svg style=\"min-width: " + coordinate(width * 0.9) + "px\" viewBox=\"0 0 " +
                    coordinate(width) + " " + coordinate(height) +
                    "\" role=\"img\" aria-label=\"" + escapeText(chart.title()) + " of every level, per skill group\">\n";
  writeLegend(svg, marks, kLeft);
  svgText(svg, kLeft - 48, kAxisTitleY, std::string("value: ") + chart.axisTitle(), "axistitle");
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
        svgText(svg, x + (kBarWidth - 1) / 2, kCutValueRows[group], chart.text(sums), "cutvalue", "middle");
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


// Above the charts: every level that has a group under 1.00 ammo per point,
// with its title, those groups and their values.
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
      groups += std::string(groups.empty() ? "" : ", ") + "<span class=\"group\">" + kSkillGroupNames[group].words +
                "</span> <span class=\"value\">" + fixed2(v) + "</span>";
    }
    if (groups.empty() || out.failed()) return;
    if (!any) list = "<ul class=\"starved\">\n";
    any = true;
    const std::string_view title = row.levelTitle();
    list += "<li><span class=\"level\">" + escapeText(row.levelName()) + "</span>" +
            (title.empty() ? "" : " <span class=\"title\">" + escapeText(title) + "</span>") + ": " + groups +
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
