#pragma once
// What the reader's tests share: a manifest as a JSON value to change case
// by case, written into a collection file in a fresh folder and read back.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "collections/collection_read.hpp"
#include "support/hostile_corpus.hpp"
#include "support/raw_zip.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

// A manifest of the current format with one map "m1" named "Map".
inline nlohmann::ordered_json base_manifest() {
  return nlohmann::ordered_json::parse(R"({
    "format": "vantrel-collection", "formatVersion": 1, "id": "c-1", "title": "Title", "sender": null,
    "createdAt": "2025-03-01T14:05:09Z", "appVersion": "0.6.0", "scope": "playlists",
    "categories": [], "playlists": [],
    "maps": [{"key": "m1", "name": "Map", "creator": null, "version": null, "category": null, "tags": [],
              "rating": null, "notes": null, "sourceUrl": null, "originalFilename": null, "fileSize": null,
              "versions": [], "variant": null, "images": []}]})");
}

// The warnings as "kind" or "kind:map", in order.
inline std::vector<std::string> warning_list(const std::vector<collection_read::ReadWarning>& warnings) {
  std::vector<std::string> out;
  for (const auto& w : warnings)
    out.push_back(std::string(collection_read::warning_text(w.kind)) + (w.map ? ":" + *w.map : ""));
  return out;
}

class CollectionFiles {
 public:
  std::filesystem::path write(const std::string& bytes, const std::string& name = "c.vantrel") {
    auto p = dir_ / name;
    write_file(p, bytes);
    return p;
  }
  Result<collection_read::CollectionContent> read_bytes(const std::string& bytes) {
    return collection_read::read_collection(write(bytes));
  }
  Result<collection_read::CollectionContent> read(const nlohmann::ordered_json& manifest,
                                                  const std::vector<std::string>& pictures = {}) {
    return read_bytes(collection_zip(manifest.dump(), pictures));
  }
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
};

}  // namespace vantrel::test
