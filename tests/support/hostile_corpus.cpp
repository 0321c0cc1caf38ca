#include "support/hostile_corpus.hpp"

#include "support/raw_zip.hpp"

namespace vantrel::test {
namespace {

constexpr uint64_t kMiB = 1 << 20;

std::string repeat(std::string_view item, std::size_t n, std::string_view between = ",") {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += between;
    out += item;
  }
  return out;
}

RawEntry manifest_entry(std::string text = manifest_with()) {
  return {.name = "manifest.json", .data = std::move(text), .method = 8};
}

// A picture's name with these hex digits (no bytes behind it need match:
// the entry is refused before it is read).
std::string picture_name(std::size_t n) {
  std::string hex = std::to_string(n);
  return "images/" + std::string(64 - hex.size(), 'a') + hex + ".png";
}

HostileFile file(std::string name, std::vector<RawEntry> entries, Refusal refusal) {
  RawZip zip;
  zip.entries = std::move(entries);
  return {std::move(name), zip.bytes(), refusal};
}

// Deflated zeros of `size` bytes, made once per size: a bomb of several
// entries reuses it.
RawEntry bomb(std::string name, uint64_t real_size, uint64_t declared_size, std::string_view lead = "") {
  std::string data(lead);
  data.resize(static_cast<std::size_t>(real_size), '\0');
  return {.name = std::move(name),
          .method = 8,
          .compressed = deflate_raw(data, 9),
          .crc = crc32_of(data),
          .declared_size = declared_size};
}

}  // namespace

std::string manifest_with(std::string_view maps, std::string_view playlists, std::string_view categories) {
  return R"({"format":"vantrel-collection","formatVersion":1,"id":"c0ffee","title":"Hostile","createdAt":)"
         R"("2025-03-01T14:05:09Z","appVersion":"0.6.0","scope":"library","categories":)" +
         std::string(categories) + R"(,"playlists":)" + std::string(playlists) + R"(,"maps":)" + std::string(maps) +
         "}";
}

std::vector<HostileFile> hostile_corpus() {
  using R = Refusal;
  std::vector<HostileFile> out;
  const std::string png = png_of_size(640, 360, "hostile");
  const RawEntry picture{.name = picture_entry_name(png, "png"), .data = png};

  out.push_back(file("zip-slip", {manifest_entry(), {.name = "../manifest.json", .data = "{}"}}, R::ForeignFiles));
  out.push_back(file("absolute-name", {manifest_entry(), {.name = "/manifest.json", .data = "{}"}}, R::ForeignFiles));
  RawEntry link = picture;
  link.data = "/etc/passwd";
  link.external = 0120777u << 16;
  out.push_back(file("symlink-entry", {manifest_entry(), link}, R::ForeignFiles));
  out.push_back(file("folder-entry", {manifest_entry(), {.name = "images/", .external = 040755u << 16}, picture},
                     R::ForeignFiles));
  out.push_back(file("duplicate-manifest", {manifest_entry(), manifest_entry()}, R::ForeignFiles));
  out.push_back(file("nul-in-name", {{.name = std::string("manifest.json\0../../evil", 24), .data = manifest_with(),
                                      .method = 8}},
                     R::ForeignFiles));
  out.push_back(file("bzip2-manifest", {{.name = "manifest.json", .data = "BZh91AY&SY", .method = 12}},
                     R::NotACollection));
  RawEntry encrypted = manifest_entry();
  encrypted.flags = 1;
  out.push_back(file("encrypted", {encrypted}, R::NotACollection));

  // The manifest's header declares 1 KiB; it inflates to one byte past its limit.
  out.push_back(file("manifest-bomb", {bomb("manifest.json", 4 * kMiB + 1, 1024, "{")}, R::TooLarge));
  const std::string png_lead = png_of_size(64, 64);
  out.push_back(file("picture-bomb", {manifest_entry(), bomb(picture_name(1), 20 * kMiB + 1, 4096, png_lead)},
                     R::TooLarge));
  std::vector<RawEntry> total{manifest_entry()};
  const RawEntry full = bomb(picture_name(0), 20 * kMiB, 20 * kMiB, png_lead);
  for (std::size_t i = 0; i < 15; ++i) {
    total.push_back(full);
    total.back().name = picture_name(i);
  }
  out.push_back(file("total-bomb", std::move(total), R::TooLarge));

  RawEntry second = picture;
  second.shares_data_of = 0;
  second.declared_size = manifest_entry().data.size();
  second.declared_compressed = deflate_raw(manifest_entry().data).size();
  second.method = 8;
  second.data = manifest_entry().data;
  out.push_back(file("overlapping-entries", {manifest_entry(), second}, R::NotACollection));
  RawEntry lying{.name = "manifest.json", .data = manifest_with(), .declared_size = 10};
  out.push_back(file("lying-sizes", {lying}, R::NotACollection));
  RawEntry bad_crc = manifest_entry();
  bad_crc.crc = crc32_of(bad_crc.data) ^ 1;
  out.push_back(file("bad-crc", {bad_crc}, R::NotACollection));

  std::vector<RawEntry> many{manifest_entry()};
  for (std::size_t i = 0; i < 2000; ++i) many.push_back({.name = picture_name(i), .data = "x"});
  out.push_back(file("2001-entries", std::move(many), R::TooLarge));
  out.push_back(file("deep-json", {manifest_entry(std::string(100'000, '['))}, R::NotACollection));
  out.push_back(file("2001-maps", {manifest_entry(manifest_with("[" + repeat("{}", 2001) + "]"))}, R::TooLarge));
  out.push_back(file("501-categories",
                     {manifest_entry(manifest_with("[]", "[]", "[" + repeat(R"({"name":"c"})", 501) + "]"))},
                     R::TooLarge));
  const std::string huge = png_of_size(100'000, 100'000, "bomb");
  out.push_back(file("pixel-bomb-png", {manifest_entry(), {.name = picture_entry_name(huge, "png"), .data = huge}},
                     R::TooLarge));
  out.push_back(file("newer-format",
                     {manifest_entry(R"({"format":"vantrel-collection","formatVersion":2,"maps":"later","id":7})")},
                     R::FromNewer));
  out.push_back({"not-a-zip", "This is no ZIP archive, only a text that calls itself one.\n", R::NotACollection});
  RawZip whole;
  whole.entries = {manifest_entry(), picture};
  std::string cut = whole.bytes();
  cut.resize(cut.size() - 10);
  out.push_back({"truncated-end-record", std::move(cut), R::NotACollection});
  return out;
}

}  // namespace vantrel::test
