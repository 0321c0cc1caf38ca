#pragma once
// What a command is: a name, a handler and how it runs. The table itself is
// in command_table.cpp; the bridge (bridge.hpp) dispatches through it.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/app/args.hpp"
#include "core/app_state.hpp"
#include "core/result.hpp"

namespace vantrel::app {

// A raw answer (e.g. a picture's bytes) instead of JSON.
struct Bytes {
  std::string data;
  std::string content_type = "application/octet-stream";
};

// What the carrier offers the commands besides the states.
struct Host {
  // Starts the program again and ends this process; never returns.
  std::function<void()> restart;
};

// The handler forms. Each is a plain function; it extracts its arguments in
// declared order, calls its subsystem and shapes the result. Return values
// are wrapped explicitly: `return Json(list);`, and `return Json();` for a
// command without a result (JSON null). Answers keep their keys in the order
// the handler set them, which is the order the interface's types document.
using Json = nlohmann::ordered_json;
using StateHandler = Result<Json> (*)(AppState&, const Args&);           // takes `state`
using StartupHandler = Result<Json> (*)(const StartupState&, const Args&);
using FreeHandler = Result<Json> (*)(const Args&);                        // no state
using HostHandler = Result<Json> (*)(Host&, const Args&);                 // the application handle
using BytesHandler = Result<Bytes> (*)(AppState&, const Args&);                     // answers raw bytes

struct Handler {
  enum class Form : uint8_t { State, Startup, Free, Host, Bytes };
  Form form;
  StateHandler state = nullptr;
  StartupHandler startup = nullptr;
  FreeHandler free = nullptr;
  HostHandler host = nullptr;
  BytesHandler bytes = nullptr;

  constexpr Handler(StateHandler f) : form(Form::State), state(f) {}
  constexpr Handler(StartupHandler f) : form(Form::Startup), startup(f) {}
  constexpr Handler(FreeHandler f) : form(Form::Free), free(f) {}
  constexpr Handler(HostHandler f) : form(Form::Host), host(f) {}
  constexpr Handler(BytesHandler f) : form(Form::Bytes), bytes(f) {}
};

enum CommandFlags : uint32_t {
  kTask = 0,          // a task on the worker pool (the default)
  kSync = 1u << 0,    // answered inline on the thread that delivers the call
  kBlocking = 1u << 1,  // a task whose work runs on the blocking pool (files, hashing, long DB work)
};

struct Command {
  std::string_view name;
  Handler handler;
  uint32_t flags;
};

// The whole table, sorted by name (byte order), names unique.
std::span<const Command> command_table();
// Exact, case-sensitive lookup; nullptr when the name is no command.
const Command* find_command(std::string_view name);

}  // namespace vantrel::app
