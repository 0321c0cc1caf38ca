#pragma once
// The user's answers about received items: what a following playlist still
// lacks, the open suggestions of a collection, yes, no and "ask me again"
// to a suggestion, and making a following playlist the user's own. Each
// answer is one statement or one transaction, so two answers to one item
// sent at once leave one of them in effect and refuse the other.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vantrel::db {
class Db;
class Conn;
}  // namespace vantrel::db

namespace vantrel::collection_store {

struct MissingItem {
  int64_t item_id = 0;
  std::string name;
  std::optional<std::string> creator, version, category, source_url;
  std::optional<std::string> image;  // the first picture by position
  std::optional<int64_t> suggested_map_id;
  std::optional<std::string> suggested_name, suggested_image;
  bool declined = false;
};

struct PossibleMatch {
  int64_t item_id = 0;
  std::string name;
  std::optional<std::string> creator;
  int64_t map_id = 0;
  std::string map_name;
};

// The own map's name as the cards show it: the display name trimmed, else
// the file name.
std::string shown_map_name(const std::optional<std::string>& display_name, const std::string& filename);

// The unlinked members of a following playlist in member order; nothing for
// an ordinary or unknown playlist. One hold of the connection lock.
Result<std::vector<MissingItem>> collection_missing(db::Db& db, int64_t playlist_id);
// The collection's unlinked items with a suggestion, by item position.
Result<std::vector<PossibleMatch>> collection_possible_matches(db::Db& db, int64_t collection_id);

// Links the item to the map as confirmed by name and refills the following
// playlists, in one transaction: a failure changes nothing. The caller holds
// the library lock and wraps this in the placement re-sync.
Status confirm_match(db::Db& db, int64_t item_id, int64_t map_id);
Status decline_match(db::Db& db, int64_t item_id);
Status ask_match_again(db::Db& db, int64_t item_id);
// The playlist no longer follows its collection; it keeps its maps.
Status detach_playlist(db::Db& db, int64_t playlist_id);

}  // namespace vantrel::collection_store
