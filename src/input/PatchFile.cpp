#include "input/PatchFile.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "io/Ascii.h"
#include "io/Files.h"
#include "io/Platform.h"

namespace veskar {

namespace {

// The first name of the folder, in byte order, that is the stem and the
// extension without regard to case; empty when there is none. A folder that
// cannot be listed (searchable but not readable) is asked for the stem as
// typed with the extension in upper and in lower case.
std::string firstNameLike(const std::string& folder, const std::string& stem, std::string_view upperExtension) {
  const std::string upperName = upperCased(stem) + std::string(upperExtension);
  std::string found;
  std::error_code error;
  const std::filesystem::path where = nativePath(folder.empty() ? std::string(".") : folder);
  std::filesystem::directory_iterator it(where, error);
  if (error) {
    std::string lower(upperExtension);
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (const std::string& extension : {std::string(upperExtension), lower}) {
      if (entryExists(folder + stem + extension)) return stem + extension;
    }
    return found;
  }
  for (std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
    const std::string name = bytesOf(it->path().filename());
    if (equalsUpperCased(name, upperName) && (found.empty() || name < found)) found = name;
  }
  return found;
}

}  // namespace

std::optional<std::string> patchFileBeside(const std::string& inputPath) {
  const std::size_t start = platform::fileNameStart(inputPath);
  const std::size_t dot = inputPath.rfind('.');
  const std::size_t stem = dot == std::string::npos || dot < start ? inputPath.size() : dot;
  const std::string folder = inputPath.substr(0, start);
  const std::string typedStem = inputPath.substr(start, stem - start);
  for (const char* extension : {".DEH", ".BEX"}) {
    const std::string name = firstNameLike(folder, typedStem, extension);
    if (!name.empty()) return folder + name;
  }
  return std::nullopt;
}

}  // namespace veskar
