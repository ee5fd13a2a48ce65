#include "input/Input.h"

#include "input/Archive.h"
#include "input/PatchFile.h"
#include "io/Ascii.h"
#include "io/Format.h"

namespace veskar {

Input::Input() = default;
Input::~Input() = default;

bool openInput(Input& input, const std::string& path) {
  input.path = path;
  InputFile file = openForReading(path);
  if (!file) return false;
  input.identity = identityOf(file.get());
  input.wad.reader = ByteReader(file.release());
  return true;
}

std::string readInput(Input& input) {
  input.wad.header = readWadHeader(input.wad.reader);
  if (input.wad.header.kind == FileKind::Wad) return "";
  if (input.wad.header.kind == FileKind::Zip) return readArchive(input);
  return formatString("%s is not a WAD file\n\n", input.path.c_str());
}

void listInput(Input& input, std::FILE* console) {
  if (input.archive) return listArchive(input, console);
  DirectoryWalk walk(input.wad.reader, input.wad.header);
  listLumpNames(walk, console);
}

FoundLevel findLevel(Input& input, std::string_view levelArgument) {
  if (input.archive) return findArchiveLevel(input, levelArgument);
  FoundLevel found;
  DirectoryWalk walk(input.wad.reader, input.wad.header);
  found.name = levelArgument.substr(0, kLumpNameChars);
  if (findLevelMarker(walk, found.name)) {
    found.wad = &input.wad;
    found.lumps = findLevelLumps(walk, MarkerRule::Named);
  }
  return found;
}

int forEachWadLevel(Wad& wad, std::string_view entryName, const std::function<int(const LevelInInput&)>& visit) {
  DirectoryWalk walk(wad.reader, wad.header);
  for (; walk.entry(); walk.next()) {
    LevelInInput level;
    level.lumps = findLevelLumps(walk, MarkerRule::Structure);
    if (!level.lumps) continue;
    const std::string name(veskar::entryName(walk.entry()));
    level.name = name;
    level.entryName = entryName;
    level.wad = &wad;
    if (int status = visit(level)) return status;
  }
  return 0;
}

int forEachLevel(Input& input, const std::function<int(const LevelInInput&)>& visit) {
  if (input.archive) return forEachArchiveLevel(input, visit);
  return forEachWadLevel(input.wad, "", visit);
}

std::optional<InfoKind> wadInfoKind(const unsigned char* entry) {
  if (isNamed(entry, "UMAPINFO")) return InfoKind::Umapinfo;
  if (isNamed(entry, "ZMAPINFO")) return InfoKind::Zmapinfo;
  if (isNamed(entry, "MAPINFO")) return InfoKind::Mapinfo;
  if (isNamed(entry, "LANGUAGE")) return InfoKind::Language;
  return std::nullopt;
}

TextLump wadTextLump(const Wad& wad, std::string_view wadName, const unsigned char* entry, uint32_t index) {
  const LumpEntry lump = entryLump(entry);
  TextLump text{wad.reader.part(lump.filePosition, lump.size), lump.size, "", std::string(entryName(entry))};
  text.identity = upperCased(wadName) + "#" + std::to_string(index);
  return text;
}

void readWadSideLumps(Wad& wad, std::string_view wadName, const SideLumps& visit, PatchesRead& read) {
  DirectoryWalk walk(wad.reader, wad.header);
  for (; const unsigned char* entry = walk.entry(); walk.next()) {
    if (visit.patch && isNamed(entry, "DEHACKED")) {
      const LumpEntry lump = entryLump(entry);
      read.any = true;
      wad.reader.seek(lump.filePosition);
      visit.patch(wad.reader, lump.size);
    } else if (const std::optional<InfoKind> kind = visit.info ? wadInfoKind(entry) : std::nullopt) {
      TextLump text = wadTextLump(wad, wadName, entry, walk.index());
      visit.info(*kind, text);
    }
  }
}

std::optional<TextLump> lastWadLump(Wad& wad, std::string_view wadName, std::string_view upperName) {
  std::optional<TextLump> found;
  DirectoryWalk walk(wad.reader, wad.header);
  for (; const unsigned char* entry = walk.entry(); walk.next()) {
    if (isNamed(entry, upperName)) found = wadTextLump(wad, wadName, entry, walk.index());
  }
  return found;
}

bool isLumpPath(std::string_view path) {
  return !path.empty() && path.size() <= kLumpNameChars && path.find_first_of("./") == std::string_view::npos;
}

std::optional<TextLump> openIncluded(Input& input, std::string_view path) {
  if (input.archive) return openArchiveIncluded(input, path);
  if (!isLumpPath(path)) return std::nullopt;
  return lastWadLump(input.wad, "", upperCased(path));
}

PatchesRead readSideLumps(Input& input, const SideLumps& visit) {
  PatchesRead read;
  if (input.archive) {
    read = readArchiveSideLumps(input, visit);
  } else {
    readWadSideLumps(input.wad, "", visit, read);
  }
  if (!visit.patch || read.any || !read.error.empty()) return read;
  const std::optional<std::string> file = patchFileBeside(input.path);
  if (!file) return read;
  read.any = true;
  read.filePath = *file;
  InputFile in = openForReading(*file);
  if (in) read.fileIdentity = identityOf(in.get());
  ByteReader reader(in.release());
  if (reader) visit.patch(reader, UINT64_MAX);
  if (!reader || reader.readFailed()) read.error = formatString("Input File Open Error: %s\n\n", file->c_str());
  return read;
}

}  // namespace veskar
