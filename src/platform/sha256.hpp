#pragma once
// SHA-256 through OpenSSL's EVP interface, as lower-case hexadecimal.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os_error.hpp"

struct evp_md_ctx_st;

namespace vantrel::platform {

// Streaming digest: update() any number of times, then hex() once.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(const void* data, std::size_t size);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  // The digest of everything given so far; the object is spent afterwards.
  std::string hex();

 private:
  struct Free {
    void operator()(evp_md_ctx_st* ctx) const;
  };
  std::unique_ptr<evp_md_ctx_st, Free> ctx_;
};

std::string sha256_hex(std::string_view bytes);
// Reads the file front to back through one buffer of `step` bytes (1 MiB
// unless said otherwise); fails on an I/O error.
OsResult<std::string> sha256_file(const std::filesystem::path& path, std::size_t step = std::size_t{1} << 20);
// The same for a file that must be a regular file: opened without following
// a link and without blocking on a FIFO, the opened file checked (EINVAL
// when it is no regular file).
OsResult<std::string> sha256_regular_file(const std::filesystem::path& path, std::size_t step = std::size_t{1} << 20);

}  // namespace vantrel::platform
