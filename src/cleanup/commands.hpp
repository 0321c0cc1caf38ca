#pragma once
// Thin command handlers of the cleanup: read the arguments, call the
// cleanup, shape the answer.
#include "core/command.hpp"

namespace vantrel::cleanup::commands {

// `analyze_cleanup`: the analysis record as JSON text, keys in their
// documented order. Reads only: no work lock, the connection lock per read.
Result<command::Bytes> analyze_cleanup(AppState& state, const command::Args& args);

}  // namespace vantrel::cleanup::commands
