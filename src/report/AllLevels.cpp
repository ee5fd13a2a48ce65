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
std::string ratioField(int64_t sum, const GroupTotals& totals) {
  if (totals.pointsWereZero) return "";
  return fixed2(pointsRatio(sum, totals.points));
}

}  // namespace

void writeAllLevelsSummary(DosWriter& out, const std::vector<LevelRow>& rows) {
  writeSummaryHeader(out);
  for (const LevelRow& row : rows) writeSummaryLine(out, row.name, row.totals);
}

std::vector<std::string> csvHeader() {
  return {"level", "format", "group", "things", "health", "armor", "ammo", "points",
          "health_per_point", "armor_per_point", "ammo_per_point"};
}

std::vector<std::vector<std::string>> csvRows(const std::vector<LevelRow>& rows) {
  std::vector<std::vector<std::string>> table;
  for (const LevelRow& row : rows) {
    for (int group = 0; group < kSkillGroups; ++group) {
      const GroupTotals& sums = row.totals.groups[static_cast<std::size_t>(group)];
      const int64_t points = sums.pointsWereZero ? 0 : sums.points;
      table.push_back({row.name, row.format, kGroupNames[group], std::to_string(row.things[group]),
                       std::to_string(sums.health), std::to_string(sums.armor), std::to_string(sums.ammo),
                       std::to_string(points), ratioField(sums.health, sums), ratioField(sums.armor, sums),
                       ratioField(sums.ammo, sums)});
    }
  }
  return table;
}

void writeAllLevelsCsv(DosWriter& out, const std::vector<LevelRow>& rows) {
  std::vector<std::vector<std::string>> table = csvRows(rows);
  table.insert(table.begin(), csvHeader());
  for (const std::vector<std::string>& row : table) {
    for (std::size_t i = 0; i < row.size() && !out.failed(); ++i) {
      if (i > 0) out.write(",");
      writeField(out, row[i]);
    }
    out.write("\n");
  }
}

}  // namespace veskar
