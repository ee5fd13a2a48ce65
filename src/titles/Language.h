#pragma once
// The strings of LANGUAGE lumps (the ZDoom family's): sections that start
// with a line "[NAMES]", and in them entries KEY = "text" ["more"...];
// Only the English sections (enu, en) and the default ones are used; an
// entry behind $ifgame(GAME) only for the program's own game.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veskar {

class LanguageStrings {
 public:
  // `game`: the game an $ifgame must name, upper-case ("DOOM", "HEXEN").
  explicit LanguageStrings(std::string game) : game_(std::move(game)) {}

  // One lump's text; a later entry of a key replaces an earlier one.
  void read(std::string_view text);

  // The text of KEY (in any case): its last English entry, else its last
  // default one.
  std::optional<std::string> find(std::string_view key) const;

 private:
  std::string game_;
  std::unordered_map<std::string, std::string> english_, default_;
};

}  // namespace veskar
