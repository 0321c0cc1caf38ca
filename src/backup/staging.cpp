/*
 * Resolves symbolic links before naming the restore folder, so a link and its target lead to the
 * same S.
 */
#include "backup/staging.hpp"

#include <system_error>

#include "core/folders.hpp"

namespace vantrel::backup {

namespace fs = std::filesystem;

fs::path real_data_dir(const fs::path& data_dir) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(data_dir, ec);
  return ec ? data_dir : real;
}

fs::path staging_dir(const fs::path& data_dir) { return folders::restoring_dir(real_data_dir(data_dir)); }

}  // namespace vantrel::backup
