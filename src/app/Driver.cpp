#include "app/Driver.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/AllLevelsRun.h"
#include "app/GameOptions.h"
#include "app/Help.h"
#include "app/LevelRun.h"
#include "app/Outputs.h"
#include "app/RunOptions.h"
#include "app/Status.h"
#include "app/Values.h"
#include "input/Input.h"
#include "io/Ascii.h"
#include "io/Banner.h"
#include "io/Console.h"
#include "io/Format.h"
#include "io/Memory.h"
#include "report/LevelStore.h"

namespace veskar {

namespace {

bool isMode(const std::string& levelArgument, char letter) {
  return levelArgument.size() >= 2 && levelArgument[0] == '/' && levelArgument[1] == letter;
}

// After a level that is not found: the levels the input holds, in the order
// of an all-levels run, the first 20 of them.
void sayTheLevels(const RunSetup& run) {
  constexpr int kShown = 20;
  std::string names;
  int count = 0;
  run.input.forEachLevel([&](const LevelInInput& level) {
    if (level.unreadableWad) return 0;
    if (++count > kShown) return 0;
    if (!names.empty()) names += ' ';
    names += level.name;
    return 0;
  });
  if (count == 0) return;
  if (count > kShown) names += " and " + std::to_string(count - kShown) + " more";
  consolePrint(run.console, "Levels in %s: %s\n\n", run.input.path().c_str(), names.c_str());
}

// The one-level run: the level looked up, checked, valued and analysed;
// `analysed` gets its row.
int analyseOneLevel(const RunSetup& run, LevelStore& analysed) {
  const std::string& argument = run.options.levelArgument;
  FoundLevel found = run.input.findLevel(argument);
  if (!found.error.empty()) {
    consoleText(run.console, found.error);
    return kStatusFailed;
  }
  if (!found.wad) {
    consolePrint(run.console, "Entry %s not found\n\n", argument.substr(0, kLumpNameChars).c_str());
    sayTheLevels(run);
    return kStatusFailed;
  }
  if (!found.entryName.empty()) consoleText(run.console, "Reading " + found.entryName + "\n\n");
  consoleLine(run.console, "Level Address Found");
  if (!found.lumps) {
    consolePrint(run.console, "THINGS entry not found in %s\n\n", found.name.c_str());
    return kStatusFailed;
  }
  CheckedLevel level = checkLevel(run, levelNames(argument, found.name, run.options.game), *found.wad, *found.lumps);
  if (level.status) return level.status;
  const ValuesLoad load = loadValues(run.options, run.input, run.outputs, run.console);
  if (load.status) return load.status;
  const LevelResult result = analyseLevel(run, *load.values, level);
  if (result.status == kStatusDone) analysed.add(levelRow(run.options, *load.values, level, result));
  return result.status;
}

// The balance check after the run's last output: each analysed level's
// failed limits, then, in an all-levels run, the limits that name no level
// of the input (`levels`), then how many levels are within them. Status 3
// when a limit does not hold and the run would otherwise end with 0. A run
// that ended early for an output (one it could not open or write) says
// nothing of it.
int checkTheLevels(const RunSetup& run, const LevelStore& analysed, const std::vector<std::string>* levels, int status) {
  if (!run.options.check || analysed.empty() || status == kStatusWriteFailed || run.outputs.anyRefused()) return status;
  std::size_t within = 0;
  analysed.forEach([&](const LevelRow& row) {
    const std::vector<std::string> failed = failedLimits(run.options.limits, row);
    for (const std::string& line : failed) consoleText(run.console, line);
    within += failed.empty();
  });
  std::vector<std::string> noLevel;
  if (levels) noLevel = limitsOfNoLevel(run.options.limits, *levels, run.options.limitsPath, run.input.path());
  for (const std::string& line : noLevel) consoleText(run.console, line);
  consoleText(run.console, "Check: " + std::to_string(within) + " of " + std::to_string(analysed.size()) +
                               " levels within limits\n");
  const bool held = within == analysed.size() && noLevel.empty();
  return status == kStatusDone && !held ? kStatusCheckFailed : status;
}

// The limits of /CHECK=FILE, read before any level is analysed; the
// refusal's console text when the file cannot be read or a line is wrong.
std::string readTheLimits(RunOptions& options, Outputs& outputs) {
  if (!options.check) return "";
  if (options.limitsPath.empty()) {
    options.limits = defaultLimits();
    return "";
  }
  const std::string& path = options.limitsPath;
  InputFile file = openForReading(path);
  if (file) outputs.protect(identityOf(file.get()), path);
  std::string text;
  bool read = file != nullptr;
  if (file) {
    char block[1 << 14];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file.get())) > 0;) text.append(block, got);
    read = !std::ferror(file.get());
  }
  if (!read) return formatString("Limits file %s line 0: it cannot be read\n\n", path.c_str());
  LimitsRead limits = readLimits(text);
  if (!limits.error.empty()) {
    return formatString("Limits file %s line %u: %s\n\n", path.c_str(), static_cast<unsigned>(limits.errorLine),
                        limits.error.c_str());
  }
  options.limits = std::move(limits.limits);
  return "";
}

// The input opened and read as what it is, and the check's limits; none
// when either is refused.
std::unique_ptr<Input> openTheInput(const std::string& path, RunOptions& options, Outputs& outputs,
                                    std::FILE* console) {
  std::optional<OpenedFile> opened = openInputFile(path);
  if (!opened) {
    consolePrint(console, "Input File Open Error: %s\n\n", path.c_str());
    return nullptr;
  }
  outputs.protect(opened->identity, path);
  consolePrint(console, "Opened file: %s\n\n", path.c_str());
  if (const std::string refusal = readTheLimits(options, outputs); !refusal.empty()) {
    consoleText(console, refusal);
    return nullptr;
  }
  InputRead read =
      readInput(path, std::move(*opened), options.format, [console](const std::string& text) { consoleText(console, text); });
  if (!read.input) {
    consoleText(console, read.refusal);
    return nullptr;
  }
  read.input->watchReads([&outputs](const FileIdentity& file, const std::string& name) { outputs.protect(file, name); });
  return std::move(read.input);
}

// The command line read into the run's options; none, with the usage
// printed, when it is refused.
std::optional<RunOptions> readOptions(MapFormat format, int argc, const char* const* argv, std::FILE* console) {
  RunOptions options;
  options.format = format;
  options.levelArgument = argc >= 3 ? upperCased(argv[2]) : "";
  // The listing takes no game option.
  if (argc < 3 || (argc != 3 && isMode(options.levelArgument, 'L'))) {
    writeUsage(console);
    return std::nullopt;
  }
  const GameOptions game = readGameOptions(format, argc - 3, argv + 3);
  if (game.refused) {
    consolePrint(console, "Unknown game option %s\n\n", game.refused);
    writeUsage(console);
    return std::nullopt;
  }
  options.game = game.game;
  options.check = game.check;
  options.limitsPath = game.limitsPath;
  options.mode = isMode(options.levelArgument, 'L')   ? RunMode::List
                 : isMode(options.levelArgument, 'A') ? RunMode::AllLevels
                                                      : RunMode::OneLevel;
  return options;
}

// The run's sequence: the command line, the input, then the mode's work.
int runSteps(MapFormat format, int argc, const char* const* argv, std::FILE* console) {
  consoleLine(console, kBanner);
  if (argc == 2) {
    if (auto status = answerQuestion(format, argv[1], console)) return *status;
  }
  std::optional<RunOptions> options = readOptions(format, argc, argv, console);
  if (!options) return kStatusFailed;
  Outputs outputs;
  const std::unique_ptr<Input> input = openTheInput(argv[1], *options, outputs, console);
  if (!input) return kStatusFailed;
  const RunSetup run{*options, *input, outputs, console};
  if (options->mode == RunMode::List) {
    input->list(console);
    return kStatusDone;
  }
  LevelStore analysed;
  if (options->mode == RunMode::AllLevels) {
    std::vector<std::string> levels;
    const int status = analyseAllLevels(run, analysed, levels);
    return checkTheLevels(run, analysed, &levels, status);
  }
  return checkTheLevels(run, analysed, nullptr, analyseOneLevel(run, analysed));
}

}  // namespace


int runVeskar(MapFormat format, int argc, const char* const* argv, std::FILE* console) {
  int status;
  if (!keepMemoryReserve()) {
    // Not even that much memory: nothing could be thrown.
    consoleLine(console, kBanner);
    consolePrint(console, "Out of memory\n\n");
    status = kStatusFailed;
  } else {
    try {
      status = runSteps(format, argc, argv, console);
    } catch (const std::bad_alloc&) {
      consolePrint(console, "Out of memory\n\n");
      status = kStatusFailed;
    }
  }
  // A console that could not take every message: the run cannot be trusted.
  return consoleFinished(console) ? status : kStatusWriteFailed;
}

}  // namespace veskar
