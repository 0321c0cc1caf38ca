/*
 * Unpacks command arguments, calls the catalog, the picture store, the Steam import or the
 * gallery, and packs the outcome as JSON or bytes. Arguments are read before a lock is taken.
 * Single adds and the delete take the pictures lock here, while the Steam and gallery imports are
 * handed the mutex. The Steam commands share the shot table in the state: a listing fills it, and
 * the preview and the import look up their ids in it, so a listing has to come first.
 */
#include "pictures/commands.hpp"

#include <mutex>
#include <string>
#include <string_view>

#include "db/db.hpp"
#include "db/map_record.hpp"
#include "db/screenshots.hpp"
#include "db/settings.hpp"
#include "pictures/gallery.hpp"
#include "pictures/screenshots.hpp"
#include "pictures/steam.hpp"
#include "pictures/steam_import.hpp"
#include "platform/env.hpp"
#include "platform/known_folders.hpp"

namespace vantrel::pictures::commands {

namespace fs = std::filesystem;
using command::Json;

namespace {

db::Db& catalog(AppState& s) { return *s.db; }
// Every handler that adds or deletes pictures must pass this same root: the delete removes only
// files inside the folder it is given.
fs::path picture_root(const AppState& s) { return s.data_dir / "screenshots"; }

// The list as JSON text in the record's key order, written directly: the
// JSON value type cost three times the query itself for 500 pictures.
std::string screenshots_json(const std::vector<db::Screenshot>& list) {
  std::string out = "[";
  for (const auto& s : list) {
    // More than the opening bracket means that a picture has been written, so a comma is due. An
    // empty list stays "[]".
    if (out.size() > 1) out += ',';
    out += "{\"id\":" + std::to_string(s.id) + ",\"mapId\":" + std::to_string(s.map_id) + ",\"path\":";
    db::append_json_string(out, s.path);
    out += s.is_primary ? ",\"isPrimary\":true,\"origin\":\"" : ",\"isPrimary\":false,\"origin\":\"";
    out += db::origin_text(s.origin);
    out += "\",\"addedAt\":";
    db::append_json_string(out, s.added_at);
    out += ",\"fit\":";
    // A picture without a fit of its own gets a bare null, not the text "null" in quotes.
    out += s.fit ? std::string("\"") + db::fit_text(*s.fit) + "\"" : std::string("null");
    out += '}';
  }
  out += ']';
  return out;
}

// For commands with nothing to return: success becomes JSON null, a failure keeps its error.
Result<Json> null_or(Status s) {
  if (!s) return std::move(s).error();
  return Json();
}

// The image of `add_screenshot_bytes`: a raw body as it came, or a JSON
// array of byte values. A carrier hands the JSON form over as raw bytes
// already; a call made in this process (a test) may still hold it as a tree,
// which goes through the same reader. `owned` keeps the bytes of that form.
Result<std::string_view> image_bytes(const command::Args& args, std::string& owned) {
  // The returned view points into the arguments or into `owned`, so both must outlive its use.
  if (args.is_raw()) return std::string_view(args.bytes());
  // The tree is written out as text and parsed again, which puts the picture size limit on this
  // form too. A body that is no array gets the same error as an array that fails to parse.
  auto bytes = args.json().is_array()
                   ? command::parse_byte_array(args.json().dump(), screenshots::kMaxPictureBytes)
                   : std::nullopt;
  if (!bytes) return Error::user("Keine gültigen Bilddaten erhalten.", "No valid image data received.");
  owned = std::move(*bytes);
  return std::string_view(owned);
}

// A missing header and one that is no decimal number end in the same error.
Result<int64_t> map_id_header(const command::Args& args) {
  auto text = args.header("map-id");
  auto id = text ? db::parse_decimal_i64(*text) : std::nullopt;
  if (!id) return Error::user("Map für das Bild fehlt.", "Map for the image is missing.");
  return *id;
}

// Where Steam may be installed, under the home folder of HOME.
std::vector<fs::path> steam_candidates() {
  auto home = platform::process_env("HOME");
  // Without HOME there are no candidates, which is not an error here; the listing is still asked
  // for.
  if (!home || home->empty()) return {};
  return platform::steam_root_candidates(*home);
}

Json listing_json(const steam::SteamListing& l) {
  Json shots = Json::array();
  for (const auto& s : l.shots)
    shots.push_back(Json{{"id", s.id}, {"name", s.name}, {"takenAt", s.taken_at}, {"alreadyAdded", s.already_added}});
  return Json{{"source", l.source == steam::SteamSource::Chosen ? "chosen" : "auto"},
              {"found", l.found},
              {"truncated", l.truncated},
              {"shots", std::move(shots)}};
}

// Everything not recognised as PNG is labelled JPEG, including bytes of no known type.
const char* image_content_type(std::string_view bytes) {
  auto type = screenshots::detect_image_type(bytes);
  return type == screenshots::ImageType::Png ? "image/png" : "image/jpeg";
}

}  // namespace

Result<Json> add_screenshot_file(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t map_id, args.get<int64_t>("mapId"));
  VT_TRY_ASSIGN(std::string path, args.get<std::string>("path"));
  VT_TRY_ASSIGN(auto origin, args.opt<std::string>("origin"));
  // Held from before the map check until the row is written, so that no delete can remove the file
  // between the two steps of the add.
  std::lock_guard hold(state.picture_lock);
  VT_TRY_ASSIGN(int64_t id, screenshots::add_screenshot_from_file(catalog(state), picture_root(state), map_id, path,
                                                                  db::origin_from_text(origin.value_or(""))));
  return Json(id);
}

Result<Json> add_screenshot_bytes(AppState& state, const command::Args& args) {
  std::string owned;
  VT_TRY_ASSIGN(std::string_view bytes, image_bytes(args, owned));
  VT_TRY_ASSIGN(int64_t map_id, map_id_header(args));
  // A missing header is passed on as empty text, just as a missing `origin` is in
  // add_screenshot_file.
  auto origin = db::origin_from_text(args.header("image-origin").value_or(""));
  std::lock_guard hold(state.picture_lock);
  VT_TRY_ASSIGN(int64_t id, screenshots::add_screenshot(catalog(state), picture_root(state), map_id, bytes, origin));
  return Json(id);
}

Result<command::Bytes> list_screenshots(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t map_id, args.get<int64_t>("mapId"));
  // Reads the catalog only and takes no pictures lock, so a long import holding that lock does not
  // block it here.
  VT_TRY_ASSIGN(auto list, db::list_screenshots_of_map(catalog(state), map_id));
  return command::Bytes{screenshots_json(list), "application/json"};
}

Result<Json> set_primary_screenshot(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  return null_or(catalog(state).with([&](db::Conn& c) { return db::set_primary_screenshot(c, id); }));
}

Result<Json> set_screenshot_fit(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(auto text, args.opt<std::string>("fit"));
  // Stays empty when `fit` is null or absent, and is stored that way. An unknown word is refused,
  // so a misspelt fit cannot pass for a cleared one.
  std::optional<db::ScreenshotFit> fit;
  if (text) {
    fit = db::fit_from_text(*text);
    if (!fit) return args.invalid("fit", "unknown variant `" + *text + "`, expected `fill` or `whole`");
  }
  return null_or(catalog(state).with([&](db::Conn& c) { return db::set_screenshot_fit(c, id, fit); }));
}

Result<Json> set_screenshot_origin(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(std::string text, args.get<std::string>("origin"));
  // Unlike the fit, an unknown origin text is not refused here; whatever origin_from_text makes of
  // it is stored.
  auto origin = db::origin_from_text(text);
  return null_or(catalog(state).with([&](db::Conn& c) { return db::set_screenshot_origin(c, id, origin); }));
}

Result<Json> reorder_screenshots(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t map_id, args.get<int64_t>("mapId"));
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("ids"));
  return null_or(catalog(state).with([&](db::Conn& c) { return db::reorder_screenshots(c, map_id, ids); }));
}

Result<Json> delete_screenshot(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  // The delete removes the row first and the file after. Without the lock, an add of the same
  // picture in between would find the file present, write only its row, and then lose the file.
  std::lock_guard hold(state.picture_lock);
  return null_or(screenshots::delete_screenshot(catalog(state), picture_root(state), id));
}

Result<Json> set_steam_folder(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(auto path, args.opt<std::string>("path"));
  return null_or(steam::set_steam_folder(catalog(state), path));
}

Result<Json> list_steam_screenshots(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t map_id, args.get<int64_t>("mapId"));
  // The shot table itself is passed in, not a copy, because the listing replaces its content for
  // the later preview and import calls.
  VT_TRY_ASSIGN(auto listing, steam::list_screenshots(catalog(state), state.steam_shots, map_id, steam_candidates()));
  return listing_json(listing);
}

Result<command::Bytes> get_steam_preview(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(std::string id, args.get<std::string>("id"));
  // The shot is copied out under the table's lock, so the lock is free again while the image file
  // is read.
  std::optional<SteamShot> shot;
  {
    std::lock_guard hold(state.steam_shots.mutex);
    auto it = state.steam_shots.by_id.find(id);
    if (it != state.steam_shots.by_id.end()) shot = it->second;
  }
  // Reached when a newer listing has replaced the table since the caller got its id.
  if (!shot) return Error::user("Das Bild ist nicht mehr in der Liste.", "The image is no longer in the list.");
  VT_TRY_ASSIGN(std::string bytes, steam::preview(shot->path, shot->thumbnail));
  // Worked out before the bytes are moved into the answer; afterwards `bytes` could no longer be
  // inspected.
  const char* type = image_content_type(bytes);
  return command::Bytes{std::move(bytes), type};
}

Result<Json> add_steam_screenshots(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t map_id, args.get<int64_t>("mapId"));
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<std::string>>("ids"));
  std::map<std::string, SteamShot> shots;
  {
    // A copy, so that the table's lock is never held with the pictures lock.
    std::lock_guard hold(state.steam_shots.mutex);
    shots = state.steam_shots.by_id;
  }
  auto result = steam::import(catalog(state), state.picture_lock, picture_root(state), shots, map_id, ids);
  return Json{{"added", result.added}, {"failed", result.failed}};
}

Result<Json> download_gallery(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t map_id, args.get<int64_t>("mapId"));
  VT_TRY_ASSIGN(auto urls, args.get<std::vector<std::string>>("urls"));
  // In this build each accepted address yields an error, so three accepted addresses give added 0
  // and failed 3. Addresses dropped by the filter appear in neither number.
  auto fetched = gallery::fetch(gallery::accepted_addresses(urls));
  // add_images locks this mutex itself. A std::mutex is not recursive, so it must not be held
  // here.
  VT_TRY_ASSIGN(auto result,
                gallery::add_images(catalog(state), state.picture_lock, picture_root(state), map_id, fetched));
  return Json{{"added", result.added}, {"failed", result.failed}};
}

}  // namespace vantrel::pictures::commands
