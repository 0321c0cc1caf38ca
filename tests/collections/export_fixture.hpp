/*
 * Sets up a catalog database in a temporary folder for one test, and gives that test the steps to
 * fill it, export from it and read the archive back. Rows and settings go through `with`, which
 * holds the catalog's lock for one callback. A map has to be added before its playlist or picture,
 * since both need its id. `export_to` then writes the selected part to a file, and `read_back`
 * hands that file to the reader.
 */
#pragma once
// A fresh catalog for the export's tests, with maps, playlists and pictures
// written by plain SQL and the catalog's own operations.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/collection.hpp"
#include "collections/collection_read.hpp"
#include "core/language.hpp"
#include "db/db.hpp"
#include "db/playlists.hpp"
#include "db/screenshots.hpp"
#include "db/settings.hpp"
#include "support/catalog_test.hpp"
#include "support/raw_zip.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

// Tests fill this with designated initializers, which C++ accepts only in declaration order, so
// moving a field breaks their calls.
struct MapRow {
  std::string file;
  // Only `status` starts with a value: `insert_map` dereferences it, so it must not be set to
  // nullopt, while the other optionals may stay empty.
  std::optional<std::string> display, creator, version, source, notes, hash, status = "installed";
  std::optional<std::string> variant_label, category, original;
  std::optional<int64_t> variant_of, rating, size;
  std::string tags = "[]";
};

// The map's row as given; its id.
inline int64_t insert_map(db::Conn& c, const MapRow& m) {
  // `category` goes into `game_mode`, and only a given category also gets the source "manual".
  ok(c.run("INSERT INTO maps (filename, display_name, creator, version, status, notes, rating, tags, file_hash, "
           "file_size, source_url, variant_label, variant_of, game_mode, category_source, original_filename) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
           m.file, m.display, m.creator, m.version, *m.status, m.notes, m.rating, m.tags, m.hash, m.size, m.source,
           m.variant_label, m.variant_of, m.category,
           m.category ? std::optional<std::string>("manual") : std::nullopt, m.original));
  return c.last_insert_rowid();
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_lang(Lang::De);
    db = ok(db::Db::open(dir / "catalog.db"));
  }
  // A test may have switched to English, so German is put back for whatever runs next.
  void TearDown() override { set_lang(Lang::De); }

  template <class F>
  auto with(F&& f) {
    auto g = ok(db->lock());
    return f(g.conn());
  }
  int64_t add(const MapRow& m) {
    return with([&](db::Conn& c) { return insert_map(c, m); });
  }
  int64_t playlist(const std::string& name, const std::vector<int64_t>& maps) {
    return with([&](db::Conn& c) {
      int64_t id = ok(db::create_playlist(c, name));
      ok(db::add_to_playlist(c, id, maps));
      return id;
    });
  }
  // A picture file of `bytes` at `name` under the test's folder, attached.
  std::filesystem::path picture(int64_t map, const std::string& name, const std::string& bytes,
                                db::ScreenshotOrigin origin = db::ScreenshotOrigin::Own) {
    auto p = dir / "pictures" / name;
    write_file(p, bytes);
    with([&](db::Conn& c) { return ok(db::insert_screenshot(c, map, p.string(), origin)); });
    return p;
  }
  std::optional<std::string> setting(const std::string& key) {
    return with([&](db::Conn& c) { return ok(db::get_setting(c, key)); });
  }

  collection::Selection library() { return {collection::Selection::Kind::Library, {}}; }
  collection::Selection playlists(std::vector<int64_t> ids) {
    return {collection::Selection::Kind::Playlists, std::move(ids)};
  }
  Result<collection::BuiltCollection> export_to(const collection::Selection& s, const std::filesystem::path& dest,
                                                std::optional<std::string> sender = std::nullopt) {
    return collection::export_collection(*db, s, "Title", sender, dest);
  }
  // A refused file throws and so fails the test; warnings do not, and are left for the caller to
  // check.
  collection_read::CollectionContent read_back(const std::filesystem::path& file) {
    auto r = collection_read::read_collection(file);
    if (!r) throw std::runtime_error(r.error().debug());
    return std::move(r).value();
  }

  // Members are destroyed in reverse order, so the fixture lets go of `db` before the folder that
  // holds its file is removed.
  TempDir dir;
  std::shared_ptr<db::Db> db;
};

}  // namespace vantrel::test
