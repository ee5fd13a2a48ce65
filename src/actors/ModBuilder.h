#pragma once
// A mod's actor definitions as its readers leave them (the DECORATE and
// ZScript readers fill one builder in the order the engines load the
// lumps), and what they share: the pools of names and statements, the
// constants, and the console's lines. Only what the values use is kept:
// each class's parent, what it replaces, its editor number and the
// statements of its body.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "actors/Classes.h"
#include "io/Ascii.h"
#include "mapinfo/Mapinfo.h"
#include "text/TextLog.h"

namespace veskar {

struct ModDefinitions {
  std::string names;                   // the pool of the classes' names
  std::vector<std::string> lumps;      // the names of the lumps read
  std::vector<ModClass> classes;       // in the order read, no name twice
  NameSlots byName;                    // the classes by their upper names
  std::vector<ClassStatement> statements;
  std::map<int32_t, EditorNumber> doomEdNums;  // of the MAPINFO lumps in use
  bool anyDoomEdNums = false;                  // those lumps hold a DoomEdNums block
  std::vector<TextMessage> messages;

  std::string_view text(NameRef ref) const { return std::string_view(names).substr(ref.at, ref.size); }
  // The index of the class of that upper name, or -1.
  int find(std::string_view upper) const { return find(upper, classNameHash(upper)); }
  int find(std::string_view upper, uint32_t hash) const;
  // Makes byName of the classes; the indices of those whose name an
  // earlier one has.
  std::vector<uint32_t> index();
};

class ModBuilder {
 public:
  // The stock classes are those of `format`'s game.
  ModBuilder(MapFormat format, TextLog& log) : format_(format), log_(log) {}

  MapFormat format() const { return format_; }
  TextLog& log() { return log_; }

  // A lump about to be read: its index among the lumps; room in the pools
  // for what a text of its size holds at most about.
  uint32_t beginLump(const std::string& name, std::size_t textSize);

  NameRef pooled(std::string_view name);
  NameRef pooledUpper(std::string_view name);
  std::string_view text(NameRef ref) const { return out_.text(ref); }

  // A class as its header names it, at its place.
  ModClass header(std::string_view name, uint32_t lump, uint32_t line, std::string_view parent);
  // The class and its statements, unless a stock class has its name (said
  // on the console). One defined under the name of an earlier one is found
  // at the end.
  void define(ModClass defined, std::span<const ClassStatement> statements);
  // extend class NAME: statements after the class's own.
  void extend(std::string_view name, std::vector<ClassStatement> statements);

  std::optional<int64_t> constant(std::string_view upperName) const;
  void setConstant(std::string upperName, int64_t value) { constants_[std::move(upperName)] = value; }

  // ZScript's classes by their upper names, as read so far: each one's
  // parent and the constants of its body, which the Default blocks of it and
  // of the classes derived from it see (the nearest class's first).
  struct ZscriptScope {
    std::string upperParent;
    std::unordered_map<std::string, int64_t> constants;
  };
  ZscriptScope& zscriptScope(std::string_view name) { return zscriptScopes_[upperCased(name)]; }
  // A constant as a Default block of that class sees it.
  std::optional<int64_t> constantFor(std::string_view upperClass, std::string_view upperName) const;
  // mixin class NAME { BODY }: its statements, put where a class names it.
  void defineMixin(std::string_view name, std::vector<ClassStatement> statements);

  // Every class in the order read, the extensions applied, with the
  // DoomEdNums of the MAPINFO lumps in use and the console's lines so far.
  ModDefinitions finish(const MapinfoDefinitions& mapinfo);

 private:
  MapFormat format_;
  TextLog& log_;
  ModDefinitions out_;
  // A class's statements with every mixin statement replaced by the mixin's.
  std::vector<ClassStatement> withMixins(std::span<const ClassStatement> statements, int depth) const;

  std::vector<std::pair<std::string, std::vector<ClassStatement>>> extensions_;
  std::unordered_map<std::string, int64_t> constants_;
  std::unordered_map<std::string, ZscriptScope> zscriptScopes_;
  std::unordered_map<std::string, std::vector<ClassStatement>> mixins_;
};

}  // namespace veskar
