#include "shell/window/window.hpp"

#include <gtk/gtk.h>
#include <pthread.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "app/bridge.hpp"
#include "app/version.hpp"
#include "core/folders.hpp"
#include "core/language.hpp"
#include "platform/opener.hpp"
#include "shell/serve.hpp"
#include "shell/window/access_policy.hpp"
#include "shell/window/dialog_args.hpp"
#include "shell/window/icons.hpp"
#include "shell/window/page_api.hpp"
#include "shell/window/page_scripts.hpp"
#include "shell/window/restart.hpp"
#include "shell/window/uri_list.hpp"
#include "shell/window/url_checks.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

// The window's fixed settings. A constant record; built on a thread with an
// 8 MiB stack like the rest of the application context.
struct WindowConfig {
  const char* title = "Vantrel";
  int width = 1280, height = 800;
  int min_width = 800, min_height = 600;
  std::string page_script;
#ifdef NDEBUG
  bool developer_tools = false;
#else
  bool developer_tools = true;
#endif
};

WindowConfig build_config_on_big_stack() {
  struct Job {
    WindowConfig config;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u * 1024u * 1024u);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    auto* j = static_cast<Job*>(p);
    j->config.page_script = window_page_script();
    return nullptr;
  };
  if (pthread_create(&thread, &attr, body, &job) != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    std::abort();
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return std::move(job.config);
}

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Taken while the program's static data are set up, before main: the start
// of the process as far as the start-time benchmark can tell.
const long long g_process_start_ns = monotonic_ns();

// Test probe: with VANTREL_WINDOW_PROBE=<folder> the window writes a
// screenshot and a report there once the page has loaded and a command was
// answered through the ipc scheme, then closes itself.
struct Probe {
  std::string dir;
  bool quick = false;  // no picture, no pause: for start-time measurements
  bool loaded = false;
  long long first_answer_ns = 0;  // CLOCK_MONOTONIC
  // Named moments of the start (CLOCK_MONOTONIC), in the order they happened,
  // so that the benchmark can show where the time goes.
  json phases = json::array();
  void mark(const char* name) { phases.push_back(json{{"phase", name}, {"ns", monotonic_ns()}}); }
  bool done = false;
  bool written = false;  // the report is out; the window closes
  // What the page's local storage held under "probe.runs" when it loaded
  // (the number of earlier probed runs on this profile): shows that the
  // storage outlives the process.
  std::optional<std::string> storage_before;
  // Taken with the picture: whether it was written, and the window's size.
  bool picture = false;
  int width = 0, height = 0;
  json commands = json::array();
  std::string uri;
};

struct Shell {
  WindowConfig config;
  WindowHooks hooks;
  Router* router = nullptr;
  std::vector<std::string> args;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* context = nullptr;
  bool fullscreen = false;
  guint32 last_press_time = GDK_CURRENT_TIME;
  // A file drag over the view.
  struct {
    bool active = false;       // entered, not yet left or dropped
    bool have_paths = false;   // the uri-list has arrived
    bool dropping = false;     // drop seen, waiting for the data
    std::vector<std::string> paths;
    int x = 0, y = 0;
    guint leave_source = 0;
  } drag;
  std::optional<Probe> probe;
};

Shell* g_shell = nullptr;

// ---------------------------------------------------------------- answers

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

Response refused() {
  Response r;
  r.status = 403;
  return r;
}

// A request waiting for its answer; the answer may come on any thread.
struct Pending {
  WebKitURISchemeRequest* req;
  Channel channel;
  std::string command;  // ipc only, for the probe
};

void probe_note_answer(const std::string& command, const Response& res);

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
        if (h->pending->channel == Channel::Ipc) probe_note_answer(h->pending->command, h->res);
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

// ---------------------------------------------------------------- requests

std::string percent_decode(std::string_view s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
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

void on_scheme_request(WebKitURISchemeRequest* req, gpointer user_data) {
  Channel channel = static_cast<Channel>(GPOINTER_TO_INT(user_data));
  const char* path_c = webkit_uri_scheme_request_get_path(req);
  std::string raw_path = path_c && *path_c ? path_c : "/";
  // The app scheme also carries commands under /ipc/, as the loopback carrier does.
  if (channel == Channel::Page && raw_path.starts_with("/ipc/")) {
    channel = Channel::Ipc;
    raw_path = raw_path.substr(4);
  }
  if (g_shell && g_shell->probe && !g_shell->probe->done)
    g_shell->probe->phases.push_back(
        json{{"phase", std::string(channel == Channel::Ipc ? "ipc " : "get ") + raw_path}, {"ns", monotonic_ns()}});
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
  std::string command = channel == Channel::Ipc ? percent_decode(raw_path.substr(1)) : std::string();
  g_shell->router->handle(std::move(request), responder(req, channel, std::move(command)));
}

// ---------------------------------------------------------------- shell operations

void allow_path(const std::string& path) {
  if (g_shell && g_shell->router && !path.empty()) g_shell->router->grant(path);
}

// Starts a file dialog; answers `req` when it closes.
void run_file_dialog(Respond respond, FileDialogOptions options, bool save) {
  GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = options.title;
  if (title.empty())
    title = save ? tr("Speichern unter", "Save as")
                 : options.directory ? tr("Ordner wählen", "Choose a folder") : tr("Datei öffnen", "Open a file");
  GtkFileChooserNative* native = gtk_file_chooser_native_new(title.c_str(), g_shell->window, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, !save && options.multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const FileFilter& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.empty() ? f.patterns.front().c_str() : f.name.c_str());
    for (const std::string& p : f.patterns) gtk_file_filter_add_pattern(filter, p.c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  if (!options.default_path.empty()) {
    const std::string& start = options.default_path;
    if (g_file_test(start.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, start.c_str());
    } else {
      gchar* dir = g_path_get_dirname(start.c_str());
      gchar* base = g_path_get_basename(start.c_str());
      if (g_path_is_absolute(start.c_str()) && g_file_test(dir, G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(chooser, dir);
      if (save && base && *base && std::strcmp(base, ".") != 0 && std::strcmp(base, "/") != 0)
        gtk_file_chooser_set_current_name(chooser, base);
      g_free(dir);
      g_free(base);
    }
  }
  struct Ctx {
    Respond respond;
    FileDialogOptions options;
  };
  auto* ctx = new Ctx{std::move(respond), std::move(options)};
  g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     auto* c = static_cast<Ctx*>(data);
                     std::vector<std::string> picked;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                       for (GSList* it = files; it; it = it->next) {
                         picked.emplace_back(static_cast<char*>(it->data));
                         g_free(it->data);
                       }
                       g_slist_free(files);
                     }
                     // A picked path may be shown through the asset protocol from now on.
                     for (const auto& p : picked) allow_path(p);
                     c->respond(json_answer(open_result(c->options, picked)));
                     delete c;
                     g_object_unref(dialog);
                   }),
                   ctx);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void run_message_dialog(Respond respond, const MessageOptions& options) {
  GtkMessageType type = options.kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                        : options.kind == MessageKind::Warning ? (options.ok_cancel ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_WARNING)
                        : options.ok_cancel                    ? GTK_MESSAGE_QUESTION
                                                               : GTK_MESSAGE_INFO;
  GtkWidget* dialog = gtk_message_dialog_new(g_shell->window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                             options.ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                             options.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), options.title.empty() ? g_shell->config.title : options.title.c_str());
  struct Ctx {
    Respond respond;
  };
  auto* ctx = new Ctx{std::move(respond)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     auto* c = static_cast<Ctx*>(data);
                     c->respond(json_answer(json(response == GTK_RESPONSE_OK)));
                     delete c;
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   ctx);
  gtk_widget_show(dialog);
}

void start_dragging() {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(g_shell->window));
  if (!gdk_window) return;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gdk_window_begin_move_drag_for_device(gdk_window, pointer, 1, x, y, g_shell->last_press_time);
}

// The router's hook for `plugin:` names; called on the main thread from the
// scheme handler. Answers every name, refusals included.
bool handle_shell_op(const std::string& command, Request& request, Respond& respond) {
  auto op = granted_op(command);
  if (!op || !g_shell || !g_shell->window) {
    respond(error_answer(acl_refusal(command)));
    return true;
  }
  const std::string& body = request.body;
  json args = json::object();
  if (!body.empty()) {
    args = json::parse(body, nullptr, false);
    if (args.is_discarded()) {
      respond(error_answer("invalid args for command " + command + ": not JSON"));
      return true;
    }
  }
  GtkWindow* win = g_shell->window;
  switch (*op) {
    case ShellOp::AppVersion:
      respond(json_answer(app_version()));
      return true;
    case ShellOp::WindowIsDecorated:
      respond(json_answer(static_cast<bool>(gtk_window_get_decorated(win))));
      return true;
    case ShellOp::WindowIsMaximized:
      respond(json_answer(static_cast<bool>(gtk_window_is_maximized(win))));
      return true;
    case ShellOp::WindowIsFullscreen:
      respond(json_answer(g_shell->fullscreen));
      return true;
    case ShellOp::WindowMinimize:
      gtk_window_iconify(win);
      break;
    case ShellOp::WindowToggleMaximize:
    case ShellOp::WindowInternalToggleMaximize:
      if (gtk_window_is_maximized(win)) gtk_window_unmaximize(win);
      else gtk_window_maximize(win);
      break;
    case ShellOp::WindowClose:
      // Answer first; the window goes on the next turn of the loop.
      respond(json_answer(nullptr));
      g_idle_add(
          [](gpointer) -> gboolean {
            if (g_shell && g_shell->window) gtk_window_close(g_shell->window);
            return G_SOURCE_REMOVE;
          },
          nullptr);
      return true;
    case ShellOp::WindowStartDragging:
      start_dragging();
      break;
    case ShellOp::WindowSetFullscreen: {
      auto value = args.find("value");
      if (!args.is_object() || value == args.end() || !value->is_boolean()) {
        respond(error_answer("invalid args for command " + command + ": `value` must be a boolean"));
        return true;
      }
      if (value->get<bool>()) gtk_window_fullscreen(win);
      else gtk_window_unfullscreen(win);
      break;
    }
    case ShellOp::DialogOpen:
    case ShellOp::DialogSave: {
      bool save = *op == ShellOp::DialogSave;
      auto options = save ? parse_save_args(args) : parse_open_args(args);
      if (!options) {
        respond(error_answer(options.error().display()));
        return true;
      }
      run_file_dialog(std::move(respond), std::move(*options), save);
      return true;
    }
    case ShellOp::DialogMessage: {
      auto options = parse_message_args(args);
      if (!options) {
        respond(error_answer(options.error().display()));
        return true;
      }
      run_message_dialog(std::move(respond), *options);
      return true;
    }
    case ShellOp::OpenerOpenUrl: {
      auto url = args.is_object() ? args.find("url") : args.end();
      if (!args.is_object() || url == args.end() || !url->is_string()) {
        respond(error_answer("invalid args for command " + command + ": `url` must be a string"));
        return true;
      }
      std::string text = url->get<std::string>();
      if (!opener_allows(text)) {
        respond(error_answer("Not allowed to open url " + text));
        return true;
      }
      auto opened = platform::open_url(text);
      if (!opened) {
        respond(error_answer("Failed to open url " + text + ": " + std::strerror(opened.error().code)));
        return true;
      }
      break;
    }
    case ShellOp::OpenerRevealItemInDir: {
      auto path = args.is_object() ? args.find("path") : args.end();
      if (!args.is_object() || path == args.end() || !path->is_string() ||
          !g_path_is_absolute(path->get<std::string>().c_str())) {
        respond(error_answer("invalid args for command " + command + ": `path` must be an absolute path"));
        return true;
      }
      auto shown = platform::reveal_file(path->get<std::string>());
      if (!shown) {
        respond(error_answer("Failed to reveal " + path->get<std::string>() + ": " +
                                                 std::strerror(shown.error().code)));
        return true;
      }
      break;
    }
  }
  respond(json_answer(nullptr));
  return true;
}

// ---------------------------------------------------------------- page events

void dispatch_page_event(const char* name, const json& detail) {
  if (!g_shell || !g_shell->view) return;
  std::string script = "window.dispatchEvent(new CustomEvent(\"vantrel:";
  script += name;
  script += "\",{detail:";
  script += detail.dump(-1, ' ', true, json::error_handler_t::replace);
  script += "}));";
  webkit_web_view_evaluate_javascript(g_shell->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

json position(int x, int y) { return json{{"x", x}, {"y", y}}; }

// ---------------------------------------------------------------- file drops
//
// GTK reports leave right before drop, so leave is sent a turn later unless a
// drop came in between. Drags from inside the page are left to WebKit.

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

bool is_file_drag(GtkWidget* widget, GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context)) return false;
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(list, 0);
  GdkAtom found = gtk_drag_dest_find_target(widget, context, list);
  gtk_target_list_unref(list);
  return found != GDK_NONE;
}

void drag_reset() {
  auto& d = g_shell->drag;
  if (d.leave_source) g_source_remove(d.leave_source);
  d = {};
}

void drag_deliver_drop(GdkDragContext* context, guint time) {
  auto& d = g_shell->drag;
  for (const auto& p : d.paths) allow_path(p);
  dispatch_page_event("drag-drop", json{{"paths", d.paths}, {"position", position(d.x, d.y)}});
  gtk_drag_finish(context, TRUE, FALSE, time);
  drag_reset();
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  if (!is_file_drag(widget, context)) return FALSE;
  auto& d = g_shell->drag;
  if (d.leave_source) {  // still the same drag
    g_source_remove(d.leave_source);
    d.leave_source = 0;
  }
  d.x = x;
  d.y = y;
  if (!d.active) {
    d.active = true;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
  } else if (d.have_paths) {
    dispatch_page_event("drag-over", json{{"position", position(x, y)}});
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                           guint, guint time, gpointer) {
  auto& d = g_shell->drag;
  if (!d.active && !d.dropping) return;  // not ours
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const guchar* raw = gtk_selection_data_get_data(data);
  gint length = gtk_selection_data_get_length(data);
  std::string text = raw && length > 0 ? std::string(reinterpret_cast<const char*>(raw), static_cast<size_t>(length)) : "";
  d.paths = parse_uri_list(text);
  d.have_paths = true;
  if (d.dropping) {
    d.x = x;
    d.y = y;
    drag_deliver_drop(context, time);
    return;
  }
  dispatch_page_event("drag-enter", json{{"paths", d.paths}, {"position", position(d.x, d.y)}});
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  auto& d = g_shell->drag;
  if (!d.active || !is_file_drag(widget, context)) return FALSE;
  if (d.leave_source) {
    g_source_remove(d.leave_source);
    d.leave_source = 0;
  }
  d.x = x;
  d.y = y;
  if (d.have_paths) {
    drag_deliver_drop(context, time);
  } else {
    d.dropping = true;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
  }
  return TRUE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer) {
  auto& d = g_shell->drag;
  if (!d.active) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  if (d.leave_source) return;
  d.leave_source = g_timeout_add(
      50,
      [](gpointer) -> gboolean {
        auto& drag = g_shell->drag;
        drag.leave_source = 0;
        if (drag.active && !drag.dropping) {
          dispatch_page_event("drag-leave", json::object());
          drag_reset();
        }
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// ---------------------------------------------------------------- view policy

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !is_app_uri(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

void on_zoom(WebKitWebView* view, GParamSpec*, gpointer) {
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer) {
  if (event->button == 1) g_shell->last_press_time = event->time;
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer) {
  g_shell->fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

// ---------------------------------------------------------------- probe

void probe_finish();

void probe_note_answer(const std::string& command, const Response& res) {
  if (!g_shell || !g_shell->probe || g_shell->probe->written) return;
  Probe& p = *g_shell->probe;
  const int status = res.status;
  json entry{{"command", command}, {"status", status}};
  // The shell's own answers are short texts; they show the access policy at work.
  if (is_plugin_call(command)) {
    json answer = json::parse(res.body, nullptr, false);
    entry["answer"] = answer.is_discarded() ? json(res.body) : answer;
  }
  p.commands.push_back(std::move(entry));
  if (!p.loaded && p.commands.size() == 1) p.mark("first answer");
  if (!p.done && p.loaded && status == 200 && !is_plugin_call(command)) {
    p.done = true;
    p.first_answer_ns = monotonic_ns();
    p.mark("first answer after load");
    // Give the page a moment to draw what it got before the picture is taken.
    g_timeout_add(p.quick ? 0 : 1500, [](gpointer) -> gboolean { probe_finish(); return G_SOURCE_REMOVE; }, nullptr);
  }
}

void probe_write(bool picture) {
  Probe& p = *g_shell->probe;
  p.written = true;
  int w = 0, h = 0, x = 0, y = 0;
  gtk_window_get_size(g_shell->window, &w, &h);
  // The size when the picture was taken; the current one is what a shrink left.
  const int shrunk_w = w, shrunk_h = h;
  if (p.width > 0) {
    w = p.width;
    h = p.height;
  }
  gtk_window_get_position(g_shell->window, &x, &y);
  GdkRectangle screen{};
  if (GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default()))
    gdk_monitor_get_geometry(monitor, &screen);
  json icon_sizes = json::array();
  GList* icon_list = gtk_window_get_icon_list(g_shell->window);
  for (GList* it = icon_list; it; it = it->next) {
    auto* pixbuf = GDK_PIXBUF(it->data);
    icon_sizes.push_back(json{{"width", gdk_pixbuf_get_width(pixbuf)},
                              {"height", gdk_pixbuf_get_height(pixbuf)},
                              {"alpha", static_cast<bool>(gdk_pixbuf_get_has_alpha(pixbuf))}});
  }
  g_list_free(icon_list);
  json report{{"uri", p.uri},
              {"icons", icon_sizes},
              {"commands", p.commands},
              {"first_answer_ns", p.first_answer_ns},
              {"phases", p.phases},
              {"storage_before", p.storage_before ? json(*p.storage_before) : json()},
              {"screenshot", picture},
              {"decorated", static_cast<bool>(gtk_window_get_decorated(g_shell->window))},
              {"width", w},
              {"uri_at_end", webkit_web_view_get_uri(g_shell->view) ? webkit_web_view_get_uri(g_shell->view) : ""},
              {"developer_tools",
               static_cast<bool>(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(g_shell->view)))},
              {"after_shrink", p.width > 0 ? json{{"width", shrunk_w}, {"height", shrunk_h}} : json()},
              {"x", x},
              {"y", y},
              {"screen", json{{"width", screen.width}, {"height", screen.height}}},
              {"height", h}};
  {
    std::ofstream out(p.dir + "/probe.json.tmp");
    out << report.dump(2) << "\n";
  }
  std::rename((p.dir + "/probe.json.tmp").c_str(), (p.dir + "/probe.json").c_str());
  gtk_window_close(g_shell->window);
}

void probe_finish() {
  if (g_shell->probe->quick) {
    probe_write(false);
    return;
  }
  webkit_web_view_get_snapshot(
      g_shell->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        Probe& p = *g_shell->probe;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        bool picture = false;
        if (surface) {
          picture = cairo_surface_write_to_png(surface, (p.dir + "/window.png").c_str()) == CAIRO_STATUS_SUCCESS;
          cairo_surface_destroy(surface);
        }
        p.picture = picture;
        gtk_window_get_size(g_shell->window, &p.width, &p.height);
        // Then ask for a window below the minimum size, and let the page try to
        // leave the program's pages; the report shows what each got.
        gtk_window_resize(g_shell->window, 400, 300);
        webkit_web_view_evaluate_javascript(g_shell->view, "location.href='about:blank'", -1, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
        g_timeout_add(300, [](gpointer) -> gboolean { probe_write(g_shell->probe->picture); return G_SOURCE_REMOVE; },
                      nullptr);
      },
      nullptr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (!g_shell->probe || g_shell->probe->loaded) return;
  Probe& p = *g_shell->probe;
  if (event == WEBKIT_LOAD_COMMITTED) p.mark("page committed");
  if (event != WEBKIT_LOAD_FINISHED) return;
  p.mark("page loaded");
  p.loaded = true;
  const char* uri = webkit_web_view_get_uri(view);
  p.uri = uri ? uri : "";
  if (!p.quick)
    webkit_web_view_evaluate_javascript(
        g_shell->view,
        "(()=>{const v=localStorage.getItem('probe.runs');localStorage.setItem('probe.runs',String((+v||0)+1));"
        "return v===null?'':v})()",
        -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          if (!value) return;
          if (g_shell && g_shell->probe && jsc_value_is_string(value)) {
            gchar* text = jsc_value_to_string(value);
            g_shell->probe->storage_before = text;
            g_free(text);
          }
          g_object_unref(value);
        },
        nullptr);
  // The access policy as the page meets it: one granted and one refused
  // operation of the shell.
  if (!p.quick)
    webkit_web_view_evaluate_javascript(
        g_shell->view,
        "for(const n of['plugin:app|version','plugin:window|set_title'])fetch('ipc://localhost/'+encodeURIComponent(n),"
        "{method:'POST',headers:{'Content-Type':'application/json'},body:'{\"title\":\"x\"}'}).catch(()=>{})",
        -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  // If the page itself makes no call within a few seconds, make one from it.
  g_timeout_add(
      p.quick ? 0 : 3000,
      [](gpointer) -> gboolean {
        if (g_shell->probe && !g_shell->probe->done)
          webkit_web_view_evaluate_javascript(
              g_shell->view,
              "fetch('ipc://localhost/get_startup_problem',{method:'POST',headers:{'Content-Type':'application/json'},"
              "body:'{}'}).catch(e=>console.error('probe',e))",
              -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// ---------------------------------------------------------------- setup

// The program's icon in every stored size, for the window, its dialogs and the
// task bar. A size that does not decode is left out.
void set_icons(GtkWindow* window) {
  GList* list = nullptr;
  for (const auto& png : icons::all()) {
    GInputStream* stream = g_memory_input_stream_new_from_data(png.data, static_cast<gssize>(png.size), nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
    g_object_unref(stream);
    if (pixbuf) list = g_list_append(list, pixbuf);
  }
  if (!list) return;
  gtk_window_set_default_icon_list(list);
  gtk_window_set_icon_list(window, list);
  g_list_free_full(list, g_object_unref);
}

void register_schemes(WebKitWebContext* context) {
  struct SchemeDef {
    const char* name;
    Channel channel;
  };
  const SchemeDef schemes[] = {
      {page::kAppScheme, Channel::Page}, {page::kIpcScheme, Channel::Ipc}, {page::kAssetScheme, Channel::Asset}};
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const auto& s : schemes) {
    webkit_web_context_register_uri_scheme(context, s.name, on_scheme_request,
                                           GINT_TO_POINTER(static_cast<int>(s.channel)), nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, s.name);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, s.name);
  }
}

}  // namespace

bool window_available() {
  static int state = -1;
  if (state < 0) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) state = 0;
  }
  if (state < 0) state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  return state == 1;
}

std::filesystem::path default_web_data_dir() {
  auto local = folders::resolve_local_data_dir();
  if (local) return *local / "webview";
  // No home folder at all: a profile that lasts for this run only.
  return std::filesystem::temp_directory_path() / ("vantrel-webview-" + std::to_string(getpid()));
}

int run_window(Router& router, const WindowOptions& options, WindowHooks hooks) {
  if (!window_available()) {
    std::fprintf(stderr, "no display for the window\n");
    return 1;
  }
  auto* shell = new Shell;
  g_shell = shell;
  shell->config = build_config_on_big_stack();
  shell->hooks = std::move(hooks);
  shell->router = &router;
  router.set_shell_operations(
      [](const std::string& name, Request& req, Respond& respond) { return handle_shell_op(name, req, respond); });
  shell->args = options.args;
  if (const char* probe = std::getenv("VANTREL_WINDOW_PROBE"); probe && *probe) {
    shell->probe.emplace();
    shell->probe->dir = probe;
    const char* quick = std::getenv("VANTREL_WINDOW_PROBE_QUICK");
    shell->probe->quick = quick && std::strcmp(quick, "1") == 0;
    shell->probe->phases.push_back(json{{"phase", "process"}, {"ns", g_process_start_ns}});
    shell->probe->mark("window set-up");
  }

  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  if (shell->probe) shell->probe->mark("theme loaded");

  std::string data_dir = options.web_data_dir.string();
  std::string cache_dir = (options.web_data_dir / "cache").string();
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", data_dir.c_str(), "base-cache-directory",
                                      cache_dir.c_str(), nullptr);
  shell->context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(shell->context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_schemes(shell->context);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(shell->config.page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  shell->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell->context,
                                             "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(shell->view);
  webkit_settings_set_enable_developer_extras(settings, shell->config.developer_tools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                              shell->config.developer_tools || shell->probe.has_value());
  GdkRGBA background{0x0f / 255.0, 0x0f / 255.0, 0x0f / 255.0, 1.0};
  webkit_web_view_set_background_color(shell->view, &background);

  g_signal_connect(shell->view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(shell->view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(shell->view, "permission-request", G_CALLBACK(on_permission), nullptr);
  g_signal_connect(shell->view, "notify::zoom-level", G_CALLBACK(on_zoom), nullptr);
  g_signal_connect(shell->view, "button-press-event", G_CALLBACK(on_press), nullptr);
  g_signal_connect(shell->view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(shell->view, "drag-motion", G_CALLBACK(on_drag_motion), nullptr);
  g_signal_connect(shell->view, "drag-leave", G_CALLBACK(on_drag_leave), nullptr);
  g_signal_connect(shell->view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
  g_signal_connect(shell->view, "drag-data-received", G_CALLBACK(on_drag_data_received), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  shell->window = GTK_WINDOW(window);
  gtk_window_set_title(shell->window, shell->config.title);
  set_icons(shell->window);
  gtk_window_set_decorated(shell->window, FALSE);
  gtk_window_set_default_size(shell->window, shell->config.width, shell->config.height);
  GdkGeometry geometry{};
  geometry.min_width = shell->config.min_width;
  geometry.min_height = shell->config.min_height;
  gtk_window_set_geometry_hints(shell->window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(shell->window, GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell->view));
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
  if (shell->probe) shell->probe->mark("view made");
  // Loading starts the web view's own processes, which take the longest part
  // of the start; the setup step below opens the catalog meanwhile. Requests
  // of the page reach us only from the event loop, so every one of them still
  // comes after the setup step.
  webkit_web_view_load_uri(shell->view, page::kStartUri);
  gtk_widget_show_all(window);
  gtk_window_present(shell->window);

  if (shell->probe) shell->probe->mark("window shown");
  // The setup step runs once the window exists and before the page asks anything.
  if (shell->hooks.setup) shell->hooks.setup();
  if (shell->probe) shell->probe->mark("setup step done");

  gtk_main();
  // The loop ends when the window was closed.
  router.set_shell_operations({});
  g_shell = nullptr;
  return 0;
}

int run_window_app(app::PreStart pre, const std::vector<std::string>& args) {
  app::Bridge bridge;
  bridge.set_host(command::Host{[] { restart_window(); }});
  Router router(bridge, default_router_config(page::kIpcOrigin, page::kAssetOrigin));
  WindowOptions options;
  options.web_data_dir = default_web_data_dir();
  options.args = args;
  WindowHooks hooks;
  hooks.setup = [&bridge, &pre] {
    if (auto s = app::setup(bridge, std::move(pre), app::default_setup_folders()); !s) {
      std::fprintf(stderr, "Vantrel could not start: %s\n", s.error().display().c_str());
      std::abort();
    }
  };
  return run_window(router, options, std::move(hooks));
}

void restart_window() {
  std::vector<std::string> args = g_shell ? g_shell->args : std::vector<std::string>{};
  restart_process(args);
}

}  // namespace vantrel::shell
