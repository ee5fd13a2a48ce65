// Arbitrary bytes as a mod's actor definitions: the input, cut at its zero
// bytes, is a ZSCRIPT lump, a DECORATE lump, a MAPINFO lump and a file that
// any other include names. No crash or hang, memory bounded, and the same
// text with its comments blanked out gives the same classes and values, as
// placed and with what the monsters drop.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "actors/ModReaders.h"
#include "actors/ActorValues.h"
#include "defs/BuiltinDefinitions.h"
#include "io/Ascii.h"

using namespace veskar;

namespace {

bool lineStarts(const std::string& text, std::size_t at, const char* word) {
  return equalsUpperCased(std::string_view(text).substr(at, std::char_traits<char>::length(word)), word);
}

// The text with every comment's bytes made blanks (its line ends kept), read
// as simply as it can be: strings and region lines are passed over whole.
std::string blanked(const std::string& text) {
  std::string out = text;
  bool lineStart = true;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
      ++i;
    } else if (c == '#' && lineStart && (lineStarts(text, i, "#REGION") || lineStarts(text, i, "#ENDREGION"))) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"') {
      lineStart = false;
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
      }
      ++i;
    } else if (c == '\'') {  // a quoted name: to the next quote on its line
      lineStart = false;
      for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i) {
      }
      if (i < text.size() && text[i] == c) ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      for (; i < text.size() && text[i] != '\n'; ++i) out[i] = ' ';
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
      for (; i < stop; ++i) {
        if (text[i] == '\n') {
          lineStart = true;
        } else {
          out[i] = ' ';
        }
      }
    } else {
      lineStart = false;
      ++i;
    }
  }
  return out;
}

struct Result {
  std::vector<std::string> classes;  // each class and its statements, written out
  std::map<int32_t, std::string> numbers;
  std::vector<std::string> definitions;
};

TextLump lumpOf(const std::string& name, const std::string& text) { return TextLump{name, name, memoryText(text)}; }

Result read(const std::vector<std::string>& parts) {
  static const DefinitionTable shipped = [] {
    DefinitionTable t;
    readDefinitions(builtinDefinitions(MapFormat::Doom), t);
    return t;
  }();
  const char* names[] = {"ZSCRIPT", "DECORATE", "MAPINFO", "inc"};
  TextLog log;
  IncludeWalker includes(
      [&](std::string_view path) -> std::optional<TextLump> {
        for (int i = 0; i < 4; ++i) {
          if (equalsUpperCased(path, upperCased(names[i]))) return lumpOf(names[i], parts[static_cast<std::size_t>(i)]);
        }
        if (path.empty() || path.size() % 3 == 0) return std::nullopt;
        return lumpOf(names[3], parts[3]);
      },
      log);
  ModBuilder builder(MapFormat::Doom, log);
  readZscript(lumpOf(names[0], parts[0]), builder, includes);
  readDecorate(lumpOf(names[1], parts[1]), builder, includes);
  MapinfoRead mapinfo;
  readMapinfo(lumpOf(names[2], parts[2]), parts[2].size() % 2 == 0, false, includes, log, mapinfo);
  const ModDefinitions mod = builder.finish(mapinfo.inUse());
  Result result;
  for (const ModClass& c : mod.classes) {
    std::string text = std::string(mod.text(c.name)) + ":" + std::string(mod.text(c.upperParent)) + ">" +
                       std::string(mod.text(c.upperReplaces)) + "#" + std::to_string(c.editorNumber) + "@" +
                       std::to_string(c.line);
    for (uint32_t i = 0; i < c.statementCount; ++i) {
      const ClassStatement& s = mod.statements[c.firstStatement + i];
      text += " " + std::to_string(static_cast<int>(s.what)) + "," + std::to_string(s.value) + "," +
              std::to_string(s.weight) + "," + std::string(mod.text(s.upperClass));
    }
    result.classes.push_back(text);
  }
  for (const auto& [number, entry] : mod.doomEdNums) {
    result.numbers[number] = std::to_string(entry.kind) + entry.name + "@" + std::to_string(entry.place.line);
  }
  // Valued as placed, and with what the monsters drop.
  const DroppedByType noPatch;
  for (const DroppedByType* drops : {static_cast<const DroppedByType*>(nullptr), &noPatch}) {
    DefinitionTable inUse = shipped;
    const ActorsApplied applied = applyActors(mod, MapFormat::Doom, shipped, inUse, drops);
    if (applied.classesDefined != static_cast<int>(mod.classes.size())) __builtin_trap();
    for (const ThingDef& d : inUse.entries) {
      result.definitions.push_back(std::to_string(d.type) + d.description + std::to_string(d.health) + "/" +
                                   std::to_string(d.armor) + "/" + std::to_string(d.ammo) + "/" +
                                   std::to_string(d.points));
    }
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(4);
  std::size_t part = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && part < 3) {
      ++part;
    } else {
      parts[part] += static_cast<char>(data[i]);
    }
  }
  const Result plain = read(parts);
  std::vector<std::string> blank;
  for (const std::string& text : parts) blank.push_back(blanked(text));
  const Result blanks = read(blank);
  if (plain.classes != blanks.classes || plain.numbers != blanks.numbers || plain.definitions != blanks.definitions) {
    __builtin_trap();
  }
  return 0;
}
