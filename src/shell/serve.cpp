/*
 * Runs the program over loopback HTTP: a bridge, a router on it and a carrier on that router, then
 * the accept loop until a stop. Router and carrier keep references to what was made before them,
 * so the order of declaration matters.
 */
#include "shell/serve.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "core/folders.hpp"
#include "shell/http_carrier.hpp"

namespace vantrel::shell {

RouterConfig default_router_config(std::string ipc_origin, std::string asset_origin) {
  RouterConfig cfg;
  cfg.ipc_origin = std::move(ipc_origin);
  cfg.asset_origin = std::move(asset_origin);
  if (auto data = folders::resolve_data_dir()) cfg.asset_bases.push_back(*data);
  if (auto local = folders::resolve_local_data_dir()) cfg.asset_bases.push_back(*local);
  return cfg;
}

int run_serve(app::PreStart pre, const ServeOptions& options) {
  app::Bridge bridge;
  if (auto s = app::setup(bridge, std::move(pre), app::default_setup_folders()); !s) {
    std::fprintf(stderr, "Vantrel could not start: %s\n", s.error().display().c_str());
    std::abort();
  }
  Router router(bridge, default_router_config({}, {}));
  HttpCarrier carrier(router, new_launch_token());
  // A restart first stops taking connections and lets the asking request be
  // answered; the successor starts once the server has let go of them all.
  std::atomic<bool> restart_asked = false;
  if (options.restart) {
    bridge.set_host(command::Host{[&] {
      // Set before the stop, since run() may then return at once and the flag is read right after.
      restart_asked = true;
      carrier.stop_after_answer();
    }});
  }
  auto port = carrier.bind(options.port);
  if (!port) {
    std::fprintf(stderr, "%s\n", port.error().display().c_str());
    return 1;
  }
  std::printf("Vantrel listening on %s\n", carrier.address().c_str());
  // run() blocks, so a fully buffered stdout, such as a pipe, would hold the address back.
  std::fflush(stdout);
  carrier.run();
  if (restart_asked) options.restart();
  return 0;
}

}  // namespace vantrel::shell
