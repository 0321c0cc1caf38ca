/*
 * Turns a named call into an answer: invoke_handler looks the name up, picks a thread by the
 * command's flags, and run builds the arguments, passes them with the state the handler's form
 * needs, and shapes the result. Startup and application state arrive through registration and are
 * shared by the tasks, so they must be registered before commands that need them can succeed.
 */
#include "app/bridge.hpp"

#include <algorithm>
#include <exception>

#include "core/spin.hpp"

namespace vantrel::app {

namespace {
Answer json_answer(const Json& v) {
  Answer a;
  // Invalid UTF-8 in a text is replaced rather than failing the answer.
  a.body = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  return a;
}

Error missing_state(std::string_view command) {
  return Error::user("invalid args `state` for command `" + std::string(command) +
                     "`: the application state is not registered");
}
}  // namespace

Answer not_found_answer(std::string_view name) {
  Answer a;
  a.ok = false;
  // The name comes from outside and need not be UTF-8: its bytes are replaced.
  a.body = nlohmann::json("Command " + std::string(name) + " not found")
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return a;
}

Answer error_answer(Error e) {
  Answer a;
  a.ok = false;
  a.body = error::user_text_json(std::move(e));
  return a;
}

Bridge::Bridge() {
  // hardware_concurrency may return 0 when the count is unknown, so at least 2 is used: 0 or 1
  // gives 2, 8 gives 8.
  size_t hw = std::max(2u, std::thread::hardware_concurrency());
  workers_ = std::make_unique<ThreadPool>("worker", hw, hw);
  // Blocking work waits on files and locks; the pool grows so that one slow
  // section never holds up another.
  blocking_ = std::make_unique<ThreadPool>("blocking", 2, 64);
}

Bridge::~Bridge() {
  // Queued tasks hold `this` and use the states and host_, so both pools end here while those
  // members still exist.
  workers_.reset();
  blocking_.reset();
}

bool Bridge::register_startup(StartupState state) {
  std::lock_guard lk(reg_mu_);
  if (startup_) return false;
  startup_ = std::make_unique<StartupState>(std::move(state));
  return true;
}

bool Bridge::register_app(std::unique_ptr<AppState> state) {
  std::lock_guard lk(reg_mu_);
  // A null state is refused without taking the place, so a later real one can still register.
  if (app_ || !state) return false;
  app_ = std::move(state);
  return true;
}

const StartupState* Bridge::startup() const {
  std::lock_guard lk(reg_mu_);
  return startup_.get();
}

AppState* Bridge::app() const {
  std::lock_guard lk(reg_mu_);
  // The lock covers only reading the pointer; it stays valid afterwards because a registered state
  // is not replaced before the Bridge is destroyed.
  return app_.get();
}

void Bridge::set_host(Host host) { host_ = std::move(host); }

Answer Bridge::run(const Command& cmd, Call& call) {
  // Moves the body and headers out of `call`, so a Call can be run only once.
  Args args = call.raw ? Args::raw(cmd.name, std::move(call.bytes), std::move(call.headers))
                       : Args(cmd.name, std::move(call.json), std::move(call.headers));
  try {
    const Handler& h = cmd.handler;
    switch (h.form) {
      case Handler::Form::Free: {
        auto r = h.free(args);
        return r ? json_answer(*r) : error_answer(std::move(r).error());
      }
      case Handler::Form::Host: {
        auto r = h.host(host_, args);
        return r ? json_answer(*r) : error_answer(std::move(r).error());
      }
      case Handler::Form::Startup: {
        const StartupState* st = startup();
        if (st == nullptr) return error_answer(missing_state(cmd.name));
        auto r = h.startup(*st, args);
        return r ? json_answer(*r) : error_answer(std::move(r).error());
      }
      case Handler::Form::State: {
        AppState* st = app();
        if (st == nullptr) return error_answer(missing_state(cmd.name));
        auto r = h.state(*st, args);
        return r ? json_answer(*r) : error_answer(std::move(r).error());
      }
      case Handler::Form::Bytes: {
        AppState* st = app();
        if (st == nullptr) return error_answer(missing_state(cmd.name));
        auto r = h.bytes(*st, args);
        if (!r) return error_answer(std::move(r).error());
        Answer a;
        a.body = std::move(r->data);
        a.content_type = std::move(r->content_type);
        return a;
      }
    }
    return error_answer(Error::shell("unknown handler form"));
  } catch (const std::exception& e) {
    // A fault inside the work still answers the call.
    return error_answer(Error::shell(e.what()));
  } catch (...) {
    return error_answer(Error::shell("the command's work ended by an unknown fault"));
  }
}

bool Bridge::invoke_handler(Call call, AnswerFn answer) {
  const Command* cmd = find_command(call.name);
  if (cmd == nullptr) return false;
  // kSync is tested first: the answer callback then runs on the caller's thread, before this
  // returns.
  if (cmd->flags & kSync) {
    answer(run(*cmd, call));
    return true;
  }
  ThreadPool& pool = (cmd->flags & kBlocking) ? *blocking_ : *workers_;
  // `cmd` may be kept as a plain pointer because it points into the static command table;
  // `mutable` lets run empty the captured call.
  pool.submit([this, cmd, call = std::move(call), answer = std::move(answer)]() mutable {
    answer(run(*cmd, call));
  });
  return true;
}

Answer Bridge::call_and_wait(Call call) {
  // Copied first, since the call is moved away before a failed lookup needs its name.
  std::string name = call.name;
  auto done = std::make_shared<Handoff<Answer>>();
  if (!invoke_handler(std::move(call), [done](Answer a) { done->set(std::move(a)); })) {
    return not_found_answer(name);
  }
  return done->take();
}

}  // namespace vantrel::app
