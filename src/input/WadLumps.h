#pragma once
// What both kinds of input do with one WAD (a WAD file, or a WAD inside an
// archive): its levels, its side lumps and the lumps an include names.
#include <optional>
#include <string_view>

#include "input/Input.h"

namespace veskar {

// The levels of one WAD, found by their structure, each read from the
// archive entry `entryName` (empty for a WAD file).
int forEachWadLevel(Wad& wad, std::string_view entryName, const LevelVisitor& visit);

// The level whose marker is named so (the first 8 bytes of the argument).
FoundLevel findWadLevel(const Wad& wad, std::string_view storedLevelName);

// The patches and title lumps of one WAD (an archive's entry `wadName`, or
// "" for a WAD file), as readSideLumps visits them.
void readWadSideLumps(Wad& wad, std::string_view wadName, const SideLumps& visit, PatchesRead& read);

// The last lump of a WAD named `upperName`.
std::optional<TextLump> lastWadLump(Wad& wad, std::string_view wadName, std::string_view upperName);

// A PATH that may name a lump: at most 8 bytes, no "." or "/".
bool isLumpPath(std::string_view path);

// A WAD of its own, on the same bytes: its own reader and position.
inline Wad copyOf(const Wad& wad) { return Wad{wad.reader.part(0, UINT64_MAX), wad.header}; }

}  // namespace veskar
