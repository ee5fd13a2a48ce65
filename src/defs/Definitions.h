#pragma once
// The thing definition file "veskar3x.dat": comment lines, entries of a
// description line and a numbers line, and a "!" terminator line.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "defs/BuiltinDefinitions.h"
#include "io/Files.h"
#include "io/SkillGroup.h"

namespace veskar {

constexpr int kMaxDefinitions = 512;
constexpr int kDescriptionChars = 29;
inline constexpr const char* kDefinitionFileName = "veskar3x.dat";

struct ThingDef {
  int16_t type = 0;
  char description[kDescriptionChars + 1] = {};
  // 16-bit in the file; a DEHACKED patch may set wider hit points, and a
  // mod's classes values wider than 32 bits.
  int64_t health = 0;
  int64_t armor = 0;
  int64_t ammo = 0;
  int64_t points = 0;
};

// The definitions in file order. The file holds at most 512; a patch may
// add more.
struct DefinitionTable {
  std::vector<ThingDef> entries;
  int count() const { return static_cast<int>(entries.size()); }
};

enum class LoadResult { Loaded, OpenFailed, Unterminated, BadNumbersLine, TooManyEntries };

struct DefinitionsLoad {
  LoadResult result = LoadResult::Loaded;
  std::string scannedLine;  // BadNumbersLine: the text that was scanned
  bool builtin = false;     // the directory has no veskar3x.dat: the built-in table was read
};

// Reads the definition file from `in` (opened in binary mode) into the table.
DefinitionsLoad readDefinitions(std::FILE* in, DefinitionTable& table);
// The same from the file's bytes in memory.
DefinitionsLoad readDefinitions(std::string_view bytes, DefinitionTable& table);

// Opens "veskar3x.dat" in the current directory and reads it; `source` then
// tells which file it was, so that no output can overwrite it. When the
// directory holds no entry of that name at all, the built-in table is read.
DefinitionsLoad loadDefinitions(DefinitionTable& table, std::optional<FileIdentity>& source, MapFormat builtin);

// The console text of a load: the built-in table's line, or the failure's
// message; empty for a file that loaded.
std::string loadMessage(const DefinitionsLoad& load, MapFormat builtin);

}  // namespace veskar
