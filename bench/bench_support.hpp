#pragma once
// What the inbox benchmarks share: a scratch folder removed at exit (also on
// Ctrl-C), generated file contents, timing, and running a reference tool.
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline fs::path& scratch_dir() {
  static fs::path dir;
  return dir;
}

inline void remove_scratch() {
  if (scratch_dir().empty()) return;
  std::error_code ec;
  fs::remove_all(scratch_dir(), ec);
  scratch_dir().clear();
}

extern "C" inline void remove_scratch_on_signal(int sig) {
  remove_scratch();
  std::_Exit(128 + sig);
}

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);  // runs remove_scratch through atexit
}

template <class T>
T must(vantrel::Result<T> r) {
  if (!r) fail(r.error().debug());
  return std::move(r).value();
}
inline void must(vantrel::Status s) {
  if (!s) fail(s.error().debug());
}

// A fresh folder under VT_BENCH_DIR (else the system's temporary folder)
// with at least `need` bytes free.
inline fs::path make_scratch(const std::string& name, uint64_t need) {
  fs::path base = std::getenv("VT_BENCH_DIR") ? fs::path(std::getenv("VT_BENCH_DIR")) : fs::temp_directory_path();
  struct statvfs vfs {};
  if (::statvfs(base.c_str(), &vfs) != 0) fail("cannot read free space of " + base.string());
  const uint64_t avail = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  if (avail < need) fail("not enough free space in " + base.string());
  scratch_dir() = base / (name + "-" + std::to_string(::getpid()));
  std::atexit(remove_scratch);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, remove_scratch_on_signal);
  fs::create_directories(scratch_dir());
  return scratch_dir();
}

inline double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Distinct, incompressible content: xorshift words seeded by `seed`.
inline void write_random_file(const fs::path& p, std::size_t size, uint64_t seed) {
  std::vector<uint64_t> buf((size + 7) / 8);
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (auto& w : buf) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    w = x;
  }
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(size));
  if (!out) fail("cannot write " + p.string());
}

// Runs a shell command; the seconds it took. `may_differ`: exit status 1
// counts as success (cmp, when it finds a difference).
inline double time_command(const std::string& cmd, bool may_differ = false) {
  auto t = Clock::now();
  int rc = std::system(cmd.c_str());
  double s = seconds_since(t);
  int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  if (status != 0 && !(may_differ && status == 1)) fail("command failed: " + cmd);
  return s;
}

inline const char* verdict(bool met) { return met ? "met" : "missed"; }

}  // namespace bench
