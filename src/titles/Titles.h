#pragma once
// Level titles, as a megawad names its levels: from UMAPINFO, else from
// ZMAPINFO (or, when there is none, MAPINFO, with the lumps they include,
// as the run's one reading of them gives them), else from the BEX strings
// of the patches (HUSTR_1 for MAP01, HUSTR_E1M1 for E1M1). A MAPINFO lookup
// of a string finds it among the patches' strings, else in the LANGUAGE
// lumps. What a reader does not understand is skipped, never an error: a
// title is simply absent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dehacked/Patch.h"
#include "io/TextLump.h"
#include "mapinfo/Mapinfo.h"
#include "titles/Language.h"

namespace veskar {

// The text lumps beside the levels: those of the titles, and the actor
// definitions (DECORATE, ZSCRIPT), which the titles pass over.
enum class InfoKind { Umapinfo, Zmapinfo, Mapinfo, Language, Decorate, Zscript };

// The kind of a lump or file named UMAPINFO, ZMAPINFO, MAPINFO, LANGUAGE,
// DECORATE or ZSCRIPT (the name upper-cased, up to its first "."), or none.
std::optional<InfoKind> infoKindOf(std::string_view upperName);

// A title as the files show it: control bytes as spaces, no white space at
// its ends, "MAP01: " and the like cut from its start, at most 64 bytes.
std::string cutTitle(std::string_view text);
constexpr std::size_t kMaxTitle = 64;

class LevelTitles {
 public:
  // `hexen`: the titles of veskarhx, whose LANGUAGE entries behind
  // $ifgame(hexen) are used (else $ifgame(doom)).
  explicit LevelTitles(bool hexen = false) : language_(hexen ? "HEXEN" : "DOOM") {}

  // One UMAPINFO or LANGUAGE lump's definitions; the lumps of a kind are
  // read in their order, a later definition winning. A lump that cannot be
  // read gives none.
  void read(InfoKind kind, const TextLump& lump);
  // The titles that the MAPINFO lumps in use define.
  void useMapinfo(const MapinfoRead& mapinfo) { mapinfo_ = mapinfo.inUse().titles; }

  // The title of a level, resolving lookups through the patches' strings;
  // empty when it has none.
  std::string titleOf(std::string_view levelName, const PatchStrings& strings) const;

 private:
  void readUmapinfo(std::string_view text);
  std::string lookedUp(const std::string& key, const PatchStrings& strings) const;

  LanguageStrings language_;
  // By level name upper-cased: a block's levelname, none for a block without.
  std::unordered_map<std::string, std::optional<std::string>> umapinfo_;
  std::unordered_map<std::string, MapTitle> mapinfo_;
};

}  // namespace veskar
