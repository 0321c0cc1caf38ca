/*
 * Answers the interface's requests about map records, renames, versions and naming options by
 * turning them into catalog calls. A handler reads its arguments first and asks for the catalog
 * after that, so a bad argument is reported even when the catalog is not open. Handlers that apply
 * a rename or change versions also resolve the UGC folder and run their work through the library
 * lock, while the reads and the naming options use the catalog alone. Answers leave as a JSON
 * value, or as finished JSON text where the field order has to hold.
 */
#include "maps/commands.hpp"

#include "core/folders.hpp"
#include "db/db.hpp"
#include "db/derived_library.hpp"
#include "db/history.hpp"
#include "db/map_record.hpp"
#include "db/naming_options.hpp"
#include "db/versions.hpp"
#include "maps/command_support.hpp"
#include "maps/rename.hpp"
#include "maps/version_files.hpp"

namespace vantrel::maps::commands {

namespace {
// The text must already be complete JSON: it is only labelled here, not parsed or escaped.
command::Bytes json_text(std::string text) { return command::Bytes{std::move(text), "application/json"}; }

// Optional columns become null instead of being left out, so the interface finds the same keys in
// each row.
command::Json version_json(const db::MapVersion& v) {
  command::Json o = command::Json::object();
  o["id"] = v.id;
  o["mapId"] = v.map_id;
  o["fileHash"] = v.file_hash;
  o["fileSize"] = v.file_size ? command::Json(*v.file_size) : command::Json();
  o["fileMtime"] = v.file_mtime ? command::Json(*v.file_mtime) : command::Json();
  o["versionLabel"] = v.version_label;
  o["labelSource"] = db::label_source_text(v.label_source);
  o["originalFilename"] = v.original_filename ? command::Json(*v.original_filename) : command::Json();
  o["storedFilename"] = v.stored_filename ? command::Json(*v.stored_filename) : command::Json();
  o["isCurrent"] = v.is_current;
  o["addedAt"] = v.added_at;
  return o;
}

// Built from fixed pieces only, so nothing needs escaping. The keys are the ones options_from
// reads, which lets the interface send this answer back as `options` unchanged.
std::string options_json(const naming::NamingOptions& o) {
  std::string out = "{\"category\":";
  out += o.category ? "true" : "false";
  out += ",\"version\":";
  out += o.version ? "true" : "false";
  out += ",\"creator\":";
  out += o.creator ? "true" : "false";
  out += '}';
  return out;
}

// An object with the three boolean keys (others ignored), or an array of
// exactly three booleans in the order category, version, creator.
Result<naming::NamingOptions> options_from(const command::Args& args) {
  VT_TRY_ASSIGN(const nlohmann::json* value, args.value("options"));
  const nlohmann::json& v = *value;
  naming::NamingOptions o;
  if (v.is_array()) {
    // The length must be settled before the elements are read by index: [true, false] is refused
    // with "invalid length 2, expected 3".
    if (v.size() != 3) return args.invalid("options", "invalid length " + std::to_string(v.size()) + ", expected 3");
    // All three types are checked before the first get<bool>(), which throws on any other JSON
    // type.
    for (const auto& e : v)
      if (!e.is_boolean()) return args.invalid("options", command::json_mismatch(e, "a boolean"));
    // Position alone decides: [true, false, true] turns category on, version off and creator on.
    o.category = v[0].get<bool>();
    o.version = v[1].get<bool>();
    o.creator = v[2].get<bool>();
    return o;
  }
  if (!v.is_object()) return args.invalid("options", command::json_mismatch(v, "struct NamingOptions"));
  // No key has a default: {"category": true} stops at "version" with a missing field error. The
  // loop also protects the reads below it, because operator[] on a const JSON object must not be
  // called with a key that is absent.
  for (const char* key : {"category", "version", "creator"}) {
    auto it = v.find(key);
    if (it == v.end()) return args.invalid("options", std::string("missing field `") + key + "`");
    if (!it->is_boolean()) return args.invalid("options", command::json_mismatch(*it, "a boolean"));
  }
  o.category = v["category"].get<bool>();
  o.version = v["version"].get<bool>();
  o.creator = v["creator"].get<bool>();
  return o;
}
}  // namespace

Result<command::Bytes> list_local_maps(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // Written from the kept records under the lock: no copy of the library
  // between the catalog and the answer.
  VT_TRY_ASSIGN(std::string text, d->with([](db::Conn& c) -> Result<std::string> {
    // `lib` points at records the catalog keeps, so the text is finished inside the callback and
    // only the string leaves it.
    VT_TRY_ASSIGN(const db::DerivedLibrary* lib, db::derived_library(c));
    return db::maps_json(lib->records());
  }));
  return json_text(std::move(text));
}

Result<command::Bytes> get_local_map(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(auto map, db::get_map(*d, id));
  // An id without a map is a normal answer here, whereas preview_rename_map refuses it with an
  // error.
  if (!map) return json_text("null");
  std::string out;
  db::append_map_json(out, *map);
  return json_text(std::move(out));
}

// Renames.

Result<command::Json> preview_rename_map(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(auto map, db::get_map(*d, id));
  if (!map) return rename::map_gone_error();
  // Computed outside the library lock and only as a proposal. Files can change before
  // apply_rename_map runs, which is why that handler takes the id alone and works the name out
  // again.
  rename::RenameProposal p = rename::rename_proposal(folders::resolve_ugc_folder(), *map);
  command::Json o = command::Json::object();
  o["currentFilename"] = p.current;
  o["proposedFilename"] = p.proposed;
  o["changes"] = p.changes;
  o["conflict"] = p.conflict ? command::Json(*p.conflict) : command::Json();
  return o;
}

Result<command::Json> apply_rename_map(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  // The answer is the name the rename reports, not the one an earlier preview showed.
  VT_TRY_ASSIGN(std::string name, locked(state, [&] { return rename::rename_after_edit(*d, ugc, id); }));
  return command::Json(name);
}

Result<command::Bytes> list_filename_history(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("mapId"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(auto rows, d->with([&](db::Conn& c) { return db::filename_history(c, id); }));
  std::string out = "[";
  for (const auto& r : rows) {
    // The bracket is already in `out`, so a length above 1 means an entry was written before this
    // one. No rows give [], two rows give [a,b].
    if (out.size() > 1) out += ',';
    out += db::history_entry_json(r);
  }
  out += ']';
  return json_text(std::move(out));
}

Result<command::Json> restore_filename(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("mapId"));
  VT_TRY_ASSIGN(std::string filename, args.get<std::string>("filename"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  VT_TRY_ASSIGN(std::string name, locked(state, [&] { return rename::restore_filename(*d, ugc, id, filename); }));
  return command::Json(name);
}

// Versions.

Result<command::Json> list_map_versions(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("mapId"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(auto rows, d->with([&](db::Conn& c) { return db::versions_of_map(c, id); }));
  // Starting from array() makes a map without version rows answer [] and not null. The rows keep
  // the order the catalog returned.
  command::Json out = command::Json::array();
  for (const auto& v : rows) out.push_back(version_json(v));
  return out;
}

Result<command::Json> activate_map_version(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("versionId"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  // The version id is enough, no map id is sent along. null_or turns success into null and hands
  // an error on unchanged.
  return null_or(locked(state, [&] { return versions::activate_map_version(*d, ugc, id); }));
}

Result<command::Json> delete_map_version(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("versionId"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  return null_or(locked(state, [&] { return versions::delete_map_version(*d, ugc, id); }));
}

// Naming options.

Result<command::Bytes> get_naming_options(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(auto o, d->with([](db::Conn& c) { return db::get_naming_options(c); }));
  return json_text(options_json(o));
}

Result<command::Json> set_naming_options(AppState& state, const command::Args& args) {
  // The whole record is read before anything is stored, so a refused one leaves the saved switches
  // as they were, and an accepted one sets all three.
  VT_TRY_ASSIGN(naming::NamingOptions o, options_from(args));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY(d->with([&](db::Conn& c) { return db::set_naming_options(c, o); }));
  return command::Json();
}

}  // namespace vantrel::maps::commands
