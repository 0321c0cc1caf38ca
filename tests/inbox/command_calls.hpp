#pragma once
// Calling inbox commands through the bridge in the tests: the answer of a
// success, and both texts of a refusal.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/language.hpp"
#include "support/bridge_fixture.hpp"
#include "support/catalog_test.hpp"

namespace vantrel::test {

inline nlohmann::json answer(BridgeFixture& b, const std::string& name,
                             nlohmann::json args = nlohmann::json::object()) {
  auto a = b.call(name, std::move(args));
  EXPECT_TRUE(a.ok) << name << ": " << a.body;
  return nlohmann::json::parse(a.body);
}

// The refusal in German and in English; German again afterwards.
inline Texts refused(BridgeFixture& b, const std::string& name, const nlohmann::json& args = nlohmann::json::object()) {
  Texts out;
  for (auto lang : {Lang::De, Lang::En}) {
    set_lang(lang);
    auto a = b.call(name, args);
    EXPECT_FALSE(a.ok) << name << " succeeded";
    (lang == Lang::De ? out.de : out.en) = nlohmann::json::parse(a.body).get<std::string>();
  }
  set_lang(Lang::De);
  return out;
}

}  // namespace vantrel::test
