#pragma once
// What the collection benchmarks share: realistic map records and picture
// files, a collection file of them written the way the export writes one,
// and the peak memory of a call run in a child process.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "collections/manifest.hpp"
#include "collections/manifest_json.hpp"
#include "collections/zip_archive.hpp"
#include "library/hash.hpp"

namespace bench {

// A picture of `size` bytes that begins as a PNG or JPEG of 1920x1080 does
// and is incompressible after its header.
inline std::string picture_bytes(std::size_t size, uint64_t seed, bool jpeg) {
  std::string head;
  if (jpeg) {
    head = std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    head += std::string("\xff\xc0\x00\x0b\x08\x04\x38\x07\x80\x01\x01\x11\x00", 13);
  } else {
    head = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x07\x80\x00\x00\x04\x38\x08\x02\x00\x00\x00",
                       29);
  }
  std::string out = head;
  out.resize(size);
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::size_t i = head.size(); i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    out[i] = static_cast<char>(x);
  }
  return out;
}

// The size of the n-th of `count` pictures: 20 to ~110 KiB, ~64 KiB on average.
inline std::size_t picture_size(std::size_t n) { return 20'000 + (n * 7919) % 92'000; }

// A map as a user's library holds one: every member filled, a few tags and
// versions, notes of a few lines, some maps variants of the one before.
inline vantrel::collection::ManifestMap realistic_map(std::size_t i) {
  vantrel::collection::ManifestMap m;
  m.key = "m" + std::to_string(i + 1);
  m.name = "Zombie Run " + std::to_string(i) + " – Night Edition";
  m.creator = "Creator " + std::to_string(i % 150);
  m.version = "1." + std::to_string(i % 9);
  m.category = "Category " + std::to_string(i % 20);
  m.tags = {"fun", "night", "squad", "tag" + std::to_string(i % 40)};
  m.rating = static_cast<int32_t>(i % 6);
  m.notes = "Played this with friends on a Friday.\nThe second circle is brutal.\nBring a sniper.";
  m.source_url = "https://www.example.org/pubg/custom-maps/zombie-run-" + std::to_string(i);
  m.original_filename = "zombie_run_" + std::to_string(i) + ".pugc";
  m.file_size = 40'000'000 + static_cast<int64_t>(i);
  for (int v = 0; v < 1 + static_cast<int>(i % 3); ++v)
    m.versions.push_back({vantrel::hash::sha256_hex("map " + std::to_string(i) + " v" + std::to_string(v)),
                          "1." + std::to_string(v), v == 0});
  if (i % 10 == 1) m.variant = vantrel::collection::ManifestVariant{"Night", false, "m" + std::to_string(i), "Base"};
  return m;
}

// A collection of `maps` maps with `pictures` pictures (two per map from the
// first on, their bytes in `bytes`) and 20 categories.
inline vantrel::collection::Manifest realistic_collection(std::size_t maps, std::size_t pictures,
                                                          std::vector<std::string>& bytes) {
  using namespace vantrel;
  collection::Manifest m;
  m.id = "0123456789abcdef0123456789abcdef";
  m.title = "Everything";
  m.sender = "Ann";
  m.created_at = "2026-12-25T16:03:42Z";
  m.app_version = "0.6.0";
  for (std::size_t i = 0; i < maps; ++i) m.maps.push_back(realistic_map(i));
  for (std::size_t n = 0; n < pictures; ++n) {
    const bool jpeg = n % 3 == 0;
    bytes.push_back(picture_bytes(picture_size(n), n + 1, jpeg));
    m.maps[(n / 2) % maps].images.push_back("images/" + hash::sha256_hex(bytes.back()) + (jpeg ? ".jpg" : ".png"));
  }
  for (int c = 0; c < 20; ++c) m.categories.push_back({"Category " + std::to_string(c), "#a1b2c3", "tag"});
  return m;
}

// Writes the collection at `path` through libzip with the export's settings:
// the manifest, then the pictures in the maps' order (`bytes` in that order).
inline void write_collection_file(const fs::path& path, const vantrel::collection::Manifest& m,
                                  const std::vector<std::string>& bytes) {
  using namespace vantrel;
  const std::string text = collection::manifest_text(m);
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (za == nullptr) fail("zip_open " + path.string());
  auto add = [&](const std::string& name, const std::string& data, collection::zip::Compression c) {
    zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
    zip_int64_t i = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (i < 0) fail("zip_file_add");
    vantrel::bench::must(collection::zip::set_entry_settings(za, static_cast<uint64_t>(i), c));
  };
  add("manifest.json", text, collection::zip::Compression::Deflate);
  std::size_t n = 0;
  for (const auto& map : m.maps)
    for (const auto& image : map.images) add(image, bytes[n++], collection::zip::Compression::Store);
  if (zip_close(za) != 0) fail("zip_close");
}

// Writes a collection of `maps` maps with `pictures` pictures at `path`.
inline void write_realistic_collection(const fs::path& path, std::size_t maps, std::size_t pictures) {
  std::vector<std::string> bytes;
  write_collection_file(path, realistic_collection(maps, pictures, bytes), bytes);
}

inline long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

// The peak resident size of `work` above the size at rest just before it,
// in MiB, in this process: run it in a fresh one (see peak_in_fresh_process),
// where no freed heap from earlier work hides what it takes.
inline double peak_mib_above_rest(const std::function<void()>& work) {
  { std::ofstream("/proc/self/clear_refs") << "5"; }  // the peak becomes the present size
  const long rest = status_kib("VmRSS:");
  work();
  return static_cast<double>(status_kib("VmHWM:") - rest) / 1024.0;
}

// Runs this program again as `<self> <args>` and reads the one number it
// prints.
inline double peak_in_fresh_process(const std::string& args) {
  const std::string cmd = "/proc/" + std::to_string(::getpid()) + "/exe " + args;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) fail("cannot run " + cmd);
  double mib = -1;
  if (std::fscanf(p, "%lf", &mib) != 1) fail("no figure from " + cmd);
  if (::pclose(p) != 0) fail("failed: " + cmd);
  return mib;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench
