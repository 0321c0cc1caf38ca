#pragma once
// Thin command handlers of the collection export and the receive. The
// preview and the export read and hash up to gigabytes of pictures and take
// no work lock: the library is read under one hold of its connection lock.
// The receive changes playlists the game may show, so it runs under the
// library lock and keeps an aligned UGC folder aligned.
#include "core/command.hpp"

namespace vantrel::collection::commands {

// `preview_collection` (`selection`): the ExportSummary of an export of it now.
Result<command::Json> preview_collection(AppState& state, const command::Args& args);
// `export_collection` (`selection`, `title`, `sender`: text or null, `dest`):
// the ExportSummary of the written file.
Result<command::Json> export_collection(AppState& state, const command::Args& args);
// `last_collection_sender` {}: the sender of the last export that had one, or null.
Result<command::Json> last_collection_sender(AppState& state, const command::Args& args);
// `receive_collection` (`path`, `ownPlaylists`): the ReceiveSummary
// {collectionId, updated, maps, have, possible, missing, newCategories}.
Result<command::Json> receive_collection(AppState& state, const command::Args& args);


// `list_inbox_collections` {}: the collection files in the inbox, newest first.
Result<command::Json> list_inbox_collections(AppState& state, const command::Args& args);
// `inspect_collection` (`path`): the file's header as the reader sees it.
Result<command::Json> inspect_collection(AppState& state, const command::Args& args);

// Received items and own maps. `collection_missing` (`playlistId`): the
// MissingItem list; `collection_possible_matches` (`collectionId`): the open
// suggestions; `confirm_collection_match` (`itemId`, `mapId`),
// `decline_collection_match` and `ask_collection_match_again` (`itemId`),
// `detach_collection_playlist` (`playlistId`): null.
Result<command::Json> collection_missing(AppState& state, const command::Args& args);
Result<command::Json> collection_possible_matches(AppState& state, const command::Args& args);
Result<command::Json> confirm_collection_match(AppState& state, const command::Args& args);
Result<command::Json> decline_collection_match(AppState& state, const command::Args& args);
Result<command::Json> ask_collection_match_again(AppState& state, const command::Args& args);
Result<command::Json> detach_collection_playlist(AppState& state, const command::Args& args);
// `list_collections` {}: the received collections; `delete_collection`
// (`id`): null.
Result<command::Json> list_collections(AppState& state, const command::Args& args);
Result<command::Json> delete_collection(AppState& state, const command::Args& args);

// `preview_receive_collection` (`path`): the ReceivePreview of receiving the
// file now.
Result<command::Json> preview_receive_collection(AppState& state, const command::Args& args);
// `sender_infos` (`mapId`): the SenderInfo list; `adopt_sender_fields`
// (`itemId`, `fields`: the SenderField texts): null.
Result<command::Json> sender_infos(AppState& state, const command::Args& args);
Result<command::Json> adopt_sender_fields(AppState& state, const command::Args& args);

}  // namespace vantrel::collection::commands
