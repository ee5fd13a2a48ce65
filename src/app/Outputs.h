#pragma once
// The run's output files. Each is opened under the lock on the current
// directory, and never when its name leads to one of the run's inputs or to
// an output the run has open (the same file by identity, through any name).
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/DosWriter.h"
#include "io/Files.h"

namespace veskar {

inline constexpr const char* kListingFileName = "thingdat.txt";

class Outputs {
 public:
  // An input no output may lead to, named as a refusal names it. The first
  // one named is checked first.
  void protect(const std::optional<FileIdentity>& input, std::string name);

  // Opens `writer` on the file; on failure prints `openError` with its name
  // (or that it would overwrite an input) and returns the status.
  int open(std::FILE* console, DosWriter& writer, const std::string& fileName, const char* openError);

  // A level's report, and the listing, opened once and kept for every level
  // of an all-levels run; both count as inputs while they are open.
  int openReport(std::FILE* console, const std::string& fileName);
  void reportClosed() { reportIdentity_.reset(); }
  int openListing(std::FILE* console);  // once: then it stays open
  bool listingOpen() const { return listingOpen_; }
  bool closeListing();  // false when it could not be written in full
  // An output could not be opened, or would have overwritten an input: the
  // run ended early for it.
  bool anyRefused() const { return anyRefused_; }

  DosWriter report;
  DosWriter listing;
  DosWriter summary;  // a level's summary, then each WAD-wide file in turn

  // Called before an open says anything (that it waits for the lock, an open
  // error): what the run holds back until then is said first.
  std::function<void()> beforeSaying;

 private:
  int openTracked(std::FILE* console, DosWriter& writer, const std::string& fileName, const char* openError,
                  std::optional<FileIdentity>& identity);

  struct Guarded {
    FileIdentity identity;
    std::string name;
  };
  std::vector<Guarded> inputs_;
  std::optional<FileIdentity> reportIdentity_;
  std::string reportName_;
  std::optional<FileIdentity> listingIdentity_;
  bool listingOpen_ = false;
  bool anyRefused_ = false;
  DirectoryLock lock_;  // from the first output file to the end of the run
};

}  // namespace veskar
