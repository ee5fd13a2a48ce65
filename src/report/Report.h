#pragma once
// The level report (detailed list, unknowns, totals and ratios per skill
// group) and the two-line level summary.
#include <array>
#include <string>
#include <cstdint>
#include <string_view>
#include <vector>

#include "defs/Definitions.h"
#include "io/DosWriter.h"
#include "things/Things.h"

namespace veskar {

// A sum of values times counts: 128 bits, so that no input a file can hold
// makes it wrap (512 definitions or more of a type valued 2^31 - 1, times
// hundreds of millions of things).
__extension__ typedef __int128 Sum;

struct GroupTotals {
  Sum health = 0;
  Sum armor = 0;
  Sum ammo = 0;
  Sum points = 0;
};

struct SkillTotals {
  std::array<GroupTotals, kSkillGroups> groups{};
};

// The sums of every definition whose type the level has, each value times
// the type's count in the group.
SkillTotals computeSkillTotals(const DefinitionTable& definitions, const TypeTally& tally);

// By 16-bit type: whether its first definition, in table order, has points
// other than 0. The things of such a type are a level's monsters.
std::vector<bool> monsterTypes(const DefinitionTable& definitions);
// By type (as uint16_t): some definition knows it.
std::vector<bool> knownTypes(const DefinitionTable& definitions);

// The points the report and the summary divide by: a group without points
// is divided by 1 ("Points total set to 1").
inline Sum divisorPoints(const GroupTotals& sums) { return sums.points == 0 ? 1 : sums.points; }

// A sum divided by the points sum in double precision: every ratio the
// report, the summaries, the CSV and the page show.
double pointsRatio(Sum sum, Sum points);

// A sum's decimal digits, with its sign.
std::string sumText(Sum sum);

// Writes the whole report and closes it; false when it could not be written
// in full. `heading` is the level argument as the headings show it.
bool writeLevelReport(DosWriter& report, std::string_view wadPath, std::string_view heading,
                      const DefinitionTable& definitions, const TypeTally& tally, const SkillTotals& totals);

void writeLevelSummary(DosWriter& summary, std::string_view levelArgument, const SkillTotals& totals);
// Its two lines apart: the column header and the data line.
void writeSummaryHeader(DosWriter& summary);
void writeSummaryLine(DosWriter& summary, std::string_view levelArgument, const SkillTotals& totals);

}  // namespace veskar
