/*
 * Checks the structure of a ZIP file byte by byte, opens it through libzip, and writes new
 * archives. walk() reads the end records and the central directory and holds each entry to the
 * caller's WalkRules without unpacking anything. Archive::open() then demands that libzip sees the
 * same entries, index by index, as that Directory, and read_limited() bounds the bytes an entry
 * really yields. For writing, Writer hands libzip a Sink that gathers output for an OutputFile;
 * entries are queued by add() and written out by finish().
 */
#include "collections/zip_archive.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>

namespace vantrel::collection::zip {
namespace {

// Sizes of the fixed part of each record; names, extra fields and comments follow it and are not
// counted.
constexpr std::size_t kEndRecord = 22;
constexpr std::size_t kEnd64Locator = 20;
constexpr std::size_t kEnd64Record = 56;
constexpr std::size_t kCentralHeader = 46;
constexpr std::size_t kLocalHeader = 30;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr uint16_t kEncrypted = 0x0001;
constexpr uint16_t kStrongEncryption = 0x0040;
// With all bits set, a 32-bit or 16-bit field refers to the ZIP64 data for its real value.
constexpr uint32_t kMax32 = 0xFFFFFFFF;
constexpr uint16_t kMax16 = 0xFFFF;

// ZIP numbers are little-endian. Reading them byte by byte works at any alignment and on any host:
// the bytes 34 12 give 0x1234. The caller checks that enough bytes are there.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) { return le16(p) | (uint32_t{le16(p + 2)} << 16); }
uint64_t le64(const unsigned char* p) { return le32(p) | (uint64_t{le32(p + 4)} << 32); }
const unsigned char* bytes(const std::string& s, std::size_t at = 0) {
  return reinterpret_cast<const unsigned char*>(s.data()) + at;
}
bool signature(const std::string& s, std::size_t at, char kind_a, char kind_b) {
  return s.size() >= at + 4 && s[at] == 'P' && s[at + 1] == 'K' && s[at + 2] == kind_a && s[at + 3] == kind_b;
}

// Exactly `n` bytes at `offset`, or none (a short file, an I/O error).
std::optional<std::string> read_at(int fd, uint64_t offset, std::size_t n) {
  std::string out(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    // pread leaves the descriptor's file position alone. A short read goes on at offset + got, an
    // interrupted one is repeated, and 0 means the file ended before `n` bytes.
    ssize_t r = ::pread(fd, out.data() + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    got += static_cast<std::size_t>(r);
  }
  return out;
}

struct EndRecord {
  uint64_t entries = 0;
  uint64_t directory_size = 0;
  uint64_t directory_offset = 0;
  uint64_t start = 0;  // where the end records begin: the directory must end before
};

// A 32-bit field of the end record and its ZIP64 form agree unless the
// former is the marker for "see ZIP64".
bool agrees(uint64_t small, uint64_t marker, uint64_t big) { return small == marker || small == big; }

// The end record must end the file: a comment of its stated length, then
// nothing. A ZIP64 locator right before it leads to the ZIP64 record.
Result<EndRecord> read_end_record(int fd, uint64_t file_size, const WalkRules& rules) {
  if (file_size < kEndRecord) return rules.damaged();
  // The record can lie no further back than its own 22 bytes plus the longest comment a 16-bit
  // length can state, 65557 bytes in all.
  const std::size_t tail_size = static_cast<std::size_t>(std::min<uint64_t>(file_size, kEndRecord + kMaxComment));
  const uint64_t tail_start = file_size - tail_size;
  auto tail = read_at(fd, tail_start, tail_size);
  if (!tail) return rules.damaged();
  std::optional<std::size_t> at;
  // Counts down without going below zero: with a tail of 100 bytes the first position tried is 78,
  // the last is 0. Signature bytes inside a comment do not pass unless the length stated there
  // also reaches exactly to the end of the file.
  for (std::size_t p = tail_size - kEndRecord + 1; p-- > 0;) {
    if (signature(*tail, p, 5, 6) && p + kEndRecord + le16(bytes(*tail, p + 20)) == tail_size) {
      at = p;
      break;
    }
  }
  if (!at) return rules.damaged();
  const unsigned char* e = bytes(*tail, *at);
  // Only archives on a single disk pass: both disk numbers are 0, and the entries on this disk
  // equal the entries in total.
  if (le16(e + 4) != 0 || le16(e + 6) != 0 || le16(e + 8) != le16(e + 10)) return rules.damaged();
  EndRecord end{le16(e + 10), le32(e + 12), le32(e + 16), tail_start + *at};

  // The 0 is only a filler: with no room for a locator, `locator` stays empty and the offset goes
  // unused.
  const uint64_t locator_at = end.start >= kEnd64Locator ? end.start - kEnd64Locator : 0;
  auto locator = end.start >= kEnd64Locator ? read_at(fd, locator_at, kEnd64Locator) : std::nullopt;
  if (locator && signature(*locator, 0, 6, 7)) {
    const uint64_t record_at = le64(bytes(*locator, 8));
    if (le32(bytes(*locator, 4)) != 0 || le32(bytes(*locator, 16)) > 1 || record_at > locator_at - kEnd64Record)
      return rules.damaged();
    auto record = read_at(fd, record_at, kEnd64Record);
    if (!record || !signature(*record, 0, 6, 6)) return rules.damaged();
    const unsigned char* r = bytes(*record);
    // The same single-disk rule, now for the ZIP64 fields.
    if (le32(r + 16) != 0 || le32(r + 20) != 0 || le64(r + 24) != le64(r + 32)) return rules.damaged();
    const uint64_t entries = le64(r + 32), size = le64(r + 40), offset = le64(r + 48);
    // Otherwise a reader that uses only the 32-bit record would see another directory than the one
    // checked here.
    if (!agrees(end.entries, kMax16, entries) || !agrees(end.directory_size, kMax32, size) ||
        !agrees(end.directory_offset, kMax32, offset))
      return rules.damaged();
    // The start moves back to the ZIP64 record, so walk() makes the directory end before that one
    // too.
    end = EndRecord{entries, size, offset, record_at};
  }
  return end;
}

// The ZIP64 extra field gives the 64-bit forms of the fields that hold the
// marker, in this order: size, compressed size, offset.
bool apply_zip64(std::string_view extra, Entry& e, uint32_t size32, uint32_t compressed32, uint32_t offset32) {
  auto p = reinterpret_cast<const unsigned char*>(extra.data());
  // The extra field is a chain of blocks, each a 16-bit id, a 16-bit length and that many bytes. A
  // block that runs past the end fails the whole header.
  for (std::size_t i = 0; i + 4 <= extra.size();) {
    const uint16_t id = le16(p + i), length = le16(p + i + 2);
    if (i + 4 + length > extra.size()) return false;
    if (id == 0x0001) {
      std::size_t at = i + 4;
      // Only fields holding the marker take up 8 bytes in the block. If just the offset is marked,
      // the first 8 bytes are the offset, not the size.
      for (auto [field, small] : {std::pair{&e.size, size32}, {&e.compressed, compressed32}, {&e.offset, offset32}}) {
        if (small != kMax32) continue;
        if (at + 8 > i + 4 + length) return false;
        *field = le64(p + at);
        at += 8;
      }
      return true;
    }
    i += 4 + length;
  }
  // Without a ZIP64 block the 32-bit values must stand for themselves, so any marker left is an
  // error.
  return size32 != kMax32 && compressed32 != kMax32 && offset32 != kMax32;
}

// One central header at `at`; the position after it, or none when it is
// not a whole header.
std::optional<std::size_t> read_central(const std::string& dir, std::size_t at, Entry& e, uint16_t& disk) {
  if (at + kCentralHeader > dir.size() || !signature(dir, at, 1, 2)) return std::nullopt;
  const unsigned char* h = bytes(dir, at);
  const std::size_t name_len = le16(h + 28), extra_len = le16(h + 30), comment_len = le16(h + 32);
  // Three 16-bit lengths add at most 196605 bytes, so the sum cannot overflow; the test below
  // keeps every later read inside `dir`.
  const std::size_t end = at + kCentralHeader + name_len + extra_len + comment_len;
  if (end > dir.size()) return std::nullopt;
  e.made_by = le16(h + 4);
  e.flags = le16(h + 8);
  e.method = le16(h + 10);
  e.crc = le32(h + 16);
  const uint32_t compressed = le32(h + 20), size = le32(h + 24), offset = le32(h + 42);
  e.compressed = compressed;
  e.size = size;
  e.offset = offset;
  disk = le16(h + 34);
  e.external = le32(h + 38);
  e.name = dir.substr(at + kCentralHeader, name_len);
  const std::string_view extra(dir.data() + at + kCentralHeader + name_len, extra_len);
  // Comes after the 32-bit values are stored, because it overwrites just the marked ones with
  // their 64-bit form.
  if (!apply_zip64(extra, e, size, compressed, offset)) return std::nullopt;
  return end;
}

// Data ranges already taken, start → end.
using Ranges = std::map<uint64_t, uint64_t>;
// Ranges include the start and exclude the end. The taken ones never overlap each other, so only
// the two neighbours of `start` can collide. With 100 → 200 taken, 200 to 250 is free, 150 to 160
// hits the range before it and 50 to 101 the one after.
bool overlaps(const Ranges& taken, uint64_t start, uint64_t end) {
  auto next = taken.lower_bound(start);
  if (next != taken.end() && next->first < end) return true;
  return next != taken.begin() && std::prev(next)->second > start;
}

// The entry's local header and data lie inside the file, before the central
// directory, and apart from every entry before it.
Status check_data(int fd, const Entry& e, uint64_t directory_offset, Ranges& taken, const WalkRules& rules) {
  // The comparison comes first so that the unsigned subtraction cannot wrap; the same pattern
  // guards the data below.
  if (e.offset > directory_offset || directory_offset - e.offset < kLocalHeader) return rules.damaged();
  auto local = read_at(fd, e.offset, kLocalHeader);
  if (!local || !signature(*local, 0, 3, 4)) return rules.damaged();
  // Name and extra lengths come from the local header, as they may differ from the central one. An
  // offset of 1000 with an 8-byte name and no extra field puts the data at 1038.
  const uint64_t data = e.offset + kLocalHeader + le16(bytes(*local, 26)) + le16(bytes(*local, 28));
  if (data > directory_offset || directory_offset - data < e.compressed) return rules.damaged();
  const uint64_t end = data + e.compressed;
  // The range starts at the local header, not at the data, so two directory entries cannot share
  // one header either.
  if (overlaps(taken, e.offset, end)) return rules.damaged();
  taken.emplace(e.offset, end);
  return {};
}

Status check_entry(int fd, const Entry& e, uint16_t disk, uint64_t directory_offset, uint64_t& total, Ranges& taken,
                   const WalkRules& rules) {
  if ((e.method != kStored && e.method != kDeflated) || (e.flags & (kEncrypted | kStrongEncryption)) || disk != 0)
    return rules.damaged();
  VT_TRY_ASSIGN(uint64_t limit, rules.check(e));
  // `total` never exceeds max_total, so the subtraction cannot wrap. With a maximum of 100 and 70
  // already used, a size of 31 is refused before it is added.
  if (e.size > limit || e.size > rules.max_total - total) return rules.too_large();
  total += e.size;
  // `size` is within its limit here, so the rounded-up quotient cannot overflow.
  const uint64_t least_compressed = (e.size + kMaxDeflateRatio - 1) / kMaxDeflateRatio;
  // Stored data has equal sizes; deflated data must be long enough for the size it claims. With a
  // ratio of 1000, a size of 2500 would need at least 3 compressed bytes, and a size of 0 needs
  // none.
  if (e.method == kStored ? e.compressed != e.size : e.compressed < least_compressed) return rules.damaged();
  return check_data(fd, e, directory_offset, taken, rules);
}

}  // namespace

bool Entry::is_folder() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
// The upper 16 bits are read as a Unix mode, where a symbolic link has type 0xA000. A regular file
// of mode 0100644 is 0x81A4, leaves 0x8000 under the mask and is no link.
bool Entry::is_link() const { return ((external >> 16) & 0xA000) == 0xA000; }

Result<Directory> walk(int fd, uint64_t file_size, const WalkRules& rules) {
  VT_TRY_ASSIGN(EndRecord end, read_end_record(fd, file_size, rules));
  // Both limits are tested before the directory is read and memory reserved, so the numbers a file
  // states cannot ask for more than the rules allow.
  if (end.entries > rules.max_entries) return rules.too_large();
  if (end.directory_size > rules.max_directory_bytes) return rules.too_large();
  if (end.directory_offset > end.start || end.start - end.directory_offset < end.directory_size)
    return rules.damaged();
  auto dir_bytes = read_at(fd, end.directory_offset, static_cast<std::size_t>(end.directory_size));
  if (!dir_bytes) return rules.damaged();

  Directory dir;
  dir.entries.reserve(static_cast<std::size_t>(end.entries));
  std::size_t at = 0;
  uint64_t total = 0;
  Ranges taken;
  for (uint64_t i = 0; i < end.entries; ++i) {
    Entry e;
    uint16_t disk = 0;
    auto next = read_central(*dir_bytes, at, e, disk);
    if (!next) return rules.damaged();
    at = *next;
    VT_TRY(check_entry(fd, e, disk, end.directory_offset, total, taken, rules));
    dir.entries.push_back(std::move(e));
  }
  // Bytes left over mean the directory holds more than the stated number of entries accounts for.
  if (at != dir_bytes->size()) return rules.damaged();
  return dir;
}

Result<Archive> Archive::open(int fd, const Directory& dir, Error (*damaged)()) {
  // libzip closes the descriptor it was given once it opened the archive.
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return damaged();
  int code = 0;
  ::zip* za = zip_fdopen(copy, ZIP_RDONLY, &code);
  if (za == nullptr) {
    ::close(copy);
    return damaged();
  }
  // Owned from here on, so each later return on an error also discards the libzip handle.
  Archive archive(za);
  if (zip_get_num_entries(za, 0) != static_cast<zip_int64_t>(dir.entries.size())) return damaged();
  for (std::size_t i = 0; i < dir.entries.size(); ++i) {
    const Entry& e = dir.entries[i];
    zip_stat_t st;
    zip_stat_init(&st);
    // The raw flag gives the name's bytes without conversion, as walk() read them.
    if (zip_stat_index(za, i, ZIP_FL_ENC_RAW, &st) != 0) return damaged();
    const uint64_t want = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    // A field counts only if its valid bit is set. The name comparison covers the length, so an
    // entry name with a zero byte inside never equals the C string and is refused.
    if ((st.valid & want) != want || st.name == nullptr || e.name != st.name || st.size != e.size ||
        st.comp_size != e.compressed || st.crc != e.crc || st.comp_method != e.method)
      return damaged();
  }
  return archive;
}

// The moved-from archive holds null, so its destructor discards nothing.
Archive::Archive(Archive&& o) noexcept : za_(std::exchange(o.za_, nullptr)) {}

Archive::~Archive() {
  if (za_ != nullptr) zip_discard(za_);
}

ReadOutcome read_limited(::zip_file* file, uint64_t limit, std::string& out) {
  out.clear();
  constexpr std::size_t kStep = std::size_t{1} << 20;
  ReadOutcome outcome = ReadOutcome::Read;
  for (;;) {
    const std::size_t have = out.size();
    // Asks for one byte beyond the limit to tell an exact fit from too much. With a limit of 10,
    // ten bytes leave room for 1: reading 0 bytes then ends well, while an eleventh byte brings
    // the room to 0 and gives TooLarge.
    const uint64_t room = limit + 1 - have;
    if (room == 0) {
      outcome = ReadOutcome::TooLarge;
      break;
    }
    const std::size_t step = static_cast<std::size_t>(std::min<uint64_t>(kStep, room));
    out.resize(have + step);
    const zip_int64_t got = zip_fread(file, out.data() + have, step);
    if (got < 0) {
      outcome = ReadOutcome::Failed;
      break;
    }
    out.resize(have + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  // The caller never gets part of an entry: anything but Read leaves `out` empty.
  if (outcome != ReadOutcome::Read) out.clear();
  return outcome;
}

Status set_entry_settings(::zip* archive, uint64_t index, Compression compression) {
  constexpr uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
  // The mode sits in the upper 16 bits, where Entry::is_link() looks for it.
  constexpr uint32_t kRegularFile0644 = 0100644u << 16;
  // The chain stops at the first failing call, so the archive's error belongs to that call.
  const bool ok =
      zip_file_set_dostime(archive, index, 0, kDosDate1980, 0) == 0 &&
      zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, kRegularFile0644) == 0 &&
      (compression == Compression::Deflate ? zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 6)
                                           : zip_set_file_compression(archive, index, ZIP_CM_STORE, 0)) == 0;
  if (!ok) return zip_error(archive);
  return {};
}

// libzip's output: a seekable sink over the file, writing in steps of
// 1 MiB at a time whatever size libzip hands over.
struct Writer::Sink {
  // Borrowed: the output file must outlive the Writer that owns this sink.
  platform::OutputFile* file = nullptr;
  uint64_t position = 0, end = 0;
  // One unbroken run of bytes not yet written, which belongs at pending_at in the file.
  std::string pending;
  uint64_t pending_at = 0;
  // The first OS error, kept with its context because libzip's error takes only the code; finish()
  // reports it.
  std::optional<platform::OsError> failure;
  zip_error_t error;

  Sink() { zip_error_init(&error); }
  ~Sink() { zip_error_fini(&error); }

  bool flush() {
    if (pending.empty()) return true;
    auto written = file->write_at(pending_at, pending.data(), pending.size());
    // Cleared on failure too, so the same bytes are not tried again.
    pending.clear();
    if (written) return true;
    if (!failure) failure = written.error();
    zip_error_set(&error, ZIP_ER_WRITE, failure->code);
    return false;
  }

  zip_int64_t write(const void* data, zip_uint64_t len) {
    // The new bytes do not continue the run, after a seek or a flush. Once a first write of 1 MiB
    // is flushed, position is 1048576 while pending_at is still 0, so the next write moves
    // pending_at there.
    if (position != pending_at + pending.size()) {
      if (!flush()) return -1;
      pending_at = position;
    }
    pending.append(static_cast<const char*>(data), len);
    position += len;
    end = std::max(end, position);
    if (pending.size() >= (std::size_t{1} << 20) && !flush()) return -1;
    return static_cast<zip_int64_t>(len);
  }

  zip_int64_t seek(void* data, zip_uint64_t len) {
    auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &error);
    if (args == nullptr) return -1;
    // SEEK_END counts from the furthest byte written so far, pending bytes included, not from the
    // size of the file.
    const int64_t base = args->whence == SEEK_SET ? 0 : args->whence == SEEK_CUR ? static_cast<int64_t>(position)
                                                                                  : static_cast<int64_t>(end);
    if (base + args->offset < 0) {
      zip_error_set(&error, ZIP_ER_INVAL, 0);
      return -1;
    }
    position = static_cast<uint64_t>(base + args->offset);
    return 0;
  }

  static zip_int64_t call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto& s = *static_cast<Sink*>(self);
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                              ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                              ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
      case ZIP_SOURCE_STAT:  // a new archive: nothing to read first
        zip_error_set(&s.error, ZIP_ER_READ, ENOENT);
        return -1;
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&s.error, data, len);
      case ZIP_SOURCE_BEGIN_WRITE: s.position = s.end = 0; return 0;
      case ZIP_SOURCE_WRITE: return s.write(data, len);
      // Flushing first makes a failed write show up here, before the position moves.
      case ZIP_SOURCE_SEEK_WRITE: return s.flush() ? s.seek(data, len) : -1;
      case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(s.position);
      case ZIP_SOURCE_COMMIT_WRITE: return s.flush() ? 0 : -1;
      // Drops only what is still pending; bytes already flushed stay in the output file.
      case ZIP_SOURCE_ROLLBACK_WRITE: s.pending.clear(); return 0;
      case ZIP_SOURCE_REMOVE:
      // Nothing to free: the Writer owns the sink, and the caller owns the file.
      case ZIP_SOURCE_FREE: return 0;
      default:
        zip_error_set(&s.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

Writer::Writer(std::unique_ptr<Sink> sink, ::zip* za) : sink_(std::move(sink)), za_(za) {}
// libzip keeps the address of the sink. It lives on the heap, so moving the Writer does not change
// that address.
Writer::Writer(Writer&& o) noexcept : sink_(std::move(o.sink_)), za_(std::exchange(o.za_, nullptr)) {}
Writer::~Writer() {
  // Runs before the members are destroyed, so the sink still exists if libzip calls it while
  // discarding.
  if (za_ != nullptr) zip_discard(za_);
}

Result<Writer> Writer::create(platform::OutputFile& file) {
  auto sink = std::make_unique<Sink>();
  sink->file = &file;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_function_create(&Sink::call, sink.get(), &error);
  ::zip* za = src ? zip_open_from_source(src, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
  if (za == nullptr) {
    // A successful open hands the source to the archive; after a failed one it still has to be
    // freed here.
    if (src) zip_source_free(src);
    // The message is copied before zip_error_fini() releases the error's data.
    Error e = zip_error(&error);
    zip_error_fini(&error);
    return e;
  }
  zip_error_fini(&error);
  return Writer(std::move(sink), za);
}

// Takes over `source` in every case: the archive owns it once added, and it is freed here if
// adding fails. If only the settings fail, the entry stays in the archive.
Status Writer::add(std::string_view name, ::zip_source* source, Compression compression) {
  const zip_int64_t index = zip_file_add(za_, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return zip_error(za_);
  }
  return set_entry_settings(za_, static_cast<uint64_t>(index), compression);
}

Status Writer::add_buffer(std::string_view name, std::string_view bytes, Compression compression) {
  // The last argument 0 leaves the buffer with the caller, and libzip does not copy it. It is read
  // when the archive is closed, so `bytes` must stay valid and unchanged until finish() returns.
  zip_source_t* src = zip_source_buffer(za_, bytes.data(), bytes.size(), 0);
  if (src == nullptr) return zip_error(za_);
  return add(name, src, compression);
}

Status Writer::finish() {
  // The entries are compressed and written here. On success libzip has freed the handle, so it is
  // set to null to keep the destructor off it, and no add() may follow. On failure the handle
  // stays valid for reading the error, and the destructor discards it.
  if (zip_close(za_) == 0) {
    za_ = nullptr;
    return {};
  }
  if (sink_->failure) return Error::io(sink_->failure->code, sink_->failure->context);
  return zip_error(za_);
}

}  // namespace vantrel::collection::zip

namespace vantrel::collection {

Error zip_error(::zip_error* error) { return Error::config(std::string("ZIP: ") + zip_error_strerror(error)); }
Error zip_error(::zip* archive) { return zip_error(zip_get_error(archive)); }

}  // namespace vantrel::collection
