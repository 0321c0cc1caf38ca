#pragma once
// A previous map file whose deletion waits for a version switch: it lies
// beside its place under a hidden name until the switch is committed, and is
// removed then. A crash in between leaves it there; the rescan settles it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::db {
class Db;
}

namespace vantrel::versions {

// ".{name}.quorvik-old"
std::string deletion_name(std::string_view name);
// The file name a deletion name stands for; none for any other name.
std::optional<std::string> deleted_file_name(std::string_view entry);

// For every file under a deletion name in the UGC folder and its status
// folders: back under its name when a map's row still names that file and
// the place is free (the switch never committed); removed when the catalog
// records its content as a deleted version and no map has it as its file;
// else left alone with a warning. Run under the library lock, after the
// interrupted activations are put back and before the scan.
void settle_pending_deletions(db::Db& db, const std::filesystem::path& ugc);

}  // namespace vantrel::versions
