#pragma once
// A fresh `vantrel --serve` on a bench's folders under `root` (data, state,
// config, UGC and inbox folders, and the home folder), as the benches that
// measure what a start costs run it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

struct Spawned {
  pid_t pid = -1;
  int out = -1;  // the read end of its standard output
};

inline Spawned spawn_serve(const std::string& bin, const std::filesystem::path& root) {
  int out[2];
  if (pipe(out) != 0) std::exit(1);
  Spawned s;
  s.pid = fork();
  if (s.pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("QUORVIK_UGC_FOLDER", (root / "UGC").c_str(), 1);
    setenv("QUORVIK_INBOX_FOLDER", (root / "inbox").c_str(), 1);
    execl(bin.c_str(), bin.c_str(), "--serve", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  s.out = out[0];
  return s;
}

}  // namespace bench
