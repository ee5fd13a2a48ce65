#pragma once
// The WAD-wide files of an all-levels run: every analysed level's summary
// line in one file, and its figures per skill group as CSV.
#include <cstdint>
#include <string>
#include <vector>

#include "io/DosWriter.h"
#include "report/LevelStore.h"
#include "report/Report.h"

namespace veskar {

// "all-levels.sum": the summary's header once, then each level's data line.
void writeAllLevelsSummary(DosWriter& out, const LevelStore& rows);

// "all-levels.csv" (RFC 4180): a header row and three rows per level.
void writeAllLevelsCsv(DosWriter& out, const LevelStore& rows);

// The CSV's cells: its header, and the row of one level's group.
std::vector<std::string> csvHeader();
std::vector<std::string> csvRow(const LevelRow& row, int group);

}  // namespace veskar
