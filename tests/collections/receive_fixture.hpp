#pragma once
// Two libraries for the receive's tests: the sender's (the export fixture's
// catalog, whose collections are written with the real export) and the
// receiver's own, with its collections folder, and views of the receiver's
// rows and picture files to compare before and after.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/collection_store.hpp"
#include "collections/export_fixture.hpp"
#include "library/hash.hpp"

namespace vantrel::test {

// A file hash made from a word, as distinct as the word.
inline std::string hash_of(std::string_view word) { return hash::sha256_hex(word); }

class ReceiveTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    std::filesystem::create_directories(dir / "own");
    own = ok(db::Db::open(dir / "own" / "catalog.db"));
    collections = dir / "own" / "collections";
  }

  template <class F>
  auto mine(F&& f) {
    auto g = ok(own->lock());
    return f(g.conn());
  }
  int64_t own_map(const MapRow& m) {
    return mine([&](db::Conn& c) { return insert_map(c, m); });
  }
  // A version row of a map (of the receiver's library, or with `in` another's).
  void version(int64_t map, const std::string& hash, bool current, std::optional<std::string> original = std::nullopt,
               db::Db* in = nullptr) {
    auto g = ok((in ? in : own.get())->lock());
    ok(g.conn().run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, original_filename, "
                    "is_current) VALUES (?1, ?2, '', 'manual', ?3, ?4)",
                    map, hash, original, current));
  }
  void own_sql(const std::string& statement) {
    mine([&](db::Conn& c) { ok(c.exec(statement)); });
  }
  int64_t own_q(const std::string& query) {
    return mine([&](db::Conn& c) { return ok(c.query_int(query)); });
  }
  // Each row of the query as its columns joined by "|" (NULL as "-").
  std::vector<std::string> rows(const std::string& query) {
    return mine([&](db::Conn& c) {
      std::vector<std::string> out;
      auto st = ok(c.prepare(query));
      ok(st.each([&](db::Stmt& s) {
        std::string line;
        for (int i = 0; i < s.column_count(); ++i)
          line += (i ? "|" : "") + (s.is_null(i) ? std::string("-") : s.col_text(i));
        out.push_back(line);
      }));
      return out;
    });
  }

  // The sender's export of `selection` into a fresh file.
  std::filesystem::path exported(const collection::Selection& selection,
                                 std::optional<std::string> sender = std::string("Alice"),
                                 const std::string& title = "Title") {
    auto dest = dir / "out" / (std::to_string(++files_) + ".vantrel");
    std::filesystem::create_directories(dest.parent_path());
    ok(collection::export_collection(*db, selection, title, sender, dest));
    return dest;
  }
  collection_store::ReceiveSummary receive(const std::filesystem::path& file, bool own_playlists = false) {
    return ok(collection_store::receive(*own, file, collections, own_playlists));
  }
  // The collection's id as the sender stored it.
  std::string uuid() { return rows("SELECT uuid FROM collections ORDER BY id DESC LIMIT 1").at(0); }

  // Everything a receive may write in the catalog, as text.
  std::vector<std::string> catalog_state() {
    std::vector<std::string> out;
    for (const char* table : {"collections", "collection_items", "collection_item_hashes", "collection_item_images",
                              "collection_playlists", "collection_playlist_items", "playlists", "playlist_maps",
                              "categories"})
      for (auto& row : rows(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2")) out.push_back(table + (": " + row));
    return out;
  }
  // Every entry below the collections folder with its size, sorted.
  std::vector<std::string> picture_files() {
    std::vector<std::string> out;
    if (!std::filesystem::exists(collections)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(collections)) {
      std::string line = std::filesystem::relative(e.path(), collections).string();
      if (e.is_regular_file()) line += " " + std::to_string(e.file_size());
      out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  std::shared_ptr<db::Db> own;
  std::filesystem::path collections;

 private:
  int files_ = 0;
};

}  // namespace vantrel::test
