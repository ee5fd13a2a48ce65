#pragma once
// What the readers of DECORATE and ZScript share over one text: the
// tokenizer, the lump's place for the console's lines, blocks passed over,
// and the constants they define.
#include <string>
#include <vector>

#include "actors/ClassBody.h"
#include "actors/Expression.h"
#include "actors/ModBuilder.h"
#include "text/Includes.h"
#include "text/TextScanner.h"

namespace veskar {

class TextReader {
 protected:
  TextReader(const OpenedText& opened, ModBuilder& mod, IncludeWalker& includes)
      : text(opened.text),
        lump(opened.lump.name),
        lumpIndex(mod.beginLump(opened.lump.name, opened.text.size())),
        mod(mod),
        includes(includes) {}

  void say(uint32_t line, std::string reason) { mod.log().say({lump, line}, std::move(reason)); }
  // The faults of the text read so far, in their place.
  void takeFaults() {
    for (TextScanner::Fault fault; text.fault(fault);) say(fault.line, fault.reason);
  }
  // After a "{": up to the "}" that closes it. False when the text ends first.
  bool skipBlock(uint32_t openLine) {
    if (text.skipBlock()) return true;
    say(openLine, "a brace not closed");
    return false;
  }
  // After a "(": up to its ")".
  void skipParentheses();
  // A statement up to its ";", blocks within it passed over.
  void skipStatement();
  // An include's PATH, quoted or not; empty when there is none.
  std::string includePath();

  // const [int] NAME = VALUE;
  void readConstant(const ConstantLookup& constants, std::unordered_map<std::string, int64_t>* scope);
  // enum [NAME] { A, B = 5, C };
  void readEnum(const ConstantLookup& constants, std::unordered_map<std::string, int64_t>* scope);

  TextScanner text;
  std::string lump;  // its name, for the console's lines
  uint32_t lumpIndex;
  ModBuilder& mod;
  IncludeWalker& includes;

 private:
  // Defines a constant in `scope`, or else among the mod's; a value with a
  // fault is told and defines nothing.
  void define(std::string name, const Evaluated& value, uint32_t line,
              std::unordered_map<std::string, int64_t>* scope);
};

}  // namespace veskar
