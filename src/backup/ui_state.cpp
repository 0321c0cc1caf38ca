/*
 * Filters interface state down to the members that may travel, and takes a restored state out of
 * the data folder once. The filter collects passing members in a sorted map while the scan runs
 * and writes them out afterwards, so the input's order and blanks never reach the result.
 */
#include "backup/ui_state.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include <nlohmann/json.hpp>

#include "backup/staging.hpp"
#include "core/strict_json.hpp"
#include "platform/text.hpp"

namespace vantrel::backup {

namespace {

constexpr std::size_t kMaxKeyBytes = 100;

// The length counts bytes, not characters, and the prefix match is case-sensitive: "pugc.view"
// passes, "PUGC.view" does not.
bool key_passes(std::string_view key) {
  return key.size() <= kMaxKeyBytes && (key.starts_with("pugc") || key.starts_with("vantrel"));
}

}  // namespace

std::optional<std::string> sanitize_ui_state(std::string_view text) {
  // std::string orders by unsigned bytes (char_traits<char>::lt).
  std::map<std::string, std::string> kept;
  bool object_root = false;
  strict_json::Options options;
  options.max_depth = 1 << 20;
  options.track_keys = false;
  auto scanned = strict_json::scan(text, options, [&](const strict_json::Event& e, strict_json::Failure*) {
    if (e.kind == strict_json::Event::Open && e.depth == 1) object_root = e.object;
    if (!object_root || e.depth != 1) return true;
    if (e.kind == strict_json::Event::Key) {
      // With {"pugcA":"x","pugcA":3} the second key drops "x" and the number is not stored, so
      // pugcA is missing from the result.
      kept.erase(std::string(e.key));  // a later value of the name counts, whatever it is
    } else if (e.kind == strict_json::Event::Scalar && e.scalar->is_string() && key_passes(e.key)) {
      kept[std::string(e.key)] = e.scalar->get<std::string>();
    }
    return true;
  });
  if (!scanned) return std::nullopt;
  std::string out = "{";
  for (const auto& [key, value] : kept) {
    // More than the opening brace means a member is already written.
    if (out.size() > 1) out += ',';
    out += nlohmann::json(key).dump();
    out += ':';
    out += nlohmann::json(value).dump();
  }
  out += '}';
  return out;
}

Result<std::optional<std::string>> take_restored_ui_file(const std::filesystem::path& data_dir) {
  const std::filesystem::path path = data_dir / kRestoredUiFile;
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
      // Saved first, because close may overwrite errno.
      int err = errno;
      ::close(fd);
      return Error::io(err, path.string());
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!text::is_valid_utf8(text)) return Error::io_kind(IoKind::InvalidData, "stream did not contain valid UTF-8");
  // Deleting before the text is handed out makes this a one-time take: the next call finds ENOENT
  // and returns nothing.
  if (::unlink(path.c_str()) != 0) return Error::io(errno, path.string());
  return std::optional<std::string>{std::move(text)};
}

}  // namespace vantrel::backup
