// Arbitrary bytes as a DEHACKED patch, fed whole and in pieces: no crash,
// the same table either way, and the table's growth bounded by the patch.
#include <memory>
#include <string_view>

#include "dehacked/Patch.h"
#include "defs/BuiltinDefinitions.h"

using namespace veskar;

namespace {

// The added entries and the revalued definitions of a patch fed in pieces.
std::vector<ThingDef> revalued(std::string_view patch, std::size_t piece, std::size_t& entries) {
  ThingTable table = ThingTable::standard();
  PatchReader reader(table);
  for (std::size_t at = 0; at < patch.size(); at += piece) reader.feed(patch.substr(at, piece));
  reader.finish();
  entries = 0;
  table.forEach([&](uint32_t, const ThingEntry&) { ++entries; });
  static DefinitionTable shipped = [] {
    DefinitionTable t;
    readDefinitions(builtinDefinitions(MapFormat::Doom), t);
    return t;
  }();
  DefinitionTable definitions = shipped;
  const int count = revalueDefinitions(table, definitions);
  if (count < 0 || static_cast<std::size_t>(count) > entries * 2) __builtin_trap();
  return definitions.entries;
}

bool same(const std::vector<ThingDef>& a, const std::vector<ThingDef>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].type != b[i].type || a[i].points != b[i].points || a[i].health != b[i].health ||
        std::string_view(a[i].description) != std::string_view(b[i].description)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view patch(reinterpret_cast<const char*>(data), size);
  std::size_t whole = 0, pieces = 0;
  const std::vector<ThingDef> a = revalued(patch, size ? size : 1, whole);
  const std::vector<ThingDef> b = revalued(patch, 7, pieces);
  if (!same(a, b) || whole != pieces) __builtin_trap();
  // A new entry needs a "Thing N" line of at least 8 bytes.
  if (whole > 145 + size / 8) __builtin_trap();
  return 0;
}
