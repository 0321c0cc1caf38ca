/*
 * Turns the interface's JSON arguments into typed calls of the inbox and shapes the results back
 * into JSON. Handlers that work on the inbox folder have it resolved anew in each call instead of
 * keeping it. Two things are shared through the application state: the info file cache, used by
 * both listings and the lookup of pasted text, and the library lock, held while an info file is
 * deleted or a map is taken over. A handler with nothing to report answers with null.
 */
#include "inbox/commands.hpp"

#include <mutex>

#include "core/folders.hpp"
#include "inbox/folders.hpp"
#include "inbox/import.hpp"
#include "inbox/info_files.hpp"
#include "inbox/listing.hpp"
#include "inbox/name_proposal.hpp"
#include "inbox/take_over.hpp"
#include "library/library_lock.hpp"
#include "library/placement.hpp"
#include "platform/text.hpp"

namespace vantrel::inbox::commands {
namespace fs = std::filesystem;
using json = command::Json;

namespace {

// The info files' cache of the application state, made by the first scan.
InfoFileCache& info_cache(AppState& state) {
  // Two first scans at the same time would otherwise each make a cache, and one would be replaced
  // while in use. The mutex covers the making only; the returned reference stays valid as long as
  // the state holds this cache.
  static std::mutex making;
  std::lock_guard<std::mutex> hold(making);
  if (!state.inbox_info_cache) state.inbox_info_cache = std::make_shared<InfoFileCache>();
  return *state.inbox_info_cache;
}

// The inbox file dialog's record under `key`: `sourcePath` and
// `targetFilename` required, every other key optional (null as absent),
// unknown keys ignored.
Result<TakeOverRequest> take_over_request_from(const Args& args, std::string_view key) {
  VT_TRY_ASSIGN(const nlohmann::json* given, args.value(key));
  const nlohmann::json& v = *given;
  if (!v.is_object()) return args.invalid(key, command::json_mismatch(v, "struct TakeOverRequest"));
  // Folds an absent key and a null into nullptr, so the readers below need a single test for both.
  auto field = [&](const char* name) -> const nlohmann::json* {
    auto it = v.find(name);
    return it == v.end() || it->is_null() ? nullptr : &*it;
  };
  // Leaves `out` untouched when the key is absent, so whatever the request holds by default
  // survives.
  auto text = [&](const char* name, std::optional<std::string>& out) -> Status {
    const nlohmann::json* f = field(name);
    if (!f) return {};
    if (!f->is_string()) return args.invalid(key, command::json_mismatch(*f, "a string"));
    out = f->get<std::string>();
    return {};
  };
  // Tells two errors apart. Without the key the message is "missing field"; with `"sourcePath":
  // null` the key is found, `text` reads nothing, and the null is reported as a type mismatch. An
  // empty string is accepted.
  auto required = [&](const char* name, std::string& out) -> Status {
    std::optional<std::string> got;
    if (!v.contains(name)) return args.invalid(key, std::string("missing field `") + name + "`");
    VT_TRY(text(name, got));
    if (!got) return args.invalid(key, command::json_mismatch(v[name], "a string"));
    out = std::move(*got);
    return {};
  };
  // The bounds are the whole range of int64_t; whether a row with that id exists is not decided
  // here.
  auto id = [&](const char* name, std::optional<int64_t>& out) -> Status {
    const nlohmann::json* f = field(name);
    if (!f) return {};
    auto n = command::detail::convert_int(*f, INT64_MIN, INT64_MAX, "i64");
    if (!n) return args.invalid(key, n.error().text());
    out = *n;
    return {};
  };
  // The first bad key ends the reading, so this order decides which of several errors is reported:
  // a record without `sourcePath` and with a number as `creator` reports the missing field.
  TakeOverRequest r;
  VT_TRY(required("sourcePath", r.source_path));
  VT_TRY(required("targetFilename", r.target_filename));
  VT_TRY(text("displayName", r.display_name));
  VT_TRY(text("gameMode", r.game_mode));
  VT_TRY(text("creator", r.creator));
  VT_TRY(text("version", r.version));
  VT_TRY(text("sourceUrl", r.source_url));
  VT_TRY(text("summary", r.summary));
  VT_TRY(text("description", r.description));
  VT_TRY(id("versionOf", r.version_of));
  std::optional<std::string> old_version;
  // Tested before `text` sees the value, so that a number here is reported against the enum and
  // not as "a string".
  if (const nlohmann::json* f = field("oldVersion"); f && !f->is_string())
    return args.invalid(key, command::json_mismatch(*f, "enum OldVersionAction"));
  VT_TRY(text("oldVersion", old_version));
  if (old_version && *old_version != "archive" && *old_version != "delete")
    return args.invalid(key, "unknown variant `" + *old_version + "`, expected `archive` or `delete`");
  // Only "delete" writes to the request; "archive" and an absent key both leave the request's
  // default in place.
  if (old_version == "delete") r.old_version = OldVersionAction::Delete;
  VT_TRY(text("versionLabel", r.version_label));
  VT_TRY(id("playlistId", r.playlist_id));
  VT_TRY(text("infoPath", r.info_path));
  // An absent or null key leaves the tags as the request was built; an empty list is converted and
  // assigned like any other.
  if (const nlohmann::json* f = field("tags")) {
    auto tags = command::detail::convert<std::vector<std::string>>(*f);
    if (!tags) return args.invalid(key, tags.error().text());
    r.tags = std::move(tags).value();
  }
  VT_TRY(id("collectionItemId", r.collection_item_id));
  if (const nlohmann::json* f = field("versionPrefilled")) {
    // Tested first because `get<bool>` throws on any other type; 1 or "true" does not pass for a
    // boolean.
    if (!f->is_boolean()) return args.invalid(key, command::json_mismatch(*f, "a boolean"));
    r.version_prefilled = f->get<bool>();
  }
  return r;
}

}  // namespace

Json get_inbox_folders(AppState& state, const Args&) {
  // Qualified because lookup of the bare name would stop at the handler of the same name in this
  // namespace.
  VT_TRY_ASSIGN(auto folders, inbox::get_inbox_folders(state));
  json out = json::array();
  for (const auto& f : folders) {
    json o = json::object();
    o["kind"] = folder_kind_name(f.kind);
    o["path"] = f.path;
    o["exists"] = f.exists;
    o["custom"] = f.custom;
    out.push_back(std::move(o));
  }
  return out;
}

Json set_inbox_folder(AppState& state, const Args& args) {
  // No path means that the stored choice is forgotten. The UGC folder is resolved at the time of
  // the call, since a folder inside it is refused.
  VT_TRY_ASSIGN(std::optional<std::string> path, args.opt<std::string>("path"));
  VT_TRY(inbox::set_inbox_folder(state, path, folders::resolve_ugc_folder()));
  return json();
}

Json open_inbox_folder(AppState& state, const Args&) {
  VT_TRY(inbox::open_inbox_folder(inbox_folder(state)));
  return json();
}

Json import_into_inbox(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(std::vector<std::string> texts, args.get<std::vector<std::string>>("paths"));
  auto folders = inbox_folder(state);
  // `front()` on an empty vector is undefined, so an empty list has to be answered before it.
  if (folders.empty()) return no_inbox_folder();
  std::vector<fs::path> paths(texts.begin(), texts.end());
  // A source that cannot be taken becomes an entry in `skipped`, not an error: of three paths with
  // one missing, the other two are still tried. The call fails as a whole only when the inbox
  // folder is not a directory.
  VT_TRY_ASSIGN(ImportResult r, inbox::import_into_inbox(folders.front().path, paths));
  json skipped = json::array();
  for (const auto& s : r.skipped) {
    json o = json::object();
    o["name"] = s.name;
    o["reason"] = skip_reason_name(s.reason);
    if (s.detail) o["detail"] = *s.detail;
    skipped.push_back(std::move(o));
  }
  json out = json::object();
  out["copied"] = r.copied;
  out["skipped"] = std::move(skipped);
  return out;
}

Json list_inbox_infos(AppState& state, const Args&) {
  json out = json::array();
  for (const auto& e : scan_info_files(inbox_folder(state), &info_cache(state))) out.push_back(info_entry_json(e));
  return out;
}

Json pugc_info_from_text(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(std::string pasted, args.get<std::string>("text"));
  // Runs before the text is parsed, so the folder is scanned even when the text turns out to be no
  // info. `entries` must also outlive `same`, which points into it.
  auto entries = scan_info_files(inbox_folder(state), &info_cache(state));
  auto info = pugc_info::parse_info(text::trim(pasted));
  // Null says that the text is no info at all; a valid info without a matching file gives an
  // object whose `path` is null.
  if (!info) return json();
  // The file with the same content: the newest, then the greatest name, then
  // the later in the listing.
  const InfoFileEntry* same = nullptr;
  for (const auto& e : entries) {
    // Worked through for equal contents listed as (5, "a"), (7, "b"), (7, "a"): "b" wins by time,
    // then "a" ties on time but is the lesser name, so "b" stays.
    if (!(e.info == *info)) continue;
    if (!same || e.modified_ms > same->modified_ms ||
        (e.modified_ms == same->modified_ms && e.filename >= same->filename))
      same = &e;
  }
  json out = json::object();
  out["path"] = same ? json(same->path) : json();
  pugc_info::add_json_fields(*info, out);
  return out;
}

Json delete_inbox_info(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(std::string path, args.get<std::string>("path"));
  // Resolved before the lock is taken, so the lock is held for the deletion alone.
  auto folders = inbox_folder(state);
  std::lock_guard<std::mutex> hold(state.library_lock);
  VT_TRY(delete_info_file(path, folders));
  return json();
}

Json list_inbox_files(AppState& state, const Args&) {
  VT_TRY_ASSIGN(auto files,
                inbox::list_inbox_files(*state.db, state.inbox_hash_cache, inbox_folder(state), &info_cache(state)));
  return inbox_files_json(files);
}

Json parse_inbox_filename(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(std::string filename, args.get<std::string>("filename"));
  if (args.is_raw()) VT_TRY(args.value("fields"));  // the bytes-payload cause
  const nlohmann::json* fields = args.member("fields");  // by reference; absent or null: no override
  if (fields != nullptr && fields->is_null()) fields = nullptr;
  NameOverride typed;
  if (fields) {
    if (!fields->is_object()) return args.invalid("fields", command::json_mismatch(*fields, "struct NameOverride"));
    // Pairs each key with the address of its slot. An absent or null key leaves the slot as it was
    // built, while an empty string is stored like any other text.
    for (auto [key, slot] : {std::pair{"name", &typed.name}, std::pair{"creator", &typed.creator},
                             std::pair{"category", &typed.category}, std::pair{"version", &typed.version}}) {
      auto it = fields->find(key);
      if (it == fields->end() || it->is_null()) continue;
      if (!it->is_string()) return args.invalid("fields", command::json_mismatch(*it, "a string"));
      *slot = it->get<std::string>();
    }
  }
  VT_TRY_ASSIGN(NameProposal p, inbox::parse_inbox_filename(*state.db, folders::resolve_ugc_folder(), filename, typed));
  // An empty optional becomes null instead of a missing key, so the answer has the same six keys
  // for every file name.
  auto opt = [](const std::optional<std::string>& s) { return s ? json(*s) : json(); };
  json out = json::object();
  out["proposedFilename"] = p.proposed_filename;
  out["parsedMode"] = opt(p.parsed_mode);
  out["parsedName"] = opt(p.parsed_name);
  out["parsedCreator"] = opt(p.parsed_creator);
  out["parsedVersion"] = opt(p.parsed_version);
  out["detectedCategory"] = opt(p.detected_category);
  return out;
}

Json process_inbox_file(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(TakeOverRequest request, take_over_request_from(args, "request"));
  if (!state.db) return Error::db("catalog not open");
  db::Db& d = *state.db;
  auto folders = inbox_folder(state);
  auto ugc = folders::resolve_ugc_folder();
  // The library lock from the placement check to the end of the sync: no
  // other command moves map files in between.
  VT_TRY_ASSIGN(int64_t id, library::with_library_lock(state, [&] {
                  return placement::with_resync(d, ugc, [&] { return take_over_file(d, request, ugc, folders); });
                }));
  return json(id);
}

}  // namespace vantrel::inbox::commands
