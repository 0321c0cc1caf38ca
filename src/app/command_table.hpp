#pragma once
// What a command is: a name, a handler and how it runs. The table itself is
// in command_table.cpp; the bridge (bridge.hpp) dispatches through it.
#include <cstdint>
#include <span>
#include <string_view>

#include "core/command.hpp"

namespace vantrel::app {

// The application layer speaks the handlers' vocabulary unqualified.
using command::Args;
using command::Bytes;
using command::Handler;
using command::Host;
using command::Json;

enum CommandFlags : uint32_t {
  kTask = 0,          // a task on the worker pool (the default)
  kSync = 1u << 0,    // answered inline on the thread that delivers the call
  kBlocking = 1u << 1,  // a task whose work runs on the blocking pool (files, hashing, long DB work)
  // The body is bytes: raw, or as JSON one array of byte values, which the
  // router reads straight into bytes (command::parse_byte_array), never into
  // a tree of values.
  kBytesBody = 1u << 2,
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
