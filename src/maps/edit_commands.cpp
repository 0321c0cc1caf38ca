// Handlers of the category commands and the map edits.
#include "core/folders.hpp"
#include "db/categories.hpp"
#include "db/category_table.hpp"
#include "db/db.hpp"
#include "library/placement.hpp"
#include "maps/command_support.hpp"
#include "maps/commands.hpp"
#include "maps/map_edits.hpp"

namespace vantrel::maps::commands {
namespace {

using nlohmann::json;

// A missing field and an explicit null both give an empty optional, while "" stays a present,
// empty text, so later code can tell the two apart. The error is filed under `key`, the argument
// that holds the record, and not under the field's name.
Result<std::optional<std::string>> opt_text(const command::Args& args, std::string_view key, const json& record,
                                            const char* field) {
  auto it = record.find(field);
  if (it == record.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return args.invalid(key, command::json_mismatch(*it, "a string"));
  return std::optional<std::string>(it->get<std::string>());
}

// A change that can alter what the game sees when it sees maps by
// categories: then under the library lock inside the re-sync; else as it is.
template <class F>
Status category_change(AppState& state, db::Db& d, F&& work) {
  // With no category selected the work runs directly, with neither the library lock nor a re-sync.
  // `work` therefore has to be complete by itself and return a Status, and must not count on the
  // lock being held.
  if (!edits::categories_selected_for_pubg(d)) return work();
  auto ugc = folders::resolve_ugc_folder();
  // The lock is taken outside the re-sync, so it covers the catalog change and the placement that
  // follows from it as one step.
  return locked(state, [&] { return placement::with_resync(d, ugc, work); });
}

}  // namespace

// Checks run from the outside in, and `name` is looked at only for "set". So {"mode": "auto",
// "name": 5} is accepted as automatic, while {"mode": "set"} is refused for the missing name.
// Modes are compared exactly: "Auto" is an unknown variant.
Result<db::CategoryChoice> category_choice_from(const command::Args& args, std::string_view key, const json& v) {
  if (!v.is_object()) return args.invalid(key, command::json_mismatch(v, "struct CategoryChoice"));
  auto mode = v.find("mode");
  if (mode == v.end()) return args.invalid(key, "missing field `mode`");
  if (!mode->is_string()) return args.invalid(key, command::json_mismatch(*mode, "a string"));
  std::string m = mode->get<std::string>();
  if (m == "auto") return db::CategoryChoice::automatic();
  if (m == "none") return db::CategoryChoice::none();
  if (m != "set") return args.invalid(key, "unknown variant `" + m + "`, expected one of `auto`, `none`, `set`");
  auto name = v.find("name");
  if (name == v.end()) return args.invalid(key, "missing field `name`");
  if (!name->is_string()) return args.invalid(key, command::json_mismatch(*name, "a string"));
  return db::CategoryChoice::set(name->get<std::string>());
}

// Reads the record field by field and stops at the first bad one, so a caller gets a complete
// update or an error. Fields that are left out keep the defaults of MapMetadataUpdate.
Result<db::MapMetadataUpdate> metadata_update_from(const command::Args& args, std::string_view key) {
  VT_TRY_ASSIGN(const json* given, args.value(key));
  const json& v = *given;
  if (!v.is_object()) return args.invalid(key, command::json_mismatch(v, "struct MapMetadataUpdate"));
  db::MapMetadataUpdate u;
  VT_TRY_ASSIGN(u.display_name, opt_text(args, key, v, "displayName"));
  // Null counts as left out and must be skipped here, because category_choice_from accepts objects
  // only. Making a map have no category is a choice of its own, {"mode": "none"}.
  if (auto c = v.find("category"); c != v.end() && !c->is_null()) {
    VT_TRY_ASSIGN(u.category, category_choice_from(args, key, *c));
  }
  VT_TRY_ASSIGN(u.creator, opt_text(args, key, v, "creator"));
  VT_TRY_ASSIGN(u.version, opt_text(args, key, v, "version"));
  VT_TRY_ASSIGN(u.notes, opt_text(args, key, v, "notes"));
  if (auto r = v.find("rating"); r != v.end() && !r->is_null()) {
    // This bounds the number to 32 bits and no further: 3000000000 is refused because it is above
    // 2147483647. The converter's error is wrapped again so that it names the argument.
    auto rating = command::detail::convert_int(*r, INT32_MIN, INT32_MAX, "i32");
    if (!rating) return args.invalid(key, rating.error().text());
    u.rating = *rating;
  }
  // Unlike the other fields, a null here is not treated as left out but goes to the converter like
  // any other value.
  if (auto t = v.find("tags"); t != v.end()) {
    auto tags = command::detail::convert<std::vector<std::string>>(*t);
    if (!tags) return args.invalid(key, tags.error().text());
    u.tags = std::move(tags).value();
  }
  VT_TRY_ASSIGN(u.source_url, opt_text(args, key, v, "sourceUrl"));
  VT_TRY_ASSIGN(u.summary, opt_text(args, key, v, "summary"));
  VT_TRY_ASSIGN(u.description, opt_text(args, key, v, "description"));
  return u;
}

// Only `label` is required. {"label": "night"} is a full record, with `fix` and `of` left at their
// defaults.
Result<db::VariantUpdate> variant_update_from(const command::Args& args, std::string_view key) {
  VT_TRY_ASSIGN(const json* given, args.value(key));
  const json& v = *given;
  if (!v.is_object()) return args.invalid(key, command::json_mismatch(v, "struct VariantUpdate"));
  db::VariantUpdate u;
  auto label = v.find("label");
  if (label == v.end()) return args.invalid(key, "missing field `label`");
  if (!label->is_string()) return args.invalid(key, command::json_mismatch(*label, "a string"));
  u.label = label->get<std::string>();
  if (auto f = v.find("fix"); f != v.end() && !f->is_null()) {
    if (!f->is_boolean()) return args.invalid(key, command::json_mismatch(*f, "a boolean"));
    u.fix = f->get<bool>();
  }
  if (auto o = v.find("of"); o != v.end() && !o->is_null()) {
    // `of` is a map id, so it gets the full 64-bit range, unlike the 32-bit rating above.
    auto of = command::detail::convert_int(*o, INT64_MIN, INT64_MAX, "i64");
    if (!of) return args.invalid(key, of.error().text());
    u.of = *of;
  }
  return u;
}

// Categories.

Result<command::Json> list_categories(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(auto rows, db::list_categories(*d));
  command::Json out = command::Json::array();
  for (const auto& c : rows) {
    command::Json o = command::Json::object();
    o["id"] = c.id;
    o["name"] = c.name;
    o["keywords"] = c.keywords;
    o["sortOrder"] = c.sort_order;
    o["builtin"] = c.builtin;
    // The key stays in the record with null when the category has no builtin key.
    o["builtinKey"] = c.builtin_key ? command::Json(*c.builtin_key) : command::Json();
    o["color"] = c.color;
    o["icon"] = c.icon;
    out.push_back(std::move(o));
  }
  return out;
}

Result<command::Json> create_category(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(std::string name, args.get<std::string>("name"));
  VT_TRY_ASSIGN(auto keywords, args.get<std::vector<std::string>>("keywords"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(int64_t id, d->with([&](db::Conn& c) -> Result<int64_t> {
                  // The id is returned only after the commit went through, so a failed commit
                  // gives an error and never the id of a row that was not kept. This handler does
                  // not go through category_change, so no re-sync follows.
                  VT_TRY_ASSIGN(db::Tx tx, c.begin());
                  VT_TRY_ASSIGN(int64_t made, db::insert_category(c, name, keywords));
                  VT_TRY(tx.commit());
                  return made;
                }));
  return command::Json(id);
}

Result<command::Json> update_category(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(std::string name, args.get<std::string>("name"));
  VT_TRY_ASSIGN(auto keywords, args.get<std::vector<std::string>>("keywords"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // The catalog is entered inside the work, not around category_change. This keeps one order,
  // library lock first and catalog second; entering the catalog first would hold it while waiting
  // for the lock.
  return null_or(category_change(state, *d, [&] {
    return d->with([&](db::Conn& c) { return db::update_category(c, id, name, keywords); });
  }));
}

Result<command::Json> set_category_style(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(std::string color, args.get<std::string>("color"));
  VT_TRY_ASSIGN(std::string icon, args.get<std::string>("icon"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // Colour and icon go straight to the catalog, without the library lock or a re-sync. The
  // commit's own status is the result, so a failed commit reaches the interface as an error.
  return null_or(d->with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    VT_TRY(db::update_style(c, id, color, icon));
    return tx.commit();
  }));
}

Result<command::Json> delete_category(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // Removing a category can change which maps belong to a selection, so it takes the same path as
  // an update of name or keywords.
  return null_or(category_change(state, *d, [&] {
    return d->with([&](db::Conn& c) { return db::remove_category(c, id); });
  }));
}

Result<command::Json> reorder_categories(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("ids"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // The position of each id in the list carries the request, so the list is handed on in the order
  // it arrived.
  return null_or(d->with([&](db::Conn& c) { return db::reorder_categories(c, ids); }));
}

Result<command::Json> restore_default_categories(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(int64_t n, d->with([](db::Conn& c) { return db::restore_default_categories(c); }));
  return command::Json(n);
}

Result<command::Json> set_map_category(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("ids"));
  // The choice is a record and not a plain value, so it is fetched raw and read by the same
  // function as the category in a metadata update. Both places thus accept and refuse the same
  // shapes.
  VT_TRY_ASSIGN(const json* raw, args.value("choice"));
  VT_TRY_ASSIGN(db::CategoryChoice choice, category_choice_from(args, "choice", *raw));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // One choice is applied to all ids in a single catalog call, so a selection of many maps causes
  // one re-sync and not one for each map.
  return null_or(category_change(state, *d, [&] {
    return d->with([&](db::Conn& c) { return db::set_category(c, ids, choice); });
  }));
}

// Map edits.

Result<command::Json> update_map_metadata(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::MapMetadataUpdate update, metadata_update_from(args, "update"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // The path does not depend on which fields are set: while categories are selected, even an edit
  // of the notes alone takes the library lock and the re-sync.
  return null_or(category_change(state, *d, [&] { return edits::update_map_metadata(*d, id, update); }));
}

Result<command::Json> preview_map_name(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::MapMetadataUpdate update, metadata_update_from(args, "update"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // No lock or re-sync is needed, because the edit is rolled back inside the preview. `update` can
  // be moved as nothing reads it afterwards.
  VT_TRY_ASSIGN(std::string name, edits::preview_map_name(*d, id, std::move(update)));
  return command::Json(name);
}

Result<command::Json> set_map_rating(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("ids"));
  // An empty rating is valid and removes the stars. The range of 1 to 5 is checked in
  // edits::set_map_rating.
  VT_TRY_ASSIGN(std::optional<int64_t> rating, args.opt<int64_t>("rating"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  return null_or(edits::set_map_rating(*d, ids, rating));
}

Result<command::Json> add_map_tag(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("ids"));
  VT_TRY_ASSIGN(std::string tag, args.get<std::string>("tag"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  return null_or(d->with([&](db::Conn& c) { return db::add_tag(c, ids, tag); }));
}

Result<command::Json> remove_map_tag(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("ids"));
  VT_TRY_ASSIGN(std::string tag, args.get<std::string>("tag"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  return null_or(edits::remove_map_tag(*d, ids, tag));
}

Result<command::Json> set_map_variant(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::VariantUpdate update, variant_update_from(args, "variant"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  // Linking a variant can rename the file, hence the lock. A rename that fails is not an error
  // here: the answer is then the old file name, so the interface should show what it gets back.
  VT_TRY_ASSIGN(std::string name, locked(state, [&] { return edits::set_map_variant(*d, ugc, id, update); }));
  return command::Json(name);
}

Result<command::Json> clear_map_variant(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // Only catalog columns change and the file keeps its name, so the library lock is not taken.
  return null_or(edits::clear_map_variant(*d, id));
}

Result<command::Json> confirm_variant_current(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  return null_or(edits::confirm_variant_current(*d, id));
}

Result<command::Json> dismiss_variant_hint(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // After clear_map_variant this call is not needed, since that update already marks the hint as
  // dismissed.
  return null_or(d->with([&](db::Conn& c) { return db::dismiss_variant_hint(c, id); }));
}

}  // namespace vantrel::maps::commands
