#pragma once
// The values of a mod's classes, as the definitions of the types its levels
// place: the class a type spawns (the mod's editor numbers, DoomEdNums, the
// stock numbers, then the replacements), and that class valued by the rules
// of its kind, exactly, then rounded.
#include <optional>
#include <string>
#include <unordered_map>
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

// What a DEHACKED patch makes monsters drop: by the type a map places, the
// type number of the thing dropped (none: nothing).
using DroppedByType = std::unordered_map<int32_t, std::optional<int32_t>>;

// Gives each type its class's value in `inUse` (the definitions after the
// patches), from `asLoaded` (the same before the patches). With `drops`,
// what the monsters drop counts too, as applyDrops adds it.
ActorsApplied applyActors(const ModDefinitions& mod, MapFormat format, const DefinitionTable& asLoaded,
                          DefinitionTable& inUse, const DroppedByType* drops = nullptr);

// What monsters drop, for an input that defines no actor: every definition
// with points, of a type whose stock class drops something (its DropItem
// list, or a patch's dropped item), gets the expected health, armor and
// ammo of the drops.
void applyDrops(MapFormat format, const DefinitionTable& asLoaded, DefinitionTable& inUse, const DroppedByType& drops);

}  // namespace veskar
