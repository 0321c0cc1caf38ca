#pragma once
// The fix and variant picks of the groups step: the other map becomes a fix
// or variant of the kept map and is renamed to match, with journal entries
// of both maps so that the undo takes the link back. A failed link or
// rename leaves neither the link nor the entries; the original's archiving
// after the link is reported, not repaired.
#include <cstdint>
#include <filesystem>

#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::cleanup {

// `fix` sets the link's fix flag; `archive_original` moves `keep_id` into
// the archive afterwards (its failure is "Linked, but the original could
// not be archived: {}", the link staying).
Status link_variant(db::Db& db, const std::filesystem::path& ugc, int64_t keep_id, int64_t other_id, bool fix,
                    bool archive_original);

}  // namespace vantrel::cleanup
