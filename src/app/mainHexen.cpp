/*
 * Makes Hexen the map format of the program it is linked into.
 */
#include "app/Driver.h"

veskar::MapFormat veskar::programFormat() { return MapFormat::Hexen; }
