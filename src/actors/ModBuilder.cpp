#include "actors/ModBuilder.h"

#include <algorithm>

#include "io/Ascii.h"
#include "io/Platform.h"

namespace veskar {

namespace {

// Room for more, kept growing by doubling: a pool copied at each doubling
// costs as much again.
template <class Container>
void roomFor(Container& pool, std::size_t more) {
  const std::size_t need = pool.size() + more;
  if (need > pool.capacity()) pool.reserve(std::max(need, pool.capacity() * 2));
}

}  // namespace

int ModDefinitions::find(std::string_view upper, uint32_t hash) const {
  return byName.find(hash, [&](uint32_t index) { return equalsUpperCased(text(classes[index].name), upper); });
}

std::vector<uint32_t> ModDefinitions::index() {
  byName.reset(classes.size());
  std::vector<uint32_t> again;
  for (uint32_t i = 0; i < classes.size(); ++i) {
    const std::string_view name = text(classes[i].name);
    if (byName.insert(classes[i].hash, i,
                      [&](uint32_t other) { return equalsIgnoringCase(text(classes[other].name), name); }) >= 0) {
      again.push_back(i);
    }
  }
  return again;
}

uint32_t ModBuilder::beginLump(const std::string& name, std::size_t textSize) {
  // A class of a text of actors takes about this many of its bytes.
  roomFor(out_.names, textSize / 4);
  roomFor(out_.statements, textSize / 64);
  roomFor(out_.classes, textSize / 128);
  // The classes are the largest pool: on large pages a text of a hundred
  // thousand actors takes a few faults for them, not thousands; only the
  // last page's unused part is memory spent for it.
  platform::adviseLargePages(out_.classes.data(), out_.classes.capacity() * sizeof(ModClass));
  out_.lumps.push_back(name);
  return static_cast<uint32_t>(out_.lumps.size() - 1);
}

NameRef ModBuilder::pooled(std::string_view name) {
  std::string& names = out_.names;
  const NameRef ref{static_cast<uint32_t>(names.size()), static_cast<uint32_t>(name.size())};
  names += name;
  return ref;
}

NameRef ModBuilder::pooledUpper(std::string_view name) {
  const NameRef ref = pooled(name);
  std::string& names = out_.names;
  char* const end = names.data() + names.size();  // a pointer: the bytes written could alias a size
  for (char* c = names.data() + ref.at; c != end; ++c) *c = upperAscii(*c);
  return ref;
}

ModClass ModBuilder::header(std::string_view name, uint32_t lump, uint32_t line, std::string_view parent) {
  ModClass defined;
  defined.name = pooled(name);
  defined.upperParent = pooledUpper(parent);
  defined.lump = lump;
  defined.line = line;
  return defined;
}

void ModBuilder::define(ModClass defined, std::span<const ClassStatement> statements) {
  const std::string upper = upperCased(out_.text(defined.name));
  defined.hash = classNameHash(upper);
  if (findStockClass(format_, upper, defined.hash) >= 0) {
    return log_.say({out_.lumps[defined.lump], defined.line},
                    "class " + std::string(out_.text(defined.name)) + " defined again");
  }
  defined.order = log_.take();
  defined.firstStatement = static_cast<uint32_t>(out_.statements.size());
  defined.statementCount = static_cast<uint32_t>(statements.size());
  out_.statements.insert(out_.statements.end(), statements.begin(), statements.end());
  out_.classes.push_back(defined);
}

void ModBuilder::extend(std::string_view name, std::vector<ClassStatement> statements) {
  extensions_.emplace_back(upperCased(name), std::move(statements));
}

std::optional<int64_t> ModBuilder::constant(std::string_view upperName) const {
  const auto it = constants_.find(std::string(upperName));
  if (it == constants_.end()) return std::nullopt;
  return it->second;
}

std::optional<int64_t> ModBuilder::constantFor(std::string_view upperClass, std::string_view upperName) const {
  std::string at(upperClass);
  const std::string name(upperName);
  // A chain of parents that loops is walked no further than any could be long.
  for (std::size_t steps = 0; steps <= zscriptScopes_.size(); ++steps) {
    const auto scope = zscriptScopes_.find(at);
    if (scope == zscriptScopes_.end()) break;
    if (const auto it = scope->second.constants.find(name); it != scope->second.constants.end()) return it->second;
    at = scope->second.upperParent;
  }
  return constant(upperName);
}

void ModBuilder::defineMixin(std::string_view name, std::vector<ClassStatement> statements) {
  mixins_[upperCased(name)] = std::move(statements);
}

std::vector<ClassStatement> ModBuilder::withMixins(std::span<const ClassStatement> statements, int depth) const {
  // Mixins that name mixins are followed this deep, so that one that names itself ends.
  constexpr int kMaxMixinDepth = 16;
  std::vector<ClassStatement> out;
  for (const ClassStatement& statement : statements) {
    if (statement.what != Statement::Mixin) {
      out.push_back(statement);
      continue;
    }
    const auto mixin = mixins_.find(std::string(out_.text(statement.upperClass)));
    if (mixin == mixins_.end() || depth >= kMaxMixinDepth) continue;  // names no mixin: skipped
    const std::vector<ClassStatement> inner = withMixins(mixin->second, depth + 1);
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

ModDefinitions ModBuilder::finish(const MapinfoDefinitions& mapinfo) {
  // A class defined under the name of an earlier one is skipped.
  const std::vector<uint32_t> again = out_.index();
  if (!again.empty()) {
    std::vector<ModClass> kept;
    kept.reserve(out_.classes.size() - again.size());
    std::size_t next = 0;
    for (uint32_t i = 0; i < out_.classes.size(); ++i) {
      const ModClass& defined = out_.classes[i];
      if (next < again.size() && again[next] == i) {
        ++next;
        log_.messages.push_back({defined.order, {out_.lumps[defined.lump], defined.line},
                                 "class " + std::string(out_.text(defined.name)) + " defined again"});
      } else {
        kept.push_back(defined);
      }
    }
    out_.classes = std::move(kept);
    out_.index();
  }
  // mixin NAME: the mixin's statements where it stands.
  if (!mixins_.empty() || std::any_of(out_.statements.begin(), out_.statements.end(),
                                      [](const ClassStatement& s) { return s.what == Statement::Mixin; })) {
    for (ModClass& defined : out_.classes) {
      const std::span<const ClassStatement> own(out_.statements.data() + defined.firstStatement, defined.statementCount);
      if (std::none_of(own.begin(), own.end(), [](const ClassStatement& s) { return s.what == Statement::Mixin; })) {
        continue;
      }
      const std::vector<ClassStatement> all = withMixins(own, 0);
      defined.firstStatement = static_cast<uint32_t>(out_.statements.size());
      defined.statementCount = static_cast<uint32_t>(all.size());
      out_.statements.insert(out_.statements.end(), all.begin(), all.end());
    }
    for (auto& [name, statements] : extensions_) statements = withMixins(statements, 0);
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
  out_.doomEdNums = mapinfo.doomEdNums;
  out_.anyDoomEdNums = mapinfo.anyDoomEdNums;
  out_.messages = log_.messages;
  return std::move(out_);
}

}  // namespace veskar
