#pragma once
// Raw deflate streams (RFC 1951), inflated as a stream: the compressed
// bytes are pulled from a source as they are needed, and the output is
// handed to a sink in pieces, the last 32 KiB kept for the copies that reach
// back. Stored, fixed-Huffman and dynamic-Huffman blocks; a stream that
// breaks the format is refused with the reason, as zlib refuses it.
#include <cstddef>
#include <cstdint>

namespace veskar {

class InflateSource {
 public:
  // Up to n more compressed bytes into dst; 0 at the end of the input.
  virtual std::size_t read(unsigned char* dst, std::size_t n) = 0;

 protected:
  ~InflateSource() = default;
};

class InflateSink {
 public:
  // The next piece of the output; false stops the inflate.
  virtual bool write(const unsigned char* data, std::size_t n) = 0;

 protected:
  ~InflateSink() = default;
};

struct InflateResult {
  const char* error = nullptr;  // why the stream is damaged; null when it is not
  bool stopped = false;         // the sink stopped it
  uint64_t written = 0;         // bytes handed to the sink, a piece it refused included
};

// Inflates one stream, up to its final block; the input after it is not read.
// No byte is handed on that was decoded from past the end of the input.
InflateResult inflate(InflateSource& in, InflateSink& out);

}  // namespace veskar
