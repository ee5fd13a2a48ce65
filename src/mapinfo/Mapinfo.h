#pragma once
// What the MAPINFO family's lumps (ZMAPINFO, MAPINFO) define that the
// programs use, read once for everything that uses it: the titles of the
// levels (map NAME "Title", map NAME lookup "KEY", map NAME "$KEY"; for
// veskarhx also Hexen's map N "TITLE") and the DoomEdNums blocks that give
// a mod's classes their editor numbers. An include reads the lump it names
// where it stands. Everything else is passed over, never an error.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "io/TextLump.h"
#include "text/Includes.h"
#include "text/TextLog.h"

namespace veskar {

// What a DoomEdNums entry gives its number.
struct EditorNumber {
  enum Kind { Class, None, Special } kind = Class;
  std::string name;  // a class's name, a special's without its "$"
  TextPlace place;
  uint64_t order = 0;
};

// A level's title as a MAPINFO defines it: its text, or the key of a string
// that holds it.
struct MapTitle {
  std::string text;
  bool lookup = false;
};

struct MapinfoDefinitions {
  std::unordered_map<std::string, MapTitle> titles;  // by level name upper-cased; the last definition wins
  std::map<int32_t, EditorNumber> doomEdNums;        // a later entry replaces an earlier one
  bool anyDoomEdNums = false;                        // a DoomEdNums block was read
};

// The ZMAPINFO lumps' definitions, and the MAPINFO lumps', each read once.
struct MapinfoRead {
  MapinfoDefinitions zmapinfo, mapinfo;
  bool anyZmapinfo = false;  // a ZMAPINFO was read
  // Those in use: the ZMAPINFO lumps', or when there is none the MAPINFO lumps'.
  const MapinfoDefinitions& inUse() const { return anyZmapinfo ? zmapinfo : mapinfo; }
};

// One lump, and those it includes, into `read`. `hexen`: veskarhx, whose
// MAPINFO is Hexen's (";" starts a comment, "map N" names level MAPnn).
void readMapinfo(const TextLump& lump, bool zmapinfo, bool hexen, IncludeWalker& includes, TextLog& log,
                 MapinfoRead& read);

}  // namespace veskar
