// Writes the seed corpus of the fuzz targets from the project's fixture code.
//   makeSeeds DIRECTORY   (makes DIRECTORY/wad, DIRECTORY/definitions, DIRECTORY/run)
#include <filesystem>
#include <fstream>
#include <string>

#include "support/WadBuilder.h"
#include "support/ZipBuilder.h"

using namespace veskartest;

namespace {

// Binary mode keeps the zero bytes and the CR LF pairs of the seeds as they are on every platform.
// The stream makes no directories, so the one in the path must be there first; a file of the same
// name is replaced.
void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The marker is MAP01 because fuzzWad looks that name up. The THINGS bytes are put in as given, so
// the same call makes a level in either record format.
std::string level(const std::string& things) {
  return WadBuilder().lump("MAP01").lump("THINGS", things).lump("LINEDEFS", "ab").build();
}

// Defines the types 3004, 1 (written 0x1) and 2011, the ones that main puts in its levels, so a
// run finds an entry for each of their things.
const char* kDefinitions =
    "# seed\r\n\r\nZombieman\r\n3004 0 0 50 20\r\n*Start\r\n0x1 0 0 0 0\r\nStim\r\n2011 10 0 0 0\r\n!\r\n";

// Packs one input in the layout that fuzzRun takes apart. The name may have at most 15 bytes: a
// longer one would spill its length into the set-up bits. The definitions may have at most 65535,
// as their length is cut to 16 bits.
std::string runInput(const std::string& name, const std::string& definitions, const std::string& wad,
                     unsigned setup = 0) {
  // "map01" with set-up 3 gives 5 | 0x30 = 0x35.
  std::string input(1, static_cast<char>(name.size() | (setup << 4)));
  input += name;
  input += le16(static_cast<uint16_t>(definitions.size()));
  return input + definitions + wad;
}

// One entry of a fuzzArchive input (see fuzzArchive.cpp).
std::string archiveEntry(unsigned flags, const std::string& name, const std::string& data) {
  // The name's length must fit in one byte and the data's in two. A length that wrapped would make
  // archiveOf take the rest of the data for the next entry's flags.
  return std::string(1, static_cast<char>(flags)) + std::string(1, static_cast<char>(name.size())) + name +
         le16(static_cast<uint16_t>(data.size())) + data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path top = argv[1];
  // Made before any write, since opening a file does not make its directory. Directories that
  // exist already are left alone, so a second run into the same place works.
  for (const char* sub : {"wad", "definitions", "run", "textmap", "dehacked", "inflate", "archive", "actors"}) {
    std::filesystem::create_directories(top / sub);
  }

  const std::string doom = doomThing(1, 2, 3, 3004, 7) + doomThing(4, 5, 6, 2011, 0x1C) +
                           doomThing(-7, 8, 9, 1, 0x0F);
  const std::string hexen = hexenThing(1, 2, 3, 3004, 0x0707) + hexenThing(4, 5, 6, 2011, 0x0010);
  write(top / "wad" / "doom", level(doom));
  write(top / "wad" / "hexen", level(hexen));
  write(top / "wad" / "listing", WadBuilder().lump("A").lump("things", "x").lump("MAP01").build());
  // The header claims 4294967295 lumps over a directory of two. This goes straight for fuzzWad's
  // check that a walk passes no more entries than the file can hold.
  write(top / "wad" / "hugeCount", WadBuilder().lump("MAP01").lump("THINGS", doom).lumpCount(0xFFFFFFFFu).build());
  // The THINGS entry starts right behind the 12-byte WAD header and claims 4 GiB less one byte,
  // far past the end of the file.
  write(top / "wad" / "hugeThings", WadBuilder().lump("MAP01").entry("THINGS", 12, 0xFFFFFFFFu).build());

  // A TEXTMAP seed's first three bytes choose the filler put before it
  // (fuzzTextmap.cpp): none, or one that brings the text to the 64 KiB
  // buffer boundary.
  const std::string none("\0\0\0", 3), nearBoundary("\x80\x01\xF4", 3), wordAcross("\x83\x01\xF0", 3);
  // In longWords the first number is 72 digits long. In the second, 63 zeros and the 5 fill
  // exactly the 64 bytes at which checkCommonNumbers cuts a word, so the slash falls just outside.
  const std::string textmaps[][2] = {
      {"doom", textmapOf(doom, false)},
      {"hexen", textmapOf(hexen, true)},
      {"compact", "THING{X=-64;Y=128;ANGLE=270;TYPE=9;SKILL4=TRUE;AMBUSH=True;FRIEND=true;}"},
      {"comments",
       "// a comment\nthing /* here too */ { type = 2001; x = 1.056e3; y = 0.; single = true; "
       "comment = \"a } { // \\\" b\"; user_score = 08; skill5 = 1; }"},
      {"numbers", "thing { type = 70000; x = 0x10; y = -010; angle = -2.5; }\nthing{type=1;x=2147483647.5;}"},
      {"longWords", "thing { type = " + std::string(70, '0') + "17; x = " + std::string(63, '0') + "5/x; }"},
  };
  for (const auto& [name, text] : textmaps) {
    write(top / "textmap" / name, none + text);
    // The filler is 65024 + 0x01F4 = 65524 blanks, so the text starts 12 bytes before the 65536
    // boundary. In "compact" the boundary falls right after "THING{X=-64;".
    write(top / "textmap" / (name + "AtBoundary"), nearBoundary + text);
  }
  // The filler is "k = ", 65520 zeros and "1;", 65526 bytes in all. Ten bytes of the text fit
  // before the boundary, which therefore splits the word "type" after "ty".
  write(top / "textmap" / "wordAcross", wordAcross + "thing { type = 017; single = true; }");
  write(top / "run" / "udmf", runInput("map01", kDefinitions, convertToUdmf(level(doom), false)));

  write(top / "dehacked" / "hitPoints",
        "Patch File for DeHackEd v3.0\nDoom version = 19\nPatch format = 6\n\nThing 12 (Imp)\nHit points = 100\n\n"
        "Thing 16 (Baron of Hell)\nHit points = 2000\n");
  write(top / "dehacked" / "newMonster", "Thing 151 (Stone Imp)\nID # = 3500\nHit points = 777\nBits = SOLID+COUNTKILL\n");
  write(top / "dehacked" / "moved", "Thing 12 (Imp)\nID # = 3500\n\nThing 16\nBits = 0x40400000\n");
  write(top / "dehacked" / "strings", "[STRINGS]\nHUSTR_1 = MAP01: Long \\\n name\nX=Y\n\nThing 12\nHit points = 3\n");
  // With each line end counted as one byte, the 15 and 16 bytes of the Text block are exactly
  // "Thing 12 (Imp)" and "Hit points = 1" with a blank line. They look like a Thing block but are
  // replacement text; the real blocks follow.
  write(top / "dehacked" / "text", "Text 15 16\r\nThing 12 (Imp)\r\nHit points = 1\r\n\r\nThing 16 (Baron)\r\n"
                                   "Hit points = 5\r\nThing 12\r\n# c\r\nHit points = 9\r\n[STRINGS]\r\nX = Y\r\n");

  // Deflate streams of every block kind, handed over whole or in pieces
  // (the first byte: see fuzzInflate.cpp).
  const std::string text = textmapOf(doom + doom + doom, false);
  const std::string inflateData[][2] = {{"text", text}, {"wad", level(doom)}, {"runs", std::string(3000, 'a') + "b"}};
  for (const auto& [name, bytes] : inflateData) {
    // 0x80 is 128, the first value that fuzzInflate turns into pieces of 65536 bytes.
    write(top / "inflate" / (name + "Stored"), "\x80" + deflateRaw(bytes, 0));
    // The 4 is zlib's Z_FIXED strategy, which keeps dynamic Huffman blocks out of the stream.
    write(top / "inflate" / (name + "Fixed"), "\x80" + deflateRaw(bytes, 9, 4));
    write(top / "inflate" / (name + "Dynamic"), "\x80" + deflateRaw(bytes, 9));
    // A first byte of 5 gives pieces of 1 + 5 = 6 bytes, so codes and block headers are split
    // between reads.
    write(top / "inflate" / (name + "InPieces"), "\x05" + deflateRaw(bytes, 6));
  }

  // Archives: entry lists (maps/ levels, a root WAD, a patch, damaged and
  // ZIP64 entries) and the bytes of built archives as they are.
  const std::string map01 = level(doom);
  const std::string twoLevels = WadBuilder().lump("MAP02").lump("THINGS", doom).lump("E1M1").lump("THINGS", doom).build();
  // MAP02 takes its title from HUSTR_1, which the patch entry sets, so the two entries have to
  // work together.
  const std::string entries =
      archiveEntry(0, "maps/MAP01.wad", map01) + archiveEntry(1, "levels.wad", twoLevels) +
      archiveEntry(0, "dehacked.txt", "Thing 151 (Stone Imp)\nID # = 3004\nHit points = 7\n\n[STRINGS]\nHUSTR_1 = A\n") +
      archiveEntry(0, "mapinfo.txt", "map MAP02 lookup \"HUSTR_1\" { next = \"E1M1\" }") +
      archiveEntry(1, "UMAPINFO", "MAP E1M1 { levelname = \"x\" }");
  // The last three are /A with a game: 0x09 is /COOP, 0x11 /DM and 0x19 /MAGE. The file names
  // carry the byte in decimal, as in entries25.
  for (char mode : {'\x00', '\x01', '\x02', '\x09', '\x11', '\x19'}) {
    write(top / "archive" / ("entries" + std::to_string(mode)), std::string(1, mode) + entries);
  }
  // 0x22 marks an entry encrypted and passes the WAD's plain bytes off as compressed ones. 0x8C
  // asks for ZIP64 fields, a data descriptor and the ZIP64 end record.
  write(top / "archive" / "damaged", std::string(1, '\x01') + archiveEntry(0x10, "maps/MAP01.wad", map01) +
                                         archiveEntry(0x22, "maps/MAP02.wad", map01) +
                                         archiveEntry(0x40, "maps/MAP03.wad", map01) +
                                         archiveEntry(0x8C, "maps/MAP04.wad", map01));
  veskartest::ZipEntryOptions zip64;
  zip64.zip64 = true;
  // 0x05 sets bit 2, the bytes as they are, and mode 1, /A.
  write(top / "archive" / "raw", "\x05" + veskartest::ZipBuilder()
                                              .folder("maps/")
                                              .entry("maps/MAP01.wad", map01, zip64)
                                              .entry("a.wad", twoLevels)
                                              .zip64End()
                                              .build());

  write(top / "definitions" / "valid", kDefinitions);
  write(top / "definitions" / "numbers", "a\n010 0x1F -0X10 0 65535\nb\n1-2-3-4-5\nc\n08 1 2 3\n!");
  write(top / "definitions" / "bad", "Imp\n1 2 x 4 5\n!\n");
  write(top / "definitions" / "unterminated", "# c\n  # d\n1 2 3 4 5\n\x1a!");

  write(top / "run" / "doom", runInput("map01", kDefinitions, level(doom)));
  write(top / "run" / "hexen", runInput("MAP01", kDefinitions, level(hexen)));
  // The level name becomes the program's second argument, so "/L" here asks for the listing.
  write(top / "run" / "listing", runInput("/L", "", level(doom)));
  write(top / "run" / "oddName", runInput("a/b:c\\d", kDefinitions,
                                          WadBuilder().lump("A/B:C\\D").lump("THINGS", doom).build()));
  // Inputs where the outputs go, by name or link, and inputs that are not
  // regular files (see fuzzRun.cpp).
  for (unsigned setup = 1; setup < 11; ++setup) {
    write(top / "run" / ("setup" + std::to_string(setup)), runInput("map01", kDefinitions, level(doom), setup));
  }
  // Actors: ZSCRIPT, DECORATE, MAPINFO and an included file, cut by zero bytes.
  const std::string nul(1, '\0');
  // The leading zero byte leaves the ZSCRIPT part empty. HP comes to 14, and the comment left open
  // at the end must be blanked up to the last byte.
  write(top / "actors" / "decorate",
        nul + "#include \"inc\"\nconst int HP = 2 * (3 + 4);\nenum { A, B = 5 };\n"
              "actor Nuker : Cyberdemon replaces Cyberdemon 20001\n{\n  Health HP\n  +FRIENDLY\n"
              "  DropItem \"Clip\", 128, 2\n  States { Spawn: CYBR A 1 Loop }\n}\n"
              "actor Pick : RandomSpawner 20002 {\n DropItem Nuker 255 1\n DropItem None\n}\n" +
            nul + "DoomEdNums { 20003 = Nuker, 1 20004 = \"$Spot\" 20005 = none }\ninclude \"inc\"\n" + nul +
            "actor Box : RocketAmmo replaces RocketBox { Inventory.Amount 5 } // a box\n/* open");
  // Two zero bytes in a row leave DECORATE empty. "./inc" is none of the four names, but its
  // length of 5 is no multiple of 3, so the fuzz target still answers with the fourth part. Z
  // comes to -20.
  write(top / "actors" / "zscript",
        "version \"4.1\"\n#include \"./inc\"\nconst Z = -(2 + 3) * 4;\nclass A : Actor abstract {\n"
        " int n;\n void F() { if (n) { n--; } }\n Default { Health Z; Monster; -COUNTKILL }\n}\n"
        "class B : A replaces ZombieMan { Default { ClearFlags; Skip_Super; Health 9; } }\n"
        "extend class B { Default { +FRIENDLY } }\nstruct S { int x; }\nclass Rest : Actor;\n"
        "Default { Health 'x'; }\n" + nul + nul + "DoomEdNums { 1 = B }" + nul + "class Inc : Actor {}\n");
  // A valid stream that inflates past the target's 4 MiB: the sink refuses
  // its last piece, which the inflate still counts as handed on.
  write(top / "inflate" / "pastTheLimit", std::string(1, '\x80') + deflateRaw(std::string(std::size_t{5} << 20, 'a')));
  return 0;
}
