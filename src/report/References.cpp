/*
 * Parses the reference medians embedded in the program as CSV text, keeping each field both as a
 * number and as written. Lines are taken one at a time, and a line that starts with none of the
 * three ratio names is passed over, so a header does no harm. One unreadable number, or a count of
 * matched lines other than three, gives no result at all.
 */
#include "report/References.h"

#include <charconv>
#include <string_view>

namespace veskar {

// Written by the build from data/reference-medians.csv (cmake/EmbedFile.cmake).
extern const unsigned char kReferenceMediansCsv[];
extern const std::size_t kReferenceMediansCsv_size;

std::optional<References> shippedReferences() {
  const std::string_view csv(reinterpret_cast<const char*>(kReferenceMediansCsv), kReferenceMediansCsv_size);
  constexpr std::string_view kRatios[] = {"health", "armor", "ammo"};
  References references;
  int found = 0;
  for (std::size_t at = 0; at < csv.size();) {
    std::size_t end = csv.find('\n', at);
    if (end == std::string_view::npos) end = csv.size();
    std::string_view line = csv.substr(at, end - at);
    at = end + 1;
    for (int ratio = 0; ratio < 3; ++ratio) {
      // The comma is part of the comparison, so a longer name that merely begins with "armor" does
      // not match.
      if (line.substr(0, kRatios[ratio].size() + 1) != std::string(kRatios[ratio]) + ",") continue;
      line.remove_prefix(kRatios[ratio].size() + 1);
      for (int group = 0; group < kSkillGroups; ++group) {
        // Without a further comma find gives npos, which min turns into the rest of the line. A
        // row too short leaves an empty field, which from_chars rejects.
        const std::size_t comma = std::min(line.find(','), line.size());
        const std::string_view field = line.substr(0, comma);
        if (std::from_chars(field.data(), field.data() + field.size(), references.value[ratio][group]).ec !=
            std::errc()) {
          return std::nullopt;
        }
        references.text[ratio][group] = std::string(field);
        line.remove_prefix(std::min(comma + 1, line.size()));
      }
      ++found;
    }
  }
  if (found != 3) return std::nullopt;
  return references;
}

}  // namespace veskar
