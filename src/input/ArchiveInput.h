#pragma once
// A PK3 (ZIP) archive as the run's input: its levels are WADs inside it,
// one level each as maps/NAME.wad or whole WADs at its root, and its
// DEHACKED patches are files at its root or lumps of its root WADs. Entry
// names are compared without regard to the case of a to z.
#include <string>

#include "input/Input.h"

namespace veskar {

// The longest NAME of a level maps/NAME.wad.
constexpr std::size_t kMaxMapWadName = 64;

// Reads the archive's central directory: the input, or the refusal's console
// text when it cannot be read. The entries are named as the engines of
// `format`'s game name them.
InputRead readArchiveInput(const std::string& path, ByteReader file, MapFormat format, Announcer announce);

// A mod's folder as the run's input: read as an archive whose entries are
// its files.
std::unique_ptr<Input> makeFolderInput(const std::string& path, MapFormat format, Announcer announce);

}  // namespace veskar
