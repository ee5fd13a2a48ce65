#pragma once
// The run's input, behind one interface: a WAD file, or a PK3 (ZIP) archive
// whose WADs hold the levels. Each kind implements it in a file of its own;
// nothing above this interface asks which one it holds. It hands out the
// levels with their WADs and lumps, the patches and title lumps that come
// with them, and the lumps an include names. Every call is complete in
// itself: none relies on what an earlier one left behind. It knows nothing
// of the outputs: what it has to say (a refusal, an entry that cannot be
// read) it returns as console text, for the driver to print where the run
// says it.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/ByteReader.h"
#include "io/Files.h"
#include "input/EntryStore.h"
#include "io/TextLump.h"
#include "titles/Titles.h"
#include "wad/Wad.h"

namespace veskar {

// One level, looked up by the level argument (upper-cased): an archive's
// maps/NAME.wad by its whole NAME, a WAD's marker by its first 8 bytes.
struct FoundLevel {
  std::string name;                 // the level's name, as its files and headings show it
  std::optional<Wad> wad;           // the WAD that holds it, its own reader; none: not found
  std::optional<LevelLumps> lumps;  // none: no THINGS lump in its window
  std::string entryName;            // the archive entry it is read from
  std::string error;                // an entry that cannot be read: the message
};

// A level as the all-levels run finds it, or an archive's WAD in the place
// of its levels that cannot be read.
struct LevelInInput {
  std::string_view name;            // the level's name
  std::string_view entryName;       // the archive entry it is read from
  Wad* wad = nullptr;               // null when its entry cannot be read
  std::optional<LevelLumps> lumps;  // none: no THINGS lump in its window
  std::string_view error;           // the message of an entry that cannot be read
  bool unreadableWad = false;       // no level: a WAD whose levels are unknown
};
// Called for every level in order; a status other than 0 ends the walk.
using LevelVisitor = std::function<int(const LevelInInput&)>;

// The lumps beside the levels that the run reads: the patches, and the lumps
// that name the levels (and LANGUAGE, their strings). Either visitor may be
// empty: that kind is not read. The patches, in order: the DEHACKED lumps of
// a WAD file; the root DEHACKED files and the root WADs' DEHACKED lumps of
// an archive, in the order of their names; when there is none, the patch
// file beside the input. The title lumps (UMAPINFO, ZMAPINFO, MAPINFO,
// LANGUAGE), in order: a WAD file's in directory order; an archive's root
// files of those names (up to their first "."), in the order of their
// names, then its root WADs' lumps.
struct SideLumps {
  std::function<void(ByteReader&, uint64_t)> patch;  // the reader at the patch's first byte, its size
  std::function<void(InfoKind, const TextLump&)> info;
};

struct PatchesRead {
  bool any = false;
  std::string filePath;  // the file beside the input, when that was read
  std::optional<FileIdentity> fileIdentity;
  std::string error;     // a patch that cannot be read: the message
};

class Input {
 public:
  explicit Input(std::string path) : path_(std::move(path)) {}
  virtual ~Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  const std::string& path() const { return path_; }  // as typed

  // "/L": one console line per lump of a WAD file, per entry of an archive.
  virtual void list(std::FILE* console) = 0;
  virtual FoundLevel findLevel(std::string_view levelArgument) = 0;
  // Calls visit for every level in order; returns the first status other
  // than 0 that visit returns, else 0.
  virtual int forEachLevel(const LevelVisitor& visit) = 0;
  // The side lumps, then (for the patches) the file beside the input when
  // the input holds none. The size of a file is UINT64_MAX: as far as it goes.
  PatchesRead readSideLumps(const SideLumps& visit);
  // The lump an include's PATH names: an archive's entry by its full name
  // from the root (a to z in any case, a leading "/" ignored); in a WAD, or
  // when no entry has that name, a PATH of at most 8 bytes with no "." or
  // "/" names the last lump of that name (in an archive: of its root files,
  // up to their first ".", then of its root WADs). None when it names
  // nothing or cannot be read.
  virtual std::optional<TextLump> openIncluded(std::string_view path) = 0;
  // Tells `watcher` of every file the run reads besides the input itself
  // (a mod folder's level, patch or text), as it is opened.
  virtual void watchReads(ReadWatcher) {}

 protected:
  virtual PatchesRead readOwnSideLumps(const SideLumps& visit) = 0;

 private:
  std::string path_;
};

// The input, opened for reading: a regular file, or a folder (a mod as its
// author works on it); none when it cannot be opened.
struct OpenedFile {
  InputFile file;                        // none for a folder
  std::optional<FileIdentity> identity;  // the file, which no output may lead to
};
std::optional<OpenedFile> openInputFile(const std::string& path);

// What the opened file is read as: a WAD file, or an archive whose central
// directory is read; else the console text of its refusal (not a WAD file,
// an archive that cannot be read).
struct InputRead {
  std::unique_ptr<Input> input;
  std::string refusal;
};
// Says at once what the run must know before a long step (an entry of an
// archive about to be inflated), as console text.
using Announcer = std::function<void(const std::string&)>;
// `format`: the program's game, whose engines name an archive's entries.
InputRead readInput(const std::string& path, OpenedFile opened, MapFormat format, Announcer announce = {});

}  // namespace veskar
