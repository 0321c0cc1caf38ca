#pragma once
// The settings store: text values under text keys in `settings`. No cache:
// every read goes to the database; an absent key means the reader's default,
// and deleting a key is the way back to it. The `Conn&` forms run under a
// lock the caller holds (often inside its transaction); the `Db&` forms and
// the `Db` members lock for their one statement.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.hpp"

namespace vantrel::db {

// Keys used by this layer.
inline constexpr std::string_view kSetupDone = "setup.done";
inline constexpr std::string_view kCreatorReset = "update.creator_on_060";
inline constexpr std::string_view kHistoryBase = "history.base_names_from_id";
inline constexpr std::string_view kQuickPlaylist = "quick_playlist";
inline constexpr std::string_view kArchivedPlaylists = "archived_playlists";
inline constexpr std::string_view kPubgCategories = "pubg.categories";
inline constexpr std::string_view kInboxFolder = "inbox.folder";
inline constexpr std::string_view kTrashAutoPurge = "trash.auto_purge";
inline constexpr std::string_view kFillInfosNotFound = "fill_infos.not_found";

// The value, or none when there is no row.
Result<std::optional<std::string>> get_setting(Conn& c, std::string_view key);
// A value inserts or replaces; none deletes (no row is no failure).
Status set_setting(Conn& c, std::string_view key, std::optional<std::string_view> value);
Status delete_setting(Conn& c, std::string_view key);
// The value, or SQLite's no-row error (a Db error "Query returned no rows").
Result<std::string> setting_value(Conn& c, std::string_view key);

// "1" → true, "0" → false, anything else or absent → `fallback`.
Result<bool> setting_flag(Conn& c, std::string_view key, bool fallback);
// `setup.done`: done unless exactly "0".
Result<bool> setup_done(Conn& c);
// `trash.auto_purge`: on only when exactly "1".
Result<bool> trash_auto_purge(Conn& c);

// JSON lists: the whole value must be one JSON array (white space around and
// between tokens allowed); anything else reads as the empty list.
std::optional<std::vector<std::string>> parse_string_list(std::string_view text);
std::optional<std::vector<int64_t>> parse_id_list(std::string_view text);
// Compact JSON array texts.
std::string string_list_json(const std::vector<std::string>& items);
std::string id_list_json(const std::vector<int64_t>& ids);

// `pubg.categories`: the names of the category selection (empty: none).
Result<std::vector<std::string>> pubg_categories(Conn& c);
Result<std::vector<std::string>> pubg_categories(Db& db);
// Keeps the first of names equal after trimming and lower-casing (stored
// unchanged); an empty result deletes the key.
Status set_pubg_categories(Conn& c, const std::vector<std::string>& names);
// The same list as the core asks for it (locks).
Result<std::vector<std::string>> selected_category_names(Db& db);

// `archived_playlists` as a sorted set; writing an empty set deletes the key.
Result<std::set<int64_t>> archived_playlist_ids(Conn& c);
Status write_archived_playlists(Conn& c, const std::set<int64_t>& ids);

// `fill_infos.not_found`: map ids, ascending, no repeats.
Result<std::vector<int64_t>> fill_infos_not_found(Conn& c);

// `setup.done` as "1"/"0" (locks).
Status upsert_setting(Db& db, bool done);

// `inbox.folder` (locks).
Result<std::optional<std::string>> inbox_folder_setting(Db& db);
Status set_inbox_folder_setting(Db& db, std::optional<std::string_view> path);

// Whether `path` lies within `folder` (or is it), by whole path components,
// on the resolved forms when both resolve, else on the texts as given.
bool path_within(const std::filesystem::path& path, const std::filesystem::path& folder);

// A decimal 64-bit integer with an optional sign and nothing else.
std::optional<int64_t> parse_decimal_i64(std::string_view text);

// The quick collection's id: `quick_playlist` when it is a valid integer and
// that playlist exists; else none.
Result<std::optional<int64_t>> playlist_id_from_setting(Conn& c);
// The same, creating the quick collection when missing (caller holds the lock).
Result<int64_t> ensure_quick_collection(Conn& c);

}  // namespace vantrel::db
