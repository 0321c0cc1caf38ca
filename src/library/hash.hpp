#pragma once
// The content fingerprint of a map file: SHA-256 of its bytes as 64
// lower-case hexadecimal digits. Files and buffers give the same text for the
// same bytes, so either form may be compared with the other.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vantrel::hash {

// Streams the file front to back in fixed steps; opening or reading failures are
// Io errors carrying the system error, never a partial hash.
Result<std::string> hash_file(const std::filesystem::path& path);
// The same for a file found in a folder listing: never through a link, never
// blocking on a FIFO or device planted under a map's name.
Result<std::string> hash_regular_file(const std::filesystem::path& path);

// How many threads hash at once: one per core (SHA-256 keeps a core busy and
// files are independent), at most 16. The library scan and the inbox
// listing hash on this many.
unsigned hashing_threads();
// `hash_regular_file` of each path on up to `hashing_threads()` threads,
// beside the paths.
std::vector<Result<std::string>> hash_regular_files(const std::vector<std::filesystem::path>& paths);

// The hash text of a buffer (any length, also empty). Never fails.
std::string sha256_hex(std::string_view bytes);

// Whether `text` has the form of a hash text (64 digits of 0-9a-f).
bool is_hash_text(std::string_view text);

}  // namespace vantrel::hash
