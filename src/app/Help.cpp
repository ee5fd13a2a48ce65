/*
 * Answers a request for the help or the version on the console and gives back the status to exit
 * with. The help is the usage lines followed by a longer text, most of it shared by both programs.
 * What differs between them sits in two constant tables, one of which is picked by the map format.
 * The usage lines can also be written alone.
 */
#include "app/Help.h"

#include "app/Status.h"
#include "io/Console.h"
#include "io/Platform.h"

namespace veskar {

namespace {

// The lines of the help that differ between the two programs.
struct ProgramHelp {
  const char* name;
  // Both entries must be filled: writeHelp prints this array without the null test it makes for
  // patches and games.
  const char* formats[2];  // the map formats it reads
  const char* table;       // its built-in definitions
  const char* patches[3];  // what it does with DEHACKED patches, and friends
  const char* games[4];    // the game options it takes, the check and drops
};

// Filled by position, so the order of the fields matters. A null marks an unused slot: here the
// last of games, in the Hexen table the last of patches.
constexpr ProgramHelp kDoomHelp{
    "veskar",
    {"veskar reads Doom's game (Doom, Doom II, Heretic, Freedoom) in the Doom and",
     "the Hexen map formats and in UDMF (a TEXTMAP lump); veskarhx reads Hexen's."},
    "Doom",
    {"DEHACKED lumps (in a PK3 also its root DEHACKED files), or else the .deh or",
     ".bex file beside the WAD, revalue the monsters they change or add. Friendly",
     "monsters are listed but not counted."},
    {"After the level or /A, /COOP or /DM counts cooperative play or deathmatch",
     "instead of single play; /CHECK or /CHECK=FILE checks limits (exit status 3).",
     "/DROPS adds what killed monsters drop (a zombieman's clip) to the figures.", nullptr}};
constexpr ProgramHelp kHexenHelp{
    "veskarhx",
    {"veskarhx reads Hexen's game: the Hexen map format (with a BEHAVIOR lump) and",
     "UDMF (a TEXTMAP lump); veskar reads Doom's game, in either binary format."},
    "Hexen",
    {"veskarhx reads no DEHACKED patch (Hexen has none). Friendly monsters are",
     "listed but not counted.", nullptr},
    {"After the level or /A, /COOP or /DM counts cooperative play or deathmatch,",
     "and /FIGHTER, /CLERIC or /MAGE one class (alone: single play by that class).",
     "/CHECK or /CHECK=FILE holds each level to limits (exit status 3 if one fails).",
     "/DROPS adds what a mod's killed monsters drop (Hexen's drop nothing)."}};

// What the usage lines leave out, each program of its own.
void writeHelp(MapFormat format, std::FILE* console) {
  // Any format other than Doom gets the Hexen text.
  const ProgramHelp& help = format == MapFormat::Doom ? kDoomHelp : kHexenHelp;
  // The modes and options as the usage lines show them.
  consoleLine(console, "VESKAR wadfile /A        (for every level of wadfile: each level's files,");
  consoleLine(console, "                          then all-levels.sum, all-levels.csv and .html)");
  consoleLine(console, "VESKAR --version         (for the version; --help, -h or /? for this help)\n");
  consoleLine(console, "Each level writes thingdat.txt (every thing), LEVEL.txt (the report) and");
  consoleLine(console, "LEVEL.sum (the summary) into the current directory.");
  consoleLine(console, "wadfile may be a PK3 (ZIP) archive or a mod's folder: its levels are its");
  consoleLine(console, "maps/LEVEL.wad entries and the levels of the WADs at its root; /L lists them.");
  for (const char* line : help.games) {
    if (line) consoleLine(console, line);
  }
  for (const char* line : help.formats) consoleLine(console, line);
  consoleLine(console, "veskar3x.dat in the current directory values the things; without one, the");
  // The table's name has to be put in, so this line goes through consolePrint and carries its own
  // line end.
  consolePrint(console, "built-in %s definitions are used.\n", help.table);
  for (const char* line : help.patches) {
    if (line) consoleLine(console, line);
  }
  // For example, ammo worth 900 damage against 1000 monster hit points gives an AM/PT of 0.90,
  // which leaves 100 hit points standing; 50 health against the same 1000 gives an HL/PT of 0.05.
  consoleLine(console, "HL/PT, AR/PT, AM/PT: health, armor and ammo damage per monster hit point. AM/PT");
  consoleLine(console, "under 1.00: the ammo cannot kill every monster. HL/PT is small: 0.03 to 0.06.");
  // These numbers are plain text, not taken from the constants of app/Status.h, so a status
  // changed there must be changed here too.
  consoleLine(console, "Exit status: 0 done; 1 refused or failed, as the message says; 255 an output");
  consoleLine(console, "file or the console could not be written; 3 a limit of /CHECK not held.");
  if (platform::isWindows()) {
    consoleLine(console, "More: README.txt beside the program.");
  } else {
    consolePrint(console, "More: man %s, and the README beside the program or in share/doc/veskar.\n", help.name);
  }
}

}  // namespace

// Takes no map format: the text is the same in both programs.
void writeUsage(std::FILE* console) {
  for (const char* line : {"Syntax:\n", "VESKAR wadfile level     (for info on that level)",
                           "VESKAR wadfile /L        (for names of entries in wadfile)\n",
                           "Examples:\n", "VESKAR c:\\doom2\\doom2.wad map04",
                           "VESKAR c:\\doom\\doom.wad e3m7",
                           "VESKAR c:\\doom\\wads\\mywad.wad /L\n\n"}) {
    consoleLine(console, line);
  }
}

// The match is exact and heeds case, unlike that of the options after the level: "--HELP" gets no
// answer. A caller must test whether a value is present, not the value itself, since the status
// for done is 0.
std::optional<int> answerQuestion(MapFormat format, std::string_view argument, std::FILE* console) {
  if (argument == "--help" || argument == "-h" || argument == "/?") {
    // The usage comes first because writeHelp holds only what it leaves out.
    writeUsage(console);
    writeHelp(format, console);
    return kStatusDone;
  }
  if (argument == "--version") {
    consolePrint(console, "%s %s\n", format == MapFormat::Doom ? "veskar" : "veskarhx", VESKAR_VERSION);
    return kStatusDone;
  }
  return std::nullopt;
}

}  // namespace veskar
