/*
 * Presents a single WAD file as the run's input by passing each call to the shared WAD functions.
 * Calls that walk the directory work on a copy of the stored Wad, so one does not disturb another.
 * The empty string they pass stands where an archive would give an entry name.
 */
#include "input/WadInput.h"

#include "input/WadLumps.h"
#include "io/Ascii.h"

namespace veskar {

namespace {

class WadInput final : public Input {
 public:
  WadInput(const std::string& path, Wad wad) : Input(path), wad_(std::move(wad)) {}

  void list(std::FILE* console) override {
    Wad own = copyOf(wad_);
    DirectoryWalk walk(own.reader, own.header);
    listLumpNames(walk, console);
  }

  FoundLevel findLevel(std::string_view levelArgument) override {
    // Lump names are limited to this length, so a longer argument is matched by its first
    // characters alone.
    return findWadLevel(wad_, levelArgument.substr(0, kLumpNameChars));
  }

  int forEachLevel(const LevelVisitor& visit) override {
    Wad own = copyOf(wad_);
    return forEachWadLevel(own, "", visit);
  }

  std::optional<TextLump> openIncluded(std::string_view path) override {
    // Paths that cannot be a lump name are turned away before the directory is searched.
    if (!isLumpPath(path)) return std::nullopt;
    Wad own = copyOf(wad_);
    return lastWadLump(own, "", upperCased(path));
  }

 protected:
  PatchesRead readOwnSideLumps(const SideLumps& visit) override {
    PatchesRead read;
    Wad own = copyOf(wad_);
    readWadSideLumps(own, "", visit, read);
    return read;
  }

 private:
  const Wad wad_;  // each call reads through a reader of its own
};

}  // namespace

std::unique_ptr<Input> makeWadInput(const std::string& path, Wad wad) {
  return std::make_unique<WadInput>(path, std::move(wad));
}

}  // namespace veskar
