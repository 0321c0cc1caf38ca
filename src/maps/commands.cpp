#include "maps/commands.hpp"

#include "db/db.hpp"
#include "db/map_record.hpp"
#include "db/naming_options.hpp"

namespace vantrel::maps::commands {

namespace {
app::Bytes json_text(std::string text) { return app::Bytes{std::move(text), "application/json"}; }

Result<db::Db*> catalog(AppState& state) {
  if (!state.db) return Error::db("catalog not open");
  return state.db.get();
}

std::string options_json(const names::NamingOptions& o) {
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
Result<names::NamingOptions> options_from(const app::Args& args) {
  VT_TRY_ASSIGN(const nlohmann::json* value, args.value("options"));
  const nlohmann::json& v = *value;
  names::NamingOptions o;
  if (v.is_array()) {
    if (v.size() != 3) return args.invalid("options", "invalid length " + std::to_string(v.size()) + ", expected 3");
    for (const auto& e : v)
      if (!e.is_boolean()) return args.invalid("options", app::json_mismatch(e, "a boolean"));
    o.category = v[0].get<bool>();
    o.version = v[1].get<bool>();
    o.creator = v[2].get<bool>();
    return o;
  }
  if (!v.is_object()) return args.invalid("options", app::json_mismatch(v, "struct NamingOptions"));
  for (const char* key : {"category", "version", "creator"}) {
    auto it = v.find(key);
    if (it == v.end()) return args.invalid("options", std::string("missing field `") + key + "`");
    if (!it->is_boolean()) return args.invalid("options", app::json_mismatch(*it, "a boolean"));
  }
  o.category = v["category"].get<bool>();
  o.version = v["version"].get<bool>();
  o.creator = v["creator"].get<bool>();
  return o;
}
}  // namespace

Result<app::Bytes> list_local_maps(AppState& state, const app::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(auto maps, db::list_maps(*d));
  return json_text(db::maps_json(maps));
}

Result<app::Bytes> get_local_map(AppState& state, const app::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(auto map, db::get_map(*d, id));
  if (!map) return json_text("null");
  std::string out;
  db::append_map_json(out, *map);
  return json_text(std::move(out));
}

Result<app::Bytes> get_naming_options(AppState& state, const app::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(auto o, d->with([](db::Conn& c) { return db::get_naming_options(c); }));
  return json_text(options_json(o));
}

Result<app::Json> set_naming_options(AppState& state, const app::Args& args) {
  VT_TRY_ASSIGN(names::NamingOptions o, options_from(args));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY(d->with([&](db::Conn& c) { return db::set_naming_options(c, o); }));
  return app::Json();
}

}  // namespace vantrel::maps::commands
