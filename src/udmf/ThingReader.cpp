#include "udmf/ThingReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "io/Ascii.h"
#include "things/Flags.h"
#include "udmf/Tokenizer.h"

namespace veskar {

namespace {

// The games' keys come first: their values are not checked for their kind
// (anything but true is not true), as they were once keys of no meaning here.
enum class ThingKey { None, Type, X, Y, Angle, Coop, Dm, Class1, Class2, Class3, Skill1, Skill2, Skill3, Skill4,
                      Single, Ambush, Friend };

// The key of the thing table that a word names, whatever its case; told
// apart by length and first letter before the whole name is compared.
ThingKey thingKeyOf(std::string_view name) {
  if (name.empty()) return ThingKey::None;
  const char first = upperAscii(name[0]);
  switch (name.size()) {
    case 1:
      return first == 'X' ? ThingKey::X : first == 'Y' ? ThingKey::Y : ThingKey::None;
    case 2:
      return first == 'D' && equalsUpperCased(name, "DM") ? ThingKey::Dm : ThingKey::None;
    case 4:
      if (first == 'C') return equalsUpperCased(name, "COOP") ? ThingKey::Coop : ThingKey::None;
      return first == 'T' && equalsUpperCased(name, "TYPE") ? ThingKey::Type : ThingKey::None;
    case 5:
      return first == 'A' && equalsUpperCased(name, "ANGLE") ? ThingKey::Angle : ThingKey::None;
    case 6:
      switch (first) {
        case 'S':
          if (equalsUpperCased(name.substr(0, 5), "SKILL") && name[5] >= '1' && name[5] <= '4') {
            return static_cast<ThingKey>(static_cast<int>(ThingKey::Skill1) + (name[5] - '1'));
          }
          return equalsUpperCased(name, "SINGLE") ? ThingKey::Single : ThingKey::None;
        case 'A': return equalsUpperCased(name, "AMBUSH") ? ThingKey::Ambush : ThingKey::None;
        case 'C':
          if (equalsUpperCased(name.substr(0, 5), "CLASS") && name[5] >= '1' && name[5] <= '3') {
            return static_cast<ThingKey>(static_cast<int>(ThingKey::Class1) + (name[5] - '1'));
          }
          return ThingKey::None;
        case 'F': return equalsUpperCased(name, "FRIEND") ? ThingKey::Friend : ThingKey::None;
        default: return ThingKey::None;
      }
    default:
      return ThingKey::None;
  }
}

bool isNumeric(ThingKey key) {
  return key == ThingKey::Type || key == ThingKey::X || key == ThingKey::Y || key == ThingKey::Angle;
}

// 1 for true, 0 for false, -1 for anything else.
int booleanOf(const Token& value) {
  if (value.kind != TokenKind::Word) return -1;
  if (equalsUpperCased(value.shortText(), "TRUE")) return 1;
  if (equalsUpperCased(value.shortText(), "FALSE")) return 0;
  return -1;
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
  // A plain assignment read whole by the tokenizer.
  bool applyPlain(const PlainAssignment& plain, bool isThing);
  bool readBlock(bool isThing);
  bool assignThingKey(ThingKey which);
  void setNumber(ThingKey which, int32_t number);
  void keepThing();

  Tokenizer tokens_;
  TextmapThings& out_;
  Token key_;  // a key or block name
  Token value_;
  Token punct_;  // what follows the key or the value

  // The thing block being read.
  bool hasType_ = false;
  int32_t x_ = 0, y_ = 0, angle_ = 0, type_ = 0;
  bool skill_[4] = {};
  bool single_ = false, ambush_ = false, friend_ = false;
  bool coop_ = false, dm_ = false, class_[3] = {};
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

bool TextmapReader::assignThingKey(ThingKey which) {
  if (which >= ThingKey::Coop && which <= ThingKey::Class3) {
    const bool set = booleanOf(value_) == 1;
    if (which == ThingKey::Coop) coop_ = set;
    else if (which == ThingKey::Dm) dm_ = set;
    else class_[static_cast<int>(which) - static_cast<int>(ThingKey::Class1)] = set;
    return true;
  }
  if (which >= ThingKey::Skill1) {
    const int b = booleanOf(value_);
    if (b < 0) return fail(value_.line, "a flag must be true or false");
    const bool set = b == 1;
    switch (which) {
      case ThingKey::Single: single_ = set; break;
      case ThingKey::Ambush: ambush_ = set; break;
      case ThingKey::Friend: friend_ = set; break;
      default: skill_[static_cast<int>(which) - static_cast<int>(ThingKey::Skill1)] = set; break;
    }
    return true;
  }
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
  switch (which) {
    case ThingKey::Type: type_ = number, hasType_ = true; break;
    case ThingKey::X: x_ = number; break;
    case ThingKey::Y: y_ = number; break;
    default: angle_ = number; break;
  }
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
  thing.x = x_;
  thing.y = y_;
  thing.angle = angle_;
  thing.type = static_cast<int16_t>(static_cast<uint16_t>(type_ & 0xFFFF));  // the low 16 bits
  thing.flags = static_cast<uint8_t>((skill_[0] || skill_[1] ? 0x01 : 0) | (skill_[2] ? 0x02 : 0) |
                                     (skill_[3] ? 0x04 : 0) | (ambush_ ? 0x08 : 0) |
                                     (single_ ? 0 : kFlagMultiplayerOnly));
  thing.marks = static_cast<uint8_t>((friend_ ? KeptThing::kFriend : 0) | (coop_ ? 0 : absent::kCooperative) |
                                     (dm_ ? 0 : absent::kDeathmatch) | (class_[0] ? 0 : absent::kFighter) |
                                     (class_[1] ? 0 : absent::kCleric) | (class_[2] ? 0 : absent::kMage));
  out_.things.push_back(thing);
}

bool TextmapReader::applyPlain(const PlainAssignment& plain, bool isThing) {
  const ThingKey key = isThing ? thingKeyOf(plain.key) : ThingKey::None;
  if (key == ThingKey::None) return true;
  int32_t number;
  if (isNumeric(key) && commonNumber(plain.value, key == ThingKey::X || key == ThingKey::Y, number)) {
    setNumber(key, number);
    return true;
  }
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

// The assignments and the "}" of a block whose "{" is read.
bool TextmapReader::readBlock(bool isThing) {
  hasType_ = false;
  x_ = y_ = angle_ = type_ = 0;
  skill_[0] = skill_[1] = skill_[2] = skill_[3] = false;
  single_ = ambush_ = friend_ = false;
  coop_ = dm_ = class_[0] = class_[1] = class_[2] = false;
  constexpr const char* kEnds = "the lump ends inside a block";
  PlainAssignment plain;
  for (;;) {
    if (tokens_.plainAssignment(plain)) {
      if (!applyPlain(plain, isThing)) return false;
      continue;
    }
    tokens_.next(key_);
    if (key_.kind == TokenKind::CloseBrace) {
      if (!isThing) return true;
      if (!hasType_) return fail(key_.line, "a thing without type");
      keepThing();
      return true;
    }
    if (key_.kind != TokenKind::Word || !key_.identifier) return unexpected(key_, kEnds, "expected a key or }");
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
  PlainAssignment plain;
  for (;;) {
    if (tokens_.plainAssignment(plain)) {
      // A global assignment: syntax only; a namespace that is no string names no game.
      if (equalsUpperCased(plain.key, "NAMESPACE")) out_.game = NamespaceGame::Any;
      continue;
    }
    tokens_.next(key_);
    if (key_.kind == TokenKind::End) return;
    if (key_.kind != TokenKind::Word || !key_.identifier) {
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
