#pragma once
// A ZIP writer for tests that may lie: every header field can be set by
// hand, so broken and hostile archives (wrong sizes, bad checksums, foreign
// methods, overlapping data, names with NUL bytes) can be made, which libzip
// refuses to write.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test {

struct RawEntry {
  std::string name;
  std::string data;  // the inflated content
  // 0 stores `data`, 8 deflates it; any other method writes `data` as it is.
  uint16_t method = 0;
  // Written in place of `data` (a bomb made once and reused); give `crc`
  // and `declared_size` with it.
  std::optional<std::string> compressed;
  uint16_t flags = 0;
  uint32_t external = 0100644u << 16;
  uint16_t made_by = (3 << 8) | 20;  // Unix
  std::optional<uint32_t> crc;                  // else the checksum of `data`
  std::optional<uint64_t> declared_size;        // else data.size()
  std::optional<uint64_t> declared_compressed;  // else the bytes written
  // The central header points at the local header of that earlier entry
  // instead of data of its own.
  std::optional<std::size_t> shares_data_of;
};

struct RawZip {
  std::vector<RawEntry> entries;
  std::optional<uint64_t> declared_entries;  // the end record's count
  std::string bytes() const;
};

// Raw deflate (no header), as ZIP stores it.
std::string deflate_raw(std::string_view data, int level = 6);
uint32_t crc32_of(std::string_view data);

// A picture entry's name: "images/" + SHA-256 of the bytes + "." + extension.
std::string picture_entry_name(std::string_view bytes, std::string_view extension);
// A small PNG (signature and IHDR) of that size; `salt` makes distinct bytes.
std::string png_of_size(uint32_t width, uint32_t height, std::string_view salt = "");
// A small JPEG (SOI, an APP0 segment, SOF0) of that size.
std::string jpeg_of_size(uint32_t width, uint32_t height, std::string_view salt = "");

// A well-formed collection: the manifest deflated first, then each picture
// stored under its own name.
std::string collection_zip(std::string_view manifest, const std::vector<std::string>& pictures = {});

}  // namespace vantrel::test
