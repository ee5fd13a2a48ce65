/*
 * Evaluates integer expressions by recursive descent, with one method for each level of
 * precedence. bitOr binds loosest; each level calls the next tighter one for its operands, down to
 * unary, which goes back to bitOr inside parentheses. All levels share the cursor at_ and the
 * first fault met. An empty value stops every level above it, and whole() or from() then tells a
 * fault from a plain lack of value.
 */
#include "actors/Expression.h"

#include <limits>

#include "io/Ascii.h"

namespace veskar {

namespace {

// Parentheses and unary signs nest no deeper: each is a step of the
// recursion, which must not run out of stack.
constexpr int kMaxDepth = 256;
constexpr const char* kTooDeep = "a value nested too deep";

}  // namespace

// Only 0x changes the base, so a leading zero does not mean octal. The result is never negative: a
// minus sign is a token of its own, applied by unary.
Evaluated integerLiteral(const Token& token) {
  if (token.kind != TokenKind::Number || token.isFloat) return {};
  std::string_view digits = token.text;
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  if (digits.empty()) return {};
  int64_t value = 0;
  for (char c : digits) {
    const int digit = digitValue(static_cast<unsigned char>(c), base);
    if (digit < 0) return {};
    // Checked at each digit, so 9223372036854775807 is accepted and 9223372036854775808 has a
    // fault, even behind a minus sign.
    if (__builtin_mul_overflow(value, base, &value) || __builtin_add_overflow(value, digit, &value)) {
      return {std::nullopt, kOutOfRange};
    }
  }
  return {value, nullptr};
}

Evaluated Expression::whole() {
  if (tokens_.size() == 1 && tokens_[0].kind == TokenKind::Number) return integerLiteral(tokens_[0]);  // most values
  at_ = 0;
  Value value = bitOr();
  if (fault_) return {std::nullopt, fault_};
  // Leftover tokens, as in 1 2, mean that the list is not one expression: no value, but no fault
  // either.
  if (at_ != tokens_.size()) return {};
  return {value, nullptr};
}

// The cursor is written back on failure too. A fault stays in the object, so later calls on it
// return that fault again.
Evaluated Expression::from(std::size_t& at) {
  at_ = at;
  Value value = bitOr();
  at = at_;
  if (fault_) return {std::nullopt, fault_};
  return {value, nullptr};
}

Expression::Value Expression::bitOr() {
  Value value = bitXor();
  while (value && isPunct('|')) {
    ++at_;
    const Value right = bitXor();
    if (!right) return right;
    value = *value | *right;
  }
  return value;
}

Expression::Value Expression::bitXor() {
  Value value = bitAnd();
  while (value && isPunct('^')) {
    ++at_;
    const Value right = bitAnd();
    if (!right) return right;
    value = *value ^ *right;
  }
  return value;
}

Expression::Value Expression::bitAnd() {
  Value value = shift();
  while (value && isPunct('&')) {
    ++at_;
    const Value right = shift();
    if (!right) return right;
    value = *value & *right;
  }
  return value;
}

Expression::Value Expression::shift() {
  Value value = sum();
  // A shift operator is two punctuation tokens in a row, hence the step of 2.
  while (value && (isShift('<') || isShift('>'))) {
    const bool left = tokens_[at_].is('<');
    at_ += 2;
    const Value right = sum();
    if (!right) return right;
    // Shifting a 64-bit value by a negative count or by more than 63 is undefined in C++.
    if (*right < 0 || *right > 63) return failed(kOutOfRange);
    if (left) {
      // Out of range when a bit of the value, or its sign, would be shifted out.
      const int64_t shifted = static_cast<int64_t>(static_cast<uint64_t>(*value) << *right);
      // Shifting back must restore the value: 1 << 63 comes back as -1 and is refused, while -1 <<
      // 63 comes back as -1 and stands.
      if ((shifted >> *right) != *value) return failed(kOutOfRange);
      value = shifted;
    } else {
      value = *value >> *right;
    }
  }
  return value;
}

Expression::Value Expression::sum() {
  Value value = product();
  // Looping here, rather than recursing on the right, groups from the left: 10 - 4 - 3 is 6 - 3,
  // so 3.
  while (value && (isPunct('+') || isPunct('-'))) {
    const bool plus = tokens_[at_++].is('+');
    const Value right = product();
    if (!right) return right;
    int64_t result;
    if (plus ? __builtin_add_overflow(*value, *right, &result) : __builtin_sub_overflow(*value, *right, &result)) {
      return failed(kOutOfRange);
    }
    value = result;
  }
  return value;
}

Expression::Value Expression::product() {
  Value value = unary();
  while (value && (isPunct('*') || isPunct('/'))) {
    const bool times = tokens_[at_++].is('*');
    const Value right = unary();
    if (!right) return right;
    int64_t result;
    if (times) {
      if (__builtin_mul_overflow(*value, *right, &result)) return failed(kOutOfRange);
    } else {
      if (*right == 0) return std::nullopt;
      // The one quotient that does not fit in 64 bits; dividing would be undefined.
      if (*value == std::numeric_limits<int64_t>::min() && *right == -1) return failed(kOutOfRange);
      result = *value / *right;
    }
    value = result;
  }
  return value;
}

Expression::Value Expression::unary() {
  if (at_ >= tokens_.size()) return std::nullopt;
  const Token& token = tokens_[at_++];
  if (token.is('+') || token.is('-') || token.is('~') || token.is('(')) {
    // Returning without lowering depth_ does no harm, because the fault already decides the
    // result.
    if (++depth_ > kMaxDepth) return failed(kTooDeep);
    Value value;
    if (token.is('(')) {
      value = bitOr();
      // A missing closing parenthesis gives no value, without a fault.
      if (value && !isPunct(')')) value = std::nullopt;
      if (value) ++at_;
    } else {
      value = unary();
      if (value && token.is('-')) {
        // The lowest value has no positive counterpart; ~9223372036854775807 produces it, and
        // negating that is a fault.
        if (*value == std::numeric_limits<int64_t>::min()) return failed(kOutOfRange);
        value = -*value;
      }
      if (value && token.is('~')) value = ~*value;
    }
    // Lowered again on the way out, so depth_ measures nesting and not the number of signs and
    // parentheses in a long expression.
    --depth_;
    return value;
  }
  if (token.kind == TokenKind::Number) {
    const Evaluated literal = integerLiteral(token);
    if (literal.fault) return failed(literal.fault);
    return literal.value;
  }
  if (token.kind == TokenKind::Name && constants_) return constants_(upperCased(token.text));
  return std::nullopt;
}

}  // namespace veskar
