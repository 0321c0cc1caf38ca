// The build of a collection: the maps and playlists of a selection as
// manifest records, the pictures that go with them, and the bounds that
// keep the file readable by every receiver.
#include "collections/collection.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "collections/manifest_json.hpp"
#include "core/io.hpp"
#include "core/language.hpp"
#include "db/db.hpp"
#include "db/screenshots.hpp"
#include "db/versions.hpp"
#include "library/hash.hpp"
#include "naming/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::collection {
namespace {

const ReadLimits& limits = kLimits;

using naming::scan::eq_ascii_ci;

// What one hold of the library's lock reads: every map (the trash too, for
// a variant whose base lies there), the playlists and categories, and the
// versions and picture rows of the chosen maps.
struct LibraryState {
  // `by_id` and `chosen` hold positions in this vector, so it must not be reordered or shortened
  // once they are filled.
  std::vector<db::MapRecord> maps;
  std::unordered_map<int64_t, std::size_t> by_id;
  std::vector<db::PlaylistInfo> playlists;  // the chosen ones, in list order
  std::vector<db::Category> categories;
  std::vector<std::size_t> chosen;  // rows of `maps`, in collection order
  // `versions` and `pictures` run parallel to `chosen`, not to `maps`: element n belongs to
  // `maps[chosen[n]]`.
  std::vector<std::vector<db::MapVersion>> versions;
  std::vector<std::vector<db::Screenshot>> pictures;
};

bool in_trash(const db::MapRecord& m) { return m.status == db::MapStatus::Trashed; }

// Narrows the loaded playlists to the selection and fills `chosen`. For playlists the order
// follows the library's list, not the selection's ids, and a map counts where it first appears:
// playlists with maps 5, 7 and 7, 9 give 5, 7, 9. Ids that match no playlist or map are passed
// over, as are maps in the trash.
void choose(LibraryState& s, const Selection& selection) {
  std::vector<db::PlaylistInfo> all = std::move(s.playlists);
  s.playlists.clear();
  if (selection.kind == Selection::Kind::Library) {
    s.playlists = std::move(all);
    for (std::size_t i = 0; i < s.maps.size(); ++i)
      if (!in_trash(s.maps[i])) s.chosen.push_back(i);
    return;
  }
  const std::unordered_set<int64_t> wanted(selection.ids.begin(), selection.ids.end());
  std::unordered_set<int64_t> taken;
  for (auto& p : all) {
    if (!wanted.contains(p.id)) continue;
    for (int64_t id : p.map_ids) {
      auto row = s.by_id.find(id);
      if (row != s.by_id.end() && !in_trash(s.maps[row->second]) && taken.insert(id).second)
        s.chosen.push_back(row->second);
    }
    s.playlists.push_back(std::move(p));
  }
}

// The guard lives until the return, so all rows come from one hold of the lock.
Result<LibraryState> read_library(db::Db& db, const Selection& selection) {
  LibraryState s;
  VT_TRY_ASSIGN(auto guard, db.lock());
  db::Conn& c = guard.conn();
  VT_TRY_ASSIGN(s.maps, db::load_maps(c));
  for (std::size_t i = 0; i < s.maps.size(); ++i) s.by_id.emplace(s.maps[i].id, i);
  VT_TRY_ASSIGN(s.playlists, db::list_playlists(c));  // by position, then id
  choose(s, selection);
  // Checked before the loop below, which makes two queries per chosen map, so an oversized
  // selection ends early.
  if (s.chosen.size() > limits.max_maps || s.playlists.size() > limits.max_playlists) return selection_too_large();
  VT_TRY_ASSIGN(s.categories, db::list_categories(c));
  for (std::size_t row : s.chosen) {
    VT_TRY_ASSIGN(auto versions, db::versions_of_map(c, s.maps[row].id));
    VT_TRY_ASSIGN(auto pictures, db::list_screenshots_of_map(c, s.maps[row].id));
    s.versions.push_back(std::move(versions));
    s.pictures.push_back(std::move(pictures));
  }
  return s;
}

std::optional<std::string> trimmed(std::optional<std::string_view> v) { return trimmed_optional(v); }
// The view borrows from `v` only during the call; the result owns its text.
std::optional<std::string> trimmed(const std::optional<std::string>& v) {
  return v ? trimmed_optional(std::string_view(*v)) : std::nullopt;
}

// A map without version rows but with a file hash of its own gets a single version marked current,
// so its hash still reaches the manifest. With neither, the list stays empty.
std::vector<ManifestVersion> versions_of(const db::MapRecord& m, const std::vector<db::MapVersion>& rows) {
  std::vector<ManifestVersion> out;
  for (const auto& v : rows) out.push_back({v.file_hash, v.version_label, v.is_current});
  if (out.empty() && m.file_hash && !m.file_hash->empty()) out.push_back({*m.file_hash, m.version.value_or(""), true});
  return out;
}

// Turns the read state into manifest records. The calls must run as `maps`, `playlists`,
// `categories`: the first two gather the category names in `used_` that the last one writes out.
// It keeps references to the state and the result, so both must outlive it.
class Builder {
 public:
  Builder(LibraryState& s, BuiltCollection& out) : s_(s), out_(out) {
    // Keys follow the collection order, "m1" for the first chosen map. All are given out before
    // any record is built, so a variant can refer to a base that comes later.
    for (std::size_t n = 0; n < s.chosen.size(); ++n) keys_.emplace(s.maps[s.chosen[n]].id, "m" + std::to_string(n + 1));
  }

  void maps() {
    for (std::size_t n = 0; n < s_.chosen.size(); ++n) out_.manifest.maps.push_back(map(s_.maps[s_.chosen[n]]));
  }

  // Playlists keep their own map order. Maps without a key, such as those in the trash, are left
  // out, so a playlist may end up empty.
  void playlists() {
    for (const auto& p : s_.playlists) {
      ManifestPlaylist mp;
      mp.name = p.is_quick ? tr("Schnellsammlung", "Quick collection") : p.name;
      mp.favorites = p.is_favorites;
      if (p.theme_category_id) {
        auto c = std::find_if(s_.categories.begin(), s_.categories.end(),
                              [&](const db::Category& c) { return c.id == *p.theme_category_id; });
        // Registering also puts the theme's category among the used ones, even when no map has it.
        // An id without a category row leaves the theme unset.
        if (c != s_.categories.end()) mp.theme_category = register_category(c->name, s_.categories, used_);
      }
      for (int64_t id : p.map_ids)
        if (auto key = keys_.find(id); key != keys_.end()) mp.maps.push_back(key->second);
      out_.manifest.playlists.push_back(std::move(mp));
    }
  }

  // Writes only the categories in use, in order of first use. A name without a row in the library
  // still gets a record, with neither color nor icon.
  void categories() {
    for (const auto& name : used_) {
      auto c = std::find_if(s_.categories.begin(), s_.categories.end(),
                            [&](const db::Category& c) { return eq_ascii_ci(c.name, name); });
      if (c != s_.categories.end())
        out_.manifest.categories.push_back({name, c->color, c->icon});
      else
        out_.manifest.categories.push_back({name, std::nullopt, std::nullopt});
    }
  }

 private:
  ManifestMap map(const db::MapRecord& m) {
    const db::MapRecord* base = nullptr;
    // The base is looked up among all maps, so one outside the selection or in the trash still
    // lends its link and name.
    if (m.variant_of)
      if (auto row = s_.by_id.find(*m.variant_of); row != s_.by_id.end()) base = &s_.maps[row->second];
    ManifestMap mm;
    mm.key = keys_.at(m.id);
    mm.name = map_display_name(m);
    mm.source_url = trimmed(m.source_url());
    if (!mm.source_url && base) mm.source_url = trimmed(base->source_url());
    // Comes after the fallback to the base, so a variant whose base has a link isn't listed as
    // lacking one.
    if (!mm.source_url) out_.without_link.push_back({m.id, mm.name});
    // The manifest's map count is this map's position in `chosen`, because `maps` appends the
    // record only after this method returns. Building records in another order would mix up the
    // versions.
    mm.versions = versions_of(m, s_.versions[out_.manifest.maps.size()]);
    if (m.variant_label || m.variant_of) {
      ManifestVariant v;
      v.label = m.variant_label;
      v.fix = m.variant_fix;
      // `of` is set only when the base is in the collection too; otherwise `of_name` alone tells
      // what the variant belongs to.
      if (m.variant_of)
        if (auto key = keys_.find(*m.variant_of); key != keys_.end()) v.of = key->second;
      if (base) v.of_name = map_display_name(*base);
      mm.variant = std::move(v);
    }
    mm.creator = trimmed(m.creator);
    mm.version = trimmed(m.version);
    mm.notes = trimmed(m.notes());
    mm.original_filename = trimmed(m.original_filename());
    if (m.game_mode && !text::trim(*m.game_mode).empty())
      mm.category = register_category(*m.game_mode, s_.categories, used_);
    mm.tags = m.tags;
    mm.rating = m.rating;
    mm.file_size = m.file_size;
    return mm;
  }

  LibraryState& s_;
  BuiltCollection& out_;
  std::unordered_map<int64_t, std::string> keys_;
  std::vector<std::string> used_;
};

// The own pictures of every map, read and hashed one at a time, listed
// once per map and once in the archive, at most 20 per map (what a reader
// keeps) and only those a reader accepts.
void add_pictures(const LibraryState& s, BuiltCollection& out) {
  // Spans all maps, while `images` covers one: a picture shared by two maps is named in both but
  // stored once.
  std::unordered_set<std::string> listed;
  for (std::size_t n = 0; n < s.pictures.size(); ++n) {
    auto& images = out.manifest.maps[n].images;
    for (const auto& row : s.pictures[n]) {
      if (row.origin != db::ScreenshotOrigin::Own) {
        ++out.skipped_external_images;
        continue;
      }
      auto read = io::read_regular_file(row.path, static_cast<std::size_t>(limits.max_image_bytes));
      if (!read || read->outcome != platform::BoundedRead::Outcome::Read) {
        ++out.missing_images;
        continue;
      }
      const std::string& bytes = read->bytes;
      const auto type = picture_type(bytes);
      // Type and size come from the bytes, not from the file's name. An unknown type leaves no
      // size and so counts as missing below.
      const auto size = type ? declared_size(bytes, *type) : std::nullopt;
      if (!size || !within_pixel_limits(*size)) {
        ++out.missing_images;
        continue;
      }
      const std::string hash = hash::sha256_hex(bytes);
      const std::string name = std::string(kImagesPrefix) + hash + "." + extension_of(*type);
      // Stands before the limit check, so a repeat on a map that is already full isn't counted as
      // missing.
      if (std::find(images.begin(), images.end(), name) != images.end()) continue;
      if (images.size() >= limits.max_images_per_map) {
        ++out.missing_images;
        continue;
      }
      images.push_back(name);
      if (listed.insert(name).second) out.pictures.push_back({name, row.path, bytes.size(), hash});
    }
  }
}

// Bytes an entry costs in the file besides its data: the local and the
// central header with the name, and room for what the writer may add.
uint64_t entry_overhead(std::string_view name) { return 30 + 46 + 2 * name.size() + 64; }

// Takes the pictures in order of first use while the file stays within the
// reader's bounds, reserving the manifest's size as it stands with every
// picture; the rest leave the maps and count as missing.
void fit_pictures(BuiltCollection& out) {
  // Measured with every picture still listed. Dropping some later only shortens the text, so the
  // reserve stays large enough.
  const uint64_t manifest = manifest_text(out.manifest).size();
  // Besides the fixed part and the entry's overhead, a manifest of 50,000 bytes reserves 50,000 +
  // 50 + 64 bytes.
  uint64_t file = 22 + entry_overhead(kManifestName) + manifest + manifest / 1000 + 64;
  // `total` adds up the data alone, `file` also the overhead; the manifest is the first entry of
  // both.
  uint64_t total = manifest, entries = 1;
  std::size_t kept = 0;
  // Stops at the first picture that doesn't fit, without trying smaller ones behind it, so what is
  // kept is always a prefix of the list.
  for (; kept < out.pictures.size(); ++kept) {
    const PictureEntry& p = out.pictures[kept];
    // With a name of 75 bytes the overhead is 30 + 46 + 150 + 64 = 290 bytes on top of the
    // picture.
    const uint64_t cost = p.size + entry_overhead(p.name);
    if (entries + 1 > limits.max_entries || file + cost > limits.max_file_bytes ||
        total + p.size > limits.max_total_bytes)
      break;
    file += cost;
    total += p.size;
    ++entries;
  }
  if (kept == out.pictures.size()) return;
  std::unordered_set<std::string> dropped;
  for (std::size_t i = kept; i < out.pictures.size(); ++i) dropped.insert(out.pictures[i].name);
  out.pictures.resize(kept);
  for (auto& map : out.manifest.maps)
    std::erase_if(map.images, [&](const std::string& name) {
      const bool gone = dropped.contains(name);
      // Counts per map, not per file: one dropped picture used by three maps adds three.
      out.missing_images += gone ? 1 : 0;
      return gone;
    });
}

}  // namespace

// Also the answer to too many categories or an oversized manifest. The numbers are written out in
// the text, so a change of the map or playlist limit has to be made here as well.
Error selection_too_large() {
  return Error::user(
      "Diese Auswahl ist zu groß für eine Sammlung (höchstens 2000 Maps und 200 Playlists). Wähle weniger Playlists.",
      "This selection is too large for a collection (at most 2000 maps and 200 playlists). Choose fewer playlists.");
}

Error picture_changed(std::string_view path) {
  return Error::user(fmt::format("Das Bild „{}“ hat sich während des Exports geändert. Bitte noch einmal exportieren.", path),
                     fmt::format("The picture “{}” changed during the export. Please export again.", path));
}

std::string map_display_name(const db::MapRecord& m) {
  if (m.display_name) {
    std::string_view name = text::trim(*m.display_name);
    if (!name.empty()) return std::string(name);
  }
  std::string_view file = m.pubg_filename;
  // The length check keeps the subtraction from wrapping on short names. "Arena.PUGC" becomes
  // "Arena".
  if (file.size() >= 5 && eq_ascii_ci(file.substr(file.size() - 5), ".pugc")) file.remove_suffix(5);
  return std::string(file);
}

std::string register_category(std::string_view name, const std::vector<db::Category>& library,
                              std::vector<std::string>& used) {
  // With "Arena" in the library, "arena" and "ARENA" both return "Arena" and add it to `used`
  // once. The first match in the library wins.
  std::string result(name);
  for (const auto& c : library)
    if (eq_ascii_ci(c.name, name)) {
      result = c.name;
      break;
    }
  if (std::none_of(used.begin(), used.end(), [&](const std::string& u) { return eq_ascii_ci(u, result); }))
    used.push_back(result);
  return result;
}

std::optional<std::string> trimmed_optional(const std::optional<std::string_view>& v) {
  if (!v) return std::nullopt;
  std::string_view t = text::trim(*v);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

Result<BuiltCollection> build_manifest(db::Db& db, const Selection& selection, const ExportHeader& header) {
  // The library's lock is released when this returns, so the slow reading of picture files further
  // down doesn't hold it.
  VT_TRY_ASSIGN(LibraryState s, read_library(db, selection));
  BuiltCollection out;
  // Refers into `out`, so what the builder and the picture steps change there is visible through
  // `m`.
  Manifest& m = out.manifest;
  m.id = header.id;
  m.title = std::string(text::trim(header.title));
  m.sender = trimmed(header.sender);
  m.created_at = header.created_at;
  m.app_version = header.app_version;
  m.scope = selection.kind == Selection::Kind::Library ? CollectionScope::Library : CollectionScope::Playlists;
  Builder builder(s, out);
  builder.maps();
  builder.playlists();
  builder.categories();
  // Can't be checked earlier, as the number of categories is known only once maps and playlists
  // have registered theirs.
  if (m.categories.size() > limits.max_categories) return selection_too_large();
  add_pictures(s, out);
  fit_pictures(out);
  // Written anew after `fit_pictures`, which may have taken images off the maps; the text it
  // measured would still name them.
  out.manifest_text = manifest_text(m);
  if (out.manifest_text.size() > limits.max_manifest_bytes) return selection_too_large();
  return out;
}

}  // namespace vantrel::collection
