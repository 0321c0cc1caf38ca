#pragma once
// A library on temporary folders: a fresh catalog and a UGC folder, with
// helpers to put map files in place and to read the rows back.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/db.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

class LibraryFixture {
 public:
  LibraryFixture();
  ~LibraryFixture();

  db::Db& db() { return *db_; }
  std::shared_ptr<db::Db> shared_db() { return db_; }
  const std::filesystem::path& ugc() const { return ugc_; }
  const std::filesystem::path& root() const { return tmp_.path(); }
  std::filesystem::path standby() const { return ugc_ / "_Standby"; }
  std::filesystem::path archive() const { return ugc_ / "_Archive"; }

  // Writes a map file (bytes default to something unique per name).
  std::filesystem::path put(const std::string& relative, std::optional<std::string> bytes = std::nullopt);
  // Sorted names of the map files directly in a folder.
  std::vector<std::string> names_in(const std::filesystem::path& folder) const;

  // Catalog helpers (each locks).
  int64_t add_map(const std::string& filename, const std::string& status = "installed", bool standby = false,
                  std::optional<std::string> prefix = std::nullopt);
  void exec(const std::string& sql);
  std::optional<int64_t> int_of(const std::string& sql);
  std::optional<std::string> text_of(const std::string& sql);
  int64_t favorites_id();
  int64_t add_playlist(const std::string& name, const std::vector<int64_t>& members);
  std::string filename_of(int64_t map_id);

 private:
  TempDir tmp_;
  std::filesystem::path ugc_;
  std::shared_ptr<db::Db> db_;
};

}  // namespace vantrel::test
