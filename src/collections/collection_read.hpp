#pragma once
// The collection reader: a `.vantrel` file from a stranger turned into a
// checked, cleaned manifest with the list of its repairs, or refused with one
// of four messages in the user's language. It writes nothing, touches no
// database, and holds at most the manifest and one picture in memory
// whatever the file declares or contains.
//
//   VT_TRY_ASSIGN(auto content, collection_read::read_collection(path));
//   content.manifest.maps …; content.images …; content.warnings …
//
// Every failure of the file system, the archive or the JSON is
// NotACollection; the underlying error is not passed on.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collections/manifest.hpp"
#include "collections/zip_archive.hpp"
#include "core/result.hpp"

namespace vantrel::collection_read {

using collection::Manifest;
using collection::ReadLimits;

// The four messages, each made in the language the flag names now.
Error not_a_collection();
Error collection_too_large();
Error collection_from_newer();
Error collection_foreign_files();

enum class WarningKind { InvalidLink, BrokenImage, Shortened, Dropped };
// "invalidLink", "brokenImage", "shortened", "dropped".
const char* warning_text(WarningKind k);

struct ReadWarning {
  WarningKind kind;
  // The cleaned name of the map concerned; none for the collection's own
  // texts, categories, playlists and map names. Shared by every warning of
  // one map, so a file full of repairs cannot multiply its names in memory.
  std::shared_ptr<const std::string> map;
};

struct CollectionContent {
  Manifest manifest;
  // The good pictures the cleaned maps name, each once, in order of first use.
  std::vector<std::string> images;
  std::vector<ReadWarning> warnings;
};

// Reads the file at `path`: opened once, without blocking on a FIFO or
// device; anything but a regular file is NotACollection.
Result<CollectionContent> read_collection(const std::filesystem::path& path);
// The same over a file the caller opened (the receive reads its pictures
// from the same descriptor afterwards). The descriptor stays the caller's.
Result<CollectionContent> read_collection(int fd);
// Opens `path` as the reader does: read-only, non-blocking, close-on-exec,
// and a regular file (fstat); NotACollection otherwise. The descriptor is
// the caller's to close.
Result<int> open_collection_file(const std::filesystem::path& path);

// The archive of a file that `read_collection(fd)` accepted, opened again
// from the same descriptor for its pictures: walked by the reader's rules,
// so an archive that changed since is refused as the reader would.
struct OpenedArchive {
  collection::zip::Directory dir;
  collection::zip::Archive archive;
};
Result<OpenedArchive> reopen_archive(int fd);

struct EntryClass {
  enum Kind { Manifest, Picture, Foreign } kind = Foreign;
  std::string hash;       // Picture: 64 lower-case hexadecimal digits
  std::string extension;  // Picture: "png", "jpg" or "webp"
};
// "manifest.json", or "images/" + 64 lower-case hex digits + "." + png, jpg or
// webp; anything else is foreign.
EntryClass classify_entry(std::string_view name);

// The entry's inflated bytes, at most `limit` + 1 read: more is
// CollectionTooLarge, a read error (a checksum that fails at the end
// included) NotACollection. `out` is cleared first; its capacity is reused.
Status read_entry_limited(::zip_file* entry, uint64_t limit, std::string& out);

// Whether the bytes carry the signature of `extension` and hash to `hash`.
// A header whose size cannot be read fails; one that declares more pixels
// than the limits allow is CollectionTooLarge.
Result<bool> picture_matches(std::string_view bytes, std::string_view hash, std::string_view extension,
                             const ReadLimits& limits = collection::kLimits);

// Steps 8 to 11 of a read on the manifest bytes: the strict JSON pass (depth,
// marker, version, list lengths), then the mapping onto the records.
Result<Manifest> parse_manifest(std::string_view text, const ReadLimits& limits = collection::kLimits);

// A collection id a reader accepts: 1 to 64 ASCII letters, digits and "-".
bool valid_collection_id(std::string_view id);

// Checks and cleans a mapped manifest against the good pictures; repairs
// are appended to `warnings`.
Result<Manifest> check_manifest(Manifest manifest, const std::vector<std::string>& good_pictures,
                                const ReadLimits& limits, std::vector<ReadWarning>& warnings);

struct Sanitized {
  std::string text;
  bool shortened = false;
};
// Removes control, invisible and direction characters (line feeds stay when
// asked), trims white space and cuts to `max_chars` characters.
Sanitized sanitize_text(std::string_view text, std::size_t max_chars, bool keep_line_feeds);
// sanitize_text without line feeds; `shortened` with `map` when cut; none
// when empty afterwards.
std::optional<std::string> sanitize_optional(const std::optional<std::string>& text, std::size_t max_chars,
                                             std::vector<ReadWarning>& warnings,
                                             const std::shared_ptr<const std::string>& map);
bool contains_name(const std::vector<std::string>& names, std::string_view name);

}  // namespace vantrel::collection_read
