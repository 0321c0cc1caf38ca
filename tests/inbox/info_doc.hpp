/*
 * Hands out a freshly parsed document on each call, so a test can change or erase keys without
 * affecting the next one, and the ordered type keeps the keys in the order written here.
 */
#pragma once
// A valid bookmarklet document for the info tests, changed key by key.
#include <string>

#include <nlohmann/json.hpp>

namespace vantrel::test {

// Repeats the url inside info_doc(); change both together.
inline const std::string kPage = "https://www.curseforge.com/pubg-battlegrounds/custom-maps/zombie-run";

inline nlohmann::ordered_json info_doc() {
  return nlohmann::ordered_json::parse(R"({
  "pugcInfo": 1,
  "site": "curseforge",
  "url": "https://www.curseforge.com/pubg-battlegrounds/custom-maps/zombie-run",
  "title": "Zombie Run",
  "creator": "Kestrel",
  "categories": ["Zombie", "Survival"],
  "fileIds": [5123456],
  "fileNames": ["Zombie Run v1.2.pugc"],
  "summary": "Run.",
  "description": "Run from them.",
  "mainFile": {"id": 5123456, "label": "v1.2", "name": "Zombie Run v1.2.pugc"},
  "savedAt": "2026-01-02T03:04:05.678Z"
})");
}

}  // namespace vantrel::test
