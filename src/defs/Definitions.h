#pragma once
// The thing definition file "veskar3x.dat": comment lines, entries of a
// description line and a numbers line, and a "!" terminator line.
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <string_view>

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
  int16_t health = 0;
  int16_t armor = 0;
  int16_t ammo = 0;
  int16_t points = 0;
  bool seen = false;
  int32_t counts[kSkillGroups] = {};  // per SkillGroup, set by the level report
};

struct DefinitionTable {
  std::array<ThingDef, kMaxDefinitions> entries{};
  int count = 0;
};

enum class LoadResult { Loaded, OpenFailed, Unterminated, BadNumbersLine, TooManyEntries };

// Reads the definition file from `in` (opened in binary mode) into the table.
// On a fault its console message is printed and the result names it.
LoadResult readDefinitions(std::FILE* in, DefinitionTable& table, std::FILE* console);
// The same from the file's bytes in memory.
LoadResult readDefinitions(std::string_view bytes, DefinitionTable& table, std::FILE* console);

// Opens "veskar3x.dat" in the current directory and reads it; `source` then
// tells which file it was, so that no output can overwrite it. When the
// directory holds no entry of that name at all, the built-in table is read.
LoadResult loadDefinitions(DefinitionTable& table, std::FILE* console,
                           std::optional<FileIdentity>& source, BuiltinTable builtin);

}  // namespace veskar
