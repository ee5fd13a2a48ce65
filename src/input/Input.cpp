#include "input/Input.h"

#include "input/Archive.h"
#include "input/PatchFile.h"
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
  return std::nullopt;
}

void readWadSideLumps(Wad& wad, const SideLumps& visit, PatchesRead& read) {
  DirectoryWalk walk(wad.reader, wad.header);
  for (; const unsigned char* entry = walk.entry(); walk.next()) {
    const LumpEntry lump = entryLump(entry);
    if (visit.patch && isNamed(entry, "DEHACKED")) {
      read.any = true;
      wad.reader.seek(lump.filePosition);
      visit.patch(wad.reader, lump.size);
    } else if (const std::optional<InfoKind> kind = visit.info ? wadInfoKind(entry) : std::nullopt) {
      wad.reader.seek(lump.filePosition);
      visit.info(*kind, wad.reader, lump.size);
    }
  }
}

PatchesRead readSideLumps(Input& input, const SideLumps& visit) {
  PatchesRead read;
  if (input.archive) {
    read = readArchiveSideLumps(input, visit);
  } else {
    readWadSideLumps(input.wad, visit, read);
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
