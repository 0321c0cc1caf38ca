#pragma once
// The desktop window: one undecorated GTK window with a WebKitGTK web view
// whose pages, commands and local files come through custom URI schemes
// answered by the router. No network port.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "shell/router.hpp"

namespace vantrel::shell {

struct WindowHooks {
  // Runs once on the main thread after the window exists and before the page
  // makes its first request (the setup step).
  std::function<void()> setup;
};

struct WindowOptions {
  // Persistent website data (local storage) of the web view.
  std::filesystem::path web_data_dir;
  // The command line, kept for a restart.
  std::vector<std::string> args;
};

// True when a display can be opened (initialises GTK once).
bool window_available();

// Opens the window and runs the event loop on the calling (main) thread until
// the window is closed; the exit code of the loop.
// Every page, ipc and asset request goes to `router`; the window answers the
// router's `plugin:` operations itself (access_policy.hpp).
int run_window(Router& router, const WindowOptions& options, WindowHooks hooks = {});

// Restart from the main thread: start the executable again with the same
// arguments and exit with code 0 (see restart.hpp).
[[noreturn]] void restart_window();

// The web view's profile: "webview" in the local data folder
// (`$XDG_STATE_HOME/de.kestrawn.vantrel`), never inside the data folder.
std::filesystem::path default_web_data_dir();

// Window mode end to end: the bridge, the router over the custom schemes, the
// window, and the setup step from its event loop. The loop's exit code.
int run_window_app(app::PreStart pre, const std::vector<std::string>& args);

}  // namespace vantrel::shell
