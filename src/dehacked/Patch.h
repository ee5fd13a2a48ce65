#pragma once
// DEHACKED patches: the game's thing table as patches change it, and the
// definitions revalued from it. The patch grammar is deliberately tolerant,
// as the engines' is: unknown sections and fields are skipped, a Text
// section is skipped by its length, numbers are read as C's %i reads them.
// Everything here is a function of the patch bytes and the tables, so it
// is used without files; the driver reads the lumps and prints.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "defs/Definitions.h"

namespace veskar {

// The flag bits of a thing that decide its value.
constexpr uint32_t kCountKill = 0x00400000;
constexpr uint32_t kFriend = 0x40000000;

// One entry of the thing table ("Thing N" in a patch).
struct ThingEntry {
  std::optional<int32_t> type;  // the type number a map places it by; none for -1
  int32_t hitPoints = 0;
  uint32_t flags = 0;
  bool changed = false;        // a patch set one of its fields
  bool hitPointsSet = false;   // a patch set its hit points
  std::optional<int32_t> originalType;  // its type number before the patches
  std::string name;            // the name text of its last Thing section
  // "Dropped item = N": the thing it drops, by its number in the table
  // (0: nothing); none when no patch says. Read for what monsters drop
  // only: it changes no value of the definitions.
  std::optional<int32_t> droppedItem;
};

// The thing table: the standard entries (1 to 145), then the entries that
// patches add, in increasing number.
class ThingTable {
 public:
  // Doom II's 137 entries and the 8 that later engines add.
  static ThingTable standard();
  // The entry of a section number from 1 on; a number past the table's makes
  // a new entry with no type number, 0 hit points and no flags.
  ThingEntry& entry(uint32_t number);
  // Every entry in table order, with its number.
  template <typename Visit>
  void forEach(Visit visit) const {
    for (std::size_t i = 0; i < standard_.size(); ++i) visit(static_cast<uint32_t>(i + 1), standard_[i]);
    std::vector<uint32_t> numbers;
    numbers.reserve(added_.size());
    for (const auto& entry : added_) numbers.push_back(entry.first);
    std::sort(numbers.begin(), numbers.end());
    for (uint32_t number : numbers) visit(number, added_.at(number));
  }

 private:
  std::vector<ThingEntry> standard_;
  std::unordered_map<uint32_t, ThingEntry> added_;  // by number; in order only when visited
};

// The texts a patch's BEX [STRINGS] sections set, by their key upper-cased
// (HUSTR_1, the title of MAP01); a later setting wins.
using PatchStrings = std::unordered_map<std::string, std::string>;

// Reads one patch, fed in pieces of any size, into the table and, when given
// one, into the strings.
class PatchReader {
 public:
  explicit PatchReader(ThingTable& table, PatchStrings* strings = nullptr) : table_(table), strings_(strings) {}
  void feed(std::string_view bytes);
  // The end of the patch: a last line without a line end counts.
  void finish();

 private:
  enum class Section { None, Thing, Strings, Other };
  std::size_t passOverSection(std::string_view bytes);
  void line(std::string_view text);
  void endSection();
  void thingLine(std::string_view text);
  void outsideSection(std::string_view text);
  void thingField(std::string_view name, std::string_view value);
  void stringLine(std::string_view text);

  ThingTable& table_;
  std::string pending_;  // the line read so far
  Section section_ = Section::None;
  ThingEntry* thing_ = nullptr;  // the Thing section's entry
  uint64_t textToSkip_ = 0;      // bytes of a Text section still to skip (CR not counted)
  PatchStrings* strings_;
  std::string* string_ = nullptr;  // a string whose value ends in "\\": it goes on with the next line
};

// Revalues the definitions of every type that a changed entry was or is
// placed by; returns how many types rules 1, 3, 4 or 5 applied to.
int revalueDefinitions(const ThingTable& table, DefinitionTable& definitions);

// What the patches make monsters drop: by the type a map places (the entry
// it places after the patches), the type number before the patches of the
// thing it drops; none for a thing of none, or for nothing.
using PatchDrops = std::unordered_map<int32_t, std::optional<int32_t>>;
PatchDrops patchDrops(const ThingTable& table);

// A number as C's %i reads it, in 32 bits, into `value`; false when the
// text does not start with one. `rest` is what follows it.
bool scanPatchNumber(std::string_view text, int32_t& value, std::string_view* rest = nullptr);

}  // namespace veskar
