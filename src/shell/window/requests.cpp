// The window's requests: every page, ipc and asset request of the view comes
// through its custom schemes to the router, and the router's answer goes
// back on the main thread, whichever thread it came from.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "shell/window/page_api.hpp"
#include "shell/window/url_checks.hpp"
#include "shell/window/window_shell.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

std::string reason_phrase(int status) {
  const char* phrase = soup_status_get_phrase(static_cast<guint>(status));
  return phrase ? phrase : "";
}

void finish(WebKitURISchemeRequest* req, Channel channel, Response res) {
  GBytes* bytes = g_bytes_new(res.body.data(), res.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* out = webkit_uri_scheme_response_new(stream, static_cast<gint64>(res.body.size()));
  webkit_uri_scheme_response_set_status(out, static_cast<guint>(res.status), reason_phrase(res.status).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : res.headers) {
    if (name == "content-type") webkit_uri_scheme_response_set_content_type(out, value.c_str());
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  if (channel != Channel::Page) {
    // The page's origin differs from the ipc and asset origins.
    soup_message_headers_replace(headers, "Access-Control-Allow-Origin", page::kAppOrigin);
    soup_message_headers_replace(headers, "Vary", "Origin");
  }
  webkit_uri_scheme_response_set_http_headers(out, headers);
  webkit_uri_scheme_request_finish_with_response(req, out);
  g_object_unref(out);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

Response refused() {
  Response r;
  r.status = 403;
  return r;
}

// A request waiting for its answer; the answer may come on any thread.
struct Pending {
  WebKitURISchemeRequest* req;
  Channel channel;
  std::string command;  // ipc only, for the request watch
};

void answer_on_main(std::shared_ptr<Pending> pending, Response res) {
  struct Hop {
    std::shared_ptr<Pending> pending;
    Response res;
  };
  auto* hop = new Hop{std::move(pending), std::move(res)};
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* h = static_cast<Hop*>(data);
        if (h->pending->channel == Channel::Ipc && g_shell && g_shell->watch.answer)
          g_shell->watch.answer(h->pending->command, h->res);
        finish(h->pending->req, h->pending->channel, std::move(h->res));
        return G_SOURCE_REMOVE;
      },
      hop,
      [](gpointer data) {
        auto* h = static_cast<Hop*>(data);
        g_object_unref(h->pending->req);
        delete h;
      });
}

Respond responder(WebKitURISchemeRequest* req, Channel channel, std::string command = {}) {
  g_object_ref(req);
  auto pending = std::make_shared<Pending>(Pending{req, channel, std::move(command)});
  // Answered once; a second call is ignored.
  auto used = std::make_shared<std::atomic<bool>>(false);
  return [pending, used](Response res) {
    if (used->exchange(true)) return;
    answer_on_main(pending, std::move(res));
  };
}

std::string read_body(WebKitURISchemeRequest* req) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(req);
  if (!stream) return body;
  char buf[64 * 1024];
  for (;;) {
    gssize n = g_input_stream_read(stream, buf, sizeof buf, nullptr, nullptr);
    if (n <= 0) break;
    body.append(buf, static_cast<size_t>(n));
  }
  g_object_unref(stream);
  return body;
}

std::map<std::string, std::string> read_headers(WebKitURISchemeRequest* req) {
  std::map<std::string, std::string> out;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(req);
  if (!headers) return out;
  soup_message_headers_foreach(
      headers,
      [](const char* name, const char* value, gpointer data) {
        std::string key(name);
        for (char& c : key) c = static_cast<char>(g_ascii_tolower(c));
        (*static_cast<std::map<std::string, std::string>*>(data))[key] = value;
      },
      &out);
  return out;
}

// Requests come only from our own view; ipc only while it shows our page.
bool from_own_page(WebKitURISchemeRequest* req, const std::map<std::string, std::string>& headers, bool strict) {
  if (!g_shell || webkit_uri_scheme_request_get_web_view(req) != g_shell->view) return false;
  if (!strict) return true;
  const char* current = webkit_web_view_get_uri(g_shell->view);
  if (!current || !is_app_uri(current)) return false;
  auto origin = headers.find("origin");
  return origin == headers.end() || origin->second == page::kAppOrigin;
}

}  // namespace

Response json_answer(const json& value) {
  Response r;
  r.headers["content-type"] = "application/json";
  r.body = value.dump(-1, ' ', true, json::error_handler_t::replace);
  return r;
}

Response error_answer(const std::string& text) {
  Response r = json_answer(json(text));
  r.status = 400;
  return r;
}

void on_scheme_request(WebKitURISchemeRequest* req, gpointer user_data) {
  Channel channel = static_cast<Channel>(GPOINTER_TO_INT(user_data));
  const char* path_c = webkit_uri_scheme_request_get_path(req);
  std::string raw_path = path_c && *path_c ? path_c : "/";
  // The app scheme also carries commands under /ipc/, as the loopback carrier does.
  if (channel == Channel::Page && raw_path.starts_with("/ipc/")) {
    channel = Channel::Ipc;
    raw_path = raw_path.substr(4);
  }
  if (g_shell && g_shell->watch.request) g_shell->watch.request(channel, raw_path);
  auto headers = read_headers(req);
  const char* method_c = webkit_uri_scheme_request_get_http_method(req);
  std::string method = method_c ? method_c : "GET";

  if (!from_own_page(req, headers, channel == Channel::Ipc)) {
    finish(req, channel, refused());
    return;
  }
  if (channel == Channel::Ipc && method == "OPTIONS") {
    Response r;
    r.status = 204;
    r.headers["access-control-allow-methods"] = "POST, GET, OPTIONS";
    auto asked = headers.find("access-control-request-headers");
    r.headers["access-control-allow-headers"] = asked != headers.end() ? asked->second : "content-type";
    r.headers["access-control-max-age"] = "600";
    finish(req, channel, std::move(r));
    return;
  }

  Request request;
  request.channel = channel;
  request.method = method;
  request.headers = std::move(headers);
  request.path = raw_path;
  request.body = read_body(req);
  // The command's name only for a watcher of the answers, decoded as the
  // router decodes it.
  std::string command;
  if (channel == Channel::Ipc && g_shell->watch.answer) {
    const std::string_view encoded = std::string_view(raw_path).substr(1);
    command = percent_decode(encoded).value_or(std::string(encoded));
  }
  g_shell->router->handle(std::move(request), responder(req, channel, std::move(command)));
}

}  // namespace vantrel::shell
