#pragma once
// The C-like text of UMAPINFO, ZMAPINFO and MAPINFO lumps, as tokens: words,
// quoted strings (with \" and \\), braces, "=" and ","; "//" and "/* */"
// comments, and ";" comments where the lump's kind has them. Read as a
// stream through a buffer of its own; a token keeps its first bytes only, so
// memory does not grow with the lump.
#include <cstdint>
#include <memory>
#include <string>

#include "io/ByteReader.h"

namespace veskar {

enum class InfoTokenKind { Word, String, Open, Close, Equals, Comma, End };

struct InfoToken {
  InfoTokenKind kind = InfoTokenKind::End;
  std::string text;  // a word's or string's first kMaxText bytes
  static constexpr std::size_t kMaxText = 256;
};

class InfoText {
 public:
  // `size` bytes from the reader's position, as far as the file goes.
  InfoText(ByteReader& reader, uint64_t size, bool semicolonComments);
  InfoToken next();

 private:
  int peek();
  int get();
  void unget(int c) { pushedBack_ = c; }
  void skipSpaceAndComments();

  ByteReader& reader_;
  uint64_t left_;
  bool semicolonComments_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  int pushedBack_ = -1;  // a byte read and given back, or none
};

}  // namespace veskar
