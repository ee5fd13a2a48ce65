#include "dehacked/Patch.h"

#include <algorithm>
#include <cstring>
#include <set>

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

// Whether a Thing section's line may set a field that is used ("ID #",
// "Hit points", "Bits"): most of a section's fields are told apart from
// them by their first letter.
bool isUsedField(char first) {
  const char letter = upperAscii(first);
  return letter == 'I' || letter == 'H' || letter == 'B';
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

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

}  // namespace

bool scanPatchNumber(std::string_view text, int32_t& number, std::string_view* rest) {
  std::size_t i = 0;
  while (i < text.size() && (isBlank(text[i]) || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || digitValue(text[i]) > 9) return false;
  uint32_t base = 10;
  if (text[i] == '0') {
    const bool hex = i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && digitValue(text[i + 2]) < 16;
    base = hex ? 16 : 8;
    if (hex) i += 2;
  }
  uint32_t value = 0;  // wraps at 32 bits
  for (; i < text.size() && static_cast<uint32_t>(digitValue(text[i])) < base; ++i) {
    value = value * base + static_cast<uint32_t>(digitValue(text[i]));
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
    if (section_ != Section::None && pending_.empty()) {
      // Inside a section only an empty line, which ends it, and a Thing
      // section's fields that are used matter: every other line is passed
      // over here, without being looked at further.
      std::size_t at = 0;
      while (at < bytes.size() && section_ != Section::None) {
        std::size_t first = at;
        while (first < bytes.size() && isBlank(bytes[first])) ++first;
        if (first == bytes.size()) break;  // the line goes on in the next piece
        const std::size_t lineEnd = bytes.find('\n', first);
        if (lineEnd == std::string_view::npos) break;
        if (bytes[first] == '\n' || (section_ == Section::Thing && isUsedField(bytes[first]))) {
          line(bytes.substr(at, lineEnd - at));
        }
        at = lineEnd + 1;
      }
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

void PatchReader::finish() {
  if (!pending_.empty()) line(pending_);
  pending_.clear();
}

void PatchReader::line(std::string_view raw) {
  std::size_t first = 0;
  while (first < raw.size() && isBlank(raw[first])) ++first;
  if (first == raw.size()) {  // an empty line ends the section
    section_ = Section::None;
    thing_ = nullptr;
    return;
  }
  if (raw[first] == '#') return;
  switch (section_) {
    case Section::None: outsideSection(trimmed(raw.substr(first))); return;
    case Section::Other: return;
    case Section::Thing: {
      if (!isUsedField(raw[first])) return;
      const std::size_t equals = raw.find('=', first);
      if (equals != std::string_view::npos) {
        thingField(trimmed(raw.substr(first, equals - first)), trimmed(raw.substr(equals + 1)));
      }
      return;
    }
  }
}

void PatchReader::outsideSection(std::string_view text) {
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
    std::string_view afterFirst, afterSecond;
    int32_t first, second;
    if (!scanPatchNumber(rest, first, &afterFirst) || afterFirst.empty() || !isBlank(afterFirst.front())) return;
    if (!scanPatchNumber(afterFirst, second, &afterSecond)) return;
    textToSkip_ = uint64_t{static_cast<uint32_t>(first)} + static_cast<uint32_t>(second);
    section_ = Section::None;
  }
}

void PatchReader::thingField(std::string_view name, std::string_view value) {
  const bool type = equalsUpperCased(name, "ID #");
  const bool hitPoints = equalsUpperCased(name, "HIT POINTS");
  const bool bits = equalsUpperCased(name, "BITS");
  if (!type && !hitPoints && !bits) return;
  int32_t number;
  const bool isNumber = scanPatchNumber(value, number);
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
  uint32_t number = 0;
  const ThingEntry* entry = nullptr;
};

}  // namespace

int revalueDefinitions(const ThingTable& table, DefinitionTable& definitions) {
  // The types to look at, and for each the first entry (in table order)
  // placed by it after the patches and the first changed one it placed before.
  std::set<int32_t> types;
  std::map<int32_t, Placed> placedNow, placedBefore;
  table.forEach([&](uint32_t number, const ThingEntry& entry) {
    if (entry.type) placedNow.try_emplace(*entry.type, Placed{number, &entry});
    if (!entry.changed) return;
    if (entry.type) types.insert(*entry.type);
    if (entry.originalType) {
      types.insert(*entry.originalType);
      placedBefore.try_emplace(*entry.originalType, Placed{number, &entry});
    }
  });
  // The definitions of each type, in table order.
  std::map<int32_t, std::vector<std::size_t>> ofType;
  for (std::size_t i = 0; i < definitions.entries.size(); ++i) ofType[definitions.entries[i].type].push_back(i);
  int revalued = 0;
  std::vector<ThingDef> added;
  for (int32_t type : types) {
    const auto now = placedNow.find(type);
    const ThingEntry* e = now == placedNow.end() ? nullptr : now->second.entry;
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
    const auto known = ofType.find(type);
    if (known != ofType.end()) {
      for (std::size_t i : known->second) {
        ThingDef& def = definitions.entries[i];
        if (zeroAll) def.health = def.armor = def.ammo = 0;
        if (!onlyWithPoints || def.points != 0) def.points = points;
      }
      continue;
    }
    ThingDef def;
    def.type = static_cast<int16_t>(type);
    const bool countKill = e && !(e->flags & kFriend) && (e->flags & kCountKill);
    def.points = countKill ? points : 0;
    const Placed& named = e ? now->second : placedBefore.at(type);
    describe(def, named.entry->name, named.number, def.points == 0);
    added.push_back(def);
  }
  definitions.entries.insert(definitions.entries.end(), added.begin(), added.end());
  return revalued;
}

}  // namespace veskar
