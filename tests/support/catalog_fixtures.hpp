#pragma once
// Catalogs of earlier schema versions, written with plain SQL as those
// versions left them, with a few rows of user data; and small SQL helpers on
// a file (their own connection, so they see what the program wrote).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test {

// Versions with a fixture: 0 (foreign tables only), 1, 4, 12, 13, 17.
// Every fixture from 1 on holds maps 1, 2 and 5 (6 was deleted, so the
// AUTOINCREMENT counter of maps is 6). From 12 on: the category "BR" renamed
// by the user to "Battle Royale", a user category "Sniper", a playlist "Top"
// with maps 5 and 1, settings `pubg_name.creator` = "0" and `steam.folder`.
void make_catalog(const std::filesystem::path& path, int version);

// Runs SQL (a script) on the file; throws on error.
void sql_exec(const std::filesystem::path& path, std::string_view sql);
// First column of the first row as integer / text; none for no row or NULL.
std::optional<int64_t> sql_int(const std::filesystem::path& path, std::string_view sql);
std::optional<std::string> sql_text(const std::filesystem::path& path, std::string_view sql);
// Every row, columns joined by "|" (NULL as "∅").
std::vector<std::string> sql_rows(const std::filesystem::path& path, std::string_view sql);
// Column names of a table in order.
std::vector<std::string> table_columns(const std::filesystem::path& path, std::string_view table);

}  // namespace vantrel::test
