#pragma once
// What the benchmarks of commands share: `vantrel --serve` started fresh on a
// bench's folders, calls through its loopback carrier as the page makes
// them, its resident memory, medians, and the generator of the rich catalog
// every such benchmark measures on (rich_catalog.hpp).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vantrel::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The machine's load average over the last minute, for the figures.
inline double load_average() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures show up as they come, also in a log file
  double one = -1;
  std::ifstream("/proc/loadavg") >> one;
  return one;
}

// The folders of one bench run: home, data, state, config, UGC and inbox
// under `root`, the catalog in the data folder.
struct Folders {
  fs::path root;
  fs::path ugc() const { return root / "UGC"; }
  fs::path inbox() const { return root / "inbox"; }
  fs::path catalog() const { return root / "data" / "de.kestrawn.vantrel" / "catalog.db"; }
  void make() const {
    for (const char* d : {"home", "state", "config", "UGC", "inbox", "data/de.kestrawn.vantrel"})
      fs::create_directories(root / d);
  }
};

// One `vantrel --serve` process on the folders; its address from its first
// line, calls with the launch token.
class Serving {
 public:
  Serving(const std::string& bin, const Folders& f) {
    int out[2];
    if (pipe(out) != 0) std::exit(1);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      setenv("HOME", (f.root / "home").c_str(), 1);
      setenv("XDG_DATA_HOME", (f.root / "data").c_str(), 1);
      setenv("XDG_STATE_HOME", (f.root / "state").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (f.root / "config").c_str(), 1);
      setenv("QUORVIK_UGC_FOLDER", f.ugc().c_str(), 1);
      setenv("QUORVIK_INBOX_FOLDER", f.inbox().c_str(), 1);
      execl(bin.c_str(), bin.c_str(), "--serve", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[512];
    const std::regex address("127\\.0\\.0\\.1:(\\d+)/#token=([0-9a-f]{64})");
    std::smatch m;
    while (!std::regex_search(text, m, address)) {
      ssize_t got = read(out[0], buf, sizeof buf);
      if (got <= 0) {
        std::fprintf(stderr, "vantrel printed no address: %s\n", text.c_str());
        std::exit(1);
      }
      text.append(buf, static_cast<std::size_t>(got));
    }
    close(out[0]);
    cli_ = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(m[1]));
    cli_->set_keep_alive(true);
    // As a browser does: without it a request's body waits for the
    // acknowledgement of its headers (40 ms of delayed ACK on loopback).
    cli_->set_tcp_nodelay(true);
    cli_->set_read_timeout(600);
    headers_ = {{"X-Vantrel-Token", m[2]}};
  }
  ~Serving() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;

  // The answer's text; a failed call ends the bench.
  std::string call(const std::string& name, const nlohmann::json& args = nlohmann::json::object()) {
    auto r = cli_->Post(("/ipc/" + name).c_str(), headers_, args.dump(), "application/json");
    if (!r || r->status != 200) {
      std::fprintf(stderr, "%s failed: %s\n", name.c_str(), r ? r->body.c_str() : "no answer");
      std::exit(1);
    }
    return r->body;
  }
  nlohmann::json call_json(const std::string& name, const nlohmann::json& args = nlohmann::json::object()) {
    return nlohmann::json::parse(call(name, args));
  }
  // A call with raw bytes and extra headers (pictures).
  std::string call_bytes(const std::string& name, const std::string& bytes, const httplib::Headers& extra) {
    httplib::Headers h = headers_;
    h.insert(extra.begin(), extra.end());
    auto r = cli_->Post(("/ipc/" + name).c_str(), h, bytes, "application/octet-stream");
    if (!r || r->status != 200) {
      std::fprintf(stderr, "%s failed: %s\n", name.c_str(), r ? r->body.c_str() : "no answer");
      std::exit(1);
    }
    return r->body;
  }
  // Milliseconds of one call, its answer kept in `answer` when given.
  double timed(const std::string& name, const nlohmann::json& args = nlohmann::json::object(),
               std::string* answer = nullptr) {
    auto t = Clock::now();
    std::string a = call(name, args);
    const double ms = ms_since(t);
    if (answer) *answer = std::move(a);
    return ms;
  }
  long rss_kib() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
  }

 private:
  pid_t pid_ = -1;
  std::unique_ptr<httplib::Client> cli_;
  httplib::Headers headers_;
};

inline const char* met(bool ok) { return ok ? "met" : "missed"; }

}  // namespace vantrel::bench
