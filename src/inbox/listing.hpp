#pragma once
// The inbox listing: every map file lying directly in the inbox folders with
// what the library knows of it (the same map, an older version, a likely new
// version by its name, a copy in the inbox, a received collection item, its
// info file) and a proposed version label. Changes nothing but the hash
// cache, which spares reading unchanged files again on every poll.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/result.hpp"
#include "db/db.hpp"
#include "inbox/folders.hpp"
#include "inbox/info_files.hpp"
#include "inbox/pairing.hpp"

namespace vantrel::inbox {

struct CollectionMatch {
  int64_t item_id = 0;
  std::string collection_title;
  std::optional<std::string> sender;
  std::string name;
  std::optional<std::string> creator, version, category;
  std::vector<std::string> tags;
  std::optional<int64_t> rating;
  std::optional<std::string> source_url;
};

struct InfoLink {
  std::string path;
  pugc_info::MatchedBy matched_by = pugc_info::MatchedBy::FileName;
  std::optional<std::string> version;
};

struct InboxFile {
  std::string filename;
  std::string absolute_path;
  uint64_t file_size = 0;
  FolderKind folder_kind = FolderKind::Downloads;
  std::optional<std::string> file_hash;
  std::optional<int64_t> known_map_id;
  std::optional<std::string> duplicate_of;
  std::optional<FolderKind> duplicate_of_folder;
  std::optional<int64_t> older_version_of;
  std::optional<std::string> older_version_label;
  bool older_version_has_file = false;
  std::optional<int64_t> new_version_of;
  std::string suggested_label;
  std::optional<InfoLink> info;
  std::optional<CollectionMatch> collection;
  std::optional<int64_t> modified_ms;  // absent before 1970; not sent
};

// `infos`: the info files' cache, when the caller keeps one.
Result<std::vector<InboxFile>> list_inbox_files(db::Db& db, InboxHashCache& cache,
                                                const std::vector<InboxFolder>& folders,
                                                InfoFileCache* infos = nullptr);

nlohmann::ordered_json inbox_files_json(const std::vector<InboxFile>& files);

}  // namespace vantrel::inbox
