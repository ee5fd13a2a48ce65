/*
 * Implements the two sources of entries behind EntryStore. Both fill the shared entries_ once,
 * through readDirectory or walk, which the factory functions at the end call before handing the
 * store out. After that, reads take one of those entries and fetch its bytes: the ZIP store from
 * the one reader it keeps, the folder store by opening the file anew each time.
 */
#include "input/EntryStore.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "input/EngineNames.h"
#include "io/TextLump.h"

namespace veskar {

namespace {

class ZipStore final : public EntryStore {
 public:
  explicit ZipStore(ByteReader file) : file_(std::move(file)) {}

  // Returns null on success, else the reason; entries_ is then still empty, as nothing is added
  // before the directory has been read.
  const char* readDirectory() {
    CentralDirectory directory;
    if (const char* error = readCentralDirectory(file_, directory)) return error;
    ZipEntries entries(file_, directory);
    for (ZipEntry entry; entries.next(entry);) entries_.push_back(std::move(entry));
    return nullptr;
  }
  EntryData read(const ZipEntry& entry, const LargeEntry& large) const override { return readEntry(file_, entry, large); }
  EntryText readText(const ZipEntry& entry, const LargeEntry& large) const override {
    return readEntryText(file_, entry, large);
  }

 private:
  ByteReader file_;
};

class FolderStore final : public EntryStore {
 public:
  explicit FolderStore(std::string path) : path_(std::move(path)) {}

  void walk() {
    std::error_code error;
    const std::filesystem::path root = nativePath(path_);
    std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::skip_permission_denied,
                                                     error);
    for (std::filesystem::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
      const std::string name = bytesOf(it->path().filename());
      // The status of the link itself, not of its target; otherwise a link would pass for the file
      // it points to.
      const std::filesystem::file_status status = it->symlink_status(error);
      if (error) break;
      if (name.starts_with(".") || std::filesystem::is_symlink(status)) {
        // Skipping the entry alone would still let the iterator descend into a folder such as
        // .git.
        if (std::filesystem::is_directory(status)) it.disable_recursion_pending();
        continue;
      }
      if (!std::filesystem::is_regular_file(status)) continue;
      ZipEntry entry;
      // Rebuilt part by part so that the separator is "/" on every platform, as in a ZIP.
      for (const std::filesystem::path& part : it->path().lexically_relative(root)) {
        if (!entry.name.empty()) entry.name += '/';
        entry.name += bytesOf(part);
      }
      entry.size = entry.compressedSize = it->file_size(error);
      // A failed file_size returns the largest value, so the size is set to 0 instead. The error
      // is then cleared, because the loop condition would end the walk on it.
      if (error) entry.size = entry.compressedSize = 0;
      error.clear();
      entries_.push_back(std::move(entry));
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const ZipEntry& a, const ZipEntry& b) { return nameBefore(a.name, b.name); });
  }
  EntryData read(const ZipEntry& entry, const LargeEntry&) const override {
    EntryData data;
    data.reader = opened(entry, data.error);
    return data;
  }
  EntryText readText(const ZipEntry& entry, const LargeEntry&) const override {
    EntryText text;
    ByteReader reader = opened(entry, text.error);
    if (!reader) return text;
    readUpTo(reader, UINT64_MAX, text.text);
    if (reader.readFailed()) {
      // What was read before the failure is discarded, so a text with an error is empty.
      text.error = "its data cannot be read";
      text.text.clear();
    }
    return text;
  }
  void watchReads(ReadWatcher watcher) override { watcher_ = std::move(watcher); }

 private:
  // The file, open; told to the watcher, named by the folder's path as
  // typed and its name below it.
  ByteReader opened(const ZipEntry& entry, std::string& error) const {
    // Both mod and mod/ as typed give mod/maps/a.wad for the entry maps/a.wad.
    const std::string name = path_ + (path_.ends_with("/") ? "" : "/") + entry.name;
    InputFile file = openForReading(name);
    if (!file) {
      error = "it cannot be opened";
      return {};
    }
    if (watcher_) {
      // The identity comes from the open handle, so it is that of the file actually read, and the
      // watcher hears of it before the first byte is read.
      if (const std::optional<FileIdentity> identity = identityOf(file.get())) watcher_(*identity, name);
    }
    return ByteReader(file.release());
  }

  std::string path_;
  ReadWatcher watcher_;
};

}  // namespace

// The store is returned even on failure, so the caller must test error, which is null on success.
std::unique_ptr<EntryStore> zipStore(ByteReader file, const char*& error) {
  auto store = std::make_unique<ZipStore>(std::move(file));
  error = store->readDirectory();
  return store;
}

std::unique_ptr<EntryStore> folderStore(const std::string& path) {
  auto store = std::make_unique<FolderStore>(path);
  store->walk();
  return store;
}

}  // namespace veskar
