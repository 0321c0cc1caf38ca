#pragma once
// What the senders of received collections say about an own map, which of
// their fields differ from the user's own, and taking single fields over.
// The sender's note and pictures are only shown, never taken over.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "db/map_record.hpp"

namespace vantrel::db {
class Db;
class Conn;
}  // namespace vantrel::db

namespace vantrel::collection_store {

// The seven comparable fields, in their fixed order.
enum class SenderField { Name, Creator, Version, Category, Tags, Rating, SourceUrl };
inline constexpr SenderField kSenderFields[] = {SenderField::Name,     SenderField::Creator, SenderField::Version,
                                                SenderField::Category, SenderField::Tags,    SenderField::Rating,
                                                SenderField::SourceUrl};
// "name", "creator", "version", "category", "tags", "rating", "sourceUrl".
const char* sender_field_text(SenderField f);
std::optional<SenderField> parse_sender_field(std::string_view text);

struct SenderFields {
  std::string name;
  std::optional<std::string> creator, version, category;
  std::vector<std::string> tags;
  std::optional<int64_t> rating;
  std::optional<std::string> source_url;
};

// The fields whose sender value is given and differs from the own map's, in
// the fixed order. A blank sender value never differs; sender tags that the
// own tag rule refuses (a comma, too long) are passed over, since they could
// never be taken over.
std::vector<SenderField> differing_fields(const db::MapRecord& map, const SenderFields& sender);

struct SenderInfo {
  int64_t item_id = 0;
  int64_t collection_id = 0;
  std::string collection_title;
  std::optional<std::string> sender;
  std::vector<std::string> playlists;
  SenderFields fields;
  std::optional<std::string> notes;
  std::vector<std::string> images;
  std::vector<SenderField> differs;
  std::optional<std::string> older_version;
};

// The items linked to the map, the collection received last first; nothing
// for an unknown map.
Result<std::vector<SenderInfo>> sender_infos(db::Db& db, int64_t map_id);

// Takes the listed fields that differ from the item's sender into its own
// map: read and saved under one hold of the lock in one transaction, so an
// edit made meanwhile by another command is not written over.
Status adopt_sender_fields(db::Db& db, int64_t item_id, const std::vector<SenderField>& fields);

}  // namespace vantrel::collection_store
