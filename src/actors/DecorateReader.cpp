// DECORATE: at the top level #include, actor definitions, const and enum,
// and the old-style decorations of the first ZDoom mods; every other word,
// and every other block, passed over.
#include <optional>
#include <vector>

#include "actors/ModReaders.h"
#include "actors/TextReader.h"
#include "io/Ascii.h"

namespace veskar {

namespace {

class DecorateReader : TextReader {
 public:
  DecorateReader(const OpenedText& opened, ModBuilder& mod, IncludeWalker& includes, int depth)
      : TextReader(opened, mod, includes),
        constants_([&mod](std::string_view upper) { return mod.constant(upper); }),
        body_(text, mod, lump, constants_),
        depth_(depth) {}

  void read() {
    for (Token token = text.next(); !token.isEnd(); token = text.next()) {
      takeFaults();
      if (token.is('#') && text.checkName("INCLUDE")) {
        include(token.line);
      } else if (token.isName("ACTOR")) {
        readActor();
      } else if (token.isName("CONST")) {
        readConstant(constants_, nullptr);
      } else if (token.isName("ENUM")) {
        readEnum(constants_, nullptr);
      } else if (token.is('{')) {
        skipBlock(token.line);
      } else if (token.kind == TokenKind::Name && !token.isName("DAMAGETYPE")) {
        readDecoration(token);
      }
    }
    takeFaults();
  }

 private:
  // The file the PATH names, read where the include stands.
  void include(uint32_t line) {
    const std::string path = includePath();
    if (path.empty()) return;
    std::optional<OpenedText> opened = includes.include(path, {lump, line}, depth_, nullptr);
    if (!opened) return;
    IncludeWalker::Reading reading(includes, opened->lump.identity);
    DecorateReader(*opened, mod, includes, depth_ + 1).read();
  }

  // NAME { ... }, or pickup, breakable or projectile NAME { ... }: a class of
  // that name derived from Actor, with no statement of its own; a DoomEdNum
  // at the top of its block gives its number, the rest is passed over.
  void readDecoration(const Token& word) {
    Token name = word;
    if ((word.isName("PICKUP") || word.isName("BREAKABLE") || word.isName("PROJECTILE")) &&
        text.peek().kind == TokenKind::Name && !isTopLevelWord(text.peek())) {
      name = text.next();
    }
    if (!text.peek().is('{')) return;
    const uint32_t openLine = text.next().line;
    ModClass defined = mod.header(name.text, lumpIndex, name.line, "ACTOR");
    if (text.checkName("DOOMEDNUM")) {
      Token number;
      if (text.check(TokenKind::Number, number)) {
        const std::optional<int64_t> value = integerLiteral(number).value;
        if (value && *value >= 1 && *value <= 32767) defined.editorNumber = static_cast<int32_t>(*value);
      }
    }
    skipBlock(openLine);
    mod.define(defined, {});
  }
  static bool isTopLevelWord(const Token& token) {
    return token.isName("ACTOR") || token.isName("CONST") || token.isName("ENUM") || token.isName("DAMAGETYPE");
  }

  // actor NAME [: PARENT] [replaces OTHER] [NUMBER] { BODY }
  void readActor() {
    const Token name = text.next();
    if (name.kind != TokenKind::Name) return;
    std::string_view parent = "ACTOR";
    if (text.check(':')) {
      const Token named = text.next();
      if (named.kind == TokenKind::Name) parent = named.text;
    }
    ModClass defined = mod.header(name.text, lumpIndex, name.line, parent);
    bool numbered = false;
    Token token = text.next();
    for (; !token.isEnd() && !token.is('{'); token = text.next()) {
      if (token.isName("REPLACES")) {
        const Token other = text.next();
        if (other.kind == TokenKind::Name) defined.upperReplaces = mod.pooledUpper(other.text);
      } else if (!numbered && (token.kind == TokenKind::Number || token.is('-'))) {
        numbered = true;
        const bool negative = token.is('-');
        if (negative) token = text.next();
        const std::optional<int64_t> number = integerLiteral(token).value;
        if (!negative && number && *number >= 1 && *number <= 32767) defined.editorNumber = static_cast<int32_t>(*number);
      }
    }
    if (!token.is('{')) return;
    statements_.clear();
    readBody(token.line);
    mod.define(defined, statements_);
  }

  void readBody(uint32_t openLine) {
    for (;;) {
      const Token token = text.next();
      if (token.isEnd()) return say(openLine, "a brace not closed");
      if (token.is('}')) return;
      if (token.is('+') || token.is('-')) {
        body_.flag(token.is('+'), statements_);
      } else if (token.isName("STATES")) {
        if (text.check('(')) skipParentheses();
        if (text.peek().is('{') && !skipBlock(text.next().line)) return;
      } else if (token.isName("CONST") || token.isName("ENUM") || token.isName("VAR")) {
        skipStatement();
      } else if (token.kind == TokenKind::Name) {
        property(token);
      } else if (token.is('{')) {
        if (!skipBlock(token.line)) return;
      }
    }
  }

  // A property: its values run to the end of its line (a line that ends
  // in "," goes on), a "}" ending them where it stands.
  void property(const Token& first) {
    const bool used = ClassBody::isUsed(first);
    if (!used && text.skipPlainLineRest()) return;  // most lines of a body: nothing on them to see
    const std::string_view name = body_.name(first, used);
    values_.clear();
    bool goesOn = false;  // the last value is a ","
    for (uint32_t line = first.line;;) {
      const Token& next = text.peek();
      if (next.isEnd() || next.is('}')) break;
      if (next.line != line && !goesOn) break;
      if (text.check(';')) break;
      line = next.line;
      goesOn = next.is(',');
      if (used) {
        values_.push_back(text.next());
      } else {
        text.next();
      }
    }
    if (used) body_.property(name, values_, first.line, statements_);
  }

  ConstantLookup constants_;
  ClassBody body_;
  int depth_;
  std::vector<Token> values_;               // a property's, each in turn
  std::vector<ClassStatement> statements_;  // a class body's, each in turn
};

}  // namespace

void readDecorate(const TextLump& lump, ModBuilder& mod, IncludeWalker& includes) {
  std::optional<OpenedText> opened = includes.readTop(lump);
  if (!opened) return;
  IncludeWalker::Reading reading(includes, lump.identity);
  DecorateReader(*opened, mod, includes, 0).read();
}

}  // namespace veskar
