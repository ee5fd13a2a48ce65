#pragma once
// Where an archive's entries come from: a ZIP archive's central directory,
// or a mod's folder, whose regular files are entries stored as they are.
// Each hands out an entry's bytes (a reader of them, or its whole text), or
// the reason they cannot be read.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/ByteReader.h"
#include "io/Files.h"
#include "zip/Zip.h"

namespace veskar {

// A file of a mod's folder that the run reads: no output may lead to it.
using ReadWatcher = std::function<void(const FileIdentity& file, const std::string& name)>;
// Told of a large entry about to be inflated.
using LargeEntry = std::function<void(const ZipEntry&)>;

class EntryStore {
 public:
  virtual ~EntryStore() = default;
  // Every entry as stored, a ZIP's folders included, in the store's order.
  const std::vector<ZipEntry>& entries() const { return entries_; }
  virtual EntryData read(const ZipEntry& entry, const LargeEntry& large) const = 0;
  virtual EntryText readText(const ZipEntry& entry, const LargeEntry& large) const = 0;
  virtual void watchReads(ReadWatcher) {}

 protected:
  std::vector<ZipEntry> entries_;
};

// A ZIP archive's entries, its central directory read and checked; the
// reason when it cannot be read.
std::unique_ptr<EntryStore> zipStore(ByteReader file, const char*& error);

// A folder's regular files at any depth, in the order of their names, each
// named by its path below the folder with "/" between the folders; names
// that start with "." (a working copy's .git), symbolic links and what is
// neither a file nor a folder are passed over. `path` as typed.
std::unique_ptr<EntryStore> folderStore(const std::string& path);

}  // namespace veskar
