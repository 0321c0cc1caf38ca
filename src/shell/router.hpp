#pragma once
// The one router behind both carriers (the WebKitGTK window and the loopback
// HTTP server). A carrier checks who is asking (its own page, the launch
// token, the Host), turns the request into a `Request` and hands it here; the
// answer may come on any thread, and the carrier moves it to its own.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::app {
class Bridge;
}

namespace vantrel::shell {

enum class Channel {
  Page,   // the interface's own files: "/", "/index.html", "/assets/…"
  Ipc,    // a command: path "/<command>"
  Asset,  // the asset protocol: path is the percent-encoded local file path
};

struct Request {
  Channel channel = Channel::Page;
  std::string method = "GET";
  std::string path;                            // within the channel, begins with "/"
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;                            // raw bytes
};

struct Response {
  int status = 200;
  std::map<std::string, std::string> headers;  // e.g. "content-type", "content-security-policy"
  std::string body;
};

using Respond = std::function<void(Response)>;

// What differs between the carriers: the origins the page's policy names.
struct RouterConfig {
  // Sources the content security policy allows for commands and for local
  // pictures, besides the page's own origin (e.g. a custom scheme's origin).
  std::string ipc_origin;
  std::string asset_origin;
  // The asset protocol's base folders (the data folder and the local data
  // folder); below each, "thumbnails", "screenshots" and "collections" may be
  // served at any depth.
  std::vector<std::filesystem::path> asset_bases;
};

// "default-src 'self' ipc: <ipc>; img-src 'self' asset: <asset> data: blob:;
//  style-src 'self' 'unsafe-inline'; font-src 'self' data:"
std::string content_security_policy(std::string_view ipc_origin, std::string_view asset_origin);

// Percent-decoding of a path ("%2F" → "/"); nothing for a malformed escape.
std::optional<std::string> percent_decode(std::string_view s);

// Answers a window-shell operation ("plugin:…" names); false when it does
// not know the operation. Set by the window carrier.
using ShellOperations = std::function<bool(const std::string& name, Request& req, Respond& respond)>;

class Router {
 public:
  Router(app::Bridge& bridge, RouterConfig config);

  // Answers exactly once, possibly on another thread.
  void handle(Request req, Respond respond);

  // Widens the asset protocol's scope by a path the user dropped or picked:
  // a file, or a folder with everything below it.
  void grant(const std::filesystem::path& path);
  // Whether the asset protocol may serve `path` (resolved, no way out by
  // "..", symbolic links included).
  bool asset_allowed(const std::filesystem::path& path) const;

  void set_shell_operations(ShellOperations ops) { shell_ops_ = std::move(ops); }
  const std::string& csp() const { return csp_; }
  app::Bridge& bridge() { return bridge_; }

 private:
  void page(const Request& req, Respond& respond);
  void ipc(Request& req, Respond& respond);
  void asset(const Request& req, Respond& respond);

  app::Bridge& bridge_;
  RouterConfig config_;
  std::string csp_;
  std::vector<std::filesystem::path> roots_;  // resolved scope folders
  mutable std::mutex grants_mu_;
  std::vector<std::filesystem::path> granted_files_, granted_dirs_;
  ShellOperations shell_ops_;
};

}  // namespace vantrel::shell
