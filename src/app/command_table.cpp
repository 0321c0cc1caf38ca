// The command table: every command the interface can call, sorted by name.
//
// Adding a command of a subsystem <sub>:
//   1. Write its thin handler in src/<sub>/commands.cpp, declared in
//      src/<sub>/commands.hpp (namespace vantrel::<sub>::commands), in one of
//      the forms of core/command.hpp, usually
//        Result<Json> name(AppState& state, const Args& args);
//      It extracts the arguments in declared order (args.get<T>("key")),
//      calls a function of <sub> that knows nothing of JSON, and shapes the
//      result. Errors are returned, never thrown.
//   2. Include that header below and add one line to `kTable` at its sorted
//      place: {"name", <sub>::commands::name, kTask}. Use kBlocking for work on
//      files, hashing, archives, pictures or long database work (it then runs
//      on the blocking pool), kSync only for the six inline commands; add
//      kBytesBody for a command whose body is bytes.
//   The build fails when the table is out of order or a name repeats.
#include <algorithm>
#include <array>

#include "app/command_table.hpp"
#include "app/core_commands.hpp"
#include "backup/commands.hpp"
#include "cleanup/commands.hpp"
#include "collections/commands.hpp"
#include "inbox/commands.hpp"
#include "library/commands.hpp"
#include "maps/commands.hpp"
#include "pictures/commands.hpp"

namespace vantrel::app {
namespace {

namespace cc = core_commands;
namespace lib = library::commands;
namespace inb = inbox::commands;
namespace pic = pictures::commands;
namespace col = collection::commands;

// The order is by plain character value, not by word, which matters around underscores:
// "reorder_playlist_maps" stands before "reorder_playlists" because '_' (95) is less than 's'
// (115), and "preview_rename_many" stands before "preview_rename_map" because 'n' is less than
// 'p'. The array's length is deduced from the entries, so a new line needs no count changed. The
// name is the exact text a caller sends and also appears in the bridge's missing-state error, so
// renaming an entry changes what callers must send, while the handler function behind it can be
// renamed freely.
constexpr std::array kTable = {
    Command{"activate_map_version", maps::commands::activate_map_version, kBlocking},
    Command{"add_map_tag", maps::commands::add_map_tag, kTask},
    Command{"add_screenshot_bytes", pic::add_screenshot_bytes, kBlocking | kBytesBody},
    Command{"add_screenshot_file", pic::add_screenshot_file, kBlocking},
    Command{"add_steam_screenshots", pic::add_steam_screenshots, kBlocking},
    Command{"add_to_playlist", lib::add_to_playlist, kBlocking},
    Command{"adopt_sender_fields", col::adopt_sender_fields, kTask},
    Command{"analyze_cleanup", cleanup::commands::analyze_cleanup, kTask},
    Command{"apply_cleanup_categories", cleanup::commands::apply_cleanup_categories, kBlocking},
    Command{"apply_cleanup_favorites", cleanup::commands::apply_cleanup_favorites, kBlocking},
    Command{"apply_cleanup_groups", cleanup::commands::apply_cleanup_groups, kBlocking},
    Command{"apply_cleanup_names", cleanup::commands::apply_cleanup_names, kBlocking},
    Command{"apply_rename_map", maps::commands::apply_rename_map, kBlocking},
    Command{"archive_map", maps::commands::archive_map, kBlocking},
    Command{"ask_collection_match_again", col::ask_collection_match_again, kTask},
    Command{"backup_file_name", cc::backup_file_name, kSync},
    Command{"backup_preview", backup::commands::backup_preview, kBlocking},
    Command{"clear_map_variant", maps::commands::clear_map_variant, kTask},
    Command{"clear_quick_collection", lib::clear_quick_collection, kBlocking},
    Command{"collection_missing", col::collection_missing, kTask},
    Command{"collection_possible_matches", col::collection_possible_matches, kTask},
    Command{"confirm_collection_match", col::confirm_collection_match, kBlocking},
    Command{"confirm_variant_current", maps::commands::confirm_variant_current, kTask},
    Command{"create_backup", backup::commands::create_backup, kBlocking},
    Command{"create_category", maps::commands::create_category, kTask},
    Command{"create_playlist", lib::create_playlist, kTask},
    Command{"decline_collection_match", col::decline_collection_match, kTask},
    Command{"delete_category", maps::commands::delete_category, kBlocking},
    Command{"delete_collection", col::delete_collection, kBlocking},
    Command{"delete_inbox_info", inb::delete_inbox_info, kBlocking},
    Command{"delete_map_for_good", maps::commands::delete_map_for_good, kBlocking},
    Command{"delete_map_version", maps::commands::delete_map_version, kBlocking},
    Command{"delete_playlist", lib::delete_playlist, kBlocking},
    Command{"delete_screenshot", pic::delete_screenshot, kBlocking},
    Command{"detach_collection_playlist", col::detach_collection_playlist, kTask},
    Command{"dismiss_variant_hint", maps::commands::dismiss_variant_hint, kTask},
    Command{"download_gallery", pic::download_gallery, kBlocking},
    Command{"duplicate_playlist", lib::duplicate_playlist, kTask},
    Command{"empty_trash", maps::commands::empty_trash, kBlocking},
    Command{"export_collection", col::export_collection, kBlocking},
    Command{"gallery_available", cc::gallery_available, kSync},
    Command{"get_cleanup_undo_count", cleanup::commands::get_cleanup_undo_count, kTask},
    Command{"get_fill_infos_not_found", cc::get_fill_infos_not_found, kTask},
    Command{"get_inbox_folders", inb::get_inbox_folders, kTask},
    Command{"get_local_map", maps::commands::get_local_map, kTask},
    Command{"get_naming_options", maps::commands::get_naming_options, kTask},
    Command{"get_pubg_selection", lib::get_pubg_selection, kTask},
    Command{"get_setup_done", cc::get_setup_done, kTask},
    Command{"get_startup_problem", cc::get_startup_problem, kSync},
    Command{"get_steam_preview", pic::get_steam_preview, kBlocking},
    Command{"get_trash_auto_purge", maps::commands::get_trash_auto_purge, kTask},
    Command{"get_ugc_status", lib::get_ugc_status, kTask},
    Command{"get_whats_new_seen", cc::get_whats_new_seen, kTask},
    Command{"import_into_inbox", inb::import_into_inbox, kBlocking},
    Command{"inspect_backup", backup::commands::inspect_backup, kBlocking},
    Command{"inspect_collection", col::inspect_collection, kBlocking},
    Command{"last_collection_sender", col::last_collection_sender, kTask},
    Command{"list_categories", maps::commands::list_categories, kTask},
    Command{"list_collections", col::list_collections, kTask},
    Command{"list_filename_history", maps::commands::list_filename_history, kTask},
    Command{"list_inbox_collections", col::list_inbox_collections, kBlocking},
    Command{"list_inbox_files", inb::list_inbox_files, kBlocking},
    Command{"list_inbox_infos", inb::list_inbox_infos, kBlocking},
    Command{"list_local_maps", maps::commands::list_local_maps, kTask},
    Command{"list_map_versions", maps::commands::list_map_versions, kTask},
    Command{"list_playlists", lib::list_playlists, kTask},
    Command{"list_screenshots", pic::list_screenshots, kTask},
    Command{"list_steam_screenshots", pic::list_steam_screenshots, kBlocking},
    Command{"merge_as_version", maps::commands::merge_as_version, kBlocking},
    Command{"open_inbox_folder", inb::open_inbox_folder, kTask},
    Command{"open_ugc_folder", lib::open_ugc_folder, kTask},
    Command{"parse_inbox_filename", inb::parse_inbox_filename, kTask},
    Command{"preview_categories", lib::preview_categories, kBlocking},
    Command{"preview_cleanup_names", cleanup::commands::preview_cleanup_names, kTask},
    Command{"preview_collection", col::preview_collection, kBlocking},
    Command{"preview_map_name", maps::commands::preview_map_name, kTask},
    Command{"preview_placement", lib::preview_placement, kBlocking},
    Command{"preview_receive_collection", col::preview_receive_collection, kBlocking},
    Command{"preview_rename_many", maps::commands::preview_rename_many, kBlocking},
    Command{"preview_rename_map", maps::commands::preview_rename_map, kTask},
    Command{"preview_selection", lib::preview_selection, kBlocking},
    Command{"preview_version_merge", maps::commands::preview_version_merge, kTask},
    Command{"process_inbox_file", inb::process_inbox_file, kBlocking},
    Command{"pugc_info_from_text", inb::pugc_info_from_text, kBlocking},
    Command{"receive_collection", col::receive_collection, kBlocking},
    Command{"remove_from_playlist", lib::remove_from_playlist, kBlocking},
    Command{"remove_map_tag", maps::commands::remove_map_tag, kTask},
    Command{"rename_many", maps::commands::rename_many, kBlocking},
    Command{"rename_playlist", lib::rename_playlist, kTask},
    Command{"reorder_categories", maps::commands::reorder_categories, kTask},
    Command{"reorder_playlist_maps", lib::reorder_playlist_maps, kBlocking},
    Command{"reorder_playlists", lib::reorder_playlists, kTask},
    Command{"reorder_screenshots", pic::reorder_screenshots, kTask},
    Command{"rescan_library", lib::rescan_library, kBlocking},
    Command{"restart_app", cc::restart_app, kSync},
    Command{"restore_backup", backup::commands::restore_backup, kBlocking},
    Command{"restore_default_categories", maps::commands::restore_default_categories, kTask},
    Command{"restore_filename", maps::commands::restore_filename, kBlocking},
    Command{"restore_map", maps::commands::restore_map, kBlocking},
    Command{"reveal_database", lib::reveal_database, kTask},
    Command{"reveal_map_file", lib::reveal_map_file, kTask},
    Command{"save_quick_as_playlist", lib::save_quick_as_playlist, kTask},
    Command{"select_categories", lib::select_categories, kBlocking},
    Command{"select_playlist", lib::select_playlist, kBlocking},
    Command{"sender_infos", col::sender_infos, kTask},
    Command{"set_category_style", maps::commands::set_category_style, kTask},
    Command{"set_favorite", lib::set_favorite, kBlocking},
    Command{"set_fill_infos_not_found", cc::set_fill_infos_not_found, kTask},
    Command{"set_inbox_folder", inb::set_inbox_folder, kTask},
    Command{"set_language", cc::set_language, kSync},
    Command{"set_map_category", maps::commands::set_map_category, kBlocking},
    Command{"set_map_rating", maps::commands::set_map_rating, kTask},
    Command{"set_map_variant", maps::commands::set_map_variant, kBlocking},
    Command{"set_naming_options", maps::commands::set_naming_options, kTask},
    Command{"set_playlist_archived", lib::set_playlist_archived, kTask},
    Command{"set_playlist_theme", lib::set_playlist_theme, kTask},
    Command{"set_primary_screenshot", pic::set_primary_screenshot, kTask},
    Command{"set_quick_collection", lib::set_quick_collection, kBlocking},
    Command{"set_screenshot_fit", pic::set_screenshot_fit, kTask},
    Command{"set_screenshot_origin", pic::set_screenshot_origin, kTask},
    Command{"set_setup_done", cc::set_setup_done, kTask},
    Command{"set_steam_folder", pic::set_steam_folder, kTask},
    Command{"set_trash_auto_purge", maps::commands::set_trash_auto_purge, kTask},
    Command{"set_whats_new_seen", cc::set_whats_new_seen, kTask},
    Command{"take_restored_ui", cc::take_restored_ui, kSync},
    Command{"trash_map", maps::commands::trash_map, kBlocking},
    Command{"unarchive_map", maps::commands::unarchive_map, kBlocking},
    Command{"undo_cleanup", cleanup::commands::undo_cleanup, kBlocking},
    Command{"undo_version_merge", maps::commands::undo_version_merge, kBlocking},
    Command{"update_category", maps::commands::update_category, kBlocking},
    Command{"update_map_metadata", maps::commands::update_map_metadata, kBlocking},
};

// Checks the precondition of the binary search in find_command. It is constexpr so that the
// static_assert below can evaluate it while compiling, which costs nothing at run time. Comparing
// neighbours is enough: if each name is less than the next, then by transitivity each is less than
// all later ones, so two equal names cannot hide far apart in the table.
constexpr bool sorted_and_unique() {
  // Starts at 1 because each step looks back at i - 1; starting at 0 would index before the first
  // entry. With one entry there is no pair to compare, the loop does not run and the table counts
  // as sorted.
  for (size_t i = 1; i < kTable.size(); ++i) {
    // The test is a negated "less than" so that equality fails as well as wrong order. With
    // "set_favorite" listed twice in a row, "set_favorite" < "set_favorite" is false and the check
    // returns false; writing it as "previous greater than next" would let that duplicate through,
    // and the lookup would then only ever find the first of the two.
    if (!(kTable[i - 1].name < kTable[i].name)) return false;
  }
  // Reached only when every neighbouring pair was strictly ascending.
  return true;
}
// Without this check a misplaced entry would still compile, and the binary search could step past
// it, so that an existing command would be answered as not found. The message does not say which
// entry is wrong; look at the line added or renamed last and compare it with both neighbours.
static_assert(sorted_and_unique(), "command table must be sorted by name with no name twice");

}  // namespace

// The span refers to the array itself and copies nothing. The array has static storage, so the
// span and pointers to its entries stay valid for the whole run of the program, and the entries
// are const. Code that walks the span sees the commands in name order.
std::span<const Command> command_table() { return kTable; }

// Looks a name up by binary search, relying on the order proved above; with fewer than 256 entries
// that takes at most eight steps before the final equality test. The match is exact and
// case-sensitive. Null means the name is no command, which Bridge::invoke_handler passes on as
// false. Otherwise the pointer leads into the static table, so it can be kept in a queued task
// without copying the entry, and the caller must not free it.
const Command* find_command(std::string_view name) {
  // lower_bound gives the first entry whose name is not less than the one searched, which is not
  // yet a match. For "set_fav" it skips "set_category_style" and stops at "set_favorite". The
  // lambda compares an entry with a bare name, in that argument order, so no Command has to be
  // built for the search; it must use the same ordering as sorted_and_unique.
  auto it = std::lower_bound(kTable.begin(), kTable.end(), name,
                             [](const Command& c, std::string_view n) { return c.name < n; });
  // The end test has to come first, because the end iterator must not be dereferenced: a name such
  // as "zoom" sorts after the last entry and ends there. The second test turns away near misses,
  // so "set_fav", which stopped at "set_favorite", gives null. An empty name stops at the first
  // entry and is turned away the same way.
  if (it == kTable.end() || it->name != name) return nullptr;
  // Turns the iterator into a plain pointer, since a std::array iterator need not be one. It is
  // the address of the table's own entry, not of a local copy, so it stays valid after the return.
  return &*it;
}

}  // namespace vantrel::app
