#pragma once
// Start-up before the carrier exists, and the setup step the carrier calls
// once before it handles the first request.
#include <filesystem>
#include <functional>
#include <optional>

#include "app/bridge.hpp"
#include "backup/data_move.hpp"
#include "core/folders.hpp"
#include "core/result.hpp"

namespace vantrel::app {

// What start-up found before the carrier, handed to the setup step once.
struct PreStart {
  // The data folder as start-up resolved it; none when it did not resolve.
  std::optional<std::filesystem::path> data_dir;
  // With a data folder: the earlier folder chosen for it, and what the
  // take-over from there gave.
  std::filesystem::path legacy_dir;
  Result<data_move::MoveOutcome> take_over = data_move::MoveOutcome::not_needed();
};

// Where the setup step finds its folders; tests give their own.
struct SetupFolders {
  std::function<Result<std::filesystem::path>()> data_dir;
  std::function<std::filesystem::path()> downloads_dir;
};

// The folders of the running program (data folder, Downloads folder).
SetupFolders default_setup_folders();

// Start-up up to the carrier: logger, data folder, restore and take-over.
// Nothing when another start is busy taking over the data (the process then
// ends with exit code 0 and opens nothing).
std::optional<PreStart> start_up();
// Its steps on the data folder, on the folders `sys` names.
std::optional<PreStart> start_up_data(const folders::Lookups& sys);

// The setup step. Registers the start-up state (always, unless the start
// ends) and the application state (only when the catalog opened). A problem
// with the user's data becomes a start-up problem, never a failure; fails
// (kind Config) only when the data folder cannot be resolved.
Status setup(Bridge& bridge, PreStart pre, const SetupFolders& folders);

// The start-up problem made from an error found at `path`.
StartupProblem problem_from(const Error& e, const std::filesystem::path& path);

}  // namespace vantrel::app
