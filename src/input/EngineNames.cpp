/*
 * Turns stored names into the list the run works from. engineNames drops folders and ignored
 * files, sorts the rest, asks topFolder how long a leading folder to strip, and puts each entry in
 * the root list or in its filter's list. The lists are joined last, root first. The result carries
 * indexes into the names given, so a caller can get back to its own entries.
 */
#include "input/EngineNames.h"

#include <algorithm>
#include <span>

#include "io/Ascii.h"

namespace veskar {

namespace {

// The position in the array sets the rank: entries of a later filter come after those of an
// earlier one. Names must be in upper case, since they are compared with an upper-cased folder
// name.
constexpr std::string_view kDoomFilters[] = {"GAME-DOOMSTRIFECHEX", "GAME-DOOMCHEX",       "GAME-DOOM",
                                             "DOOM",                "DOOM.ID",             "DOOM.ID.DOOM2",
                                             "DOOM.ID.DOOM2.COMMERCIAL", "DOOM.DOOM2", "DOOM.DOOM2.COMMERCIAL"};
constexpr std::string_view kHexenFilters[] = {"GAME-RAVEN", "GAME-HEXEN", "HEXEN", "HEXEN.HEXEN"};

// What a mod's root holds and no other folder does: a folder whose entries
// start so is the mod.
constexpr std::string_view kRootNames[] = {"MAPINFO",  "ZMAPINFO", "UMAPINFO", "GAMEINFO", "SNDINFO",  "SNDSEQ",
                                           "SBARINFO", "MENUDEF",  "GLDEFS",   "ANIMDEFS", "DECORATE", "ZSCRIPT",
                                           "IWADINFO", "COMPLVL",  "TERRAIN",  "MAPS/"};

// The prefix must already be in upper case; only the case of the name is ignored.
bool startsWithUpper(std::string_view name, std::string_view upperPrefix) {
  return name.size() >= upperPrefix.size() && equalsUpperCased(name.substr(0, upperPrefix.size()), upperPrefix);
}

bool isFolder(std::string_view name) { return !name.empty() && name.back() == '/'; }

bool isPassedOver(std::string_view name) {
  const std::string upper = upperCased(name);
  return upper.ends_with(".EXE") || upper.ends_with(".BAT") || upper.starts_with("__MACOSX/") ||
         upper.find("/__MACOSX/") != std::string::npos;
}

// The folder every entry lies below that holds the mod, with its "/"; empty
// when the mod lies at the root.
std::string topFolder(const std::vector<std::string_view>& sorted) {
  if (sorted.empty()) return "";
  const std::string_view first = sorted.front();
  if (first.find('/') == std::string_view::npos) return "";
  // The deepest folder of the first name is tried, then its first folder alone. With mod/acs/a.o
  // and mod/mapinfo.txt, mod/acs/ does not hold both, so mod/ is tried, and mapinfo.txt below it
  // confirms it.
  std::string folder(first.substr(0, first.rfind('/') + 1));
  auto allBelow = [&](std::string_view f) {
    return std::all_of(sorted.begin(), sorted.end(), [&](std::string_view n) { return startsWithUpper(n, upperCased(f)); });
  };
  if (!allBelow(folder)) folder = first.substr(0, first.find('/') + 1);
  if (!allBelow(folder)) return "";
  // A top folder that is itself named filter must stay, or the filter names below it could not be
  // matched.
  for (std::string_view name : sorted) {
    if (startsWithUpper(name, "FILTER/")) return "";
  }
  for (std::string_view name : sorted) {
    const std::string_view rest = name.substr(folder.size());
    for (std::string_view root : kRootNames) {
      if (startsWithUpper(rest, root)) return folder;
    }
  }
  return "";
}

}  // namespace

bool nameBefore(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
    return static_cast<unsigned char>(upperAscii(x)) < static_cast<unsigned char>(upperAscii(y));
  });
}

std::vector<NamedEntry> engineNames(const std::vector<std::string>& storedNames, MapFormat format) {
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < storedNames.size(); ++i) {
    if (!isFolder(storedNames[i]) && !isPassedOver(storedNames[i])) kept.push_back(i);
  }
  // Stable, so names that differ only in case keep their stored order.
  std::stable_sort(kept.begin(), kept.end(),
                   [&](std::size_t a, std::size_t b) { return nameBefore(storedNames[a], storedNames[b]); });
  std::vector<std::string_view> sorted;
  for (std::size_t i : kept) sorted.push_back(storedNames[i]);
  const std::size_t strip = topFolder(sorted).size();

  const std::span<const std::string_view> filters =
      format == MapFormat::Doom ? std::span<const std::string_view>(kDoomFilters) : std::span<const std::string_view>(kHexenFilters);
  std::vector<NamedEntry> named;  // the root's, then a list a filter
  std::vector<std::vector<NamedEntry>> filtered(filters.size());
  for (std::size_t i : kept) {
    const std::string name = storedNames[i].substr(strip);
    if (!startsWithUpper(name, "FILTER/")) {
      named.push_back({i, name});
      continue;
    }
    // The search starts after the 7 characters of "FILTER/". For filter/game-doom/decorate.txt the
    // slash is at 16, the filter is GAME-DOOM and the name becomes decorate.txt. A file directly
    // in filter/ has no second slash and is dropped.
    const std::size_t slash = name.find('/', 7);
    if (slash == std::string::npos) continue;
    const std::string filter = upperCased(std::string_view(name).substr(7, slash - 7));
    const auto it = std::find(filters.begin(), filters.end(), filter);
    if (it != filters.end()) filtered[static_cast<std::size_t>(it - filters.begin())].push_back({i, name.substr(slash + 1)});
  }
  for (const std::vector<NamedEntry>& entries : filtered) named.insert(named.end(), entries.begin(), entries.end());
  return named;
}

}  // namespace veskar
