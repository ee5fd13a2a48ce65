#pragma once
// Level titles, as a megawad names its levels: from UMAPINFO, else from
// ZMAPINFO (or, when there is none, MAPINFO), else from the BEX strings of
// the patches (HUSTR_1 for MAP01, HUSTR_E1M1 for E1M1). What a reader does
// not understand is skipped, never an error: a title is simply absent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dehacked/Patch.h"
#include "io/ByteReader.h"

namespace veskar {

enum class InfoKind { Umapinfo, Zmapinfo, Mapinfo };

// The kind of a lump or file named UMAPINFO, ZMAPINFO or MAPINFO (the name
// upper-cased, up to its first "."), or none.
std::optional<InfoKind> infoKindOf(std::string_view upperName);

// A title as the files show it: control bytes as spaces, no white space at
// its ends, "MAP01: " and the like cut from its start, at most 64 bytes.
std::string cutTitle(std::string_view text);
constexpr std::size_t kMaxTitle = 64;

class LevelTitles {
 public:
  // `hexenForm`: MAPINFO's "map N" names level MAPnn and ";" starts a
  // comment, as in Hexen's own MAPINFO (veskarhx).
  explicit LevelTitles(bool hexenForm = false) : hexenForm_(hexenForm) {}

  // One lump's definitions, `size` bytes from the reader's position; the
  // lumps of a kind are read in their order, a later definition winning.
  void read(InfoKind kind, ByteReader& reader, uint64_t size);

  // The title of a level, resolving lookups through the patches' strings;
  // empty when it has none.
  std::string titleOf(std::string_view levelName, const PatchStrings& strings) const;

 private:
  // A MAPINFO definition: its title, or the key of a string that holds it.
  struct Named {
    std::string text;
    bool lookup = false;
  };
  void readUmapinfo(ByteReader& reader, uint64_t size);
  void readMapinfo(InfoKind kind, ByteReader& reader, uint64_t size);

  bool hexenForm_;
  // By level name upper-cased: a block's levelname, none for a block without.
  std::unordered_map<std::string, std::optional<std::string>> umapinfo_;
  std::unordered_map<std::string, Named> zmapinfo_, mapinfo_;
  bool anyZmapinfo_ = false;
};

}  // namespace veskar
