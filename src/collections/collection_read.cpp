/*
 * Turns a collection file into a cleaned manifest, the pictures it uses and a list of repairs. A
 * path is first opened into a descriptor, and everything after works on that: reopen_archive walks
 * the zip directory by EntryRules before it opens the archive, read_entries inflates the entries
 * under byte caps, and the manifest is parsed and checked last, because check_manifest needs the
 * names of the good pictures. classify_entry judges names both in the walk and while reading. A
 * picture that fails its check is only left out, while a broken archive, a foreign entry or a
 * breached limit ends the read.
 */
#include "collections/collection_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <unordered_set>

#include "collections/manifest_json.hpp"
#include "collections/zip_archive.hpp"
#include "library/hash.hpp"

namespace vantrel::collection_read {
namespace {

namespace fs = std::filesystem;
namespace archive = collection::zip;

constexpr std::size_t kHashDigits = 64;

// Upper-case digits are refused, so a hash has one accepted spelling and EntryRules can catch its
// repeat by comparing names.
bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Closes on scope exit.
struct OwnedFd {
  int fd;
  // Closes without testing for -1, so build it only from a descriptor that was opened; a copy of
  // the struct would close the same number twice.
  ~OwnedFd() { ::close(fd); }
};

// The directory walk's word on one entry: the reader takes only the
// manifest and well-named pictures, never a folder, a link or a name twice.
struct EntryRules {
  const ReadLimits& limits;
  // Lasts for one walk. A set kept for a second walk over the same file would refuse its names as
  // repeats.
  std::unordered_set<std::string> seen;
  Result<uint64_t> operator()(const archive::Entry& e) {
    if (e.is_folder() || e.is_link()) return collection_foreign_files();
    if (!seen.insert(e.name).second) return collection_foreign_files();
    const EntryClass c = classify_entry(e.name);
    if (c.kind == EntryClass::Foreign) return collection_foreign_files();
    return c.kind == EntryClass::Manifest ? limits.max_manifest_bytes : limits.max_image_bytes;
  }
};

// Reads every entry within the limits; keeps the manifest's bytes and the
// names of the pictures that pass their check.
Status read_entries(const archive::Archive& zipped, const archive::Directory& dir, const ReadLimits& limits,
                    std::optional<std::string>& manifest, std::vector<std::string>& good) {
  std::string bytes;
  uint64_t total = 0;
  for (std::size_t i = 0; i < dir.entries.size(); ++i) {
    const std::string& name = dir.entries[i].name;
    const EntryClass c = classify_entry(name);
    // The same index addresses the directory and the archive, so both must list the entries in one
    // order.
    zip_file_t* entry = zip_fopen_index(zipped.get(), i, 0);
    if (entry == nullptr) return not_a_collection();
    Status read = read_entry_limited(entry, c.kind == EntryClass::Manifest ? limits.max_manifest_bytes
                                                                           : limits.max_image_bytes, bytes);
    zip_fclose(entry);
    // Looked at only after zip_fclose, so a failed read doesn't leave the entry open.
    VT_TRY(read);
    // Counts the bytes really inflated, not a size the archive declares.
    total += bytes.size();
    if (total > limits.max_total_bytes) return collection_too_large();
    if (c.kind == EntryClass::Manifest) {
      manifest = std::move(bytes);
      bytes = std::string();
      continue;
    }
    // False only keeps the name out of `good`; an error, such as too many pixels, ends the whole
    // read.
    VT_TRY_ASSIGN(bool matches, picture_matches(bytes, c.hash, c.extension, limits));
    if (matches) good.push_back(name);
  }
  return {};
}

std::vector<std::string> images_of(const Manifest& m) {
  std::vector<std::string> out;
  // The views point into the manifest's own strings, which stay put while `m` is unchanged. Maps
  // naming a, b and then b, c give a, b, c.
  std::unordered_set<std::string_view> seen;
  for (const auto& map : m.maps)
    for (const auto& image : map.images)
      if (seen.insert(image).second) out.push_back(image);
  return out;
}

}  // namespace

Error not_a_collection() {
  return Error::user("Das ist keine Vantrel-Sammlung, oder die Datei ist beschädigt.",
                     "This is not a Vantrel collection, or the file is damaged.");
}
Error collection_too_large() {
  return Error::user("Die Sammlung ist zu groß, Vantrel öffnet sie nicht.",
                     "The collection is too large; Vantrel won't open it.");
}
Error collection_from_newer() {
  return Error::user("Diese Sammlung stammt aus einem neueren Vantrel. Bitte aktualisiere Vantrel.",
                     "This collection comes from a newer Vantrel. Please update Vantrel.");
}
Error collection_foreign_files() {
  return Error::user(
      "Die Sammlung enthält Dateien, die nicht hineingehören. Vantrel öffnet sie zur Sicherheit nicht.",
      "The collection contains files that don't belong there. For safety, Vantrel won't open it.");
}

const char* warning_text(WarningKind k) {
  switch (k) {
    case WarningKind::InvalidLink: return "invalidLink";
    case WarningKind::BrokenImage: return "brokenImage";
    case WarningKind::Shortened: return "shortened";
    case WarningKind::Dropped: return "dropped";
  }
  return "";
}

EntryClass classify_entry(std::string_view name) {
  if (name == collection::kManifestName) return {EntryClass::Manifest, {}, {}};
  const std::string_view prefix = collection::kImagesPrefix;
  // The length test comes first because the code below reads at fixed offsets. With the 7
  // characters of "images/", the hash fills 7 to 70, the dot is at 71 and the extension starts at
  // 72. A name of exactly 72 characters passes here but fails on its empty extension.
  if (!name.starts_with(prefix) || name.size() < prefix.size() + kHashDigits + 1) return {};
  const std::string_view hash = name.substr(prefix.size(), kHashDigits);
  for (char c : hash)
    if (!is_lower_hex(c)) return {};
  if (name[prefix.size() + kHashDigits] != '.') return {};
  const std::string_view ext = name.substr(prefix.size() + kHashDigits + 1);
  if (ext != "png" && ext != "jpg" && ext != "webp") return {};
  return {EntryClass::Picture, std::string(hash), std::string(ext)};
}

Status read_entry_limited(::zip_file* entry, uint64_t limit, std::string& out) {
  switch (archive::read_limited(entry, limit, out)) {
    case archive::ReadOutcome::Read: return {};
    case archive::ReadOutcome::TooLarge: return collection_too_large();
    case archive::ReadOutcome::Failed: break;
  }
  return not_a_collection();
}

Result<bool> picture_matches(std::string_view bytes, std::string_view hash, std::string_view extension,
                             const ReadLimits& limits) {
  // The bytes decide the type, so JPEG data under a .png name is false. The pixel limit is tested
  // before the hash, so an oversized picture refuses the collection even if its hash is wrong too.
  const auto type = collection::picture_type(bytes);
  if (!type || extension != collection::extension_of(*type)) return false;
  const auto size = collection::declared_size(bytes, *type);
  if (!size) return false;
  if (!collection::within_pixel_limits(*size, limits)) return collection_too_large();
  return hash::sha256_hex(bytes) == hash;
}

Result<Manifest> parse_manifest(std::string_view text, const ReadLimits& limits) {
  auto parsed = collection::parse_manifest_json(text, limits);
  if (parsed) return std::move(parsed).value();
  switch (parsed.error()) {
    case collection::ManifestRefusal::TooLarge: return collection_too_large();
    case collection::ManifestRefusal::FromNewer: return collection_from_newer();
    case collection::ManifestRefusal::NotACollection: break;
  }
  return not_a_collection();
}

Result<int> open_collection_file(const fs::path& path) {
  // O_NONBLOCK: a FIFO at the path must not hold the read (and the lock of
  // whoever reads) for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return not_a_collection();
  struct stat st {};
  // Asks the open descriptor, not the path, so the answer holds for the very file that will be
  // read, even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return not_a_collection();
  }
  return fd;
}

Result<CollectionContent> read_collection(const fs::path& path) {
  // open() takes a C string and would stop at the first NUL, opening a different, shorter path
  // than the one given.
  if (path.native().find('\0') != std::string::npos) return not_a_collection();
  VT_TRY_ASSIGN(int fd, open_collection_file(path));
  // Takes over the descriptor for every return from here on; the overload below doesn't close it.
  OwnedFd owned{fd};
  return read_collection(fd);
}

Result<OpenedArchive> reopen_archive(int fd) {
  const ReadLimits& limits = collection::kLimits;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return not_a_collection();
  // The cast is sound only after the fstat check above, and the size is refused before any byte of
  // the archive is parsed.
  if (static_cast<uint64_t>(st.st_size) > limits.max_file_bytes) return collection_too_large();

  archive::WalkRules rules;
  rules.max_entries = limits.max_entries;
  rules.max_total = limits.max_total_bytes;
  // Functions rather than finished errors, so the message is made in the language set at the
  // moment of the failure.
  rules.damaged = not_a_collection;
  rules.too_large = collection_too_large;
  rules.check = EntryRules{limits, {}};
  VT_TRY_ASSIGN(archive::Directory dir, archive::walk(fd, static_cast<uint64_t>(st.st_size), rules));
  VT_TRY_ASSIGN(archive::Archive zipped, archive::Archive::open(fd, dir, not_a_collection));
  return OpenedArchive{std::move(dir), std::move(zipped)};
}

Result<CollectionContent> read_collection(int fd) {
  const ReadLimits& limits = collection::kLimits;
  VT_TRY_ASSIGN(OpenedArchive opened, reopen_archive(fd));
  const archive::Directory& dir = opened.dir;
  const archive::Archive& zipped = opened.archive;

  std::optional<std::string> manifest_bytes;
  std::vector<std::string> good;
  VT_TRY(read_entries(zipped, dir, limits, manifest_bytes, good));
  if (!manifest_bytes) return not_a_collection();
  VT_TRY_ASSIGN(Manifest mapped, parse_manifest(*manifest_bytes, limits));
  manifest_bytes.reset();

  CollectionContent content;
  VT_TRY_ASSIGN(content.manifest, check_manifest(std::move(mapped), good, limits, content.warnings));
  // Taken from the cleaned manifest, so a good picture that no remaining map names is not listed.
  content.images = images_of(content.manifest);
  return content;
}

bool contains_name(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace vantrel::collection_read
