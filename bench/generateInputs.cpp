// Writes the benchmark inputs into a directory:
//   lumps-N.wad            N lumps (1,000 / 40,000 / 400,000), the level marker
//                          and its THINGS lump near the end of the directory
//   doom-N.wad, hexen-N.wad  a level of N things (1,000 / 100,000 / 1,000,000)
//                          of 300 distinct types, in each map format
//   udmf-N.wad             the Doom-format level of N things (1,000 / 100,000 /
//                          1,000,000) converted to UDMF, with the vertices,
//                          lines, sides and sectors of a room per 64 things
//   levels-32.wad          32 Doom-format levels MAP01 to MAP32 of 400 things
//                          each, for the all-levels case when freedoom2.wad
//                          is not installed
//   dehacked-100000.wad    the 100,000-thing Doom level with a DEHACKED patch of
//                          1 MB
//   tiny-N.wad             N levels of one thing each (1,000 / 20,000), for
//                          the memory of an all-levels run
//   veskar3x.dat           512 definitions covering the 300 types
//   lumps-1000000.wad      1,000,000 lumps, for the memory of a lookup
//   udmf-editor-1000000.wad  a UDMF level of 1,000,000 things as map editors
//                          write it (editorTextmap)
//   udmf-1000000.pk3       udmf-1000000.wad as maps/MAP01.wad in a PK3, deflated,
//                          and udmf-1000000.deflate, that entry's deflate stream
//   actors-100000.pk3      a mod's DECORATE of 100,000 actors with states and obituaries (30 MB,
//                          stored) and a level placing 4,000 of their numbers;
//   actors-100000-deflated.pk3  the same with the DECORATE deflated, and
//                          actors-100000.deflate, that entry's deflate stream
//   big.wad, big.pk3       a 1,000-thing level with a lump of 1 GiB of filler
//                          after it, as a WAD and as maps/MAP01.wad deflated in
//                          a PK3: the memory of an entry of any size
//   generateInputs DIRECTORY
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "EditorTextmap.h"
#include "PatchText.h"
#include "support/WadBuilder.h"
#include "support/ZipBuilder.h"

using namespace veskartest;

namespace {

constexpr int kTypes = 300;

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int16_t typeNumber(int i) { return static_cast<int16_t>(1 + i * 7); }

std::string lumpsWad(int lumps) {
  WadBuilder wad;
  const std::string things = doomThing(1, 2, 3, typeNumber(0), 7) + doomThing(4, 5, 6, typeNumber(1), 3);
  for (int i = 0; i < lumps - 12; ++i) wad.lump("L" + std::to_string(i));
  wad.lump("MAP01").lump("THINGS", things);
  for (int i = 0; i < 10; ++i) wad.lump("T" + std::to_string(i));
  return wad.build();
}

std::string levelThings(int things, bool hexen) {
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> type(0, kTypes - 1), coordinate(-8192, 8191), angle(0, 7);
  std::uniform_int_distribution<int> flags(0, 31);
  std::string lump;
  lump.reserve(static_cast<std::size_t>(things) * (hexen ? 20 : 10));
  for (int i = 0; i < things; ++i) {
    auto x = static_cast<int16_t>(coordinate(random)), y = static_cast<int16_t>(coordinate(random));
    auto a = static_cast<int16_t>(angle(random) * 45);
    int16_t t = typeNumber(type(random));
    auto f = static_cast<uint16_t>(flags(random));
    lump += hexen ? hexenThing(x, y, a, t, static_cast<uint16_t>((f & 0x0F) | ((f & 0x10) ? 0 : 0x0100)))
                  : doomThing(x, y, a, t, f);
  }
  return lump;
}

std::string levelWad(int things, bool hexen) {
  return WadBuilder()
      .lump("MAP01")
      .lump("THINGS", levelThings(things, hexen))
      .lump("LINEDEFS")
      .lump("SIDEDEFS")
      .behaviorIf(hexen)
      .build();
}

std::string levelsWad() {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> type(0, kTypes - 1), flags(0, 31);
  WadBuilder wad;
  for (int level = 1; level <= 32; ++level) {
    std::string things;
    for (int i = 0; i < 400; ++i) {
      things += doomThing(static_cast<int16_t>(i), static_cast<int16_t>(level), 0, typeNumber(type(random)),
                          static_cast<uint16_t>(flags(random)));
    }
    wad.lump((level < 10 ? "MAP0" : "MAP") + std::to_string(level)).lump("THINGS", things);
    for (const char* name : {"LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES", "SECTORS",
                             "REJECT", "BLOCKMAP"}) {
      wad.lump(name, std::string(2000, 'x'));
    }
  }
  return wad.build();
}

// N levels of one thing each, for the memory of an all-levels run.
std::string tinyLevelsWad(int levels) {
  WadBuilder wad;
  for (int level = 0; level < levels; ++level) {
    wad.lump("L" + std::to_string(level)).lump("THINGS", doomThing(1, 2, 0, typeNumber(level % kTypes), 7));
  }
  return wad.build();
}

std::string definitions() {
  std::string file = "# 512 definitions for the benchmark\r\n";
  for (int i = 0; i < 512; ++i) {
    int type = i < kTypes ? typeNumber(i) : 20000 + i;
    file += (i % 10 == 0 ? "*Thing " : "Thing ") + std::to_string(type) + "\r\n" + std::to_string(type) + " " +
            std::to_string(i % 25) + " " + std::to_string(i % 7) + " " + std::to_string(i % 40) + " " +
            std::to_string(i % 300) + "\r\n";
  }
  return file + "!\r\n";
}

// A mod's DECORATE of `count` actors with states, as monster packs write
// them: numbered monsters, items, spawners, children of the mod's own
// classes and replacements.
std::string decorateText(int count) {
  static const char* const kParents[] = {"ZombieMan", "DoomImp", "Demon",  "Cyberdemon", "Clip",
                                         "Shell",     "RocketAmmo", "Stimpack", "Shotgun", "RandomSpawner"};
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 320);
  for (int i = 0; i < count; ++i) {
    const std::string parent = i >= 50 && i % 7 == 0 ? "Mon" + std::to_string(i - 7) : kParents[i % 10];
    text += "actor Mon" + std::to_string(i) + " : " + parent;
    if (i % 11 == 0 && i > 0) text += " replaces Mon" + std::to_string(i - 1);
    if (i % 3 == 0) text += " " + std::to_string(20000 + i % 12000);
    text += "\n{\n  Health " + std::to_string(10 + i % 500) + "\n  Speed 8\n  Radius 20\n  Height 56\n"
            "  +FLOORCLIP\n  Obituary \"%o was shot by monster " + std::to_string(i) + " of the pack.\"\n"
            "  HitObituary \"%o was mauled by monster " + std::to_string(i) + " of the pack.\"\n";
    if (parent == "RandomSpawner") text += "  DropItem \"ZombieMan\" 255 2\n  DropItem \"DoomImp\"\n";
    text += "  States\n  {\n  Spawn:\n    POSS AB 10 A_Look\n    Loop\n  See:\n    POSS AABBCCDD 4 A_Chase\n"
            "    Loop\n  }\n}\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  for (int lumps : {1000, 40000, 400000}) write(out / ("lumps-" + std::to_string(lumps) + ".wad"), lumpsWad(lumps));
  for (int things : {1000, 100000, 1000000}) {
    write(out / ("doom-" + std::to_string(things) + ".wad"), levelWad(things, false));
    write(out / ("hexen-" + std::to_string(things) + ".wad"), levelWad(things, true));
    write(out / ("udmf-" + std::to_string(things) + ".wad"), convertToUdmf(levelWad(things, false), false));
  }
  write(out / "levels-32.wad", levelsWad());
  {
    // The 100,000-thing level with a patch of 1 MB, for the patch's cost.
    WadBuilder patched;
    patched.lump("MAP01").lump("THINGS", levelThings(100000, false)).lump("LINEDEFS").lump("SIDEDEFS");
    write(out / "dehacked-100000.wad", patched.lump("DEHACKED", bench::patchText(1 << 20)).build());
  }
  for (int levels : {1000, 20000}) write(out / ("tiny-" + std::to_string(levels) + ".wad"), tinyLevelsWad(levels));
  write(out / "veskar3x.dat", definitions());
  write(out / "lumps-1000000.wad", lumpsWad(1000000));
  write(out / "udmf-editor-1000000.wad",
        WadBuilder().lump("MAP01").lump("TEXTMAP", bench::editorTextmap(1000000, kTypes)).lump("ENDMAP").build());
  {
    const std::string udmf = convertToUdmf(levelWad(1000000, false), false);
    write(out / "udmf-1000000.pk3", ZipBuilder().entry("maps/MAP01.wad", udmf).build());
    write(out / "udmf-1000000.deflate", deflateRaw(udmf));
  }
  {
    // A mod of 100,000 actors (about 30 MB of DECORATE), stored and
    // deflated, and a level that places 4,000 of their numbers; the
    // deflated entry's stream, which zlib's inflate is timed on.
    std::string things;
    for (int i = 0; i < 12000; i += 3) things += doomThing(0, 0, 0, static_cast<int16_t>(20000 + i), 7);
    const std::string level = WadBuilder().lump("MAP01").lump("THINGS", things).build();
    const std::string decorate = decorateText(100000);
    ZipEntryOptions stored;
    stored.deflated = false;
    write(out / "actors-100000.pk3",
          ZipBuilder().entry("decorate.txt", decorate, stored).entry("maps/MAP01.wad", level).build());
    write(out / "actors-100000-deflated.pk3",
          ZipBuilder().entry("decorate.txt", decorate).entry("maps/MAP01.wad", level).build());
    write(out / "actors-100000.deflate", deflateRaw(decorate));
  }
  {
    // Filler that compresses well but is no run of one byte.
    std::string filler(std::size_t{1} << 30, '\0');
    for (std::size_t i = 0; i < filler.size(); i += 4096) filler[i] = static_cast<char>(i >> 12);
    const std::string big = WadBuilder()
                                .lump("MAP01")
                                .lump("THINGS", levelThings(1000, false))
                                .lump("LINEDEFS")
                                .lump("FILLER", filler)
                                .build();
    filler.clear();
    filler.shrink_to_fit();
    write(out / "big.wad", big);
    ZipEntryOptions fast;
    fast.level = 1;
    write(out / "big.pk3", ZipBuilder().entry("maps/MAP01.wad", big, fast).build());
  }
  return 0;
}
