// The window itself: the GTK window around the web view, the view's policy
// (no navigation away from the app, no new views, no permissions, no zoom),
// its schemes and icons, and the loop. Requests, shell operations, file drops
// and the test probe have their own files beside this one.
#include "shell/window/window.hpp"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/bridge.hpp"
#include "core/folders.hpp"
#include "shell/serve.hpp"
#include "shell/window/icons.hpp"
#include "shell/window/page_api.hpp"
#include "shell/window/page_scripts.hpp"
#include "shell/window/restart.hpp"
#include "shell/window/url_checks.hpp"
#include "shell/window/window_shell.hpp"

namespace vantrel::shell {

// run_window sets this before it connects any signal and clears it after the loop, which is why
// the handlers below use it without a null check.
Shell* g_shell = nullptr;

namespace {

// TRUE tells WebKit that the decision was made here. FALSE leaves it to the default handling,
// which is where the app's own navigations and the response decisions end up.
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

// Without a widget WebKit opens no new view, so a script's window.open gets nothing.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// Setting the level raises the same notification again, and the comparison ends that: 1.2 is set
// to 1.0, the second call finds 1.0 and does nothing.
void on_zoom(WebKitWebView* view, GParamSpec*, gpointer) {
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

// FALSE passes the press on, so the page still gets its click.
gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer) {
  if (event->button == 1) g_shell->last_press_time = event->time;
  return FALSE;
}

// new_window_state holds the complete state after the change, so the flag also follows changes
// that the window manager makes.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer) {
  g_shell->fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

// The program's icon in every stored size, for the window, its dialogs and the
// task bar. A size that does not decode is left out.
void set_icons(GtkWindow* window) {
  GList* list = nullptr;
  for (const auto& png : icons::all()) {
    // The stream borrows the bytes (no destroy function is given), so the icon data has to outlive
    // it.
    GInputStream* stream = g_memory_input_stream_new_from_data(png.data, static_cast<gssize>(png.size), nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
    g_object_unref(stream);
    if (pixbuf) list = g_list_append(list, pixbuf);
  }
  if (!list) return;
  gtk_window_set_default_icon_list(list);
  gtk_window_set_icon_list(window, list);
  // The list owns the one reference each pixbuf was created with; GTK holds its own, so ours are
  // dropped here together with the list.
  g_list_free_full(list, g_object_unref);
}

// Has to run before the first load. One handler serves the three schemes and tells them apart by
// the channel number packed into its user-data pointer. Marking them as CORS-enabled lets a page
// of one scheme send requests to another.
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
  // -1 means not tried yet, 0 no display, 1 GTK is ready. The first answer holds for the whole
  // process, so a display that appears later goes unnoticed.
  static int state = -1;
  if (state < 0) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) state = 0;
  }
  if (state < 0) state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  return state == 1;
}

// The process id in the fallback name keeps two running instances from sharing one profile.
std::filesystem::path default_web_data_dir() {
  auto local = folders::resolve_local_data_dir();
  if (local) return *local / folders::kWebviewProfileDir;
  // No home folder at all: a profile that lasts for this run only.
  return std::filesystem::temp_directory_path() / ("vantrel-webview-" + std::to_string(getpid()));
}

// The order matters: g_shell and the router's hook come first, then the context with its schemes,
// the view, the signals, and only then the load. Returns 1 when there is no display, before
// anything is created or the setup hook is called.
int run_window(Router& router, const WindowOptions& options, WindowHooks hooks) {
  if (!window_available()) {
    std::fprintf(stderr, "no display for the window\n");
    return 1;
  }
  // Freed when the loop has ended; nothing of GTK runs after that.
  auto owned = std::make_unique<Shell>();
  Shell* shell = owned.get();
  g_shell = shell;
  shell->config.page_script = window_page_script();
  shell->hooks = std::move(hooks);
  shell->router = &router;
  router.set_shell_operations(
      [](const std::string& name, Request& req, Respond& respond) { return handle_shell_op(name, req, respond); });
  shell->args = options.args;
  // A running probe also turns on the console output further down, even where the developer tools
  // are off.
  const bool probed = probe_start();

  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  probe_mark("theme loaded");

  std::string data_dir = options.web_data_dir.string();
  std::string cache_dir = (options.web_data_dir / "cache").string();
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", data_dir.c_str(), "base-cache-directory",
                                      cache_dir.c_str(), nullptr);
  shell->context = webkit_web_context_new_with_website_data_manager(data);
  // The context holds its own reference to the data manager, so ours can go.
  g_object_unref(data);
  webkit_web_context_set_cache_model(shell->context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_schemes(shell->context);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Injected at document start, the script runs before the page's own scripts. Subframes do not
  // get it; the null lists mean no address is excluded.
  WebKitUserScript* script =
      webkit_user_script_new(shell->config.page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  // Context and content manager can be given only at construction, so both must be complete by
  // now. The view starts with a floating reference, which gtk_container_add takes over below.
  shell->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell->context,
                                             "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(shell->view);
  webkit_settings_set_enable_developer_extras(settings, shell->config.developer_tools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                              shell->config.developer_tools || probed);
  // Nearly black (15 / 255 is about 0.06), seen until the page paints its own background.
  GdkRGBA background{0x0f / 255.0, 0x0f / 255.0, 0x0f / 255.0, 1.0};
  webkit_web_view_set_background_color(shell->view, &background);

  // Connected before the load, so the very first navigation is judged as well and kStartUri itself
  // must pass is_app_uri.
  g_signal_connect(shell->view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(shell->view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(shell->view, "permission-request", G_CALLBACK(on_permission), nullptr);
  g_signal_connect(shell->view, "notify::zoom-level", G_CALLBACK(on_zoom), nullptr);
  g_signal_connect(shell->view, "button-press-event", G_CALLBACK(on_press), nullptr);
  probe_watch_view(shell->view);
  connect_file_drops(shell->view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  shell->window = GTK_WINDOW(window);
  gtk_window_set_title(shell->window, shell->config.title);
  set_icons(shell->window);
  gtk_window_set_decorated(shell->window, FALSE);
  gtk_window_set_default_size(shell->window, shell->config.width, shell->config.height);
  // Only the two minimum fields are filled in, and GDK_HINT_MIN_SIZE tells GTK to read no others.
  GdkGeometry geometry{};
  geometry.min_width = shell->config.min_width;
  geometry.min_height = shell->config.min_height;
  gtk_window_set_geometry_hints(shell->window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(shell->window, GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell->view));
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), nullptr);
  // The plus sign turns the lambda into a plain function pointer, which the G_CALLBACK cast needs.
  // Quitting here is what makes gtk_main return.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
  probe_mark("view made");
  // Loading starts the web view's own processes, which take the longest part
  // of the start; the setup step below opens the catalog meanwhile. Requests
  // of the page reach us only from the event loop, so every one of them still
  // comes after the setup step.
  webkit_web_view_load_uri(shell->view, page::kStartUri);
  gtk_widget_show_all(window);
  gtk_window_present(shell->window);

  // The setup hook is called directly on this thread, so the window neither redraws nor reacts
  // until it returns.
  probe_mark("window shown");
  // The setup step runs once the window exists and before the page asks anything.
  if (shell->hooks.setup) shell->hooks.setup();
  probe_mark("setup step done");

  gtk_main();
  // The loop ends when the window was closed.
  router.set_shell_operations({});
  // The router belongs to the caller and outlives the Shell, so its hook is removed first. The
  // pointer is cleared before `owned` frees the Shell on return and never dangles.
  g_shell = nullptr;
  return 0;
}

int run_window_app(app::PreStart pre, const std::vector<std::string>& args) {
  // Declared before the router that refers to it, and so destroyed after it.
  app::Bridge bridge;
  bridge.set_host(command::Host{[] { restart_window(); }});
  Router router(bridge, default_router_config(page::kIpcOrigin, page::kAssetOrigin));
  WindowOptions options;
  options.web_data_dir = default_web_data_dir();
  options.args = args;
  WindowHooks hooks;
  // The references stay valid because run_window returns before this function's locals go. `pre`
  // is moved from, so the hook can do its work only once.
  hooks.setup = [&bridge, &pre] {
    if (auto s = app::setup(bridge, std::move(pre), app::default_setup_folders()); !s) {
      std::fprintf(stderr, "Vantrel could not start: %s\n", s.error().display().c_str());
      // Ends the process on the spot: the loop is never entered and no destructors run.
      std::abort();
    }
  };
  return run_window(router, options, std::move(hooks));
}

void restart_window() {
  // Copies the arguments. Without a running window g_shell is null and the program starts again
  // with none.
  std::vector<std::string> args = g_shell ? g_shell->args : std::vector<std::string>{};
  restart_process(args);
}

}  // namespace vantrel::shell
