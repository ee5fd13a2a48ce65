#pragma once
// The values of a mod's classes, as the definitions of the types its levels
// place: the class a type spawns (the mod's editor numbers, DoomEdNums, the
// stock numbers, then the replacements), and that class valued by the rules
// of its kind, exactly, then rounded.
#include <string>
#include <vector>

#include "actors/ModBuilder.h"
#include "defs/Definitions.h"
#include "io/MapFormat.h"

namespace veskar {

struct ActorsApplied {
  int classesDefined = 0;  // every class the mod defines, unresolved ones too
  int typesValued = 0;     // the types whose class is one the mod defines
  std::vector<bool> friendlyTypes;  // by type (as uint16_t): its class is FRIENDLY
  std::vector<TextMessage> messages;  // in the order read
};

// Gives each type its class's value in `inUse` (the definitions after the
// patches), from `asLoaded` (the same before the patches).
ActorsApplied applyActors(const ModDefinitions& mod, MapFormat format, const DefinitionTable& asLoaded,
                          DefinitionTable& inUse);

}  // namespace veskar
