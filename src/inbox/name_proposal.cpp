/*
 * Builds the file name a download would get by adding it as one more request to the naming of all
 * library maps. The name parser and the category keywords supply the parts, typed fields replace
 * them, and the names already on disk are passed along as taken. The database lock is held only
 * while the database is read and the names are worked out, not during the folder scan.
 */
#include "inbox/name_proposal.hpp"

#include <algorithm>

#include "db/categories.hpp"
#include "db/map_record.hpp"
#include "db/map_writes.hpp"
#include "naming/categories.hpp"
#include "naming/file_name.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::inbox {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> counted(const std::optional<std::string>& typed) {
  if (!typed) return std::nullopt;
  std::string_view t = text::trim(*typed);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// Lower-cased names of every entry of the UGC folder and of its archive
// (folders too; names that are not UTF-8 left out).
naming::StoredNames folder_names(const fs::path& ugc) {
  naming::StoredNames out;
  std::string lower;
  for (const fs::path& folder : {ugc, ugc / "_Archive"}) {
    auto entries = platform::list_folder(folder);
    // A folder that cannot be listed adds no names, so a missing archive does not stop the
    // proposal.
    if (!entries) continue;
    for (const auto& e : *entries) {
      if (!text::is_valid_utf8(e.name)) continue;
      text::to_lower_into(e.name, lower);
      out.insert(lower);
    }
  }
  return out;
}

}  // namespace

Result<NameProposal> parse_inbox_filename(db::Db& db, const fs::path& ugc, const std::string& filename,
                                          const NameOverride& fields) {
  VT_TRY_ASSIGN(naming::KeywordTable table, db.category_keywords());
  const naming::FileNameParts parts = naming::parse_file_name(filename, naming::mode_words_from_categories(table));
  NameProposal out;
  // The parsed fields report what the file name alone gave; typed values affect only the request
  // below.
  out.parsed_mode = parts.mode;
  out.parsed_name = parts.name;
  out.parsed_creator = parts.creator;
  out.parsed_version = parts.version;
  out.detected_category = db::detect_category(filename, std::nullopt, table);

  std::optional<std::string> category = out.detected_category;
  if (auto typed = counted(fields.category)) {
    // This guard ends with the block, so the lock is free again before the folders are read and
    // the second guard is taken.
    VT_TRY_ASSIGN(db::Guard g, db.lock());
    // A typed category that cannot be resolved leaves the detected one in place.
    if (auto stored = db::resolve_category_name(g.conn(), *typed)) category = std::move(stored).value();
  }

  naming::StoredNames taken = folder_names(ugc);
  VT_TRY_ASSIGN(db::Guard g, db.lock());
  VT_TRY_ASSIGN(std::vector<db::MapRecord> maps, db::load_maps(g.conn()));
  int64_t max_id = 0;
  for (const auto& m : maps) max_id = std::max(max_id, m.id);

  naming::NameRequest download;
  download.current_file_name = filename;
  // One above the highest library id, so the lookup below cannot pick up another map's name; an
  // empty library gives 1.
  download.id = max_id + 1;
  download.display_name = counted(fields.name) ? counted(fields.name) : parts.name;
  download.creator = counted(fields.creator) ? counted(fields.creator) : parts.creator;
  download.version = counted(fields.version) ? counted(fields.version) : parts.version;
  download.category = std::move(category);
  // The download must not keep a name another map holds: it is the newcomer.
  download.may_keep_contested = false;
  VT_TRY_ASSIGN(auto assigned, db::pubg_file_names(g.conn(), maps, {download}, std::move(taken)));
  auto it = assigned.find(download.id);
  // Without an assigned name the download's own name is proposed, and either one has its
  // characters cleaned.
  out.proposed_filename = naming::clean_file_name_chars(it == assigned.end() ? filename : it->second);
  return out;
}

}  // namespace vantrel::inbox
