#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "app/version.hpp"
#include "shell/serve.hpp"
#include "shell/window/restart.hpp"
#include "shell/window/window.hpp"

namespace {
void print_help() {
  std::printf(
      "Vantrel %s - library manager for PUBG custom maps\n"
      "\n"
      "Usage: vantrel [options]\n"
      "  --serve      serve the interface on 127.0.0.1 instead of opening a window\n"
      "  --port N     the port for --serve (default: a free one)\n"
      "  --help       show this help\n"
      "  --version    show the version\n",
      vantrel::app_version());
}

struct Options {
  bool serve = false;
  uint16_t port = 0;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--serve") == 0) {
      o.serve = true;
    } else if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long p = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || p < 0 || p > 65535) return false;
      o.port = static_cast<uint16_t>(p);
    } else {
      return false;
    }
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", vantrel::app_version());
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      print_help();
      return 0;
    }
  }
  Options opts;
  if (!parse(argc, argv, opts)) {
    print_help();
    return 2;
  }
  const std::vector<std::string> args(argv, argv + argc);
  // A restarted program lets the old process end before it touches the data.
  vantrel::shell::wait_for_predecessor();

  auto pre = vantrel::app::start_up();
  if (!pre) return 0;  // another start is taking over the data

  // Window mode: the default when a display is present (opens the window,
  // runs the setup step from its event loop). Without a display, or with
  // --serve, the loopback server below.
  if (!opts.serve && vantrel::shell::window_available()) return vantrel::shell::run_window_app(std::move(*pre), args);

  vantrel::shell::ServeOptions serve;
  serve.port = opts.port;
  serve.restart = [args] { vantrel::shell::restart_process(args); };
  return vantrel::shell::run_serve(std::move(*pre), serve);
}
