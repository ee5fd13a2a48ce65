#include "defs/Definitions.h"

#include <cstring>
#include <string>

#include "defs/IntScanner.h"
#include "defs/BuiltinDefinitions.h"
#include "io/Files.h"

namespace veskar {

namespace {

constexpr int kCtrlZ = 26;
constexpr std::size_t kLineChars = 254;

// DOS text reading: CR bytes vanish, Ctrl-Z is the end of the file, and one
// character can be given back.
class DosTextReader {
 public:
  explicit DosTextReader(std::FILE* in) : in_(in) {}
  explicit DosTextReader(std::string_view bytes) : bytes_(bytes) {}

  int get() {
    if (pushedBack_ != EOF) {
      int c = pushedBack_;
      pushedBack_ = EOF;
      return c;
    }
    if (ended_) return EOF;
    int c;
    do c = nextByte();
    while (c == '\r');
    if (c == EOF || c == kCtrlZ) {
      ended_ = true;
      return EOF;
    }
    return c;
  }

  void unget(int c) { pushedBack_ = c; }

  // Up to 254 characters, through the line feed if it comes first. At the end
  // of the file before any character the buffer is left as it was.
  bool readLine(char (&buffer)[kLineChars + 1]) {
    std::size_t n = 0;
    int c;
    while (n < kLineChars && (c = get()) != EOF) {
      buffer[n++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    if (n == 0) return false;
    buffer[n] = '\0';
    return true;
  }

 private:
  int nextByte() {
    if (in_) return std::getc(in_);
    if (next_ == bytes_.size()) return EOF;
    return static_cast<unsigned char>(bytes_[next_++]);
  }

  std::FILE* in_ = nullptr;
  std::string_view bytes_;  // read from memory when there is no file
  std::size_t next_ = 0;
  int pushedBack_ = EOF;
  bool ended_ = false;
};

using LineBuffer = char[kLineChars + 1];

// The first word of the line ("%s"); false when the line is blank.
bool firstWord(const char* line, LineBuffer& word) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  while (isScanSpace(*p)) ++p;
  if (*p == '\0') return false;
  std::size_t n = 0;
  while (*p != '\0' && !isScanSpace(*p)) word[n++] = static_cast<char>(*p++);
  word[n] = '\0';
  return true;
}

void storeDescription(char* description, LineBuffer& line) {
  std::size_t length = std::strlen(line);
  line[length - 1] = '\0';  // the line end, or whatever the last character is
  std::size_t kept = length - 1 < kDescriptionChars ? length - 1 : kDescriptionChars;
  std::memcpy(description, line, kept);  // the rest of the field stays zero
}

bool scanNumbers(const LineBuffer& line, ThingDef& def) {
  int16_t values[5];
  if (scanIntegers(line, values, 5) != 5) return false;
  def.type = values[0];
  def.health = values[1];
  def.armor = values[2];
  def.ammo = values[3];
  def.points = values[4];
  return true;
}

DefinitionsLoad readDefinitions(DosTextReader& reader, DefinitionTable& table) {
  LineBuffer descriptionLine = {};
  LineBuffer scratch = {};
  for (;;) {
    int examined = reader.get();
    if (examined == '!') return {};
    if (examined == EOF) return {LoadResult::Unterminated, {}, false};
    reader.unget(examined);
    if (examined == '#') {
      reader.readLine(scratch);
      continue;
    }
    reader.readLine(descriptionLine);
    if (!firstWord(descriptionLine, scratch)) continue;  // a blank line
    ThingDef def;
    storeDescription(def.description, descriptionLine);
    reader.readLine(scratch);  // at the end of the file it keeps the first word
    if (!scanNumbers(scratch, def)) return {LoadResult::BadNumbersLine, scratch, false};
    if (table.count() == kMaxDefinitions) return {LoadResult::TooManyEntries, {}, false};
    table.entries.push_back(def);
  }
}

}  // namespace

DefinitionsLoad readDefinitions(std::FILE* in, DefinitionTable& table) {
  DosTextReader reader(in);
  return readDefinitions(reader, table);
}

DefinitionsLoad readDefinitions(std::string_view bytes, DefinitionTable& table) {
  DosTextReader reader(bytes);
  return readDefinitions(reader, table);
}

DefinitionsLoad loadDefinitions(DefinitionTable& table, std::optional<FileIdentity>& source, MapFormat builtin) {
  if (!entryExists(kDefinitionFileName)) {
    DefinitionsLoad load = readDefinitions(builtinDefinitions(builtin), table);
    load.builtin = true;
    return load;
  }
  InputFile in = openForReading(kDefinitionFileName);
  if (!in) return {LoadResult::OpenFailed, {}, false};
  source = identityOf(in.get());
  return readDefinitions(in.get(), table);
}

std::string loadMessage(const DefinitionsLoad& load, MapFormat builtin) {
  const std::string file = kDefinitionFileName;
  std::string text;
  if (load.builtin) text = file + " not found: using the built-in " + builtinTableName(builtin) + " definitions\n";
  switch (load.result) {
    case LoadResult::Loaded: break;
    case LoadResult::OpenFailed: text += file + " File Open Error\n\n"; break;
    case LoadResult::Unterminated:
      text += "PREMATURE " + file + " TERMINATIONN" + "Check that " + file + " is terminated with a !\n\n";
      break;
    case LoadResult::BadNumbersLine:
      // The scanned text as a line write.
      text += "BAD LINE READ IN VESKAR.DAT " + file + load.scannedLine + "\n";
      break;
    case LoadResult::TooManyEntries:
      text += file + " holds more than " + std::to_string(kMaxDefinitions) + " entries\n\n";
      break;
  }
  return text;
}

}  // namespace veskar
