#pragma once
// The user's edits of a map record: its data with the preview of the file
// name they give, rating and tags, and the variant link. None of them moves
// a file, except the rename that follows a new variant link; the commands
// wrap those that can change what the game sees in the placement re-sync.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "db/map_writes.hpp"
#include "db/variants.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::edits {

// Whether the game sees maps by categories (a selection with a name): then a
// change of categories or of a map's category can change what it sees. A
// failed read answers no.
bool categories_selected_for_pubg(db::Db& db);

// `update_map_metadata`: the source link checked, tags cleaned, a set
// category resolved; all data columns written in one transaction. An id
// without map writes nothing and is no error.
Status update_map_metadata(db::Db& db, int64_t map_id, db::MapMetadataUpdate update);
// `preview_map_name`: the proposed file name the update would give. The
// update is written inside a savepoint that is always rolled back, so the
// catalog stays as it was, also when the preview fails.
Result<std::string> preview_map_name(db::Db& db, int64_t map_id, db::MapMetadataUpdate update);

// "Rating: 1 to 5 stars." outside 1–5; none clears. One transaction.
Status set_map_rating(db::Db& db, const std::vector<int64_t>& map_ids, std::optional<int64_t> rating);
// Every spelling of the tag goes from every listed map. One transaction.
Status remove_map_tag(db::Db& db, const std::vector<int64_t>& map_ids, std::string_view tag);

// `set_map_variant`: the link, then the rename to the proposed name of an
// installed map (a failed rename is only logged). The file name afterwards.
Result<std::string> set_map_variant(db::Db& db, const std::filesystem::path& ugc, int64_t map_id,
                                    const db::VariantUpdate& update);
Status clear_map_variant(db::Db& db, int64_t map_id);
// The original's current version becomes the variant's base again.
Status confirm_variant_current(db::Db& db, int64_t map_id);

}  // namespace vantrel::edits
