/*
 * Builds the text table behind the listing's number columns and writes the lines above the things.
 * The text of v starts at byte (v + 32768) * 8, the offset listing::appendField reads from, so
 * both must change together.
 */
#include "things/Listing.h"

#include <memory>

#include "io/Banner.h"

namespace veskar {

const char* listingFieldTable() {
  // The "%6i" text of every 16-bit value, 8 bytes an entry, made once.
  static const std::unique_ptr<char[]> table = [] {
    std::unique_ptr<char[]> text(new char[65536 * 8]);
    // The counter is an int because a 16-bit one could never pass 32767 to end the loop.
    for (int v = -32768; v <= 32767; ++v) appendField6(&text[static_cast<std::size_t>(v + 32768) * 8], v);
    return text;
  }();
  return table.get();
}


void writeListingHead(DosWriter& listing, std::string_view wadPath, std::string_view heading) {
  listing.write(kBanner);
  listing.write("\n\nThing analysis of ");
  listing.write(wadPath);
  listing.write("  Level: ");
  listing.write(heading);
  listing.write("\n\n");
  listing.write("       XCOORD YCOORD  ANGLE   TYPE ATTRIB   |1+2| 3 | 4 | D | M |\n");
}

}  // namespace veskar
