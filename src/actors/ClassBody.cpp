/*
 * Turns the flags and properties of a class body into statements, appended in the order they are
 * read. For a property, the caller asks isUsed about its first word, lets name() read the dotted
 * rest, then hands the gathered value tokens to property(), which decides how to evaluate them.
 * Whatever does not fit adds no statement, and the console hears only of numbers with a fault or
 * outside 32 bits.
 */
#include "actors/ClassBody.h"

#include <limits>

#include "io/Ascii.h"
#include "text/Strings.h"

namespace veskar {

std::optional<std::string> classNameIn(const Token& token) {
  if (token.kind == TokenKind::String || token.kind == TokenKind::QuotedName) return upperCased(plainString(token.text));
  if (token.kind == TokenKind::Name) return upperCased(token.text);
  return std::nullopt;
}

// Each dot replaces the name read so far, so only the last part counts: +PREFIX.COUNTKILL acts as
// +COUNTKILL. Other flags are consumed and leave no statement.
void ClassBody::flag(bool set, std::vector<ClassStatement>& statements) {
  Token name = text_.next();
  while (text_.check('.')) name = text_.next();
  if (name.isName("COUNTKILL")) statements.emplace_back(set ? Statement::SetCountKill : Statement::ClearCountKill);
  if (name.isName("FRIENDLY")) statements.emplace_back(set ? Statement::SetFriendly : Statement::ClearFriendly);
}

// A property added to property() needs its first word here too, since DecorateReader passes over
// the values of the others.
bool ClassBody::isUsed(const Token& first) {
  if (first.kind != TokenKind::Name) return false;
  // By the first letter: most properties' names are none of these.
  switch (upperAscii(first.text[0])) {
    case 'H': return first.isName("HEALTH");
    case 'I': return first.isName("INVENTORY");
    case 'A': return first.isName("ARMOR");
    case 'W': return first.isName("WEAPON");
    case 'D': return first.isName("DROPITEM");
    case 'M': return first.isName("MONSTER");
    case 'C': return first.isName("CLEARFLAGS");
    case 'S': return first.isName("SKIP_SUPER");
    default: return false;
  }
}

// The view returned points into name_, so it holds only until the next used property is read. The
// dotted parts are consumed in either case, which leaves the scanner at the first value.
std::string_view ClassBody::name(const Token& first, bool used) {
  std::size_t size = 0;
  bool tooLong = false;  // longer than any property the values use: none of them
  auto add = [&](std::string_view part) {
    // size never exceeds the 24 bytes of name_, so the subtraction cannot wrap. One part that does
    // not fit refuses the later ones too, or a short one could complete a false name.
    if (tooLong || part.size() > sizeof name_ - size) {
      tooLong = true;
      return;
    }
    for (char c : part) name_[size++] = upperAscii(c);
  };
  if (used) add(first.text);
  while (text_.check('.')) {
    const Token part = text_.next();
    if (!used) continue;
    add(".");
    add(part.text);
  }
  return used && !tooLong ? std::string_view(name_, size) : std::string_view();
}

std::optional<int32_t> ClassBody::int32Of(const Evaluated& value, uint32_t line) {
  const char* fault = value.fault;
  // Expression computes in 64 bits, so 2147483648 arrives here without a fault and is given one.
  if (!fault && value.value &&
      (*value.value < std::numeric_limits<int32_t>::min() || *value.value > std::numeric_limits<int32_t>::max())) {
    fault = kOutOfRange;
  }
  if (fault) {
    mod_.log().say({lump_, line}, fault);
    return std::nullopt;
  }
  if (!value.value) return std::nullopt;
  return static_cast<int32_t>(*value.value);
}

void ClassBody::property(std::string_view name, std::span<const Token> values, uint32_t line,
                         std::vector<ClassStatement>& statements) {
  // Views, which are compared by their sizes first: most properties are none of these.
  static constexpr std::pair<std::string_view, Statement> kNumbers[] = {
      {"HEALTH", Statement::Health},
      {"INVENTORY.AMOUNT", Statement::Amount},
      {"ARMOR.SAVEAMOUNT", Statement::SaveAmount},
      {"WEAPON.AMMOGIVE", Statement::AmmoGive1},
      {"WEAPON.AMMOGIVE1", Statement::AmmoGive1},
      {"WEAPON.AMMOGIVE2", Statement::AmmoGive2},
  };
  for (const auto& [property, what] : kNumbers) {
    if (name != property) continue;
    // whole() gives no value when tokens are left over, so HEALTH 100 200 sets nothing.
    if (std::optional<int32_t> v = int32Of(Expression(values, constants_).whole(), line)) {
      statements.emplace_back(what, *v);
    }
    return;
  }
  if (name == "WEAPON.AMMOTYPE" || name == "WEAPON.AMMOTYPE1" || name == "WEAPON.AMMOTYPE2") {
    if (values.size() != 1) return;
    if (std::optional<std::string> type = classNameIn(values[0])) {
      statements.emplace_back(name == "WEAPON.AMMOTYPE2" ? Statement::AmmoType2 : Statement::AmmoType1, 0, 1,
                              mod_.pooled(*type));
    }
    return;
  }
  if (name == "DROPITEM") return dropItem(values, line, statements);
  if (values.empty()) {
    if (name == "MONSTER") statements.emplace_back(Statement::Monster);
    if (name == "CLEARFLAGS") statements.emplace_back(Statement::ClearFlags);
    if (name == "SKIP_SUPER") statements.emplace_back(Statement::SkipSuper);
  }
}

// DropItem "CLASS" [PROBABILITY [AMOUNT]], commas optional.
void ClassBody::dropItem(std::span<const Token> values, uint32_t line, std::vector<ClassStatement>& statements) {
  if (values.empty()) return;
  const std::optional<std::string> item = classNameIn(values[0]);
  if (!item) return;
  ClassStatement drop(Statement::DropItem, 255, 1, mod_.pooled(*item));
  std::size_t at = 1;
  Expression numbers(values, constants_);
  // For "X", 128, 2 the index skips the comma at 1, reads 128 at 2, skips the comma at 3 and reads
  // 2 at 4, ending at 5. A number left out keeps its default, 255 or 1.
  for (int32_t* field : {&drop.value, &drop.weight}) {
    if (at < values.size() && values[at].is(',')) ++at;
    if (at >= values.size()) break;
    const std::optional<int32_t> v = int32Of(numbers.from(at), line);
    if (!v) return;
    *field = *v;
    drop.weightGiven = field == &drop.weight;
  }
  // Tokens left after the second number discard the whole drop.
  if (at == values.size()) statements.push_back(drop);
}

}  // namespace veskar
