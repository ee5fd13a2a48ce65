/*
 * Opens binary input, checking for directories first because fopen may succeed on one.
 */
#include "io/InputFile.h"

#include <filesystem>

namespace veskar {

InputFile openForReading(const std::string& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return nullptr;
  return InputFile(std::fopen(path.c_str(), "rb"));
}

}  // namespace veskar
