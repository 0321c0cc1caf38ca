// Window start time: starts vantrel in its window 10 times (on fresh
// temporary folders) and measures the time from the start of the process to
// the first command answered through the window's ipc scheme; beside it, the
// time a bare WebKitGTK window (this program with --bare) needs to load an
// empty page, measured in the same run. Goal: within 1.5x of the bare window.
//
// Run by hand: window_start_bench <path to vantrel>   (starts its own Xvfb
// through xvfb-run when no display is set).
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

long long now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The reference: a plain window with a web view that loads an empty page and
// prints the moment the load finished.
int run_bare() {
  gtk_init(nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer) {
                     if (e != WEBKIT_LOAD_FINISHED) return;
                     std::printf("%lld\n", now_ns());
                     std::fflush(stdout);
                     gtk_main_quit();
                   }),
                   nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view, "<!doctype html><html><body></body></html>", "about:blank");
  gtk_main();
  return 0;
}

// Runs `argv` with `env` added; its standard output.
std::string run(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env, int& status) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> a, en;
  for (auto& s : const_cast<std::vector<std::string>&>(argv)) a.push_back(s.data());
  a.push_back(nullptr);
  for (auto& s : env) en.push_back(s.data());
  en.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, a[0], &actions, nullptr, a.data(), en.data()) != 0) return {};
  close(pipefd[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return out;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--bare") == 0) return run_bare();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <path to vantrel>\n", argv[0]);
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::vector<char*> again{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                             const_cast<char*>("-s"), const_cast<char*>("-screen 0 1600x1000x24 -nolisten tcp")};
    for (int i = 0; i < argc; ++i) again.push_back(argv[i]);
    again.push_back(nullptr);
    execvp("xvfb-run", again.data());
    std::perror("xvfb-run");
    return 1;
  }
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string vantrel = fs::absolute(argv[1]).string();
  constexpr int kRuns = 10;
  std::vector<double> app_ms, bare_ms;
  // Where the time goes: each named moment of the program's start, in ms
  // after the spawn, in the order of the first run.
  std::vector<std::string> phase_order;
  std::map<std::string, std::vector<double>> phase_ms;
  for (int i = 0; i < kRuns; ++i) {
    fs::path tmp = fs::temp_directory_path() / ("vantrel-window-bench-" + std::to_string(getpid()) + "-" + std::to_string(i));
    fs::create_directories(tmp / "probe");
    for (const char* d : {"home", "data", "state", "config", "cache", "ugc"}) fs::create_directories(tmp / d);
    fs::create_directories(tmp / "run");
    fs::permissions(tmp / "run", fs::perms::owner_all);
    std::vector<std::string> env{"HOME=" + (tmp / "home").string(),      "XDG_DATA_HOME=" + (tmp / "data").string(),
                                 "XDG_STATE_HOME=" + (tmp / "state").string(), "XDG_CONFIG_HOME=" + (tmp / "config").string(),
                                 "XDG_CACHE_HOME=" + (tmp / "cache").string(), "XDG_RUNTIME_DIR=" + (tmp / "run").string(),
                                 "QUORVIK_UGC_FOLDER=" + (tmp / "ugc").string(), "NO_AT_BRIDGE=1",
                                 "VANTREL_WINDOW_PROBE=" + (tmp / "probe").string(), "VANTREL_WINDOW_PROBE_QUICK=1"};
    int status = 0;
    long long t0 = now_ns();
    run({vantrel}, env, status);
    std::ifstream in(tmp / "probe" / "probe.json");
    auto report = nlohmann::json::parse(in, nullptr, false);
    if (report.is_discarded() || !report.contains("first_answer_ns")) {
      std::fprintf(stderr, "run %d: no answered command (status %d)\n", i, status);
    } else {
      app_ms.push_back((report["first_answer_ns"].get<long long>() - t0) / 1e6);
      std::map<std::string, int> seen;
      for (const auto& ph : report.value("phases", nlohmann::json::array())) {
        std::string name = ph.value("phase", "");
        if (seen[name]++) continue;  // first occurrence only
        if (!phase_ms.count(name)) phase_order.push_back(name);
        phase_ms[name].push_back((ph.value("ns", 0LL) - t0) / 1e6);
      }
    }
    t0 = now_ns();
    std::string out = run({self, "--bare"}, env, status);
    long long done = std::atoll(out.c_str());
    if (done > 0) bare_ms.push_back((done - t0) / 1e6);
    fs::remove_all(tmp);
  }
  double a = median(app_ms), b = median(bare_ms);
  std::printf("window start, median of %d runs:\n", kRuns);
  std::printf("  vantrel, first answered command: %8.1f ms (%zu runs)\n", a, app_ms.size());
  std::printf("  bare WebKitGTK window, empty page: %6.1f ms (%zu runs)\n", b, bare_ms.size());
  std::printf("  ratio: %.2fx (goal: at most 1.5x)\n", b > 0 ? a / b : 0.0);
  std::printf("vantrel's start, median ms after the spawn:\n");
  for (const auto& name : phase_order)
    std::printf("  %8.1f  %s (%zu runs)\n", median(phase_ms[name]), name.c_str(), phase_ms[name].size());
  return 0;
}
