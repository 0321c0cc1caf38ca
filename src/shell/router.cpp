#include "shell/router.hpp"

#include <system_error>

#include <nlohmann/json.hpp>

#include "core/args.hpp"
#include "app/bridge.hpp"
#include "pictures/screenshots.hpp"
#include "platform/files.hpp"
#include "shell/assets.hpp"

namespace vantrel::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kScopeFolders[] = {"thumbnails", "screenshots", "collections"};

Response empty(int status) {
  Response r;
  r.status = status;
  return r;
}

Response from_answer(app::Answer a) {
  Response r;
  r.status = a.ok ? 200 : 400;
  r.headers["content-type"] = a.ok ? a.content_type : "application/json";
  r.body = std::move(a.body);
  return r;
}

Response error_text(std::string text) {
  Response r;
  r.status = 400;
  r.headers["content-type"] = "application/json";
  r.body = nlohmann::json(std::move(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

// The path with every symbolic link and "." / ".." resolved; the part that
// does not exist yet is normalised lexically.
fs::path resolved(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(p, ec);
  if (ec) return p.lexically_normal();
  return r;
}

bool within(const fs::path& path, const fs::path& folder) {
  auto p = path.begin(), f = folder.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// The picture type of `bytes` by their first bytes, the only kinds the
// program stores; nothing for anything else. A name's ending proves nothing:
// an SVG or an HTML page served from the program's own origin would run its
// scripts there.
std::optional<std::string> picture_type(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (bytes.starts_with("\xff\xd8\xff")) return "image/jpeg";
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
  return std::nullopt;
}

}  // namespace

std::string content_security_policy(std::string_view ipc_origin, std::string_view asset_origin) {
  std::string csp = "default-src 'self' ipc:";
  if (!ipc_origin.empty()) (csp += ' ') += ipc_origin;
  csp += "; img-src 'self' asset:";
  if (!asset_origin.empty()) (csp += ' ') += asset_origin;
  csp += " data: blob:; style-src 'self' 'unsafe-inline'; font-src 'self' data:";
  return csp;
}

std::optional<std::string> percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return std::nullopt;
    int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

Router::Router(app::Bridge& bridge, RouterConfig config)
    : bridge_(bridge),
      config_(std::move(config)),
      csp_(content_security_policy(config_.ipc_origin, config_.asset_origin)) {
  for (const auto& base : config_.asset_bases) {
    for (const char* sub : kScopeFolders) roots_.push_back(resolved(base / sub));
  }
}

void Router::grant(const fs::path& path) {
  fs::path r = resolved(path);
  std::error_code ec;
  bool dir = fs::is_directory(r, ec);
  std::lock_guard lk(grants_mu_);
  (dir ? granted_dirs_ : granted_files_).push_back(r);
}

bool Router::asset_allowed(const fs::path& path) const {
  if (!path.is_absolute()) return false;
  fs::path r = resolved(path);
  for (const auto& root : roots_) {
    if (r != root && within(r, root)) return true;
  }
  std::lock_guard lk(grants_mu_);
  for (const auto& f : granted_files_) {
    if (r == f) return true;
  }
  for (const auto& d : granted_dirs_) {
    if (within(r, d)) return true;
  }
  return false;
}

void Router::handle(Request req, Respond respond) {
  switch (req.channel) {
    case Channel::Page: return page(req, respond);
    case Channel::Ipc: return ipc(req, respond);
    case Channel::Asset: return asset(req, respond);
  }
  respond(empty(404));
}

void Router::page(const Request& req, Respond& respond) {
  if (req.method != "GET" && req.method != "HEAD") return respond(empty(405));
  std::string path = req.path.empty() || req.path == "/" ? "/index.html" : req.path;
  const assets::Asset* a = assets::find(path);
  if (a == nullptr) return respond(empty(404));
  auto bytes = assets::read(*a);
  if (!bytes) return respond(empty(500));
  Response r;
  r.headers["content-type"] = a->mime;
  r.headers["content-security-policy"] = csp_;
  if (req.method == "GET") r.body = *bytes;
  respond(std::move(r));
}

void Router::ipc(Request& req, Respond& respond) {
  auto decoded = percent_decode(req.path.empty() ? req.path : std::string_view(req.path).substr(1));
  std::string name = decoded.value_or(req.path);
  if (req.method != "POST") return respond(empty(405));

  if (name.starts_with("plugin:")) {
    if (shell_ops_ && shell_ops_(name, req, respond)) return;
    return respond(error_text("Command " + name + " not allowed by ACL"));
  }

  app::Call call;
  call.name = name;
  auto ct = req.headers.find("content-type");
  if (ct != req.headers.end() && ct->second.starts_with("application/octet-stream")) {
    call.raw = true;
    call.bytes = std::move(req.body);
  } else if (const app::Command* cmd = app::find_command(name); cmd && (cmd->flags & app::kBytesBody)) {
    // A byte body sent as JSON is read straight into bytes; anything else is
    // no image data, which the command itself says (it gets no array).
    if (auto bytes = command::parse_byte_array(req.body, screenshots::kMaxPictureBytes)) {
      call.raw = true;
      call.bytes = std::move(*bytes);
    } else {
      call.json = nullptr;
    }
  } else if (!req.body.empty()) {
    auto v = command::parse_call_json(name, req.body);
    if (!v) return respond(from_answer(app::error_answer(v.error())));
    call.json = std::move(v).value();
  }
  call.headers = std::move(req.headers);

  if (!bridge_.invoke_handler(std::move(call), [respond](app::Answer a) { respond(from_answer(std::move(a))); })) {
    respond(from_answer(app::not_found_answer(name)));
  }
}

void Router::asset(const Request& req, Respond& outer) {
  // Every answer, also a refusal, tells the browser not to guess the type
  // and to treat the bytes as a sandboxed document of no rights.
  Respond respond = [&outer](Response r) {
    r.headers["x-content-type-options"] = "nosniff";
    r.headers["content-security-policy"] = "sandbox; default-src 'none'";
    outer(std::move(r));
  };
  if (req.method != "GET" && req.method != "HEAD") return respond(empty(405));
  auto decoded = percent_decode(req.path);
  if (!decoded || decoded->find('\0') != std::string::npos) return respond(empty(403));
  std::string p = *decoded;
  size_t first = p.find_first_not_of('/');
  p = first == std::string::npos ? "/" : "/" + p.substr(first);
  fs::path path(p);
  if (!asset_allowed(path)) return respond(empty(403));

  // The size is checked on the opened file before anything is read: no file
  // in the scope is larger than the largest picture the program stores.
  auto read = platform::read_regular_file(resolved(path), screenshots::kMaxPictureBytes);
  if (!read || read->outcome == platform::BoundedRead::Outcome::NotRegular) return respond(empty(404));
  if (read->outcome == platform::BoundedRead::Outcome::TooLarge) return respond(empty(413));
  auto type = picture_type(read->bytes);
  if (!type) return respond(empty(415));
  Response out;
  out.headers["content-type"] = *type;
  if (req.method == "GET") out.body = std::move(read->bytes);
  respond(std::move(out));
}

}  // namespace vantrel::shell
