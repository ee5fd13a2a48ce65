#include "app/Driver.h"

#include <cinttypes>
#include <memory>
#include <new>
#include <string_view>

#include "app/RunContext.h"
#include "io/Ascii.h"
#include "io/Banner.h"
#include "io/ByteReader.h"
#include "io/Console.h"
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

bool isListingMode(const std::string& levelArgument) {
  return levelArgument.size() >= 2 && levelArgument[0] == '/' && levelArgument[1] == 'L';
}

// The stored level name and an extension, with no character that could lead
// out of the current directory.
std::string outputFileName(const std::string& storedLevelName, const char* extension) {
  std::string name = storedLevelName;
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':') c = '_';
  }
  return name + extension;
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
  return kStatusDone;
}

// A UDMF level's TEXTMAP is read whole before any output file is touched.
int checkLevelText(RunContext& run) {
  run.wad.seek(run.thingsEntry.filePosition);
  if (auto error = checkTextmap(run.wad, run.thingsEntry.size)) {
    consolePrint(run.console, "TEXTMAP error in %s at line %" PRIu32 ": %s\n\n",
                 run.storedLevelName.c_str(), error->line, error->reason);
    return kStatusFailed;
  }
  return kStatusDone;
}

int findThings(RunContext& run) {
  auto marker = findLevelMarker(run.wad, run.header, run.storedLevelName, run.console);
  if (!marker) return kStatusFailed;
  auto lumps = findThingsLump(run.wad, run.header, *marker, run.storedLevelName, run.console);
  if (!lumps) return kStatusFailed;
  run.thingsEntry = lumps->things;
  run.udmf = lumps->udmf;
  if (run.format == MapFormat::Doom && lumps->hexenFormat && !lumps->udmf) {
    consolePrint(run.console, "%s is in the Hexen map format: use VESKARHX\n\n",
                 run.storedLevelName.c_str());
    return kStatusFailed;
  }
  return run.udmf ? checkLevelText(run) : kStatusDone;
}

// Opens an output file under the run's lock on the current directory, unless
// its name leads to the WAD or the definition file. On failure `openError`
// is printed with the file's name.
int openOutput(RunContext& run, DosWriter& writer, const std::string& fileName,
               const char* openError) {
  run.directoryLock.lock();
  FileIdentity inputs[2];
  const char* inputNames[2];
  std::size_t count = 0;
  if (run.wadIdentity) {
    inputs[count] = *run.wadIdentity;
    inputNames[count++] = run.wadPath.c_str();
  }
  if (run.definitionsIdentity) {
    inputs[count] = *run.definitionsIdentity;
    inputNames[count++] = kDefinitionFileName;
  }
  OutputFile output = openOutputFile(fileName, std::span(inputs, count));
  if (output.sameAs >= 0) {
    consolePrint(run.console, "Output File Open Error: %s would overwrite %s\n\n", fileName.c_str(),
                 inputNames[output.sameAs]);
    return kStatusFailed;
  }
  if (!output.file) {
    consolePrint(run.console, openError, fileName.c_str());
    return kStatusFailed;
  }
  writer.open(output.file);
  return kStatusDone;
}

int openReport(RunContext& run) {
  consolePrint(run.console, "Writing data to %s\n", run.reportFileName.c_str());
  return openOutput(run, run.report, run.reportFileName, "Output File Open Error: %s\n\n");
}

int scanLevel(RunContext& run) {
  run.wad.seek(run.thingsEntry.filePosition);
  if (int status = openOutput(run, run.listing, kListingFileName,
                              "Output File Open Error: THINGDAT.TXT\n\n\n")) {
    return status;
  }
  bool written;
  if (run.udmf) {
    auto things = std::make_unique<ThingReader>(run.wad, run.thingsEntry.size);
    written = scanThings(*things, run.listing, run.wadPath, run.levelArgument, run.tally);
  } else {
    RecordSource things(run.wad, run.format, run.thingsEntry);
    written = scanThings(things, run.listing, run.wadPath, run.levelArgument, run.tally);
  }
  run.wad.close();
  if (!run.listing.close() || !written) return writeFailed(run, kListingFileName);
  return kStatusDone;
}

int writeReports(RunContext& run) {
  if (!writeLevelReport(run.report, run.wadPath, run.levelArgument, run.definitions, run.tally,
                        run.totals)) {
    return writeFailed(run, run.reportFileName);
  }
  consolePrint(run.console, "Writing data to %s\n", run.summaryFileName.c_str());
  if (int status = openOutput(run, run.summary, run.summaryFileName, "Summary File Open Error: %s\n\n")) {
    return status;
  }
  writeLevelSummary(run.summary, run.levelArgument, run.totals);
  if (!run.summary.close()) return writeFailed(run, run.summaryFileName);
  return kStatusDone;
}

int analyseLevel(RunContext& run) {
  if (int status = findThings(run)) return status;
  if (loadDefinitions(run.definitions, run.console, run.definitionsIdentity) != LoadResult::Loaded) {
    return kStatusFailed;
  }
  if (int status = openReport(run)) return status;
  if (int status = scanLevel(run)) return status;
  return writeReports(run);
}

int runSteps(MapFormat format, int argc, const char* const* argv, std::FILE* console) {
  consoleLine(console, kBanner);
  if (argc != 3) {
    writeUsage(console);
    return kStatusFailed;
  }
  auto run = std::make_unique<RunContext>();
  run->format = format;
  run->console = console;
  run->wadPath = argv[1];
  if (int status = openWad(*run)) return status;
  run->levelArgument = upperCased(argv[2]);
  run->storedLevelName = run->levelArgument.substr(0, 8);
  run->reportFileName = outputFileName(run->storedLevelName, ".txt");
  run->summaryFileName = outputFileName(run->storedLevelName, ".sum");
  run->header = readWadHeader(run->wad);
  if (isListingMode(run->levelArgument)) {
    listLumpNames(run->wad, run->header, console);
    return kStatusDone;
  }
  return analyseLevel(*run);
}

}  // namespace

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
