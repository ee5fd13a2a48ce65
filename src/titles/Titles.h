#pragma once
// Level titles, as a megawad names its levels: from UMAPINFO, else from
// ZMAPINFO (or, when there is none, MAPINFO, with the lumps they include),
// else from the BEX strings of the patches (HUSTR_1 for MAP01, HUSTR_E1M1
// for E1M1). A MAPINFO lookup of a string finds it among the patches'
// strings, else in the LANGUAGE lumps. What a reader does not understand is
// skipped, never an error: a title is simply absent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dehacked/Patch.h"
#include "io/ByteReader.h"
#include "io/TextLump.h"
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
  // `hexen`: the titles of veskarhx: MAPINFO's "map N" names level MAPnn
  // and ";" starts a comment, as in Hexen's own MAPINFO, and LANGUAGE's
  // $ifgame(hexen) entries are used (else $ifgame(doom)). `includes` opens
  // what a MAPINFO's include names.
  explicit LevelTitles(bool hexen = false, IncludeOpener includes = {})
      : hexenForm_(hexen), includes_(std::move(includes)), language_(hexen ? "HEXEN" : "DOOM") {}

  // One lump's definitions; the lumps of a kind are read in their order, a
  // later definition winning.
  void read(InfoKind kind, TextLump& lump);
  // Once every lump is read: the titles hold on to nothing of the input.
  void forgetIncludes() { includes_ = nullptr; }

  // The title of a level, resolving lookups through the patches' strings;
  // empty when it has none.
  std::string titleOf(std::string_view levelName, const PatchStrings& strings) const;

 private:
  // A MAPINFO definition: its title, or the key of a string that holds it.
  struct Named {
    std::string text;
    bool lookup = false;
  };
  void readUmapinfo(TextLump& lump);
  void readMapinfo(InfoKind kind, TextLump& lump);
  std::string lookedUp(const std::string& key, const PatchStrings& strings) const;

  bool hexenForm_;
  IncludeOpener includes_;
  LanguageStrings language_;
  // By level name upper-cased: a block's levelname, none for a block without.
  std::unordered_map<std::string, std::optional<std::string>> umapinfo_;
  std::unordered_map<std::string, Named> zmapinfo_, mapinfo_;
  bool anyZmapinfo_ = false;
};

}  // namespace veskar
