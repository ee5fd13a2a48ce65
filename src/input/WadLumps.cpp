/*
 * Walks a WAD's directory entry by entry to find its levels, patches and text lumps. Each search
 * starts a DirectoryWalk of its own over the reader and header, then hands what it finds to a
 * visitor or returns it. Lump contents are taken through reader.part, which bounds a read to that
 * lump's bytes.
 */
#include "input/WadLumps.h"

#include "io/Ascii.h"

namespace veskar {

int forEachWadLevel(Wad& wad, std::string_view entryName, const LevelVisitor& visit) {
  DirectoryWalk walk(wad.reader, wad.header);
  for (; walk.entry(); walk.next()) {
    LevelInInput level;
    level.lumps = findLevelLumps(walk, MarkerRule::Structure);
    if (!level.lumps) continue;
    // Qualified because the parameter entryName hides the function of that name.
    const std::string name(veskar::entryName(walk.entry()));
    level.name = name;
    level.entryName = entryName;
    level.wad = &wad;
    // A nonzero status stops the walk and becomes the result; 0 means that no visit asked to stop.
    if (int status = visit(level)) return status;
  }
  return 0;
}

FoundLevel findWadLevel(const Wad& wad, std::string_view storedLevelName) {
  FoundLevel found;
  found.name = storedLevelName;
  Wad own = copyOf(wad);
  DirectoryWalk walk(own.reader, own.header);
  if (findLevelMarker(walk, storedLevelName)) {
    found.lumps = findLevelLumps(walk, MarkerRule::Named);
    // Moved only after the lumps are found, because the walk was built on this copy's reader and
    // header.
    found.wad = std::move(own);
  }
  return found;
}

namespace {

std::optional<InfoKind> wadInfoKind(const unsigned char* entry) {
  if (isNamed(entry, "UMAPINFO")) return InfoKind::Umapinfo;
  if (isNamed(entry, "ZMAPINFO")) return InfoKind::Zmapinfo;
  if (isNamed(entry, "MAPINFO")) return InfoKind::Mapinfo;
  if (isNamed(entry, "LANGUAGE")) return InfoKind::Language;
  if (isNamed(entry, "DECORATE")) return InfoKind::Decorate;
  if (isNamed(entry, "ZSCRIPT")) return InfoKind::Zscript;
  return std::nullopt;
}

TextLump wadTextLump(const Wad& wad, std::string_view wadName, const unsigned char* entry, uint32_t index) {
  const LumpEntry lump = entryLump(entry);
  // The index keeps lumps of the same name apart: entry 7 of "maps/a.wad" is labelled
  // "MAPS/A.WAD#7".
  return TextLump{upperCased(wadName) + "#" + std::to_string(index), std::string(entryName(entry)),
                  fileText(wad.reader.part(lump.filePosition, lump.size), lump.size)};
}

}  // namespace

void readWadSideLumps(Wad& wad, std::string_view wadName, const SideLumps& visit, PatchesRead& read) {
  DirectoryWalk walk(wad.reader, wad.header);
  for (; const unsigned char* entry = walk.entry(); walk.next()) {
    if (visit.patch && isNamed(entry, "DEHACKED")) {
      const LumpEntry lump = entryLump(entry);
      // Set before the visit, so even an empty patch lump counts as read.
      read.any = true;
      ByteReader patch = wad.reader.part(lump.filePosition, lump.size);
      visit.patch(patch, lump.size);
    } else if (const std::optional<InfoKind> kind = visit.info ? wadInfoKind(entry) : std::nullopt) {
      visit.info(*kind, wadTextLump(wad, wadName, entry, walk.index()));
    }
  }
}

std::optional<TextLump> lastWadLump(Wad& wad, std::string_view wadName, std::string_view upperName) {
  std::optional<TextLump> found;
  DirectoryWalk walk(wad.reader, wad.header);
  for (; const unsigned char* entry = walk.entry(); walk.next()) {
    // A later match replaces an earlier one, so the walk must run to the end of the directory.
    if (isNamed(entry, upperName)) found = wadTextLump(wad, wadName, entry, walk.index());
  }
  return found;
}

bool isLumpPath(std::string_view path) {
  return !path.empty() && path.size() <= kLumpNameChars && path.find_first_of("./") == std::string_view::npos;
}

}  // namespace veskar
