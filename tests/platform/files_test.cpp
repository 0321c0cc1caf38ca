/*
 * Checks moving, copying and atomically writing files, along with name rules, file kinds,
 * case-insensitive lookup and SHA-256 hashing, against real files in temporary folders. The Files
 * fixture gives each of its tests a source folder holding one map file and an empty target folder.
 * Paths that a single file system would not take, such as a move to another device or a full disk,
 * are reached by planning an errno with fail_next before the call. Afterwards the tests look at
 * the source, the target and often the whole target folder, so that lost data and leftover
 * temporary files both show.
 */
#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/fault_injection.hpp"
#include "platform/sha256.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::platform {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;
using testing::fail_next;
using testing::FailureScope;
using testing::Op;

// Sorted because a directory_iterator gives entries in no fixed order. Hidden files are included,
// so a leftover temporary file cannot escape the comparison.
std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Whether this file system keeps user extended attributes.
bool xattrs_supported(const fs::path& file) {
  // The probe writes to the given file itself, so a test that goes on to check the origin first
  // writes its own over it.
  return write_download_origin(file, {std::string("probe"), std::nullopt}).ok();
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(src_dir());
    fs::create_directories(dst_dir());
    write_file(from(), "pugc bytes");
  }
  fs::path src_dir() const { return tmp_ / "src"; }
  fs::path dst_dir() const { return tmp_ / "dst"; }
  fs::path from() const { return src_dir() / "map.pugc"; }
  fs::path to() const { return dst_dir() / "map.pugc"; }

  TempDir tmp_;
  // Declared after tmp_ and therefore destroyed before it, so the scope has ended by the time the
  // temporary folder is removed.
  FailureScope failures_;
};

TEST_F(Files, MoveWithinOneFileSystem) {
  ASSERT_TRUE(move_noreplace(from(), to()).ok());
  EXPECT_FALSE(exists_nofollow(from()));
  EXPECT_EQ(read_file(to()), "pugc bytes");
}

TEST_F(Files, MoveNeverReplaces) {
  write_file(to(), "other");
  for (int injected : {0, EXDEV, EINVAL}) {  // plain rename, cross-device copy, link fallback
    // Only the next rename fails with this code; whatever the move tries after it runs for real
    // and meets the existing target.
    if (injected) fail_next(Op::Rename, injected);
    auto r = move_noreplace(from(), to());
    ASSERT_FALSE(r.ok()) << injected;
    // The caller gets EEXIST on all three ways, not the code that led to the fallback.
    EXPECT_EQ(r.error().code, EEXIST) << injected;
    EXPECT_EQ(read_file(from()), "pugc bytes");
    EXPECT_EQ(read_file(to()), "other");
  }
  EXPECT_EQ(entries(dst_dir()), std::vector<std::string>{"map.pugc"});
}

TEST_F(Files, MoveOfMissingSourceFails) {
  auto r = move_noreplace(src_dir() / "gone.pugc", to());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ENOENT);
}

TEST_F(Files, AcrossFileSystemsAFolderStaysAndALinkIsWrittenAnew) {
  fs::create_directory(src_dir() / "folder");
  fail_next(Op::Rename, EXDEV);
  auto r = move_noreplace(src_dir() / "folder", dst_dir() / "folder");
  ASSERT_FALSE(r.ok());
  // A folder is not copied across devices: the caller gets EXDEV itself and has to deal with it.
  EXPECT_EQ(r.error().code, EXDEV);
  EXPECT_TRUE(exists_nofollow(src_dir() / "folder"));

  fs::create_symlink(from(), src_dir() / "link");
  fail_next(Op::Rename, EXDEV);
  ASSERT_TRUE(move_noreplace(src_dir() / "link", dst_dir() / "link").ok());
  EXPECT_FALSE(exists_nofollow(src_dir() / "link"));
  // The link is made again with the same text; the file it points to is neither copied nor moved.
  EXPECT_EQ(fs::read_symlink(dst_dir() / "link"), from());
  EXPECT_EQ(entries(dst_dir()), std::vector<std::string>{"link"});
}

// A map file may be a link (seen: `ugc/Rel.pugc -> ../real/Real.pugc`).
// Moved into another folder it must still point at its file.
TEST_F(Files, ALinkMovedToAnotherFolderKeepsItsFile) {
  fs::create_directories(src_dir() / "sub");
  // From src/sub, "../map.pugc" means src/map.pugc. The same text in dst would mean a map.pugc
  // beside the two folders, which does not exist, so a move to another folder has to rewrite it as
  // an absolute path.
  fs::create_symlink(fs::path("..") / from().filename(), src_dir() / "sub" / "rel.pugc");
  fs::create_symlink(from(), src_dir() / "abs.pugc");
  for (const char* name : {"rel.pugc", "abs.pugc"}) {
    fs::path at = std::string(name) == "rel.pugc" ? src_dir() / "sub" / name : src_dir() / name;
    ASSERT_TRUE(move_noreplace(at, dst_dir() / name).ok()) << name;
    EXPECT_EQ(read_file(dst_dir() / name), "pugc bytes") << name;
    EXPECT_TRUE(fs::read_symlink(dst_dir() / name).is_absolute()) << name;
  }
  // Renamed inside its folder a relative link stays as it is.
  fs::create_symlink("map.pugc", src_dir() / "same.pugc");
  // In the same folder the relative text still leads to the same file, so making it absolute would
  // be a needless change.
  ASSERT_TRUE(move_noreplace(src_dir() / "same.pugc", src_dir() / "Same.pugc").ok());
  EXPECT_EQ(fs::read_symlink(src_dir() / "Same.pugc"), "map.pugc");
  // Never over an existing file.
  fs::create_symlink("map.pugc", src_dir() / "sub" / "again.pugc");
  // The target "abs.pugc" was put there by the loop above. The refusal must come before the source
  // link is touched.
  auto r = move_noreplace(src_dir() / "sub" / "again.pugc", dst_dir() / "abs.pugc");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, EEXIST);
  EXPECT_TRUE(exists_nofollow(src_dir() / "sub" / "again.pugc"));
}

TEST_F(Files, MoveAcrossFileSystemsCopiesVerifiesAndRemovesSource) {
  const bool attrs = xattrs_supported(from());
  if (attrs) {
    ASSERT_TRUE(write_download_origin(from(), {"https://example.org/m", "https://example.org/"}).ok());
  }
  struct stat before {};
  ::stat(from().c_str(), &before);
  ::chmod(from().c_str(), 0640);
  // The first entry is the access time and the second the modification time. The extra 500 ns show
  // whether the copy keeps the part below a second.
  const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 500}};
  ::utimensat(AT_FDCWD, from().c_str(), old_times, 0);

  fail_next(Op::Rename, EXDEV);
  ASSERT_TRUE(move_noreplace(from(), to()).ok());
  EXPECT_FALSE(exists_nofollow(from()));
  EXPECT_EQ(read_file(to()), "pugc bytes");
  EXPECT_EQ(entries(dst_dir()), std::vector<std::string>{"map.pugc"});
  struct stat after {};
  ::stat(to().c_str(), &after);
  EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(after.st_mtim.tv_nsec, 500);
  // The mask leaves only the permission bits. 0640 was set by chmod, so the copy must take it over
  // rather than get a mode of its own.
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  if (attrs) {
    auto origin = read_download_origin(to());
    EXPECT_EQ(origin.url, "https://example.org/m");
    EXPECT_EQ(origin.referrer, "https://example.org/");
  }
}

TEST_F(Files, FailedCrossDeviceMoveLosesNothing) {
  struct Case {
    const char* what;
    Op op;
    int err;
    int skip;
  };
  // The skip of 1 lets the first open pass and fails the second. The other cases fail at the first
  // call of their kind, apart from the planned EXDEV.
  const Case cases[] = {
      {"disk full while copying", Op::Write, ENOSPC, 0},
      {"no access to the target folder", Op::Open, EACCES, 1},  // second open: the temporary file
      {"fsync fails", Op::Fsync, EIO, 0},
      {"final rename fails", Op::Rename, EACCES, 0},
      {"source cannot be removed", Op::Unlink, EACCES, 0},
      {"the copy comes out different from its source", Op::AlteredWrite, EIO, 0},
  };
  for (const auto& c : cases) {
    FailureScope scope;
    fail_next(Op::Rename, EXDEV);
    // The order matters when c.op is Rename too: EXDEV has to meet the first rename to start the
    // copy, and EACCES then meets the rename that gives the copy its final name.
    fail_next(c.op, c.err, c.skip);
    auto r = move_noreplace(from(), to());
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().code, c.err) << c.what;
    EXPECT_EQ(read_file(from()), "pugc bytes") << c.what;
    // This holds even when the source cannot be removed: the copy is complete by then and has to
    // be taken away again, or the map would exist twice.
    EXPECT_TRUE(entries(dst_dir()).empty()) << c.what << ": no target and no temporary file";
  }
}

TEST_F(Files, RenameFallsBackToLinkWithoutNoReplaceSupport) {
  // EINVAL is how renameat2 reports a file system without support for the no-replace flag. The
  // move must then still succeed, and still without replacing.
  fail_next(Op::Rename, EINVAL);
  ASSERT_TRUE(rename_noreplace(from(), to()).ok());
  EXPECT_FALSE(exists_nofollow(from()));
  EXPECT_EQ(read_file(to()), "pugc bytes");
}

TEST_F(Files, CopyNoReplaceCarriesOrigin) {
  const bool attrs = xattrs_supported(from());
  if (attrs) {
    ASSERT_TRUE(write_download_origin(from(), {"https://example.org/m", std::nullopt}).ok());
  }
  ASSERT_TRUE(copy_file_noreplace(from(), to()).ok());
  EXPECT_EQ(read_file(from()), "pugc bytes");
  EXPECT_EQ(read_file(to()), "pugc bytes");
  if (attrs) {
    EXPECT_EQ(read_download_origin(to()).url, "https://example.org/m");
    // A referrer that was not set stays absent on the copy instead of turning into an empty text.
    EXPECT_FALSE(read_download_origin(to()).referrer.has_value());
  }
  auto again = copy_file_noreplace(from(), to());
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().code, EEXIST);
  // A file that does not exist reads as having no origin, so callers get no separate error for it.
  EXPECT_FALSE(read_download_origin(dst_dir() / "none").url.has_value());
}

TEST_F(Files, WriteAtomic) {
  fs::path p = dst_dir() / "ui.json";
  ASSERT_TRUE(write_file_atomic(p, "one").ok());
  ASSERT_TRUE(write_file_atomic(p, "two").ok());
  EXPECT_EQ(read_file(p), "two");

  // Replace::No refuses an existing file with EEXIST, while the default, used in the two calls
  // above, replaces it.
  auto kept = write_file_atomic(p, "three", Replace::No);
  ASSERT_FALSE(kept.ok());
  EXPECT_EQ(kept.error().code, EEXIST);
  EXPECT_EQ(read_file(p), "two");

  // One failure for each stage of the write. Whichever stage fails, a reader still finds the
  // complete old text "two".
  for (Op op : {Op::Write, Op::Fsync, Op::Rename}) {
    fail_next(op, ENOSPC);
    auto r = write_file_atomic(p, "four");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, ENOSPC);
    EXPECT_EQ(read_file(p), "two");
  }
  // The three failed writes and the refused one must all have cleared away their temporary files.
  EXPECT_EQ(entries(dst_dir()), std::vector<std::string>{"ui.json"});
}

TEST(FileNames, PlainNamesOnly) {
  struct Case {
    std::string name;
    bool plain;
  };
  // "..." and a backslash are ordinary in a Linux name. The name with a zero byte is built with
  // its length of 3, as the literal alone would end after "a".
  const Case cases[] = {
      {"map.pugc", true},       {".hidden", true},       {"...", true},   {"a\\b", true},
      {"", false},              {".", false},            {"..", false},   {"a/b", false},
      {"/etc/passwd", false},   {"../x", false},         {"x/", false},   {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_plain_name(c.name), c.plain) << c.name;
    auto joined = join_child("/lib", c.name);
    EXPECT_EQ(joined.has_value(), c.plain) << c.name;
    if (joined) {
      // Joining paths with "/" would let an absolute name replace "/lib" altogether; the parent
      // check makes sure that a joined name stays directly below the folder.
      EXPECT_EQ(joined->parent_path(), fs::path("/lib")) << c.name;
    }
  }
}

TEST(FileKinds, NoSymbolicLinksAndSameFile) {
  TempDir tmp;
  write_file(tmp / "f", "x");
  write_file(tmp / "copy", "x");
  fs::create_directory(tmp / "d");
  fs::create_symlink(tmp / "f", tmp / "link-f");
  fs::create_symlink(tmp / "d", tmp / "link-d");
  fs::create_hard_link(tmp / "f", tmp / "hard");

  EXPECT_TRUE(is_regular_file_nofollow(tmp / "f"));
  EXPECT_FALSE(is_regular_file_nofollow(tmp / "link-f"));
  EXPECT_FALSE(is_regular_file_nofollow(tmp / "d"));
  EXPECT_TRUE(is_dir_nofollow(tmp / "d"));
  EXPECT_FALSE(is_dir_nofollow(tmp / "link-d"));
  // The link itself counts as existing here, whereas is_regular_file_nofollow and is_dir_nofollow
  // say false for a link whatever it points to.
  EXPECT_TRUE(exists_nofollow(tmp / "link-f"));
  EXPECT_FALSE(exists_nofollow(tmp / "none"));

  // What counts is being the same file, not having the same bytes: a hard link and a followed
  // symbolic link match, a copy with equal content does not, and a missing file matches nothing.
  EXPECT_TRUE(same_file(tmp / "f", tmp / "hard"));
  EXPECT_TRUE(same_file(tmp / "f", tmp / "link-f"));
  EXPECT_FALSE(same_file(tmp / "f", tmp / "copy"));
  EXPECT_FALSE(same_file(tmp / "f", tmp / "none"));
}

TEST(FileNames, FindCaseInsensitive) {
  TempDir tmp;
  for (const char* n : {"map.pugc", "MAP.pugc", "\xc3\xa4rger.pugc", "i\xcc\x87stanbul.pugc", "bad\xff.pugc", "b.pugc"})
    write_file(tmp / n, "");
  struct Case {
    const char* name;
    std::optional<std::string> want;
  };
  // "Map.PUGC" fits both "map.pugc" and "MAP.pugc"; the latter wins because 'M' (0x4D) sorts
  // before 'm' (0x6D). "Istanbul.pugc" lower-cases to a plain i without the combining dot, so it
  // finds nothing.
  const Case cases[] = {
      {"MAP.pugc", "MAP.pugc"},                       // the exact name when present
      {"Map.PUGC", "MAP.pugc"},                       // else the first match in byte order
      {"\xc3\x84RGER.pugc", "\xc3\xa4rger.pugc"},     // beyond ASCII
      {"\xc4\xb0stanbul.pugc", "i\xcc\x87stanbul.pugc"},  // full lower-casing of İ
      {"Istanbul.pugc", std::nullopt},
      {"BAD\xff.pugc", std::nullopt},                 // ill-formed names never match
      {"B.pugc", "b.pugc"},
      {"c.pugc", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = find_case_insensitive(tmp.path(), c.name);
    // Finding no match is a success with an empty value; only a folder that cannot be read, as
    // below, is an error.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, c.want) << c.name;
  }
  auto missing = find_case_insensitive(tmp / "none", "x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ENOENT);
}

TEST(Sha256, FileAndBytes) {
  TempDir tmp;
  write_file(tmp / "abc", "abc");
  write_file(tmp / "empty", "");
  // 3,145,745 bytes: the 17 extra ones keep the length from being a whole number of MiB, so a
  // short last block is covered as well.
  std::string big(3 * (1 << 20) + 17, 'x');  // more than one read
  write_file(tmp / "big", big);
  EXPECT_EQ(*sha256_file(tmp / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(*sha256_file(tmp / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // Compared with the hash of the same bytes in memory, so the file reader must neither skip nor
  // repeat a block.
  EXPECT_EQ(*sha256_file(tmp / "big"), sha256_hex(big));
  FailureScope scope;
  // A read error has to reach the caller; taken for the end of the file, it would give a
  // valid-looking hash of too few bytes.
  fail_next(Op::Read, EIO);
  auto r = sha256_file(tmp / "abc");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, EIO);
  EXPECT_EQ(sha256_file(tmp / "none").error().code, ENOENT);
}

}  // namespace
}  // namespace vantrel::platform
