/*
 * Walks one text's tokens for what both languages share: stretches passed over, include paths and
 * integer constants. Constants and enum entries take one road: their value tokens are gathered,
 * worked out by Expression with the caller's lookup, and stored by define under an upper-cased
 * name. Each method starts where the scanner stands, so the caller must already have taken the
 * opening token or keyword.
 */
#include "actors/TextReader.h"

#include <limits>

#include "io/Ascii.h"
#include "text/Strings.h"

namespace veskar {

// The caller's "(" counts as depth 1; the rest of "(a(b)c)" takes it through 2, 1 and 0.
void TextReader::skipParentheses() {
  for (int depth = 1; depth > 0;) {
    const Token token = text.next();
    if (token.isEnd()) return;
    if (token.is('(')) ++depth;
    if (token.is(')')) --depth;
  }
}

void TextReader::skipStatement() {
  for (;;) {
    const Token token = text.next();
    if (token.isEnd() || token.is(';')) return;
    // Passing the block over whole keeps a ";" inside it from ending the statement.
    if (token.is('{') && !skipBlock(token.line)) return;
  }
}

std::string TextReader::includePath() {
  Token path;
  if (text.check(TokenKind::String, path)) return plainString(path.text);
  // As the engines take a PATH without quotes: up to a blank, a line end,
  // a comment, '"', ';' or a brace.
  return std::string(text.word("\";{}").text);
}

void TextReader::define(std::string name, const Evaluated& value, uint32_t line,
                        std::unordered_map<std::string, int64_t>* scope) {
  if (value.fault) return say(line, value.fault);
  if (!value.value) return;
  if (scope) {
    (*scope)[std::move(name)] = *value.value;
  } else {
    mod.setConstant(std::move(name), *value.value);
  }
}

void TextReader::readConstant(const ConstantLookup& constants, std::unordered_map<std::string, int64_t>* scope) {
  std::vector<Token> value;
  std::string name;
  uint32_t line = 0;
  for (Token token = text.next(); !token.isEnd() && !token.is(';'); token = text.next()) {
    // Only a name directly before "=" counts, so "const int A = 5;" passes over "int" and defines
    // A.
    if (name.empty() && token.kind == TokenKind::Name && text.check('=')) {
      name = upperCased(token.text);
      line = token.line;
    } else if (!name.empty()) {
      value.push_back(token);
    }
  }
  if (!name.empty()) define(std::move(name), Expression(value, constants).whole(), line, scope);
}

void TextReader::readEnum(const ConstantLookup& constants, std::unordered_map<std::string, int64_t>* scope) {
  while (!text.peek().isEnd() && !text.peek().is('{') && !text.peek().is(';')) text.next();
  const Token open = text.next();
  if (!open.is('{')) return;
  int64_t next = 0;
  for (;;) {
    const Token token = text.next();
    if (token.isEnd()) return say(open.line, "a brace not closed");
    if (token.is('}')) break;
    if (token.kind != TokenKind::Name) continue;
    std::string name = upperCased(token.text);
    if (text.check('=')) {
      std::vector<Token> value;
      while (!text.peek().isEnd() && !text.peek().is(',') && !text.peek().is('}')) value.push_back(text.next());
      const Evaluated v = Expression(value, constants).whole();
      if (v.fault) say(token.line, v.fault);
      if (v.value) next = *v.value;
    }
    // Without a usable value the running number stands: {A, B = 5, C} gives 0, 5 and 6.
    define(std::move(name), {next, nullptr}, token.line, scope);
    // Adding one to the largest int64_t would be undefined, so the number stays there.
    if (next < std::numeric_limits<int64_t>::max()) ++next;
  }
  text.check(';');
}

}  // namespace veskar
