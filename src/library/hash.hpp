#pragma once
// The content fingerprint of a map file: SHA-256 of its bytes as 64
// lower-case hexadecimal digits. Files and buffers give the same text for the
// same bytes, so either form may be compared with the other.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vantrel::hash {

// Streams the file front to back in fixed steps; opening or reading failures are
// Io errors carrying the system error, never a partial hash.
Result<std::string> hash_file(const std::filesystem::path& path);
// The same for a file found in a folder listing: never through a link, never
// blocking on a FIFO or device planted under a map's name.
Result<std::string> hash_regular_file(const std::filesystem::path& path);

// The hash text of a buffer (any length, also empty). Never fails.
std::string sha256_hex(std::string_view bytes);

// Whether `text` has the form of a hash text (64 digits of 0-9a-f).
bool is_hash_text(std::string_view text);

}  // namespace vantrel::hash
