#pragma once
// A library on temporary folders whose maps come in through the scan (so
// they carry hashes and a current version row), with helpers for kept
// versions and for reading rows back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "db/db.hpp"
#include "library/hash.hpp"
#include "library/scan.hpp"
#include "support/library_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

class MapFilesTest : public ::testing::Test {
 protected:
  // Scans the UGC folder; the id of the map with that file name.
  int64_t scanned(const std::string& filename) { return scanned_after(lib.put(filename), filename); }
  int64_t scanned(const std::string& filename, const std::string& bytes) {
    return scanned_after(lib.put(filename, bytes), filename);
  }
  int64_t scanned_after(const std::filesystem::path&, const std::string& filename) {
    scan();
    return id_of(filename);
  }
  void scan() {
    auto r = scanner::scan_ugc_folder(lib.db(), lib.ugc());
    ASSERT_TRUE(r.ok()) << r.error().display();
  }
  int64_t id_of(const std::string& filename) {
    return lib.int_of("SELECT id FROM maps WHERE filename = '" + filename + "'").value_or(0);
  }
  // An older version of the map kept in _Archive under `stored`; its id.
  int64_t keep_version(int64_t map_id, const std::string& stored, const std::string& bytes,
                       const std::string& label = "1.0", const std::string& source = "filename") {
    write_file(lib.archive() / stored, bytes);
    std::string hash = hash::sha256_hex(bytes);
    auto g = lib.db().lock();
    EXPECT_TRUE(g.ok());
    auto r = g->conn().run(
        "INSERT INTO map_versions (map_id, file_hash, file_size, version_label, label_source, stored_filename, "
        "is_current, added_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, '2020-01-01 00:00:00')",
        map_id, hash, static_cast<int64_t>(bytes.size()), label, source, stored);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().display());
    return g->conn().last_insert_rowid();
  }
  std::string cell(const std::string& sql) { return lib.text_of(sql).value_or("∅"); }
  std::string names(const std::filesystem::path& folder) {
    std::string out;
    for (const auto& n : lib.names_in(folder)) out += (out.empty() ? "" : "|") + n;
    return out;
  }

  LibraryFixture lib;
};

}  // namespace vantrel::test
