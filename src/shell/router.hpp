#pragma once
// The one router behind both carriers (the WebKitGTK window and the loopback
// HTTP server). A carrier checks who is asking (its own page, the launch
// token, the Host), turns the request into a `Request` and hands it here; the
// answer may come on any thread, and the carrier moves it to its own.
#include <functional>
#include <map>
#include <string>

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

}  // namespace vantrel::shell
