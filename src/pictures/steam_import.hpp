#pragma once
// Showing and taking over listed Steam screenshots. Both find a picture only
// through its id in the Steam shot table, so the interface never names a
// file; both only read the Steam files. Every read goes by the file's own
// metadata (a link is not followed, not even one swapped in after the
// listing) and opens without blocking, so a FIFO put in a picture's place
// cannot hang a worker.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::steam {

namespace fs = std::filesystem;

// Without a usable thumbnail, a picture gets a preview only up to 3 MiB.
inline constexpr uint64_t kMaxPreviewBytes = 3'145'728;

// The bytes of a PNG or JPEG file of at most 20 MiB (its content decides,
// not its name). Refusals: gone (missing, a folder or a link), too large
// (also when it grew past the limit while it was read), not PNG or JPEG.
Result<std::string> read_image(const fs::path& path);
// The thumbnail when it reads as an image, else the picture itself when it
// has at most 3 MiB.
Result<std::string> preview(const fs::path& picture, const std::optional<fs::path>& thumbnail);

struct ImportResult {
  int64_t added = 0;                // added, or already one of the map's pictures
  std::vector<std::string> failed;  // "<file name>: <message>", or the not-listed text
};
// Adds the pictures of `ids` (in order, a repeated id again) to the map as
// its own pictures, holding `picture_lock` for the whole list. `shots` is a
// copy of the table, taken before: a listing meanwhile changes nothing here.
ImportResult import(db::Db& db, std::mutex& picture_lock, const fs::path& picture_root,
                    const std::map<std::string, SteamShot>& shots, int64_t map_id, const std::vector<std::string>& ids);

}  // namespace vantrel::steam
