#pragma once
// The integer values of a mod's properties and constants: literals,
// constants, unary + - ~, * / + - << >> & ^ | with their precedence in C,
// and parentheses, computed in 64-bit signed integers. A value that leaves
// that range at any step, or one nested more than 256 deep, has a fault the
// console tells; anything else that is no integer (a float, a string, a
// name that is no constant, a division by zero) is simply no value.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "text/TextScanner.h"

namespace veskar {

// The value of a constant's name, upper-cased; none for no constant.
using ConstantLookup = std::function<std::optional<int64_t>(std::string_view upperName)>;

struct Evaluated {
  std::optional<int64_t> value;
  const char* fault = nullptr;  // why the console speaks of it; null when it need not
};

// A number token's value: an integer of at most 64 bits; none for a float,
// a fault for more than 64 bits.
Evaluated integerLiteral(const Token& token);

class Expression {
 public:
  Expression(std::span<const Token> tokens, const ConstantLookup& constants) : tokens_(tokens), constants_(constants) {}

  // The whole token list as one expression.
  Evaluated whole();
  // One expression from `at`, which it leaves after it.
  Evaluated from(std::size_t& at);

 private:
  using Value = std::optional<int64_t>;
  bool isPunct(char c) const { return at_ < tokens_.size() && tokens_[at_].is(c); }
  bool isShift(char c) const { return isPunct(c) && at_ + 1 < tokens_.size() && tokens_[at_ + 1].is(c); }
  Value bitOr();
  Value bitXor();
  Value bitAnd();
  Value shift();
  Value sum();
  Value product();
  Value unary();
  Value failed(const char* fault) {
    if (!fault_) fault_ = fault;
    return std::nullopt;
  }

  std::span<const Token> tokens_;
  const ConstantLookup& constants_;
  std::size_t at_ = 0;
  int depth_ = 0;
  const char* fault_ = nullptr;
};

constexpr const char* kOutOfRange = "a value out of range";

}  // namespace veskar
