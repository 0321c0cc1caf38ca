// The one gate of the interface state: which members pass, in which order
// and form they come out, and the taking of the restored file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "backup/ui_state.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::backup {
namespace {

// Runs a table of raw texts through the sanitizer and compares the complete output text, so member
// order, escapes and blanks count as much as content. Two outcomes are kept apart: text that does
// not parse yields no value, while valid JSON that is no object yields an empty object. The second
// test hands over a restored file in a temporary folder and depends on its call order: before the
// file exists, with it, and after it was taken.
TEST(SanitizeUiState, KeepsTextMembersOfTheTwoPrefixesInByteOrder) {
  // 4 bytes of prefix and 96 of filler reach exactly the 100 allowed; the table appends one "y"
  // for the 101-byte key.
  const std::string key100 = "pugc" + std::string(96, 'k');
  const struct {
    const char* what;
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {"the bare prefixes pass, pug does not", R"({"pug":"a","pugc":"b","vantrel":"c"})",
       R"({"pugc":"b","vantrel":"c"})"},
      {"case counts", R"({"Vantrel.language":"de","vantrel.language":"en"})", R"({"vantrel.language":"en"})"},
      {"100 bytes pass, 101 do not", "{\"" + key100 + "\":\"x\",\"" + key100 + "y\":\"z\"}",
       "{\"" + key100 + "\":\"x\"}"},
      {"only texts", R"({"pugc.cardTitle":5,"pugc.a":null,"pugc.b":{"c":"d"},"pugc.l":["x"]})", "{}"},
      {"an array", R"(["pugc.a"])", "{}"},
      {"a scalar", R"("pugc")", "{}"},
      {"not JSON", "{pugc:1}", std::nullopt},
      {"empty text", "", std::nullopt},
      {"sorted by bytes", R"({"pugc.b":"2","pugc.a":"1","pugc-palette":"vikendi"})",
       R"({"pugc-palette":"vikendi","pugc.a":"1","pugc.b":"2"})"},
      {"a repeated key keeps its last value", R"({"pugc.a":"1","pugc.a":"2"})", R"({"pugc.a":"2"})"},
      {"a repeated key whose last value is no text goes", R"({"pugc.a":"1","pugc.a":2})", "{}"},
      {"non-ASCII stays, a line break is escaped", "{\"pugc.a\":\"Grüße\\nü\\u0001\"}",
       "{\"pugc.a\":\"Grüße\\nü\\u0001\"}"},
      {"blanks go", "{ \"pugc.a\" : \"x y\" }\n", R"({"pugc.a":"x y"})"},
      {"deep nesting in a dropped member costs nothing",
       "{\"pugc.a\":" + std::string(5000, '[') + std::string(5000, ']') + ",\"pugc.b\":\"1\"}", R"({"pugc.b":"1"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_ui_state(c.in), c.out) << c.what;
}

TEST(TakeRestoredUiFile, GivesTheTextOnceAndNothingWithoutAFile) {
  test::TempDir dir;
  auto none = take_restored_ui_file(dir.path());
  // The outer result tells success, the inner optional whether there was a text: a missing file is
  // a success without one, no error.
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  test::write_file(dir / "restored-ui.json", R"({"pugc.a":"1"})");
  auto first = take_restored_ui_file(dir.path());
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, std::optional<std::string>(R"({"pugc.a":"1"})"));
  // Nothing is written between the two calls, so an empty answer here shows that the first call
  // used the file up.
  auto second = take_restored_ui_file(dir.path());
  ASSERT_TRUE(second);
  EXPECT_FALSE(*second);
}

}  // namespace
}  // namespace vantrel::backup
