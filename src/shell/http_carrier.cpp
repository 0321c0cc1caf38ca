#include "shell/http_carrier.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <httplib.h>

#include "core/spin.hpp"

namespace vantrel::shell {

namespace {

constexpr int kConnectionThreads = 128;
constexpr time_t kIdleSeconds = 2;
// The largest real request carries a picture's raw bytes, at most 20 MiB
// (a larger one is refused by the command with its own message); one more
// MiB leaves room for that answer. Anything beyond is refused unread.
constexpr size_t kMaxBody = 21ull * 1024 * 1024;

bool equal_secret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The value of `key` in a raw query string, percent-decoded.
std::optional<std::string> query_param(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    size_t eq = part.find('=');
    if (part.substr(0, eq) == key) return percent_decode(eq == std::string_view::npos ? "" : part.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

// A refusal: 403 (or `status`), an empty body, and the connection closed. A
// refused request's body is never read: were the connection kept, those
// bytes would be taken for the next request, one that no Origin check has
// seen. The server library closes a connection only when a write fails, so
// the empty answer is written complete and then reports a failure.
void refuse_and_close(httplib::Response& res, int status = 403) {
  res.status = status;
  res.body.clear();
  res.set_header("Connection", "close");
  res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
    sink.done();
    return false;
  });
}

// Set while a connection's thread routes a request, and by a stop asked from
// within that request.
thread_local bool t_routing = false;
thread_local bool t_stop_after = false;

}  // namespace

std::string new_launch_token() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    std::fprintf(stderr, "no random bytes for the launch token\n");
    std::abort();
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

struct HttpCarrier::Impl {
  httplib::Server server;
};

HttpCarrier::HttpCarrier(Router& router, std::string token)
    : impl_(std::make_unique<Impl>()), router_(router), token_(std::move(token)) {
  auto& svr = impl_->server;
  // Each request waits for its command's answer on its connection's thread,
  // and an open connection holds its thread while it waits for its next
  // request. The threads are bounded; idle and slow connections let go of
  // theirs within seconds, and there are enough that a few dozen idle ones
  // (a browser keeps several open) never hold up a real request.
  svr.new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
  svr.set_keep_alive_max_count(1000);
  svr.set_keep_alive_timeout(kIdleSeconds);
  svr.set_read_timeout(kIdleSeconds, 0);
  svr.set_write_timeout(kIdleSeconds * 5, 0);
  // Answers go out at once: without this, a small answer written in two
  // pieces waits for the client's delayed acknowledgement (tens of ms).
  svr.set_tcp_nodelay(true);
  svr.set_payload_max_length(kMaxBody);

  // Who is asking: checked before anything is read or done. The server
  // library holds a chunked body to the payload limit no more than a body of
  // no stated length, so a body must state its length; the interface never
  // sends another (411 Length Required).
  svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Transfer-Encoding")) {
      refuse_and_close(res, 411);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (allowed(req)) return httplib::Server::HandlerResponse::Unhandled;
    refuse_and_close(res);
    return httplib::Server::HandlerResponse::Handled;
  });
  auto serve = [this](const httplib::Request& req, httplib::Response& res) { route(req, res); };
  svr.Get(".*", serve);
  svr.Post(".*", serve);
}

bool HttpCarrier::allowed(const httplib::Request& req) const {
  const std::string port = std::to_string(port_);
  const std::string host = req.get_header_value("Host");
  if (host != "127.0.0.1:" + port && host != "localhost:" + port) return false;
  if (req.has_header("Origin")) {
    const std::string origin = req.get_header_value("Origin");
    if (origin != "http://127.0.0.1:" + port && origin != "http://localhost:" + port) return false;
  }
  if (req.has_header("Sec-Fetch-Site")) {
    const std::string site = req.get_header_value("Sec-Fetch-Site");
    if (site != "same-origin" && site != "none") return false;
  }
  std::string_view target = req.target;
  std::string_view raw_path = target.substr(0, target.find('?'));
  // The interface's own files are the same for everyone, and a browser's
  // first navigation cannot send a header: they need no token.
  if (!raw_path.starts_with("/ipc/") && !raw_path.starts_with("/asset/")) return true;
  std::optional<std::string> token;
  if (req.has_header("X-Vantrel-Token")) {
    token = req.get_header_value("X-Vantrel-Token");
  } else if (raw_path.starts_with("/asset/") && raw_path.size() < target.size()) {
    token = query_param(target.substr(raw_path.size() + 1), "token");
  }
  return token && equal_secret(*token, token_);
}

void HttpCarrier::route(const httplib::Request& req, httplib::Response& res) {
  std::string_view target = req.target;
  std::string_view raw_path = target.substr(0, target.find('?'));
  Request r;
  r.method = req.method;
  if (raw_path.starts_with("/ipc/")) {
    r.channel = Channel::Ipc;
    r.path = std::string(raw_path.substr(4));
  } else if (raw_path.starts_with("/asset/")) {
    r.channel = Channel::Asset;
    r.path = std::string(raw_path.substr(6));
  } else {
    r.channel = Channel::Page;
    auto decoded = percent_decode(raw_path);
    if (!decoded) {
      res.status = 404;
      return;
    }
    r.path = *decoded;
  }
  for (const auto& [k, v] : req.headers) {
    std::string name = lower(k);
    if (name == "x-vantrel-token") continue;
    r.headers[name] = v;
  }
  r.body = req.body;

  // The answer comes from this thread (pages, synchronous commands) or from a
  // worker, usually within microseconds: the wait watches before it sleeps.
  auto done = std::make_shared<Handoff<Response>>();
  t_routing = true;
  router_.handle(std::move(r), [done](Response out) { done->set(std::move(out)); });
  Response out = done->take();
  t_routing = false;
  // Stopping cuts short the answers still being written: a stop asked by
  // this request waits until its answer has gone out.
  const bool stop_after = std::exchange(t_stop_after, false);
  if (out.status == 403) {
    for (auto& [k, v] : out.headers) res.set_header(k.c_str(), v);
    return refuse_and_close(res);
  }
  res.status = out.status;
  std::string content_type;
  for (auto& [k, v] : out.headers) {
    if (k == "content-type") {
      content_type = v;
    } else {
      res.set_header(k.c_str(), v);
    }
  }
  auto body = std::make_shared<std::string>(std::move(out.body));
  if (content_type.empty() || body->empty()) {
    if (!content_type.empty()) res.set_header("Content-Type", content_type);
    res.body = std::move(*body);
    if (stop_after) stop();
    return;
  }
  // Sent as it is, through a provider of known length, which the server does
  // not compress: compressing anew on every request (brotli at its highest
  // quality) costs far more than the plain bytes over the loopback, about
  // two thirds of a second for the interface's script.
  httplib::ContentProviderResourceReleaser sent;
  if (stop_after) sent = [this](bool) { stop(); };
  res.set_content_provider(
      body->size(), content_type.c_str(),
      [body](size_t offset, size_t length, httplib::DataSink& sink) { return sink.write(body->data() + offset, length); },
      std::move(sent));
}

HttpCarrier::~HttpCarrier() { stop(); }

Result<uint16_t> HttpCarrier::bind(uint16_t port) {
  int bound = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                        : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return Error::shell("cannot listen on 127.0.0.1:" + std::to_string(port));
  port_ = static_cast<uint16_t>(bound);
  return port_;
}

void HttpCarrier::run() { impl_->server.listen_after_bind(); }

void HttpCarrier::stop() {
  if (impl_) impl_->server.stop();
}

void HttpCarrier::stop_after_answer() {
  if (t_routing)
    t_stop_after = true;
  else
    stop();
}

std::string HttpCarrier::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/#token=" + token_;
}

}  // namespace vantrel::shell
