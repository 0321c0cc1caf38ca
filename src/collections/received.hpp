#pragma once
// Received collections: the list the sidebar and the inbox read, and the
// removal of one with everything bound to it.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "db/collection_links.hpp"

namespace vantrel::collection_store {

// Every received collection with its item counts, the latest receive first
// (equal times: the larger id first). Takes the connection lock.
Result<std::vector<db::CollectionSummary>> list_collections(db::Db& db);
Result<std::vector<db::CollectionSummary>> list_collections(db::Conn& c);

// The folder of the collections' pictures inside the data folder.
std::filesystem::path collections_folder(const std::filesystem::path& data_dir);

// Deletes the collection's row, and with it (foreign keys) its items, sender
// playlists and following playlists, then its picture folder. The caller
// holds the library lock and wraps this in the placement re-sync. An unknown
// id deletes nothing and succeeds. The folder is named by the uuid the
// catalog holds, which a restored or hand-edited catalog may have made
// anything: only a valid collection id is joined to `collections`, and the
// folder is removed without following a link in its place. A folder that
// stays is logged; the command still succeeds.
Status delete_collection(db::Db& db, const std::filesystem::path& collections, int64_t id);

}  // namespace vantrel::collection_store
