#pragma once
// What DECORATE's class bodies and ZScript's Default blocks share: flags
// and the properties that the values use, read into a class's statements.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "actors/Expression.h"
#include "actors/ModBuilder.h"
#include "text/TextScanner.h"

namespace veskar {

class ClassBody {
 public:
  ClassBody(TextScanner& text, ModBuilder& mod, const std::string& lump, const ConstantLookup& constants)
      : text_(text), mod_(mod), lump_(lump), constants_(constants) {}

  // After a "+" or "-": the flag's name (+FLAG, +PREFIX.FLAG).
  void flag(bool set, std::vector<ClassStatement>& statements);

  // Whether a property of this first name is one the values use: most are
  // not, and their values are passed over unread.
  static bool isUsed(const Token& first);
  // NAME or PREFIX.NAME after its first name, upper-cased; the parts only
  // passed over for a property not used (an empty name).
  std::string_view name(const Token& first, bool used);
  // A property's statement, from its name and its value tokens; a value
  // that is not what it should be sets nothing.
  void property(std::string_view name, std::span<const Token> values, uint32_t line,
                std::vector<ClassStatement>& statements);

 private:
  void dropItem(std::span<const Token> values, uint32_t line, std::vector<ClassStatement>& statements);
  // The value as an integer the engines store in 32 bits; the console
  // told of one out of range.
  std::optional<int32_t> int32Of(const Evaluated& value, uint32_t line);

  TextScanner& text_;
  ModBuilder& mod_;
  const std::string& lump_;
  const ConstantLookup& constants_;
  char name_[24] = {};  // the property's name, when it is one the values use
};

// A class's name in a value, upper-cased: a string, or a name as some mods
// write it.
std::optional<std::string> classNameIn(const Token& token);

}  // namespace veskar
