/*
 * Builds a command bridge over test folders by the application's own setup step, and gives
 * commands a blocking call whose answer body is parsed as JSON.
 */
#include "support/bridge_fixture.hpp"

#include "core/language.hpp"

namespace vantrel::test {

app::SetupFolders setup_folders(const std::filesystem::path& data_dir, const std::filesystem::path& temp) {
  // Both lambdas own copies of their paths, so the result stays valid after the arguments are
  // gone.
  return app::SetupFolders{[data_dir]() -> Result<std::filesystem::path> { return data_dir; },
                           [dl = temp / "Downloads"] { return dl; }};
}

nlohmann::json StartedBridge::call(const std::string& name, nlohmann::json args) {
  return nlohmann::json::parse(bridge.call_and_wait(app::Call::with_json(name, std::move(args))).body);
}

BridgeFixture::BridgeFixture(bool run_setup)
    : data_dir_(temp_.path() / "data" / "de.kestrawn.vantrel"), bridge_(std::make_unique<app::Bridge>()) {
  if (run_setup) {
    auto s = setup();
    if (!s) throw std::runtime_error("setup failed: " + s.error().display());
  }
}

// Ends the bridge while the temporary folder object still lives; temp_ is declared first, so
// member destruction keeps that order too.
BridgeFixture::~BridgeFixture() { bridge_.reset(); }

Status BridgeFixture::setup() {
  return app::setup(*bridge_, app::PreStart{data_dir_, {}}, setup_folders(data_dir_, temp_.path()));
}

app::Answer BridgeFixture::call(const std::string& name, nlohmann::json args) {
  return bridge_->call_and_wait(app::Call::with_json(name, std::move(args)));
}

nlohmann::json BridgeFixture::call_json(const std::string& name, nlohmann::json args) {
  return nlohmann::json::parse(call(name, std::move(args)).body);
}

GermanAgain::~GermanAgain() { set_lang(Lang::De); }

}  // namespace vantrel::test
