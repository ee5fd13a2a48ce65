#pragma once
// A PK3 (ZIP) archive as the run's input: its levels are WADs inside it,
// one level each as maps/NAME.wad or whole WADs at its root, and its
// DEHACKED patches are files at its root or lumps of its root WADs. Entry
// names are compared without regard to the case of a to z. Used through
// input/Input.h.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/Input.h"
#include "zip/Zip.h"

namespace veskar {

// The longest NAME of a level maps/NAME.wad.
constexpr std::size_t kMaxMapWadName = 64;

struct Archive {
  ByteReader file;
  CentralDirectory directory;
  std::vector<ZipEntry> mapWads;      // maps/NAME.wad, in the order of their names
  std::vector<ZipEntry> rootEntries;  // the root's WADs and DEHACKED files, in the order of their names
  std::vector<ZipEntry> files;        // every entry but the folders, in the directory's order (for includes)
  Wad openWad;                        // the WAD of the level a one-level run analyses
  const ZipEntry* openEntry = nullptr;  // its entry: its patches are read from it as it is
};

// Reads the archive's central directory; the refusal's console text when it
// cannot be read, else empty.
std::string readArchive(Input& input);

// The levels of one WAD, found by their structure, each read from that
// entry (empty for a WAD file); as forEachLevel.
int forEachWadLevel(Wad& wad, std::string_view entryName, const std::function<int(const LevelInInput&)>& visit);

void listArchive(Input& input, std::FILE* console);
FoundLevel findArchiveLevel(Input& input, std::string_view levelArgument);
int forEachArchiveLevel(Input& input, const std::function<int(const LevelInInput&)>& visit);
// The patches and title lumps of one WAD (an archive's entry `wadName`, or
// "" for a WAD file), as readSideLumps visits them.
void readWadSideLumps(Wad& wad, std::string_view wadName, const SideLumps& visit, PatchesRead& read);
// The last lump of a WAD named `upperName`.
std::optional<TextLump> lastWadLump(Wad& wad, std::string_view wadName, std::string_view upperName);
// A PATH that may name a lump: at most 8 bytes, no "." or "/".
bool isLumpPath(std::string_view path);
std::optional<TextLump> openArchiveIncluded(Input& input, std::string_view path);
// Those inside the archive; `any` tells whether there was a patch.
PatchesRead readArchiveSideLumps(Input& input, const SideLumps& visit);

}  // namespace veskar
