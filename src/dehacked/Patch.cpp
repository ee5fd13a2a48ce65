#include "dehacked/Patch.h"

#include <algorithm>
#include <cstring>

#include "io/Ascii.h"

namespace veskar {

// Written by the build from data/thing-table.csv (cmake/EmbedFile.cmake).
extern const unsigned char kThingTableCsv[];
extern const std::size_t kThingTableCsv_size;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The first word of a line and what follows it.
std::string_view firstWord(std::string_view text, std::string_view* rest) {
  std::size_t end = 0;
  while (end < text.size() && !isBlank(text[end])) ++end;
  *rest = text.substr(end);
  return text.substr(0, end);
}

std::optional<int32_t> typeNumberOf(int32_t value) {
  if (value < 1 || value > 32767) return std::nullopt;
  return value;
}

// Whether a Thing section's line, from its first non-blank byte, may set a
// field that is used ("ID #", "Hit points", "Bits", "Dropped item"): most of a section's
// fields are told apart from them by their first two letters.
bool isUsedField(std::string_view text) {
  if (text.size() < 2) return false;
  const char first = upperAscii(text[0]), second = upperAscii(text[1]);
  return (first == 'I' && second == 'D') || ((first == 'H' || first == 'B') && second == 'I') ||
         (first == 'D' && second == 'R');  // Dropped item
}

// Whether a line that starts with `text` may be empty or set a used field.
bool mayMatter(std::string_view text, bool thingSection) {
  return static_cast<unsigned char>(text[0]) <= ' ' || (thingSection && isUsedField(text));
}

// The first line, from the line that starts at `at`, that may be empty or
// set a used field; or the last line start when no complete line after it
// may. Every line before the one returned is one that matters to neither.
// The line ends are found by memchr, and only the first bytes after each
// are looked at.
std::size_t nextLineThatMayMatter(std::string_view bytes, std::size_t at, bool thingSection) {
  if (at >= bytes.size() || mayMatter(bytes.substr(at), thingSection)) return at;
  const char* const data = bytes.data();
  const char* const end = data + bytes.size();
  for (const char* p = data + at;;) {
    const auto* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lineEnd || lineEnd + 1 == end) {
      // The last line start: a line that goes on in the next piece.
      return lineEnd ? bytes.size() : static_cast<std::size_t>(p - data);
    }
    p = lineEnd + 1;
    if (mayMatter(std::string_view(p, static_cast<std::size_t>(end - p)), thingSection)) {
      return static_cast<std::size_t>(p - data);
    }
  }
}

bool isFlagSeparator(char c) { return c == '+' || c == '|' || c == ',' || c == ' ' || c == '\t'; }

// The flags a Bits value names: COUNTKILL and FRIEND matter, every other
// name sets bits that do not.
uint32_t namedFlags(std::string_view value) {
  uint32_t flags = 0;
  std::size_t at = 0;
  while (at < value.size()) {
    std::size_t end = at;
    while (end < value.size() && !isFlagSeparator(value[end])) ++end;
    const std::string_view name = value.substr(at, end - at);
    if (equalsUpperCased(name, "COUNTKILL")) flags |= kCountKill;
    if (equalsUpperCased(name, "FRIEND")) flags |= kFriend;
    at = end + 1;
  }
  return flags;
}

}  // namespace

bool scanPatchNumber(std::string_view text, int32_t& number, std::string_view* rest) {
  std::size_t i = 0;
  while (i < text.size() && (isBlank(text[i]) || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || !isDigit(static_cast<unsigned char>(text[i]))) return false;
  int base = 10;
  if (text[i] == '0') {
    const bool hex = i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && digitValue(text[i + 2], 16) >= 0;
    base = hex ? 16 : 8;
    if (hex) i += 2;
  }
  uint32_t value = 0;  // wraps at 32 bits
  for (int d; i < text.size() && (d = digitValue(text[i], base)) >= 0; ++i) {
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  }
  if (rest) *rest = text.substr(i);
  if (negative) value = 0u - value;
  number = static_cast<int32_t>(value);
  return true;
}

ThingTable ThingTable::standard() {
  ThingTable table;
  const std::string_view csv(reinterpret_cast<const char*>(kThingTableCsv), kThingTableCsv_size);
  // number,name,type,hit_points,countkill: a header, then one entry a line.
  std::size_t at = csv.find('\n') + 1;
  while (at < csv.size()) {
    std::size_t end = csv.find('\n', at);
    if (end == std::string_view::npos) end = csv.size();
    std::string_view fields[5];
    std::string_view line = trimmed(csv.substr(at, end - at));
    for (std::string_view& field : fields) {
      const std::size_t comma = std::min(line.find(','), line.size());
      field = line.substr(0, comma);
      line.remove_prefix(std::min(comma + 1, line.size()));
    }
    at = end + 1;
    if (fields[0].empty()) continue;
    ThingEntry entry;
    int32_t type = -1;
    scanPatchNumber(fields[2], type);
    entry.type = typeNumberOf(type);
    entry.originalType = entry.type;
    scanPatchNumber(fields[3], entry.hitPoints);
    entry.flags = fields[4] == "1" ? kCountKill : 0;
    table.standard_.push_back(entry);
  }
  return table;
}

ThingEntry& ThingTable::entry(uint32_t number) {
  if (number <= standard_.size()) return standard_[number - 1];
  return added_[number];
}

void PatchReader::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    if (textToSkip_ > 0) {
      // A Text section's bytes, CR bytes not counted.
      std::size_t i = 0;
      for (; i < bytes.size() && textToSkip_ > 0; ++i) {
        if (bytes[i] != '\r') --textToSkip_;
      }
      bytes.remove_prefix(i);
      continue;
    }
    if (section_ != Section::None && section_ != Section::Strings && pending_.empty()) {
      const std::size_t at = passOverSection(bytes);
      bytes.remove_prefix(at);
      if (section_ != Section::None) {
        pending_.append(bytes);
        return;
      }
      continue;
    }
    const std::size_t lineEnd = bytes.find('\n');
    if (lineEnd == std::string_view::npos) {
      pending_.append(bytes);
      return;
    }
    if (pending_.empty()) {
      line(bytes.substr(0, lineEnd));
    } else {
      pending_.append(bytes.substr(0, lineEnd));
      line(pending_);
      pending_.clear();
    }
    bytes.remove_prefix(lineEnd + 1);
  }
}

// Inside a section only an empty line, which ends it, and a Thing section's
// fields that are used matter: the lines between are passed over without
// being looked at one by one. Returns where the section's lines read here
// end: at the section's end, or at a line that goes on in the next piece.
std::size_t PatchReader::passOverSection(std::string_view bytes) {
  std::size_t at = 0;
  while (true) {
    at = nextLineThatMayMatter(bytes, at, section_ == Section::Thing);
    std::size_t first = at;
    while (first < bytes.size() && isBlank(bytes[first])) ++first;
    if (first == bytes.size()) return at;
    if (bytes[first] == '\n') {
      endSection();
      return first + 1;
    }
    const std::size_t lineEnd = bytes.find('\n', first);
    if (lineEnd == std::string_view::npos) return at;
    if (section_ == Section::Thing && isUsedField(bytes.substr(first))) {
      thingLine(bytes.substr(first, lineEnd - first));
    }
    at = lineEnd + 1;
  }
}

void PatchReader::finish() {
  if (!pending_.empty()) line(pending_);
  pending_.clear();
}

void PatchReader::line(std::string_view raw) {
  std::size_t first = 0;
  while (first < raw.size() && isBlank(raw[first])) ++first;
  if (first == raw.size()) {
    endSection();
    return;
  }
  if (raw[first] == '#') return;
  switch (section_) {
    case Section::None: outsideSection(trimmed(raw.substr(first))); return;
    case Section::Other: return;
    case Section::Strings: stringLine(trimmed(raw.substr(first))); return;
    case Section::Thing:
      if (isUsedField(raw.substr(first))) thingLine(raw.substr(first));
      return;
  }
}

// An empty line ends the section.
void PatchReader::endSection() {
  section_ = Section::None;
  thing_ = nullptr;
  string_ = nullptr;
}

// A line of a [STRINGS] section: KEY = text, where a text that ends in "\"
// goes on with the next line, as in the engines.
void PatchReader::stringLine(std::string_view text) {
  if (!strings_) return;
  std::string_view value = text;
  if (!string_) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return;
    string_ = &(*strings_)[upperCased(trimmed(text.substr(0, equals)))];
    string_->clear();
    value = trimmed(text.substr(equals + 1));
  }
  const bool goesOn = !value.empty() && value.back() == '\\';
  if (goesOn) value.remove_suffix(1);
  string_->append(value);
  if (!goesOn) string_ = nullptr;
}

// A Thing section's line that may set a used field, from its first
// non-blank byte: a field is set by a line that holds "=".
void PatchReader::thingLine(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals != std::string_view::npos) thingField(trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1)));
}

void PatchReader::outsideSection(std::string_view text) {
  if (equalsUpperCased(text, "[STRINGS]")) {
    section_ = Section::Strings;
    return;
  }
  section_ = Section::Other;
  std::string_view rest;
  const std::string_view word = firstWord(text, &rest);
  if (equalsUpperCased(word, "THING") && !rest.empty()) {
    std::string_view name;
    int32_t number;
    if (scanPatchNumber(rest, number, &name)) {
      if (number < 1) return;  // skipped whole
      section_ = Section::Thing;
      thing_ = &table_.entry(static_cast<uint32_t>(number));
      thing_->name = std::string(trimmed(name));
    }
    return;
  }
  if (equalsUpperCased(word, "TEXT") && !rest.empty()) {
    // The two numbers as C's %i reads them one after the other ("0+31" is 0
    // and 31); a sum below 1 skips nothing.
    std::string_view afterFirst, afterSecond;
    int32_t first, second;
    if (!scanPatchNumber(rest, first, &afterFirst) || !scanPatchNumber(afterFirst, second, &afterSecond)) return;
    const int64_t sum = int64_t{first} + second;
    textToSkip_ = sum > 0 ? static_cast<uint64_t>(sum) : 0;
    section_ = Section::None;
  }
}

void PatchReader::thingField(std::string_view name, std::string_view value) {
  const bool type = equalsUpperCased(name, "ID #");
  const bool hitPoints = equalsUpperCased(name, "HIT POINTS");
  const bool bits = equalsUpperCased(name, "BITS");
  int32_t number;
  const bool isNumber = scanPatchNumber(value, number);
  if (equalsUpperCased(name, "DROPPED ITEM")) {
    if (isNumber) thing_->droppedItem = number;
    return;
  }
  if (!type && !hitPoints && !bits) return;
  if (bits) {
    thing_->flags = isNumber ? static_cast<uint32_t>(number) : namedFlags(value);
  } else if (!isNumber) {
    return;  // a value with no number
  } else if (type) {
    thing_->type = typeNumberOf(number);
  } else {
    thing_->hitPoints = number;
    thing_->hitPointsSet = true;
  }
  thing_->changed = true;
}

namespace {

// The description of a definition a patch adds.
void describe(ThingDef& def, const std::string& nameText, uint32_t number, bool starred) {
  std::string_view text = trimmed(nameText);
  if (!text.empty() && text.front() == '(') text.remove_prefix(1);
  if (!text.empty() && text.back() == ')') text.remove_suffix(1);
  std::string description = std::string(trimmed(text));
  if (description.empty()) description = "Thing " + std::to_string(number);
  if (starred) description = "*" + description;
  description.resize(std::min<std::size_t>(description.size(), kDescriptionChars));
  std::memset(def.description, 0, sizeof def.description);
  std::memcpy(def.description, description.data(), description.size());
}

struct Placed {
  int32_t type = 0;
  uint32_t number = 0;
  const ThingEntry* entry = nullptr;
};

// Sorted by type, in table order within a type (stable sorts keep it).
using PlacedByType = std::vector<Placed>;

void sortByType(PlacedByType& placed) {
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.type < b.type; });
}

// The first entry in table order that `type` places, or none.
const Placed* firstPlacedBy(const PlacedByType& placed, int32_t type) {
  const auto at = std::lower_bound(placed.begin(), placed.end(), type,
                                   [](const Placed& p, int32_t t) { return p.type < t; });
  return at != placed.end() && at->type == type ? &*at : nullptr;
}

// Compares a definition's (type, index) with a type, both ways.
struct ByType {
  bool operator()(const std::pair<int32_t, std::size_t>& a, int32_t type) const { return a.first < type; }
  bool operator()(int32_t type, const std::pair<int32_t, std::size_t>& a) const { return type < a.first; }
};

}  // namespace

int revalueDefinitions(const ThingTable& table, DefinitionTable& definitions) {
  // The types to look at, and for each the first entry (in table order)
  // placed by it after the patches and the first changed one it placed before.
  std::vector<int32_t> types;
  PlacedByType placedNow, placedBefore;
  table.forEach([&](uint32_t number, const ThingEntry& entry) {
    if (entry.type) placedNow.push_back(Placed{*entry.type, number, &entry});
    if (!entry.changed) return;
    if (entry.type) types.push_back(*entry.type);
    if (entry.originalType) {
      types.push_back(*entry.originalType);
      placedBefore.push_back(Placed{*entry.originalType, number, &entry});
    }
  });
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  sortByType(placedNow);
  sortByType(placedBefore);
  // The definitions by type, in table order within a type.
  std::vector<std::pair<int32_t, std::size_t>> ofType;
  ofType.reserve(definitions.entries.size());
  for (std::size_t i = 0; i < definitions.entries.size(); ++i) ofType.emplace_back(definitions.entries[i].type, i);
  std::sort(ofType.begin(), ofType.end());
  int revalued = 0;
  std::vector<ThingDef> added;
  for (int32_t type : types) {
    const Placed* now = firstPlacedBy(placedNow, type);
    const ThingEntry* e = now ? now->entry : nullptr;
    if (e && !e->changed) continue;  // rule 2
    int32_t points;
    bool zeroAll = false, onlyWithPoints = false;
    if (!e) {
      zeroAll = true;  // rule 1: the type places nothing
      points = 0;
    } else if (e->flags & kFriend) {
      points = 0;  // rule 3
    } else if (e->flags & kCountKill) {
      points = e->hitPoints;  // rule 4
    } else if (e->hitPointsSet) {
      points = e->hitPoints;  // rule 5
      onlyWithPoints = true;
    } else {
      continue;  // rule 6
    }
    ++revalued;
    const auto known = std::equal_range(ofType.begin(), ofType.end(), type, ByType{});
    if (known.first != known.second) {
      for (auto at = known.first; at != known.second; ++at) {
        ThingDef& def = definitions.entries[at->second];
        if (zeroAll) def.health = def.armor = def.ammo = 0;
        if (!onlyWithPoints || def.points != 0) def.points = points;
      }
      continue;
    }
    ThingDef def;
    def.type = static_cast<int16_t>(type);
    const bool countKill = e && !(e->flags & kFriend) && (e->flags & kCountKill);
    def.points = countKill ? points : 0;
    const Placed& named = e ? *now : *firstPlacedBy(placedBefore, type);
    describe(def, named.entry->name, named.number, def.points == 0);
    added.push_back(def);
  }
  definitions.entries.insert(definitions.entries.end(), added.begin(), added.end());
  return revalued;
}

PatchDrops patchDrops(const ThingTable& table) {
  PatchDrops drops;
  bool anyDropped = false;  // most patches set no dropped item
  table.forEach([&](uint32_t, const ThingEntry& entry) { anyDropped = anyDropped || entry.droppedItem; });
  if (!anyDropped) return drops;
  // The original type numbers of the entries, by their numbers.
  std::unordered_map<uint32_t, std::optional<int32_t>> originals;
  table.forEach([&](uint32_t number, const ThingEntry& entry) { originals[number] = entry.originalType; });
  std::unordered_map<int32_t, bool> placed;  // the first entry of a type is the one it places
  table.forEach([&](uint32_t, const ThingEntry& entry) {
    if (!entry.type || !placed.emplace(*entry.type, true).second || !entry.droppedItem) return;
    const int32_t item = *entry.droppedItem;
    const auto original = item > 0 ? originals.find(static_cast<uint32_t>(item)) : originals.end();
    drops[*entry.type] = original == originals.end() ? std::nullopt : original->second;
  });
  return drops;
}

}  // namespace veskar
