#include "collections/commands.hpp"

#include "collections/collection.hpp"
#include "collections/collection_store.hpp"
#include "core/folders.hpp"
#include "db/db.hpp"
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
  VT_TRY_ASSIGN(const json* given, args.value(kSelection));
  const json& v = *given;
  if (!v.is_object()) return args.invalid(kSelection, command::json_mismatch(v, "adjacently tagged enum Selection"));
  auto kind = v.find("kind");
  if (kind == v.end()) return args.invalid(kSelection, "missing field `kind`");
  if (!kind->is_string()) return args.invalid(kSelection, command::json_mismatch(*kind, "variant identifier"));
  const std::string& k = kind->get_ref<const std::string&>();
  auto ids = v.find("ids");
  if (k == "library") {
    if (ids != v.end() && !ids->is_null()) return args.invalid(kSelection, command::json_mismatch(*ids, "unit"));
    return Selection{Selection::Kind::Library, {}};
  }
  if (k != "playlists")
    return args.invalid(kSelection, "unknown variant `" + k + "`, expected `library` or `playlists`");
  if (ids == v.end()) return args.invalid(kSelection, "missing field `ids`");
  auto list = command::detail::convert<std::vector<int64_t>>(*ids);
  if (!list) return args.invalid(kSelection, list.error().text());
  return Selection{Selection::Kind::Playlists, std::move(*list)};
}

Json summary(const BuiltCollection& b) {
  Json unlinked = Json::array();
  for (const auto& u : b.without_link) unlinked.push_back(Json{{"id", u.id}, {"name", u.name}});
  return Json{{"maps", b.manifest.maps.size()},
              {"playlists", b.manifest.playlists.size()},
              {"images", b.pictures.size()},
              {"withoutLink", std::move(unlinked)},
              {"missingImages", b.missing_images},
              {"skippedExternalImages", b.skipped_external_images}};
}

Json receive_summary(const collection_store::ReceiveSummary& s) {
  return Json{{"collectionId", s.collection_id}, {"updated", s.updated},   {"maps", s.maps},
              {"have", s.have},                  {"possible", s.possible}, {"missing", s.missing},
              {"newCategories", s.new_categories}};
}

}  // namespace

Result<Json> preview_collection(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(Selection selection, selection_from(args));
  VT_TRY_ASSIGN(BuiltCollection built, collection::preview_collection(*state.db, selection));
  return summary(built);
}

Result<Json> export_collection(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(Selection selection, selection_from(args));
  VT_TRY_ASSIGN(std::string title, args.get<std::string>("title"));
  VT_TRY_ASSIGN(std::optional<std::string> sender, args.opt<std::string>("sender"));
  VT_TRY_ASSIGN(std::string dest, args.get<std::string>("dest"));
  VT_TRY_ASSIGN(BuiltCollection built, collection::export_collection(*state.db, selection, title, sender, dest));
  return summary(built);
}

Result<Json> last_collection_sender(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(std::optional<std::string> sender, collection::last_collection_sender(*state.db));
  return sender ? Json(*sender) : Json();
}

Result<Json> receive_collection(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(std::string path, args.get<std::string>("path"));
  VT_TRY_ASSIGN(bool own_playlists, args.get<bool>("ownPlaylists"));
  if (!state.db) return Error::db("catalog not open");
  db::Db& d = *state.db;
  const auto ugc = folders::resolve_ugc_folder();
  const auto collections = state.data_dir / "collections";
  return library::with_library_lock(state, [&] {
    return placement::with_resync(d, ugc, [&]() -> Result<Json> {
      VT_TRY_ASSIGN(auto summary, collection_store::receive(d, path, collections, own_playlists));
      return receive_summary(summary);
    });
  });
}

}  // namespace vantrel::collection::commands
