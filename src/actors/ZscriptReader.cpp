// ZScript: at the top level #include, version, class, extend class and
// mixin class definitions, const and enum; of a class body its Default
// blocks, its constants and the mixins it names.
#include <optional>
#include <unordered_set>
#include <vector>

#include "actors/ModReaders.h"
#include "actors/TextReader.h"
#include "io/Ascii.h"

namespace veskar {

namespace {

// An include found in a file, read after the files before it.
struct QueuedInclude {
  std::string path;
  TextPlace place;
  int depth;  // its includer's
};

class ZscriptReader : TextReader {
 public:
  ZscriptReader(const OpenedText& opened, ModBuilder& mod, IncludeWalker& includes, int depth,
                std::vector<QueuedInclude>& queue)
      : TextReader(opened, mod, includes),
        constants_([&mod](std::string_view upper) { return mod.constant(upper); }),
        body_(text, mod, lump, constants_),
        depth_(depth),
        queue_(queue) {}

  void read() {
    for (Token token = text.next(); !token.isEnd(); token = text.next()) {
      takeFaults();
      if (token.is('#') && text.checkName("INCLUDE")) {
        std::string path = includePath();
        if (path.empty()) continue;
        if (path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0) path = pathFrom(lump, path);
        queue_.push_back({std::move(path), {lump, token.line}, depth_});
      } else if (token.isName("VERSION")) {
        Token version;
        text.check(TokenKind::String, version);
      } else if (token.isName("CLASS")) {
        readClass(false);
      } else if (token.isName("EXTEND")) {
        if (text.checkName("CLASS")) {
          readClass(true);
        } else {
          skipDefinition();
        }
      } else if (token.isName("CONST")) {
        readConstant(constants_, nullptr);
      } else if (token.isName("ENUM")) {
        readEnum(constants_, nullptr);
      } else if (token.isName("MIXIN") && text.checkName("CLASS")) {
        readMixin();
      } else if (token.isName("STRUCT") || token.isName("MIXIN")) {
        skipDefinition();
      } else if (token.is('{')) {
        skipBlock(token.line);
      }
    }
    takeFaults();
  }

 private:
  // struct, enum, mixin class...: up to its block's end (and a ";" after
  // it), or up to a ";".
  void skipDefinition() {
    for (;;) {
      const Token token = text.next();
      if (token.isEnd() || token.is(';')) return;
      if (token.is('{')) {
        if (skipBlock(token.line)) text.check(';');
        return;
      }
    }
  }

  // class NAME [: PARENT] [QUALIFIERS] { BODY }, or ... ; with the rest of
  // the file as its BODY; extend class NAME { BODY }.
  void readClass(bool extension) {
    const Token name = text.next();
    if (name.kind != TokenKind::Name) return;
    std::string_view parent = "OBJECT", replaced;  // views of the text, which outlives the reading
    if (!extension && text.check(':')) {
      const Token named = text.next();
      if (named.kind == TokenKind::Name) parent = named.text;
    }
    Token token = text.next();
    for (; !token.isEnd() && !token.is('{') && !token.is(';'); token = text.next()) {
      if (token.isName("REPLACES")) {
        const Token other = text.next();
        if (other.kind == TokenKind::Name) replaced = other.text;
      } else if (token.is('(')) {
        skipParentheses();
      }
    }
    if (token.isEnd()) return;
    ModBuilder::ZscriptScope& scope = mod.zscriptScope(name.text);
    if (!extension) scope.upperParent = upperCased(parent);
    std::vector<ClassStatement> statements = readBody(token.is('{') ? std::optional<uint32_t>(token.line) : std::nullopt,
                                                      upperCased(name.text), scope);
    if (extension) return mod.extend(name.text, std::move(statements));
    ModClass defined = mod.header(name.text, lumpIndex, name.line, parent);
    if (!replaced.empty()) defined.upperReplaces = mod.pooledUpper(replaced);
    mod.define(defined, statements);
  }

  // mixin class NAME { BODY }: no class, but a body a class may name.
  void readMixin() {
    const Token name = text.next();
    if (name.kind != TokenKind::Name || !text.peek().is('{')) return skipDefinition();
    const std::string scopeName = "mixin " + upperCased(name.text);  // a scope no class's name can be
    ModBuilder::ZscriptScope& scope = mod.zscriptScope(scopeName);
    mod.defineMixin(name.text, readBody(text.next().line, scopeName, scope));
  }

  // A Default block's step: a flag's statement made, or a property kept to
  // be valued once the body's constants are all read.
  struct Step {
    std::vector<ClassStatement> made;  // a flag's, a mixin's
    std::string name;                  // a property's, upper-cased; its tokens within the text
    std::vector<Token> values;
    uint32_t line = 0;
  };

  // The members of a body, of which its Default blocks, its constants and
  // its mixin statements are read; `openLine` none: the body is the rest of
  // the file. Its statements, valued with the constants its class sees.
  std::vector<ClassStatement> readBody(std::optional<uint32_t> openLine, const std::string& upperClass,
                                       ModBuilder::ZscriptScope& scope) {
    std::vector<Step> steps;
    const ConstantLookup seen = [&](std::string_view upper) { return mod.constantFor(upperClass, upper); };
    readMembers(openLine, steps, seen, scope);
    ClassBody body(text, mod, lump, seen);
    std::vector<ClassStatement> statements;
    for (Step& step : steps) {
      statements.insert(statements.end(), step.made.begin(), step.made.end());
      if (!step.name.empty()) body.property(step.name, step.values, step.line, statements);
    }
    return statements;
  }

  void readMembers(std::optional<uint32_t> openLine, std::vector<Step>& steps, const ConstantLookup& seen,
                   ModBuilder::ZscriptScope& scope) {
    for (;;) {
      Token token = text.next();
      if (token.isEnd()) {
        if (openLine) say(*openLine, "a brace not closed");
        return;
      }
      if (token.is('}') && openLine) return;
      if (token.is(';')) continue;
      if (token.isName("DEFAULT") && text.peek().is('{')) {
        if (!readDefault(text.next().line, steps)) return;
        continue;
      }
      if (token.isName("CONST")) {
        readConstant(seen, &scope.constants);
        continue;
      }
      if (token.isName("ENUM")) {
        readEnum(seen, &scope.constants);
        continue;
      }
      if (token.isName("MIXIN") && text.peek().kind == TokenKind::Name) {
        Step mixin;
        mixin.made.emplace_back(Statement::Mixin, 0, 1, mod.pooledUpper(text.next().text));
        steps.push_back(std::move(mixin));
      }
      // Any other member: up to its ";" or to the end of its block.
      for (; !token.isEnd(); token = text.next()) {
        if (token.is(';')) break;
        if (token.is('{')) {
          skipBlock(token.line);
          break;
        }
        if (token.is('}') && openLine) return;  // a member cut short by the body's end
      }
      if (token.isEnd()) {
        if (openLine) say(*openLine, "a brace not closed");
        return;
      }
    }
  }

  bool readDefault(uint32_t openLine, std::vector<Step>& steps) {
    for (;;) {
      const Token token = text.next();
      if (token.isEnd()) {
        say(openLine, "a brace not closed");
        return false;
      }
      if (token.is('}')) return true;
      if (token.is('+') || token.is('-')) {
        Step flag;
        body_.flag(token.is('+'), flag.made);
        steps.push_back(std::move(flag));
      } else if (token.kind == TokenKind::Name) {
        const bool used = ClassBody::isUsed(token);
        Step property;
        property.line = token.line;
        property.name = body_.name(token, used);
        while (!text.peek().isEnd() && !text.peek().is(';') && !text.peek().is('}')) {
          if (used) {
            property.values.push_back(text.next());
          } else {
            text.next();
          }
        }
        text.check(';');
        if (used) steps.push_back(std::move(property));
      }
    }
  }

  ConstantLookup constants_;
  ClassBody body_;
  int depth_;
  std::vector<QueuedInclude>& queue_;
};

}  // namespace

// A ZSCRIPT lump, then the files it includes, each once, in the order of
// their includes (theirs after them).
void readZscript(const TextLump& lump, ModBuilder& mod, IncludeWalker& includes) {
  std::optional<OpenedText> top = includes.readTop(lump);
  if (!top) return;
  std::vector<QueuedInclude> queue;
  ZscriptReader(*top, mod, includes, 0, queue).read();
  top.reset();
  std::unordered_set<std::string> read{lump.identity}, named;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const QueuedInclude include = queue[i];
    if (!named.insert(upperCased(include.path)).second) continue;
    std::optional<OpenedText> opened = includes.include(include.path, include.place, include.depth, &read);
    if (opened) ZscriptReader(*opened, mod, includes, include.depth + 1, queue).read();
  }
}

}  // namespace veskar
