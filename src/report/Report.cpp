/*
 * Turns one level's tally of thing types and the table of thing definitions into totals per skill
 * group, and prints them as fixed-column text. The totals are computed first and handed to the
 * writers, which print them without checking them against the tally. The detailed report goes
 * through listings, totals and ratios in that order, while the summary puts all groups of a level
 * on one line. The number helpers defined here also serve the HTML page, so a change to them shows
 * there too.
 */
#include "report/Report.h"

#include <string>
#include <vector>

#include "io/Banner.h"
#include "io/Format.h"

namespace veskar {

namespace {


// A string_view need not end in a NUL, which %s relies on. The temporary string lives until the
// format call it is passed to has returned.
std::string asText(std::string_view text) { return std::string(text); }

void listDefinitions(DosWriter& report, const DefinitionTable& definitions, const TypeTally& tally) {
  for (const ThingDef& def : definitions.entries) {
    if (report.failed()) return;
    const TallyEntry* entry = tally.find(def.type);  // the tally holds each type once
    // Definitions whose description starts with '*' are left out of this list only:
    // computeSkillTotals still counts them, so the printed rows may not add up to the totals.
    if (!entry || def.description[0] == '*') continue;
    report.format("%4d %4d %4d %4s   %-30s %4s %4s %4s %4d\n", entry->counts[0], entry->counts[1],
                  entry->counts[2], sumText(def.points).c_str(), def.description, sumText(def.health).c_str(),
                  sumText(def.armor).c_str(), sumText(def.ammo).c_str(), def.type);
  }
}

void listUnknownTypes(DosWriter& report, const DefinitionTable& definitions, const TypeTally& tally) {
  // One slot per 16-bit value. The cast to uint16_t keeps a negative type in range: -1 becomes
  // index 65535.
  std::vector<bool> known(65536);
  for (const ThingDef& def : definitions.entries) known[static_cast<uint16_t>(def.type)] = true;
  bool anyUnknown = false;
  for (int i = 0; i < tally.count() && !report.failed(); ++i) {
    const TallyEntry& entry = tally.entry(i);
    if (known[static_cast<uint16_t>(entry.type)]) continue;
    report.format("Unknown Thing: %6d\n", entry.type);
    anyUnknown = true;
  }
  if (!anyUnknown) report.write("No Unknowns Found\n");
}

void writeSkillTotals(DosWriter& report, std::string_view levelArgument, const SkillTotals& totals) {
  report.format("\n\n%s Totals by Difficulty:\n\n", asText(levelArgument).c_str());
  report.write("        HEALTH    ARMOR     AMMO   POINTS\n");
  for (int group = 0; group < kSkillGroups; ++group) {
    const GroupTotals& sums = totals.groups[static_cast<std::size_t>(group)];
    report.format("%s  %8s %8s %8s %8s\n", kSkillGroupNames[group].label, sumText(sums.health).c_str(),
                  sumText(sums.armor).c_str(), sumText(sums.ammo).c_str(), sumText(sums.points).c_str());
  }
}

void writeRatios(DosWriter& report, const SkillTotals& totals) {
  report.write("\n\n\n\nRatios to POINTS by Difficulty:\n\n");
  report.write("          HEALTH      ARMOR       AMMO\n");
  for (int group = 0; group < kSkillGroups; ++group) {
    const GroupTotals& sums = totals.groups[static_cast<std::size_t>(group)];
    report.format("%s  ", kSkillGroupNames[group].label);
    // Such a group gets this line in place of its three ratios, as pointsRatio does not guard
    // against a zero divisor.
    if (sums.points == 0) {
      report.write("No points - Divide by 0 - Points total set to 1\n");
      continue;
    }
    report.format("%10s %10s %10s\n", fixed2(pointsRatio(sums.health, sums.points)).c_str(),
                  fixed2(pointsRatio(sums.armor, sums.points)).c_str(),
                  fixed2(pointsRatio(sums.ammo, sums.points)).c_str());
  }
}

}  // namespace

// Both are converted before dividing, so that the fraction survives: 3 over 4 gives 0.75, not 0.
// The caller must rule out zero points.
double pointsRatio(Sum sum, Sum points) { return static_cast<double>(sum) / static_cast<double>(points); }

std::string sumText(Sum sum) {
  // Room to spare: a 128-bit magnitude has at most 39 digits, plus a sign.
  char digits[48];
  char* p = digits + sizeof digits;
  // The digits of its magnitude, from the right, in 128 bits unsigned: the
  // least sum has no positive counterpart.
  const bool negative = sum < 0;
  __extension__ typedef unsigned __int128 Magnitude;
  // Unsigned arithmetic wraps, so for -5 the cast gives 2^128 - 5, and 0 minus that is 5.
  Magnitude magnitude = negative ? Magnitude(0) - static_cast<Magnitude>(sum) : static_cast<Magnitude>(sum);
  // The test comes last so that zero still yields one digit, "0".
  do {
    *--p = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--p = '-';
  return std::string(p, digits + sizeof digits);
}

std::vector<bool> knownTypes(const DefinitionTable& definitions) {
  std::vector<bool> known(65536);
  for (const ThingDef& def : definitions.entries) known[static_cast<uint16_t>(def.type)] = true;
  return known;
}

// The first definition of a type decides, even when it has no points and a later one does.
std::vector<bool> monsterTypes(const DefinitionTable& definitions) {
  std::vector<bool> monsters(65536), seen(65536);
  for (const ThingDef& def : definitions.entries) {
    const auto type = static_cast<uint16_t>(def.type);
    if (seen[type]) continue;
    seen[type] = true;
    monsters[type] = def.points != 0;
  }
  return monsters;
}

// Walks the definitions, not the tally, so unknown types add nothing and a type defined twice adds
// both definitions' values. Three things worth 60 points each add 180.
SkillTotals computeSkillTotals(const DefinitionTable& definitions, const TypeTally& tally) {
  SkillTotals totals;
  for (const ThingDef& def : definitions.entries) {
    const TallyEntry* entry = tally.find(def.type);
    if (!entry) continue;
    for (int group = 0; group < kSkillGroups; ++group) {
      // Held as a Sum so that the products below are not computed in a narrower type.
      const Sum count = entry->counts[group];
      GroupTotals& sums = totals.groups[static_cast<std::size_t>(group)];
      sums.health += def.health * count;
      sums.armor += def.armor * count;
      sums.ammo += def.ammo * count;
      sums.points += def.points * count;
    }
  }
  return totals;
}

// Closes the report itself and returns the result of that, so nothing can be appended afterwards.
bool writeLevelReport(DosWriter& report, std::string_view wadPath, std::string_view levelArgument,
                      const DefinitionTable& definitions, const TypeTally& tally, const SkillTotals& totals) {
  report.write(kBanner);
  report.format("\n\nDetailed Thing List of %s  Level: %s\n\n", asText(wadPath).c_str(),
                asText(levelArgument).c_str());
  report.write("\n\n 1+2    3    4 PNTS   DESCRIPTION                   ");
  report.write(" HLTH ARMR AMMO THNG\n\n");
  listDefinitions(report, definitions, tally);
  // The form feed starts a new page on a printer.
  report.write("\f\n");
  report.write("\n\nUnknowns\n\n");
  listUnknownTypes(report, definitions, tally);
  writeSkillTotals(report, levelArgument, totals);
  writeRatios(report, totals);
  return report.close();
}

void writeSummaryHeader(DosWriter& summary) {
  // As wide as the name column that writeSummaryLine pads to six.
  summary.write("      ");
  for (int group = 0; group < kSkillGroups; ++group) {
    summary.write("LVL  POINTS HEALTH  ARMOR   AMMO  HL/PT  AR/PT  AM/PT | ");
  }
  summary.write("\n");
}

void writeSummaryLine(DosWriter& summary, std::string_view levelArgument, const SkillTotals& totals) {
  // A name of 6 bytes or more is followed by one space, so that it never
  // runs into the group's label.
  summary.format(levelArgument.size() >= 6 ? "%s " : "%-6s", asText(levelArgument).c_str());
  for (int group = 0; group < kSkillGroups; ++group) {
    const GroupTotals& sums = totals.groups[static_cast<std::size_t>(group)];
    // The divisor is also what the points column prints, so the ratios agree with the figure
    // beside them.
    const Sum points = divisorPoints(sums);
    summary.format("%s %6s %6s %6s %6s %6s %6s %6s   ", kSkillGroupNames[group].label, sumText(points).c_str(),
                   sumText(sums.health).c_str(), sumText(sums.armor).c_str(), sumText(sums.ammo).c_str(),
                   fixed2(pointsRatio(sums.health, points)).c_str(), fixed2(pointsRatio(sums.armor, points)).c_str(),
                   fixed2(pointsRatio(sums.ammo, points)).c_str());
  }
  summary.write("\n");
}

void writeLevelSummary(DosWriter& summary, std::string_view levelArgument,
                       const SkillTotals& totals) {
  writeSummaryHeader(summary);
  writeSummaryLine(summary, levelArgument, totals);
}

}  // namespace veskar
