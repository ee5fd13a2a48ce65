// Keeps the README's examples true.
//
//   readmeExamples check  SOURCE_DIR BUILD_DIR   compares every example block
//                                                with a fresh run and runs the
//                                                "try" lines in order
//   readmeExamples update SOURCE_DIR BUILD_DIR   rewrites the example blocks
//
// An example block is a fenced block right after a line
//   <!-- example: PROGRAM WAD ARGUMENT FILE [LINES] -->
// A marker with other words (a count, a program, a WAD or LINES that is no
// number), a README with no example checked, or a marker without its block
// fails the check.
// PROGRAM is veskar or veskarhx; WAD is sample.wad (the bundled sample),
// sample.pk3 (the same as a PK3, which the build makes), samplemod.pk3 (a
// small mod of its own monsters, which the build makes too),
// freedoom2.wad (Debian's freedoom package; skipped when it is missing) or
// "-" for a run with ARGUMENT alone (--help);
// ARGUMENT may be several, separated by commas ("map01,/COOP");
// FILE is an output file or "console"; LINES, when given, how many of its
// first lines are shown. The run is made in a scratch directory without
// veskar3x.dat. Files are shown with LF line ends and without form feeds.
//
// The "try" block is the fenced block after a line "<!-- try: ... -->"; each
// line must exit 0 unless its comment says "exits N". The line
// "<!-- try leaves: FILE... -->" after it names files the lines must leave.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

int runShell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
}

struct Example {
  std::string program, wad, argument, file;
  int lines = -1;
};

// The example's arguments, each quoted for the shell.
std::string arguments(const std::string& commaSeparated) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t comma; (comma = commaSeparated.find(',', from)) != std::string::npos; from = comma + 1) {
    out += shellQuoted(commaSeparated.substr(from, comma - from)) + " ";
  }
  return out + shellQuoted(commaSeparated.substr(from));
}

// The shown text of an example, or nothing when its WAD is not installed.
std::optional<std::string> produce(const Example& e, const fs::path& source, const fs::path& build) {
  const bool noWad = e.wad == "-";
  fs::path wad = e.wad == "sample.wad"   ? source / "data" / "sample" / "sample.wad"
                : e.wad == "sample.pk3" || e.wad == "samplemod.pk3" ? build / e.wad
                                        : fs::path("/usr/share/games/doom") / e.wad;
  if (!noWad && !fs::exists(wad)) return std::nullopt;
  fs::path scratch = fs::temp_directory_path() / ("veskar-readme-" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  if (!noWad) fs::copy_file(wad, scratch / e.wad);
  runShell("cd " + shellQuoted(scratch.string()) + " && " + shellQuoted((build / e.program).string()) + " " +
           (noWad ? "" : shellQuoted(e.wad) + " ") + arguments(e.argument) + " > console.txt");
  std::string text = readFile(scratch / (e.file == "console" ? "console.txt" : e.file));
  fs::remove_all(scratch);
  std::string shown;
  for (char c : text) {
    if (c != '\r' && c != '\f') shown += c;
  }
  if (e.lines >= 0) {
    std::vector<std::string> all = splitLines(shown);
    shown.clear();
    for (int i = 0; i < e.lines && i < static_cast<int>(all.size()); ++i) shown += all[static_cast<std::size_t>(i)] + "\n";
  }
  return shown;
}

// Runs the try lines; false when one exits otherwise than it says.
bool runTryLines(const std::vector<std::string>& lines, const std::vector<std::string>& leaves,
                 const fs::path& source, const fs::path& build) {
  fs::path scratch = fs::temp_directory_path() / ("veskar-readme-try-" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch / "data");
  fs::copy(source / "data", scratch / "data", fs::copy_options::recursive);
  fs::create_directory_symlink(build, scratch / "build");
  std::string script = "cd " + shellQuoted(scratch.string()) + " || exit 99\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t comment = lines[i].find('#');
    const std::size_t says = comment == std::string::npos ? comment : lines[i].find("exits ", comment);
    const int expected = says == std::string::npos ? 0 : std::atoi(lines[i].c_str() + says + 6);
    script += "{\n" + lines[i] + "\n} >/dev/null\nstatus=$?\nif [ $status -ne " + std::to_string(expected) +
              " ]; then echo \"README try line " + std::to_string(i + 1) + " exited $status\"; exit 1; fi\n";
  }
  for (const std::string& file : leaves) {
    script += "[ -f " + shellQuoted(file) + " ] || { echo \"README try lines left no " + file + "\"; exit 1; }\n";
  }
  fs::path scriptPath = scratch / "try.sh";
  std::ofstream(scriptPath) << script;
  bool ok = runShell("bash " + shellQuoted(scriptPath.string())) == 0;
  fs::remove_all(scratch);
  return ok;
}

// The words of a marker line "<!-- NAME: WORDS... -->", or nothing.
std::optional<std::vector<std::string>> markerWords(const std::string& line, const std::string& name) {
  const std::string start = "<!-- " + name + ": ", end = " -->";
  if (line.rfind(start, 0) != 0 || line.size() < start.size() + end.size() ||
      line.compare(line.size() - end.size(), end.size(), end) != 0) {
    return std::nullopt;
  }
  std::istringstream in(line.substr(start.size(), line.size() - start.size() - end.size()));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The example a marker's words describe, or a reason why they describe none.
std::optional<Example> exampleOf(const std::vector<std::string>& w, std::string& reason) {
  if (w.size() != 4 && w.size() != 5) {
    reason = "an example marker takes 4 or 5 words, not " + std::to_string(w.size());
    return std::nullopt;
  }
  if (w[0] != "veskar" && w[0] != "veskarhx") {
    reason = "no program " + w[0];
    return std::nullopt;
  }
  if (w[1] != "sample.wad" && w[1] != "sample.pk3" && w[1] != "samplemod.pk3" && w[1] != "freedoom2.wad" && w[1] != "freedoom1.wad" && w[1] != "-") {
    reason = "no WAD " + w[1];
    return std::nullopt;
  }
  Example e{w[0], w[1], w[2], w[3]};
  if (w.size() == 5) {
    char* end = nullptr;
    const long lines = std::strtol(w[4].c_str(), &end, 10);
    if (w[4].empty() || *end != '\0' || lines < 1 || lines > 10000) {
      reason = "the line count " + w[4] + " is no number from 1 to 10000";
      return std::nullopt;
    }
    e.lines = static_cast<int>(lines);
  }
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: readmeExamples check|update SOURCE_DIR BUILD_DIR\n";
    return 2;
  }
  const std::string mode = argv[1];
  const fs::path source = fs::absolute(argv[2]), build = fs::absolute(argv[3]);
  std::vector<std::string> lines = splitLines(readFile(source / "README.md"));
  std::vector<std::string> out;
  int failures = 0, checked = 0, skipped = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out.push_back(lines[i]);
    const bool isTry = lines[i].rfind("<!-- try: ", 0) == 0;
    const bool isExample = lines[i].rfind("<!-- example", 0) == 0;
    if (!isTry && !isExample) {
      // A marker of another name before a fenced block is a misspelt one.
      const bool fenced = i + 1 < lines.size() && lines[i + 1].rfind("```", 0) == 0;
      if (fenced && lines[i].rfind("<!-- ", 0) == 0 && lines[i].find(": ") != std::string::npos) {
        std::cerr << "README line " << i + 1 << ": a marker that is neither example nor try\n";
        return 1;
      }
      continue;
    }
    std::optional<Example> example;
    if (isExample) {
      std::string reason = "an example marker must read <!-- example: WORDS -->";
      const auto words = markerWords(lines[i], "example");
      if (words) example = exampleOf(*words, reason);
      if (!example) {
        std::cerr << "README line " << i + 1 << ": " << reason << "\n";
        return 1;
      }
    }
    if (i + 1 >= lines.size() || lines[i + 1].rfind("```", 0) != 0) {
      std::cerr << "README line " << i + 1 << ": no fenced block after the marker\n";
      return 1;
    }
    std::size_t end = i + 2;
    while (end < lines.size() && lines[end] != "```") ++end;
    std::string block;
    for (std::size_t k = i + 2; k < end; ++k) block += lines[k] + "\n";
    if (isTry) {
      std::vector<std::string> commands = splitLines(block), leaves;
      if (end + 1 < lines.size()) leaves = markerWords(lines[end + 1], "try leaves").value_or(leaves);
      if (mode == "check" && !runTryLines(commands, leaves, source, build)) ++failures;
      continue;  // the block stays as it is
    }
    const Example& e = *example;
    std::optional<std::string> shown = produce(e, source, build);
    if (!shown) {
      ++skipped;
      continue;
    }
    ++checked;
    if (mode == "check" && *shown != block) {
      std::cerr << "README line " << i + 1 << ": the example differs from a fresh run of " << e.program << " "
                << e.wad << " " << e.argument << " (" << e.file << ")\n";
      ++failures;
    }
    out.push_back(lines[i + 1]);
    for (const std::string& line : splitLines(*shown)) out.push_back(line);
    i = end - 1;
  }
  if (mode == "update") {
    std::ofstream readme(source / "README.md", std::ios::binary);
    for (const std::string& line : out) readme << line << "\n";
  }
  std::cout << checked << " README examples " << (mode == "update" ? "written" : "checked") << ", " << skipped
            << " skipped (WAD not installed), " << failures << " failed\n";
  if (checked == 0) {
    std::cerr << "no README example was checked\n";
    return 1;
  }
  return failures ? 1 : 0;
}
