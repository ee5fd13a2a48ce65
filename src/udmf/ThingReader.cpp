#include "udmf/ThingReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "io/Ascii.h"
#include "things/Flags.h"
#include "udmf/Tokenizer.h"

namespace veskar {

namespace {

// The games' keys come first: their values are not checked for their kind
// (anything but true is not true), as they were once keys of no meaning here.
enum class ThingKey { None, Type, X, Y, Angle, Coop, Dm, Class1, Class2, Class3, Skill1, Skill2, Skill3, Skill4,
                      Single, Ambush, Friend };

// The thing keys by a perfect hash of their folded names: one multiply, a
// load and one compare a key, whatever its name.
struct ThingKeyTable {
  static constexpr uint64_t kMultiplier = 0x97f91a69fb524c37;  // found by search: no two keys share a slot
  static constexpr unsigned slotOf(uint64_t folded) { return static_cast<unsigned>((folded * kMultiplier) >> 60); }
  uint64_t name[16] = {};
  ThingKey key[16] = {};
  bool perfect = true;
  constexpr ThingKeyTable() {
    const std::pair<std::string_view, ThingKey> keys[] = {
        {"type", ThingKey::Type},     {"x", ThingKey::X},           {"y", ThingKey::Y},
        {"angle", ThingKey::Angle},   {"coop", ThingKey::Coop},     {"dm", ThingKey::Dm},
        {"class1", ThingKey::Class1}, {"class2", ThingKey::Class2}, {"class3", ThingKey::Class3},
        {"skill1", ThingKey::Skill1}, {"skill2", ThingKey::Skill2}, {"skill3", ThingKey::Skill3},
        {"skill4", ThingKey::Skill4}, {"single", ThingKey::Single}, {"ambush", ThingKey::Ambush},
        {"friend", ThingKey::Friend}};
    for (const auto& [text, which] : keys) {
      const unsigned slot = slotOf(textmap::wordOf(text));
      if (key[slot] != ThingKey::None) perfect = false;
      name[slot] = textmap::wordOf(text);
      key[slot] = which;
    }
  }
};
inline constexpr ThingKeyTable kThingKeys;
static_assert(kThingKeys.perfect);

// The key of the thing table that a name of identifier bytes is, whatever
// its case, from its folded first 8 bytes. Exact: the fold keeps identifier
// bytes apart, and no folded identifier byte is 0, so a name's length is in
// its word; every key is shorter than 8 bytes.
[[gnu::always_inline]] inline ThingKey thingKeyOf(uint64_t folded) {
  const unsigned slot = ThingKeyTable::slotOf(folded);
  return kThingKeys.name[slot] == folded ? kThingKeys.key[slot] : ThingKey::None;
}

// The same of a name held in a token.
ThingKey thingKeyOf(std::string_view name) {
  if (name.empty() || name.size() > 6) return ThingKey::None;
  char bytes[8] = {};
  std::memcpy(bytes, name.data(), name.size());
  return thingKeyOf(textmap::foldedWord(bytes, name.size()));
}

bool isNumeric(ThingKey key) { return key >= ThingKey::Type && key <= ThingKey::Angle; }

// A flag key's bit (from Coop on).
constexpr uint32_t flagBit(ThingKey flag) {
  return uint32_t{1} << (static_cast<int>(flag) - static_cast<int>(ThingKey::Coop));
}

// 1 for true, 0 for false, -1 for anything else: a word of at most 8
// bytes, folded. Its length is in the word: no folded byte is 0.
int booleanOf(uint64_t folded) {
  return folded == textmap::wordOf("true") ? 1 : folded == textmap::wordOf("false") ? 0 : -1;
}

int booleanOf(const Token& value) {
  if (value.kind != TokenKind::Word || value.length > 5) return -1;
  char bytes[8] = {};
  std::memcpy(bytes, value.head, static_cast<std::size_t>(value.length));
  return booleanOf(textmap::foldedWord(bytes, static_cast<std::size_t>(value.length)));
}

// The game a namespace's value names.
NamespaceGame namespaceGame(const Token& value) {
  if (value.kind != TokenKind::String) return NamespaceGame::Any;
  const std::string_view name = value.shortText();
  for (const char* doom : {"DOOM", "HERETIC", "STRIFE", "CHEX"}) {
    if (equalsUpperCased(name, doom)) return NamespaceGame::Doom;
  }
  return equalsUpperCased(name, "HEXEN") ? NamespaceGame::Hexen : NamespaceGame::Any;
}

// The reader of one lump: a grammar check that keeps the things.
class TextmapReader {
 public:
  TextmapReader(ByteReader& wad, uint32_t size, TextmapThings& out) : tokens_(wad, size), out_(out) {}
  void readAll();

 private:
  bool fail(uint32_t line, const char* reason);
  // A token where another was wanted: its own error, the end of the lump
  // (`atEnd`, at the lump's last line) or `otherwise`, at the token.
  bool unexpected(const Token& token, const char* atEnd, const char* otherwise);
  bool readAssignment(ThingKey key);
  // A plain assignment of a thing block read whole by the tokenizer.
  bool applyPlain(const PlainAssignment& plain);
  // The same for a number not of the common form, through the token's scanner.
  [[gnu::noinline]] bool applyUncommon(const PlainAssignment& plain, ThingKey key);
  bool readBlock(bool isThing);
  // The "}" of a block, on `line`.
  bool closeBlock(bool isThing, uint32_t line);
  bool assignThingKey(ThingKey which);
  // A flag key (from Coop on) given true (1), false (0) or anything else (-1).
  bool setFlag(ThingKey which, int boolean, uint32_t line);
  void setNumber(ThingKey which, int32_t number);
  void keepThing();

  Tokenizer tokens_;
  TextmapThings& out_;
  Token key_;  // a key or block name
  Token value_;
  Token punct_;  // what follows the key or the value

  // The thing block being read.
  bool hasType_ = false;
  int32_t numbers_[4] = {};  // type, x, y, angle, by their keys' order
  uint32_t flags_ = 0;       // the flags set true, a bit each (flagBit)
};

bool TextmapReader::fail(uint32_t line, const char* reason) {
  out_.error = TextmapError{line, reason};
  return false;
}

bool TextmapReader::unexpected(const Token& token, const char* atEnd, const char* otherwise) {
  if (token.kind == TokenKind::Error) return fail(token.line, token.error);
  if (token.kind == TokenKind::End) return fail(tokens_.lastLine(), atEnd);
  return fail(token.line, otherwise);
}

// Without a branch on which flag it is: the keys of a block come in any
// order and any choice.
bool TextmapReader::setFlag(ThingKey which, int boolean, uint32_t line) {
  if (boolean < 0 && which >= ThingKey::Skill1) return fail(line, "a flag must be true or false");
  const uint32_t bit = flagBit(which);
  flags_ = (flags_ & ~bit) | (boolean == 1 ? bit : 0);
  return true;
}

bool TextmapReader::assignThingKey(ThingKey which) {
  if (which >= ThingKey::Coop) return setFlag(which, booleanOf(value_), value_.line);
  const WordClass cls = value_.kind == TokenKind::Word ? value_.number.wordClass() : WordClass::Keyword;
  const bool coordinate = which == ThingKey::X || which == ThingKey::Y;
  if (cls != WordClass::Integer && !(coordinate && cls == WordClass::Float)) {
    return fail(value_.line, coordinate ? "x and y must be numbers" : "type and angle must be integers");
  }
  int32_t number = 0;
  if (!value_.number.value(number)) return fail(value_.line, "a number outside the signed 32-bit range");
  setNumber(which, number);
  return true;
}

void TextmapReader::setNumber(ThingKey which, int32_t number) {
  numbers_[static_cast<int>(which) - static_cast<int>(ThingKey::Type)] = number;
  hasType_ |= which == ThingKey::Type;
}

// The value and the ";" of an assignment whose key and "=" are read; `key`
// is the thing key it sets, if any.
bool TextmapReader::readAssignment(ThingKey key) {
  constexpr const char* kEnds = "the lump ends inside an assignment";
  tokens_.next(value_, isNumeric(key));
  if (value_.kind != TokenKind::Word && value_.kind != TokenKind::String) {
    return unexpected(value_, kEnds, "expected a value after =");
  }
  if (key != ThingKey::None && !assignThingKey(key)) return false;
  tokens_.next(punct_);
  return punct_.kind == TokenKind::Semicolon || unexpected(punct_, kEnds, "expected ; after the value");
}

void TextmapReader::keepThing() {
  KeptThing thing;
  auto set = [this](ThingKey flag) { return (flags_ & flagBit(flag)) != 0; };
  thing.type = static_cast<int16_t>(static_cast<uint16_t>(numbers_[0] & 0xFFFF));  // the low 16 bits
  thing.x = numbers_[1];
  thing.y = numbers_[2];
  thing.angle = numbers_[3];
  thing.flags = static_cast<int16_t>((set(ThingKey::Skill1) || set(ThingKey::Skill2) ? kFlagSkills12 : 0) |
                                     (set(ThingKey::Skill3) ? kFlagSkill3 : 0) | (set(ThingKey::Skill4) ? kFlagSkill4 : 0) |
                                     (set(ThingKey::Ambush) ? kFlagAmbush : 0) |
                                     (set(ThingKey::Single) ? 0 : kFlagMultiplayerOnly));
  thing.marks = static_cast<uint8_t>(
      (set(ThingKey::Friend) ? KeptThing::kFriend : 0) | (set(ThingKey::Coop) ? 0 : absent::kCooperative) |
      (set(ThingKey::Dm) ? 0 : absent::kDeathmatch) | (set(ThingKey::Class1) ? 0 : absent::kFighter) |
      (set(ThingKey::Class2) ? 0 : absent::kCleric) | (set(ThingKey::Class3) ? 0 : absent::kMage));
  out_.things.push_back(thing);
}

[[gnu::always_inline]] inline bool TextmapReader::applyPlain(const PlainAssignment& plain) {
  if (plain.key.size() > 6) return true;
  const ThingKey key = thingKeyOf(textmap::foldedWord(plain.key.data(), plain.key.size()));
  if (key == ThingKey::None) return true;
  if (key >= ThingKey::Coop) {
    const std::size_t n = plain.value.size();
    return setFlag(key, n > 5 ? -1 : booleanOf(textmap::foldedWord(plain.value.data(), n)), plain.line);
  }
  int32_t number;
  if (isNumeric(key) && commonNumber(plain.value, key == ThingKey::X || key == ThingKey::Y, number)) {
    setNumber(key, number);
    return true;
  }
  return applyUncommon(plain, key);
}

bool TextmapReader::applyUncommon(const PlainAssignment& plain, ThingKey key) {
  value_.kind = TokenKind::Word;
  value_.line = plain.line;
  value_.length = plain.value.size();
  std::memcpy(value_.head, plain.value.data(), std::min(plain.value.size(), Token::kHead));
  if (isNumeric(key)) {
    value_.number.reset();
    value_.number.feed(plain.value.data(), plain.value.size());
  }
  return assignThingKey(key);
}

bool TextmapReader::closeBlock(bool isThing, uint32_t line) {
  if (!isThing) return true;
  if (!hasType_) return fail(line, "a thing without type");
  keepThing();
  return true;
}

// The assignments and the "}" of a block whose "{" is read.
bool TextmapReader::readBlock(bool isThing) {
  hasType_ = false;
  numbers_[0] = numbers_[1] = numbers_[2] = numbers_[3] = 0;
  flags_ = 0;
  constexpr const char* kEnds = "the lump ends inside a block";
  for (;;) {
    // Other blocks' plain assignments are syntax only.
    const bool plainRead =
        isThing ? tokens_.plainAssignments(
                      [this](const PlainAssignment& plain) __attribute__((always_inline)) { return applyPlain(plain); })
                : tokens_.plainAssignments([](const PlainAssignment&) { return true; });
    if (!plainRead) return false;
    uint32_t closeLine;
    if (tokens_.closeBrace(closeLine)) return closeBlock(isThing, closeLine);
    tokens_.next(key_);
    if (key_.kind == TokenKind::CloseBrace) return closeBlock(isThing, key_.line);
    if (key_.kind != TokenKind::Word || !key_.keyWord) return unexpected(key_, kEnds, "expected a key or }");
    const ThingKey key = isThing ? thingKeyOf(key_.shortText()) : ThingKey::None;
    tokens_.next(punct_);
    if (punct_.kind != TokenKind::Equals) {
      return unexpected(punct_, kEnds,
                        punct_.kind == TokenKind::OpenBrace ? "blocks do not nest" : "expected = after the key");
    }
    if (!readAssignment(key)) return false;
  }
}

void TextmapReader::readAll() {
  for (;;) {
    // Blocks first: a lump is nearly all blocks.
    std::string_view name;
    if (tokens_.blockOpening(name)) {
      if (!readBlock(equalsUpperCased(name, "THING"))) return;
      continue;
    }
    // A global assignment: syntax only; a namespace that is no string names no game.
    tokens_.plainAssignments([this](const PlainAssignment& plain) {
      if (equalsUpperCased(plain.key, "NAMESPACE")) out_.game = NamespaceGame::Any;
      return true;
    });
    if (tokens_.blockOpening(name)) {
      if (!readBlock(equalsUpperCased(name, "THING"))) return;
      continue;
    }
    tokens_.next(key_);
    if (key_.kind == TokenKind::End) return;
    if (key_.kind != TokenKind::Word || !key_.keyWord) {
      unexpected(key_, "", "expected a key or a block name");
      return;
    }
    const bool isThing = equalsUpperCased(key_.shortText(), "THING");
    const bool isNamespace = equalsUpperCased(key_.shortText(), "NAMESPACE");
    tokens_.next(punct_);
    if (punct_.kind == TokenKind::Equals) {
      if (!readAssignment(ThingKey::None)) return;
      if (isNamespace) out_.game = namespaceGame(value_);
    } else if (punct_.kind == TokenKind::OpenBrace) {
      if (!readBlock(isThing)) return;
    } else {
      unexpected(punct_, "the lump ends inside an assignment", "expected = or { after the name");
      return;
    }
  }
}

}  // namespace

TextmapThings readTextmap(ByteReader& wad, uint32_t size) {
  TextmapThings out;
  auto reader = std::make_unique<TextmapReader>(wad, size, out);
  reader->readAll();
  return out;
}

bool KeptThingSource::next(MapThing& thing) {
  if (next_ == things_.size()) return false;
  const KeptThing& kept = things_[next_++];
  thing.x = kept.x;
  thing.y = kept.y;
  thing.angle = kept.angle;
  thing.type = kept.type;
  thing.flags = kept.flags;
  thing.isFriend = kept.marks & KeptThing::kFriend;
  thing.absent = static_cast<uint8_t>(kept.marks & ~KeptThing::kFriend);
  return true;
}

}  // namespace veskar
