#pragma once
// What the readers of a mod's texts did not read as the engines would: one
// console line each, kept in the order read. Every thing read (a class, a
// DoomEdNums entry, a line) takes the next number of one count, so that
// lines found later (a class defined again, a parent that is no class) go
// where the thing they speak of was read.
#include <cstdint>
#include <string>
#include <vector>

namespace veskar {

// Where a thing of a mod's text stands.
struct TextPlace {
  std::string lump;  // a PK3 entry's full name, else the lump's name
  uint32_t line = 0;
};

struct TextMessage {
  uint64_t order;     // where it was read
  TextPlace place;
  std::string reason;
  bool whole = false;  // `reason` is the whole line, with no place before it
};

// The console's line of a message, without its line end.
inline std::string messageLine(const TextMessage& message) {
  if (message.whole) return message.reason;
  return message.place.lump + " line " + std::to_string(message.place.line) + ": " + message.reason;
}

struct TextLog {
  uint64_t nextOrder = 0;
  std::vector<TextMessage> messages;

  uint64_t take() { return nextOrder++; }
  void say(const TextPlace& place, std::string reason) { messages.push_back({take(), place, std::move(reason)}); }
  void sayWhole(std::string line) { messages.push_back({take(), {}, std::move(line), true}); }
};

}  // namespace veskar
