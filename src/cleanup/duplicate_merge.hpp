#pragma once
// The duplicate picks of the groups step: two entries of the very same file.
// The kept map takes over what only the other one has (pictures, fill
// values, tags, playlist places, variants, collection links) in one
// transaction that also writes the journal's record of it; then the other
// map goes to the trash. When the trash move fails, the merge is reverted
// together with the journal that no longer records it.
#include <cstdint>
#include <filesystem>

#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::cleanup {

Status merge_duplicates(db::Db& db, const std::filesystem::path& ugc, int64_t keep_id, int64_t other_id);

}  // namespace vantrel::cleanup
