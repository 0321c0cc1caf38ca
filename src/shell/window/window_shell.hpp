#pragma once
// What the window's parts share: the one window of the process, its view and
// their state, and the functions one part offers the others. Everything runs
// on the main thread, where GTK and WebKit call us.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/router.hpp"
#include "shell/window/window.hpp"

namespace vantrel::shell {

// The window's fixed settings.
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

// Where a file drag over the view stands. Leave comes a turn after GTK
// reports it, unless a drop came in between.
enum class DragPhase {
  None,           // no file drag over the view
  AwaitingPaths,  // entered; the uri-list is asked for
  HavePaths,      // the uri-list has arrived
  Dropping,       // dropped before the uri-list arrived; delivered when it does
};

struct Drag {
  DragPhase phase = DragPhase::None;
  std::vector<std::string> paths;
  int x = 0, y = 0;
  guint leave_source = 0;
};

// Who watches the requests and answers, when someone does (the test probe).
struct RequestWatch {
  std::function<void(Channel channel, const std::string& path)> request;
  std::function<void(const std::string& command, const Response& res)> answer;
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
  Drag drag;
  RequestWatch watch;
};

// The window while its loop runs; null before and after.
extern Shell* g_shell;

// Requests (requests.cpp): the handler of the three schemes, and answers.
void on_scheme_request(WebKitURISchemeRequest* req, gpointer user_data);
Response json_answer(const nlohmann::json& value);
Response error_answer(const std::string& text);

// Shell operations (shell_operations.cpp): the router's hook for `plugin:`
// names, and the grant of a path the user picked or dropped.
bool handle_shell_op(const std::string& command, Request& request, Respond& respond);
void allow_path(const std::string& path);

// File drops (file_drops.cpp): the view's drag signals, as page events.
void connect_file_drops(WebKitWebView* view);

// The test probe (probe.cpp): with VANTREL_WINDOW_PROBE=<folder> the window
// writes a screenshot and a report there, then closes itself. `probe_start`
// tells whether it runs; `probe_mark` notes a moment of the start.
bool probe_start();
void probe_mark(const char* name);
void probe_watch_view(WebKitWebView* view);
bool probe_active();

}  // namespace vantrel::shell
