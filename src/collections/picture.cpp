// A collection's picture types and the size their headers declare.
#include "collections/manifest.hpp"

namespace vantrel::collection {
namespace {

// None of the byte readers checks bounds; callers test the size first. The cast to unsigned char
// keeps bytes from 0x80 up from turning negative.
uint32_t be16(std::string_view b, std::size_t at) {
  return (uint32_t{static_cast<unsigned char>(b[at])} << 8) | static_cast<unsigned char>(b[at + 1]);
}
uint32_t be32(std::string_view b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
// Goes from the last byte to the first, so the bytes 34 12 give 0x1234. At most 4 bytes fit the
// result.
uint32_t le(std::string_view b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// A side of zero counts as no readable size.
std::optional<PixelSize> sized(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  return PixelSize{width, height};
}

// IHDR must be the first chunk.
std::optional<PixelSize> png_size(std::string_view b) {
  // The 8-byte signature and the 4-byte chunk length put the chunk name at 12, the width at 16 and
  // the height at 20, ending at 24.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  return sized(be32(b, 16), be32(b, 20));
}

bool is_frame_header(unsigned char marker) {
  // C4, C8 and CC lie in the range but do not start a frame.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the first frame header; the scan data
// start (SOS) or the end without one means no readable size.
std::optional<PixelSize> jpeg_size(std::string_view b) {
  // Skips the two-byte start marker, which picture_type has already matched.
  std::size_t i = 2;
  while (i < b.size()) {
    if (static_cast<unsigned char>(b[i]) != 0xFF) return std::nullopt;
    while (i < b.size() && static_cast<unsigned char>(b[i]) == 0xFF) ++i;
    if (i >= b.size()) return std::nullopt;
    const auto marker = static_cast<unsigned char>(b[i++]);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA || i + 2 > b.size()) return std::nullopt;
    const uint32_t length = be16(b, i);
    // The length includes its own two bytes, so a smaller value is malformed.
    if (length < 2) return std::nullopt;
    if (is_frame_header(marker)) {
      if (length < 7 || i + 7 > b.size()) return std::nullopt;
      // After the length and one precision byte, the height comes before the width.
      return sized(be16(b, i + 5), be16(b, i + 3));
    }
    i += length;
  }
  return std::nullopt;
}

std::optional<PixelSize> webp_size(std::string_view b) {
  if (b.size() < 16) return std::nullopt;
  const std::string_view chunk = b.substr(12, 4);
  if (chunk == "VP8 ") {
    if (b.size() < 30 || b.substr(23, 3) != "\x9d\x01\x2a") return std::nullopt;
    // Only the low 14 bits are the size; the upper two hold a scaling hint.
    return sized(le(b, 26, 2) & 0x3FFF, le(b, 28, 2) & 0x3FFF);
  }
  if (chunk == "VP8L") {
    if (b.size() < 25 || static_cast<unsigned char>(b[20]) != 0x2F) return std::nullopt;
    const uint32_t bits = le(b, 21, 4);
    // Both sides are stored less one in 14 bits each, so a stored 639 means 640.
    return sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (chunk == "VP8X") {
    if (b.size() < 30) return std::nullopt;
    return sized(le(b, 24, 3) + 1, le(b, 27, 3) + 1);
  }
  return std::nullopt;
}

}  // namespace

// Mapper::assign accepts exactly these words, so both places must change together.
const char* scope_text(CollectionScope s) { return s == CollectionScope::Library ? "library" : "playlists"; }

const char* extension_of(PictureType t) {
  switch (t) {
    case PictureType::Png: return "png";
    case PictureType::Jpg: return "jpg";
    case PictureType::Webp: return "webp";
  }
  return "";
}

std::optional<PictureType> picture_type(std::string_view b) {
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return PictureType::Png;
  if (b.size() >= 3 && b.substr(0, 3) == "\xff\xd8\xff") return PictureType::Jpg;
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return PictureType::Webp;
  return std::nullopt;
}

// The type should come from picture_type on the same bytes, since the size readers do not check
// the file signature again.
std::optional<PixelSize> declared_size(std::string_view bytes, PictureType type) {
  switch (type) {
    case PictureType::Png: return png_size(bytes);
    case PictureType::Jpg: return jpeg_size(bytes);
    case PictureType::Webp: return webp_size(bytes);
  }
  return std::nullopt;
}

bool within_pixel_limits(PixelSize size, const ReadLimits& limits) {
  // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass.
  return size.width <= limits.max_picture_side && size.height <= limits.max_picture_side &&
         uint64_t{size.width} * size.height <= limits.max_picture_pixels;
}

}  // namespace vantrel::collection
