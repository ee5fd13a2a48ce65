#include "input/Archive.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "io/Ascii.h"
#include "io/Format.h"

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


// UMAPINFO, zmapinfo.txt, MAPINFO.lmp, language.enu: a root entry named so
// up to its first ".".
std::optional<InfoKind> rootInfoKind(std::string_view name) {
  if (name.find('/') != std::string_view::npos || isWadName(name)) return std::nullopt;
  return infoKindOf(upperCased(name));
}

std::string_view rootStem(std::string_view name) { return name.substr(0, name.find('.')); }

// An entry's text; none when it cannot be read.
std::optional<TextLump> entryText(const Archive& archive, const ZipEntry& entry) {
  EntryData data = readEntry(archive.file, entry);
  if (!data.error.empty()) return std::nullopt;
  return TextLump{std::move(data.reader), entry.size, upperCased(entry.name), entry.name};
}

// DEHACKED, dehacked.txt, DEHACKED.deh: a root entry named DEHACKED up to its
// first ".". A WAD of that name is a WAD.
bool isRootPatch(std::string_view name) {
  return name.find('/') == std::string_view::npos && !isWadName(name) &&
         equalsUpperCased(name.substr(0, name.find('.')), "DEHACKED");
}

// Names in order of their bytes after upper-casing.
bool byName(const ZipEntry& a, const ZipEntry& b) {
  return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), [](char x, char y) {
    return static_cast<unsigned char>(upperAscii(x)) < static_cast<unsigned char>(upperAscii(y));
  });
}

std::string entryError(const Input& input, const ZipEntry& entry, const std::string& reason) {
  return entry.name + " in " + input.path + " cannot be read: " + reason + "\n\n";
}

// An entry read in full as a WAD; `isWad` false when it is none (D22's test).
struct EntryWad {
  Wad wad;
  std::string error;  // the message when it cannot be read
  bool isWad = false;
};

EntryWad openEntryWad(const Input& input, const ZipEntry& entry) {
  EntryWad opened;
  EntryData data = readEntry(input.archive->file, entry);
  if (!data.error.empty()) {
    opened.error = entryError(input, entry, data.error);
    return opened;
  }
  opened.wad.reader = std::move(data.reader);
  opened.wad.header = readWadHeader(opened.wad.reader);
  opened.isWad = opened.wad.header.kind == FileKind::Wad;
  return opened;
}

// A map WAD's level: its first directory entry is the marker, whatever its
// name. False when it has no entry.
bool mapWadLumps(Wad& wad, std::optional<LevelLumps>& lumps) {
  DirectoryWalk walk(wad.reader, wad.header);
  if (!walk.entry()) return false;
  lumps = findLevelLumps(walk, MarkerRule::Named);
  return true;
}

}  // namespace

std::string readArchive(Input& input) {
  input.archive = std::make_unique<Archive>();
  Archive& archive = *input.archive;
  archive.file = input.wad.reader.part(0, UINT64_MAX);
  if (const char* error = readCentralDirectory(archive.file, archive.directory)) {
    return formatString("%s is a ZIP archive that cannot be read: %s\n\n", input.path.c_str(), error);
  }
  ZipEntries entries(archive.file, archive.directory);
  for (ZipEntry entry; entries.next(entry);) {
    if (entry.isFolder()) continue;
    if (mapWadLevel(entry.name)) {
      archive.mapWads.push_back(entry);
    } else if (isRootWad(entry.name) || isRootPatch(entry.name) || rootInfoKind(entry.name)) {
      archive.rootEntries.push_back(entry);
    }
    archive.files.push_back(std::move(entry));
  }
  std::stable_sort(archive.mapWads.begin(), archive.mapWads.end(), byName);
  std::stable_sort(archive.rootEntries.begin(), archive.rootEntries.end(), byName);
  return "";
}

void listArchive(Input& input, std::FILE* console) {
  // Lines are gathered into blocks, as a WAD's lump names are.
  std::string lines;
  ZipEntries entries(input.archive->file, input.archive->directory);
  for (ZipEntry entry; entries.next(entry);) {
    lines += entry.name;
    lines += '\n';
    if (lines.size() >= (1 << 15)) {
      std::fwrite(lines.data(), 1, lines.size(), console);
      lines.clear();
    }
  }
  std::fwrite(lines.data(), 1, lines.size(), console);
}

FoundLevel findArchiveLevel(Input& input, std::string_view levelArgument) {
  Archive& archive = *input.archive;
  FoundLevel found;
  auto use = [&](EntryWad& opened, const ZipEntry& entry) {
    archive.openWad = std::move(opened.wad);
    archive.openEntry = &entry;
    found.wad = &archive.openWad;
    found.entryName = entry.name;
  };
  // A maps/ entry by the whole argument; the root WADs' lumps by its first 8 bytes.
  for (const ZipEntry& entry : archive.mapWads) {
    if (!equalsUpperCased(*mapWadLevel(entry.name), levelArgument)) continue;
    EntryWad opened = openEntryWad(input, entry);
    if (!opened.error.empty()) {
      found.error = opened.error;
      return found;
    }
    if (opened.isWad && mapWadLumps(opened.wad, found.lumps)) {
      use(opened, entry);
      found.name = upperCased(*mapWadLevel(entry.name));
      return found;
    }
  }
  const std::string_view storedLevelName = levelArgument.substr(0, kLumpNameChars);
  // Each root WAD as a WAD file is searched; one that cannot be read might
  // hold the level, so the search ends there.
  for (const ZipEntry& entry : archive.rootEntries) {
    if (!isRootWad(entry.name)) continue;
    EntryWad opened = openEntryWad(input, entry);
    if (!opened.error.empty()) {
      found.error = opened.error;
      return found;
    }
    if (!opened.isWad) continue;
    DirectoryWalk walk(opened.wad.reader, opened.wad.header);
    if (findLevelMarker(walk, storedLevelName)) {
      found.lumps = findLevelLumps(walk, MarkerRule::Named);
      use(opened, entry);
      found.name = storedLevelName;
      return found;
    }
  }
  return found;
}

int forEachArchiveLevel(Input& input, const std::function<int(const LevelInInput&)>& visit) {
  Archive& archive = *input.archive;
  for (const ZipEntry& entry : archive.mapWads) {
    EntryWad opened = openEntryWad(input, entry);
    LevelInInput level;
    const std::string name = upperCased(*mapWadLevel(entry.name));  // as the engines name it
    level.name = name;
    level.entryName = entry.name;
    if (!opened.error.empty()) {
      level.error = opened.error;  // still a level, which is skipped
    } else if (!opened.isWad || !mapWadLumps(opened.wad, level.lumps)) {
      continue;
    } else {
      level.wad = &opened.wad;
    }
    if (int status = visit(level)) return status;
  }
  for (const ZipEntry& entry : archive.rootEntries) {
    if (!isRootWad(entry.name)) continue;
    EntryWad opened = openEntryWad(input, entry);
    if (!opened.error.empty()) {
      LevelInInput unreadable;
      unreadable.unreadableWad = true;
      unreadable.error = opened.error;
      if (int status = visit(unreadable)) return status;
      continue;
    }
    if (!opened.isWad) continue;
    if (int status = forEachWadLevel(opened.wad, entry.name, visit)) return status;
  }
  return 0;
}

PatchesRead readArchiveSideLumps(Input& input, const SideLumps& visit) {
  PatchesRead read;
  Archive& archive = *input.archive;
  // The root's title files first, then what its patches and WADs hold.
  for (const ZipEntry& entry : archive.rootEntries) {
    const std::optional<InfoKind> kind = rootInfoKind(entry.name);
    if (!kind || !visit.info) continue;
    if (std::optional<TextLump> text = entryText(archive, entry)) visit.info(*kind, *text);  // else a title is simply absent
  }
  for (const ZipEntry& entry : archive.rootEntries) {
    if (isRootPatch(entry.name)) {
      if (!visit.patch) continue;
      EntryData data = readEntry(archive.file, entry);
      if (!data.error.empty()) {
        read.error = entryError(input, entry, data.error);
        return read;
      }
      read.any = true;
      visit.patch(data.reader, entry.size);
      continue;
    }
    if (!isRootWad(entry.name)) continue;
    const bool isOpen = &entry == archive.openEntry;  // the level's own WAD, read already
    EntryWad opened;
    if (!isOpen) {
      opened = openEntryWad(input, entry);
      if (!opened.error.empty()) {
        // Needed for its patches; for its titles alone it is passed over,
        // and all levels then say it cannot be read.
        if (!visit.patch) continue;
        read.error = opened.error;
        return read;
      }
      if (!opened.isWad) continue;
    }
    readWadSideLumps(isOpen ? archive.openWad : opened.wad, entry.name, visit, read);
  }
  return read;
}

std::optional<TextLump> openArchiveIncluded(Input& input, std::string_view path) {
  Archive& archive = *input.archive;
  if (!path.empty() && path[0] == '/') path.remove_prefix(1);
  const std::string upper = upperCased(path);
  const ZipEntry* named = nullptr;
  for (const ZipEntry& entry : archive.files) {
    if (equalsUpperCased(entry.name, upper)) named = &entry;
  }
  if (named) return entryText(archive, *named);
  if (!isLumpPath(path)) return std::nullopt;
  // The last of the root files named so up to their first ".", in the order
  // of their names; then of the root WADs' lumps.
  const ZipEntry* stem = nullptr;
  for (const ZipEntry& entry : archive.files) {
    if (!isRootWad(entry.name) && entry.name.find('/') == std::string::npos &&
        equalsUpperCased(rootStem(entry.name), upper) && (!stem || !byName(entry, *stem))) {
      stem = &entry;
    }
  }
  std::optional<TextLump> found;
  if (stem) found = entryText(archive, *stem);
  for (const ZipEntry& entry : archive.rootEntries) {
    if (!isRootWad(entry.name)) continue;
    EntryWad opened = openEntryWad(input, entry);
    if (!opened.isWad) continue;
    if (std::optional<TextLump> lump = lastWadLump(opened.wad, entry.name, upper)) found = std::move(lump);
  }
  return found;
}

}  // namespace veskar
