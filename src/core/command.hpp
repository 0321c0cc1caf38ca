#pragma once
// The handlers' vocabulary: what every subsystem's commands.cpp reads and
// answers. It sits in the foundation so that a subsystem's handlers need
// nothing from the application layer above them; the table that names the
// commands (app/command_table.hpp) and the bridge that runs them stay there.
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/app_state.hpp"
#include "core/args.hpp"
#include "core/result.hpp"

namespace vantrel::command {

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

}  // namespace vantrel::command
