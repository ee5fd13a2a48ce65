#pragma once
// The whole state of one run, owned by the driver and handed out member by
// member to the steps.
#include <cstdio>
#include <deque>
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
#include "udmf/ThingReader.h"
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
  Directory directory;  // read once, for every question about the WAD's lumps
  LevelLumps level;     // the level being analysed: its format and the lump of its things

  ByteReader wad;
  std::optional<FileIdentity> wadIdentity;          // no output may lead to it
  std::optional<FileIdentity> definitionsIdentity;  // nor to this one
  std::string patchPath;                            // the patch file beside the WAD, when read
  std::optional<FileIdentity> patchIdentity;        // nor to it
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
  std::deque<KeptThing> keptThings;  // a UDMF level's things, read with its check

  bool allLevels = false;          // "/A": every level of the WAD
  LevelStore levelRows;  // the analysed levels, for the WAD-wide files
};

}  // namespace veskar
