#include "actors/ActorReader.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "io/Ascii.h"

namespace veskar {

namespace {

// Includes nest no deeper: each open one holds its text.
constexpr int kMaxIncludeDepth = 64;
// No more includes are read in a run: a file may include another more than
// once, so that a few small files could otherwise be read without end.
constexpr int kMaxIncludes = 4096;

// A number token's value: an integer of at most 64 bits; none for a float.
std::optional<int64_t> integerLiteral(const ActorToken& token) {
  if (token.kind != ActorTokenKind::Number || token.isFloat) return std::nullopt;
  std::string_view digits = token.text;
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  if (digits.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    const int digit = digitValue(static_cast<unsigned char>(c), base);
    if (digit < 0 || __builtin_mul_overflow(value, base, &value) || __builtin_add_overflow(value, digit, &value)) {
      return std::nullopt;
    }
  }
  return value;
}

// An integer expression of literals, constants, unary + and -, + - * /
// (integer division toward zero) and parentheses, over the tokens from `at`;
// none for anything else (a float, a string, an unknown name, a division by
// zero, a value out of 64 bits).
class Expression {
 public:
  // `asked` is set when a name is looked up among the constants.
  Expression(const std::vector<ActorToken>& tokens, const std::unordered_map<std::string, int64_t>& constants,
             bool& asked)
      : tokens_(tokens), constants_(constants), asked_(asked) {}

  // The whole token list as one expression.
  std::optional<int64_t> whole() {
    if (tokens_.size() == 1 && tokens_[0].kind == ActorTokenKind::Number) return integerLiteral(tokens_[0]);  // most values
    at_ = 0;
    std::optional<int64_t> value = sum();
    if (at_ != tokens_.size()) return std::nullopt;
    return value;
  }
  // One expression from `at`, which it leaves after it.
  std::optional<int64_t> from(std::size_t& at) {
    at_ = at;
    std::optional<int64_t> value = sum();
    at = at_;
    return value;
  }

 private:
  bool isPunct(char c) const { return at_ < tokens_.size() && tokens_[at_].is(c); }

  std::optional<int64_t> sum() {
    std::optional<int64_t> value = product();
    while (value && (isPunct('+') || isPunct('-'))) {
      const bool plus = tokens_[at_++].is('+');
      const std::optional<int64_t> right = product();
      if (!right) return std::nullopt;
      int64_t result;
      if (plus ? __builtin_add_overflow(*value, *right, &result) : __builtin_sub_overflow(*value, *right, &result)) {
        return std::nullopt;
      }
      value = result;
    }
    return value;
  }
  std::optional<int64_t> product() {
    std::optional<int64_t> value = unary();
    while (value && (isPunct('*') || isPunct('/'))) {
      const bool times = tokens_[at_++].is('*');
      const std::optional<int64_t> right = unary();
      if (!right) return std::nullopt;
      int64_t result;
      if (times) {
        if (__builtin_mul_overflow(*value, *right, &result)) return std::nullopt;
      } else {
        if (*right == 0 || (*value == std::numeric_limits<int64_t>::min() && *right == -1)) return std::nullopt;
        result = *value / *right;
      }
      value = result;
    }
    return value;
  }
  std::optional<int64_t> unary() {
    if (at_ >= tokens_.size()) return std::nullopt;
    const ActorToken& token = tokens_[at_++];
    if (token.is('+')) return unary();
    if (token.is('-')) {
      const std::optional<int64_t> value = unary();
      if (!value || *value == std::numeric_limits<int64_t>::min()) return std::nullopt;
      return -*value;
    }
    if (token.is('(')) {
      const std::optional<int64_t> value = sum();
      if (!value || !isPunct(')')) return std::nullopt;
      ++at_;
      return value;
    }
    if (token.kind == ActorTokenKind::Number) return integerLiteral(token);
    if (token.kind == ActorTokenKind::Name) {
      asked_ = true;
      const auto it = constants_.find(upperCased(token.text));
      if (it != constants_.end()) return it->second;
    }
    return std::nullopt;
  }
  const std::vector<ActorToken>& tokens_;
  const std::unordered_map<std::string, int64_t>& constants_;
  bool& asked_;
  std::size_t at_ = 0;
};

std::optional<int32_t> asInt32(std::optional<int64_t> value) {
  if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(*value);
}

// A class's name in a value, upper-cased: a string, or a name as some mods
// write it.
std::optional<std::string> className(const ActorToken& token) {
  if (token.kind == ActorTokenKind::String || token.kind == ActorTokenKind::QuotedName) {
    return upperCased(unescaped(token.text));
  }
  if (token.kind == ActorTokenKind::Name) return upperCased(token.text);
  return std::nullopt;
}

// The folder of a PK3 entry's name, with its "/" ("" at the root).
std::string folderOf(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? "" : std::string(name.substr(0, slash + 1));
}

// A path from a folder, its "./" and "../" steps taken.
std::string joinedPath(const std::string& folder, std::string_view path) {
  std::vector<std::string> parts;
  auto add = [&](std::string_view text) {
    while (!text.empty()) {
      const std::size_t slash = text.find('/');
      const std::string_view part = text.substr(0, slash);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.emplace_back(part);
      }
      text = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
    }
  };
  add(folder);
  add(path);
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
  return joined;
}

}  // namespace

// The reading of one lump's text, with the reader's state.
struct ActorReader::Parser {
  Parser(ActorReader& reader_, std::string_view content, bool semicolonComments, std::string lump_,
         std::vector<std::string> open)
      : reader(reader_), text(content, semicolonComments), lump(std::move(lump_)), openIdentities(std::move(open)) {
    lumpIndex = static_cast<uint32_t>(reader.out_.lumps.size());
    reader.out_.lumps.push_back(lump);
    // Room for what a text of actors holds at most about, kept growing by
    // doubling: a pool copied at each doubling costs as much again.
    roomFor(reader.out_.names, content.size() / 4);
    roomFor(reader.out_.statements, content.size() / 64);
  }
  uint32_t lumpIndex;

  template <class Container>
  static void roomFor(Container& pool, std::size_t more) {
    const std::size_t need = pool.size() + more;
    if (need > pool.capacity()) pool.reserve(std::max(need, pool.capacity() * 2));
  }

  NameRef pooled(std::string_view name) {
    std::string& names = reader.out_.names;
    const NameRef ref{static_cast<uint32_t>(names.size()), static_cast<uint32_t>(name.size())};
    names += name;
    return ref;
  }
  NameRef pooledUpper(std::string_view name) {
    const NameRef ref = pooled(name);
    std::string& names = reader.out_.names;
    char* const end = names.data() + names.size();  // a pointer: the bytes written could alias a size
    for (char* c = names.data() + ref.at; c != end; ++c) *c = upperAscii(*c);
    return ref;
  }

  ActorReader& reader;
  ActorText text;
  std::string lump;  // its name, for the console's lines
  std::vector<std::string> openIdentities;  // the lumps being read, this one last

  void message(uint32_t line, std::string reason) {
    reader.out_.messages.push_back({reader.order_++, {lump, line}, std::move(reason)});
  }
  // The faults of the text read so far, in their place.
  void takeFaults() {
    for (ActorText::Fault fault; text.fault(fault);) message(fault.line, fault.reason);
  }

  // After a "{": the tokens up to the "}" that closes it. False when the
  // text ends first.
  bool skipBlock(uint32_t openLine) {
    if (text.skipBlock()) return true;
    message(openLine, "a brace not closed");
    return false;
  }
  // After a "(": up to its ")".
  void skipParentheses() {
    for (int depth = 1; depth > 0;) {
      const ActorToken token = text.next();
      if (token.kind == ActorTokenKind::End) return;
      if (token.is('(')) ++depth;
      if (token.is(')')) --depth;
    }
  }
  // A statement up to its ";", blocks within it passed over.
  void skipStatement() {
    for (;;) {
      const ActorToken token = text.next();
      if (token.kind == ActorTokenKind::End || token.is(';')) return;
      if (token.is('{') && !skipBlock(token.line)) return;
    }
  }

  Expression expression(const std::vector<ActorToken>& tokens) {
    return Expression(tokens, reader.constants_, reader.askedConstants_);
  }

  // const [int] NAME = VALUE;
  void readConstant() {
    std::vector<ActorToken> value;
    std::string name;
    for (ActorToken token = text.next(); token.kind != ActorTokenKind::End && !token.is(';'); token = text.next()) {
      if (name.empty() && token.kind == ActorTokenKind::Name && text.peek().is('=')) {
        name = upperCased(token.text);
        text.next();
      } else if (!name.empty()) {
        value.push_back(token);
      }
    }
    if (name.empty()) return;
    if (std::optional<int64_t> v = expression(value).whole()) reader.constants_[name] = *v;
  }
  // enum { A, B = 5, C };
  void readEnum() {
    while (text.peek().kind != ActorTokenKind::End && !text.peek().is('{') && !text.peek().is(';')) text.next();
    const ActorToken open = text.next();
    if (!open.is('{')) return;
    int64_t next = 0;
    for (;;) {
      ActorToken token = text.next();
      if (token.kind == ActorTokenKind::End) return message(open.line, "a brace not closed");
      if (token.is('}')) break;
      if (token.kind != ActorTokenKind::Name) continue;
      const std::string name = upperCased(token.text);
      if (text.peek().is('=')) {
        text.next();
        std::vector<ActorToken> value;
        while (text.peek().kind != ActorTokenKind::End && !text.peek().is(',') && !text.peek().is('}')) {
          value.push_back(text.next());
        }
        if (std::optional<int64_t> v = expression(value).whole()) next = *v;
      }
      reader.constants_[name] = next;
      if (next < std::numeric_limits<int64_t>::max()) ++next;
    }
    if (text.peek().is(';')) text.next();
  }

  // +FLAG, -FLAG, +PREFIX.FLAG: the flag's name after the sign.
  void readFlag(bool set, std::vector<ClassStatement>& statements) {
    ActorToken name = text.next();
    while (text.peek().is('.')) {
      text.next();
      name = text.next();
    }
    if (name.isName("COUNTKILL")) statements.emplace_back(set ? Statement::SetCountKill : Statement::ClearCountKill);
    if (name.isName("FRIENDLY")) statements.emplace_back(set ? Statement::SetFriendly : Statement::ClearFriendly);
  }

  // A property's statement, from its name (upper-case, PREFIX.NAME) and
  // its value tokens; a value that is not what it should be sets nothing.
  void property(std::string_view name, const std::vector<ActorToken>& values,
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
      if (std::optional<int32_t> v = asInt32(expression(values).whole())) {
        statements.emplace_back(what, *v);
      }
      return;
    }
    if (name == "WEAPON.AMMOTYPE" || name == "WEAPON.AMMOTYPE1" || name == "WEAPON.AMMOTYPE2") {
      if (values.size() != 1) return;
      if (std::optional<std::string> type = className(values[0])) {
        statements.emplace_back(name == "WEAPON.AMMOTYPE2" ? Statement::AmmoType2 : Statement::AmmoType1, 0, 1,
                                pooled(*type));
      }
      return;
    }
    if (name == "DROPITEM") return dropItem(values, statements);
    if (values.empty()) {
      if (name == "MONSTER") statements.emplace_back(Statement::Monster);
      if (name == "CLEARFLAGS") statements.emplace_back(Statement::ClearFlags);
      if (name == "SKIP_SUPER") statements.emplace_back(Statement::SkipSuper);
    }
  }
  // DropItem "CLASS" [PROBABILITY [WEIGHT]], commas optional.
  void dropItem(const std::vector<ActorToken>& values, std::vector<ClassStatement>& statements) {
    if (values.empty()) return;
    const std::optional<std::string> item = className(values[0]);
    if (!item) return;
    ClassStatement drop(Statement::DropItem, 255, 1, pooled(*item));
    std::size_t at = 1;
    Expression numbers = expression(values);
    for (int32_t* field : {&drop.value, &drop.weight}) {
      if (at < values.size() && values[at].is(',')) ++at;
      if (at >= values.size()) break;
      const std::optional<int32_t> v = asInt32(numbers.from(at));
      if (!v) return;
      *field = *v;
    }
    if (at == values.size()) statements.push_back(std::move(drop));
  }
  // NAME or PREFIX.NAME after its first name, upper-cased; a name longer
  // than any property the values use is kept as none of them (empty).
  struct PropertyName {
    char bytes[24];
    std::size_t size = 0;
    bool tooLong = false;
    void add(std::string_view part) {
      if (tooLong || part.size() > sizeof bytes - size) {
        tooLong = true;
        return;
      }
      for (char c : part) bytes[size++] = upperAscii(c);
    }
    std::string_view view() const { return tooLong ? std::string_view() : std::string_view(bytes, size); }
  };
  // Without `kept`, its parts are passed over and the name left empty.
  PropertyName propertyName(const ActorToken& first, bool kept) {
    PropertyName name;
    if (kept) name.add(first.text);
    while (text.peek().is('.')) {
      text.next();
      const ActorToken part = text.next();
      if (!kept) continue;
      name.add(".");
      name.add(part.text);
    }
    return name;
  }

  // A class as its header names it: its name, its parent's, where it stands.
  ModClass header(std::string_view name, uint32_t line, NameRef upperParent) {
    ModClass defined;
    defined.name = pooled(name);
    defined.upper = pooledUpper(name);
    defined.upperParent = upperParent;
    defined.lump = lumpIndex;
    defined.line = line;
    return defined;
  }
  // A class defined again under the name of an earlier one is found when
  // the reading is done (ActorReader::finish).
  void defineClass(ModClass defined, const std::vector<ClassStatement>& statements) {
    const std::string_view upper = reader.out_.text(defined.upper);
    defined.hash = classNameHash(upper);
    if (findStockClass(reader.format_, upper, defined.hash) >= 0) {
      return message(defined.line, "class " + std::string(reader.out_.text(defined.name)) + " defined again");
    }
    defined.order = reader.order_++;
    defined.firstStatement = static_cast<uint32_t>(reader.out_.statements.size());
    defined.statementCount = static_cast<uint32_t>(statements.size());
    reader.out_.statements.insert(reader.out_.statements.end(), statements.begin(), statements.end());
    reader.out_.classes.push_back(defined);
  }

  // ---- DECORATE ----

  // The top level of a DECORATE text; with `stopAt`, up to the first token
  // from there on, whose place and line it leaves in `stopped`.
  struct Stop {
    std::size_t at = std::string_view::npos;
    uint32_t line = 0;
  };
  void readDecorate(int depth, std::size_t stopAt = std::string_view::npos, Stop* stopped = nullptr) {
    for (;;) {
      if (stopAt != std::string_view::npos) {
        const ActorToken& next = text.peek();
        if (next.kind != ActorTokenKind::End && text.offsetOf(next) >= stopAt) {
          *stopped = {text.offsetOf(next), next.line};
          break;
        }
      }
      const ActorToken token = text.next();
      if (token.kind == ActorTokenKind::End) break;
      takeFaults();
      if (token.is('#') && text.peek().isName("INCLUDE")) {
        if (reader.speculative_) {  // a piece read ahead reads no other file: it is read again in order
          reader.gaveUp_ = true;
          return;
        }
        text.next();
        const ActorToken path = text.next();
        if (path.kind == ActorTokenKind::String) includeDecorate(unescaped(path.text), token.line, depth);
      } else if (token.isName("ACTOR")) {
        readActor();
      } else if (token.isName("CONST")) {
        readConstant();
      } else if (token.isName("ENUM")) {
        readEnum();
      } else if (token.is('{')) {
        skipBlock(token.line);
      }
    }
    takeFaults();
  }

  void includeDecorate(const std::string& path, uint32_t line, int depth) {
    std::optional<TextLump> included = reader.includes_ ? reader.includes_(path) : std::nullopt;
    if (!included) return message(line, "include \"" + path + "\" not found");
    for (const std::string& identity : openIdentities) {
      if (identity == included->identity) return;  // an include loop: read already
    }
    if (depth >= kMaxIncludeDepth) return message(line, "include \"" + path + "\" nested too deep");
    if (++reader.includesRead_ > kMaxIncludes) return message(line, "include \"" + path + "\" skipped: too many includes");
    const LumpText content(*included);
    Parser inner(reader, content.view(), false, included->name, openIdentities);
    inner.openIdentities.push_back(included->identity);
    inner.readDecorate(depth + 1);
  }

  // actor NAME [: PARENT] [replaces OTHER] [NUMBER] { BODY }
  void readActor() {
    const ActorToken name = text.next();
    if (name.kind != ActorTokenKind::Name) return;
    std::string_view parentName = "ACTOR";
    if (text.peek().is(':')) {
      text.next();
      const ActorToken parent = text.next();
      if (parent.kind == ActorTokenKind::Name) parentName = parent.text;
    }
    ModClass defined = header(name.text, name.line, pooledUpper(parentName));
    bool numbered = false;
    ActorToken token = text.next();
    for (; token.kind != ActorTokenKind::End && !token.is('{'); token = text.next()) {
      if (token.isName("REPLACES")) {
        const ActorToken other = text.next();
        if (other.kind == ActorTokenKind::Name) defined.upperReplaces = pooledUpper(other.text);
      } else if (!numbered && (token.kind == ActorTokenKind::Number || token.is('-'))) {
        numbered = true;
        const bool negative = token.is('-');
        if (negative) token = text.next();
        const std::optional<int64_t> number = integerLiteral(token);
        if (!negative && number && *number >= 1 && *number <= 32767) defined.editorNumber = static_cast<int32_t>(*number);
      }
    }
    if (!token.is('{')) return;
    statements.clear();
    readDecorateBody(token.line, statements);
    defineClass(defined, statements);
  }

  void readDecorateBody(uint32_t openLine, std::vector<ClassStatement>& body) {
    for (;;) {
      const ActorToken token = text.next();
      if (token.kind == ActorTokenKind::End) return message(openLine, "a brace not closed");
      if (token.is('}')) return;
      if (token.is('+') || token.is('-')) {
        readFlag(token.is('+'), body);
      } else if (token.isName("STATES")) {
        if (text.peek().is('(')) {
          text.next();
          skipParentheses();
        }
        if (text.peek().is('{')) {
          const ActorToken open = text.next();
          if (!skipBlock(open.line)) return;
        }
      } else if (token.isName("CONST") || token.isName("ENUM") || token.isName("VAR")) {
        skipStatement();
      } else if (token.kind == ActorTokenKind::Name) {
        const bool used = isUsedProperty(token);
        const PropertyName name = propertyName(token, used);
        lineValues(token.line, used ? &values : nullptr);
        if (used) property(name.view(), values, body);
      } else if (token.is('{')) {
        if (!skipBlock(token.line)) return;
      }
    }
  }

  // A DECORATE property's values: the tokens up to the end of its line (a
  // line that ends in "," goes on), a "}" ending them where it stands.
  // Without `values`, they are passed over.
  void lineValues(uint32_t line, std::vector<ActorToken>* values) {
    if (values) values->clear();
    bool goesOn = false;  // the last value is a ","
    for (;;) {
      const ActorToken& next = text.peek();
      if (next.kind == ActorTokenKind::End || next.is('}')) break;
      if (next.line != line && !goesOn) break;
      if (next.is(';')) {
        text.next();
        break;
      }
      line = next.line;
      goesOn = next.is(',');
      if (values) {
        values->push_back(text.next());
      } else {
        text.next();
      }
    }
  }
  // Whether a property of this first name is one the values use: most are
  // not, and their values are passed over unread.
  static bool isUsedProperty(const ActorToken& first) {
    static constexpr std::string_view kUsed[] = {"HEALTH",  "INVENTORY", "ARMOR",      "WEAPON",
                                                 "DROPITEM", "MONSTER",  "CLEARFLAGS", "SKIP_SUPER"};
    for (std::string_view used : kUsed) {
      if (first.isName(used)) return true;
    }
    return false;
  }
  std::vector<ActorToken> values;          // a property's, each in turn
  std::vector<ClassStatement> statements;  // a class body's, each in turn

  // ---- ZScript ----

  // The top level of one file; its includes are added to `queue`.
  void readZscript(std::vector<std::string>& queue, const std::string& folder) {
    for (ActorToken token = text.next(); token.kind != ActorTokenKind::End; token = text.next()) {
      takeFaults();
      if (token.is('#') && text.peek().isName("INCLUDE")) {
        text.next();
        const ActorToken path = text.next();
        if (path.kind != ActorTokenKind::String) continue;
        std::string named = unescaped(path.text);
        if (named.rfind("./", 0) == 0 || named.rfind("../", 0) == 0) named = joinedPath(folder, named);
        queue.push_back(named);
        includeLines.push_back(token.line);
      } else if (token.isName("VERSION")) {
        if (text.peek().kind == ActorTokenKind::String) text.next();
      } else if (token.isName("CLASS")) {
        readZclass(false);
      } else if (token.isName("EXTEND")) {
        if (text.peek().isName("CLASS")) {
          text.next();
          readZclass(true);
        } else {
          skipDefinition();
        }
      } else if (token.isName("CONST")) {
        readConstant();
      } else if (token.isName("STRUCT") || token.isName("ENUM") || token.isName("MIXIN")) {
        skipDefinition();
      } else if (token.is('{')) {
        skipBlock(token.line);
      }
    }
    takeFaults();
  }
  std::vector<uint32_t> includeLines;  // of the includes queued, in their order

  // struct, enum, mixin class...: up to its block's end (and a ";" after
  // it), or up to a ";".
  void skipDefinition() {
    for (;;) {
      const ActorToken token = text.next();
      if (token.kind == ActorTokenKind::End || token.is(';')) return;
      if (token.is('{')) {
        if (skipBlock(token.line) && text.peek().is(';')) text.next();
        return;
      }
    }
  }

  // class NAME [: PARENT] [QUALIFIERS] { BODY }, or ... ; with the rest of
  // the file as its BODY; extend class NAME { BODY }.
  void readZclass(bool extension) {
    const ActorToken name = text.next();
    if (name.kind != ActorTokenKind::Name) return;
    std::string_view parentName = "OBJECT", replaced;  // views of the text, which outlives the reading
    if (!extension && text.peek().is(':')) {
      text.next();
      const ActorToken parent = text.next();
      if (parent.kind == ActorTokenKind::Name) parentName = parent.text;
    }
    ActorToken token = text.next();
    for (; token.kind != ActorTokenKind::End && !token.is('{') && !token.is(';'); token = text.next()) {
      if (token.isName("REPLACES")) {
        const ActorToken other = text.next();
        if (other.kind == ActorTokenKind::Name) replaced = other.text;
      } else if (token.is('(')) {
        skipParentheses();
      }
    }
    if (token.kind == ActorTokenKind::End) return;
    std::vector<ClassStatement> statements;
    readZbody(token.is('{') ? std::optional<uint32_t>(token.line) : std::nullopt, statements);
    if (extension) {
      reader.extensions_.emplace_back(upperCased(name.text), std::move(statements));
      return;
    }
    ModClass defined = header(name.text, name.line, pooledUpper(parentName));
    if (!replaced.empty()) defined.upperReplaces = pooledUpper(replaced);
    defineClass(defined, statements);
  }

  // The members of a class body, of which only Default blocks are read;
  // `openLine` none: the body is the rest of the file.
  void readZbody(std::optional<uint32_t> openLine, std::vector<ClassStatement>& statements) {
    for (;;) {
      ActorToken token = text.next();
      if (token.kind == ActorTokenKind::End) {
        if (openLine) message(*openLine, "a brace not closed");
        return;
      }
      if (token.is('}') && openLine) return;
      if (token.is(';')) continue;
      if (token.isName("DEFAULT") && text.peek().is('{')) {
        const ActorToken open = text.next();
        if (!readDefault(open.line, statements)) return;
        continue;
      }
      // Any other member: up to its ";" or to the end of its block.
      for (; token.kind != ActorTokenKind::End; token = text.next()) {
        if (token.is(';')) break;
        if (token.is('{')) {
          skipBlock(token.line);
          break;
        }
        if (token.is('}') && openLine) return;  // a member cut short by the body's end
      }
      if (token.kind == ActorTokenKind::End) {
        if (openLine) message(*openLine, "a brace not closed");
        return;
      }
    }
  }

  bool readDefault(uint32_t openLine, std::vector<ClassStatement>& statements) {
    for (;;) {
      const ActorToken token = text.next();
      if (token.kind == ActorTokenKind::End) {
        message(openLine, "a brace not closed");
        return false;
      }
      if (token.is('}')) return true;
      if (token.is('+') || token.is('-')) {
        readFlag(token.is('+'), statements);
      } else if (token.kind == ActorTokenKind::Name) {
        const bool used = isUsedProperty(token);
        const PropertyName name = propertyName(token, used);
        values.clear();
        while (text.peek().kind != ActorTokenKind::End && !text.peek().is(';') && !text.peek().is('}')) {
          if (used) {
            values.push_back(text.next());
          } else {
            text.next();
          }
        }
        if (text.peek().is(';')) text.next();
        if (used) property(name.view(), values, statements);
      }
    }
  }

  // ---- MAPINFO ----

  void readMapinfo(std::map<int32_t, EditorNumber>& numbers, bool& anyBlock, int depth) {
    for (ActorToken token = text.next(); token.kind != ActorTokenKind::End; token = text.next()) {
      takeFaults();
      if (token.isName("INCLUDE") && text.peek().kind == ActorTokenKind::String) {
        const std::string path = unescaped(text.next().text);
        includeMapinfo(path, token.line, numbers, anyBlock, depth);
      } else if (token.isName("DOOMEDNUMS") && text.peek().is('{')) {
        anyBlock = true;
        readDoomEdNums(text.next().line, numbers);
      } else if (token.is('{')) {
        skipBlock(token.line);
      }
    }
    takeFaults();
  }

  void includeMapinfo(const std::string& path, uint32_t line, std::map<int32_t, EditorNumber>& numbers, bool& anyBlock,
                      int depth) {
    std::optional<TextLump> included = reader.includes_ ? reader.includes_(path) : std::nullopt;
    if (!included) return message(line, "include \"" + path + "\" not found");
    for (const std::string& identity : openIdentities) {
      if (identity == included->identity) return;
    }
    if (depth >= kMaxIncludeDepth) return message(line, "include \"" + path + "\" nested too deep");
    if (++reader.includesRead_ > kMaxIncludes) return message(line, "include \"" + path + "\" skipped: too many includes");
    const LumpText content(*included);
    Parser inner(reader, content.view(), reader.hexenMapinfo_, included->name, openIdentities);
    inner.openIdentities.push_back(included->identity);
    inner.readMapinfo(numbers, anyBlock, depth + 1);
  }

  // NUMBER = CLASS [, ARGUMENTS...] ... }
  void readDoomEdNums(uint32_t openLine, std::map<int32_t, EditorNumber>& numbers) {
    for (;;) {
      ActorToken token = text.next();
      if (token.kind == ActorTokenKind::End) return message(openLine, "a brace not closed");
      if (token.is('}')) return;
      const bool negative = token.is('-');
      if (negative) token = text.next();
      if (token.kind != ActorTokenKind::Number || !text.peek().is('=')) continue;
      const std::optional<int32_t> number = asInt32(integerLiteral(token));
      text.next();
      const ActorToken named = text.next();
      EditorNumber entry;
      entry.place = {lump, token.line};
      if (named.kind == ActorTokenKind::String) {
        entry.name = unescaped(named.text);
        if (!entry.name.empty() && entry.name[0] == '$') {
          entry.kind = EditorNumber::Special;
          entry.name.erase(0, 1);
        }
      } else if (named.kind == ActorTokenKind::Name) {
        entry.name = named.text;
      } else {
        continue;
      }
      if (entry.kind == EditorNumber::Class && equalsUpperCased(entry.name, "NONE")) entry.kind = EditorNumber::None;
      while (text.peek().is(',')) {
        text.next();
        if (text.peek().is('-')) text.next();
        if (text.peek().kind != ActorTokenKind::End && !text.peek().is('}')) text.next();
      }
      if (!number) continue;
      entry.order = reader.order_++;
      numbers[negative ? -*number : *number] = std::move(entry);  // a later entry replaces an earlier one
    }
  }
};

ActorReader::ActorReader(IncludeOpener includes, MapFormat format)
    : includes_(std::move(includes)), format_(format), hexenMapinfo_(format == MapFormat::Hexen) {}

ActorReader::~ActorReader() = default;

void ActorReader::readDecorate(TextLump& lump) {
  std::optional<LumpText> content(std::in_place, lump);
  if (readInPieces(content, lump)) return;
  Parser parser(*this, content->view(), false, lump.name, {lump.identity});
  parser.readDecorate(0);
}

namespace {

// Where the pieces of a DECORATE text start: at a line that starts with
// "actor", the first after each equal share of the text; fewer when there
// is none.
std::vector<std::size_t> pieceStarts(std::string_view text, unsigned pieces) {
  std::vector<std::size_t> starts{0};
  for (unsigned k = 1; k < pieces; ++k) {
    for (std::size_t at = std::max(starts.back() + 1, text.size() / pieces * k);;) {
      at = text.find('\n', at);
      if (at == std::string_view::npos) return starts;
      ++at;
      if (equalsUpperCased(text.substr(at, 5), "ACTOR") && at + 5 < text.size() &&
          (text[at + 5] == ' ' || text[at + 5] == '\t')) {
        starts.push_back(at);
        break;
      }
    }
  }
  return starts;
}

}  // namespace

// The pieces after the first are each read by a reader of its own, from a
// line that starts with "actor", as if the text began there; the first by
// this one. Each stops at the first token from the next piece's start on.
// What they read is taken, in order, only when reading the whole would
// have read the same: each piece stopped at a token at the next one's
// start (so no block, comment or string runs across it), none after the
// first met an include, and none after the first looked up a constant
// while an earlier piece or lump had defined any. Else this reader is set
// back as it was and the text read whole.
bool ActorReader::readInPieces(std::optional<LumpText>& content, const TextLump& lump) {
  const std::string_view text = content->view();
  if (speculative_ || text.size() < split_.fromBytes || text.size() < 2) return false;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned wanted = split_.pieces != 0 ? split_.pieces : std::min(cores, 4u);
  const std::vector<std::size_t> starts = pieceStarts(text, std::max(1u, wanted));
  if (starts.size() < 2) return false;
  const std::size_t count = starts.size();
  auto endOf = [&](std::size_t k) { return k + 1 < count ? starts[k + 1] : std::string_view::npos; };

  std::vector<std::unique_ptr<ActorReader>> pieces;
  std::vector<Parser::Stop> stops(count);
  std::vector<char> failed(count, 0);  // a piece that ran out of memory
  for (std::size_t k = 1; k < count; ++k) {
    pieces.push_back(std::make_unique<ActorReader>(IncludeOpener(), format_));
    pieces.back()->speculative_ = true;
  }
  auto readPiece = [&](std::size_t k) {
    try {
      ActorReader& reader = *pieces[k - 1];
      Parser parser(reader, text, false, lump.name, {lump.identity});
      parser.text.startAt(starts[k]);
      parser.readDecorate(0, endOf(k), &stops[k]);
    } catch (...) {  // memory: the text is read whole instead, where a failure is the run's
      failed[k] = 1;
    }
  };
  // Set back to this when the pieces cannot be taken.
  const std::size_t names = out_.names.size(), lumps = out_.lumps.size(), classes = out_.classes.size(),
                    statements = out_.statements.size(), messages = out_.messages.size();
  const uint64_t order = order_;
  const int includesRead = includesRead_;
  const bool asked = askedConstants_;
  const std::unordered_map<std::string, int64_t> constants = constants_;

  std::vector<std::thread> threads;
  threads.reserve(count);
  struct Joined {  // however this thread leaves, the pieces' threads end first
    std::vector<std::thread>& threads;
    ~Joined() {
      for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
      }
    }
  } joined{threads};
  try {
    for (std::size_t k = 1; k < count; ++k) threads.emplace_back(readPiece, k);
  } catch (const std::system_error&) {
    for (std::size_t k = threads.size() + 1; k < count; ++k) readPiece(k);  // no more threads: read here
  }
  {
    Parser parser(*this, text, false, lump.name, {lump.identity});
    parser.readDecorate(0, endOf(0), &stops[0]);
  }
  for (std::thread& thread : threads) thread.join();

  bool taken = std::find(failed.begin(), failed.end(), 1) == failed.end();
  bool anyConstants = !constants_.empty();
  for (std::size_t k = 0; k < count && taken; ++k) {
    if (k + 1 < count && stops[k].at != starts[k + 1]) taken = false;
    if (k == 0) continue;
    const ActorReader& piece = *pieces[k - 1];
    if (piece.gaveUp_ || (piece.askedConstants_ && anyConstants)) taken = false;
    anyConstants = anyConstants || !piece.constants_.empty();
  }
  if (!taken) {
    out_.names.resize(names);
    out_.lumps.resize(lumps);
    out_.classes.resize(classes);
    out_.statements.resize(statements, ClassStatement(Statement::Health));
    out_.messages.resize(messages);
    order_ = order;
    includesRead_ = includesRead;
    askedConstants_ = asked;
    constants_ = constants;
    return false;
  }
  content.reset();  // the text goes before the pools are copied: the peak stays the text and the pools
  uint32_t lineOffset = 0;
  for (std::size_t k = 1; k < count; ++k) {
    lineOffset += stops[k - 1].line - 1;
    append(*pieces[k - 1], static_cast<uint32_t>(lumps), lineOffset);
    pieces[k - 1].reset();  // its pools go as soon as they are copied
  }
  return true;
}

// A piece's classes, statements and console lines after this reader's: its
// names, statements, orders and lines moved on by this reader's, its one
// lump this reader's `lump`.
void ActorReader::append(ActorReader& piece, uint32_t lump, uint32_t lineOffset) {
  const auto nameBase = static_cast<uint32_t>(out_.names.size());
  const auto statementBase = static_cast<uint32_t>(out_.statements.size());
  auto moved = [&](NameRef ref) { return NameRef{ref.at + nameBase, ref.size}; };
  out_.names += piece.out_.names;
  for (ClassStatement statement : piece.out_.statements) {
    statement.upperClass = moved(statement.upperClass);
    out_.statements.push_back(statement);
  }
  for (ModClass defined : piece.out_.classes) {
    defined.name = moved(defined.name);
    defined.upper = moved(defined.upper);
    defined.upperParent = moved(defined.upperParent);
    defined.upperReplaces = moved(defined.upperReplaces);
    defined.firstStatement += statementBase;
    defined.lump = lump;
    defined.line += lineOffset;
    defined.order += order_;
    out_.classes.push_back(defined);
  }
  for (ActorMessage message : piece.out_.messages) {
    message.order += order_;
    message.place.line += lineOffset;
    out_.messages.push_back(std::move(message));
  }
  order_ += piece.order_;
  for (const auto& [name, value] : piece.constants_) constants_[name] = value;
}

// A ZSCRIPT lump, then the files it includes, each once, in the order of
// their includes (theirs after them).
void ActorReader::readZscript(TextLump& lump) {
  std::unordered_set<std::string> read{lump.identity}, named;
  std::vector<std::string> queue;
  std::vector<std::pair<std::string, uint32_t>> from;  // each queued path's includer and line
  auto readOne = [&](TextLump& file) {
    const LumpText content(file);
    Parser parser(*this, content.view(), false, file.name, {file.identity});
    const std::size_t before = queue.size();
    parser.readZscript(queue, folderOf(file.name));
    for (std::size_t i = before; i < queue.size(); ++i) from.emplace_back(file.name, parser.includeLines[i - before]);
  };
  readOne(lump);
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const std::string path = queue[i];
    if (!named.insert(upperCased(path)).second) continue;
    std::optional<TextLump> included = includes_ ? includes_(path) : std::nullopt;
    if (!included) {
      out_.messages.push_back({order_++, {from[i].first, from[i].second}, "include \"" + path + "\" not found"});
      continue;
    }
    if (!read.insert(included->identity).second) continue;
    readOne(*included);
  }
}

void ActorReader::readMapinfo(TextLump& lump, bool zmapinfo) {
  if (zmapinfo) anyZmapinfo_ = true;
  const LumpText content(lump);
  Parser parser(*this, content.view(), hexenMapinfo_, lump.name, {lump.identity});
  parser.readMapinfo(zmapinfo ? zmapinfoNumbers_ : mapinfoNumbers_, zmapinfo ? zmapinfoBlock_ : mapinfoBlock_, 0);
}

int ModDefinitions::find(std::string_view upper, uint32_t hash) const {
  return byName.find(hash, [&](uint32_t index) { return text(classes[index].upper) == upper; });
}

std::vector<uint32_t> ModDefinitions::index() {
  byName.reset(classes.size());
  std::vector<uint32_t> again;
  for (uint32_t i = 0; i < classes.size(); ++i) {
    const std::string_view upper = text(classes[i].upper);
    if (byName.insert(classes[i].hash, i, [&](uint32_t other) { return text(classes[other].upper) == upper; }) >= 0) {
      again.push_back(i);
    }
  }
  return again;
}

ModDefinitions ActorReader::finish() {
  // A class defined under the name of an earlier one is skipped.
  const std::vector<uint32_t> again = out_.index();
  if (!again.empty()) {
    std::deque<ModClass> kept;
    std::size_t next = 0;
    for (uint32_t i = 0; i < out_.classes.size(); ++i) {
      const ModClass& defined = out_.classes[i];
      if (next < again.size() && again[next] == i) {
        ++next;
        out_.messages.push_back({defined.order, {out_.lumps[defined.lump], defined.line},
                                 "class " + std::string(out_.text(defined.name)) + " defined again"});
      } else {
        kept.push_back(defined);
      }
    }
    out_.classes = std::move(kept);
    out_.index();
  }
  // extend class: the extension's statements after the class's own.
  for (auto& [name, statements] : extensions_) {
    const int found = out_.find(name);
    if (found < 0) continue;  // a stock class's, or no class's: not used
    ModClass& defined = out_.classes[static_cast<std::size_t>(found)];
    std::vector<ClassStatement> all(out_.statements.begin() + defined.firstStatement,
                                    out_.statements.begin() + defined.firstStatement + defined.statementCount);
    all.insert(all.end(), statements.begin(), statements.end());
    defined.firstStatement = static_cast<uint32_t>(out_.statements.size());
    defined.statementCount = static_cast<uint32_t>(all.size());
    out_.statements.insert(out_.statements.end(), all.begin(), all.end());
  }
  out_.doomEdNums = std::move(anyZmapinfo_ ? zmapinfoNumbers_ : mapinfoNumbers_);
  out_.anyDoomEdNums = anyZmapinfo_ ? zmapinfoBlock_ : mapinfoBlock_;
  return std::move(out_);
}

}  // namespace veskar
