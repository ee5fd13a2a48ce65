#include "report/AllLevels.h"

#include "io/Format.h"

namespace veskar {

namespace {

// A field as RFC 4180 wants it: quoted when it holds a comma, a quote, CR or
// LF, its quotes doubled. Written as it is: a line end inside stays a line end.
void writeField(DosWriter& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out.writeBytes(text);
    return;
  }
  std::string quoted(1, '"');
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  out.writeBytes(quoted);
}

// The ratio as the report rounds it; empty when there were no points.
std::string ratioField(Sum sum, const GroupTotals& totals) {
  if (totals.points == 0) return "";
  return fixed2(pointsRatio(sum, totals.points));
}

}  // namespace

void writeAllLevelsSummary(DosWriter& out, const LevelStore& rows) {
  writeSummaryHeader(out);
  rows.forEach([&](const LevelRow& row) { writeSummaryLine(out, row.levelName(), row.totals); });
}

std::vector<std::string> csvHeader() {
  return {"level", "format", "group", "things", "health", "armor", "ammo", "points",
          "health_per_point", "armor_per_point", "ammo_per_point", "monsters", "game", "title"};
}

std::vector<std::string> csvRow(const LevelRow& row, int group) {
  const GroupTotals& sums = row.totals.groups[static_cast<std::size_t>(group)];
  return {std::string(row.levelName()),
          row.format,
          kSkillGroupNames[group].csv,
          std::to_string(row.things[group]),
          sumText(sums.health),
          sumText(sums.armor),
          sumText(sums.ammo),
          sumText(sums.points),
          ratioField(sums.health, sums),
          ratioField(sums.armor, sums),
          ratioField(sums.ammo, sums),
          std::to_string(row.monsters[group]),
          row.game,
          std::string(row.levelTitle())};
}

namespace {

void writeCsvRow(DosWriter& out, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out.write(",");
    writeField(out, cells[i]);
  }
  out.write("\n");
}

}  // namespace

void writeAllLevelsCsv(DosWriter& out, const LevelStore& rows) {
  writeCsvRow(out, csvHeader());
  rows.forEach([&](const LevelRow& row) {
    for (int group = 0; group < kSkillGroups && !out.failed(); ++group) writeCsvRow(out, csvRow(row, group));
  });
}

}  // namespace veskar
