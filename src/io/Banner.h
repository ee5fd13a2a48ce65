#pragma once

namespace veskar {

// Printed on the console at start and written at the head of the thing
// listing and of the level report.
inline constexpr const char* kBanner =
    "\n\nVESKAR v3.2a for Doom 05/14/00\nThis is an ALPHA - check back for a new version soon";

}  // namespace veskar
