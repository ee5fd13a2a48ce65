/*
 * Turns include paths into lumps that have been read, with the run's count and the cap messages
 * already given kept in the walker. An include passes the depth cap, the count cap, the opener's
 * lookup and the repeat test, in that order, before its bytes are read. The loop test sees only
 * texts for which a Reading is alive.
 */
#include "text/Includes.h"

#include <algorithm>

namespace veskar {

std::optional<OpenedText> IncludeWalker::readLump(TextLump lump) {
  TextRead read = lump.read();
  if (!read.error.empty()) {
    log_.sayWhole(std::move(read.error));
    return std::nullopt;
  }
  return OpenedText{std::move(lump), std::move(read.text)};
}

std::optional<OpenedText> IncludeWalker::readTop(const TextLump& lump) { return readLump(lump); }

std::optional<OpenedText> IncludeWalker::include(std::string_view path, const TextPlace& place, int depth,
                                                 std::unordered_set<std::string>* once) {
  const std::string named = "include \"" + std::string(path) + "\"";
  if (depth >= kMaxIncludeDepth) {
    if (!saidDepth_) log_.say(place, named + " skipped: includes are followed 64 deep");
    saidDepth_ = true;
    return std::nullopt;
  }
  if (read_ >= kMaxIncludes) {
    if (!saidCount_) log_.say(place, named + " skipped: 4,096 includes are read in a run");
    saidCount_ = true;
    return std::nullopt;
  }
  std::optional<TextLump> lump = opener_ ? opener_(path) : std::nullopt;
  if (!lump) {
    log_.say(place, named + " not found");
    return std::nullopt;
  }
  // With `once` the open list is not consulted. The identity goes in before the read, so a lump
  // that fails to read is not tried again.
  if (once ? !once->insert(lump->identity).second
           : std::find(open_.begin(), open_.end(), lump->identity) != open_.end()) {
    return std::nullopt;
  }
  // Counted before the read, so unreadable lumps use up the cap too; missing or repeated ones do
  // not.
  ++read_;
  return readLump(std::move(*lump));
}

std::string pathFrom(std::string_view from, std::string_view path) {
  std::vector<std::string_view> parts;
  auto add = [&](std::string_view text) {
    while (!text.empty()) {
      const std::size_t slash = text.find('/');
      const std::string_view part = text.substr(0, slash);
      if (part == "..") {
        // A ".." with no folder left is dropped: "../../c" from "a/b" gives "c".
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      text = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
    }
  };
  const std::size_t slash = from.rfind('/');
  add(slash == std::string_view::npos ? std::string_view() : from.substr(0, slash));
  add(path);
  std::string joined;
  for (std::string_view part : parts) {
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined;
}

}  // namespace veskar
