#include "support/raw_zip.hpp"

#include <zlib.h>

#include <stdexcept>

#include "collections/manifest.hpp"
#include "library/hash.hpp"

namespace vantrel::test {
namespace {

void put16(std::string& out, uint64_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, uint64_t v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}

std::string be32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  return s;
}

}  // namespace

std::string deflate_raw(std::string_view data, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

uint32_t crc32_of(std::string_view data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string RawZip::bytes() const {
  std::string out, central;
  std::vector<uint64_t> offsets;
  for (const auto& e : entries) {
    const std::string stored = e.compressed ? *e.compressed : e.method == 8 ? deflate_raw(e.data) : e.data;
    const uint32_t crc = e.crc.value_or(crc32_of(e.data));
    const uint64_t size = e.declared_size.value_or(e.data.size());
    const uint64_t compressed = e.declared_compressed.value_or(stored.size());
    uint64_t offset = out.size();
    if (e.shares_data_of) {
      offset = offsets.at(*e.shares_data_of);
    } else {
      out += "PK\x03\x04";
      put16(out, 20);
      put16(out, e.flags);
      put16(out, e.method);
      put16(out, 0);
      put16(out, 0x21);
      put32(out, crc);
      put32(out, compressed);
      put32(out, size);
      put16(out, e.name.size());
      put16(out, 0);
      out += e.name;
      out += stored;
    }
    offsets.push_back(offset);
    central += "PK\x01\x02";
    put16(central, e.made_by);
    put16(central, 20);
    put16(central, e.flags);
    put16(central, e.method);
    put16(central, 0);
    put16(central, 0x21);
    put32(central, crc);
    put32(central, compressed);
    put32(central, size);
    put16(central, e.name.size());
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, e.external);
    put32(central, offset);
    central += e.name;
  }
  const uint64_t directory_offset = out.size();
  out += central;
  const uint64_t count = declared_entries.value_or(entries.size());
  out += "PK\x05\x06";
  put16(out, 0);
  put16(out, 0);
  put16(out, count);
  put16(out, count);
  put32(out, central.size());
  put32(out, directory_offset);
  put16(out, 0);
  return out;
}

std::string picture_entry_name(std::string_view bytes, std::string_view extension) {
  return std::string(collection::kImagesPrefix) + hash::sha256_hex(bytes) + "." + std::string(extension);
}

std::string png_of_size(uint32_t width, uint32_t height, std::string_view salt) {
  std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc32_of(ihdr)) + std::string(salt);
}

std::string jpeg_of_size(uint32_t width, uint32_t height, std::string_view salt) {
  std::string out("\xff\xd8", 2);
  out += std::string("\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  out += std::string("\xff\xc0\x00\x0b\x08", 5);
  out += static_cast<char>((height >> 8) & 0xFF);
  out += static_cast<char>(height & 0xFF);
  out += static_cast<char>((width >> 8) & 0xFF);
  out += static_cast<char>(width & 0xFF);
  out += std::string("\x01\x01\x11\x00", 4);
  out += std::string(salt);
  out += std::string("\xff\xd9", 2);
  return out;
}

std::string collection_zip(std::string_view manifest, const std::vector<std::string>& pictures) {
  RawZip zip;
  zip.entries.push_back({.name = std::string(collection::kManifestName), .data = std::string(manifest), .method = 8});
  for (const auto& p : pictures) {
    auto type = collection::picture_type(p);
    zip.entries.push_back({.name = picture_entry_name(p, type ? collection::extension_of(*type) : "png"), .data = p});
  }
  return zip.bytes();
}

}  // namespace vantrel::test
