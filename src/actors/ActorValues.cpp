#include "actors/ActorValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>

#include "io/Ascii.h"

namespace veskar {

namespace {

// A spawner's entries are valued this many spawners deep; deeper ones
// spawn nothing, as the engines stop there.
constexpr int kMaxSpawnerDepth = 32;

// A value computed exactly as a fraction, with a long double beside it for
// the rare fraction that outgrows 128 bits.
struct Exact {
  __int128 num = 0;
  __int128 den = 1;
  long double approx = 0;
  bool overflowed = false;

  static Exact of(int64_t numerator, int64_t denominator = 1) {
    Exact e;
    e.num = numerator;
    e.den = denominator;
    e.approx = static_cast<long double>(numerator) / static_cast<long double>(denominator);
    e.reduce();
    return e;
  }
  static __int128 gcd(__int128 a, __int128 b) {
    if (a < 0) a = -a;
    while (b != 0) {
      const __int128 t = a % b;
      a = b;
      b = t;
    }
    return a;
  }
  void reduce() {
    if (den < 0) {
      num = -num;
      den = -den;
    }
    const __int128 g = gcd(num, den);
    if (g > 1) {
      num /= g;
      den /= g;
    }
  }
  Exact operator*(const Exact& other) const {
    Exact e;
    e.approx = approx * other.approx;
    e.overflowed = overflowed || other.overflowed || __builtin_mul_overflow(num, other.num, &e.num) ||
                   __builtin_mul_overflow(den, other.den, &e.den);
    if (!e.overflowed) e.reduce();
    return e;
  }
  Exact operator+(const Exact& other) const {
    Exact e;
    e.approx = approx + other.approx;
    __int128 left, right;
    e.overflowed = overflowed || other.overflowed || __builtin_mul_overflow(num, other.den, &left) ||
                   __builtin_mul_overflow(other.num, den, &right) || __builtin_add_overflow(left, right, &e.num) ||
                   __builtin_mul_overflow(den, other.den, &e.den);
    if (!e.overflowed) e.reduce();
    return e;
  }
  // The nearest integer, halves away from zero, within 64 bits.
  int64_t rounded() const {
    long double value;
    if (overflowed) {
      value = std::round(approx);
    } else {
      const __int128 magnitude = num < 0 ? -num : num;
      __int128 whole = magnitude / den;
      if ((magnitude % den) * 2 >= den) ++whole;
      value = static_cast<long double>(num < 0 ? -whole : whole);
    }
    value = std::clamp<long double>(value, static_cast<long double>(std::numeric_limits<int64_t>::min()),
                                    static_cast<long double>(std::numeric_limits<int64_t>::max()));
    return static_cast<int64_t>(value);
  }
};

// The four values of a definition, exact.
struct Worth {
  Exact health, armor, ammo, points;
  static Worth of(const ThingDef& def) {
    return {Exact::of(def.health), Exact::of(def.armor), Exact::of(def.ammo), Exact::of(def.points)};
  }
  Worth operator*(const Exact& share) const {
    return {health * share, armor * share, ammo * share, points * share};
  }
  Worth operator+(const Worth& other) const {
    return {health + other.health, armor + other.armor, ammo + other.ammo, points + other.points};
  }
  bool isNothing() const {
    return health.num == 0 && armor.num == 0 && ammo.num == 0 && points.num == 0 && !health.overflowed &&
           !armor.overflowed && !ammo.overflowed && !points.overflowed;
  }
};

// How a class is valued.
struct Valued {
  enum Rule { AsDefined, Computed, None } rule = None;
  int32_t number = 0;  // AsDefined: the stock number whose definition stands
  Worth worth;         // Computed
};

// Every class, stock and the mod's, with its parent and, once resolved, its
// kind and values. Ids: the stock classes first, in their table's order,
// then the mod's, in the order read. A node is a few bytes; values are kept
// only for the classes resolved.
class ClassTable {
 public:
  ClassTable(MapFormat format, const ModDefinitions& mod)
      : format_(format), stock_(stockClasses(format)), mod_(mod), nodes_(stock_.size() + mod.classes.size()) {
    values_.reserve(mod.classes.size());  // room, not pages: only the classes resolved are kept
    stockValues_.reserve(stock_.size());
    for (const StockClass& row : stock_) stockValues_.push_back(row.values);
    giveStockDrops();
    for (std::size_t i = 0; i < stock_.size(); ++i) nodes_[i] = Node{stock_[i].parent, -1, stock_[i].kind, State::Done};
    // Each parent found once: most classes are walked by more than one question.
    for (std::size_t i = 0; i < mod.classes.size(); ++i) {
      nodes_[stock_.size() + i].parent = find(mod.text(mod.classes[i].upperParent));
    }
    actor_ = find("ACTOR");
    ammo_ = find("AMMO");
  }

  int find(std::string_view upper) const {
    const uint32_t hash = classNameHash(upper);
    if (const int stock = findStockClass(format_, upper, hash); stock >= 0) return stock;
    const int modIndex = mod_.find(upper, hash);
    return modIndex < 0 ? -1 : static_cast<int>(stock_.size()) + modIndex;
  }
  // The class its definition names as its parent, resolved or not; -1: none.
  int namedParent(int id) const { return node(id).parent; }
  bool isMod(int id) const { return static_cast<std::size_t>(id) >= stock_.size(); }
  const StockClass* stock(int id) const { return isMod(id) ? nullptr : &stock_[static_cast<std::size_t>(id)]; }
  const ModClass& mod(int id) const { return mod_.classes[static_cast<std::size_t>(id) - stock_.size()]; }
  std::string_view name(int id) const {
    return isMod(id) ? mod_.text(mod(id).name) : std::string_view(stock_[static_cast<std::size_t>(id)].name);
  }
  int parent(int id) { return resolved(id) ? node(id).parent : -1; }
  ClassKind kind(int id) const { return node(id).kind; }
  const ClassValues& values(int id) const {
    return isMod(id) ? values_[static_cast<std::size_t>(node(id).values)] : stockValues_[static_cast<std::size_t>(id)];
  }
  int ammo() const { return ammo_; }
  std::span<const DropItem> drops(const ClassValues& values) const {
    return std::span<const DropItem>(drops_).subspan(values.dropsAt, values.dropCount);
  }

  // Resolves the class: its parents' values, then its own statements.
  // False when a parent names no class or the chain of parents loops.
  bool resolved(int id) {
    std::vector<int> chain;
    int at = id;
    while (node(at).state == State::Pending) {
      Node& pending = node(at);
      pending.state = State::Busy;
      chain.push_back(at);
      if (pending.parent < 0) break;
      at = pending.parent;
    }
    const bool good = node(at).state == State::Done;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      Node& child = node(*it);
      if (!good) {
        child.state = State::Unresolved;
        continue;
      }
      child.kind = node(child.parent).kind;
      ClassValues values = this->values(child.parent);
      apply(mod(*it), values);
      child.values = static_cast<int32_t>(values_.size());
      values_.push_back(std::move(values));
      child.state = State::Done;
    }
    return node(id).state == State::Done;
  }

 private:
  enum class State : uint8_t { Pending, Busy, Done, Unresolved };
  struct Node {
    int32_t parent = -1;
    int32_t values = -1;  // a mod's class's, in values_
    ClassKind kind = ClassKind::Other;
    State state = State::Pending;
  };
  Node& node(int id) { return nodes_[static_cast<std::size_t>(id)]; }
  const Node& node(int id) const { return nodes_[static_cast<std::size_t>(id)]; }

  // What the engines' own monsters drop: in Doom's game a zombieman and an SS
  // a clip, a shotgun guy his shotgun, a chaingunner his chaingun; in
  // Hexen's nothing.
  void giveStockDrops() {
    if (format_ != MapFormat::Doom) return;
    static constexpr std::pair<std::string_view, std::string_view> kDrops[] = {
        {"ZOMBIEMAN", "CLIP"}, {"WOLFENSTEINSS", "CLIP"}, {"SHOTGUNGUY", "SHOTGUN"}, {"CHAINGUNGUY", "CHAINGUN"}};
    for (const auto& [monster, item] : kDrops) {
      const int id = findStockClass(format_, monster, classNameHash(monster));
      if (id < 0) continue;
      ClassValues& v = stockValues_[static_cast<std::size_t>(id)];
      v.dropsAt = static_cast<uint32_t>(drops_.size());
      v.dropCount = 1;
      drops_.push_back({item, 255, 1, false});
    }
  }

  void apply(const ModClass& defined, ClassValues& v) {
    bool ownDrops = false;  // a class's first DropItem starts a list of its own
    for (uint32_t i = 0; i < defined.statementCount; ++i) {
      const ClassStatement& s = mod_.statements[defined.firstStatement + i];
      switch (s.what) {
        case Statement::Health: v.health = s.value; break;
        case Statement::Monster: v.countKill = true; break;
        case Statement::ClearFlags: v.countKill = v.friendly = false; break;
        case Statement::SkipSuper:
          v = actor_ >= 0 ? values(actor_) : ClassValues{};
          ownDrops = false;
          break;
        case Statement::Amount: v.amount = s.value; break;
        case Statement::SaveAmount: v.saveAmount = s.value; break;
        case Statement::AmmoGive1: v.ammoGive1 = s.value; break;
        case Statement::AmmoGive2: v.ammoGive2 = s.value; break;
        case Statement::AmmoType1: v.ammoType1 = mod_.text(s.upperClass); break;
        case Statement::AmmoType2: v.ammoType2 = mod_.text(s.upperClass); break;
        case Statement::DropItem:
          if (!ownDrops) {
            v.dropsAt = static_cast<uint32_t>(drops_.size());
            v.dropCount = 0;
          }
          ownDrops = true;
          drops_.push_back({mod_.text(s.upperClass), s.value, s.weight, s.weightGiven});
          ++v.dropCount;
          break;
        case Statement::SetCountKill: v.countKill = true; break;
        case Statement::ClearCountKill: v.countKill = false; break;
        case Statement::SetFriendly: v.friendly = true; break;
        case Statement::ClearFriendly: v.friendly = false; break;
        case Statement::Mixin: break;  // none is left once the reading is done
      }
    }
  }

  MapFormat format_;
  const std::span<const StockClass> stock_;
  const ModDefinitions& mod_;
  std::vector<Node> nodes_;
  std::vector<ClassValues> stockValues_;  // the stock classes', with their drops
  std::vector<ClassValues> values_;  // of the mod's classes resolved
  std::vector<DropItem> drops_;      // the lists of the mod's classes, each in one piece
  int actor_ = -1, ammo_ = -1;
};

// Values the classes of a mod by the definitions.
class Valuer {
 public:
  // `replacedBy`: by class, the class that replaces it, or -1.
  Valuer(ClassTable& classes, const DefinitionTable& asLoaded, const DefinitionTable& inUse,
         const std::vector<int32_t>& replacedBy)
      : classes_(classes),
        replacedBy_(replacedBy),
        spawned_(replacedBy.size(), kNotYet),
        passedAt_(replacedBy.size(), -1),
        knownAncestors_(replacedBy.size(), kNotYet),
        belowAmmo_(replacedBy.size(), kNotYet) {
    for (const ThingDef& def : asLoaded.entries) loaded_.emplace(def.type, &def);
    for (const ThingDef& def : inUse.entries) current_.emplace(def.type, &def);
  }

  // The class a placed class spawns: its replacement's replacement and so
  // on; a chain that comes back to a class it passed ends at that class.
  // Kept for every class on the way: a class on the way into a loop spawns
  // the class where the loop is entered, one in the loop itself.
  int spawned(int id) {
    std::vector<int> passed;
    int result = id;
    for (int next = id;;) {
      if (spawned_[index(next)] != kNotYet) {
        result = spawned_[index(next)];
        break;
      }
      if (const int32_t seen = passedAt_[index(next)]; seen >= 0) {
        for (std::size_t i = static_cast<std::size_t>(seen); i < passed.size(); ++i) {
          spawned_[index(passed[i])] = passed[i];
          passedAt_[index(passed[i])] = -1;
        }
        passed.resize(static_cast<std::size_t>(seen));
        result = next;
        break;
      }
      passedAt_[index(next)] = static_cast<int32_t>(passed.size());
      passed.push_back(next);
      if (replacedBy_[index(next)] < 0) {
        result = next;
        break;
      }
      next = replacedBy_[index(next)];
    }
    for (int walked : passed) {
      spawned_[index(walked)] = result;
      passedAt_[index(walked)] = -1;
    }
    return spawned_[index(id)] != kNotYet ? spawned_[index(id)] : result;
  }

  // Kept by class and depth below the top: a spawner's entries may name the
  // same spawners again and again. A placed class is valued at the top once
  // for each type that places it, which costs no more than its own entries.
  Valued value(int id, int depth = 0) {
    if (depth == 0) return valueOnce(id, depth);
    const int64_t key = static_cast<int64_t>(id) * (kMaxSpawnerDepth + 1) + depth;
    if (const auto it = values_.find(key); it != values_.end()) return it->second;
    Valued valued = valueOnce(id, depth);
    values_.emplace(key, valued);
    return valued;
  }

  Valued valueOnce(int id, int depth) {
    if (!classes_.resolved(id)) return {};
    const int known = knownAncestor(id);
    if (known == id) return {Valued::AsDefined, classes_.stock(id)->number, {}};  // rule 1
    if (known >= 0 && classes_.values(id) == classes_.values(known)) {
      return {Valued::Computed, 0, Worth::of(*loaded_.at(static_cast<int16_t>(classes_.stock(known)->number)))};  // rule 2
    }
    // A copy: valuing a spawner's entries resolves more classes, whose
    // values are added to where this class's are kept.
    const ClassValues v = classes_.values(id);
    switch (classes_.kind(id)) {
      case ClassKind::Special: return {Valued::Computed, 0, {}};  // rule 4
      case ClassKind::Spawner: return spawner(v, depth);          // rule 5
      case ClassKind::Custom:
      case ClassKind::Backpack: return {};
      default: break;
    }
    Valued valued{Valued::Computed, 0, {}};
    valued.worth.points = Exact::of(v.countKill && !v.friendly ? v.health : 0);
    switch (classes_.kind(id)) {
      case ClassKind::Ammo: {
        const std::optional<Exact> unit = unitOf(id);
        if (!unit) return {};
        valued.worth.ammo = Exact::of(v.amount) * *unit;
        break;
      }
      case ClassKind::Weapon: {
        const std::optional<Exact> ammo = weaponAmmo(v);
        if (!ammo) return {};
        valued.worth.ammo = *ammo;
        break;
      }
      case ClassKind::Health: valued.worth.health = Exact::of(v.amount); break;
      case ClassKind::HealthPickup: valued.worth.health = Exact::of(v.health); break;
      case ClassKind::Armor: valued.worth.armor = Exact::of(v.saveAmount); break;
      default: break;
    }
    return valued;
  }

  // The worth a value stands for.
  std::optional<Worth> worthOf(const Valued& valued) const {
    if (valued.rule == Valued::None) return std::nullopt;
    if (valued.rule == Valued::Computed) return valued.worth;
    const auto it = current_.find(static_cast<int16_t>(valued.number));
    return it == current_.end() ? std::optional<Worth>() : Worth::of(*it->second);
  }
  const ThingDef* currentDefinition(int32_t number) const {
    const auto it = current_.find(static_cast<int16_t>(number));
    return it == current_.end() ? nullptr : it->second;
  }

 private:
  bool isKnownStock(int id) const {
    const StockClass* row = classes_.stock(id);
    return row && row->number != 0 && row->number >= INT16_MIN && row->number <= INT16_MAX &&
           loaded_.count(static_cast<int16_t>(row->number));
  }
  // The class itself when it is a stock class the definitions know, else
  // its nearest ancestor that is; -1 when none is. Kept for each class on
  // the way, so that long chains of numbered classes are walked once.
  int knownAncestor(int id) {
    std::vector<int> walked;
    int found = -1;
    for (int at = id; at >= 0; at = classes_.parent(at)) {
      if (knownAncestors_[index(at)] != kNotYet) {
        found = knownAncestors_[index(at)];
        break;
      }
      if (isKnownStock(at)) {
        found = at;
        break;
      }
      walked.push_back(at);
    }
    for (int at : walked) knownAncestors_[index(at)] = found;
    return found;
  }
  // What one unit of an ammunition is worth: the ammo of the definition of
  // the class right below Ammo among its ancestors, divided by that class's
  // stock amount.
  std::optional<Exact> unitOf(int id) {
    if (!classes_.resolved(id)) return std::nullopt;
    const int below = belowAmmo(id);
    const StockClass* row = below < 0 ? nullptr : classes_.stock(below);
    if (!row || row->values.amount == 0 || !isKnownStock(below)) return std::nullopt;
    return Exact::of(loaded_.at(static_cast<int16_t>(row->number))->ammo, row->values.amount);
  }
  // The class right below Ammo among the class and its ancestors; -1: none.
  // Kept for each class on the way, as knownAncestor keeps its answers.
  int belowAmmo(int id) {
    std::vector<int> walked;
    int found = -1;
    for (int at = id; at >= 0;) {
      if (belowAmmo_[index(at)] != kNotYet) {
        found = belowAmmo_[index(at)];
        break;
      }
      walked.push_back(at);
      const int up = classes_.parent(at);
      if (up >= 0 && up == classes_.ammo()) {
        found = at;
        break;
      }
      at = up;
    }
    for (int at : walked) belowAmmo_[index(at)] = found;
    return found;
  }
  std::optional<Exact> weaponAmmo(const ClassValues& v) {
    Exact total = Exact::of(0);
    for (const auto& [give, type] : {std::pair{v.ammoGive1, v.ammoType1}, std::pair{v.ammoGive2, v.ammoType2}}) {
      if (type.empty()) continue;
      const int ammo = classes_.find(type);
      const std::optional<Exact> unit = ammo < 0 ? std::nullopt : unitOf(ammo);
      if (!unit) return std::nullopt;
      total = total + Exact::of(give) * *unit;
    }
    return total;
  }
  // The expected worth of what a spawner spawns.
  Valued spawner(const ClassValues& v, int depth) {
    Valued valued{Valued::Computed, 0, {}};
    if (depth >= kMaxSpawnerDepth) return valued;
    int64_t weights = 0;
    for (const DropItem& item : classes_.drops(v)) {
      if (item.upperClass != "NONE") weights += item.weight < 0 ? 1 : item.weight;
    }
    if (weights == 0) return valued;
    for (uint32_t i = 0; i < v.dropCount; ++i) {
      const DropItem item = classes_.drops(v)[i];  // a copy, for the same reason
      if (item.upperClass == "NONE") continue;
      const int found = classes_.find(item.upperClass);
      if (found < 0) return {};
      const std::optional<Worth> worth = worthOf(value(spawned(found), depth + 1));
      if (!worth) return {};
      const int64_t weight = item.weight < 0 ? 1 : item.weight;
      const int64_t chance = std::clamp<int32_t>(item.probability, 0, 255) + 1;
      valued.worth = valued.worth + *worth * (Exact::of(weight, weights) * Exact::of(chance, 256));
    }
    return valued;
  }


 public:
  // What one entry of a monster's drop list gives when it drops, the class
  // it names spawned as the engines spawn it: an ammunition its amount
  // (written, else half its own, at least 1), a weapon half of each of its
  // gives, anything else what it gives when placed; none for a class of no
  // value. Its points are no part of it.
  std::optional<Worth> dropGives(const DropItem& item) {
    const int named = classes_.find(item.upperClass);
    if (named < 0) return std::nullopt;
    const int id = spawned(named);
    if (!classes_.resolved(id)) return std::nullopt;
    const ClassValues v = classes_.values(id);
    Worth gives;
    if (classes_.kind(id) == ClassKind::Ammo) {
      const std::optional<Exact> unit = unitOf(id);
      if (!unit) return std::nullopt;
      const int64_t units = item.weightGiven && item.weight > 0 ? item.weight : std::max<int64_t>(1, v.amount / 2);
      gives.ammo = Exact::of(units) * *unit;
    } else if (classes_.kind(id) == ClassKind::Weapon) {
      ClassValues halved = v;
      halved.ammoGive1 = static_cast<int32_t>(floorHalf(v.ammoGive1));
      halved.ammoGive2 = static_cast<int32_t>(floorHalf(v.ammoGive2));
      const std::optional<Exact> ammo = weaponAmmo(halved);
      if (!ammo) return std::nullopt;
      gives.ammo = *ammo;
    } else {
      const std::optional<Worth> placed = worthOf(value(id));
      if (!placed) return std::nullopt;
      gives = *placed;
      gives.points = Exact::of(0);
    }
    return gives;
  }
  // The expected worth of a drop list: each entry on its own, with the
  // chance (PROBABILITY + 1) / 256.
  Worth dropWorth(std::span<const DropItem> drops) {
    Worth total;
    for (const DropItem& item : drops) {
      if (item.upperClass == "NONE" || item.probability < 0) continue;
      const std::optional<Worth> gives = dropGives(item);
      if (!gives) continue;
      const int64_t chance = std::min<int32_t>(item.probability, 255) + 1;
      total = total + *gives * Exact::of(chance, 256);
    }
    return total;
  }

 private:
  static int64_t floorHalf(int64_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

  static std::size_t index(int id) { return static_cast<std::size_t>(id); }
  static constexpr int32_t kNotYet = -2;  // in the answers kept by class: not asked yet

  ClassTable& classes_;
  const std::vector<int32_t>& replacedBy_;
  // By class: the class it spawns; where it stands in the walk under way
  // (-1: not in it); its nearest known ancestor; the class below Ammo.
  std::vector<int32_t> spawned_, passedAt_, knownAncestors_, belowAmmo_;
  std::unordered_map<int64_t, Valued> values_;
  std::unordered_map<int16_t, const ThingDef*> loaded_, current_;  // the first definition of each type
};

ThingDef definitionOf(int16_t type, std::string_view name, const Worth& worth) {
  ThingDef def;
  def.type = type;
  def.health = worth.health.rounded();
  def.armor = worth.armor.rounded();
  def.ammo = worth.ammo.rounded();
  def.points = worth.points.rounded();
  std::string description(name);
  if (def.health == 0 && def.armor == 0 && def.ammo == 0 && def.points == 0) description = "*" + description;
  description.resize(std::min<std::size_t>(description.size(), kDescriptionChars));
  std::memcpy(def.description, description.data(), description.size());
  return def;
}

// What a type becomes: its definitions as they are, a definition of its
// own, or none (an unknown type).
struct TypeOutcome {
  enum { Unchanged, Defined, Unknown } what = Unchanged;
  ThingDef def;
};

// `outcomes` in increasing type, each type once.
void applyOutcomes(const std::vector<std::pair<int16_t, TypeOutcome>>& outcomes, DefinitionTable& inUse) {
  std::vector<int32_t> outcomeOf(65536, -1);  // by type (as uint16_t): its index in outcomes
  for (std::size_t i = 0; i < outcomes.size(); ++i) outcomeOf[static_cast<uint16_t>(outcomes[i].first)] = static_cast<int32_t>(i);
  std::vector<ThingDef> kept;
  kept.reserve(inUse.entries.size());
  for (const ThingDef& def : inUse.entries) {
    const int32_t found = outcomeOf[static_cast<uint16_t>(def.type)];
    if (found < 0 || outcomes[static_cast<std::size_t>(found)].second.what == TypeOutcome::Unchanged) {
      kept.push_back(def);
    } else if (outcomes[static_cast<std::size_t>(found)].second.what == TypeOutcome::Defined) {
      kept.push_back(outcomes[static_cast<std::size_t>(found)].second.def);  // in the place of the table's
    }
  }
  std::vector<bool> had(65536);
  for (const ThingDef& def : inUse.entries) had[static_cast<uint16_t>(def.type)] = true;
  for (const auto& [type, outcome] : outcomes) {
    if (outcome.what == TypeOutcome::Defined && !had[static_cast<uint16_t>(type)]) kept.push_back(outcome.def);
  }
  inUse.entries = std::move(kept);
}

// What the monsters of a run drop, as the definitions of the types that
// place them: every definition with points, of a type whose class is no
// friend, gets the expected health, armor and ammo of its class's drops.
class DropValues {
 public:
  DropValues(ClassTable& classes, const DefinitionTable& asLoaded, const DefinitionTable& inUse,
             const std::vector<int32_t>& replacedBy, const std::vector<int32_t>& classOf, const DroppedByType& patch,
             MapFormat format)
      : classes_(classes), valuer_(classes, asLoaded, inUse, replacedBy), classOf_(classOf), patch_(patch),
        format_(format) {}

  // The expected worth of what a thing of the type drops.
  Worth ofType(int16_t type) {
    const int32_t placed = classOf_[static_cast<uint16_t>(type)];
    if (placed < 0) return {};
    const int spawned = valuer_.spawned(placed);
    if (!classes_.resolved(spawned)) return {};
    std::vector<DropItem> drops;
    if (const auto it = patch_.find(type); it != patch_.end() && !classes_.isMod(spawned)) {
      // A patch's dropped item takes the place of the stock monster's list.
      const auto& byNumber = stockByNumber();
      const auto item = it->second ? byNumber.find(*it->second) : byNumber.end();
      if (item != byNumber.end()) drops.push_back({item->second, 255, 1, false});
    } else {
      const std::span<const DropItem> own = classes_.drops(classes_.values(spawned));
      drops.assign(own.begin(), own.end());  // a copy: valuing resolves classes, whose drop lists grow the pool
    }
    return valuer_.dropWorth(drops);
  }

 private:
  ClassTable& classes_;
  Valuer valuer_;
  const std::vector<int32_t>& classOf_;
  const DroppedByType& patch_;
  MapFormat format_;
  std::unordered_map<int32_t, std::string_view> stockByNumber_;  // the first stock class of each number

  // Made when a patch's dropped item is first looked up: most runs have none.
  const std::unordered_map<int32_t, std::string_view>& stockByNumber() {
    if (stockByNumber_.empty()) {
      for (const StockClass& row : stockClasses(format_)) {
        if (row.number != 0) stockByNumber_.emplace(row.number, row.upperName);
      }
    }
    return stockByNumber_;
  }
};

void addDrops(DropValues& drops, const std::vector<bool>& friendlyTypes, DefinitionTable& inUse) {
  std::unordered_map<int16_t, Worth> byType;
  for (ThingDef& def : inUse.entries) {
    if (def.points == 0) continue;
    if (!friendlyTypes.empty() && friendlyTypes[static_cast<uint16_t>(def.type)]) continue;
    auto it = byType.find(def.type);
    if (it == byType.end()) it = byType.emplace(def.type, drops.ofType(def.type)).first;
    if (it->second.isNothing()) continue;  // most monsters drop nothing
    def.health = (Exact::of(def.health) + it->second.health).rounded();
    def.armor = (Exact::of(def.armor) + it->second.armor).rounded();
    def.ammo = (Exact::of(def.ammo) + it->second.ammo).rounded();
  }
}

constexpr int32_t kNoClass = INT32_MIN;

// By type (as uint16_t): the stock class of its number, else kNoClass.
std::vector<int32_t> stockClassesOfTypes(std::span<const StockClass> stock) {
  std::vector<int32_t> classOf(65536, kNoClass);
  for (std::size_t i = 0; i < stock.size(); ++i) {
    const int32_t number = stock[i].number;
    if (number != 0 && number >= INT16_MIN && number <= INT16_MAX) classOf[static_cast<uint16_t>(number)] = static_cast<int32_t>(i);
  }
  return classOf;
}

}  // namespace

ActorsApplied applyActors(const ModDefinitions& mod, MapFormat format, const DefinitionTable& asLoaded,
                          DefinitionTable& inUse, const DroppedByType* drops) {
  ActorsApplied applied;
  applied.classesDefined = static_cast<int>(mod.classes.size());
  applied.messages = mod.messages;
  const std::span<const StockClass> stock = stockClasses(format);
  ClassTable classes(format, mod);
  const std::size_t firstMod = stock.size();

  // The console's lines on names that name no class, in the order read.
  std::vector<int32_t> replacedBy(firstMod + mod.classes.size(), -1);
  std::vector<int32_t> headerNumbers(32768, -1);  // the last DECORATE actor of each number (1 to 32767)
  for (std::size_t i = 0; i < mod.classes.size(); ++i) {
    const ModClass& defined = mod.classes[i];
    const int id = static_cast<int>(firstMod + i);
    auto say = [&](const char* what) {
      applied.messages.push_back(
          {defined.order, {mod.lumps[defined.lump], defined.line}, std::string(mod.text(defined.name)) + what});
    };
    if (classes.namedParent(id) < 0) say(": its parent is no class");
    if (defined.upperReplaces.size != 0) {
      const int replaced = classes.find(mod.text(defined.upperReplaces));
      if (replaced < 0) {
        say(": what it replaces is no class");
      } else {
        replacedBy[static_cast<std::size_t>(replaced)] = id;  // the last one read wins
      }
    }
    if (defined.editorNumber != 0) headerNumbers[static_cast<std::size_t>(defined.editorNumber)] = id;
  }
  for (const auto& [number, entry] : mod.doomEdNums) {
    if (entry.kind == EditorNumber::Class && classes.find(upperCased(entry.name)) < 0) {
      applied.messages.push_back(
          {entry.order, entry.place, "DoomEdNums " + std::to_string(number) + ": " + entry.name + " is no class"});
    }
  }
  std::stable_sort(applied.messages.begin(), applied.messages.end(),
                   [](const TextMessage& a, const TextMessage& b) { return a.order < b.order; });

  // The types: every number that names a class, by type (as uint16_t).
  constexpr int32_t kNone = -1, kSpecial = -2;
  std::vector<int32_t> classOf = stockClassesOfTypes(stock);
  auto at = [](int32_t type) { return static_cast<uint16_t>(type); };
  std::map<int16_t, std::string> specials;
  auto inRange = [](int32_t n) { return n >= INT16_MIN && n <= INT16_MAX; };
  for (const auto& [number, entry] : mod.doomEdNums) {
    if (!inRange(number)) continue;
    const auto type = static_cast<int16_t>(number);
    if (entry.kind == EditorNumber::None) {
      classOf[at(type)] = kNone;
    } else if (entry.kind == EditorNumber::Special) {
      classOf[at(type)] = kSpecial;
      specials[type] = entry.name;
    } else if (const int found = classes.find(upperCased(entry.name)); found >= 0) {
      classOf[at(type)] = found;
    }
  }
  for (int32_t number = 1; number < 32768; ++number) {
    if (headerNumbers[static_cast<std::size_t>(number)] >= 0) classOf[at(number)] = headerNumbers[static_cast<std::size_t>(number)];
  }

  Valuer valuer(classes, asLoaded, inUse, replacedBy);
  std::vector<std::pair<int16_t, TypeOutcome>> outcomes;  // in increasing type
  applied.friendlyTypes.assign(65536, false);
  for (int32_t number = INT16_MIN; number <= INT16_MAX; ++number) {
    const int32_t placed = classOf[at(number)];
    if (placed == kNoClass) continue;
    const auto type = static_cast<int16_t>(number);
    if (placed == kNone) {
      outcomes.push_back({type, {TypeOutcome::Defined, definitionOf(type, "none", {})}});
      continue;
    }
    if (placed == kSpecial) {
      outcomes.push_back({type, {TypeOutcome::Defined, definitionOf(type, specials[type], {})}});
      continue;
    }
    const int spawned = valuer.spawned(placed);
    if (classes.isMod(spawned)) ++applied.typesValued;
    const Valued valued = valuer.value(spawned);
    if (classes.resolved(spawned) && classes.values(spawned).friendly) {
      applied.friendlyTypes[at(type)] = true;
    }
    if (valued.rule == Valued::None) {
      outcomes.push_back({type, {TypeOutcome::Unknown, {}}});
    } else if (valued.rule == Valued::AsDefined) {
      if (valued.number == type) continue;  // the definition itself
      TypeOutcome outcome{TypeOutcome::Defined, *valuer.currentDefinition(valued.number)};
      outcome.def.type = type;
      outcomes.push_back({type, outcome});
    } else {
      const std::string_view name = classes.name(spawned);
      outcomes.push_back(
          {type, {TypeOutcome::Defined, definitionOf(type, name[0] == '$' ? name.substr(1) : name, valued.worth)}});
    }
  }
  applyOutcomes(outcomes, inUse);
  if (drops) {
    const DefinitionTable valued = inUse;  // what the drops give, kept while inUse gets them
    DropValues dropValues(classes, asLoaded, valued, replacedBy, classOf, *drops, format);
    addDrops(dropValues, applied.friendlyTypes, inUse);
  }
  return applied;
}

void applyDrops(MapFormat format, const DefinitionTable& asLoaded, DefinitionTable& inUse, const DroppedByType& drops) {
  const ModDefinitions none;
  ClassTable classes(format, none);
  const std::span<const StockClass> stock = stockClasses(format);
  const std::vector<int32_t> replacedBy(stock.size(), -1);
  const std::vector<int32_t> classOf = stockClassesOfTypes(stock);
  const DefinitionTable valued = inUse;
  DropValues dropValues(classes, asLoaded, valued, replacedBy, classOf, drops, format);
  addDrops(dropValues, {}, inUse);
}

}  // namespace veskar
