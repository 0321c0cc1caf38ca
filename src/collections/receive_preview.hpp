#pragma once
// What receiving a collection file would do, before it is received: the
// file's header, whether it was received before, and how many of its maps
// the user has, may have (by original file name) or lacks, and how many of
// those the user has carry other data than the sender's. The maps are
// classified by the receive's own rule, read only, so the dialog announces
// exactly what the receive will then report. Writes nothing.
#include <cstdint>
#include <filesystem>

#include "collections/collection_read.hpp"
#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::collection_store {

struct ReceivePreview {
  collection_read::CollectionContent content;
  bool known = false;
  uint64_t have = 0, possible = 0, missing = 0, differing = 0;
};

Result<ReceivePreview> preview_receive(db::Db& db, const std::filesystem::path& path);

}  // namespace vantrel::collection_store
