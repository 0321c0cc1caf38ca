#pragma once
// The prepared restore folder S: what `restore_backup` leaves beside the data
// folder for the next start to put in place.
//
// S is "<data folder>.restoring" next to the data folder's real path
// (symbolic links resolved), so that S and the data folder lie on one file
// system and every step of the completion is a rename. Its entries:
//
//   catalog.db              the backup's catalog, checked, adapted to this
//                           data folder and migrated to the current schema
//   catalog.db.bak-v<N>     the catalog before that migration (only when the
//                           backup's schema was older)
//   screenshots/<a>/<b>, collections/<a>/<b>, external/<h>.<ext>
//                           the pictures, at their paths in the data folder
//   restored-ui.json        the backup's interface state (optional)
//   previous-ui.json        the interface state before the restore (optional)
//   ASIDE                   the name of the folder inside the data folder
//                           that receives the current data (UTF-8, no line
//                           break)
//   READY                   empty; written last, once everything above is
//                           durable. S without it is an unfinished restore.
#include <filesystem>
#include <string_view>

namespace vantrel::backup {

inline constexpr std::string_view kReadyFile = "READY";
inline constexpr std::string_view kAsideFile = "ASIDE";
inline constexpr std::string_view kRestoredUiFile = "restored-ui.json";
inline constexpr std::string_view kPreviousUiFile = "previous-ui.json";

// The data folder as the restore and the completion name it: its real path
// when it exists (or as much of it as exists), else as given.
std::filesystem::path real_data_dir(const std::filesystem::path& data_dir);
// S for the data folder `data_dir`: folders::restoring_dir of its real path.
std::filesystem::path staging_dir(const std::filesystem::path& data_dir);

}  // namespace vantrel::backup
