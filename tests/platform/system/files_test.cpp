/*
 * Tests the plat file helpers: wildcard name matching, folder listing, modification times, atomic
 * replacement, stale-temporary cleanup, numbered damaged copies, opening only regular files and
 * moving entries aside. Each test builds its fixture inside a fresh Temp_Folder and checks the
 * results through the small Write, Read and Names_In helpers. Inject_Replace_Failure arms one
 * failure that the next replace uses up, as the tests confirm by replacing again at once.
 * Inject_Move_Aside_Failure is armed with an errno value and disarmed with 0.
 */
#include "platform/system/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Owns a uniquely named folder under the system temporary folder for the life of one test and
// deletes it with everything inside when it goes out of scope.
class Temp_Folder {
 public:
  Temp_Folder() {
    // mkdtemp replaces the six X characters in place, so the buffer must be writable; data() on a
    // non-const string gives that.
    std::string pattern = (fs::temp_directory_path() / "vt_files_XXXXXX").string();
    // On failure m_path stays empty, which is why most tests assert on Path() before using it.
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~Temp_Folder() {
    // The error_code overload keeps remove_all from throwing out of a destructor.
    std::error_code ignored;
    // Skipped when creation failed, so remove_all is never handed an empty path.
    if (!m_path.empty()) fs::remove_all(m_path, ignored);
  }
  // With an empty folder path this yields "/name", so callers rely on the assertion that the
  // folder exists.
  std::string Path(const std::string& name) const { return m_path + "/" + name; }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

void Write(const std::string& path, const std::string& contents) {
  // Binary mode keeps bytes unchanged; any failure to open or write is silent here and shows up in
  // later checks.
  std::ofstream(path, std::ios::binary) << contents;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, because the stream's buffer reports end of
  // input at once.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists every entry except "." and "..", sorted so comparisons do not depend on the folder's own
// order; throws if the folder is missing.
std::vector<std::string> Names_In(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FilePattern, MatchesStarsAndQuestionMarksWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Rows show that '*' may match an empty run ("client_.dat"), that '?' takes exactly one
  // character, that case is ignored, that the whole name must match ("…dat.bak" fails), and that
  // an empty pattern matches only an empty name.
  const Case cases[] = {
      {"client_*.dat", "client_alice.dat", true},
      {"client_*.dat", "CLIENT_Bob.DAT", true},
      {"client_*.dat", "client_.dat", true},
      {"client_*.dat", "client_alice.dat.bak", false},
      {"client_*.dat", "xclient_alice.dat", false},
      {"*", "", true},
      {"*", "anything", true},
      {"", "", true},
      {"", "a", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"*.rez", "pack.rez.rez", true},
      {"*a*b", "xaxxab", true},
      {"*a*b", "xaxxa", false},
      {"a**b", "ab", true},
      {"???", "ab", false},
      {"r*d*.dat", "rdata.dat", true},
  };
  // The streamed message names the failing row, since one test covers every case.
  for (const Case& c : cases)
    EXPECT_EQ(plat::Match_File_Pattern(c.pattern, c.name), c.matches)
        << c.pattern << " vs " << c.name;
}

TEST(FindFiles, ListsMatchingEntriesSortedAndMarksFolders) {
  Temp_Folder folder;
  ASSERT_FALSE(folder.Path().empty());
  // "client_.txt" and "other.dat" must not match "client_*.dat"; the folder "client_dir.dat" must,
  // and is listed with is_directory set.
  for (const char* name : {"client_zed.dat", "client_amy.dat", "client_.txt", "other.dat"})
    Write(folder.Path(name), "x");
  fs::create_directory(folder.Path("client_dir.dat"));

  std::vector<plat::Found_File> found;
  ASSERT_TRUE(plat::Find_Files(folder.Path("client_*.dat"), &found));
  ASSERT_EQ(found.size(), 3u);
  // Results come back sorted by name, with the folder in its sorted place between the two files.
  EXPECT_EQ(found[0].name, "client_amy.dat");
  EXPECT_FALSE(found[0].is_directory);
  EXPECT_EQ(found[1].name, "client_dir.dat");
  EXPECT_TRUE(found[1].is_directory);
  EXPECT_EQ(found[2].name, "client_zed.dat");

  ASSERT_TRUE(plat::Find_Files(folder.Path("*"), &found));
  // Five entries: the four files and the one folder.
  EXPECT_EQ(found.size(), 5u);  // never "." or ".."
  // found held five entries before this call, so an empty result shows the vector is replaced, not
  // appended to.
  ASSERT_TRUE(plat::Find_Files(folder.Path("none*"), &found));
  EXPECT_TRUE(found.empty());
  // A missing folder is a failure, unlike a pattern that matches nothing.
  EXPECT_FALSE(plat::Find_Files(folder.Path("missing/*"), &found));
  EXPECT_TRUE(found.empty());
}

TEST(FindFiles, APatternWithoutFolderSearchesTheWorkingDirectory) {
  Temp_Folder folder;
  ASSERT_FALSE(folder.Path().empty());
  Write(folder.Path("here.rez"), "x");
  const fs::path previous = fs::current_path();
  // Changes the process's working directory so that the bare pattern is resolved against the
  // temporary folder.
  fs::current_path(folder.Path());
  std::vector<plat::Found_File> found;
  const bool ok = plat::Find_Files("*.REZ", &found);
  // Restored before any assertion, since a failed ASSERT returns early and would leave later tests
  // in a deleted folder.
  fs::current_path(previous);
  ASSERT_TRUE(ok);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "here.rez");
}

TEST(ModificationTime, ReadsTheFileTimeAndFailsForMissingFiles) {
  Temp_Folder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string older = folder.Path("older");
  const std::string newer = folder.Path("newer");
  Write(older, "a");
  Write(newer, "b");
  // Each pair is {access, modification}; the modification time of the older file is 1000 s plus
  // 500 ns.
  const timespec times_old[2] = {{1000, 0}, {1000, 500}};
  const timespec times_new[2] = {{2000, 0}, {2000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, older.c_str(), times_old, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, newer.c_str(), times_new, 0), 0);

  int64_t old_time = 0;
  int64_t new_time = 0;
  ASSERT_TRUE(plat::Get_Modification_Time(older, &old_time));
  ASSERT_TRUE(plat::Get_Modification_Time(newer, &new_time));
  // The time is reported in nanoseconds: 1000 * 1000000000 + 500 = 1000000000500.
  EXPECT_EQ(old_time, 1000 * 1000000000LL + 500);
  EXPECT_EQ(new_time, 2000 * 1000000000LL);
  // A sentinel value checks that a failed lookup leaves the output alone.
  int64_t untouched = -7;
  EXPECT_FALSE(plat::Get_Modification_Time(folder.Path("missing"), &untouched));
  EXPECT_EQ(untouched, -7);
  EXPECT_TRUE(plat::File_Exists(older));
  EXPECT_FALSE(plat::File_Exists(folder.Path("missing")));
  EXPECT_FALSE(plat::File_Exists(folder.Path()));  // a folder is not a file
}

TEST(AtomicReplace, CreatesOrReplacesTheFileAndLeavesNothingElse) {
  Temp_Folder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string path = folder.Path("rdata.dat");
  ASSERT_TRUE(plat::Replace_File_Atomically(path, std::string_view("first")));
  EXPECT_EQ(Read(path), "first");
  // Set here so the next replace can be checked for keeping these permissions.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);

  // The length-taking constructor keeps the embedded NUL byte; with a plain C string the value
  // would stop at 'a'.
  const std::string binary("a\0b\xff", 4);
  ASSERT_TRUE(plat::Replace_File_Atomically(path, binary));
  EXPECT_EQ(Read(path), binary);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the old file's permissions carry over

  // An empty view writes an empty file rather than failing.
  ASSERT_TRUE(plat::Replace_File_Atomically(path, std::string_view()));
  EXPECT_EQ(Read(path), "");
  // Only the target remains, so no temporary from the three replaces is left behind.
  EXPECT_EQ(Names_In(folder.Path()), std::vector<std::string>{"rdata.dat"});
}

// A writer that must read its file again asks for bits the new file always has: they are added
// to the old file's permissions, a file of mode 000 included, and take none away.
TEST(AtomicReplace, TheBitsAskedForAreAddedToTheOldPermissions) {
  struct Case {
    // Each row gives the old file's mode, or none, the bits always asked for, and the mode
    // expected afterwards. For example, 0444 with 0600 asked gives 0444 | 0600 = 0644, while 0640
    // already holds 0600 and stays 0640.
    mode_t old_mode;  // 0 with `missing`: no old file
    bool missing;
    unsigned always;
    mode_t expected;
  };
  const Case cases[] = {{0000, false, 0600, 0600}, {0444, false, 0600, 0644}, {0640, false, 0600, 0640},
                        {0000, false, 0, 0000},    {0, true, 0600, 0644}};
  for (const Case& c : cases) {
    // to_string prints the mode in decimal, so 0444 appears as 292 in a failure message.
    SCOPED_TRACE(std::to_string(c.old_mode) + (c.missing ? " missing" : "") + " always " + std::to_string(c.always));
    Temp_Folder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.Path("pack_map.map");
    if (!c.missing) {
      Write(path, "old");
      ASSERT_EQ(chmod(path.c_str(), c.old_mode), 0);
    }
    // The overload with an explicit length also takes the reason output, null here, and the
    // always-set permission bits last.
    ASSERT_TRUE(plat::Replace_File_Atomically(path, "new", 3, nullptr, c.always));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Masking with 07777 rather than 0777 also catches stray setuid, setgid or sticky bits.
    EXPECT_EQ(info.st_mode & 07777, c.expected);
    EXPECT_EQ(Names_In(folder.Path()), std::vector<std::string>{"pack_map.map"});
  }
}

TEST(AtomicReplace, AFailureAtAnyStepLeavesTheOldFileUntouched) {
  // Covers one injected failure at each of the four steps the replace goes through.
  const plat::Replace_Step steps[] = {plat::Replace_Step::Create, plat::Replace_Step::Write,
                                      plat::Replace_Step::Sync, plat::Replace_Step::Rename};
  for (plat::Replace_Step step : steps) {
    Temp_Folder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.Path("forumfile.dat");
    Write(path, "old contents");
    plat::Inject_Replace_Failure(step);
    EXPECT_FALSE(plat::Replace_File_Atomically(path, std::string_view("new")))
        << static_cast<int>(step);
    EXPECT_EQ(Read(path), "old contents") << static_cast<int>(step);
    // A failure at any step must also remove the temporary it may have made.
    EXPECT_EQ(Names_In(folder.Path()), std::vector<std::string>{"forumfile.dat"})
        << static_cast<int>(step);
    // The injected failure is used up: the next replace goes through.
    EXPECT_TRUE(plat::Replace_File_Atomically(path, std::string_view("new")));
    EXPECT_EQ(Read(path), "new");
  }
}

TEST(AtomicReplace, RefusesPathsItCannotWrite) {
  Temp_Folder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string occupied = folder.Path("taken");
  // A folder with a file inside stands at the target name; the replace must refuse it and leave
  // the contents intact.
  fs::create_directory(occupied);
  Write(folder.Path("taken/inner"), "keep");
  EXPECT_FALSE(plat::Replace_File_Atomically(occupied, std::string_view("x")));
  EXPECT_EQ(Read(folder.Path("taken/inner")), "keep");
  // Refused cases: a path whose parent folder is missing, an empty path, and a null buffer given a
  // nonzero length.
  EXPECT_FALSE(plat::Replace_File_Atomically(folder.Path("missing/file"), std::string_view("x")));
  EXPECT_FALSE(plat::Replace_File_Atomically("", std::string_view("x")));
  EXPECT_FALSE(plat::Replace_File_Atomically(folder.Path("x"), nullptr, 3));
  // None of the refused calls may leave a file or a temporary behind.
  EXPECT_EQ(Names_In(folder.Path()), std::vector<std::string>{"taken"});
}

TEST(StaleTemporaries, OnlyTheNamesAnAtomicReplaceMakesAreRemoved) {
  Temp_Folder folder;
  const std::string path = folder.Path("store.dat");
  Write(path, "kept");
  // The stale shape is the file's name, then ".tmp.", then exactly six ASCII letters or digits.
  const std::vector<std::string> stale = {"store.dat.tmp.AbC123", "store.dat.tmp.000000", "store.dat.tmp.zZzZzZ"};
  // Names one character short or long, names with other characters, names with a different stem
  // and names with a prefix must all survive.
  const std::vector<std::string> others = {
      "store.dat.tmp.AbC12",    // five characters
      "store.dat.tmp.AbC1234",  // seven
      "store.dat.tmp.ab.dat",   // an account "store.dat.tmp.ab" could have this name
      "store.dat.tmp.a-b_c.",   // not letters and digits
      "store.dat.tmp.",         "store.dat.bad",      "store.dat_tmp",
      "other.dat.tmp.AbC123",   "xstore.dat.tmp.AbC123",
  };
  for (const std::string& name : stale) Write(folder.Path(name), "stale");
  for (const std::string& name : others) Write(folder.Path(name), "other");
  // "Folder" has six letters, so this name has the stale shape, but it is a folder and must be
  // kept.
  ASSERT_EQ(mkdir(folder.Path("store.dat.tmp.Folder").c_str(), 0755), 0);
  plat::Remove_Temporary_Files(path);
  std::vector<std::string> expected = others;
  expected.push_back("store.dat");
  expected.push_back("store.dat.tmp.Folder");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names_In(folder.Path()), expected);
}

TEST(DamagedCopies, AreNumberedAndNeverOverwritten) {
  Temp_Folder folder;
  const std::string path = folder.Path("store.dat");
  Write(path, "damaged");
  // The first copy takes ".bad" and later ones take ".bad.1", ".bad.2" and so on; each call
  // returns the path it wrote.
  const char* expected[] = {".bad", ".bad.1", ".bad.2"};
  for (int i = 0; i < 3; ++i) {
    const std::string contents = "copy " + std::to_string(i);
    EXPECT_EQ(plat::Keep_Damaged_Copy(path, contents.data(), contents.size()), path + expected[i]);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(path + expected[i]), "copy " + std::to_string(i));
  EXPECT_EQ(Read(path), "damaged") << "the file itself is not touched";

  // A gap is filled; a name taken by anything (here a folder) is skipped.
  ASSERT_EQ(unlink((path + ".bad.1").c_str()), 0);
  EXPECT_EQ(plat::Keep_Damaged_Copy(path, "x", 1), path + ".bad.1");
  ASSERT_EQ(mkdir((path + ".bad.3").c_str(), 0755), 0);
  // A zero-length copy still creates a file, an empty one.
  EXPECT_EQ(plat::Keep_Damaged_Copy(path, "", 0), path + ".bad.4");
  EXPECT_EQ(Read(path + ".bad.4"), "");
}

TEST(DamagedCopies, FailWithoutLeavingAFileWhenNoNameIsFreeOrTheFolderIsMissing) {
  Temp_Folder folder;
  const std::string path = folder.Path("full.dat");
  Write(path + ".bad", "0");
  // Together with ".bad" this takes all kMax_Damaged_Copies names: ".bad" and ".bad.1" through
  // ".bad.(kMax_Damaged_Copies-1)".
  for (int i = 1; i < plat::kMax_Damaged_Copies; ++i) Write(path + ".bad." + std::to_string(i), "0");
  const size_t before = Names_In(folder.Path()).size();
  EXPECT_EQ(plat::Keep_Damaged_Copy(path, "new", 3), "");
  // An unchanged entry count shows that a failed call creates no file.
  EXPECT_EQ(Names_In(folder.Path()).size(), before);
  EXPECT_EQ(Read(path + ".bad"), "0");
  // A missing folder and an empty path each return an empty string as well.
  EXPECT_EQ(plat::Keep_Damaged_Copy(folder.Path("missing/store.dat"), "new", 3), "");
  EXPECT_EQ(plat::Keep_Damaged_Copy("", "new", 3), "");
}

}  // namespace

namespace {

TEST(OpenRegularFile, OpensOnlyRegularFilesAndNeverWaitsOnAFifo) {
  Temp_Folder folder;
  Write(folder.Path("plain.dat"), "abc");
  // A FIFO with no writer would block an ordinary open for reading, so finishing this test shows
  // that the call does not wait on one.
  ASSERT_EQ(mkfifo(folder.Path("pipe.dat").c_str(), 0600), 0);
  ASSERT_TRUE(fs::create_directory(folder.Path("folder.dat")));
  struct Row {
    const char* name;
    plat::Open_Result expected;
    const char* reason_part;
  };
  const Row rows[] = {
      {"plain.dat", plat::Open_Result::Opened, ""},
      {"missing.dat", plat::Open_Result::Missing, "No such file"},
      {"pipe.dat", plat::Open_Result::Not_Regular, "a FIFO, not a regular file"},
      {"folder.dat", plat::Open_Result::Not_Regular, "a folder, not a regular file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::FILE* file = reinterpret_cast<std::FILE*>(1);
    std::string reason;
    EXPECT_EQ(plat::Open_Regular_File(folder.Path(row.name), "rb", &file, &reason), row.expected);
    // For "plain.dat" the part is empty, and find("") is always 0, so any reason passes for an
    // opened file.
    EXPECT_NE(reason.find(row.reason_part), std::string::npos) << reason;
    EXPECT_EQ(file != nullptr, row.expected == plat::Open_Result::Opened);
    if (file == nullptr) continue;
    // Four zeroed bytes with three read leave a terminator for EXPECT_STREQ.
    char bytes[4] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof(bytes), file), 3u) << "reads block again once opened";
    EXPECT_STREQ(bytes, "abc");
    std::fclose(file);
  }
}

// A failure that blames the entry (a link loop) is told from one that blames the process at
// the moment: out of file handles for real, the same file opens once a handle is free again.
TEST(OpenRegularFile, TellsTheEntrysFaultFromTheProcesssTrouble) {
  Temp_Folder folder;
  Write(folder.Path("plain.dat"), "abc");
  // A link naming itself fails with ELOOP, a fault of the entry, reported as Failed.
  ASSERT_EQ(symlink("loop.dat", folder.Path("loop.dat").c_str()), 0);
  std::FILE* file = nullptr;
  std::string reason;
  EXPECT_EQ(plat::Open_Regular_File(folder.Path("loop.dat"), "rb", &file, &reason), plat::Open_Result::Failed);
  EXPECT_NE(reason.find("Too many levels of symbolic links"), std::string::npos) << reason;

  // The soft limit of open files set to the lowest free descriptor: no further open works.
  const int lowest_free = dup(0);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old_limit), 0);
  rlimit tight = old_limit;
  tight.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  const plat::Open_Result short_of_handles = plat::Open_Regular_File(folder.Path("plain.dat"), "rb", &file, &reason);
  // Restored before any check, so a failed check cannot leave the process unable to open files.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old_limit), 0);
  EXPECT_EQ(short_of_handles, plat::Open_Result::Unavailable);
  EXPECT_EQ(file, nullptr);
  EXPECT_NE(reason.find("Too many open files"), std::string::npos) << reason;

  // The same file opens once the limit is back, which is what makes the earlier failure the
  // process's trouble rather than the file's.
  ASSERT_EQ(plat::Open_Regular_File(folder.Path("plain.dat"), "rb", &file, &reason), plat::Open_Result::Opened);
  std::fclose(file);
}

TEST(OpenRegularFile, RefusesWriteModes) {
  Temp_Folder folder;
  std::FILE* file = nullptr;
  // A write mode is refused outright and creates nothing; a null reason pointer is accepted.
  EXPECT_EQ(plat::Open_Regular_File(folder.Path("new.dat"), "wb", &file, nullptr),
            plat::Open_Result::Failed);
  EXPECT_EQ(file, nullptr);
  EXPECT_FALSE(fs::exists(folder.Path("new.dat")));
}

}  // namespace

namespace {

bool Is_Link(const std::string& path) {
  struct stat info {};
  // lstat examines the link itself instead of following it.
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A replace through a link writes the link's target in the target's own folder and leaves the
// link a link; a dangling link gets its target made.
TEST(AtomicReplace, WritesThroughALinkToItsTarget) {
  Temp_Folder folder;
  ASSERT_TRUE(fs::create_directory(folder.Path("data")));
  ASSERT_TRUE(fs::create_directory(folder.Path("real")));
  Write(folder.Path("real/rdata.dat"), "old");
  ASSERT_EQ(chmod(folder.Path("real/rdata.dat").c_str(), 0600), 0);
  struct Row {
    const char* what;
    std::string link;    // inside data/
    std::string target;  // what the link names
    std::string file;    // the file that must get the contents
  };
  // Order matters: "chain.dat" names "rdata.dat" in data/, which is the link made by the first
  // row.
  const Row rows[] = {
      {"relative link", "rdata.dat", "../real/rdata.dat", folder.Path("real/rdata.dat")},
      {"absolute link", "abs.dat", folder.Path("real/rdata.dat"), folder.Path("real/rdata.dat")},
      {"link to a link", "chain.dat", "rdata.dat", folder.Path("real/rdata.dat")},
      {"dangling link", "forumfile.dat", "../real/forumfile.dat", folder.Path("real/forumfile.dat")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string link = folder.Path("data/" + row.link);
    // create_symlink takes the target first and the link's own path second.
    fs::create_symlink(row.target, link);
    const std::string contents = std::string("new through ") + row.what;
    std::string reason;
    ASSERT_TRUE(plat::Replace_File_Atomically(link, contents.data(), contents.size(), &reason)) << reason;
    EXPECT_TRUE(Is_Link(link)) << "the link stays a link";
    EXPECT_EQ(Read(row.file), contents);
  }
  struct stat info {};
  ASSERT_EQ(stat(folder.Path("real/rdata.dat").c_str(), &info), 0);
  // After three replaces through links, the target keeps the 0600 set before them.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the target keeps its permissions";
  EXPECT_EQ(Names_In(folder.Path("real")), (std::vector<std::string>{"forumfile.dat", "rdata.dat"}))
      << "no temporary file is left beside the target";
  EXPECT_EQ(Names_In(folder.Path("data")),
            (std::vector<std::string>{"abs.dat", "chain.dat", "forumfile.dat", "rdata.dat"}));

  // A failed replace through a link leaves the target as it was and no temporary anywhere.
  plat::Inject_Replace_Failure(plat::Replace_Step::Rename);
  EXPECT_FALSE(plat::Replace_File_Atomically(folder.Path("data/rdata.dat"), std::string_view("lost")));
  // The chain row was the last to write this target, so its contents stand.
  EXPECT_EQ(Read(folder.Path("real/rdata.dat")), "new through link to a link");
  EXPECT_EQ(Names_In(folder.Path("real")), (std::vector<std::string>{"forumfile.dat", "rdata.dat"}));

  // The stale temporaries of a linked file are the ones beside its target.
  Write(folder.Path("real/rdata.dat.tmp.AbC123"), "stale");
  Write(folder.Path("data/rdata.dat.tmp.AbC123"), "not this link's");
  // Cleanup for a linked path looks beside the resolved target; the same-named file beside the
  // link is not touched.
  plat::Remove_Temporary_Files(folder.Path("data/rdata.dat"));
  EXPECT_FALSE(fs::exists(folder.Path("real/rdata.dat.tmp.AbC123")));
  EXPECT_TRUE(fs::exists(folder.Path("data/rdata.dat.tmp.AbC123")));
  // The relative target is joined to the link's folder without normalizing: data/chain.dat leads
  // to data/rdata.dat, and that leads to data/../real/rdata.dat.
  EXPECT_EQ(plat::Resolve_Links(folder.Path("data/chain.dat")), folder.Path("data/../real/rdata.dat"));
  EXPECT_EQ(plat::Resolve_Links(folder.Path("real/rdata.dat")), folder.Path("real/rdata.dat"));
}

// A failed replace says why in the system's words, whether the system or a test made it fail.
TEST(AtomicReplace, AFailureGivesTheSystemsReason) {
  Temp_Folder folder;
  struct Row {
    plat::Replace_Step step;
    int error;
    const char* reason;
  };
  const Row rows[] = {
      {plat::Replace_Step::Create, EROFS, "Read-only file system"},
      {plat::Replace_Step::Write, ENOSPC, "No space left on device"},
      {plat::Replace_Step::Sync, EIO, "Input/output error"},
      {plat::Replace_Step::Rename, EACCES, "Permission denied"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    // The second argument is the errno the injected failure reports; the reason is its standard
    // strerror text.
    plat::Inject_Replace_Failure(row.step, row.error);
    std::string reason;
    EXPECT_FALSE(plat::Replace_File_Atomically(folder.Path("store.dat"), "abc", 3, &reason));
    EXPECT_EQ(reason, row.reason);
    // The injected failure was used up: the next replace works and has nothing to say.
    plat::Atomic_File_Writer writer(folder.Path("store.dat"));
    EXPECT_TRUE(writer.Write("abc", 3) && writer.Commit());
    EXPECT_EQ(writer.Failure(), "") << "nothing has failed";
    fs::remove(folder.Path("store.dat"));
  }
  std::string reason;
  // Real system failures give their own errno text just as injected ones do.
  EXPECT_FALSE(plat::Replace_File_Atomically(folder.Path("missing/store.dat"), "abc", 3, &reason));
  EXPECT_EQ(reason, "No such file or directory");
  fs::create_directory(folder.Path("taken"));
  EXPECT_FALSE(plat::Replace_File_Atomically(folder.Path("taken"), "abc", 3, &reason));
  EXPECT_EQ(reason, "Is a directory");
  EXPECT_EQ(Names_In(folder.Path()), std::vector<std::string>{"taken"});
}

// An entry that cannot be read is moved aside whatever it is, to the first free ".bad" name,
// never over an entry that has one.
TEST(MoveAside, MovesAnyEntryToTheFirstFreeNameWithoutReplacingOne) {
  Temp_Folder folder;
  const std::string path = folder.Path("forumfile.dat");
  struct Row {
    const char* what;
    std::function<void()> make;
    std::string expected;
  };
  const Row rows[] = {
      {"a file", [&] { Write(path, "bytes"); }, path + ".bad"},
      {"a folder", [&] { fs::create_directory(path); Write(path + "/inner", "kept"); }, path + ".bad.1"},
      {"a FIFO", [&] { mkfifo(path.c_str(), 0600); }, path + ".bad.2"},
      {"a link", [&] { fs::create_symlink("elsewhere", path); }, path + ".bad.4"},
  };
  fs::create_directory(path + ".bad.3");  // a name taken by anything is skipped
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.make();
    std::string reason;
    EXPECT_EQ(plat::Move_Aside(path, &reason), row.expected) << reason;
    struct stat info {};
    // lstat, so that a link left at the name would also count.
    EXPECT_NE(lstat(path.c_str(), &info), 0) << "nothing is left at the name";
  }
  EXPECT_EQ(Read(path + ".bad"), "bytes");
  EXPECT_EQ(Read(path + ".bad.1/inner"), "kept");
  EXPECT_TRUE(fs::is_fifo(path + ".bad.2"));
  EXPECT_TRUE(fs::is_empty(path + ".bad.3")) << "the taken name was not replaced";
  EXPECT_TRUE(Is_Link(path + ".bad.4"));

  // A folder that cannot be written to keeps the entry where it is and says why.
  Write(path, "stays");
  // Armed with EROFS; it is disarmed with 0 right after the call so later moves work.
  plat::Inject_Move_Aside_Failure(EROFS);
  std::string reason;
  EXPECT_EQ(plat::Move_Aside(path, &reason), "");
  plat::Inject_Move_Aside_Failure(0);
  EXPECT_EQ(reason, "Read-only file system");
  EXPECT_EQ(Read(path), "stays");
  // ".bad.5" was the next free name, and it must not have been created.
  EXPECT_FALSE(fs::exists(path + ".bad.5"));
  EXPECT_EQ(plat::Move_Aside(folder.Path("missing.dat"), &reason), "");
  EXPECT_EQ(reason, "No such file or directory");
}

TEST(MoveAside, FailsWhenEveryNameIsTakenOrTheFolderIsReadOnly) {
  Temp_Folder folder;
  const std::string path = folder.Path("full.dat");
  Write(path, "entry");
  Write(path + ".bad", "0");
  for (int i = 1; i < plat::kMax_Damaged_Copies; ++i) Write(path + ".bad." + std::to_string(i), "0");
  std::string reason;
  EXPECT_EQ(plat::Move_Aside(path, &reason), "");
  // When all kMax_Damaged_Copies names are taken, the reason says a name "is taken" and neither
  // the entry nor any copy changes.
  EXPECT_NE(reason.find("is taken"), std::string::npos) << reason;
  EXPECT_EQ(Read(path), "entry");
  EXPECT_EQ(Read(path + ".bad"), "0");

  // Root may write into any folder; the real refusal is seen by other users only.
  if (geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop root";
  const std::string locked = folder.Path("locked");
  fs::create_directory(locked);
  Write(locked + "/rdata.dat", "entry");
  // Without write permission on the folder, the rename out of it fails with EACCES.
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  EXPECT_EQ(plat::Move_Aside(locked + "/rdata.dat", &reason), "");
  EXPECT_EQ(reason, "Permission denied");
  // Write permission is given back so Temp_Folder's destructor can delete the folder's contents;
  // the checks above use EXPECT, so this line always runs.
  chmod(locked.c_str(), 0755);
  EXPECT_EQ(Read(locked + "/rdata.dat"), "entry");
}

}  // namespace
