#pragma once
// The library scan: brings the `maps` rows in line with the .pugc files in the
// UGC folder, `_Standby` and `_Archive`. It never moves, renames or deletes a
// file; placement is the placement engine's business.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "db/scan_rows.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::scanner {

// Whether a listed name is a map file name: an extension (after the last
// ".", which is not the first character) equal to "pugc" in any ASCII case.
bool has_map_extension(std::string_view name);

// The number of map files in the UGC folder itself that were handled to the
// end. Run under the library lock.
Result<uint64_t> scan_ugc_folder(db::Db& db, const std::filesystem::path& ugc);

struct Renamed {
  int64_t id = 0;
  db::MapStatus status = db::MapStatus::Installed;
  std::string filename;                    // the row's file name before
  std::optional<std::string> pubg_prefix;  // the row's prefix before
};
// The row a file without a row of its own belongs to, by its hash: the row
// pointing at the same file, else the one row of that content whose file is
// gone; none when there is none or several are gone.
Result<std::optional<Renamed>> find_renamed_map(db::Db& db, const std::filesystem::path& ugc,
                                                const std::filesystem::path& file, const std::string& hash);

// The in-game prefix a file found under `found` carries, when it is the
// former base name (`old_filename` without `old_prefix`) with a numeric
// prefix ("03 ") in front; none otherwise.
std::optional<std::string> derive_prefix(std::string_view found, std::string_view old_filename,
                                         const std::optional<std::string>& old_prefix);

namespace testing {
// While one lives, the scan writes a file without a row the general way (the
// look-up, the upsert, the file facts, the version sync, the origin), as it
// does for a file whose name or content a row has: a test compares the two.
class GeneralWritesOnly {
 public:
  GeneralWritesOnly();
  ~GeneralWritesOnly();
  GeneralWritesOnly(const GeneralWritesOnly&) = delete;
  GeneralWritesOnly& operator=(const GeneralWritesOnly&) = delete;
};
}  // namespace testing

}  // namespace vantrel::scanner
