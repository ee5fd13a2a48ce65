/*
 * Opens the input, picks the kind of Input that reads it, and supplies the patch fallback common
 * to all kinds. openInputFile comes first, and its result goes to readInput, which decides by the
 * header, not by the file's extension.
 */
#include "input/Input.h"

#include "input/ArchiveInput.h"
#include "input/PatchFile.h"
#include "input/WadInput.h"
#include "io/Format.h"

namespace veskar {

std::optional<OpenedFile> openInputFile(const std::string& path) {
  if (isReadableFolder(path)) return OpenedFile{};
  InputFile file = openForReading(path);
  if (!file) return std::nullopt;
  std::optional<FileIdentity> identity = identityOf(file.get());
  return OpenedFile{std::move(file), identity};
}

InputRead readInput(const std::string& path, OpenedFile opened, MapFormat format, Announcer announce) {
  // An opened input without a file means a folder; openInputFile reports a failed open as nullopt
  // instead, so that must be handled before this call.
  if (!opened.file) return {makeFolderInput(path, format, std::move(announce)), ""};
  Wad wad{ByteReader(opened.file.release()), {}};
  wad.header = readWadHeader(wad.reader);
  if (wad.header.kind == FileKind::Wad) return {makeWadInput(path, std::move(wad)), ""};
  if (wad.header.kind == FileKind::Zip) {
    return readArchiveInput(path, wad.reader.part(0, UINT64_MAX), format, std::move(announce));
  }
  return {nullptr, formatString("%s is not a WAD file\n\n", path.c_str())};
}

PatchesRead Input::readSideLumps(const SideLumps& visit) {
  PatchesRead read = readOwnSideLumps(visit);
  if (!visit.patch || read.any || !read.error.empty()) return read;
  const std::optional<std::string> file = patchFileBeside(path());
  if (!file) return read;
  // Set before opening, so a patch file that is found but cannot be read is still reported with
  // its path.
  read.any = true;
  read.filePath = *file;
  InputFile in = openForReading(*file);
  if (in) read.fileIdentity = identityOf(in.get());
  ByteReader reader(in.release());
  if (reader) visit.patch(reader, UINT64_MAX);
  // Tested after the visit: a read failure can show up only once the visitor has consumed part of
  // the patch.
  if (!reader || reader.readFailed()) read.error = formatString("Input File Open Error: %s\n\n", file->c_str());
  return read;
}

}  // namespace veskar
