#include "report/AllLevels.h"

#include "io/Format.h"

namespace veskar {

namespace {

constexpr const char* kGroupNames[kSkillGroups] = {"1+2", "3", "4"};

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
  return fixed2(static_cast<double>(sum) / static_cast<double>(totals.points));
}

}  // namespace

void writeAllLevelsSummary(DosWriter& out, const std::vector<LevelRow>& rows) {
  writeSummaryHeader(out);
  for (const LevelRow& row : rows) writeSummaryLine(out, row.name, row.totals);
}

void writeAllLevelsCsv(DosWriter& out, const std::vector<LevelRow>& rows) {
  out.write("level,format,group,things,health,armor,ammo,points,health_per_point,armor_per_point,"
            "ammo_per_point\n");
  for (const LevelRow& row : rows) {
    for (int group = 0; group < kSkillGroups && !out.failed(); ++group) {
      const GroupTotals& sums = row.totals.groups[static_cast<std::size_t>(group)];
      writeField(out, row.name);
      const int64_t points = sums.pointsWereZero ? 0 : sums.points;
      std::string fields;
      for (const std::string& field :
           {std::string(row.format), std::string(kGroupNames[group]), std::to_string(row.things[group]),
            std::to_string(sums.health), std::to_string(sums.armor), std::to_string(sums.ammo),
            std::to_string(points), ratioField(sums.health, sums), ratioField(sums.armor, sums),
            ratioField(sums.ammo, sums)}) {
        fields.append(",").append(field);
      }
      out.write(fields.append("\n"));
    }
  }
}

}  // namespace veskar
