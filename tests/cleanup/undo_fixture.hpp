#pragma once
// A library behind the bridge on which a test plays a tidy-up pass the way
// the apply commands record it (entries first, then the change, then
// `after`), and reads back what the undo left: rows and files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cleanup/journal.hpp"
#include "cleanup/pass.hpp"
#include "core/language.hpp"
#include "db/map_writes.hpp"
#include "library/hash.hpp"
#include "maps/rename.hpp"
#include "support/catalog_fixtures.hpp"
#include "support/catalog_test.hpp"
#include "support/temp_dir.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel::cleanup {

class UndoTest : public test::UgcBridgeTest {
 protected:
  db::Db& db() { return *b.bridge().app()->db; }
  std::string n(int64_t v) { return std::to_string(v); }

  // Map files with distinct bytes, scanned; their ids by file name.
  std::vector<int64_t> maps(const std::vector<std::string>& names) {
    for (const auto& name : names) test::write_file(ugc / name, "bytes of " + name);
    ok("rescan_library");
    std::vector<int64_t> ids;
    for (const auto& name : names) ids.push_back(id_of(name));
    return ids;
  }
  int64_t id_of(const std::string& filename) { return q("SELECT id FROM maps WHERE filename = '" + filename + "'"); }
  std::string text(const std::string& query) { return test::sql_text(b.catalog(), query).value_or("∅"); }
  std::string filename(int64_t id) { return text("SELECT filename FROM maps WHERE id = " + n(id)); }

  // One step of a pass: its entries, then `change` on each map, then `after`.
  void step(bool new_pass, const std::vector<int64_t>& ids, const std::function<void(int64_t)>& change) {
    auto start = test::ok(db().with([&](db::Conn& c) { return begin_pass(c, new_pass); }));
    test::ok(db().with([&](db::Conn& c) { return record_entries(c, ids); }));
    test::ok(db().with([&](db::Conn& c) { return end_pass(c, start); }));
    for (int64_t id : ids) change(id);
    test::ok(db().with([&](db::Conn& c) { return record_after_states(c, ids); }));
  }
  // The names step's change: new names and the file name that follows them.
  void rename_to(int64_t id, const std::string& display, const std::string& file) {
    test::ok(db().with([&](db::Conn& c) {
      return db::set_name_fields(c, id, display, std::string("2.0"), std::string("Bob"));
    }));
    test::ok(rename::rename_map_file(db(), ugc, id, filename(id), file, db::RenameSource::SmartRename));
  }

  nlohmann::json undo() { return ok("undo_cleanup"); }
  Journal journal() { return test::ok(db().with([](db::Conn& c) { return load_journal(c); })); }
  void store(const Journal& j) { test::ok(db().with([&](db::Conn& c) { return save_journal(c, j); })); }

  // What an undo must give back: the map rows (but their change stamps), the
  // versions, playlist places and favourites, and every file below the UGC
  // folder by its content.
  std::vector<std::string> library_state() {
    std::vector<std::string> out;
    const char* queries[] = {
        "SELECT id, filename, display_name, game_mode, creator, version, status, category_source, variant_label, "
        "variant_fix, variant_of, variant_base_version_id, variant_hint_dismissed, category_hint, tags, notes, "
        "standby FROM maps ORDER BY id",
        "SELECT id, map_id, file_hash, stored_filename, is_current FROM map_versions ORDER BY id",
        "SELECT playlist_id, map_id FROM playlist_maps ORDER BY playlist_id, map_id",
        "SELECT id, name, active FROM playlists ORDER BY id",
    };
    for (const char* query : queries)
      for (auto& r : test::sql_rows(b.catalog(), query)) out.push_back(r);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(ugc))
      if (e.is_regular_file())
        files.push_back(std::filesystem::relative(e.path(), ugc).string() + " " +
                        hash::sha256_hex(test::read_file(e.path())));
    std::sort(files.begin(), files.end());
    out.insert(out.end(), files.begin(), files.end());
    return out;
  }
};

}  // namespace vantrel::cleanup
