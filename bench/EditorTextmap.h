// The TEXTMAP of the benchmark's editor-style UDMF input, shared by the input
// generator and the in-process timings.
#pragma once

#include <random>
#include <string>

namespace bench {

// A TEXTMAP as map editors write it: the things of the binary level in the
// editor's key order, every flag of the games written out, each followed by
// a vertex block, with "// N" comments, coordinates with three decimals and
// a zdoom namespace.
inline std::string editorTextmap(int things, int types) {
  std::mt19937 random(4321);
  std::uniform_int_distribution<int> type(0, types - 1), coordinate(-8192, 8191), angle(0, 7), flags(0, 31);
  std::string out = "namespace = \"zdoom\";\n\n";
  for (int i = 0; i < things; ++i) {
    const std::string x = std::to_string(coordinate(random)) + ".000", y = std::to_string(coordinate(random)) + ".000";
    const int a = angle(random) * 45, t = 1 + 7 * type(random), f = flags(random);
    out += "thing // " + std::to_string(i) + "\n{\nx = " + x + ";\ny = " + y + ";\nangle = " + std::to_string(a) +
           ";\ntype = " + std::to_string(t) + ";\n";
    if (f & 1) out += "skill1 = true;\nskill2 = true;\n";
    if (f & 2) out += "skill3 = true;\n";
    if (f & 4) out += "skill4 = true;\nskill5 = true;\n";
    if (f & 8) out += "ambush = true;\n";
    if (!(f & 16)) out += "single = true;\n";
    out += "coop = true;\ndm = true;\nclass1 = true;\nclass2 = true;\nclass3 = true;\n}\n\n";
    out += "vertex // " + std::to_string(i) + "\n{\nx = " + x + ";\ny = " + y + ";\n}\n\n";
  }
  return out;
}

}  // namespace bench
