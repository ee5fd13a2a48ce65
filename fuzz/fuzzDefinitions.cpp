// Arbitrary bytes as the definition file.
#include <memory>

#include "FuzzSupport.h"
#include "defs/Definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::FILE* in = veskarfuzz::openBytes(data, size);
  if (!in) return 0;
  // Made once per process and kept; the assignment below resets it, so no earlier input's entries
  // reach the checks.
  static auto table = std::make_unique<veskar::DefinitionTable>();
  *table = veskar::DefinitionTable();
  veskar::readDefinitions(in, *table);
  std::fclose(in);
  if (table->count() < 0 || table->count() > veskar::kMaxDefinitions) __builtin_trap();
  for (int i = 0; i < table->count(); ++i) {
    // The array's last element must still be the terminator, however long the name line was.
    if (table->entries[static_cast<std::size_t>(i)].description[veskar::kDescriptionChars] != '\0') {
      __builtin_trap();
    }
  }
  return 0;
}
