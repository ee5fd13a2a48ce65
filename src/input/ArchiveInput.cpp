#include "input/ArchiveInput.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "input/EngineNames.h"
#include "input/EntryStore.h"
#include "input/WadLumps.h"
#include "io/Ascii.h"
#include "io/Format.h"
#include "zip/Zip.h"

namespace veskar {

namespace {

bool isWadName(std::string_view name) {
  return name.size() >= 4 && equalsUpperCased(name.substr(name.size() - 4), ".WAD");
}

// NAME of an entry maps/NAME.wad (NAME of 1 to 64 bytes), or none. The
// engines play levels named longer than a lump's 8 bytes.
std::optional<std::string_view> mapWadLevel(std::string_view name) {
  if (name.size() < 10 || !equalsUpperCased(name.substr(0, 5), "MAPS/") || !isWadName(name)) return std::nullopt;
  const std::string_view level = name.substr(5, name.size() - 9);
  if (level.size() > kMaxMapWadName || level.find('/') != std::string_view::npos) return std::nullopt;
  return level;
}

bool isRootWad(std::string_view name) { return name.find('/') == std::string_view::npos && isWadName(name); }

std::string_view rootStem(std::string_view name) { return name.substr(0, name.find('.')); }

// UMAPINFO, zmapinfo.txt, MAPINFO.lmp, language.enu: a root entry named so
// up to its first ".".
std::optional<InfoKind> rootInfoKind(std::string_view name) {
  if (name.find('/') != std::string_view::npos || isWadName(name)) return std::nullopt;
  return infoKindOf(upperCased(name));
}

// DEHACKED, dehacked.txt, DEHACKED.deh: a root entry named DEHACKED up to its
// first ".". A WAD of that name is a WAD.
bool isRootPatch(std::string_view name) {
  return name.find('/') == std::string_view::npos && !isWadName(name) && equalsUpperCased(rootStem(name), "DEHACKED");
}

// An entry of the archive: its name as stored, and as the engines name it.
struct Entry {
  ZipEntry zip;
  std::string name;
};

// An entry read in full as a WAD; `isWad` false when it is none (D22's test).
struct EntryWad {
  Wad wad;
  std::string error;  // the message when it cannot be read
  bool isWad = false;
};

// A map WAD's level: its first directory entry is the marker, whatever its
// name. False when it has no entry.
bool mapWadLumps(Wad& wad, std::optional<LevelLumps>& lumps) {
  DirectoryWalk walk(wad.reader, wad.header);
  if (!walk.entry()) return false;
  lumps = findLevelLumps(walk, MarkerRule::Named);
  return true;
}

std::string decimal(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
  return std::string(text, end);
}

// The console text of a large entry about to be inflated.
std::string announcement(const ZipEntry& large) {
  const double mib = static_cast<double>(large.size) / (1 << 20);
  return "Inflating " + large.name + " (" + (mib >= 1024 ? decimal(mib / 1024) + " GiB)\n" : decimal(mib) + " MiB)\n");
}

class ArchiveInput final : public Input {
 public:
  ArchiveInput(const std::string& path, std::unique_ptr<EntryStore> store, MapFormat format, Announcer announce)
      : Input(path), store_(std::move(store)), announce_(std::move(announce)) {
    nameEntries(format);
  }

  void list(std::FILE* console) override;
  FoundLevel findLevel(std::string_view levelArgument) override;
  int forEachLevel(const LevelVisitor& visit) override;
  std::optional<TextLump> openIncluded(std::string_view path) override;
  void watchReads(ReadWatcher watcher) override { store_->watchReads(std::move(watcher)); }

 protected:
  PatchesRead readOwnSideLumps(const SideLumps& visit) override;

 private:
  // The entries as the engines name them, in the order the run takes them.
  void nameEntries(MapFormat format);
  std::string entryError(const Entry& entry, const std::string& reason) const {
    return entry.zip.name + " in " + path() + " cannot be read: " + reason + "\n\n";
  }
  EntryWad openEntryWad(const Entry& entry);
  // The entry as a text lump, read when a reader needs it.
  TextLump entryText(const Entry& entry) const;

  // An entry's data, a large one announced before it is inflated.
  EntryData readData(const Entry& entry) const {
    return store_->read(entry.zip, [this](const ZipEntry& large) {
      if (announce_) announce_(announcement(large));
    });
  }

  std::unique_ptr<EntryStore> store_;
  Announcer announce_;
  std::vector<Entry> mapWads_;      // maps/NAME.wad, in the order of their names
  std::vector<Entry> rootEntries_;  // the root's WADs, patches and title files, in the order of their names
  std::vector<Entry> files_;        // every entry but the folders, in the order of their names
  // The root WAD a level was found in, so that a one-level run's patches
  // do not inflate it again. Each caller gets a reader of its own.
  const Entry* levelWadEntry_ = nullptr;
  Wad levelWad_;
};

void ArchiveInput::nameEntries(MapFormat format) {
  const std::vector<ZipEntry>& stored = store_->entries();
  std::vector<std::string> names;
  names.reserve(stored.size());
  for (const ZipEntry& entry : stored) names.push_back(entry.name);
  for (NamedEntry& named : engineNames(names, format)) {
    Entry entry{stored[named.index], std::move(named.name)};
    if (const std::optional<std::string_view> level = mapWadLevel(entry.name)) {
      // One level of a name: a later one (a filter's) takes the earlier's place.
      std::erase_if(mapWads_, [&](const Entry& earlier) { return equalsIgnoringCase(*mapWadLevel(earlier.name), *level); });
      mapWads_.push_back(entry);
    } else if (isRootWad(entry.name) || isRootPatch(entry.name) || rootInfoKind(entry.name)) {
      rootEntries_.push_back(entry);
    }
    files_.push_back(std::move(entry));
  }
}

EntryWad ArchiveInput::openEntryWad(const Entry& entry) {
  EntryWad opened;
  if (levelWadEntry_ == &entry) {
    opened.wad = copyOf(levelWad_);
    opened.isWad = true;
    return opened;
  }
  EntryData data = readData(entry);
  if (!data.error.empty()) {
    opened.error = entryError(entry, data.error);
    return opened;
  }
  opened.wad.reader = std::move(data.reader);
  opened.wad.header = readWadHeader(opened.wad.reader);
  opened.isWad = opened.wad.header.kind == FileKind::Wad;
  return opened;
}


// An entry's text, read from the archive when a reader needs it.
class EntryTextSource final : public TextSource {
 public:
  EntryTextSource(const EntryStore& store, ZipEntry entry, std::string path, Announcer announce)
      : store_(store), entry_(std::move(entry)), path_(std::move(path)), announce_(std::move(announce)) {}
  TextRead read() const override {
    EntryText read = store_.readText(entry_, [this](const ZipEntry& large) {
      if (announce_) announce_(announcement(large));
    });
    if (read.error.empty()) return {std::move(read.text), ""};
    return {TextBytes(), entry_.name + " in " + path_ + " cannot be read: " + read.error};
  }

 private:
  const EntryStore& store_;  // the input's, which outlives every reading
  ZipEntry entry_;
  std::string path_;
  Announcer announce_;
};


TextLump ArchiveInput::entryText(const Entry& entry) const {
  return TextLump{upperCased(entry.zip.name), entry.name,
                  std::make_shared<EntryTextSource>(*store_, entry.zip, path(), announce_)};
}

void ArchiveInput::list(std::FILE* console) {
  // Lines are gathered into blocks, as a WAD's lump names are.
  std::string lines;
  for (const ZipEntry& entry : store_->entries()) {
    lines += entry.name;
    lines += '\n';
    if (lines.size() >= (1 << 15)) {
      std::fwrite(lines.data(), 1, lines.size(), console);
      lines.clear();
    }
  }
  std::fwrite(lines.data(), 1, lines.size(), console);
}

FoundLevel ArchiveInput::findLevel(std::string_view levelArgument) {
  FoundLevel found;
  // A maps/ entry by the whole argument; the root WADs' lumps by its first 8 bytes.
  for (const Entry& entry : mapWads_) {
    if (!equalsUpperCased(*mapWadLevel(entry.name), levelArgument)) continue;
    EntryWad opened = openEntryWad(entry);
    if (!opened.error.empty()) {
      found.error = opened.error;
      return found;
    }
    if (opened.isWad && mapWadLumps(opened.wad, found.lumps)) {
      found.name = upperCased(*mapWadLevel(entry.name));
      found.wad = copyOf(opened.wad);
      found.entryName = entry.zip.name;
      return found;
    }
  }
  // Each root WAD as a WAD file is searched; one that cannot be read might
  // hold the level, so the search ends there.
  const std::string_view storedLevelName = levelArgument.substr(0, kLumpNameChars);
  for (const Entry& entry : rootEntries_) {
    if (!isRootWad(entry.name)) continue;
    EntryWad opened = openEntryWad(entry);
    if (!opened.error.empty()) {
      found.error = opened.error;
      return found;
    }
    if (!opened.isWad) continue;
    FoundLevel inWad = findWadLevel(opened.wad, storedLevelName);
    if (inWad.wad) {
      inWad.entryName = entry.zip.name;
      levelWadEntry_ = &entry;
      levelWad_ = std::move(opened.wad);
      return inWad;
    }
  }
  return found;
}

int ArchiveInput::forEachLevel(const LevelVisitor& visit) {
  for (const Entry& entry : mapWads_) {
    EntryWad opened = openEntryWad(entry);
    LevelInInput level;
    const std::string name = upperCased(*mapWadLevel(entry.name));  // as the engines name it
    level.name = name;
    level.entryName = entry.zip.name;
    if (!opened.error.empty()) {
      level.error = opened.error;  // still a level, which is skipped
    } else if (!opened.isWad || !mapWadLumps(opened.wad, level.lumps)) {
      continue;
    } else {
      level.wad = &opened.wad;
    }
    if (int status = visit(level)) return status;
  }
  for (const Entry& entry : rootEntries_) {
    if (!isRootWad(entry.name)) continue;
    EntryWad opened = openEntryWad(entry);
    if (!opened.error.empty()) {
      LevelInInput unreadable;
      unreadable.unreadableWad = true;
      unreadable.error = opened.error;
      if (int status = visit(unreadable)) return status;
      continue;
    }
    if (!opened.isWad) continue;
    if (int status = forEachWadLevel(opened.wad, entry.zip.name, visit)) return status;
  }
  return 0;
}

PatchesRead ArchiveInput::readOwnSideLumps(const SideLumps& visit) {
  PatchesRead read;
  // The root's title files first, then what its patches and WADs hold.
  for (const Entry& entry : rootEntries_) {
    const std::optional<InfoKind> kind = rootInfoKind(entry.name);
    if (!kind || !visit.info) continue;
    visit.info(*kind, entryText(entry));
  }
  for (const Entry& entry : rootEntries_) {
    if (isRootPatch(entry.name)) {
      if (!visit.patch) continue;
      EntryData data = readData(entry);
      if (!data.error.empty()) {
        read.error = entryError(entry, data.error);
        return read;
      }
      read.any = true;
      visit.patch(data.reader, entry.zip.size);
      continue;
    }
    if (!isRootWad(entry.name)) continue;
    // A root WAD that cannot be read is no patch: the levels' lookup says
    // it cannot be read, where it stands among them.
    EntryWad opened = openEntryWad(entry);
    if (!opened.error.empty() || !opened.isWad) continue;
    readWadSideLumps(opened.wad, entry.zip.name, visit, read);
  }
  return read;
}

std::optional<TextLump> ArchiveInput::openIncluded(std::string_view path) {
  if (!path.empty() && path[0] == '/') path.remove_prefix(1);
  const std::string upper = upperCased(path);
  const Entry* named = nullptr;
  for (const Entry& entry : files_) {
    if (equalsUpperCased(entry.name, upper)) named = &entry;
  }
  if (named) return entryText(*named);
  if (!isLumpPath(path)) return std::nullopt;
  // The last of the root files named so up to their first ".", in the order
  // of their names; then of the root WADs' lumps.
  const Entry* stem = nullptr;
  for (const Entry& entry : files_) {
    if (!isRootWad(entry.name) && entry.name.find('/') == std::string::npos &&
        equalsUpperCased(rootStem(entry.name), upper) && (!stem || !nameBefore(entry.name, stem->name))) {
      stem = &entry;
    }
  }
  std::optional<TextLump> found;
  if (stem) found = entryText(*stem);
  for (const Entry& entry : rootEntries_) {
    if (!isRootWad(entry.name)) continue;
    EntryWad opened = openEntryWad(entry);
    if (!opened.isWad) continue;
    if (std::optional<TextLump> lump = lastWadLump(opened.wad, entry.zip.name, upper)) found = std::move(lump);
  }
  return found;
}

}  // namespace

InputRead readArchiveInput(const std::string& path, ByteReader file, MapFormat format, Announcer announce) {
  const char* error = nullptr;
  std::unique_ptr<EntryStore> store = zipStore(std::move(file), error);
  if (error) return {nullptr, formatString("%s is a ZIP archive that cannot be read: %s\n\n", path.c_str(), error)};
  return {std::make_unique<ArchiveInput>(path, std::move(store), format, std::move(announce)), ""};
}

std::unique_ptr<Input> makeFolderInput(const std::string& path, MapFormat format, Announcer announce) {
  return std::make_unique<ArchiveInput>(path, folderStore(path), format, std::move(announce));
}

}  // namespace veskar
