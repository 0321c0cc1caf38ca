/*
 * Takes the interface state out of the data folder and filters it down to the members the
 * interface may get back. Reading hands over the text as it stands, checked for UTF-8 only;
 * judging it as JSON is left to sanitize_ui_state, which touches no file.
 */
#include "app/ui_state.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <nlohmann/json.hpp>

namespace vantrel::app {

namespace {
// Here `n` counts the continuation bytes and `cp` gathers the code point: E2 82 AC gives n = 2 and
// cp = 0x20AC.
bool valid_utf8(std::string_view s) {
  size_t i = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  while (i < s.size()) {
    unsigned char c = p[i];
    size_t n;
    uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
    else return false;
    // The last continuation byte sits at i + n, so a text ending after E2 82 is refused (0 + 2 >=
    // 2).
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0), surrogates (ED A0 80 decodes to 0xD800) and
    // values past the Unicode range.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

bool has_prefix(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}
}  // namespace

Result<std::optional<std::string>> take_restored_ui_file(const std::filesystem::path& data_dir) {
  const std::filesystem::path path = data_dir / "restored-ui.json";
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>{};
    return Error::io(errno, path.string());
  }
  std::string text;
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close may overwrite errno.
      int err = errno;
      ::close(fd);
      return Error::io(err, path.string());
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!valid_utf8(text)) return Error::io_kind(IoKind::InvalidData, "stream did not contain valid UTF-8");
  if (::unlink(path.c_str()) != 0) return Error::io(errno, path.string());
  return std::optional<std::string>{std::move(text)};
}

std::optional<std::string> sanitize_ui_state(std::string_view text) {
  // With exceptions off, a syntax error comes back as a discarded value.
  auto v = nlohmann::json::parse(text, nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  nlohmann::json out = nlohmann::json::object();  // keys kept in byte order
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string& k = it.key();
      if (k.size() > 100 || !it.value().is_string()) continue;
      if (!has_prefix(k, "pugc") && !has_prefix(k, "vantrel")) continue;
      out[k] = it.value();
    }
  }
  return out.dump();
}

}  // namespace vantrel::app
