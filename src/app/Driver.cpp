#include "app/Driver.h"

#include <algorithm>
#include <cinttypes>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "app/RunContext.h"
#include "dehacked/Patch.h"
#include "io/Ascii.h"
#include "io/Banner.h"
#include "io/ByteReader.h"
#include "io/Console.h"
#include "report/AllLevels.h"
#include "report/Page.h"
#include "udmf/ThingReader.h"

namespace veskar {

namespace {

constexpr int kStatusDone = 0;
constexpr int kStatusFailed = 1;
constexpr int kStatusWriteFailed = 255;
constexpr const char* kListingFileName = "thingdat.txt";

void writeUsage(std::FILE* console) {
  for (const char* line : {"Syntax:\n", "VESKAR wadfile level     (for info on that level)",
                           "VESKAR wadfile /L        (for names of entries in wadfile)\n",
                           "Examples:\n", "VESKAR c:\\doom2\\doom2.wad map04",
                           "VESKAR c:\\doom\\doom.wad e3m7",
                           "VESKAR c:\\doom\\wads\\mywad.wad /L\n\n"}) {
    consoleLine(console, line);
  }
}

bool isMode(const std::string& levelArgument, char letter) {
  return levelArgument.size() >= 2 && levelArgument[0] == '/' && levelArgument[1] == letter;
}

int writeFailed(RunContext& run, const std::string& fileName) {
  consolePrint(run.console, "Output File Write Error: %s\n\n", fileName.c_str());
  return kStatusWriteFailed;
}

int openWad(RunContext& run) {
  InputFile file = openForReading(run.wadPath);
  if (!file) {
    consolePrint(run.console, "Input File Open Error: %s\n\n", run.wadPath.c_str());
    return kStatusFailed;
  }
  run.wadIdentity = identityOf(file.get());
  run.wad = ByteReader(file.release());
  consolePrint(run.console, "Opened file: %s\n\n", run.wadPath.c_str());
  run.header = readWadHeader(run.wad);
  switch (run.header.kind) {
    case FileKind::Wad: return kStatusDone;
    case FileKind::Zip:
      consolePrint(run.console, "%s is a ZIP archive (a PK3): unpack the WAD files it holds and name one of them\n\n",
                   run.wadPath.c_str());
      return kStatusFailed;
    case FileKind::Other: break;
  }
  consolePrint(run.console, "%s is not a WAD file\n\n", run.wadPath.c_str());
  return kStatusFailed;
}

BuiltinTable builtinTableOf(MapFormat format) {
  return format == MapFormat::Doom ? BuiltinTable::Doom : BuiltinTable::Hexen;
}

// A UDMF level's TEXTMAP is read once, whole, before any output file is
// touched; its things are kept for the listing.
int readLevelText(RunContext& run) {
  run.wad.seek(run.level.things.filePosition);
  TextmapThings read = readTextmap(run.wad, run.level.things.size);
  if (read.error) {
    consolePrint(run.console, "TEXTMAP error in %s at line %" PRIu32 ": %s\n\n", run.storedLevelName.c_str(),
                 read.error->line, read.error->reason);
    return kStatusFailed;
  }
  run.keptThings = std::move(read.things);
  return kStatusDone;
}

// The lumps of the level whose marker is at `markerIndex`. A level without
// THINGS, in a format this program does not read, or with a TEXTMAP error
// is a level error: its message is printed.
int findTheLevelLumps(RunContext& run, uint32_t markerIndex) {
  auto lumps = findLevelLumps(run.directory, markerIndex);
  if (!lumps) {
    consolePrint(run.console, "THINGS entry not found in %s\n\n", run.storedLevelName.c_str());
    return kStatusFailed;
  }
  run.level = *lumps;
  if (run.level.format == LevelFormat::Udmf) {
    consoleLine(run.console, "TEXTMAP Entry Found");
    return readLevelText(run);
  }
  consoleLine(run.console, "THINGS Entry Found");
  if (run.format == MapFormat::Doom && run.level.format == LevelFormat::Hexen) {
    consolePrint(run.console, "%s is in the Hexen map format: use VESKARHX\n\n", run.storedLevelName.c_str());
    return kStatusFailed;
  }
  if (run.format == MapFormat::Hexen && run.level.format == LevelFormat::Doom) {
    consolePrint(run.console, "%s is in the Doom map format: use VESKAR\n\n", run.storedLevelName.c_str());
    return kStatusFailed;
  }
  return kStatusDone;
}

// Opens an output file under the run's lock on the current directory, unless
// its name leads to the WAD, the definition file or another output file the
// run has open (on a file system that ignores case, a level named THINGDAT
// has its report in thingdat.txt). On failure `openError` is printed with
// the file's name. `identity` then tells which file it is.
int openOutput(RunContext& run, DosWriter& writer, const std::string& fileName, const char* openError,
               std::optional<FileIdentity>* identity = nullptr) {
  if (!run.directoryLock.tryLock()) {
    consoleLine(run.console, "Waiting for another run in this directory to end");
    run.directoryLock.wait();
  }
  FileIdentity taken[5];
  const char* takenNames[5];
  std::size_t count = 0;
  auto take = [&](const std::optional<FileIdentity>& id, const char* name) {
    if (!id) return;
    taken[count] = *id;
    takenNames[count++] = name;
  };
  take(run.wadIdentity, run.wadPath.c_str());  // the WAD is named first
  take(run.definitionsIdentity, kDefinitionFileName);
  take(run.patchIdentity, run.patchPath.c_str());
  take(run.reportIdentity, run.reportFileName.c_str());
  take(run.listingIdentity, kListingFileName);
  OutputFile output = openOutputFile(fileName, std::span(taken, count));
  if (output.sameAs >= 0) {
    consolePrint(run.console, "Output File Open Error: %s would overwrite %s\n\n", fileName.c_str(),
                 takenNames[output.sameAs]);
    return kStatusFailed;
  }
  if (!output.file) {
    consolePrint(run.console, openError, fileName.c_str());
    return kStatusFailed;
  }
  if (identity) *identity = identityOf(output.file);
  writer.open(output.file);
  return kStatusDone;
}

int openReport(RunContext& run) {
  consolePrint(run.console, "Writing data to %s\n", run.reportFileName.c_str());
  return openOutput(run, run.report, run.reportFileName, "Output File Open Error: %s\n\n", &run.reportIdentity);
}

int openListing(RunContext& run) {
  if (run.listingOpen) return kStatusDone;
  if (int status = openOutput(run, run.listing, kListingFileName,
                              "Output File Open Error: THINGDAT.TXT\n\n\n", &run.listingIdentity)) {
    return status;
  }
  run.listingOpen = true;
  return kStatusDone;
}

// False when the listing could not be written in full.
bool closeListing(RunContext& run) {
  run.listingOpen = false;
  run.listingIdentity.reset();
  return run.listing.close();
}

// The listing of one level, written out when its scan ends. A one-level
// run closes the WAD and the listing right after it; an all-levels run
// keeps both for the next level.
int scanLevel(RunContext& run) {
  if (int status = openListing(run)) return status;
  bool written;
  if (run.level.format == LevelFormat::Udmf) {
    KeptThingSource things(run.keptThings);
    written = scanThings(things, run.listing, run.wadPath, run.levelArgument, run.tally);
    run.keptThings.clear();
  } else {
    run.wad.seek(run.level.things.filePosition);
    RecordSource things(run.wad, run.format, run.level.things);
    written = scanThings(things, run.listing, run.wadPath, run.levelArgument, run.tally);
  }
  if (run.allLevels) {
    if (!run.listing.flush()) written = false;
  } else {
    run.wad.close();
    if (!closeListing(run)) written = false;
  }
  return written ? kStatusDone : writeFailed(run, kListingFileName);
}

int writeReports(RunContext& run) {
  run.totals = computeSkillTotals(run.definitions, run.tally);
  const bool written =
      writeLevelReport(run.report, run.wadPath, run.levelArgument, run.definitions, run.tally, run.totals);
  run.reportIdentity.reset();  // closed
  if (!written) return writeFailed(run, run.reportFileName);
  consolePrint(run.console, "Writing data to %s\n", run.summaryFileName.c_str());
  if (int status = openOutput(run, run.summary, run.summaryFileName, "Summary File Open Error: %s\n\n")) {
    return status;
  }
  writeLevelSummary(run.summary, run.levelArgument, run.totals);
  if (!run.summary.close()) return writeFailed(run, run.summaryFileName);
  return kStatusDone;
}

// From the report file on: the files of the level whose lumps are found.
int writeLevelFiles(RunContext& run) {
  if (int status = openReport(run)) return status;
  if (int status = scanLevel(run)) return status;
  return writeReports(run);
}

int loadTheDefinitions(RunContext& run) {
  const BuiltinTable builtin = builtinTableOf(run.format);
  const DefinitionsLoad load = loadDefinitions(run.definitions, run.definitionsIdentity, builtin);
  const std::string message = loadMessage(load, builtin);
  consolePrint(run.console, "%s", message.c_str());
  return load.result == LoadResult::Loaded ? kStatusDone : kStatusFailed;
}

// The patch file beside the WAD: its path with the extension of its last
// component (from the last ".", if any) replaced.
std::string patchFilePath(const std::string& wadPath, const char* extension) {
#ifdef _WIN32
  const std::size_t component = wadPath.find_last_of("/\\:");
#else
  const std::size_t component = wadPath.rfind('/');
#endif
  const std::size_t start = component == std::string::npos ? 0 : component + 1;
  const std::size_t dot = wadPath.rfind('.');
  const std::size_t stem = dot == std::string::npos || dot < start ? wadPath.size() : dot;
  return wadPath.substr(0, stem) + extension;
}

// Feeds `size` bytes from the reader's position to the patch reader, as far
// as the file goes; false when a read fails.
bool feedPatch(ByteReader& in, uint64_t size, PatchReader& patch) {
  // Pieces of 64 KiB: a buffer the allocator keeps, with no pages to map.
  std::vector<unsigned char> block(static_cast<std::size_t>(std::min<uint64_t>(size, 1 << 16)));
  while (size > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(size, block.size()));
    const std::size_t got = in.readSome(block.data(), want);
    patch.feed(std::string_view(reinterpret_cast<const char*>(block.data()), got));
    size -= got;
    if (got < want) break;
  }
  patch.finish();
  return !in.readFailed();
}

// The patch file beside the WAD, when there is an entry of its name.
std::optional<std::string> patchFileBeside(const std::string& wadPath) {
  for (const char* extension : {".deh", ".DEH"}) {
    std::string path = patchFilePath(wadPath, extension);
    if (entryExists(path)) return path;
  }
  return std::nullopt;
}

// The WAD's DEHACKED lumps, or else the patch file beside it, read into the
// thing table; the definitions are then revalued. `veskar` only.
int readPatches(RunContext& run) {
  if (run.format != MapFormat::Doom) return kStatusDone;
  const std::vector<LumpEntry> lumps = findLumps(run.directory, "DEHACKED");
  std::optional<std::string> file;
  if (lumps.empty() && !(file = patchFileBeside(run.wadPath))) return kStatusDone;
  ThingTable table = ThingTable::standard();
  for (const LumpEntry& lump : lumps) {
    run.wad.seek(lump.filePosition);
    PatchReader patch(table);
    feedPatch(run.wad, lump.size, patch);
  }
  if (file) {
    run.patchPath = *file;
    InputFile in = openForReading(run.patchPath);
    if (in) run.patchIdentity = identityOf(in.get());
    ByteReader reader(in.release());
    PatchReader patch(table);
    if (!reader || !feedPatch(reader, UINT64_MAX, patch)) {
      consolePrint(run.console, "Input File Open Error: %s\n\n", run.patchPath.c_str());
      return kStatusFailed;
    }
  }
  if (const int revalued = revalueDefinitions(table, run.definitions)) {
    if (file) consolePrint(run.console, "DEHACKED file %s: %d thing types revalued\n", file->c_str(), revalued);
    else consolePrint(run.console, "DEHACKED: %d thing types revalued\n", revalued);
  }
  return kStatusDone;
}

// The definitions, and the patches that revalue them.
int loadValues(RunContext& run) {
  if (int status = loadTheDefinitions(run)) return status;
  return readPatches(run);
}

void nameLevel(RunContext& run, std::string levelArgument, std::string storedLevelName) {
  run.levelArgument = std::move(levelArgument);
  run.storedLevelName = std::move(storedLevelName);
  run.reportFileName = outputFileName(run.storedLevelName, ".txt");
  run.summaryFileName = outputFileName(run.storedLevelName, ".sum");
}

int analyseLevel(RunContext& run) {
  auto marker = findLevelMarker(run.directory, run.storedLevelName);
  if (!marker) {
    consolePrint(run.console, "Entry %s not found\n\n", run.storedLevelName.c_str());
    return kStatusFailed;
  }
  consoleLine(run.console, "Level Address Found");
  if (int status = findTheLevelLumps(run, *marker)) return status;
  if (int status = loadValues(run)) return status;
  return writeLevelFiles(run);
}

// The level's row of the WAD-wide files.
LevelRow levelRow(const RunContext& run) {
  LevelRow row;
  row.setName(run.storedLevelName);
  row.format = run.level.format == LevelFormat::Udmf ? "udmf" : run.format == MapFormat::Doom ? "doom" : "hexen";
  for (int i = 0; i < run.tally.count(); ++i) {
    for (int group = 0; group < kSkillGroups; ++group) row.things[group] += run.tally.entry(i).counts[group];
  }
  row.totals = run.totals;
  return row;
}

int writeWadWideFile(RunContext& run, const char* fileName, void (*write)(DosWriter&, const RunContext&)) {
  consolePrint(run.console, "Writing data to %s\n", fileName);
  DosWriter& out = run.summary;
  if (int status = openOutput(run, out, fileName, "Output File Open Error: %s\n\n")) return status;
  write(out, run);
  return out.close() ? kStatusDone : writeFailed(run, fileName);
}

void writeSummaries(DosWriter& out, const RunContext& run) { writeAllLevelsSummary(out, run.levelRows); }
void writeCsv(DosWriter& out, const RunContext& run) { writeAllLevelsCsv(out, run.levelRows); }
void writePage(DosWriter& out, const RunContext& run) { writeAllLevelsPage(out, run.wadPath, run.levelRows); }

// Every level of the WAD in directory order, each as a one-level run would
// analyse it from its lump lookup on; a level error skips the level.
int analyseAllLevels(RunContext& run) {
  bool anyLevel = false;
  bool anySkipped = false;
  for (auto marker = findNextLevel(run.directory, 0); marker; marker = findNextLevel(run.directory, *marker + 1)) {
    if (!anyLevel) {
      anyLevel = true;
      if (int status = loadValues(run)) return status;
    }
    const std::string name(run.directory[*marker].name());
    consolePrint(run.console, "Level %s\n", name.c_str());
    nameLevel(run, name, name);
    if (equalsUpperCased(run.reportFileName, "THINGDAT.TXT")) {
      consolePrint(run.console, "Level %s skipped: its report would overwrite thingdat.txt\n\n", name.c_str());
      anySkipped = true;
      continue;
    }
    run.tally.clear();
    if (findTheLevelLumps(run, *marker)) {
      anySkipped = true;
      continue;
    }
    if (int status = writeLevelFiles(run)) return status;
    run.levelRows.add(levelRow(run));
  }
  if (!anyLevel) {
    consolePrint(run.console, "No levels found in %s\n\n", run.wadPath.c_str());
    return kStatusFailed;
  }
  if (run.listingOpen && !closeListing(run)) return writeFailed(run, kListingFileName);
  if (!run.levelRows.empty()) {
    if (int status = writeWadWideFile(run, "all-levels.sum", writeSummaries)) return status;
    if (int status = writeWadWideFile(run, "all-levels.csv", writeCsv)) return status;
    if (int status = writeWadWideFile(run, "all-levels.html", writePage)) return status;
  }
  return anySkipped ? kStatusFailed : kStatusDone;
}

// The lines of the help that differ between the two programs.
struct ProgramHelp {
  const char* name;
  const char* formats[2];  // the map formats it reads
  const char* table;       // its built-in definitions
  const char* patches[2];  // what it does with DEHACKED patches, and friends
};

constexpr ProgramHelp kDoomHelp{
    "veskar",
    {"veskar reads the Doom map format (Doom, Doom II, Heretic, Freedoom) and UDMF",
     "(a TEXTMAP lump); veskarhx reads the Hexen map format."},
    "Doom",
    {"A DEHACKED lump in the WAD, or the .deh file beside it, revalues the monsters",
     "it changes or adds. Friendly monsters are listed but not counted."}};
constexpr ProgramHelp kHexenHelp{
    "veskarhx",
    {"veskarhx reads the Hexen map format (with a BEHAVIOR lump) and UDMF (a",
     "TEXTMAP lump); veskar reads the Doom map format."},
    "Hexen",
    {"veskarhx reads no DEHACKED patch (Hexen has none). Friendly monsters are",
     "listed but not counted."}};

// What the usage lines leave out, each program of its own.
void writeHelp(MapFormat format, std::FILE* console) {
  const ProgramHelp& help = format == MapFormat::Doom ? kDoomHelp : kHexenHelp;
  // The modes and options as the usage lines show them.
  consoleLine(console, "VESKAR wadfile /A        (for every level of wadfile: each level's files,");
  consoleLine(console, "                          then all-levels.sum, all-levels.csv and .html)");
  consoleLine(console, "VESKAR --version         (for the version; --help, -h or /? for this help)\n");
  consoleLine(console, "Each level writes thingdat.txt (every thing), LEVEL.txt (the report) and");
  consoleLine(console, "LEVEL.sum (the summary) into the current directory.");
  for (const char* line : help.formats) consoleLine(console, line);
  consoleLine(console, "veskar3x.dat in the current directory values the things; without one, the");
  consolePrint(console, "built-in %s definitions are used.\n", help.table);
  for (const char* line : help.patches) consoleLine(console, line);
  consoleLine(console, "Exit status: 0 done; 1 refused or failed, as the message says; 255 an output");
  consoleLine(console, "file or the console could not be written.");
  consolePrint(console, "More: man %s, and the README beside the program or in share/doc/veskar.\n", help.name);
}

// "--help", "-h", "/?" and "--version", alone on the command line.
std::optional<int> answerQuestion(MapFormat format, std::string_view argument, std::FILE* console) {
  if (argument == "--help" || argument == "-h" || argument == "/?") {
    writeUsage(console);
    writeHelp(format, console);
    return kStatusDone;
  }
  if (argument == "--version") {
    consolePrint(console, "%s %s\n", format == MapFormat::Doom ? "veskar" : "veskarhx", VESKAR_VERSION);
    return kStatusDone;
  }
  return std::nullopt;
}

int runSteps(MapFormat format, int argc, const char* const* argv, std::FILE* console) {
  consoleLine(console, kBanner);
  if (argc == 2) {
    if (auto status = answerQuestion(format, argv[1], console)) return *status;
  }
  if (argc != 3) {
    writeUsage(console);
    return kStatusFailed;
  }
  auto run = std::make_unique<RunContext>();
  run->format = format;
  run->console = console;
  run->wadPath = argv[1];
  if (int status = openWad(*run)) return status;
  const std::string levelArgument = upperCased(argv[2]);
  nameLevel(*run, levelArgument, levelArgument.substr(0, 8));
  run->directory = readDirectory(run->wad, run->header);
  if (isMode(levelArgument, 'L')) {
    listLumpNames(run->directory, console);
    return kStatusDone;
  }
  if (isMode(levelArgument, 'A')) {
    run->allLevels = true;
    return analyseAllLevels(*run);
  }
  return analyseLevel(*run);
}

}  // namespace

namespace {

// A device name of Windows, in any case: such a name is no file there.
bool isDeviceName(std::string_view part) {
  const std::string upper = upperCased(part);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         isDigit(static_cast<unsigned char>(upper[3]));
}

}  // namespace

std::string outputFileName(const std::string& storedLevelName, const char* extension) {
  // The same file names on every platform: no byte that leads out of the
  // current directory or that a file system refuses, and no device name.
  std::string name = storedLevelName + extension;
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\:<>\"|?*").find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  const std::size_t stem = std::min(name.find('.'), name.size());
  if (isDeviceName(std::string_view(name).substr(0, stem))) name.replace(stem, 0, 1, '_');
  return name;
}

int runVeskar(MapFormat format, int argc, const char* const* argv, std::FILE* console) {
  int status;
  try {
    status = runSteps(format, argc, argv, console);
  } catch (const std::bad_alloc&) {
    consolePrint(console, "Out of memory\n\n");
    status = kStatusFailed;
  }
  // A console that could not take every message: the run cannot be trusted.
  return consoleFinished(console) ? status : kStatusWriteFailed;
}

}  // namespace veskar
