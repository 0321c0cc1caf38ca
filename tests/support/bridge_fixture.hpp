#pragma once
// A command bridge after the setup step over fresh temporary folders, for
// tests that call commands the way the interface does.
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/bridge.hpp"
#include "app/startup.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

// The setup step's folders in a test: the data folder `data_dir`, the
// downloads folder "Downloads" in `temp`.
app::SetupFolders setup_folders(const std::filesystem::path& data_dir, const std::filesystem::path& temp);

// A bridge whose setup step the test runs itself (after its own start-up or
// over its own folders), and the status that step gave.
struct StartedBridge {
  app::Bridge bridge;
  Status status;
  // The answer's JSON (success or the error string).
  nlohmann::json call(const std::string& name, nlohmann::json args = nlohmann::json::object());
};

class BridgeFixture {
 public:
  // Runs the setup step with the data folder `<temp>/data/de.kestrawn.vantrel`
  // (its catalog created by the setup step unless a test put one there
  // first: call with `run_setup = false`, prepare, then `setup()`).
  explicit BridgeFixture(bool run_setup = true);
  ~BridgeFixture();

  Status setup();

  app::Bridge& bridge() { return *bridge_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  std::filesystem::path catalog() const { return data_dir_ / "catalog.db"; }
  const TempDir& temp() const { return temp_; }

  // One call and its answer.
  app::Answer call(const std::string& name, nlohmann::json args = nlohmann::json::object());
  // The answer's JSON (success or the error string).
  nlohmann::json call_json(const std::string& name, nlohmann::json args = nlohmann::json::object());

 private:
  TempDir temp_;
  std::filesystem::path data_dir_;
  std::unique_ptr<app::Bridge> bridge_;
};

// Sets the language flag back to German when the test ends.
struct GermanAgain {
  ~GermanAgain();
};

}  // namespace vantrel::test
