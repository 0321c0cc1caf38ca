#pragma once
// The inbox folder: where the browser saves maps and the bookmarklet leaves
// its info files. One resolution, read afresh by every command (the
// environment, the stored choice, the UGC folder), and the commands that
// show, change and open it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.hpp"
#include "core/result.hpp"
#include "library/library.hpp"

namespace vantrel::inbox {

inline constexpr const char* kInboxFolderVar = "QUORVIK_INBOX_FOLDER";

enum class FolderKind { Downloads, Inbox };
// "downloads", "inbox": the kind as the interface receives it.
const char* folder_kind_name(FolderKind kind);

struct InboxFolder {
  FolderKind kind = FolderKind::Downloads;
  std::filesystem::path path;
};

// The rule itself: the variable when present (even empty), else the stored
// folder; a candidate that is the UGC folder or lies inside it gives way to
// the default folder (the stored one is not tried in place of the variable).
std::vector<InboxFolder> resolve_inbox_folders(const std::optional<std::string>& env_value,
                                               const std::optional<std::string>& stored,
                                               const std::filesystem::path& ugc,
                                               const std::filesystem::path& default_folder);

// The inbox folders of this process now; never fails (an unreadable setting
// counts as none).
std::vector<InboxFolder> inbox_folder(AppState& state);

// Whether `parent` is one of the folders, compared component by component as
// written (a trailing separator adds nothing).
bool is_inbox_folder_as_written(const std::filesystem::path& parent, const std::vector<InboxFolder>& folders);
// Whether the resolved `real` is one of the folders once they are resolved
// too; a folder that cannot be resolved is skipped.
bool is_inbox_folder_resolved(const std::filesystem::path& real, const std::vector<InboxFolder>& folders);

// One record of `get_inbox_folders`.
struct FolderInfo {
  FolderKind kind = FolderKind::Downloads;
  std::string path;  // as text, ill-formed UTF-8 replaced
  bool exists = false;
  bool custom = false;  // a folder is stored, whether or not it is used
};
Result<std::vector<FolderInfo>> get_inbox_folders(AppState& state);

// Stores the folder the user chose (exactly as given), or forgets it (none).
Status set_inbox_folder(AppState& state, const std::optional<std::string>& path, const std::filesystem::path& ugc);

Status open_inbox_folder(const std::vector<InboxFolder>& folders,
                         const library::FileManager& fm = library::system_file_manager());

// "No Inbox folder set." and its German text.
Error no_inbox_folder();

}  // namespace vantrel::inbox
