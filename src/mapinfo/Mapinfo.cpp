/*
 * Turns the token stream of a MAPINFO-family lump into level titles and editor numbers. The entry
 * point opens the top lump, picks which set of definitions to fill and runs a reader over it; an
 * include runs a nested reader that shares the log, the include walker and that same set. Each
 * reader makes one forward pass, so a later definition overrides an earlier one across include
 * boundaries too. Tokens that fit no known form are dropped.
 */
#include "mapinfo/Mapinfo.h"

#include <limits>
#include <optional>

#include "io/Ascii.h"
#include "text/Strings.h"
#include "text/TextScanner.h"

namespace veskar {

namespace {

// "MAP5" for Hexen's "map 5", "MAP05" and so on: its number with two digits at least.
std::string hexenLevelName(std::string level) {
  // Keeps the last digit even when all are zeros: "007" becomes "7", "000" becomes "0". The text
  // must not be empty, which isNumber has ensured for the caller.
  level.erase(0, std::min(level.find_first_not_of('0'), level.size() - 1));
  return "MAP" + std::string(level.size() < 2 ? 1 : 0, '0') + level;
}

bool isNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

class MapinfoReader {
 public:
  MapinfoReader(const OpenedText& opened, bool hexen, IncludeWalker& includes, TextLog& log,
                MapinfoDefinitions& into, int depth)
      : text_(opened.text, hexen),
        lump_(opened.lump.name),
        hexen_(hexen),
        includes_(includes),
        log_(log),
        into_(into),
        depth_(depth) {}

  // Faults are logged before a token is acted on, so they precede the messages its handling adds.
  // Blocks of other kinds are skipped whole, so a word such as "map" inside one starts no
  // definition.
  void read() {
    for (Token token = text_.next(); !token.isEnd(); token = text_.next()) {
      takeFaults();
      if (token.isName("INCLUDE")) {
        include(token.line);
      } else if (token.isName("MAP")) {
        mapTitle();
      } else if (token.isName("DOOMEDNUMS") && text_.peek().is('{')) {
        into_.anyDoomEdNums = true;
        readDoomEdNums(text_.next().line);
      } else if (token.is('{') && !text_.skipBlock()) {
        log_.say({lump_, token.line}, "a brace not closed");
      }
    }
    // The end token never enters the loop body, so faults met while reaching it are collected
    // here.
    takeFaults();
  }

 private:
  void takeFaults() {
    for (TextScanner::Fault fault; text_.fault(fault);) log_.say({lump_, fault.line}, fault.reason);
  }

  // include "PATH", or a PATH without quotes: read where it stands.
  void include(uint32_t line) {
    Token path;
    std::string named;
    if (text_.check(TokenKind::String, path)) {
      named = plainString(path.text);
    } else {
      named = text_.word("\";{}").text;  // a PATH without quotes, as the engines take it
      if (named.empty()) return;
    }
    std::optional<OpenedText> opened = includes_.include(named, {lump_, line}, depth_, nullptr);
    if (!opened) return;
    // Lives until the nested reader returns, so it spans the whole reading of the included lump.
    IncludeWalker::Reading reading(includes_, opened->lump.identity);
    MapinfoReader(*opened, hexen_, includes_, log_, into_, depth_ + 1).read();
  }

  // map NAME "Title", map NAME lookup "KEY", map NAME "$KEY"; what follows
  // (a block, or lines of properties) is read as the top level is.
  void mapTitle() {
    const Token name = text_.word("{}=,\"");
    if (name.text.empty()) return;
    std::string level = upperCased(name.text);
    if (hexen_ && isNumber(level)) level = hexenLevelName(level);
    MapTitle title;
    title.lookup = text_.checkName("LOOKUP");
    Token value;
    // Without a quoted title nothing is stored, and a title defined earlier for the level stays.
    if (!text_.check(TokenKind::String, value)) return;
    title.text = engineString(value.text);
    // "$KEY" is stored as KEY with lookup set; after the word lookup the text is kept as it
    // stands, "$" included.
    if (!title.lookup && !value.text.empty() && value.text[0] == '$') {
      title.text.erase(0, 1);
      title.lookup = true;
    }
    into_.titles[level] = std::move(title);  // the last definition wins
  }

  // NUMBER = CLASS [, ARGUMENTS...] ... }
  void readDoomEdNums(uint32_t openLine) {
    for (;;) {
      Token token = text_.next();
      if (token.isEnd()) return log_.say({lump_, openLine}, "a brace not closed");
      if (token.is('}')) return;
      const bool negative = token.is('-');
      if (negative) token = text_.next();
      // Anything but NUMBER = is passed over, and the search for an entry resumes at the following
      // token.
      if (token.kind != TokenKind::Number || !text_.check('=')) continue;
      const std::optional<int64_t> number = integerValue(token);
      const Token named = text_.next();
      EditorNumber entry;
      entry.place = {lump_, token.line};
      if (named.kind == TokenKind::String) {
        entry.name = plainString(named.text);
        if (!entry.name.empty() && entry.name[0] == '$') {
          entry.kind = EditorNumber::Special;
          entry.name.erase(0, 1);
        }
      } else if (named.kind == TokenKind::Name) {
        entry.name = named.text;
      } else {
        continue;
      }
      // Only a plain class name can mean none; "$NONE" remains a special.
      if (entry.kind == EditorNumber::Class && equalsUpperCased(entry.name, "NONE")) entry.kind = EditorNumber::None;
      // Arguments are consumed but not kept: for ", 1, -2" each turn takes a comma, an optional
      // minus and one token. The closing brace is left for the outer loop.
      while (text_.check(',')) {
        text_.check('-');
        if (!text_.peek().isEnd() && !text_.peek().is('}')) text_.next();
      }
      // Checked only now, so that an entry with an unusable number is still consumed whole.
      if (!number) continue;
      entry.order = log_.take();
      into_.doomEdNums[static_cast<int32_t>(negative ? -*number : *number)] = std::move(entry);
    }
  }

  // A number of 32 bits; none for any other.
  static std::optional<int64_t> integerValue(const Token& token) {
    int64_t value = 0;
    std::string_view digits = token.text;
    int base = 10;
    if (token.isFloat) return std::nullopt;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      digits.remove_prefix(2);
      base = 16;
    }
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
      const int digit = digitValue(static_cast<unsigned char>(c), base);
      if (digit < 0) return std::nullopt;
      value = value * base + digit;
      // Tested after each digit, so the 64-bit value cannot overflow however long the number is:
      // 2147483647 passes, 2147483648 gives none. The sign is applied by the caller.
      if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    }
    return value;
  }

  TextScanner text_;
  std::string lump_;
  bool hexen_;
  IncludeWalker& includes_;
  TextLog& log_;
  MapinfoDefinitions& into_;
  // 0 for a top lump, one more for each level of include.
  int depth_;
};

}  // namespace

void readMapinfo(const TextLump& lump, bool zmapinfo, bool hexen, IncludeWalker& includes, TextLog& log,
                 MapinfoRead& read) {
  std::optional<OpenedText> opened = includes.readTop(lump);
  if (!opened) return;
  // Set only once the lump has opened: an unreadable ZMAPINFO leaves the choice as it was, while
  // one that defines nothing still displaces MAPINFO.
  if (zmapinfo) read.anyZmapinfo = true;
  IncludeWalker::Reading reading(includes, lump.identity);
  MapinfoReader(*opened, hexen, includes, log, zmapinfo ? read.zmapinfo : read.mapinfo, 0).read();
}

}  // namespace veskar
