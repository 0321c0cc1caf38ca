// Receiving a collection: read and check the file, unpack its pictures into
// "<id>.new", then one transaction for the rows, inside which the pictures
// are moved into "<id>" before the commit, then the spare files go.
//
// Why the pictures move before the commit: a picture file is named by its
// content, so adding files to "<id>" never changes a file the catalog names.
// Before the commit the old rows name old files, which stay; after it the new
// rows name files that are already there. A crash anywhere leaves at most
// spare files (and "<id>.new"), which the next receive removes.
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "collections/collection_read.hpp"
#include "collections/collection_store.hpp"
#include "core/io.hpp"
#include "core/logging.hpp"
#include "db/categories.hpp"
#include "db/category_table.hpp"
#include "db/collection_links.hpp"
#include "platform/output_file.hpp"
#include "platform/text.hpp"

namespace vantrel::collection_store {
namespace {

namespace fs = std::filesystem;
namespace archive = collection::zip;
using collection_read::CollectionContent;

constexpr std::string_view kTarget = "quorvik_lib::collection_store";

struct OwnedFd {
  int fd;
  ~OwnedFd() { ::close(fd); }
};

void remove_tree(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);  // links are removed, never followed
}

// The pictures of the read, unpacked: the file name of each entry name.
struct Unpacked {
  std::unordered_map<std::string, std::string> file_of;  // "images/<hash>.<ext>" → "<hash>.<ext>"
  std::vector<std::string> files;                        // in unpacking order
};

Status write_picture(const fs::path& path, const std::string& bytes) {
  auto out = platform::OutputFile::create(path);
  if (!out) return io::from_platform(std::move(out).error());
  VT_TRY(io::from_platform(out->write_at(0, bytes.data(), bytes.size())));
  return io::from_platform(out->close());
}

// Unpacks every picture of the read from the same descriptor, each checked
// again; the folder is made durable as a whole once all are written.
Result<Unpacked> unpack_pictures(int fd, const std::vector<std::string>& images, const fs::path& folder) {
  Unpacked out;
  if (images.empty()) return out;
  VT_TRY_ASSIGN(collection_read::OpenedArchive opened, collection_read::reopen_archive(fd));
  std::unordered_map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < opened.dir.entries.size(); ++i) index.emplace(opened.dir.entries[i].name, i);
  VT_TRY(io::create_folders(folder));
  std::string bytes;
  for (const auto& name : images) {
    const auto c = collection_read::classify_entry(name);
    if (c.kind != collection_read::EntryClass::Picture) return collection_read::collection_foreign_files();
    auto at = index.find(name);
    if (at == index.end()) return collection_read::not_a_collection();
    if (opened.dir.entries[at->second].is_link()) return collection_read::collection_foreign_files();
    zip_file_t* entry = zip_fopen_index(opened.archive.get(), at->second, 0);
    if (entry == nullptr) return collection_read::not_a_collection();
    Status read = collection_read::read_entry_limited(entry, collection::kLimits.max_image_bytes, bytes);
    zip_fclose(entry);
    VT_TRY(read);
    VT_TRY_ASSIGN(bool matches, collection_read::picture_matches(bytes, c.hash, c.extension));
    if (!matches) return collection_read::collection_foreign_files();
    std::string file = c.hash + "." + c.extension;
    VT_TRY_ASSIGN(fs::path path, io::child_path(folder, file));
    VT_TRY(write_picture(path, bytes));
    out.file_of.emplace(name, file);
    out.files.push_back(std::move(file));
  }
  VT_TRY(io::from_platform(platform::sync_filesystem(folder)));
  return out;
}

// The files this receive added to the picture folder, so that a failure
// before the commit can take them out again.
struct Placed {
  fs::path folder;
  bool created = false;
  std::vector<fs::path> added;

  void undo() {
    for (const auto& p : added) (void)io::remove_file(p);
    added.clear();
    if (created) {
      std::error_code ec;
      fs::remove(folder, ec);  // only when empty
    }
  }
};

// Moves every unpacked file into the picture folder without replacing: a
// file of that name holds the same content already, and ours is dropped.
Status place_pictures(const fs::path& from, const Unpacked& unpacked, Placed& placed) {
  placed.created = !platform::exists_nofollow(placed.folder);
  VT_TRY(io::create_folders(placed.folder));
  for (const auto& file : unpacked.files) {
    VT_TRY_ASSIGN(fs::path source, io::child_path(from, file));
    VT_TRY_ASSIGN(fs::path target, io::child_path(placed.folder, file));
    auto moved = platform::rename_noreplace(source, target);
    if (moved) {
      placed.added.push_back(std::move(target));
      continue;
    }
    if (moved.error().code != EEXIST) return io::from_platform(std::move(moved).error());
    (void)io::remove_file(source);
  }
  VT_TRY(io::fsync_dir(placed.folder));
  if (placed.created) VT_TRY(io::fsync_dir(placed.folder.parent_path()));
  return {};
}

// After the commit: the files no picture row of the collection names.
void remove_spare_pictures(const std::string& id, const fs::path& folder, const Unpacked& unpacked) {
  auto names = io::list_names(folder);
  if (!names) {
    log::warn(kTarget, "Sammlung {}: alter Bildordner bleibt ({})", id, names.error().display());
    return;
  }
  const std::unordered_set<std::string> kept(unpacked.files.begin(), unpacked.files.end());
  for (const auto& name : *names) {
    if (kept.contains(name)) continue;
    auto path = io::child_path(folder, name);
    if (!path) continue;
    if (auto r = io::remove_file(*path); !r)
      log::warn(kTarget, "Sammlung {}: alter Bildordner bleibt ({})", id, r.error().display());
  }
}

// Categories the library lacks, created once each; a name the category rule
// refuses is skipped with a log line. One look-up of the library's names.
Result<std::vector<std::string>> create_categories(db::Conn& c, const Manifest& m) {
  std::unordered_set<std::string> known;
  {
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT name FROM categories"));
    VT_TRY(st.each([&](db::Stmt& s) { known.insert(text::to_lower(s.col_text(0))); }));
  }
  std::vector<std::string> created;
  for (const auto& cat : m.categories) {
    const std::string_view trimmed = text::trim(cat.name);
    if (trimmed.empty()) continue;
    std::string key = text::to_lower(trimmed);
    if (known.contains(key)) continue;
    auto id = db::insert_category(c, cat.name, {});
    if (!id) {
      if (id.error().kind() != ErrorKind::User) return std::move(id).error();
      log::warn(kTarget, "Kategorie „{}“ aus der Sammlung übersprungen: {}", cat.name, id.error().text());
      continue;
    }
    if (cat.color && cat.icon) (void)db::update_style(c, *id, *cat.color, *cat.icon);
    known.insert(std::move(key));
    created.push_back(cat.name);
  }
  return created;
}

Status insert_item(db::Conn& c, int64_t collection_id, int64_t position, const ManifestMap& map,
                   const ItemMatch& match) {
  const std::optional<collection::ManifestVariant>& v = map.variant;
  return c.run(
      "INSERT INTO collection_items (collection_id, item_key, position, name, creator, version, category_name, tags, "
      "rating, notes, source_url, original_filename, file_size, variant_label, variant_fix, variant_of_key, "
      "variant_of_name, map_id, match_kind, suggested_map_id, adopted, declined_map_id) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22)",
      collection_id, map.key, position, map.name, map.creator, map.version, map.category,
      nlohmann::json(map.tags).dump(), map.rating, map.notes, map.source_url, map.original_filename, map.file_size,
      v ? v->label : std::nullopt, v ? v->fix : false, v ? v->of : std::nullopt, v ? v->of_name : std::nullopt,
      match.map_id, match.match_kind, match.suggested_map_id, match.adopted, match.declined_map_id);
}

struct Rows {
  const Manifest& m;
  const Unpacked& unpacked;
  const fs::path& folder;
  ReceiveSummary summary;
};

// The collection row: updated in place (its items and sender playlists
// deleted, the answers about them read first) or inserted.
Result<EarlierAnswers> collection_row(db::Conn& c, Rows& r) {
  const Manifest& m = r.m;
  const char* scope = collection::scope_text(m.scope);
  VT_TRY_ASSIGN(std::optional<int64_t> existing, c.query_opt_int("SELECT id FROM collections WHERE uuid = ?1", m.id));
  if (!existing) {
    VT_TRY(c.run("INSERT INTO collections (uuid, title, sender, created_at, app_version, scope) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                 m.id, m.title, m.sender, m.created_at, m.app_version, scope));
    r.summary.collection_id = c.last_insert_rowid();
    return EarlierAnswers{};
  }
  r.summary.collection_id = *existing;
  r.summary.updated = true;
  VT_TRY_ASSIGN(EarlierAnswers earlier, earlier_answers(c, existing));
  VT_TRY(c.run("UPDATE collections SET title = ?1, sender = ?2, created_at = ?3, app_version = ?4, scope = ?5, "
               "imported_at = datetime('now') WHERE id = ?6",
               m.title, m.sender, m.created_at, m.app_version, scope, *existing));
  VT_TRY(c.run("DELETE FROM collection_items WHERE collection_id = ?1", *existing));
  VT_TRY(c.run("DELETE FROM collection_playlists WHERE collection_id = ?1", *existing));
  return earlier;
}

// The items with their hashes and pictures, then the sender's playlists.
Status item_rows(db::Conn& c, Rows& r, const EarlierAnswers& earlier) {
  const int64_t id = r.summary.collection_id;
  VT_TRY_ASSIGN(MapNameIndex names, MapNameIndex::build(c));
  std::unordered_map<std::string_view, int64_t> item_of;
  int64_t position = 0;
  for (const auto& map : r.m.maps) {
    VT_TRY_ASSIGN(ItemMatch match, match_item(c, earlier, names, map));
    switch (match.count) {
      case ItemMatch::Count::Have: ++r.summary.have; break;
      case ItemMatch::Count::Possible: ++r.summary.possible; break;
      case ItemMatch::Count::Missing: ++r.summary.missing; break;
    }
    VT_TRY(insert_item(c, id, position++, map, match));
    const int64_t item = c.last_insert_rowid();
    item_of.emplace(map.key, item);
    for (const auto& v : map.versions)
      VT_TRY(c.run("INSERT OR IGNORE INTO collection_item_hashes (item_id, file_hash, label, is_current) "
                   "VALUES (?1, ?2, ?3, ?4)",
                   item, v.sha256, v.label, v.current));
    int64_t picture = 0;
    for (const auto& image : map.images) {
      auto file = r.unpacked.file_of.find(image);
      if (file == r.unpacked.file_of.end()) continue;
      VT_TRY_ASSIGN(fs::path path, io::child_path(r.folder, file->second));
      VT_TRY(c.run("INSERT INTO collection_item_images (item_id, path, position) VALUES (?1, ?2, ?3)", item,
                   db::text_of(path), picture++));
    }
  }
  r.summary.maps = r.m.maps.size();

  int64_t list_position = 0;
  for (const auto& p : r.m.playlists) {
    VT_TRY(c.run("INSERT INTO collection_playlists (collection_id, name, position, favorites, theme_category) "
                 "VALUES (?1, ?2, ?3, ?4, ?5)",
                 id, p.name, list_position++, p.favorites, p.theme_category));
    const int64_t list = c.last_insert_rowid();
    for (std::size_t k = 0; k < p.maps.size(); ++k) {
      auto item = item_of.find(p.maps[k]);
      if (item == item_of.end()) continue;
      VT_TRY(c.run("INSERT OR IGNORE INTO collection_playlist_items (playlist_id, item_id, position) "
                   "VALUES (?1, ?2, ?3)",
                   list, item->second, static_cast<int64_t>(k)));
    }
  }
  return {};
}

// Phase 3: every row in one transaction; the pictures are put in place
// last, before the commit, and taken out again when the commit fails.
Result<ReceiveSummary> store(db::Db& db, const Manifest& m, const Unpacked& unpacked, const fs::path& unpack_dir,
                             const fs::path& folder, bool own_playlists) {
  VT_TRY_ASSIGN(db::Guard g, db.lock());
  db::Conn& c = g.conn();
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  Rows r{m, unpacked, folder, {}};
  VT_TRY_ASSIGN(EarlierAnswers earlier, collection_row(c, r));
  VT_TRY_ASSIGN(r.summary.new_categories, create_categories(c, m));
  VT_TRY(item_rows(c, r, earlier));
  VT_TRY(sync_collection_playlists(c, r.summary.collection_id, m));
  VT_TRY(db::refill_collection_playlists(c));
  if (own_playlists)
    VT_TRY(c.run("UPDATE playlists SET collection_id = NULL, collection_playlist = NULL WHERE collection_id = ?1",
                 r.summary.collection_id));

  Placed placed{folder, false, {}};
  if (Status s = place_pictures(unpack_dir, unpacked, placed); !s) {
    placed.undo();
    return std::move(s).error();
  }
  if (Status s = tx.commit(); !s) {
    placed.undo();
    return std::move(s).error();
  }
  return std::move(r.summary);
}

}  // namespace

Result<ReceiveSummary> receive(db::Db& db, const fs::path& path, const fs::path& collections, bool own_playlists) {
  // Phase 1: the file read and checked, from one descriptor that the
  // pictures are unpacked from too.
  if (path.native().find('\0') != std::string::npos) return collection_read::not_a_collection();
  VT_TRY_ASSIGN(int fd, collection_read::open_collection_file(path));
  OwnedFd owned{fd};
  VT_TRY_ASSIGN(CollectionContent content, collection_read::read_collection(fd));
  const Manifest& m = content.manifest;
  // Each category the library lacks becomes one: never more than a
  // collection may name.
  if (m.categories.size() > collection::kLimits.max_categories) return collection_read::collection_too_large();
  // The reader accepts only ids of letters, digits and "-": a plain name.
  VT_TRY_ASSIGN(fs::path folder, io::child_path(collections, m.id));
  VT_TRY_ASSIGN(fs::path unpack_dir, io::child_path(collections, m.id + ".new"));
  remove_tree(unpack_dir);

  // Phase 2: the pictures into "<id>.new".
  auto unpacked = unpack_pictures(fd, content.images, unpack_dir);
  if (!unpacked) {
    remove_tree(unpack_dir);
    return std::move(unpacked).error();
  }

  // Phase 3: the rows, the pictures moved in, the commit.
  auto summary = store(db, m, *unpacked, unpack_dir, folder, own_playlists);
  if (!summary) {
    remove_tree(unpack_dir);
    return summary;
  }

  // Phase 4: what no row names any more.
  remove_spare_pictures(m.id, folder, *unpacked);
  remove_tree(unpack_dir);
  return summary;
}

}  // namespace vantrel::collection_store
