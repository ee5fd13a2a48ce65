// Writes the bundled sample WAD: MAP01 in the Doom map format and MAP02 in
// the Hexen map format, each a small level with things on every skill group,
// multiplayer-only and ambush things and one type no definition file knows,
// MAP03 in UDMF: MAP01's things as a converter writes them, and MAP04 in the
// Doom map format for the WAD's DEHACKED patch: a tougher Revenant, a
// friendly Arachnotron, a new monster on type 3500 and a friendly Baron
// placed with the friend flag. The patch changes no type the other levels
// place. The same sample as a PK3 is each level as a WAD of its own under
// maps/ and the patch as a root file: --pk3-files writes those files, which
// the build puts into a ZIP archive. --mod-files writes a small mod of the
// ZDoom family, a level with monsters and items of its own defined in
// DECORATE and ZScript and numbered in MAPINFO, for the sample mod's PK3.
//
//   makeSample OUTPUT.wad
//   makeSample --pk3-files FOLDER
//   makeSample --mod-files FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/WadBuilder.h"

using veskartest::doomThing;
using veskartest::hexenThing;
using veskartest::WadBuilder;

namespace {

// Flags in the Doom meaning: 1 skills 1+2, 2 skill 3, 4 skill 4, 8 ambush, 16 multiplayer-only;
// in the Doom map format also later engines' 0x20 not in deathmatch and 0x40
// not in cooperative play, which single play does not see.
struct Placed {
  int16_t x, y, angle, type;
  uint16_t flags;
};

const std::vector<Placed> kDoomLevel = {
    {64, 64, 90, 1, 7},        {96, 64, 90, 2, 7},         {128, 64, 90, 3, 7},
    {160, 64, 90, 4, 7},       {512, 512, 0, 11, 7},       {-512, 512, 180, 11, 7},
    {256, 320, 270, 3004, 0x47}, {288, 320, 270, 3004, 7},   {320, 320, 270, 3004, 6},
    {352, 320, 270, 3004, 4},  {640, 128, 180, 3001, 0x27},   {672, 128, 180, 3001, 7},
    {704, 128, 180, 3001, 3},  {736, 128, 180, 3001, 6},   {768, 128, 180, 3001, 4},
    {400, -64, 90, 9, 7},      {432, -64, 90, 9, 6},       {464, -64, 90, 9, 4},
    {900, 400, 0, 3002, 15},   {932, 400, 0, 3002, 14},    {1200, 800, 225, 3005, 6},
    {1400, 900, 180, 3003, 12}, {128, 256, 0, 2001, 7},    {600, 600, 0, 2002, 23},
    {620, 600, 0, 2003, 23},   {200, 96, 0, 2007, 7},      {220, 96, 0, 2008, 7},
    {240, 96, 0, 2008, 1},     {300, 200, 0, 2011, 7},     {320, 200, 0, 2011, 3},
    {340, 200, 0, 2011, 1},    {360, 200, 0, 2012, 7},     {380, 200, 0, 2018, 3},
    {400, 200, 0, 2015, 7},    {420, 200, 0, 2015, 7},     {440, 200, 0, 2015, 7},
    {460, 200, 0, 2014, 7},    {480, 200, 0, 2014, 7},     {500, 200, 0, 2014, 3},
    {520, 200, 0, 2014, 1},    {1000, 1000, 0, 5, 7},      {0, 0, 0, 2028, 7},
    {48, 0, 0, 34, 7},         {-64, -64, 0, 9999, 7},
};

const std::vector<Placed> kHexenLevel = {
    {64, 64, 90, 1, 7},          {96, 64, 90, 2, 7},          {128, 64, 90, 3, 7},
    {160, 64, 90, 4, 7},         {512, 512, 0, 11, 23},       {-512, 512, 180, 11, 23},
    {300, 300, 270, 10030, 7},   {332, 300, 270, 10030, 7},   {364, 300, 270, 10030, 6},
    {396, 300, 270, 10030, 4},   {600, 100, 180, 10060, 7},   {632, 100, 180, 10060, 3},
    {664, 100, 180, 10060, 6},   {800, 500, 90, 107, 15},     {832, 500, 90, 107, 12},
    {900, 900, 0, 34, 6},        {1200, 1200, 0, 114, 4},     {100, 200, 0, 81, 7},
    {120, 200, 0, 81, 7},        {140, 200, 0, 81, 3},        {160, 200, 0, 82, 7},
    {180, 200, 0, 8005, 3},      {200, 200, 0, 8006, 4},      {220, 200, 0, 122, 7},
    {240, 200, 0, 122, 1},       {260, 200, 0, 124, 7},       {280, 200, 0, 8004, 6},
    {300, 200, 0, 10, 23},       {320, 200, 0, 8010, 7},      {700, 700, 0, 8030, 7},
    {0, 0, 0, 5, 7},             {48, 0, 0, 17, 7},           {-64, -64, 0, 9999, 7},
};

// Flags 0x80: a friend, in the engines that know the flag.
const std::vector<Placed> kPatchedLevel = {
    {64, 64, 90, 1, 7},          {96, 64, 90, 2, 7},          {300, 300, 270, 66, 7},
    {332, 300, 270, 66, 6},      {364, 300, 270, 66, 4},      {600, 100, 180, 68, 7},
    {700, 400, 90, 3500, 7},     {732, 400, 90, 3500, 3},     {900, 900, 0, 3003, 0x87},
    {100, 200, 0, 2008, 7},      {120, 200, 0, 2008, 3},      {140, 200, 0, 2010, 7},
    {160, 200, 0, 2046, 4},      {180, 200, 0, 2012, 7},      {200, 200, 0, 2011, 3},
    {220, 200, 0, 2019, 7},
};

const char* const kPatch =
    "Patch File for DeHackEd v3.0\n"
    "Doom version = 21\n"
    "Patch format = 6\n"
    "\n"
    "# MAP04 of the sample: its monsters as this patch makes them.\n"
    "Thing 6 (Revenant)\n"
    "Hit points = 450\n"
    "\n"
    "Thing 21 (Arachnotron)\n"
    "Bits = SOLID+SHOOTABLE+COUNTKILL+FRIEND\n"
    "\n"
    "Thing 151 (Stone Imp)\n"
    "ID # = 3500\n"
    "Hit points = 777\n"
    "Bits = SOLID+SHOOTABLE+COUNTKILL\n";

std::string doomThings(const std::vector<Placed>& things) {
  std::string lump;
  for (const Placed& t : things) lump += doomThing(t.x, t.y, t.angle, t.type, t.flags);
  return lump;
}

// The games and classes a Hexen thing is in, by its type: the weapons of one
// class (Timon's Axe, the Serpent Staff) and blue mana for the mage alone,
// crystal vials in single play alone; everything else in every game, by
// every class (0x0700 and 0x00E0), but a multiplayer-only thing in no
// single play.
uint16_t hexenGames(const Placed& t) {
  const uint16_t classes = t.type == 8010 ? 0x0020 : t.type == 10 ? 0x0040 : t.type == 122 ? 0x0080 : 0x00E0;
  const uint16_t games = (t.flags & 0x10) ? 0x0600 : t.type == 81 ? 0x0100 : 0x0700;
  return static_cast<uint16_t>(classes | games);
}

// The same things in the Hexen layout: its single-player bit (0x0100) is the
// opposite of the Doom multiplayer-only bit.
std::string hexenThings(const std::vector<Placed>& things) {
  std::string lump;
  for (const Placed& t : things) {
    lump += hexenThing(t.x, t.y, t.angle, t.type, static_cast<uint16_t>((t.flags & 0x0F) | hexenGames(t)));
  }
  return lump;
}

void addLevel(WadBuilder& wad, const std::string& marker, const std::string& things, bool hexen) {
  wad.lump(marker).lump("THINGS", things);
  for (const char* name : {"LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES",
                           "SECTORS", "REJECT", "BLOCKMAP"}) {
    wad.lump(name);
  }
  if (hexen) wad.lump("BEHAVIOR");
}


bool writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.string().c_str(), "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "makeSample: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

// The files of the PK3: maps/MAPnn.wad and dehacked.deh.
bool writePk3Files(const std::string& wad, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder / "maps", error);
  for (const veskartest::Lump& level : veskartest::splitLevels(wad).levels) {
    if (!writeBytes(folder / "maps" / (level.name + ".wad"), level.data)) return false;
  }
  return writeBytes(folder / "dehacked.deh", kPatch);
}

// The sample mod: its level and its definitions.
bool writeModFiles(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder / "maps", error);
  std::filesystem::create_directories(folder / "actors", error);
  struct Placed {
    int16_t type, flags;
  };
  const Placed level[] = {{1, 7},    {26017, 4}, {3001, 7}, {3001, 6}, {3004, 7}, {2046, 7}, {2046, 3},
                          {3000, 7}, {26018, 7}, {26019, 7}, {9048, 7}, {2011, 7}};
  std::string things;
  int16_t x = 0;
  for (const Placed& p : level) {
    things += veskartest::doomThing(x, static_cast<int16_t>(64 - x), 90, p.type, p.flags);
    x = static_cast<int16_t>(x + 32);
  }
  WadBuilder map;
  addLevel(map, "MAP01", things, false);
  return writeBytes(folder / "maps" / "MAP01.wad", map.build()) &&
         writeBytes(folder / "decorate.txt",
                    "// The mod's monsters and items, on numbers of their own or in the place of stock ones\n"
                    "#include \"actors/monsters.txt\"\n"
                    "actor MarineBox : RocketAmmo replaces RocketBox { Inventory.Amount 5 }\n") &&
         writeBytes(folder / "actors" / "monsters.txt",
                    "actor TheNuker : Cyberdemon 26017\n{\n  Health 8000\n}\n"
                    "actor Gunner : ZombieMan replaces DoomImp\n{\n  Health 90\n  DropItem \"Clip\"\n}\n"
                    "actor Buddy : ZombieMan 26018 { +FRIENDLY }\n"
                    "actor Mystery : Spook 26019 { }\n") &&
         writeBytes(folder / "zscript.zs",
                    "version \"4.10\"\nclass NightmareSpectre : Demon\n{\n  Default { Health 300; }\n}\n") &&
         writeBytes(folder / "mapinfo.txt", "DoomEdNums\n{\n  3000 = NightmareSpectre\n}\n");
}

}  // namespace

int main(int argc, char** argv) {
  const bool pk3 = argc == 3 && std::string(argv[1]) == "--pk3-files";
  if (argc == 3 && std::string(argv[1]) == "--mod-files") return writeModFiles(argv[2]) ? 0 : 1;
  if (argc != 2 && !pk3) {
    std::fprintf(stderr,
                 "usage: makeSample OUTPUT.wad\n       makeSample --pk3-files FOLDER\n"
                 "       makeSample --mod-files FOLDER\n");
    return 2;
  }
  WadBuilder wad;
  addLevel(wad, "MAP01", doomThings(kDoomLevel), false);
  addLevel(wad, "MAP02", hexenThings(kHexenLevel), true);
  wad.lump("MAP03").lump("TEXTMAP", veskartest::textmapOf(doomThings(kDoomLevel), false)).lump("ENDMAP");
  addLevel(wad, "MAP04", doomThings(kPatchedLevel), false);
  wad.lump("DEHACKED", kPatch);
  const std::string bytes = wad.build();
  if (pk3) return writePk3Files(bytes, argv[2]) ? 0 : 1;
  return writeBytes(argv[1], bytes) ? 0 : 1;
}
