#pragma once
// The command bridge: matches a call's name against the command table, runs
// the synchronous commands inline and every other one as a task (on the worker
// pool, or the blocking pool for file work), and answers each call exactly
// once with JSON, raw bytes or one error text in the current language.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "app/command_table.hpp"
#include "app/thread_pool.hpp"

namespace vantrel::app {

// One call as a carrier delivers it.
struct Call {
  std::string name;
  bool raw = false;                           // a raw byte body instead of JSON
  nlohmann::json json = nlohmann::json::object();
  std::string bytes;                          // the raw body
  std::map<std::string, std::string> headers;  // names in lower case

  static Call with_json(std::string name, nlohmann::json args = nlohmann::json::object()) {
    Call c;
    c.name = std::move(name);
    c.json = std::move(args);
    return c;
  }
  static Call with_bytes(std::string name, std::string body, std::map<std::string, std::string> headers = {}) {
    Call c;
    c.name = std::move(name);
    c.raw = true;
    c.bytes = std::move(body);
    c.headers = std::move(headers);
    return c;
  }
};

struct Answer {
  bool ok = true;
  // ok: JSON text (or raw bytes when `content_type` says so);
  // failed: the error text as a JSON string.
  std::string body;
  std::string content_type = "application/json";
};

using AnswerFn = std::function<void(Answer)>;

// The error answer the carrier gives for a name that is no command.
Answer not_found_answer(std::string_view name);
// The error answer for `e` (its user text in the current language).
Answer error_answer(Error e);

class Bridge {
 public:
  Bridge();
  ~Bridge();  // finishes the running and queued tasks, then joins
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Registration by type: the first stays, a second is refused (false).
  bool register_startup(StartupState state);
  bool register_app(std::unique_ptr<AppState> state);
  const StartupState* startup() const;
  AppState* app() const;

  // The carrier's own operations (restart).
  void set_host(Host host);

  // True when the name is a command: a synchronous one has been answered by
  // now, a task submitted. False (and nothing kept) for any other name; the
  // carrier then answers `not_found_answer`.
  bool invoke_handler(Call call, AnswerFn answer);

  // Runs one call and waits for its answer (tests, benchmarks).
  Answer call_and_wait(Call call);

 private:
  Answer run(const Command& cmd, Call& call);

  mutable std::mutex reg_mu_;
  std::unique_ptr<StartupState> startup_;
  std::unique_ptr<AppState> app_;
  Host host_;
  // Declared last: destroyed first, so no task outlives the states.
  std::unique_ptr<ThreadPool> workers_;
  std::unique_ptr<ThreadPool> blocking_;
};

}  // namespace vantrel::app
