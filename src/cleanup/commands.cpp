/*
 * Turns the JSON arguments of the cleanup commands into typed values, calls the cleanup and shapes
 * its results as JSON. A handler reads its arguments first, then fetches the open catalog, and
 * only then starts work, so a malformed argument fails the command with nothing changed. Commands
 * that change the library run inside the library lock; where the game's folder may be affected,
 * the re-sync wraps the work within that lock. A failure of one pick or map travels as data in the
 * answer, while a failure of the whole command is returned as the error.
 */
#include "cleanup/commands.hpp"

#include "cleanup/analysis.hpp"
#include "cleanup/apply_choices.hpp"
#include "cleanup/favorites.hpp"
#include "cleanup/group_picks.hpp"
#include "cleanup/journal.hpp"
#include "cleanup/undo.hpp"
#include "core/folders.hpp"
#include "db/db.hpp"
#include "db/settings.hpp"
#include "library/library_lock.hpp"
#include "library/placement.hpp"

namespace vantrel::cleanup::commands {
namespace {

// The pointer is borrowed: the catalog stays owned by `state`. Handlers go through here so that a
// catalog that is not open becomes an error instead of a null dereference.
Result<db::Db*> catalog(AppState& state) {
  if (!state.db) return Error::db("catalog not open");
  return state.db.get();
}

using nlohmann::json;

// The order matters: a key's index here is also its position in the array form of a pick and its
// slot in `pick_from_values`. Only the last key may be absent, which `pick_from` decides by index,
// so a new key cannot simply be appended.
constexpr const char* kPickKeys[] = {"kind", "keepId", "otherId", "apply", "archiveOriginal"};

Result<GroupKind> pick_kind(const json& v) {
  if (!v.is_string()) return Error::user(command::json_mismatch(v, "a string"));
  const std::string& k = v.get_ref<const std::string&>();
  // Accepted words come from `group_kind_text`, but the error below spells its list by hand; a new
  // kind has to be added to both.
  for (GroupKind kind : {GroupKind::Version, GroupKind::Fix, GroupKind::Variant, GroupKind::Duplicate})
    if (k == group_kind_text(kind)) return kind;
  return Error::user("unknown variant `" + k + "`, expected one of `version`, `fix`, `variant`, `duplicate`");
}

// The pick's values in key order; the last one may be missing (or null).
Result<GroupPick> pick_from_values(const json* values[5]) {
  // The first four pointers are dereferenced unchecked, so the caller must have filled them.
  // Conversion stops at the first bad value in key order, and that one is reported.
  GroupPick p;
  VT_TRY_ASSIGN(p.kind, pick_kind(*values[0]));
  VT_TRY_ASSIGN(p.keep_id, command::detail::convert<int64_t>(*values[1]));
  VT_TRY_ASSIGN(p.other_id, command::detail::convert<int64_t>(*values[2]));
  VT_TRY_ASSIGN(p.apply, command::detail::convert<bool>(*values[3]));
  // A null pointer means the value was not given, a JSON null that it was given as nothing; both
  // leave `archive_original` at its default.
  if (values[4] && !values[4]->is_null()) {
    VT_TRY_ASSIGN(p.archive_original, command::detail::convert<bool>(*values[4]));
  }
  return p;
}

Result<GroupPick> pick_from(const json& v) {
  // Starts out all null, so a slot that is never filled reads as missing. The pointers lead into
  // `v`, which has to outlive them.
  const json* values[5] = {};
  if (v.is_array()) {
    // This check also keeps the loop below inside the five slots. With four elements, slot 4 stays
    // null and the pick has no `archiveOriginal`.
    if (v.size() != 4 && v.size() != 5)
      return Error::user("invalid length " + std::to_string(v.size()) + ", expected 4 or 5 elements");
    for (std::size_t i = 0; i < v.size(); ++i) values[i] = &v[i];
  } else if (v.is_object()) {
    // Keys outside the list are never looked up and so pass without an error. A missing key among
    // the first four stops here, which gives `pick_from_values` its guarantee.
    for (int i = 0; i < 5; ++i) {
      auto it = v.find(kPickKeys[i]);
      if (it != v.end()) values[i] = &*it;
      else if (i < 4) return Error::user(std::string("missing field `") + kPickKeys[i] + "`");
    }
  } else {
    return Error::user(command::json_mismatch(v, "struct GroupPick"));
  }
  return pick_from_values(values);
}

Result<std::vector<GroupPick>> picks_from(const command::Args& args) {
  VT_TRY_ASSIGN(const json* given, args.value("picks"));
  if (!given->is_array()) return args.invalid("picks", command::json_mismatch(*given, "a sequence"));
  std::vector<GroupPick> picks;
  picks.reserve(given->size());
  for (const json& v : *given) {
    auto p = pick_from(v);
    // The plain text of the pick's error is wrapped again so that the message names the argument
    // `picks`. One bad pick discards those already read.
    if (!p) return args.invalid("picks", p.error().text());
    picks.push_back(*p);
  }
  return picks;
}

// A member of one record of the list argument `key`, converted as the
// bridge converts its own arguments; a missing member is an error unless T
// is optional.
template <class T>
Result<T> member(const command::Args& args, std::string_view key, const json& record, const char* name) {
  auto it = record.find(name);
  if (it == record.end()) {
    // Decided at compile time by T: a choice without `version` yields an empty optional, one
    // without `displayName` falls through to the missing-field error.
    if constexpr (command::detail::is_optional<T>::value) return T{};
    return args.invalid(key, std::string("missing field `") + name + "`");
  }
  auto v = command::detail::convert<T>(*it);
  if (!v) return args.invalid(key, v.error().text());
  return std::move(v).value();
}

// The list argument `key`, each record read by `read`; other keys ignored.
template <class Item, class Read>
Result<std::vector<Item>> records(const command::Args& args, std::string_view key, const char* type, Read&& read) {
  VT_TRY_ASSIGN(const json* given, args.value(key));
  if (!given->is_array()) return args.invalid(key, command::json_mismatch(*given, "a sequence"));
  std::vector<Item> out;
  out.reserve(given->size());
  for (const json& r : *given) {
    if (!r.is_object()) return args.invalid(key, command::json_mismatch(r, type));
    // The error of `read` is passed on unchanged, because `member` has already tied it to the
    // argument's key.
    VT_TRY_ASSIGN(Item item, read(r));
    out.push_back(std::move(item));
  }
  return out;
}

Result<std::vector<NameChoice>> name_choices(const command::Args& args) {
  return records<NameChoice>(args, "choices", "struct NameChoice", [&](const json& r) -> Result<NameChoice> {
    NameChoice ch;
    VT_TRY_ASSIGN(ch.map_id, member<int64_t>(args, "choices", r, "mapId"));
    VT_TRY_ASSIGN(ch.display_name, member<std::string>(args, "choices", r, "displayName"));
    VT_TRY_ASSIGN(ch.version, member<std::optional<std::string>>(args, "choices", r, "version"));
    VT_TRY_ASSIGN(ch.creator, member<std::optional<std::string>>(args, "choices", r, "creator"));
    return ch;
  });
}

Result<std::vector<CategoryPick>> category_picks(const command::Args& args) {
  return records<CategoryPick>(args, "picks", "struct CategoryPick", [&](const json& r) -> Result<CategoryPick> {
    CategoryPick p;
    VT_TRY_ASSIGN(p.map_id, member<int64_t>(args, "picks", r, "mapId"));
    VT_TRY_ASSIGN(p.category, member<std::string>(args, "picks", r, "category"));
    return p;
  });
}

}  // namespace

Result<command::Json> apply_cleanup_groups(AppState& state, const command::Args& args) {
  // The whole list is converted before the lock is taken: if the third of three picks is
  // malformed, the first two are not applied either.
  VT_TRY_ASSIGN(const std::vector<GroupPick> picks, picks_from(args));
  VT_TRY_ASSIGN(const bool new_pass, args.get<bool>("newPass"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  const auto ugc = folders::resolve_ugc_folder();
  return library::with_library_lock(state, [&] {
    return placement::with_resync(*d, ugc, [&]() -> Result<command::Json> {
      VT_TRY_ASSIGN(auto results, cleanup::apply_cleanup_groups(*d, ugc, picks, new_pass));
      command::Json out = command::Json::array();
      for (const GroupResult& r : results) {
        command::Json o = command::Json::object();
        o["otherId"] = r.other_id;
        o["ok"] = r.ok;
        // The key is present in every answer object; a default-constructed value is JSON null,
        // which stands for "no error".
        o["error"] = r.error ? command::Json(*r.error) : command::Json();
        out.push_back(std::move(o));
      }
      return out;
    });
  });
}

Result<command::Json> apply_cleanup_favorites(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(const auto map_ids, args.get<std::vector<int64_t>>("mapIds"));
  VT_TRY_ASSIGN(const std::string name, args.get<std::string>("playlistName"));
  VT_TRY_ASSIGN(const bool new_pass, args.get<bool>("newPass"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  const auto ugc = folders::resolve_ugc_folder();
  return library::with_library_lock(state, [&] {
    return placement::with_resync(*d, ugc, [&]() -> Result<command::Json> {
      VT_TRY_ASSIGN(FavoritesOutcome r, cleanup::apply_cleanup_favorites(*d, map_ids, name, new_pass));
      command::Json o = command::Json::object();
      o["favorites"] = r.favorites;
      o["playlist"] = r.playlist ? command::Json(*r.playlist) : command::Json();
      return o;
    });
  });
}

// Reports results in the order given. `filename` is written for failed maps too, so a reader has
// to go by `ok` to tell whether the step worked.
command::Json item_results_json(const std::vector<ItemResult>& results) {
  command::Json out = command::Json::array();
  for (const auto& r : results) {
    command::Json o = command::Json::object();
    o["id"] = r.id;
    o["ok"] = r.ok;
    o["filename"] = r.filename;
    o["error"] = r.error ? command::Json(*r.error) : command::Json();
    out.push_back(std::move(o));
  }
  return out;
}

Result<command::Json> preview_cleanup_names(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(auto choices, name_choices(args));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(auto names, preview_name_choices(*d, choices));
  command::Json out = command::Json::object();
  // JSON object keys are strings, so the numeric id is written as text: map 17 becomes the key
  // "17".
  for (auto& [id, name] : names) out[std::to_string(id)] = std::move(name);
  return out;
}

Result<command::Json> apply_cleanup_names(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(auto choices, name_choices(args));
  VT_TRY_ASSIGN(bool new_pass, args.get<bool>("newPass"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  const auto ugc = folders::resolve_ugc_folder();
  // Only the lock surrounds the work here; this handler adds no re-sync of its own. The macro
  // unwraps the result after the lock's call has returned, so the JSON is built outside it.
  VT_TRY_ASSIGN(auto results, library::with_library_lock(state, [&] {
                  return apply_name_choices(*d, ugc, choices, new_pass);
                }));
  return item_results_json(results);
}

Result<command::Json> apply_cleanup_categories(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(auto picks, category_picks(args));
  VT_TRY_ASSIGN(bool new_pass, args.get<bool>("newPass"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  const auto ugc = folders::resolve_ugc_folder();
  // Asked before the lock: a new category changes what the game sees only
  // when it sees maps by categories.
  VT_TRY_ASSIGN(auto selected, db::selected_category_names(*d));
  // Kept in one lambda so that the paths with and without re-sync run exactly the same step. It
  // captures by reference, which holds because it is only used within this call.
  auto work = [&] { return apply_category_picks(*d, ugc, picks, new_pass); };
  VT_TRY_ASSIGN(auto results, library::with_library_lock(state, [&] {
                  // With no category selected the work runs directly and the game's folder is left
                  // alone; with at least one, the re-sync wraps it.
                  return selected.empty() ? work() : placement::with_resync(*d, ugc, work);
                }));
  return item_results_json(results);
}

Result<command::Bytes> analyze_cleanup(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(Analysis a, cleanup_analysis(*d));
  // The text is already serialized, so it goes out as bytes with its type instead of being parsed
  // into a JSON value again.
  return command::Bytes{analysis_json(a), "application/json"};
}

Result<command::Json> get_cleanup_undo_count(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // Only the loading needs the connection; the count is taken from the loaded journal afterwards.
  // A journal that fails to load is returned as an error and not counted as 0.
  VT_TRY_ASSIGN(Journal journal, d->with([](db::Conn& c) { return load_journal(c); }));
  return command::Json(undo_count(journal));
}

Result<command::Json> undo_cleanup(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  const auto ugc = folders::resolve_ugc_folder();
  return library::with_library_lock(state, [&] {
    return placement::with_resync(*d, ugc, [&]() -> Result<command::Json> {
      // Maps that were kept and problems met on the way are part of a successful answer; only an
      // undo that fails as a whole leaves through the error path.
      VT_TRY_ASSIGN(UndoResult r, undo_last(*d, ugc));
      command::Json o = command::Json::object();
      o["restored"] = r.restored;
      o["kept"] = r.kept;
      o["problems"] = r.problems;
      return o;
    });
  });
}

}  // namespace vantrel::cleanup::commands
