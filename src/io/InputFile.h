#pragma once
#include <cstdio>
#include <memory>
#include <string>

namespace veskar {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading in binary mode; a directory counts as a file that
// cannot be opened.
InputFile openForReading(const std::string& path);

}  // namespace veskar
