#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "db/playlists.hpp"

namespace vantrel::test {
namespace fs = std::filesystem;

LibraryFixture::LibraryFixture() {
  ugc_ = tmp_.path() / "UGC";
  fs::create_directories(ugc_);
  auto opened = db::Db::open(tmp_.path() / "data" / "catalog.db");
  if (!opened) {
    fs::create_directories(tmp_.path() / "data");
    opened = db::Db::open(tmp_.path() / "data" / "catalog.db");
  }
  if (!opened) {
    ADD_FAILURE() << "catalog did not open: " << opened.error().display();
    return;
  }
  db_ = std::shared_ptr<db::Db>(std::move(opened).value().release());
}

LibraryFixture::~LibraryFixture() = default;

fs::path LibraryFixture::put(const std::string& relative, std::optional<std::string> bytes) {
  fs::path p = ugc_ / relative;
  write_file(p, bytes.value_or("PUGC:" + relative));
  return p;
}

std::vector<std::string> LibraryFixture::names_in(const fs::path& folder) const {
  return test::file_names_in(folder);
}

int64_t LibraryFixture::add_map(const std::string& filename, const std::string& status, bool standby,
                                std::optional<std::string> prefix) {
  auto g = db_->lock();
  EXPECT_TRUE(g.ok());
  auto r = g->conn().run(
      "INSERT INTO maps (filename, display_name, status, standby, pubg_prefix) VALUES (?1, ?1, ?2, ?3, ?4)", filename,
      status, standby, prefix);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().display());
  return g->conn().last_insert_rowid();
}

void LibraryFixture::exec(const std::string& sql) {
  auto g = db_->lock();
  auto r = g->conn().exec(sql);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().display());
}

std::optional<int64_t> LibraryFixture::int_of(const std::string& sql) {
  auto g = db_->lock();
  auto r = g->conn().query_opt_int(sql);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().display());
  return r.ok() ? *r : std::nullopt;
}

std::optional<std::string> LibraryFixture::text_of(const std::string& sql) {
  auto g = db_->lock();
  auto r = g->conn().query_opt_text(sql);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().display());
  return r.ok() ? *r : std::nullopt;
}

int64_t LibraryFixture::favorites_id() { return int_of("SELECT id FROM playlists WHERE is_favorites = 1").value_or(0); }

int64_t LibraryFixture::add_playlist(const std::string& name, const std::vector<int64_t>& members) {
  auto g = db_->lock();
  auto id = db::create_playlist(g->conn(), name);
  EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error().display());
  auto added = db::add_to_playlist(g->conn(), *id, members);
  EXPECT_TRUE(added.ok()) << (added.ok() ? "" : added.error().display());
  return *id;
}

std::string LibraryFixture::filename_of(int64_t map_id) {
  return text_of("SELECT filename FROM maps WHERE id = " + std::to_string(map_id)).value_or("");
}

}  // namespace vantrel::test
