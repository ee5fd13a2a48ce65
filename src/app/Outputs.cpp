/*
 * Opens the run's output files and refuses a name that leads to a file the run must keep. Inputs
 * are registered first through protect; open, openReport and openListing then all pass through
 * openTracked, which takes the directory lock, compares the name with the guarded identities and
 * hands the opened file to the writer. The report and the listing leave their identity behind, so
 * later opens are checked against them until it is reset.
 */
#include "app/Outputs.h"

#include "app/Status.h"
#include "io/Console.h"

#include <utility>

namespace veskar {

void Outputs::protect(const std::optional<FileIdentity>& input, std::string name) {
  if (input) inputs_.push_back({*input, std::move(name)});
}

int Outputs::openTracked(std::FILE* console, DosWriter& writer, const std::string& fileName, const char* openError,
                         std::optional<FileIdentity>& identity) {
  auto sayFirst = [this] {
    // Emptied before it is called, so the held-back text is said at most once, even if the
    // callback leads back here.
    if (beforeSaying) std::exchange(beforeSaying, nullptr)();
  };
  if (!lock_.tryLock()) {
    sayFirst();
    consoleLine(console, "Waiting for another run in this directory to end");
    lock_.wait();
  }
  // On a file system that ignores case, a level named THINGDAT has its
  // report in thingdat.txt: the open outputs are guarded too.
  std::vector<FileIdentity> guarded;
  // Runs parallel to `guarded`: each push to one needs a push to the other, since `sameAs` indexes
  // both.
  std::vector<const char*> names;
  for (const Guarded& input : inputs_) {
    guarded.push_back(input.identity);
    names.push_back(input.name.c_str());
  }
  if (reportIdentity_) {
    guarded.push_back(*reportIdentity_);
    names.push_back(reportName_.c_str());
  }
  if (listingIdentity_) {
    guarded.push_back(*listingIdentity_);
    names.push_back(kListingFileName);
  }
  const OutputFile output = openOutputFile(fileName, guarded);
  if (output.sameAs >= 0) {
    anyRefused_ = true;
    sayFirst();
    consolePrint(console, "Output File Open Error: %s would overwrite %s\n\n", fileName.c_str(),
                 names[static_cast<std::size_t>(output.sameAs)]);
    return kStatusFailed;
  }
  if (!output.file) {
    anyRefused_ = true;
    sayFirst();
    consolePrint(console, openError, fileName.c_str());
    return kStatusFailed;
  }
  identity = identityOf(output.file);
  writer.open(output.file);
  return kStatusDone;
}

int Outputs::open(std::FILE* console, DosWriter& writer, const std::string& fileName, const char* openError) {
  std::optional<FileIdentity> unused;
  return openTracked(console, writer, fileName, openError, unused);
}

int Outputs::openReport(std::FILE* console, const std::string& fileName) {
  reportName_ = fileName;
  return openTracked(console, report, fileName, "Output File Open Error: %s\n\n", reportIdentity_);
}

int Outputs::openListing(std::FILE* console) {
  if (listingOpen_) return kStatusDone;
  const int status = openTracked(console, listing, kListingFileName, "Output File Open Error: THINGDAT.TXT\n\n\n",
                                 listingIdentity_);
  listingOpen_ = status == kStatusDone;
  return status;
}

bool Outputs::closeListing() {
  listingOpen_ = false;
  // Without this reset a later openListing would find its own old identity among the guarded ones.
  listingIdentity_.reset();
  return listing.close();
}

}  // namespace veskar
