// The inputs are never harmed and no failure is reported as success: outputs
// that lead to an input, inputs that are not regular files, a Hexen-format
// level given to veskar, a console that cannot be written, write failures,
// memory exhaustion and two runs in one directory.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <thread>

#include "support/Programs.h"
#include "support/WadBuilder.h"
#include "support/ZipBuilder.h"

using namespace veskartest;

namespace {

const std::string kDefinitions = "Zombieman\n3004 0 0 50 20\nStart\n1 0 0 0 0\n!\n";

// What a file is, to tell that a run left it untouched.
struct Snapshot {
  std::string bytes;
  std::filesystem::file_time_type modified;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const std::filesystem::path& path) {
  return {readFile(path), std::filesystem::last_write_time(path)};
}

const std::string kWaiting = "Waiting for another run in this directory to end\n";

std::string found(const std::string& wadPath) {
  return kBannerLine + "Opened file: " + wadPath + "\n\nLevel Address Found\nTHINGS Entry Found\n";
}

class SafetyTest : public ProgramTest {
 protected:
  void SetUp() override {
    writeFile(dir / "level.wad", levelWad());
    writeFile(dir / "veskar3x.dat", kDefinitions);
  }
  std::string levelWad() const {
    return WadBuilder()
        .lump("MAP01")
        .lump("THINGS", thing(1, 2, 3, 3004, 7) + thing(4, 5, 6, 1, 7))
        .behaviorIf(hexen())
        .build();
  }
  // Runs through the shell, standard output sent to `stdoutTarget`.
  RunResult runInShell(const std::string& script) {
    return runProgram("/bin/sh", {"-c", script, GetParam().path()}, dir.path());
  }
};

TEST_P(SafetyTest, NoOutputOverwritesAnInput) {
  struct Case {
    const char* name;
    std::string wadPath;           // the WAD's name, or a link's target arrangement below
    std::string link;              // a link made before the run: "symlink:NAME->TARGET", "hardlink:..."
    std::string consoleTail;       // after "THINGS Entry Found"
    std::vector<std::string> files;  // every file afterwards, sorted
  } cases[] = {
      {"WAD named like the report", "MAP01.txt", "",
       "Writing data to MAP01.txt\nOutput File Open Error: MAP01.txt would overwrite MAP01.txt\n\n",
       {"MAP01.txt", "veskar3x.dat"}},
      {"WAD named like the report, with a directory", "./MAP01.txt", "",
       "Writing data to MAP01.txt\nOutput File Open Error: MAP01.txt would overwrite ./MAP01.txt\n\n",
       {"MAP01.txt", "veskar3x.dat"}},
      {"WAD named like the listing", "thingdat.txt", "",
       "Writing data to MAP01.txt\nOutput File Open Error: thingdat.txt would overwrite thingdat.txt\n\n",
       {"MAP01.txt", "thingdat.txt", "veskar3x.dat"}},
      {"WAD named like the summary", "MAP01.sum", "",
       "Writing data to MAP01.txt\nWriting data to MAP01.sum\n"
       "Output File Open Error: MAP01.sum would overwrite MAP01.sum\n\n",
       {"MAP01.sum", "MAP01.txt", "thingdat.txt", "veskar3x.dat"}},
      {"listing a symbolic link to the WAD", "level.wad", "symlink:thingdat.txt",
       "Writing data to MAP01.txt\nOutput File Open Error: thingdat.txt would overwrite level.wad\n\n",
       {"MAP01.txt", "level.wad", "thingdat.txt", "veskar3x.dat"}},
      {"report a hard link to the WAD", "level.wad", "hardlink:MAP01.txt",
       "Writing data to MAP01.txt\nOutput File Open Error: MAP01.txt would overwrite level.wad\n\n",
       {"MAP01.txt", "level.wad", "veskar3x.dat"}},
      {"summary a symbolic link to the definitions", "level.wad", "defsymlink:MAP01.sum",
       "Writing data to MAP01.txt\nWriting data to MAP01.sum\n"
       "Output File Open Error: MAP01.sum would overwrite veskar3x.dat\n\n",
       {"MAP01.sum", "MAP01.txt", "level.wad", "thingdat.txt", "veskar3x.dat"}},
      {"listing a hard link to the definitions", "level.wad", "defhardlink:thingdat.txt",
       "Writing data to MAP01.txt\nOutput File Open Error: thingdat.txt would overwrite veskar3x.dat\n\n",
       {"MAP01.txt", "level.wad", "thingdat.txt", "veskar3x.dat"}},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    if (c.link.find("symlink") != std::string::npos) continue;  // no symbolic links for a user there
#endif
    for (const std::string& name : dir.fileNames()) std::filesystem::remove(dir / name);
    writeFile(dir / "veskar3x.dat", kDefinitions);
    writeFile(dir / c.wadPath, levelWad());
    if (!c.link.empty()) {
      std::string kind = c.link.substr(0, c.link.find(':'));
      std::string name = c.link.substr(c.link.find(':') + 1);
      std::string target = kind.rfind("def", 0) == 0 ? "veskar3x.dat" : "level.wad";
      if (kind.find("symlink") != std::string::npos) std::filesystem::create_symlink(target, dir / name);
      else std::filesystem::create_hard_link(dir / target, dir / name);
    }
    const std::string wadFile = c.wadPath.substr(c.wadPath.rfind('/') + 1);
    Snapshot wad = snapshot(dir / wadFile);
    Snapshot definitions = snapshot(dir / "veskar3x.dat");
    RunResult result = run({c.wadPath, "map01"});
    EXPECT_EQ(result.console, found(c.wadPath) + c.consoleTail) << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(snapshot(dir / wadFile), wad) << c.name;
    EXPECT_EQ(snapshot(dir / "veskar3x.dat"), definitions) << c.name;
    EXPECT_EQ(dir.fileNames(), c.files) << c.name;
  }
}

TEST_P(SafetyTest, InputsMustBeRegularFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs or devices there";
#else
  ASSERT_EQ(mkfifo((dir / "fifo.wad").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string wadPath;
    std::string definitionsLink;  // veskar3x.dat made a symbolic link to this, or a FIFO
    std::string console;
  } cases[] = {
      {"WAD that is a FIFO", "fifo.wad", "", kBannerLine + "Input File Open Error: fifo.wad\n\n"},
      {"WAD that reads without end", "/dev/urandom", "", kBannerLine + "Input File Open Error: /dev/urandom\n\n"},
      {"definitions that never end", "level.wad", "/dev/zero", found("level.wad") + "veskar3x.dat File Open Error\n\n"},
      {"definitions that are a FIFO", "level.wad", "fifo", found("level.wad") + "veskar3x.dat File Open Error\n\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir / "veskar3x.dat");
    if (c.definitionsLink == "fifo") ASSERT_EQ(mkfifo((dir / "veskar3x.dat").c_str(), 0600), 0);
    else if (!c.definitionsLink.empty()) std::filesystem::create_symlink(c.definitionsLink, dir / "veskar3x.dat");
    else writeFile(dir / "veskar3x.dat", kDefinitions);
    // Each finishes at once; a run that blocks or loops is killed after 3 s.
    RunResult result = runProgram(GetParam().path(), {c.wadPath, "map01"}, dir.path(), {}, false, 3);
    EXPECT_EQ(result.console, c.console) << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "MAP01.txt")) << c.name;
  }
#endif
}

// Both programs read a level in the Hexen map format: veskarhx as Hexen's,
// veskar as a Doom game's (its 20-byte records, a Doom type on them).
TEST_P(SafetyTest, HexenFormatLevelsAreReadByBoth) {
  writeFile(dir / "level.wad", WadBuilder()
                                   .lump("MAP01")
                                   .lump("THINGS", hexenThing(1, 2, 3, 3004, 0x0107))
                                   .lump("LINEDEFS")
                                   .lump("BEHAVIOR", "ACS")
                                   .build());
  Snapshot wad = snapshot(dir / "level.wad");
  RunResult result = run({"level.wad", "map01"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, found("level.wad") + "Writing data to MAP01.txt\nWriting data to MAP01.sum\n");
  EXPECT_NE(readFile(dir / "thingdat.txt").find("     1      2      3   3004      7"), std::string::npos);
  EXPECT_EQ(snapshot(dir / "level.wad"), wad);
}

TEST_P(SafetyTest, AConsoleThatCannotBeWrittenGivesStatus255) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/full there";
#else
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* arguments : {"level.wad /L", "level.wad map01", "level.wad map09", "missing.wad map01"}) {
    RunResult result = runInShell(std::string("exec \"$0\" ") + arguments + " > /dev/full");
    EXPECT_EQ(result.status, 255) << arguments;
  }
  // The complete run still wrote its files.
  EXPECT_TRUE(std::filesystem::exists(dir / "MAP01.sum"));
#endif
}

TEST_P(SafetyTest, ARunThatWaitsForTheDirectoryKeepsWhatItPrinted) {
#ifdef _WIN32
  GTEST_SKIP() << "no directory lock there (the README says so)";
#else
  // This test holds the directory's lock, as another run would: the program
  // waits before its first output file, and is stopped there.
  int lockFd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(lockFd, 0);
  ASSERT_EQ(flock(lockFd, LOCK_EX), 0);
  RunResult result = runProgram(GetParam().path(), {"level.wad", "map01"}, dir.path(), {}, false, 1);
  close(lockFd);
  EXPECT_EQ(result.status, 1000 + SIGALRM);
  EXPECT_EQ(result.console, found("level.wad") + "Writing data to MAP01.txt\n" + kWaiting);
  EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"level.wad", "veskar3x.dat"}));
#endif
}

TEST_P(SafetyTest, ARunThatFindsTheDirectoryLockedSaysSoOnceAndWaits) {
#ifdef _WIN32
  GTEST_SKIP() << "no directory lock there (the README says so)";
#else
  // A child process holds the lock for a second, as another run would.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    sleep(1);
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  RunResult result = runProgram(GetParam().path(), {"level.wad", "map01"}, dir.path(), {}, false, 20);
  int status = 0;
  waitpid(holder, &status, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, found("level.wad") + "Writing data to MAP01.txt\n" + kWaiting + "Writing data to MAP01.sum\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "MAP01.sum"));
#endif
}

TEST_P(SafetyTest, AFifoWhereAnOutputGoesNeverHangsTheRun) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs there";
#else
  // Nobody reads it: that file's open error at once (a hang would meet the
  // kill timer instead).
  ASSERT_EQ(mkfifo((dir / "MAP01.txt").c_str(), 0644), 0);
  RunResult unread = runProgram(GetParam().path(), {"level.wad", "map01"}, dir.path(), {}, false, 10);
  EXPECT_EQ(unread.console, found("level.wad") + "Writing data to MAP01.txt\nOutput File Open Error: MAP01.txt\n\n");
  EXPECT_EQ(unread.status, 1);
  std::filesystem::remove(dir / "MAP01.txt");

  // A process reads it: it is written like a file, and the reader gets the
  // listing a file would hold.
  RunResult plain = runProgram(GetParam().path(), {"level.wad", "map01"}, dir.path());
  ASSERT_EQ(plain.status, 0);
  const std::string listing = readFile(dir / "thingdat.txt");
  std::filesystem::remove(dir / "thingdat.txt");
  ASSERT_EQ(mkfifo((dir / "thingdat.txt").c_str(), 0644), 0);
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    const int in = open((dir / "thingdat.txt").c_str(), O_RDONLY);
    const int out = open((dir / "read.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char buffer[4096];
    for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;) {
      if (write(out, buffer, static_cast<size_t>(n)) != n) _exit(1);
    }
    _exit(0);
  }
  // The reader may not have opened its end yet: the run retries as a user would.
  RunResult read;
  for (int attempt = 0; attempt < 50; ++attempt) {
    read = runProgram(GetParam().path(), {"level.wad", "map01"}, dir.path(), {}, false, 10);
    if (read.status == 0) break;
    usleep(100000);
  }
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(readFile(dir / "read.txt"), listing);
#endif
}

TEST_P(SafetyTest, AHugeThingsLumpStopsAtTheFirstFailedWrite) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/full there";
#else
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // A sparse WAD of 4 GiB whose THINGS lump claims all of it: every record
  // reads, and only the full disk can stop the listing.
  writeFile(dir / "level.wad", WadBuilder().entry("MAP01", 0, 0).entry("THINGS", 44, 0xFFFFFFFFu).behaviorIf(hexen()).build());
  std::filesystem::resize_file(dir / "level.wad", 0xFFFFFFFFull);
  std::filesystem::create_symlink("/dev/full", dir / "thingdat.txt");
  RunResult result = runProgram(GetParam().path(), {"level.wad", "map01"}, dir.path(), {}, false, 10);
  EXPECT_EQ(result.console, found("level.wad") + "Writing data to MAP01.txt\nOutput File Write Error: thingdat.txt\n\n");
  EXPECT_EQ(result.status, 255);
  EXPECT_TRUE(isEmptyFile(dir / "MAP01.txt"));
#endif
}

TEST_P(SafetyTest, OutOfMemoryIsAMessageNeverAnAbort) {
#ifdef _WIN32
  GTEST_SKIP() << "no address-space limit (ulimit) there";
#else
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
  // Under ever larger address-space limits the run either cannot start at
  // all, or says "Out of memory" with status 1, or completes.
  int outOfMemory = 0;
  int complete = 0;
  for (int kib = 4096; kib <= 65536 && complete < 3; kib += 256) {
    std::filesystem::remove(dir / "MAP01.txt");
    RunResult result = runInShell("ulimit -v " + std::to_string(kib) + "; exec \"$0\" level.wad map01 2>&1");
    if (result.console.rfind(kBannerLine, 0) != 0) continue;  // the system could not start it
    if (result.status == 0) {
      ++complete;
      continue;
    }
    EXPECT_EQ(result.status, 1) << kib << " KiB: " << result.console;
    ASSERT_GE(result.console.size(), 15u);
    EXPECT_EQ(result.console.substr(result.console.size() - 15), "Out of memory\n\n") << kib << " KiB";
    ++outOfMemory;
  }
  EXPECT_GT(outOfMemory, 0) << "no limit made an allocation fail";
  EXPECT_EQ(complete, 3);
#endif
}

// Two outputs of one run are never one file: by a link, or, on a file
// system that ignores case, by a level named THINGDAT.
TEST_P(SafetyTest, NoOutputOverwritesAnotherOutput) {
  writeFile(dir / "level.wad", WadBuilder().lump("THINGDAT").lump("THINGS", thing(1, 2, 3, 3004, 7)).behaviorIf(hexen()).build());
  RunResult result = run({"level.wad", "thingdat"});
  const std::string opened = kBannerLine + "Opened file: level.wad\n\nLevel Address Found\nTHINGS Entry Found\n";
  const bool caseBlind = std::filesystem::equivalent(dir / "level.wad", dir / "LEVEL.WAD");
  if (caseBlind) {
    EXPECT_EQ(result.console, opened + "Writing data to THINGDAT.txt\n"
                                       "Output File Open Error: thingdat.txt would overwrite THINGDAT.txt\n\n");
    EXPECT_EQ(result.status, 1);
  } else {
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(readFile(dir / "THINGDAT.txt"), readFile(dir / "thingdat.txt"));
  }
#ifndef _WIN32
  writeFile(dir / "level.wad", levelWad());
  std::filesystem::remove(dir / "thingdat.txt");
  std::filesystem::create_symlink("MAP01.txt", dir / "thingdat.txt");
  RunResult linked = run({"level.wad", "map01"});
  EXPECT_EQ(linked.console, found("level.wad") + "Writing data to MAP01.txt\n"
                                                 "Output File Open Error: thingdat.txt would overwrite MAP01.txt\n\n");
  EXPECT_EQ(linked.status, 1);
  // The listing an all-levels run keeps open is guarded too: a later
  // level's report linked to it is refused, not written over it.
  std::filesystem::remove(dir / "thingdat.txt");
  std::filesystem::remove(dir / "MAP01.txt");
  writeFile(dir / "two.wad", WadBuilder()
                                 .lump("MAP01")
                                 .lump("THINGS", thing(1, 2, 3, 3004, 7))
                                 .behaviorIf(hexen())
                                 .lump("MAP02")
                                 .lump("THINGS", thing(1, 2, 3, 3004, 7))
                                 .behaviorIf(hexen())
                                 .build());
  std::filesystem::create_symlink("thingdat.txt", dir / "MAP02.txt");
  RunResult all = run({"two.wad", "/A"});
  EXPECT_NE(all.console.find("Writing data to MAP02.txt\nOutput File Open Error: MAP02.txt would overwrite "
                             "thingdat.txt\n\n"),
            std::string::npos)
      << all.console;
  EXPECT_EQ(all.status, 1);
#endif
}

INSTANTIATE_TEST_SUITE_P(Programs, SafetyTest, ::testing::ValuesIn(kPrograms), programName);

// Two runs in one directory at once never mix their output: thingdat.txt is
// always exactly one run's complete listing.
TEST(DirectoryLock, TwoRunsAtOnceWriteCompleteFilesOfTheirOwn) {
#ifdef _WIN32
  GTEST_SKIP() << "no directory lock there (the README says so)";
#else
  TempDir dir;
  std::string map01, map02;
  for (int i = 0; i < 300000; ++i) {
    map01 += doomThing(static_cast<int16_t>(i), 1, 0, 3004, 7);
    map02 += doomThing(static_cast<int16_t>(i), 2, 0, 9, 7);
  }
  writeFile(dir / "two.wad", WadBuilder().lump("MAP01").lump("THINGS", map01).lump("MAP02").lump("THINGS", map02).build());
  writeFile(dir / "veskar3x.dat", kDefinitions);
  std::string listings[2];
  for (int level = 0; level < 2; ++level) {
    ASSERT_EQ(runProgram(veskarPath(), {"two.wad", level ? "map02" : "map01"}, dir.path()).status, 0);
    listings[level] = readFile(dir / "thingdat.txt");
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::filesystem::remove(dir / "thingdat.txt");
    RunResult both = runProgram("/bin/sh", {"-c", "\"$0\" two.wad map01 & \"$0\" two.wad map02 & wait", veskarPath()},
                                dir.path());
    EXPECT_EQ(both.status, 0);
    std::string listing = readFile(dir / "thingdat.txt");
    EXPECT_TRUE(listing == listings[0] || listing == listings[1])
        << "attempt " << attempt << ": a listing of " << listing.size() << " bytes";
  }
#endif
}

// A PK3 that another program cuts short while a run reads its large stored
// text (a build that rewrites its PK3 while a check runs) ends that reading
// as a short read does, with the entry's message: never a signal.
TEST(ArchiveCutShort, WhileARunReadsItsTextIsAShortReadNeverASignal) {
  std::string decorate;
  for (int i = 0; i < 40000; ++i) {
    decorate += "actor Mon" + std::to_string(i) + " : ZombieMan\n{\n  Health " + std::to_string(i % 500 + 1) +
                "\n  States\n  {\n  Spawn:\n    POSS AB 10 A_Look\n    Loop\n  }\n}\n";
  }
  ZipEntryOptions stored;
  stored.deflated = false;
  const std::string archive =
      ZipBuilder()
          .entry("decorate.txt", decorate, stored)
          .entry("maps/MAP01.wad", WadBuilder().lump("MAP01").lump("THINGS", doomThing(0, 0, 0, 3004, 7)).build())
          .build();
  TempDir dir;
  // The cuts are spread over the time a whole run takes here (a build with
  // sanitizers is slower), from its start to its end.
  writeFile(dir / "mod.pk3", archive);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(runProgram(veskarPath(), {"mod.pk3", "map01"}, dir.path()).status, 0);
  const auto whole = std::chrono::steady_clock::now() - start;
  int cutShort = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    writeFile(dir / "mod.pk3", archive);
    std::thread cutter([&] {
      std::this_thread::sleep_for(whole * attempt / 40);
      std::filesystem::resize_file(dir / "mod.pk3", archive.size() / 3);
    });
    const RunResult result = runProgram(veskarPath(), {"mod.pk3", "map01"}, dir.path());
    cutter.join();
    ASSERT_TRUE(result.status == 0 || result.status == 1) << "attempt " << attempt << ": status " << result.status
                                                          << "\n" << result.console;
    cutShort += result.console.find("decorate.txt in mod.pk3 cannot be read: its data cannot be read\n") !=
                std::string::npos;
  }
  EXPECT_GT(cutShort, 0);
}

}  // namespace
