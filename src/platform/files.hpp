#pragma once
// The file layer every subsystem moves, copies and writes through.
//
// Errors: this layer lies below the core and cannot make the core's Error,
// so it returns OsResult/OsStatus (an errno and a context text). Callers in
// the core and above use core/io.hpp, which wraps these calls into
// Result/Status (Error::io with the errno) and gives the user-facing
// `child_path`. Only the checks that need no error text live here.
//
// Rules kept here: nothing we write replaces an existing file unless
// replacing is the job; files are written under a temporary name beside the
// target, fsynced, renamed into place and the folder fsynced; "regular file"
// and "folder" never follow a symbolic link.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_error.hpp"

namespace vantrel::platform {

namespace fs = std::filesystem;

// Moves a file without replacing an existing `to` (EEXIST then). Within one
// file system it is one rename; across file systems (EXDEV) the file is
// copied to a temporary name beside `to` (with its times, mode and origin
// attributes), fsynced, compared by SHA-256, renamed into place without
// replacing, and only then the source is removed. On failure the source is
// where it was and no partial target is left. Across file systems a folder
// fails with EXDEV. A symbolic link keeps pointing at its file: moved into
// another folder (or across file systems) it is written anew at `to` with
// its target made absolute, and the old link removed.
OsStatus move_noreplace(const fs::path& from, const fs::path& to);
// The start of the context of the EIO a cross-device move gives when its
// copy read back other bytes than the source's: callers tell it apart from
// a failed read or write.
inline constexpr std::string_view kCopyDiffers = "copy differs from its source";

// rename(2) that never replaces: renameat2(RENAME_NOREPLACE), or link+unlink
// on file systems without it. EXDEV is passed on.
OsStatus rename_noreplace(const fs::path& from, const fs::path& to);

// Copies a regular file to `to` (which must not exist) through a temporary
// name, carrying the download-origin attributes.
OsStatus copy_file_noreplace(const fs::path& from, const fs::path& to);

// Copies a regular file to `to`, which must not exist, without a temporary
// name and without fsync: for a staging folder of our own that is made
// durable as a whole with sync_filesystem before it is put in place (one
// sync instead of one per file; a copy left half done is discarded with its
// folder). A failed copy removes `to`. Opened with O_NONBLOCK, so a FIFO put
// in the file's place never blocks.
OsStatus copy_file_unsynced(const fs::path& from, const fs::path& to);
// syncfs(2) on the file system that holds the folder `path`: every file and
// folder written there before the call is durable once it returns, and a
// failed writeback since is reported.
OsStatus sync_filesystem(const fs::path& path);

enum class Replace { Yes, No };
// Writes `bytes` under a temporary name beside `path`, fsyncs, renames into
// place (replacing only with Replace::Yes) and fsyncs the folder.
OsStatus write_file_atomic(const fs::path& path, std::string_view bytes, Replace replace = Replace::Yes);

// Creates an empty file at `path` (an existing file is left as it is, a link
// is refused) and makes it and its name durable. For a marker whose presence
// is its whole content: no temporary name is left behind by a crash.
OsStatus create_marker(const fs::path& path);

// Puts a file that another writer (SQLite's VACUUM INTO, say) completed
// under the temporary name `tmp` in place at `to`: fsyncs it, renames it
// without replacing and fsyncs the folder. `tmp` is removed when a step fails.
OsStatus place_file(const fs::path& tmp, const fs::path& to);

// A new empty file under a fresh hidden name beside `target`, created
// exclusively (O_EXCL), so that no other writer, in this process or another,
// ever shares it: for a writer that fills a file it is given by name
// (SQLite's VACUUM INTO takes an empty one) before `place_file` puts it in place.
OsResult<fs::path> create_temp_file(const fs::path& target);

OsStatus fsync_dir(const fs::path& dir);

// A whole regular file of at most `limit` bytes, for inputs the user names
// (a picture to add). The path is checked with stat (links followed) before
// it is opened, and the opened file again with fstat; it is opened with
// O_NONBLOCK, so a FIFO or device put in its place never blocks. At most
// `limit` + 1 bytes are read: a file that grew since gives TooLarge.
// With Links::Refuse a link is not followed, neither by the check (lstat) nor
// by the open (O_NOFOLLOW): a link, also one swapped in after the check, is
// NotRegular. For files found in folders we only read, such as Steam's.
struct BoundedRead {
  enum class Outcome { Read, NotRegular, TooLarge };
  Outcome outcome = Outcome::Read;
  std::string bytes;  // Read only
};
enum class Links { Follow, Refuse };
OsResult<BoundedRead> read_regular_file(const fs::path& path, std::size_t limit, Links links = Links::Follow);
// Removes one file (or link) for good; a file that is already gone is no
// failure.
OsStatus remove_file(const fs::path& path);
// Removes a file, a link or a folder with everything in it, never following
// a link (one in the place of the folder or inside it goes as a link); a
// path that is already gone is no failure. The first failure ends it, so
// what could not go stays.
OsStatus remove_tree(const fs::path& path);

// A name that may be joined to a folder: not empty, not "." or "..", without
// "/" and NUL (so never absolute).
bool is_plain_name(std::string_view name);
// `folder / name` when `name` is plain, else nothing. std::filesystem's `/`
// would silently drop the folder for an absolute name.
std::optional<fs::path> join_child(const fs::path& folder, std::string_view name);

// A folder's entries with what the listing itself tells of each (d_type), so
// that a caller testing many names of one folder needs no stat per name.
// `Unknown` (a link, or a file system that does not tell) wants a stat.
enum class EntryKind { File, Folder, Other, Unknown };
struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::Unknown;
};
OsResult<std::vector<FolderEntry>> list_folder(const fs::path& folder);

// Same device and inode (following links); false when either cannot be read.
bool same_file(const fs::path& a, const fs::path& b);
// lstat: a symbolic link is neither.
// The names of a folder's entries in listing order.
OsResult<std::vector<std::string>> list_names(const fs::path& folder);
// Whether stat, following links, names a regular file or a folder.
bool is_file_following(const fs::path& p);
bool is_dir_following(const fs::path& p);
// Creates the folder and its missing parents.
OsStatus create_folders(const fs::path& folder);

bool is_regular_file_nofollow(const fs::path& p);
bool is_dir_nofollow(const fs::path& p);
bool exists_nofollow(const fs::path& p);

// The entry of `folder` whose full Unicode lower-casing equals that of
// `name`: the exact name when present, else the first match in byte order;
// nothing when none matches. Entries that are not valid UTF-8 never match.
OsResult<std::optional<std::string>> find_case_insensitive(const fs::path& folder, std::string_view name);

// Where a browser says a download came from (user.xdg.origin.url and
// user.xdg.referrer.url); absent attributes are nothing.
struct DownloadOrigin {
  std::optional<std::string> url;
  std::optional<std::string> referrer;
};
inline constexpr const char* kOriginUrlAttr = "user.xdg.origin.url";
inline constexpr const char* kReferrerUrlAttr = "user.xdg.referrer.url";
DownloadOrigin read_download_origin(const fs::path& p);
// Sets the attributes that are given; fails where the file system has none.
OsStatus write_download_origin(const fs::path& p, const DownloadOrigin& origin);

}  // namespace vantrel::platform
