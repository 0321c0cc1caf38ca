#pragma once
// Serve mode: the router over loopback HTTP, for tests and machines without a
// display. Listens on 127.0.0.1 only. Every request must name this server in
// its Host ("127.0.0.1:<port>" or "localhost:<port>") and must not come from
// another origin; commands (POST /ipc/<name>) and local files (GET
// /asset/<percent-encoded path>) also need the launch token, in the header
// "X-Vantrel-Token" (for local files, where a picture element cannot send a
// header, also as the query parameter "token"). Anything refused gets 403
// with an empty body and does nothing. No CORS headers are sent; the token is
// never logged.
#include <cstdint>
#include <memory>
#include <string>

#include "core/result.hpp"
#include "shell/router.hpp"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace vantrel::shell {

// 256 random bits as 64 lower-case hex digits.
std::string new_launch_token();

class HttpCarrier {
 public:
  HttpCarrier(Router& router, std::string token);
  ~HttpCarrier();
  HttpCarrier(const HttpCarrier&) = delete;
  HttpCarrier& operator=(const HttpCarrier&) = delete;

  // Binds 127.0.0.1:<port>; port 0 picks a free one. Gives the bound port.
  Result<uint16_t> bind(uint16_t port);
  // The accept loop; returns after `stop`.
  void run();
  void stop();
  // Asked while answering a request: stops once that answer has gone out.
  void stop_after_answer();

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>/#token=<token>"
  std::string address() const;

 private:
  bool allowed(const httplib::Request& req) const;
  void route(const httplib::Request& req, httplib::Response& res);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  Router& router_;
  std::string token_;
  uint16_t port_ = 0;
};

}  // namespace vantrel::shell
