#pragma once
// An archive's entries, or a mod folder's files, as the engines of the ZDoom
// family name them before they read any: .exe and .bat files and what an
// archiver of one system adds (__MACOSX/) passed over; a top folder that
// holds the whole mod (zip -r mod.pk3 mod/, a code host's "Download ZIP")
// read as the root; and the entries of the filter folders of the program's
// game read as root entries, after the others, in the order of the filters
// (filter/game-doom/decorate.txt is decorate.txt), those of any other
// filter passed over. Names are compared without regard to the case of a
// to z.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/MapFormat.h"

namespace veskar {

struct NamedEntry {
  std::size_t index;  // in the names given
  std::string name;   // as the engines name it
};

// The entries named so, folders aside, in the order the run takes them:
// in the order of their names, then each filter's in turn, so that where
// an entry is found by its name, a filter's comes after the root's.
std::vector<NamedEntry> engineNames(const std::vector<std::string>& storedNames, MapFormat format);

// Names in the order of their bytes after upper-casing.
bool nameBefore(std::string_view a, std::string_view b);

}  // namespace veskar
