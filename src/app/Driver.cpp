#include "app/Driver.h"

#include <string_view>

#include "app/RunContext.h"
#include "io/Ascii.h"
#include "io/Banner.h"
#include "io/ByteReader.h"

namespace veskar {

namespace {

constexpr int kStatusDone = 0;
constexpr int kStatusFailed = 1;
constexpr int kStatusWriteFailed = 255;
constexpr const char* kListingFileName = "thingdat.txt";

void lineWrite(std::FILE* console, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), console);
  std::fputc('\n', console);
}

void writeUsage(std::FILE* console) {
  for (const char* line : {"Syntax:\n", "VESKAR wadfile level     (for info on that level)",
                           "VESKAR wadfile /L        (for names of entries in wadfile)\n",
                           "Examples:\n", "VESKAR c:\\doom2\\doom2.wad map04",
                           "VESKAR c:\\doom\\doom.wad e3m7",
                           "VESKAR c:\\doom\\wads\\mywad.wad /L\n\n"}) {
    lineWrite(console, line);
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
  std::fprintf(run.console, "Output File Write Error: %s\n\n", fileName.c_str());
  return kStatusWriteFailed;
}

int openWad(RunContext& run) {
  run.wad = ByteReader::open(run.wadPath);
  if (!run.wad) {
    std::fprintf(run.console, "Input File Open Error: %s\n\n", run.wadPath.c_str());
    return kStatusFailed;
  }
  std::fprintf(run.console, "Opened file: %s\n\n", run.wadPath.c_str());
  return kStatusDone;
}

int findThings(RunContext& run) {
  auto marker = findLevelMarker(run.wad, run.header, run.storedLevelName, run.console);
  if (!marker) return kStatusFailed;
  auto things = findThingsLump(run.wad, run.header, *marker, run.storedLevelName, run.console);
  if (!things) return kStatusFailed;
  run.thingsEntry = *things;
  return kStatusDone;
}

int openOutput(RunContext& run, DosWriter& writer, const std::string& fileName, const char* failure) {
  std::fprintf(run.console, "Writing data to %s\n", fileName.c_str());
  if (writer.open(fileName)) return kStatusDone;
  std::fprintf(run.console, failure, fileName.c_str());
  return kStatusFailed;
}

int scanLevel(RunContext& run) {
  run.wad.seek(run.thingsEntry.filePosition);
  if (!run.listing.open(kListingFileName)) {
    lineWrite(run.console, "Output File Open Error: THINGDAT.TXT\n\n");
    return kStatusFailed;
  }
  if (!scanThings(run.wad, run.format, run.thingsEntry, run.listing, run.wadPath,
                  run.levelArgument, run.tally)) {
    return writeFailed(run, kListingFileName);
  }
  return kStatusDone;
}

int writeReports(RunContext& run) {
  if (!writeLevelReport(run.report, run.wadPath, run.levelArgument, run.definitions, run.tally,
                        run.totals)) {
    return writeFailed(run, run.reportFileName);
  }
  if (int status = openOutput(run, run.summary, run.summaryFileName, "Summary File Open Error: %s\n\n")) {
    return status;
  }
  writeLevelSummary(run.summary, run.levelArgument, run.totals);
  if (!run.summary.close()) return writeFailed(run, run.summaryFileName);
  return kStatusDone;
}

int analyseLevel(RunContext& run) {
  if (int status = findThings(run)) return status;
  if (loadDefinitions(run.definitions, run.console) != LoadResult::Loaded) return kStatusFailed;
  if (int status = openOutput(run, run.report, run.reportFileName, "Output File Open Error: %s\n\n")) {
    return status;
  }
  if (int status = scanLevel(run)) return status;
  return writeReports(run);
}

}  // namespace

int runVeskar(MapFormat format, int argc, const char* const* argv, std::FILE* console) {
  lineWrite(console, kBanner);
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
  int status = analyseLevel(*run);
  std::fflush(console);
  return status;
}

}  // namespace veskar
