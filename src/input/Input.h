#pragma once
// The run's input: a WAD file, or a PK3 (ZIP) archive whose WADs hold the
// levels. It hands out WADs, with their directories and lumps, and the
// patches that come with them. It knows nothing of the outputs: what it has
// to say (a refusal, an entry that cannot be read) it returns as the
// console text, for the driver to print where the run says it.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/ByteReader.h"
#include "io/Files.h"
#include "io/TextLump.h"
#include "titles/Titles.h"
#include "wad/Wad.h"

namespace veskar {

struct Archive;

struct Input {
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  std::string path;                      // as typed
  std::optional<FileIdentity> identity;  // the file, which no output may lead to
  Wad wad;                               // a WAD file: the file itself
  std::unique_ptr<Archive> archive;      // an archive: the WADs inside it
};

// Opens the file for reading; false when it cannot be opened (D11: only a
// regular file is opened).
bool openInput(Input& input, const std::string& path);

// Reads what the opened file is: a WAD file, or an archive whose central
// directory is read. Empty when it is read as an input; otherwise the
// console text of its refusal (not a WAD file, an archive that cannot be
// read).
std::string readInput(Input& input);

// "/L": one console line per lump of a WAD file, per entry of an archive.
void listInput(Input& input, std::FILE* console);

// One level, looked up by the level argument (upper-cased): an archive's
// maps/NAME.wad by its whole NAME, a WAD's marker by its first 8 bytes.
struct FoundLevel {
  std::string name;                 // the level's name, as its files and headings show it
  Wad* wad = nullptr;               // the WAD that holds it; null: not found
  std::optional<LevelLumps> lumps;  // none: no THINGS lump in its window
  std::string entryName;            // the archive entry it is read from
  std::string error;                // an entry that cannot be read: the message
};
FoundLevel findLevel(Input& input, std::string_view levelArgument);

// A level as the all-levels run finds it, or an archive's WAD in the place
// of its levels that cannot be read.
struct LevelInInput {
  std::string_view name;            // the level's name as stored
  std::string_view entryName;       // the archive entry it is read from
  Wad* wad = nullptr;               // null when its entry cannot be read
  std::optional<LevelLumps> lumps;  // none: no THINGS lump in its window
  std::string_view error;           // the message of an entry that cannot be read
  bool unreadableWad = false;       // no level: a WAD whose levels are unknown
};
// Calls visit for every level in order; a status other than 0 from visit
// ends the walk and is returned. Returns 0 otherwise.
int forEachLevel(Input& input, const std::function<int(const LevelInInput&)>& visit);

// The lumps beside the levels that the run reads: the patches, and the lumps
// that name the levels (and LANGUAGE, their strings). Either visitor may be
// empty: that kind is not read.
// The patches, in order: the DEHACKED lumps of a WAD file; the root DEHACKED
// files and the root WADs' DEHACKED lumps of an archive, in the order of
// their names; when there is none, the patch file beside the input. The
// title lumps (UMAPINFO, ZMAPINFO, MAPINFO, LANGUAGE), in order: a WAD
// file's in directory order; an archive's root files of those names (up to
// their first "."), in the order of their names, then its root WADs' lumps.
struct SideLumps {
  std::function<void(ByteReader&, uint64_t)> patch;  // the reader at the patch's first byte, its size
  std::function<void(InfoKind, TextLump&)> info;
};

struct PatchesRead {
  bool any = false;
  std::string filePath;  // the file beside the input, when that was read
  std::optional<FileIdentity> fileIdentity;
  std::string error;     // a patch that cannot be read: the message
};
// The size of a file is UINT64_MAX: as far as it goes.
PatchesRead readSideLumps(Input& input, const SideLumps& visit);

// The lump an include's PATH names: an archive's entry by its full name
// from the root (a to z in any case, a leading "/" ignored); in a WAD, or
// when no entry has that name, a PATH of at most 8 bytes with no "." or "/"
// names the last lump of that name (in an archive: of its root files, up
// to their first ".", then of its root WADs). None when it names nothing or
// cannot be read.
std::optional<TextLump> openIncluded(Input& input, std::string_view path);

}  // namespace veskar
