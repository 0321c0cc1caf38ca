#pragma once
// Serving for the tests: the loopback carrier over a test bridge in this
// process, and the real `vantrel --serve` as a child process on temporary
// folders. Both are reached over real HTTP on 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "shell/http_carrier.hpp"
#include "shell/router.hpp"
#include "support/bridge_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

struct HttpAnswer {
  int status = 0;  // 0: no answer (connection closed)
  std::string body;
  httplib::Headers headers;
};

inline HttpAnswer http_call(uint16_t port, const std::string& method, const std::string& path,
                            const httplib::Headers& headers, const std::string& body = "",
                            const std::string& content_type = "application/json", int timeout_s = 20) {
  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(timeout_s, 0);
  cli.set_decompress(true);
  httplib::Result r = method == "POST" ? cli.Post(path.c_str(), headers, body, content_type.c_str())
                                       : cli.Get(path.c_str(), headers);
  if (!r) return {};
  return {r->status, r->body, r->headers};
}

// A plain TCP connection to 127.0.0.1:<port>; -1 on failure.
inline int connect_loopback(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends `bytes` on `fd`, then reads until the peer closes or `limit` passes.
// `closed` tells which of the two ended the read.
inline std::string send_and_read(int fd, const std::string& bytes, std::chrono::milliseconds limit, bool& closed) {
  closed = false;
  if (!bytes.empty() && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
    return {};
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return out;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return out;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      closed = true;
      return out;
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

// The loopback carrier in this process, over a bridge after the setup step.
class InProcessServer {
 public:
  InProcessServer()
      : router_(fixture_.bridge(), config()), carrier_(router_, token_ = shell::new_launch_token()) {
    auto port = carrier_.bind(0);
    if (!port) throw std::runtime_error(port.error().display());
    port_ = *port;
    thread_ = std::thread([this] { carrier_.run(); });
    for (int i = 0; i < 200 && !httplib::Client("127.0.0.1", port_).Get("/index.html"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~InProcessServer() {
    carrier_.stop();
    thread_.join();
  }

  BridgeFixture& fixture() { return fixture_; }
  shell::Router& router() { return router_; }
  uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  httplib::Headers auth() const { return {{"X-Vantrel-Token", token_}}; }

  HttpAnswer command(const std::string& name, const std::string& json_body = "{}") {
    return http_call(port_, "POST", "/ipc/" + name, auth(), json_body);
  }

 private:
  shell::RouterConfig config() {
    shell::RouterConfig c;
    c.asset_bases = {fixture_.data_dir()};
    return c;
  }
  BridgeFixture fixture_;
  shell::Router router_;
  std::string token_;
  shell::HttpCarrier carrier_;
  uint16_t port_ = 0;
  std::thread thread_;
};

// The built `vantrel`, beside the test executables' folder.
inline std::filesystem::path vantrel_executable() {
  const auto exe = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "vantrel";
  if (!std::filesystem::exists(exe)) throw std::runtime_error("build the vantrel executable first: " + exe.string());
  return exe;
}

// Starts `vantrel --serve` in its own process group, with XDG_DATA_HOME,
// XDG_STATE_HOME and QUORVIK_UGC_FOLDER in a temp folder, its standard
// output on `out_fd` and its standard error appended to `stderr_file` when
// one is given. `extra_env` adds variables ("NAME=value").
inline pid_t spawn_serve(const TempDir& home, const std::vector<std::string>& extra_args,
                         const std::vector<std::string>& extra_env, const std::filesystem::path& stderr_file,
                         int out_fd) {
  const auto exe = vantrel_executable();
  std::vector<std::string> args = {exe.string(), "--serve"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<std::string> env = {"XDG_DATA_HOME=" + (home.path() / "data").string(),
                                  "XDG_STATE_HOME=" + (home.path() / "state").string(),
                                  "XDG_CONFIG_HOME=" + (home.path() / "config").string(),
                                  "QUORVIK_UGC_FOLDER=" + (home.path() / "ugc").string(),
                                  "HOME=" + (home.path() / "home").string(), "PATH=/usr/bin:/bin"};
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
  if (!stderr_file.empty()) {
    posix_spawn_file_actions_addopen(&fa, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, exe.c_str(), &fa, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("spawn failed");
  return pid;
}

// `vantrel --serve` as a child process (see spawn_serve), waited for until
// it prints its address.
class ServeProcess {
 public:
  explicit ServeProcess(const TempDir& home, std::vector<std::string> extra_args = {},
                        std::vector<std::string> extra_env = {}, const std::filesystem::path& stderr_file = {}) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    out_fd_ = fds[0];
    try {
      pid_ = spawn_serve(home, extra_args, extra_env, stderr_file, fds[1]);
    } catch (...) {
      ::close(fds[1]);
      throw;
    }
    ::close(fds[1]);
    if (!read_address()) throw std::runtime_error("no address line from vantrel --serve");
  }

  ~ServeProcess() {
    ::kill(-pid_, SIGKILL);  // the whole group: a restarted successor too
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(out_fd_);
  }

  // Reads the next "Vantrel listening on …" line; false on timeout or end.
  bool read_address(std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::string line;
    while (std::chrono::steady_clock::now() < deadline) {
      size_t nl = buf_.find('\n');
      if (nl != std::string::npos) {
        line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        break;
      }
      pollfd p{out_fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char tmp[512];
      ssize_t n = ::read(out_fd_, tmp, sizeof tmp);
      if (n <= 0) return false;
      buf_.append(tmp, static_cast<size_t>(n));
    }
    last_line_ = line;
    const std::string prefix = "Vantrel listening on http://127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) return false;
    size_t slash = line.find('/', prefix.size());
    port_ = static_cast<uint16_t>(std::stoi(line.substr(prefix.size(), slash - prefix.size())));
    size_t tok = line.find("/#token=");
    if (tok == std::string::npos) return false;
    token_ = line.substr(tok + 8);
    return true;
  }

  // Waits for the first child (not a successor) to end; its exit code.
  std::optional<int> wait_exit(std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  const std::string& last_line() const { return last_line_; }

  // The live processes of the child's group other than the first child (a
  // restarted successor).
  std::vector<pid_t> group_members() const {
    std::vector<pid_t> out;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      pid_t pid = static_cast<pid_t>(std::stol(name));
      if (pid == pid_ || ::getpgid(pid) != pid_) continue;
      out.push_back(pid);
    }
    return out;
  }

  HttpAnswer command(const std::string& name, const std::string& json_body = "{}", int timeout_s = 20) {
    return http_call(port_, "POST", "/ipc/" + name, {{"X-Vantrel-Token", token_}}, json_body, "application/json",
                     timeout_s);
  }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string buf_, last_line_, token_;
  uint16_t port_ = 0;
};

// A start of `vantrel --serve` that is expected to end by itself: its exit
// code (none when it still ran after `limit` and was killed) and everything
// it printed on its standard output.
struct ServeEnd {
  std::optional<int> code;
  std::string out;
};
inline ServeEnd run_serve_to_end(const TempDir& home, const std::vector<std::string>& extra_env,
                                 const std::filesystem::path& stderr_file, std::chrono::seconds limit) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_t pid = spawn_serve(home, {}, extra_env, stderr_file, fds[1]);
  ::close(fds[1]);
  ServeEnd end;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (bool open = true; open && std::chrono::steady_clock::now() < deadline;) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) open = false;
    else end.out.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  end.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return end;
}

}  // namespace vantrel::test
