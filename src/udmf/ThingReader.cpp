#include "udmf/ThingReader.h"

#include <memory>
#include <string_view>

#include "io/Ascii.h"

namespace veskar {

namespace {

enum class ThingKey { None, Type, X, Y, Angle, Skill1, Skill2, Skill3, Skill4, Single, Ambush };

// The key of the thing table that a word names, whatever its case.
ThingKey thingKeyOf(const Token& key) {
  const std::string_view name = key.shortText();
  switch (key.length) {
    case 1:
      if (equalsUpperCased(name, "X")) return ThingKey::X;
      if (equalsUpperCased(name, "Y")) return ThingKey::Y;
      return ThingKey::None;
    case 4:
      return equalsUpperCased(name, "TYPE") ? ThingKey::Type : ThingKey::None;
    case 5:
      return equalsUpperCased(name, "ANGLE") ? ThingKey::Angle : ThingKey::None;
    case 6:
      if (equalsUpperCased(name.substr(0, 5), "SKILL") && name[5] >= '1' && name[5] <= '4') {
        return static_cast<ThingKey>(static_cast<int>(ThingKey::Skill1) + (name[5] - '1'));
      }
      if (equalsUpperCased(name, "SINGLE")) return ThingKey::Single;
      if (equalsUpperCased(name, "AMBUSH")) return ThingKey::Ambush;
      return ThingKey::None;
    default:
      return ThingKey::None;
  }
}

// 1 for true, 0 for false, -1 for anything else.
int booleanOf(const Token& value) {
  if (value.kind != TokenKind::Word) return -1;
  if (equalsUpperCased(value.shortText(), "TRUE")) return 1;
  if (equalsUpperCased(value.shortText(), "FALSE")) return 0;
  return -1;
}

}  // namespace

bool ThingReader::fail(uint32_t line, const char* reason) {
  if (!error_) error_ = TextmapError{line, reason};
  return false;
}

bool ThingReader::unexpected(const Token& token, const char* atEnd, const char* otherwise) {
  if (token.kind == TokenKind::Error) return fail(token.line, token.error);
  if (token.kind == TokenKind::End) return fail(tokens_.lastLine(), atEnd);
  return fail(token.line, otherwise);
}

bool ThingReader::assignThingKey() {
  const ThingKey which = thingKeyOf(key_);
  if (which == ThingKey::None) return true;
  if (which >= ThingKey::Skill1) {
    const int b = booleanOf(value_);
    if (b < 0) return fail(value_.line, "a flag must be true or false");
    const bool set = b == 1;
    switch (which) {
      case ThingKey::Single: single_ = set; break;
      case ThingKey::Ambush: ambush_ = set; break;
      default: skill_[static_cast<int>(which) - static_cast<int>(ThingKey::Skill1)] = set; break;
    }
    return true;
  }
  const WordClass cls = value_.kind == TokenKind::Word ? value_.number().wordClass() : WordClass::Keyword;
  const bool coordinate = which == ThingKey::X || which == ThingKey::Y;
  if (cls != WordClass::Integer && !(coordinate && cls == WordClass::Float)) {
    return fail(value_.line, coordinate ? "x and y must be numbers" : "type and angle must be integers");
  }
  int32_t number = 0;
  if (!value_.number().value(number)) return fail(value_.line, "a number outside the signed 32-bit range");
  switch (which) {
    case ThingKey::Type: type_ = number, hasType_ = true; break;
    case ThingKey::X: x_ = number; break;
    case ThingKey::Y: y_ = number; break;
    default: angle_ = number; break;
  }
  return true;
}

// The value and the ";" of an assignment whose key and "=" are read.
bool ThingReader::readAssignment(bool inThing) {
  constexpr const char* kEnds = "the lump ends inside an assignment";
  tokens_.next(value_);
  if (value_.kind != TokenKind::Word && value_.kind != TokenKind::String) {
    return unexpected(value_, kEnds, "expected a value after =");
  }
  if (inThing && !assignThingKey()) return false;
  tokens_.next(punct_);
  return punct_.kind == TokenKind::Semicolon || unexpected(punct_, kEnds, "expected ; after the value");
}

void ThingReader::finishThing(MapThing& thing) const {
  thing.x = x_;
  thing.y = y_;
  thing.angle = angle_;
  thing.type = static_cast<int16_t>(static_cast<uint16_t>(type_ & 0xFFFF));  // the low 16 bits
  thing.flags = static_cast<int16_t>((skill_[0] || skill_[1] ? 0x01 : 0) | (skill_[2] ? 0x02 : 0) |
                                     (skill_[3] ? 0x04 : 0) | (ambush_ ? 0x08 : 0) |
                                     (single_ ? 0 : kFlagMultiplayerOnly));
}

// The assignments and the "}" of a block whose "{" is read.
bool ThingReader::readBlock(bool isThing, MapThing& thing) {
  hasType_ = false;
  x_ = y_ = angle_ = type_ = 0;
  skill_[0] = skill_[1] = skill_[2] = skill_[3] = false;
  single_ = ambush_ = false;
  constexpr const char* kEnds = "the lump ends inside a block";
  for (;;) {
    tokens_.next(key_);
    if (key_.kind == TokenKind::CloseBrace) {
      if (!isThing) return true;
      if (!hasType_) return fail(key_.line, "a thing without type");
      finishThing(thing);
      return true;
    }
    if (key_.kind != TokenKind::Word || !key_.identifier) return unexpected(key_, kEnds, "expected a key or }");
    tokens_.next(punct_);
    if (punct_.kind != TokenKind::Equals) {
      return unexpected(punct_, kEnds,
                        punct_.kind == TokenKind::OpenBrace ? "blocks do not nest" : "expected = after the key");
    }
    if (!readAssignment(isThing)) return false;
  }
}

bool ThingReader::next(MapThing& thing) {
  if (error_) return false;
  for (;;) {
    tokens_.next(key_);
    if (key_.kind == TokenKind::End) return false;
    if (key_.kind != TokenKind::Word || !key_.identifier) {
      return unexpected(key_, "", "expected a key or a block name");
    }
    const bool isThing = equalsUpperCased(key_.shortText(), "THING");
    tokens_.next(punct_);
    if (punct_.kind == TokenKind::Equals) {
      if (!readAssignment(false)) return false;
      continue;
    }
    if (punct_.kind == TokenKind::OpenBrace) {
      if (!readBlock(isThing, thing)) return false;
      if (isThing) return true;
      continue;
    }
    return unexpected(punct_, "the lump ends inside an assignment", "expected = or { after the name");
  }
}

std::optional<TextmapError> checkTextmap(ByteReader& wad, uint32_t size) {
  auto reader = std::make_unique<ThingReader>(wad, size);
  MapThing thing;
  while (reader->next(thing)) {
  }
  return reader->error();
}

}  // namespace veskar
