#pragma once
// The `screenshots` table: a map's pictures in list order (`position`, then
// `id`), the first being the primary picture whose path `maps.thumbnail_path`
// keeps. The operations run on the caller's locked connection, except
// `list_screenshots_of_map(Db&, …)`, which locks for itself; those that change
// several rows open their own transaction. None touches a picture file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.hpp"

namespace vantrel::db {

enum class ScreenshotOrigin { Own, External };
enum class ScreenshotFit { Fill, Whole };

// Exactly "own" is own; every other text (other letter case included) is external.
ScreenshotOrigin origin_from_text(std::string_view text);
const char* origin_text(ScreenshotOrigin origin);
// Exactly "fill" or "whole"; anything else is no fit.
std::optional<ScreenshotFit> fit_from_text(std::string_view text);
const char* fit_text(ScreenshotFit fit);

struct Screenshot {
  int64_t id = 0;
  int64_t map_id = 0;
  std::string path;
  bool is_primary = false;
  ScreenshotOrigin origin = ScreenshotOrigin::External;
  std::string added_at;
  std::optional<ScreenshotFit> fit;
};

// "Die Map gibt es nicht mehr." / "The map no longer exists."
Error map_gone();
// Refuses with `map_gone` when no map row has the id.
Status check_map_exists(Conn& c, int64_t map_id);

// tx: the id of the map's row with exactly this path, else a new row at the
// end of the list (primary, with the map's thumbnail, when the map has no
// primary row). An existing row is left as it is, its origin included.
Result<int64_t> insert_screenshot(Conn& c, int64_t map_id, std::string_view path, ScreenshotOrigin origin);

// The map's pictures in list order; empty for an id without map.
Result<std::vector<Screenshot>> list_screenshots_of_map(Conn& c, int64_t map_id);
Result<std::vector<Screenshot>> list_screenshots_of_map(Db& db, int64_t map_id);  // locks

// (map id, path) of a picture; none is "Bild {id} nicht gefunden." / "Image {id} not found.".
Result<std::pair<int64_t, std::string>> screenshot_map_and_path(Conn& c, int64_t id);
Result<std::vector<int64_t>> screenshot_ids_of_map(Conn& c, int64_t map_id);
// Position = index in `ids`; the first failing update ends the loop.
Status set_screenshot_positions(Conn& c, const std::vector<int64_t>& ids);
// (id, path) of the first picture in list order.
Result<std::optional<std::pair<int64_t, std::string>>> first_screenshot_of_map(Conn& c, int64_t map_id);
// Whether a row of any map names exactly this path.
Result<bool> screenshot_path_in_use(Conn& c, std::string_view path);

// tx: the picture moves to the front (positions renumbered 0 … n−1) and
// becomes primary and the map's thumbnail.
Status set_primary_screenshot(Conn& c, int64_t id);
// tx: `ids` must be the map's pictures exactly (as multisets), else the
// changed-images refusal and nothing changes; they get positions by their
// order and the first becomes primary and the thumbnail.
Status reorder_screenshots(Conn& c, int64_t map_id, const std::vector<int64_t>& ids);
Status set_screenshot_fit(Conn& c, int64_t id, std::optional<ScreenshotFit> fit);
Status set_screenshot_origin(Conn& c, int64_t id, ScreenshotOrigin origin);

// What a deleted row leaves to do with its file.
struct DeletedScreenshot {
  std::string path;
  bool path_in_use = false;  // another row still names the file
};
// tx: deletes the row; a deleted primary hands the primary mark and the
// thumbnail to the next picture (or the thumbnail becomes NULL).
// Positions keep their gaps.
Result<DeletedScreenshot> delete_screenshot_row(Conn& c, int64_t id);

}  // namespace vantrel::db
