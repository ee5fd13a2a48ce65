#pragma once
// How a mod's texts follow their includes, one walker for the whole run
// (DECORATE's and ZScript's #include, MAPINFO's include): what a PATH
// names, the loops, the caps, and what the console says of them.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "io/TextLump.h"
#include "text/TextLog.h"

namespace veskar {

// Includes are followed this deep (an include in a lump the run reads for
// itself is 1 deep, one in the file it names 2), and no more than this many
// are read in a run: a file may include another more than once, and each
// open include holds its text.
constexpr int kMaxIncludeDepth = 64;
constexpr int kMaxIncludes = 4096;

// A text read for a reader: its lump and its bytes.
struct OpenedText {
  TextLump lump;
  TextBytes text;
};

class IncludeWalker {
 public:
  IncludeWalker(IncludeOpener opener, TextLog& log) : opener_(std::move(opener)), log_(log) {}

  // A lump the run reads for itself, read; none when it cannot be, which
  // the log then says in its place.
  std::optional<OpenedText> readTop(const TextLump& lump);

  // The text that an include at `place` names, read; `depth` is its
  // includer's (0: a lump the run reads for itself). None when it is
  // skipped: past a cap, naming nothing, or one that cannot be read (each
  // said in the log, a cap only the first time it skips); and, said
  // nowhere, one being read already (an include loop) or, with `once`, one
  // whose identity it holds (it then gets the identity of what is read).
  std::optional<OpenedText> include(std::string_view path, const TextPlace& place, int depth,
                                    std::unordered_set<std::string>* once);

  // The lumps being read, for the loop rule: held from a lump's first token
  // to its last.
  class Reading {
   public:
    Reading(IncludeWalker& walker, std::string identity) : walker_(walker) {
      walker_.open_.push_back(std::move(identity));
    }
    ~Reading() { walker_.open_.pop_back(); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

   private:
    IncludeWalker& walker_;
  };

 private:
  std::optional<OpenedText> readLump(TextLump lump);

  IncludeOpener opener_;
  TextLog& log_;
  std::vector<std::string> open_;
  int read_ = 0;
  bool saidDepth_ = false, saidCount_ = false;
};

// A path from the folder of the lump `from` (a PK3 entry's name), its "./"
// and "../" steps taken.
std::string pathFrom(std::string_view from, std::string_view path);

}  // namespace veskar
