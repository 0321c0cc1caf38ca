#include "platform/sha256.hpp"

#include <sys/stat.h>

#include <fcntl.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sys.hpp"

namespace vantrel::platform {

namespace {

// Fetched once for the program: an implicit fetch at each init looks the
// digest up in the provider store again, under a lock all hashing threads share.
const EVP_MD* sha256_md() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md ? md : EVP_sha256();
}

}  // namespace

void Sha256::Free::operator()(evp_md_ctx_st* ctx) const { EVP_MD_CTX_free(ctx); }

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  // Without a digest context nothing the program hashes can be trusted.
  if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), sha256_md(), nullptr) != 1) {
    std::fputs("SHA-256 is not available\n", stderr);
    std::abort();
  }
}

Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
  if (size > 0) EVP_DigestUpdate(ctx_.get(), data, size);
}

std::string Sha256::hex() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx_.get(), md, &len);
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out += digits[md[i] >> 4];
    out += digits[md[i] & 0xf];
  }
  return out;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 d;
  d.update(bytes);
  return d.hex();
}

namespace {

OsResult<std::string> sha256_fd(const sys::Fd& fd, const std::filesystem::path& path, std::size_t step) {
  // Read once front to back: let the kernel read ahead further.
  (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  Sha256 d;
  std::vector<char> buf(step > 0 ? step : 1);
  for (;;) {
    ssize_t n = sys::read(fd.get(), buf.data(), buf.size());
    if (n < 0) return OsError{errno, "read " + path.string()};
    if (n == 0) break;
    d.update(buf.data(), static_cast<std::size_t>(n));
  }
  return d.hex();
}

}  // namespace

OsResult<std::string> sha256_file(const std::filesystem::path& path, std::size_t step) {
  sys::Fd fd(sys::open(path.c_str(), O_RDONLY));
  if (!fd.valid()) return OsError{errno, "open " + path.string()};
  return sha256_fd(fd, path, step);
}

OsResult<std::string> sha256_regular_file(const std::filesystem::path& path, std::size_t step) {
  sys::Fd fd(sys::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) return OsError{errno, "open " + path.string()};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return OsError{errno, "stat " + path.string()};
  if (!S_ISREG(st.st_mode)) return OsError{EINVAL, "not a regular file: " + path.string()};
  return sha256_fd(fd, path, step);
}

}  // namespace vantrel::platform
