#pragma once
// The readers of a mod's actor definitions, one a language, each filling
// the run's builder as the engines of the ZDoom family load the lumps:
// every ZSCRIPT lump (with its includes, each read once, after it), then
// every DECORATE lump (each include read where it stands). Nothing here
// fails: what is not read as the engines read it becomes a console line,
// and reading goes on.
#include "actors/ModBuilder.h"
#include "io/TextLump.h"
#include "text/Includes.h"

namespace veskar {

void readZscript(const TextLump& lump, ModBuilder& mod, IncludeWalker& includes);
void readDecorate(const TextLump& lump, ModBuilder& mod, IncludeWalker& includes);

}  // namespace veskar
