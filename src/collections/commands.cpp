/*
 * Answers the collection commands of the bridge: a handler takes its arguments from command::Args,
 * calls the collection, collection_read or collection_store code, and shapes the result as JSON
 * with the helpers at the top. An argument or store error returns early through the VT_TRY macros.
 * Confirming a match, deleting and receiving can change what the game may see, so they run under
 * the library lock with a placement re-sync; the other handlers go without both. Preview and
 * inspect handlers answer from a fresh read, and a later export or receive does its work anew
 * rather than building on their result.
 */
#include "collections/commands.hpp"

#include "collections/collection.hpp"
#include "collections/collection_read.hpp"
#include "collections/collection_store.hpp"
#include "collections/inbox_collections.hpp"
#include "collections/matching.hpp"
#include "collections/receive_preview.hpp"
#include "collections/received.hpp"
#include "collections/sender_infos.hpp"
#include "core/folders.hpp"
#include "db/db.hpp"
#include "inbox/folders.hpp"
#include "library/library_lock.hpp"
#include "library/placement.hpp"

namespace vantrel::collection::commands {
namespace {

using command::Json;
using nlohmann::json;

constexpr std::string_view kSelection = "selection";

// {"kind": "library"} or {"kind": "playlists", "ids": [...]}, adjacently
// tagged; the errors in the bridge's wording.
Result<Selection> selection_from(const command::Args& args) {
  // The checks go from the outside in, and the first one that fails names the error: the value
  // must be an object, then `kind` must exist, be a string and be a known variant, and only then
  // is `ids` judged.
  VT_TRY_ASSIGN(const json* given, args.value(kSelection));
  const json& v = *given;
  if (!v.is_object()) return args.invalid(kSelection, command::json_mismatch(v, "adjacently tagged enum Selection"));
  auto kind = v.find("kind");
  if (kind == v.end()) return args.invalid(kSelection, "missing field `kind`");
  if (!kind->is_string()) return args.invalid(kSelection, command::json_mismatch(*kind, "variant identifier"));
  const std::string& k = kind->get_ref<const std::string&>();
  auto ids = v.find("ids");
  if (k == "library") {
    // A null `ids` counts as absent, so {"kind": "library", "ids": null} is accepted, while an
    // empty list is refused because this variant carries no data.
    if (ids != v.end() && !ids->is_null()) return args.invalid(kSelection, command::json_mismatch(*ids, "unit"));
    return Selection{Selection::Kind::Library, {}};
  }
  if (k != "playlists")
    return args.invalid(kSelection, "unknown variant `" + k + "`, expected `library` or `playlists`");
  // Unlike for the library, the key must be there.
  if (ids == v.end()) return args.invalid(kSelection, "missing field `ids`");
  auto list = command::detail::convert<std::vector<int64_t>>(*ids);
  // The conversion's own wording is kept but reported under the argument `selection`, as with the
  // other mistakes in it.
  if (!list) return args.invalid(kSelection, list.error().text());
  return Selection{Selection::Kind::Playlists, std::move(*list)};
}

Json summary(const BuiltCollection& b) {
  // Starts as an array so that no unlinked maps gives [] and not null. Preview and export share
  // this function, so both replies carry the same keys.
  Json unlinked = Json::array();
  for (const auto& u : b.without_link) unlinked.push_back(Json{{"id", u.id}, {"name", u.name}});
  return Json{{"maps", b.manifest.maps.size()},
              {"playlists", b.manifest.playlists.size()},
              {"images", b.pictures.size()},
              {"withoutLink", std::move(unlinked)},
              {"missingImages", b.missing_images},
              {"skippedExternalImages", b.skipped_external_images}};
}

// An absent text becomes JSON null with its key kept, not a missing key; an empty text stays "".
Json optional_text(const std::optional<std::string>& s) { return s ? Json(*s) : Json(); }

Json warnings_json(const std::vector<collection_read::ReadWarning>& warnings) {
  // The map is null for a repair that concerns the collection's own texts, categories, playlists
  // or map names.
  Json out = Json::array();
  for (const auto& w : warnings)
    out.push_back(Json{{"kind", collection_read::warning_text(w.kind)}, {"map", w.map ? Json(*w.map) : Json()}});
  return out;
}

Json playlist_names(const Manifest& m) {
  Json out = Json::array();
  for (const auto& p : m.playlists) out.push_back(p.name);
  return out;
}

// The members a collection's header and a receive preview begin with.
Json header_start(const Manifest& m) {
  // Callers add their own keys to the returned object, so a key put here shows up in both
  // inspect_collection and preview_receive_collection.
  return Json{{"id", m.id},
              {"title", m.title},
              {"sender", optional_text(m.sender)},
              {"createdAt", m.created_at},
              {"scope", scope_text(m.scope)}};
}

Json inbox_collection_json(const InboxCollection& c) {
  return Json{{"path", c.path},       {"filename", c.filename},          {"size", c.size},
              {"modified", c.modified}, {"title", optional_text(c.title)}, {"sender", optional_text(c.sender)},
              {"maps", c.maps},       {"known", c.known},                {"error", optional_text(c.error)}};
}

// Tests whether there is a value, not the number itself, so a stored 0 comes out as 0 and only an
// absent one as null.
Json optional_int(const std::optional<int64_t>& v) { return v ? Json(*v) : Json(); }

Json missing_item_json(const collection_store::MissingItem& m) {
  // `itemId` is the number that confirm_collection_match, decline_collection_match and
  // ask_collection_match_again take back.
  return Json{{"itemId", m.item_id},
              {"name", m.name},
              {"creator", optional_text(m.creator)},
              {"version", optional_text(m.version)},
              {"category", optional_text(m.category)},
              {"sourceUrl", optional_text(m.source_url)},
              {"image", optional_text(m.image)},
              {"suggestedMapId", optional_int(m.suggested_map_id)},
              {"suggestedName", optional_text(m.suggested_name)},
              {"suggestedImage", optional_text(m.suggested_image)},
              {"declined", m.declined}};
}

Json received_json(const db::CollectionSummary& r) {
  // Holds no count of possible matches, unlike the answer to a receive.
  return Json{{"id", r.id},         {"uuid", r.uuid},           {"title", r.title},
              {"sender", optional_text(r.sender)}, {"importedAt", r.imported_at}, {"maps", r.maps},
              {"have", r.have},     {"missing", r.missing}};
}

Json text_list(const std::vector<std::string>& v) {
  Json out = Json::array();
  for (const auto& t : v) out.push_back(t);
  return out;
}

Json sender_info_json(const collection_store::SenderInfo& i) {
  // Written with sender_field_text. The matching reader is parse_sender_field in
  // sender_fields_from, so a new field needs both, and the list in that function's error text as
  // well.
  Json differs = Json::array();
  for (auto f : i.differs) differs.push_back(collection_store::sender_field_text(f));
  return Json{{"itemId", i.item_id},
              {"collectionId", i.collection_id},
              {"collectionTitle", i.collection_title},
              {"sender", optional_text(i.sender)},
              {"playlists", text_list(i.playlists)},
              {"name", i.fields.name},
              {"creator", optional_text(i.fields.creator)},
              {"version", optional_text(i.fields.version)},
              {"category", optional_text(i.fields.category)},
              {"tags", text_list(i.fields.tags)},
              {"rating", optional_int(i.fields.rating)},
              {"sourceUrl", optional_text(i.fields.source_url)},
              {"notes", optional_text(i.notes)},
              {"images", text_list(i.images)},
              {"differs", std::move(differs)},
              {"olderVersion", optional_text(i.older_version)}};
}

// `fields`: a list of the seven field texts; anything else is an argument error.
Result<std::vector<collection_store::SenderField>> sender_fields_from(const command::Args& args) {
  constexpr std::string_view kFields = "fields";
  VT_TRY_ASSIGN(const json* given, args.value(kFields));
  // An empty list passes and gives an empty result, and a field named twice is kept twice. One
  // wrong element refuses the whole list, before anything is stored.
  if (!given->is_array()) return args.invalid(kFields, command::json_mismatch(*given, "a sequence"));
  std::vector<collection_store::SenderField> out;
  for (const auto& v : *given) {
    if (!v.is_string()) return args.invalid(kFields, command::json_mismatch(v, "variant identifier"));
    auto f = collection_store::parse_sender_field(v.get_ref<const std::string&>());
    if (!f)
      return args.invalid(kFields, "unknown variant `" + v.get<std::string>() +
                                       "`, expected one of `name`, `creator`, `version`, `category`, `tags`, "
                                       "`rating`, `sourceUrl`");
    out.push_back(*f);
  }
  return out;
}

Result<Json> null_or(Status s) {
  // For commands with nothing to tell: success is JSON null, and an error is passed on unchanged.
  if (!s) return std::move(s).error();
  return Json();
}

// A change of what the game may see: under the library lock, with the
// placement re-sync when the folder was in line before.
template <class F>
Result<Json> with_placement(AppState& state, F&& change) {
  const std::filesystem::path ugc = folders::resolve_ugc_folder();
  // The lock is the outer layer, so the change and the re-sync around it both happen while it is
  // held. Capturing by reference relies on the call finishing before this function returns.
  return null_or(library::with_library_lock(state, [&] { return placement::with_resync(*state.db, ugc, change); }));
}

Json receive_summary(const collection_store::ReceiveSummary& s) {
  // The order of the keys follows the one documented at ReceiveSummary.
  return Json{{"collectionId", s.collection_id}, {"updated", s.updated},   {"maps", s.maps},
              {"have", s.have},                  {"possible", s.possible}, {"missing", s.missing},
              {"newCategories", s.new_categories}};
}

}  // namespace

Result<Json> preview_collection(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(Selection selection, selection_from(args));
  // Qualified because this namespace has a function of the same name, which a plain call would
  // find first and which hides the one meant.
  VT_TRY_ASSIGN(BuiltCollection built, collection::preview_collection(*state.db, selection));
  return summary(built);
}

Result<Json> export_collection(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(Selection selection, selection_from(args));
  // All arguments are read before the export begins, so a missing `dest` can't leave a half-done
  // export behind. `sender` may be left out, the title may not.
  VT_TRY_ASSIGN(std::string title, args.get<std::string>("title"));
  VT_TRY_ASSIGN(std::optional<std::string> sender, args.opt<std::string>("sender"));
  VT_TRY_ASSIGN(std::string dest, args.get<std::string>("dest"));
  // The file may get a longer name than `dest`: "mix" is written as "mix.vantrel". The reply holds
  // only the counts and lists of the summary, not the final path.
  VT_TRY_ASSIGN(BuiltCollection built, collection::export_collection(*state.db, selection, title, sender, dest));
  return summary(built);
}

Result<Json> last_collection_sender(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(std::optional<std::string> sender, collection::last_collection_sender(*state.db));
  // Null when no export has stored a sender yet.
  return sender ? Json(*sender) : Json();
}

Result<Json> list_inbox_collections(AppState& state, const command::Args&) {
  auto folders = inbox::inbox_folder(state);
  VT_TRY_ASSIGN(auto list, collection::list_inbox_collections(*state.db, folders, process_summary_cache()));
  Json out = Json::array();
  for (const auto& c : list) out.push_back(inbox_collection_json(c));
  return out;
}

Result<Json> inspect_collection(AppState&, const command::Args& args) {
  VT_TRY_ASSIGN(std::string path, args.get<std::string>("path"));
  // Needs only the file and not the catalog, which is why the state goes unused. For the match
  // against the own maps there is preview_receive_collection.
  VT_TRY_ASSIGN(auto content, collection_read::read_collection(path));
  Json out = header_start(content.manifest);
  // Counted after cleaning, so a map the check dropped is not included; `images` likewise counts
  // the pictures that the remaining maps use, each once.
  out["maps"] = content.manifest.maps.size();
  out["playlists"] = playlist_names(content.manifest);
  out["images"] = content.images.size();
  out["warnings"] = warnings_json(content.warnings);
  return out;
}

Result<Json> collection_missing(AppState& state, const command::Args& args) {
  // Asked by playlist, while collection_possible_matches is asked by collection.
  VT_TRY_ASSIGN(int64_t playlist, args.get<int64_t>("playlistId"));
  VT_TRY_ASSIGN(auto items, collection_store::collection_missing(*state.db, playlist));
  Json out = Json::array();
  for (const auto& m : items) out.push_back(missing_item_json(m));
  return out;
}

Result<Json> collection_possible_matches(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t collection, args.get<int64_t>("collectionId"));
  VT_TRY_ASSIGN(auto matches, collection_store::collection_possible_matches(*state.db, collection));
  // `itemId` and `mapId` of one element are the pair that confirm_collection_match expects.
  Json out = Json::array();
  for (const auto& m : matches)
    out.push_back(Json{{"itemId", m.item_id},
                       {"name", m.name},
                       {"creator", optional_text(m.creator)},
                       {"mapId", m.map_id},
                       {"mapName", m.map_name}});
  return out;
}

Result<Json> confirm_collection_match(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t item, args.get<int64_t>("itemId"));
  VT_TRY_ASSIGN(int64_t map, args.get<int64_t>("mapId"));
  // A confirmed link can change which maps the game may see through a following playlist, so it
  // needs the lock and the re-sync; declining a suggestion below does not take them.
  return with_placement(state, [&] { return collection_store::confirm_match(*state.db, item, map); });
}

Result<Json> decline_collection_match(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t item, args.get<int64_t>("itemId"));
  return null_or(collection_store::decline_match(*state.db, item));
}

Result<Json> ask_collection_match_again(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t item, args.get<int64_t>("itemId"));
  return null_or(collection_store::ask_match_again(*state.db, item));
}

Result<Json> detach_collection_playlist(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t playlist, args.get<int64_t>("playlistId"));
  return null_or(collection_store::detach_playlist(*state.db, playlist));
}

Result<Json> list_collections(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(auto list, collection_store::list_collections(*state.db));
  // With nothing received yet, the answer is an empty array.
  Json out = Json::array();
  for (const auto& r : list) out.push_back(received_json(r));
  return out;
}

Result<Json> delete_collection(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  const auto collections = collection_store::collections_folder(state.data_dir);
  // The folder is worked out beforehand and passed in, since the deletion concerns the
  // collection's pictures on disk as well as its rows.
  return with_placement(state, [&] { return collection_store::delete_collection(*state.db, collections, id); });
}

Result<Json> preview_receive_collection(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(std::string path, args.get<std::string>("path"));
  VT_TRY_ASSIGN(auto p, collection_store::preview_receive(*state.db, path));
  // Refers into `p`, which must stay alive until the last key is written.
  const Manifest& m = p.content.manifest;
  Json out = header_start(m);
  out["playlists"] = playlist_names(m);
  out["images"] = p.content.images.size();
  out["warnings"] = warnings_json(p.content.warnings);
  out["known"] = p.known;
  out["maps"] = m.maps.size();
  // These three counts come from the same matching rule the receive uses. They can still differ
  // from its answer if the file or the library changes in between, as the receive reads both
  // again.
  out["have"] = p.have;
  out["possible"] = p.possible;
  out["missing"] = p.missing;
  out["differing"] = p.differing;
  return out;
}

Result<Json> sender_infos(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t map, args.get<int64_t>("mapId"));
  VT_TRY_ASSIGN(auto infos, collection_store::sender_infos(*state.db, map));
  Json out = Json::array();
  for (const auto& i : infos) out.push_back(sender_info_json(i));
  return out;
}

Result<Json> adopt_sender_fields(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t item, args.get<int64_t>("itemId"));
  // Parsed before the store is called, so an unknown field name changes nothing.
  VT_TRY_ASSIGN(auto fields, sender_fields_from(args));
  return null_or(collection_store::adopt_sender_fields(*state.db, item, fields));
}

Result<Json> receive_collection(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(std::string path, args.get<std::string>("path"));
  VT_TRY_ASSIGN(bool own_playlists, args.get<bool>("ownPlaylists"));
  // Answered before the dereference below and before the library lock is taken.
  if (!state.db) return Error::db("catalog not open");
  db::Db& d = *state.db;
  const auto ugc = folders::resolve_ugc_folder();
  const auto collections = state.data_dir / "collections";
  return library::with_library_lock(state, [&] {
    // The two layers are written out here because with_placement can only answer null, while a
    // receive has a summary to return. The return type is spelled out since the early error return
    // and the final Json would otherwise give the lambda two different types.
    return placement::with_resync(d, ugc, [&]() -> Result<Json> {
      // Takes the catalog lock itself, inside the library lock, and only for its transaction.
      VT_TRY_ASSIGN(auto summary, collection_store::receive(d, path, collections, own_playlists));
      return receive_summary(summary);
    });
  });
}

}  // namespace vantrel::collection::commands
