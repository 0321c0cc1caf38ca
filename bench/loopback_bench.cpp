// Loopback round trips: the time a command takes from the client's request
// to its answer over the serve-mode carrier (real HTTP on 127.0.0.1, the
// launch token, the router and the command bridge), for a synchronous
// command (`gallery_available`, answered inline) and for a task
// (`get_setup_done`, a catalog read on the worker pool), measured next to the
// round trip of a static page file served by the same server in the same run.
// Each kind: 1,000 calls spread over 8 concurrent clients, each client on its
// own kept-alive connection, after a warm-up. Goal: a command's mean round
// trip within 2x of the static file's.
//
// Run by hand: loopback_bench [calls] [clients]
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "app/bridge.hpp"
#include "app/startup.hpp"
#include "core/logging.hpp"
#include "shell/assets.hpp"
#include "shell/http_carrier.hpp"
#include "shell/router.hpp"

namespace fs = std::filesystem;
using namespace vantrel;

namespace {

long long now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Kind {
  const char* what;
  const char* method;
  std::string path;
  std::string body;
  std::string expect;  // the answer every call must give
};

struct Stats {
  double mean_us = 0, p50_us = 0, p99_us = 0, wall_ms = 0;
  int failed = 0;
};

// `calls` requests of one kind from `clients` threads at once; the latency of
// every request.
Stats measure(uint16_t port, const std::string& token, const Kind& k, int calls, int clients) {
  std::vector<std::vector<long long>> lat(clients);
  std::atomic<int> failed{0};
  std::atomic<int> next{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  long long start = 0;
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client cli("127.0.0.1", port);
      cli.set_keep_alive(true);
      cli.set_tcp_nodelay(true);  // as browsers do
      const httplib::Headers h = {{"X-Vantrel-Token", token}};
      auto once = [&] {
        httplib::Result r = std::string(k.method) == "POST" ? cli.Post(k.path, h, k.body, "application/json")
                                                            : cli.Get(k.path, h);
        return r && r->status == 200 && r->body == k.expect;
      };
      for (int i = 0; i < 20; ++i) once();  // connection up, caches warm
      ready++;
      while (!go.load()) std::this_thread::yield();
      while (next.fetch_add(1) < calls) {
        long long t0 = now_ns();
        bool ok = once();
        lat[c].push_back(now_ns() - t0);
        if (!ok) failed++;
      }
    });
  }
  while (ready.load() < clients) std::this_thread::yield();
  start = now_ns();
  go = true;
  for (auto& t : threads) t.join();
  long long wall = now_ns() - start;

  std::vector<long long> all;
  for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  Stats s;
  long long sum = 0;
  for (long long x : all) sum += x;
  s.mean_us = all.empty() ? 0 : static_cast<double>(sum) / static_cast<double>(all.size()) / 1000.0;
  s.p50_us = all.empty() ? 0 : static_cast<double>(all[all.size() / 2]) / 1000.0;
  s.p99_us = all.empty() ? 0 : static_cast<double>(all[all.size() * 99 / 100]) / 1000.0;
  s.wall_ms = static_cast<double>(wall) / 1e6;
  s.failed = failed.load();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int clients = argc > 2 ? std::atoi(argv[2]) : 8;
  log::install([](const char*) { return std::optional<std::string>{}; });  // errors only

  char tmpl[] = "/tmp/vantrel-loopback-bench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = tmpl;
  const fs::path data = root / "data" / "de.kestrawn.vantrel";

  int rc = 0;
  {
    app::Bridge bridge;
    app::SetupFolders folders{[data]() -> Result<fs::path> { return data; }, [root] { return root / "Downloads"; }};
    if (auto s = app::setup(bridge, app::PreStart{data, {}}, folders); !s || bridge.app() == nullptr) {
      std::fprintf(stderr, "setup failed\n");
      return 1;
    }
    shell::RouterConfig cfg;
    cfg.asset_bases = {data};
    shell::Router router(bridge, cfg);
    const std::string token = shell::new_launch_token();
    shell::HttpCarrier carrier(router, token);
    auto port = carrier.bind(0);
    if (!port) {
      std::fprintf(stderr, "%s\n", port.error().display().c_str());
      return 1;
    }
    std::thread server([&] { carrier.run(); });
    for (int i = 0; i < 200 && !httplib::Client("127.0.0.1", *port).Get("/index.html"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    const shell::assets::Asset* page = shell::assets::find("/index.html");
    const auto decoded = page ? shell::assets::read(*page) : nullptr;
    const std::string page_bytes = decoded ? *decoded : "";
    const Kind kinds[] = {
        {"static file /index.html", "GET", "/index.html", "", page_bytes},
        {"sync command gallery_available", "POST", "/ipc/gallery_available", "{}", "false"},
        {"task command get_setup_done", "POST", "/ipc/get_setup_done", "{}", "false"},
    };
    std::printf("loopback round trips: %d calls per kind, %d concurrent clients, static file %zu bytes%s\n", calls,
                clients, page_bytes.size(), shell::assets::is_placeholder() ? " (placeholder page)" : "");
    std::printf("%-34s %10s %10s %10s %10s %8s\n", "", "mean us", "p50 us", "p99 us", "wall ms", "ratio");
    // Two rounds, the kinds interleaved, so that a slow moment of the machine
    // does not fall on one kind alone; the second round counts.
    Stats result[3];
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 3; ++i) result[i] = measure(*port, token, kinds[i], calls, clients);
    }
    for (int i = 0; i < 3; ++i) {
      const Stats& s = result[i];
      std::printf("%-34s %10.1f %10.1f %10.1f %10.1f %8.2f%s\n", kinds[i].what, s.mean_us, s.p50_us, s.p99_us,
                  s.wall_ms, s.mean_us / result[0].mean_us, s.failed ? "  FAILED CALLS" : "");
      if (s.failed) rc = 1;
    }
    std::printf("goal: command mean round trip within 2.00x of the static file's: sync %.2fx, task %.2fx\n",
                result[1].mean_us / result[0].mean_us, result[2].mean_us / result[0].mean_us);
    carrier.stop();
    server.join();
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return rc;
}
