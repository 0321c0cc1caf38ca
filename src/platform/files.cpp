/*
 * Moves, copies, writes, reads, lists and removes files by path, and turns a failed system call
 * into an OsError made of its errno and a context text. Most new content takes one path:
 * create_temp makes a hidden file beside the target, the caller fills and fsyncs it, and
 * place_temp renames it without replacing and fsyncs the folder. move_noreplace tries a rename
 * first and falls back to move_link or cross_device_move when the file systems differ. The calls
 * share no state but the counter in the temporary names. The order of steps carries the
 * guarantees: content is made durable before it gets its name, and a source goes last.
 */
#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/sha256.hpp"
#include "platform/sys.hpp"
#include "platform/text.hpp"

namespace vantrel::platform {

namespace {

// Upper bound of the copy buffer, 1 MiB.
constexpr std::size_t kChunk = 1 << 20;
// Writeback is started for each 8 MiB copied, that is after eight full reads of kChunk.
constexpr off_t kWritebackStep = 8 << 20;

OsError os_error(int err, std::string context) { return OsError{err, std::move(context)}; }
// Reads errno when called, so it has to come before clean-up such as unlink or close, which may
// set errno anew.
OsError last_error(std::string context) { return os_error(errno, std::move(context)); }

std::string two_paths(const char* op, const fs::path& a, const fs::path& b) {
  return std::string(op) + " " + a.string() + " -> " + b.string();
}

// A bare name such as "a.vpk" has an empty parent path, which cannot be opened as a folder; "."
// names the same place.
fs::path parent_or_dot(const fs::path& p) {
  fs::path parent = p.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// A fresh name beside the target, hidden and unlikely to collide; creation
// uses O_EXCL anyway.
fs::path temp_name_beside(const fs::path& target) {
  // The counter keeps names apart between threads of this process, the process id keeps them apart
  // between processes running at once.
  static std::atomic<unsigned long> counter{0};
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  // For the target "maps/a.vpk", process 12 and a counter at 0 this gives ".a.vpk.vantrel-12-0-",
  // the low 24 bits of the clock and ".tmp".
  std::string name = "." + target.filename().string() + ".vantrel-" + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)) + "-" + std::to_string(now & 0xffffff) + ".tmp";
  // The same folder as the target, so that the later rename stays within one file system.
  return parent_or_dot(target) / name;
}

// Creates a new temporary file beside `target`; fills `tmp`.
OsResult<int> create_temp(const fs::path& target, mode_t mode, fs::path& tmp) {
  // Only a name already taken leads to another try, and the counter makes the next name differ.
  // Another error, such as a missing folder, would come back with each name and is returned at
  // once.
  for (int attempt = 0; attempt < 16; ++attempt) {
    tmp = temp_name_beside(target);
    int fd = sys::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return last_error("create " + tmp.string());
  }
  return os_error(EEXIST, "create temporary file beside " + target.string());
}

// Best effort: a failure to read or set an attribute never fails the copy. The value goes through
// a fixed buffer of 8192 bytes, and a longer one is left out, not cut short.
void copy_origin_attrs(int in, int out) {
  for (const char* name : {kOriginUrlAttr, kReferrerUrlAttr}) {
    char buf[8192];
    ssize_t n = sys::fgetxattr(in, name, buf, sizeof buf);
    // Missing, too long or unsupported: the copy simply has none.
    if (n >= 0) (void)sys::fsetxattr(out, name, buf, static_cast<std::size_t>(n));
  }
}

// Copies every byte of `in` (`size` bytes as fstat told) to `out`, adding
// them to `digest` when given. Which side failed (errno tells why).
enum class CopyFailure { None, Read, Write };
// Reads until the end of the file, so `size` only picks the buffer: 100 bytes give 4096, 10,000
// give 10,001 and 5 MiB give kChunk. A file that grew or shrank since fstat is still copied as it
// reads. On failure errno is left as the failed call set it, for the caller's error.
CopyFailure copy_contents(int in, int out, off_t size, Sha256* digest) {
  // A small file gets a small buffer: a fresh megabyte for each of 2,000
  // small pictures cost more than their copy.
  std::vector<char> buf(std::clamp<std::size_t>(static_cast<std::size_t>(std::max<off_t>(size, 0)) + 1, 4096, kChunk));
  // `flushed` is where the last writeback range ended, so the ranges join without gaps: the first
  // starts at 0, the next where that one stopped.
  off_t written = 0, flushed = 0;
  for (;;) {
    ssize_t n = sys::read(in, buf.data(), buf.size());
    if (n < 0) return CopyFailure::Read;
    if (n == 0) return CopyFailure::None;
    // Hashes the bytes as read, before they are written, so that the digest speaks for the source
    // and can be compared with what the copy reads back.
    if (digest) digest->update(buf.data(), static_cast<std::size_t>(n));
    if (sys::write_all(out, buf.data(), static_cast<std::size_t>(n)) != 0) return CopyFailure::Write;
    written += n;
    // Start writing back what is copied while the copy goes on, so that the
    // fsync at the end waits for the last blocks only.
    if (written - flushed >= kWritebackStep) {
      (void)::sync_file_range(out, flushed, written - flushed, SYNC_FILE_RANGE_WRITE);
      flushed = written;
    }
  }
}

// Nothing here removes `tmp` by itself: whoever holds a TempCopy has to place the file or unlink
// it. `source_hash` stays empty when no hash was asked for.
struct TempCopy {
  fs::path tmp;
  std::string source_hash;
};

// Copies `from` to a new temporary file beside `target`, fsynced and closed;
// with `hash_source`, the source's SHA-256 as read (a plain copy skips it: it
// cost a fifth of an inbox import). The temporary file is removed again on
// failure.
OsResult<TempCopy> copy_to_temp(const fs::path& from, const fs::path& target, bool keep_times, bool hash_source) {
  sys::Fd in(sys::open(from.c_str(), O_RDONLY));
  if (!in.valid()) return last_error("open " + from.string());
  // Taken from the open descriptor, so mode, times and size belong to the file that is read, even
  // if the path is given to another one meanwhile.
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return last_error("stat " + from.string());
  // Opening a folder for reading succeeds, so it is turned away here. No call failed, hence the
  // errno chosen by hand.
  if (!S_ISREG(st.st_mode)) return os_error(EINVAL, "not a regular file: " + from.string());

  TempCopy copy;
  // Only the permission bits are passed on; set-user-ID, set-group-ID and sticky bits are not.
  auto fd = create_temp(target, st.st_mode & 0777, copy.tmp);
  if (!fd) return std::move(fd).error();
  sys::Fd out(*fd);
  // errno is saved first, because the close and the unlink may overwrite the reason of the
  // failure.
  auto fail = [&](std::string context) {
    int err = errno;
    out.close();
    ::unlink(copy.tmp.c_str());
    return os_error(err, std::move(context));
  };

  Sha256 digest;
  switch (copy_contents(in.get(), out.get(), st.st_size, hash_source ? &digest : nullptr)) {
    case CopyFailure::Read: return fail("read " + from.string());
    case CopyFailure::Write: return fail("write " + copy.tmp.string());
    case CopyFailure::None: break;
  }
  copy_origin_attrs(in.get(), out.get());
  // Set after the last write, since a later write would move the modification time to now again.
  if (keep_times) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.get(), times) != 0) return fail("set times of " + copy.tmp.string());
  }
  // Comes after contents, attributes and times, so that it covers them all.
  if (sys::fsync(out.get()) != 0) return fail("fsync " + copy.tmp.string());
  // Some file systems, NFS among them, report a failed write only at close, so the result counts.
  if (out.close() != 0) return fail("close " + copy.tmp.string());
  if (hash_source) copy.source_hash = digest.hex();
  return copy;
}

// Puts a finished temporary file in place without replacing and fsyncs the
// folder; removes the temporary file when that fails.
OsStatus place_temp(const fs::path& tmp, const fs::path& to) {
  if (auto r = rename_noreplace(tmp, to); !r) {
    ::unlink(tmp.c_str());
    return r;
  }
  // The fsync of the file covers its contents, not its name; the name is an entry of the folder
  // and needs this one.
  return fsync_dir(parent_or_dot(to));
}

OsStatus cross_device_move(const fs::path& from, const fs::path& to) {
  // Spares a long copy that could not be placed anyway. A target that appears during the copy is
  // met by the rename in place_temp.
  if (exists_nofollow(to)) return os_error(EEXIST, two_paths("move", from, to));
  // Only a regular file is copied over; anything else stays where it is.
  if (!is_regular_file_nofollow(from)) return os_error(EXDEV, two_paths("move", from, to));
  auto copy = copy_to_temp(from, to, /*keep_times=*/true, /*hash_source=*/true);
  if (!copy) return std::move(copy).error();
  // Reads the finished copy again from its file and compares it with the hash of the bytes read
  // from the source. Only a match lets the move go on to the step that removes the source.
  auto written = sha256_file(copy->tmp);
  if (!written || *written != copy->source_hash) {
    ::unlink(copy->tmp.c_str());
    if (!written) return std::move(written).error();
    return os_error(EIO, std::string(kCopyDiffers) + ": " + two_paths("move", from, to));
  }
  if (auto r = place_temp(copy->tmp, to); !r) return r;
  // The source goes only after the copy has its name and the folder is synced: a crash in between
  // leaves two files, never none.
  if (sys::unlink(from.c_str()) != 0) {
    // Keep exactly one file: take our verified copy back, the source stays.
    OsError err = last_error("remove " + from.string() + " after copying it to " + to.string());
    ::unlink(to.c_str());
    return err;
  }
  (void)fsync_dir(parent_or_dot(from));
  // The result of syncing the source's folder is ignored: at worst a crash brings the old name
  // back beside the finished copy.
  return {};
}

}  // namespace

OsStatus rename_noreplace(const fs::path& from, const fs::path& to) {
  if (sys::rename_noreplace(from.c_str(), to.c_str()) == 0) return {};
  int err = errno;
  // These three can mean that the file system or kernel does not know the no-replace flag, and
  // lead to the fallbacks. Others, EEXIST and EXDEV among them, are final; move_noreplace relies
  // on getting EXDEV unchanged.
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return os_error(err, two_paths("rename", from, to));
  // No RENAME_NOREPLACE here (some network and FUSE file systems): a hard
  // link fails on an existing target just as well.
  if (sys::link(from.c_str(), to.c_str()) == 0) {
    // For a moment the file has both names, never none. If the old name cannot be removed, the new
    // one is taken back, so the file is where it was.
    if (sys::unlink(from.c_str()) == 0) return {};
    OsError e = last_error("remove " + from.string() + " after linking it to " + to.string());
    ::unlink(to.c_str());
    return e;
  }
  err = errno;
  // These answers concern the two paths themselves, so a plain rename would not help.
  if (err == EEXIST || err == EXDEV || err == ENOENT) return os_error(err, two_paths("rename", from, to));
  // No hard links either (FAT and the like): check, then rename.
  if (exists_nofollow(to)) return os_error(EEXIST, two_paths("rename", from, to));
  // Folders come this way too, as link(2) refuses them.
  if (sys::rename_replace(from.c_str(), to.c_str()) != 0) return last_error(two_paths("rename", from, to));
  return {};
}

namespace {

// The target of a symbolic link, or nothing for anything else.
std::optional<std::string> link_target(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  // lstat gives the length of the target, and one byte is added to tell a full read from a cut
  // one: "../a.bsp" has 8 bytes, the buffer 9, and a result of 8 is complete. Some links, as in
  // /proc, report size 0 and get 256 bytes.
  std::string buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
  ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
  // readlink cuts a long target without an error, so a full buffer may hold only a part of it and
  // is not used.
  if (n < 0 || static_cast<std::size_t>(n) >= buf.size()) return std::nullopt;
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

// A link written anew at `to`, pointing at the same file with its target
// made absolute, then the old link removed. symlink(2) never replaces.
OsStatus move_link(const fs::path& from, const fs::path& to, const std::string& target) {
  fs::path absolute = target;
  if (!absolute.is_absolute()) {
    std::error_code ec;
    // `target` is relative to the folder of the link, not to the current one. A link /ugc/a.vpk to
    // "../store/a.vpk" becomes /ugc/../store/a.vpk; the ".." stays for the system to resolve, as
    // it did before.
    fs::path dir = fs::absolute(parent_or_dot(from), ec);
    if (ec) return os_error(ec.value(), "absolute " + from.string());
    absolute = dir / target;
  }
  if (::symlink(absolute.c_str(), to.c_str()) != 0) return last_error(two_paths("link", from, to));
  // The new link exists before the old one goes, and is removed again if the old one cannot go, so
  // a failure here leaves just the old link.
  if (::unlink(from.c_str()) != 0) {
    OsError e = last_error("unlink " + from.string());
    ::unlink(to.c_str());
    return e;
  }
  (void)fsync_dir(parent_or_dot(from));
  return fsync_dir(parent_or_dot(to));
}

}  // namespace

OsStatus move_noreplace(const fs::path& from, const fs::path& to) {
  // A map file may be a symbolic link. A relative target is read from the
  // link's own folder, so a link renamed into another folder (the UGC folder
  // to _Standby) would point at nothing: it is written anew instead, and so
  // is any link across file systems.
  auto target = link_target(from);
  // Compares the folders as text after normalizing: "maps/a" and "x/../maps/b" count as one
  // folder, and the link is simply renamed. Two spellings of one folder that still differ only
  // cause a link to be written anew, with an absolute target that leads to the same file.
  bool relative_elsewhere = target && !fs::path(*target).is_absolute() &&
                            parent_or_dot(from).lexically_normal() != parent_or_dot(to).lexically_normal();
  if (relative_elsewhere) {
    if (exists_nofollow(to)) return os_error(EEXIST, two_paths("move", from, to));
    return move_link(from, to, *target);
  }
  auto r = rename_noreplace(from, to);
  if (r || r.error().code != EXDEV) return r;
  // cross_device_move takes regular files only and would give EXDEV for a link, so links are dealt
  // with before it.
  if (target) return move_link(from, to, *target);
  return cross_device_move(from, to);
}

OsStatus copy_file_noreplace(const fs::path& from, const fs::path& to) {
  if (exists_nofollow(to)) return os_error(EEXIST, two_paths("copy", from, to));
  // The copy gets times of its own, and no hash is needed, since the source stays whatever
  // happens.
  auto copy = copy_to_temp(from, to, /*keep_times=*/false, /*hash_source=*/false);
  if (!copy) return std::move(copy).error();
  return place_temp(copy->tmp, to);
}

OsStatus copy_file_unsynced(const fs::path& from, const fs::path& to) {
  sys::Fd in(sys::open(from.c_str(), O_RDONLY | O_NONBLOCK));
  if (!in.valid()) return last_error("open " + from.string());
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return last_error("stat " + from.string());
  if (!S_ISREG(st.st_mode)) return os_error(EINVAL, "not a regular file: " + from.string());
  // O_EXCL means that a successful open made the file, which is what entitles `fail` below to
  // unlink `to`. The failures up to here leave the path alone.
  sys::Fd out(sys::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, st.st_mode & 0777));
  if (!out.valid()) return last_error("create " + to.string());
  auto fail = [&](std::string context) {
    int err = errno;
    out.close();
    ::unlink(to.c_str());
    return os_error(err, std::move(context));
  };
  switch (copy_contents(in.get(), out.get(), st.st_size, nullptr)) {
    case CopyFailure::Read: return fail("read " + from.string());
    case CopyFailure::Write: return fail("write " + to.string());
    case CopyFailure::None: break;
  }
  // Its writeback starts now; the caller's sync waits for what is left.
  (void)::sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  if (out.close() != 0) return fail("close " + to.string());
  return {};
}

OsStatus sync_filesystem(const fs::path& path) {
  sys::Fd fd(sys::open(path.c_str(), O_RDONLY | O_DIRECTORY));
  if (!fd.valid()) return last_error("open folder " + path.string());
  if (sys::syncfs(fd.get()) != 0) return last_error("sync the file system of " + path.string());
  return {};
}

// The file is a new one each time: a replaced file's mode is not carried over, the umask decides
// it. Where `path` is a symbolic link, the rename replaces the link and leaves the file it points
// at unchanged.
OsStatus write_file_atomic(const fs::path& path, std::string_view bytes, Replace replace) {
  fs::path tmp;
  auto fd = create_temp(path, 0666, tmp);
  if (!fd) return std::move(fd).error();
  sys::Fd out(*fd);
  auto fail = [&](std::string context) {
    int err = errno;
    out.close();
    ::unlink(tmp.c_str());
    return os_error(err, std::move(context));
  };
  if (sys::write_all(out.get(), bytes.data(), bytes.size()) != 0) return fail("write " + tmp.string());
  // Has to precede the rename: otherwise a crash could leave the final name on a file whose
  // contents never reached the disk.
  if (sys::fsync(out.get()) != 0) return fail("fsync " + tmp.string());
  if (out.close() != 0) return fail("close " + tmp.string());
  if (replace == Replace::No) return place_temp(tmp, path);
  // The rename swaps the name in one step, so a reader that opens `path` gets the old file or the
  // new one whole.
  if (sys::rename_replace(tmp.c_str(), path.c_str()) != 0) {
    OsError e = last_error(two_paths("rename", tmp, path));
    ::unlink(tmp.c_str());
    return e;
  }
  return fsync_dir(parent_or_dot(path));
}

OsStatus create_marker(const fs::path& path) {
  // Neither O_EXCL nor O_TRUNC is given, so a repeated call succeeds, keeps what the file holds
  // and syncs it again.
  sys::Fd fd(sys::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd.valid()) return last_error("create " + path.string());
  if (sys::fsync(fd.get()) != 0) return last_error("fsync " + path.string());
  if (fd.close() != 0) return last_error("close " + path.string());
  return fsync_dir(parent_or_dot(path));
}

OsStatus place_file(const fs::path& tmp, const fs::path& to) {
  // A descriptor opened for reading will do: fsync flushes the file's data whichever descriptor
  // wrote it.
  sys::Fd fd(sys::open(tmp.c_str(), O_RDONLY));
  if (!fd.valid() || sys::fsync(fd.get()) != 0) {
    OsError e = last_error("fsync " + tmp.string());
    ::unlink(tmp.c_str());
    return e;
  }
  fd.close();
  return place_temp(tmp, to);
}

OsResult<fs::path> create_temp_file(const fs::path& target) {
  fs::path tmp;
  // The mode set here is the one the finished file ends up with, as place_file does not change it.
  auto fd = create_temp(target, 0644, tmp);
  if (!fd) return std::move(fd).error();
  sys::Fd made(*fd);
  if (made.close() != 0) {
    OsError e = last_error("close " + tmp.string());
    ::unlink(tmp.c_str());
    return e;
  }
  // The caller now owns the file and has to hand it to place_file or remove it.
  return tmp;
}

OsStatus remove_file(const fs::path& path) {
  if (sys::unlink(path.c_str()) != 0 && errno != ENOENT) return last_error("remove " + path.string());
  return {};
}

OsStatus remove_tree(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return last_error("remove " + path.string());
  }
  if (!S_ISDIR(st.st_mode)) return remove_file(path);
  // The listing is complete and its handle closed before anything is removed. So removals cannot
  // disturb it, and a deep tree does not hold one open folder per level.
  auto entries = list_folder(path);
  if (!entries) return std::move(entries).error();
  for (const auto& e : *entries) {
    auto removed = remove_tree(path / e.name);
    if (!removed) return removed;
  }
  // An entry added after the listing makes this fail with ENOTEMPTY, which is reported, not
  // retried.
  if (sys::rmdir(path.c_str()) != 0 && errno != ENOENT) return last_error("remove " + path.string());
  return {};
}

OsStatus fsync_dir(const fs::path& dir) {
  sys::Fd fd(sys::open(dir.c_str(), O_RDONLY | O_DIRECTORY));
  if (!fd.valid()) return last_error("open folder " + dir.string());
  // Some file systems cannot sync a folder and answer EINVAL; that does not count as a failure.
  if (sys::fsync(fd.get()) != 0 && errno != EINVAL) return last_error("fsync folder " + dir.string());
  return {};
}

OsResult<BoundedRead> read_regular_file(const fs::path& path, std::size_t limit, Links links) {
  BoundedRead out;
  // The system would read a NUL as the end of the path and open another file.
  if (path.native().find('\0') != std::string::npos) return os_error(ENOENT, "stat " + path.string());
  const bool follow = links == Links::Follow;
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
    return last_error("stat " + path.string());
  // Used twice, for the path before the open and for the opened file after it. A file that is not
  // regular or too large is an outcome with empty `bytes`, not an error.
  auto judge = [&](const struct stat& s) {
    if (!S_ISREG(s.st_mode)) return BoundedRead::Outcome::NotRegular;
    if (static_cast<std::uintmax_t>(s.st_size) > limit) return BoundedRead::Outcome::TooLarge;
    return BoundedRead::Outcome::Read;
  };
  if ((out.outcome = judge(st)) != BoundedRead::Outcome::Read) return out;
  sys::Fd in(sys::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
  if (!in.valid() && !follow && errno == ELOOP) {
    out.outcome = BoundedRead::Outcome::NotRegular;  // a link swapped in after the check
    return out;
  }
  if (!in.valid()) return last_error("open " + path.string());
  // The path may name another file by now.
  if (::fstat(in.get(), &st) != 0) return last_error("stat " + path.string());
  if ((out.outcome = judge(st)) != BoundedRead::Outcome::Read) return out;
  // The spare byte leaves room to see the end: 10 bytes get a buffer of 11, the first read can
  // fill 10 of it, and the next one returns 0 without the buffer having to grow.
  out.bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == out.bytes.size()) {
      if (have > limit) break;
      out.bytes.resize(std::min(limit + 1, have * 2 + 1));
    }
    ssize_t n = sys::read(in.get(), out.bytes.data() + have, out.bytes.size() - have);
    if (n < 0) return last_error("read " + path.string());
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.bytes.resize(have);
  return out;
}

bool is_plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Names such as "..." or "..a" pass, as only the exact "." and ".." have a meaning of their own;
  // "a/" does not.
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<fs::path> join_child(const fs::path& folder, std::string_view name) {
  if (!is_plain_name(name)) return std::nullopt;
  return folder / fs::path(std::string(name));
}

OsResult<std::vector<FolderEntry>> list_folder(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return last_error("list " + folder.string());
  std::vector<FolderEntry> out;
  // readdir returns null both at the end and on failure, and only errno tells the two apart, so it
  // must start at 0.
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    // Points into the buffer of readdir, which the next call may overwrite; the entry therefore
    // takes a copy.
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::Unknown;
    switch (e->d_type) {
      case DT_REG: kind = EntryKind::File; break;
      case DT_DIR: kind = EntryKind::Folder; break;
      case DT_LNK:
      case DT_UNKNOWN: kind = EntryKind::Unknown; break;
      // FIFOs, sockets and devices.
      default: kind = EntryKind::Other; break;
    }
    out.push_back(FolderEntry{std::string(name), kind});
  }
  // Saved before closedir, which may change it. On failure the entries read so far are dropped, so
  // a caller never takes part of a listing for the whole.
  int err = errno;
  ::closedir(dir);
  if (err != 0) return os_error(err, "list " + folder.string());
  return out;
}

bool same_file(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  // Inode numbers are unique only within one file system, hence the device as well.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

OsResult<std::vector<std::string>> list_names(const fs::path& folder) {
  auto entries = list_folder(folder);
  if (!entries) return std::move(entries).error();
  std::vector<std::string> out;
  out.reserve(entries.value().size());
  for (auto& e : entries.value()) out.push_back(std::move(e.name));
  return out;
}

// A dangling link gives false, as does a path that stat cannot reach.
bool is_file_following(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir_following(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

OsStatus create_folders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A folder that is already there is no error; a file in its place is.
  if (ec) return os_error(ec.value(), folder.string());
  return {};
}

bool is_regular_file_nofollow(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir_nofollow(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A dangling link counts as existing, so it blocks a move or copy to its name.
bool exists_nofollow(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

OsResult<std::optional<std::string>> find_case_insensitive(const fs::path& folder, std::string_view name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return last_error("list " + folder.string());
  const std::string wanted = text::to_lower(name);
  std::optional<std::string> best;
  // One buffer for all entries, so that a large folder does not need a new string for each.
  std::string lowered;
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    // An exact match ends the search. A match by lower-casing must read on, because the exact name
    // may still follow.
    if (entry == name) {
      best = std::string(entry);
      break;
    }
    if (!text::is_valid_utf8(entry)) continue;
    text::to_lower_into(entry, lowered);
    // Keeps the smallest match, so the result does not depend on the listing order: for "map.vpk",
    // with "Map.vpk" and "MAP.vpk" present, "MAP.vpk" wins, as "A" sorts before "a".
    if (lowered == wanted && (!best || entry < *best)) best = std::string(entry);
  }
  ::closedir(dir);
  return best;
}

DownloadOrigin read_download_origin(const fs::path& p) {
  DownloadOrigin origin;
  // Never waits for a writer of a FIFO swapped in under a map's name.
  sys::Fd fd(sys::open(p.c_str(), O_RDONLY | O_NONBLOCK));
  // A file that cannot be opened looks the same as one without attributes: both fields empty, no
  // error.
  if (!fd.valid()) return origin;
  auto read_attr = [&](const char* attr) -> std::optional<std::string> {
    // Asks for the size alone first, then reads the value into a string of that size. Values above
    // 65,536 bytes are treated as absent, and so is one that grew between the two calls and no
    // longer fits.
    ssize_t size = sys::fgetxattr(fd.get(), attr, nullptr, 0);
    if (size < 0 || size > (1 << 16)) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    ssize_t n = sys::fgetxattr(fd.get(), attr, value.data(), value.size());
    if (n < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(n));
    return value;
  };
  origin.url = read_attr(kOriginUrlAttr);
  origin.referrer = read_attr(kReferrerUrlAttr);
  return origin;
}

OsStatus write_download_origin(const fs::path& p, const DownloadOrigin& origin) {
  // Setting an attribute needs write permission on the file, not a descriptor opened for writing.
  sys::Fd fd(sys::open(p.c_str(), O_RDONLY));
  if (!fd.valid()) return last_error("open " + p.string());
  for (auto [attr, value] : {std::pair{kOriginUrlAttr, &origin.url}, std::pair{kReferrerUrlAttr, &origin.referrer}}) {
    // A value that is not given leaves an attribute already on the file as it is; nothing is
    // removed.
    if (!*value) continue;
    // The first failure ends the loop: if the referrer fails, the URL set before it stays.
    if (sys::fsetxattr(fd.get(), attr, (*value)->data(), (*value)->size()) != 0)
      return last_error(std::string("set ") + attr + " of " + p.string());
  }
  return {};
}

}  // namespace vantrel::platform
