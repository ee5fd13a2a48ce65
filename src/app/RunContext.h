#pragma once
// The whole state of one run, owned by the driver and handed out member by
// member to the steps.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "defs/Definitions.h"
#include "io/ByteReader.h"
#include "io/DosWriter.h"
#include "io/Files.h"
#include "report/AllLevels.h"
#include "report/Report.h"
#include "things/Things.h"
#include "wad/Wad.h"

namespace veskar {

struct RunContext {
  MapFormat format = MapFormat::Doom;
  std::FILE* console = stdout;

  std::string wadPath;          // as typed
  std::string levelArgument;    // upper-cased a-z, whole
  std::string storedLevelName;  // its first 8 characters
  std::string reportFileName;   // stored level name + ".txt", made safe
  std::string summaryFileName;  // stored level name + ".sum", made safe

  WadHeader header;
  LumpEntry thingsEntry;  // THINGS, or TEXTMAP for a UDMF level
  bool udmf = false;

  ByteReader wad;
  std::optional<FileIdentity> wadIdentity;          // no output may lead to it
  std::optional<FileIdentity> definitionsIdentity;  // nor to this one
  std::optional<FileIdentity> reportIdentity;       // nor to an output that is open
  std::optional<FileIdentity> listingIdentity;
  DirectoryLock directoryLock;  // from the first output file to the end of the run
  DosWriter report;
  DosWriter listing;
  bool listingOpen = false;
  DosWriter summary;

  DefinitionTable definitions;
  TypeTally tally;
  SkillTotals totals;

  bool allLevels = false;          // "/A": every level of the WAD
  std::vector<LevelRow> levelRows;  // the analysed levels, for the WAD-wide files
};

}  // namespace veskar
