#pragma once
// Serve mode end to end: the setup step, the router and the loopback carrier.
#include <cstdint>
#include <functional>

#include "app/startup.hpp"
#include "shell/router.hpp"

namespace vantrel::shell {

struct ServeOptions {
  uint16_t port = 0;  // 0: a free port
  // Restart: start the program again and end this process.
  std::function<void()> restart;
};

// Runs the setup step, then serves until the process ends. Prints
// "Vantrel listening on http://127.0.0.1:<port>/#token=<token>" on stdout
// once listening. The exit code when the server could not listen.
int run_serve(app::PreStart pre, const ServeOptions& options);

// The router's configuration for the running program's folders.
RouterConfig default_router_config(std::string ipc_origin, std::string asset_origin);

}  // namespace vantrel::shell
