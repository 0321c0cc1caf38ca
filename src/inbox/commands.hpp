#pragma once
// Command handlers of the inbox. Each reads its arguments, calls the inbox
// and shapes the result.
#include "core/command.hpp"
#include "core/app_state.hpp"
#include "core/result.hpp"

namespace vantrel::inbox::commands {

using command::Args;
using Json = Result<command::Json>;

Json get_inbox_folders(AppState& state, const Args& args);
Json set_inbox_folder(AppState& state, const Args& args);
Json open_inbox_folder(AppState& state, const Args& args);
Json import_into_inbox(AppState& state, const Args& args);

Json list_inbox_infos(AppState& state, const Args& args);
Json pugc_info_from_text(AppState& state, const Args& args);
Json delete_inbox_info(AppState& state, const Args& args);

Json list_inbox_files(AppState& state, const Args& args);
Json parse_inbox_filename(AppState& state, const Args& args);
Json process_inbox_file(AppState& state, const Args& args);

}  // namespace vantrel::inbox::commands
