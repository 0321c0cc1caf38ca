#pragma once
// The ZIP layer of the files we exchange with strangers (collections, later
// backups): reading an archive that came from outside, and the settings of
// every entry we write.
//
// Reading. libzip believes an archive's headers, names an entry only up to
// its first NUL byte and decodes methods we never write, so an archive is
// first walked here: the end record (and its ZIP64 form) and the central
// directory, each entry's exact name bytes, method, flags, sizes, offset and
// external attributes, every bound checked before any byte is inflated.
// libzip then opens the same descriptor (without ZIP_CHECKCONS, which would
// make a repeated name an open error), its view of the directory must equal
// the walk's, and it only inflates, through a read that stops one byte past
// the entry's limit.
//
//   VT_TRY_ASSIGN(auto dir, zip::walk(fd, size, rules));
//   VT_TRY_ASSIGN(auto archive, zip::Archive::open(fd, dir, damaged));
//   zip_file_t* f = zip_fopen_index(archive.get(), i, 0);  // then
//   switch (zip::read_limited(f, limit, bytes)) { … }
//
// Writing. `set_entry_settings` gives an entry the fixed time, permissions
// and compression that every archive we write carries; `zip_error` turns
// libzip's message into the core's error.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/output_file.hpp"

struct zip;
struct zip_error;
struct zip_file;
struct zip_source;

namespace vantrel::collection::zip {

struct Entry {
  std::string name;  // exact bytes, NUL bytes included
  uint16_t made_by = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t size = 0;    // inflated, as declared
  uint64_t offset = 0;  // of the local header
  uint32_t external = 0;

  // A folder: the name ends in "/" or "\".
  bool is_folder() const;
  // A symbolic link: the Unix mode in the upper half of the external
  // attributes has both bits of the link type.
  bool is_link() const;
};

struct Directory {
  std::vector<Entry> entries;
};

// The highest ratio deflate reaches (inflated to compressed bytes).
inline constexpr uint64_t kMaxDeflateRatio = 1032;
inline constexpr uint16_t kStored = 0;
inline constexpr uint16_t kDeflated = 8;

struct WalkRules {
  uint64_t max_entries = 0;
  uint64_t max_total = 0;                 // declared inflated bytes of all entries
  uint64_t max_directory_bytes = 1 << 20;  // libzip holds and parses the directory whole
  // The caller's errors for a damaged archive and for one beyond a bound,
  // made when they happen (they carry the language of that moment).
  Error (*damaged)() = nullptr;
  Error (*too_large)() = nullptr;
  // The caller's check of one entry once its method and flags passed: the
  // entry's inflated size limit, or the caller's refusal.
  std::function<Result<uint64_t>(const Entry&)> check;
};

// Walks the archive in the open file `fd` of `file_size` bytes (read with
// pread, the file offset untouched). Per entry, in directory order: a method
// other than stored or deflate, or encryption, is damaged; then `check`; then
// a declared size above its limit or a running total above `max_total` is
// too large; then a stored entry whose sizes differ, a deflated one beyond
// kMaxDeflateRatio, or data outside the file or overlapping an earlier
// entry is damaged. More than `max_entries` is too large before the
// directory is read.
Result<Directory> walk(int fd, uint64_t file_size, const WalkRules& rules);

// libzip over a copy of `fd`, read-only; closed with the object.
class Archive {
 public:
  // Opens the archive and checks that libzip sees the walked directory:
  // the same number of entries, each with the same name, method, sizes and
  // checksum. Anything else is `damaged()`.
  static Result<Archive> open(int fd, const Directory& dir, Error (*damaged)());
  Archive(Archive&& o) noexcept;
  Archive& operator=(Archive&&) = delete;
  Archive(const Archive&) = delete;
  ~Archive();
  ::zip* get() const { return za_; }

 private:
  explicit Archive(::zip* za) : za_(za) {}
  ::zip* za_;
};

enum class ReadOutcome { Read, Failed, TooLarge };
// Reads the opened entry inflated into `out` (cleared first, its capacity
// kept), at most `limit` + 1 bytes: more than `limit` is TooLarge, an error
// of the archive or the data (a checksum that does not match at the end)
// is Failed. The entry stays open.
ReadOutcome read_limited(::zip_file* file, uint64_t limit, std::string& out);

// The settings of every entry we write: the time 1980-01-01 00:00 (the
// earliest a ZIP entry can carry, so equal content gives equal files), a
// regular file of mode 0644, and deflate at level 6 or no compression.
enum class Compression { Deflate, Store };
Status set_entry_settings(::zip* archive, uint64_t index, Compression compression);

// An archive written through libzip into a file we opened, so that every
// write goes through our file layer (and its failure seam) and nothing
// follows a link. Entries are added with the settings above; `finish`
// writes them and the central directory.
class Writer {
 public:
  static Result<Writer> create(platform::OutputFile& file);
  Writer(Writer&&) noexcept;
  Writer& operator=(Writer&&) = delete;
  ~Writer();
  // Adds an entry whose bytes `source` gives when `finish` writes it; the
  // source is the archive's from now on, also when adding fails.
  Status add(std::string_view name, ::zip_source* source, Compression compression);
  // `bytes` must stay as they are until `finish`.
  Status add_buffer(std::string_view name, std::string_view bytes, Compression compression);
  // A failed write of the file is its Io error; libzip's own failures are
  // `zip_error`. The caller asks its own sources first: their failures
  // reach libzip only as a failed read.
  Status finish();

 private:
  struct Sink;
  Writer(std::unique_ptr<Sink> sink, ::zip* za);
  std::unique_ptr<Sink> sink_;
  ::zip* za_;
};

}  // namespace vantrel::collection::zip

namespace vantrel::collection {
// Errors of libzip as the core's Config error "ZIP: " + libzip's message.
Error zip_error(::zip_error* error);
Error zip_error(::zip* archive);
}  // namespace vantrel::collection
