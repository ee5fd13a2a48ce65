#pragma once
// Reads a mod's actor definitions as the engines of the ZDoom family load
// them: its ZSCRIPT lumps, its DECORATE lumps (each with its includes) and
// the DoomEdNums blocks of its MAPINFO lumps. Only what the values use is
// kept: each class's parent, what it replaces, its editor number and the
// statements of its body. Nothing here fails: what is not read as the
// engines read it becomes a console line, and reading goes on.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "actors/ActorText.h"
#include "actors/Classes.h"
#include "io/TextLump.h"

namespace veskar {

// What a DoomEdNums entry gives its number.
struct EditorNumber {
  enum Kind { Class, None, Special } kind = Class;
  std::string name;  // a class's name, a special's without its "$"
  TextPlace place;
  uint64_t order = 0;
};

struct ActorMessage {
  uint64_t order;  // where it was read
  TextPlace place;
  std::string reason;
};

struct ModDefinitions {
  std::string names;                   // the pool of the classes' names
  std::vector<std::string> lumps;      // the names of the lumps read
  std::deque<ModClass> classes;        // in the order read, no name twice
  NameSlots byName;                    // the classes by their upper names
  std::vector<ClassStatement> statements;
  std::map<int32_t, EditorNumber> doomEdNums;  // of the MAPINFO lumps the titles read
  bool anyDoomEdNums = false;                  // those lumps hold a DoomEdNums block
  std::vector<ActorMessage> messages;

  std::string_view text(NameRef ref) const { return std::string_view(names).substr(ref.at, ref.size); }
  // The index of the class of that upper name, or -1.
  int find(std::string_view upper) const { return find(upper, classNameHash(upper)); }
  int find(std::string_view upper, uint32_t hash) const;
  // Makes byName of the classes; the indices of those whose name an
  // earlier one has.
  std::vector<uint32_t> index();
};

class ActorReader {
 public:
  // The stock classes are those of `format`'s game; in Hexen's MAPINFO
  // (veskarhx) ";" starts a comment.
  ActorReader(IncludeOpener includes, MapFormat format);
  ~ActorReader();

  void readZscript(TextLump& lump);
  // A large DECORATE text is read in pieces at once, one a processor core
  // (see splitDecorate); what it gives is what reading it whole gives.
  void readDecorate(TextLump& lump);
  void readMapinfo(TextLump& lump, bool zmapinfo);
  // Every class in the order read, the extensions applied; the DoomEdNums
  // of the ZMAPINFO lumps when any was read, else of the MAPINFO lumps.
  ModDefinitions finish();

  struct Parser;

  // From how many bytes a DECORATE text is read in pieces, and into how
  // many at most (0: as many as the machine has cores, up to 4).
  struct Split {
    std::size_t fromBytes = std::size_t{4} << 20;
    unsigned pieces = 0;
  };
  void splitDecorate(Split split) { split_ = split; }

 private:
  bool readInPieces(std::optional<LumpText>& content, const TextLump& lump);
  void append(ActorReader& piece, uint32_t lump, uint32_t lineOffset);
  IncludeOpener includes_;
  MapFormat format_;
  bool hexenMapinfo_;
  ModDefinitions out_;
  std::vector<std::pair<std::string, std::vector<ClassStatement>>> extensions_;  // extend class
  std::unordered_map<std::string, int64_t> constants_;
  std::map<int32_t, EditorNumber> zmapinfoNumbers_, mapinfoNumbers_;
  bool anyZmapinfo_ = false;
  bool zmapinfoBlock_ = false, mapinfoBlock_ = false;  // a DoomEdNums block seen
  uint64_t order_ = 0;
  int includesRead_ = 0;  // DECORATE's and MAPINFO's, which read a file where each include stands
  Split split_;
  bool speculative_ = false;    // a piece read ahead of its turn, which gives up at an include
  bool gaveUp_ = false;
  bool askedConstants_ = false;  // a name was looked up among the constants
};

}  // namespace veskar
