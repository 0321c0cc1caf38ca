/*
 * Pins the results and exact error texts of reading command arguments from JSON, so a changed word
 * in a message fails a test. Single values are read through Args directly, raw call bodies go
 * through parse_call_json, and the last test sends calls through the bridge fixture to see the
 * same texts reach a caller. The language flag is shared by the whole process, so the test that
 * switches it holds a GermanAgain object while it runs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/args.hpp"
#include "core/language.hpp"
#include "support/bridge_fixture.hpp"

namespace vantrel::command {
namespace {

using nlohmann::json;

// A success becomes an empty text. An extraction that wrongly succeeds therefore fails as a plain
// text difference, without reading an error that does not exist.
template <class T>
std::string error_of(const Result<T>& r) {
  return r ? "" : r.error().text();
}

TEST(Args, ExtractionFailuresNameKeyCommandAndCause) {
  struct Case {
    const char* what;
    std::string got;
    std::string want;
  };
  // The extractions run while this table is built; the loop below just compares.
  // 9223372036854775808 is one above the largest int64_t, so it must be refused, not wrapped to a
  // negative id. In the two long-text rows the quote stops after 80 characters: 80 times `a`, or
  // one replacement character for the broken byte \xff plus 79 times `x`. That replacement takes
  // three bytes, so the second quote is 82 bytes long.
  const Case cases[] = {
      {"missing key", error_of(Args("set_setup_done", json::object()).get<bool>("done")),
       "invalid args `done` for command `set_setup_done`: command set_setup_done missing required key done"},
      {"arguments are a list", error_of(Args("set_language", json::array({"de"})).get<std::string>("language")),
       "invalid args `language` for command `set_language`: command set_language missing required key language"},
      {"number for text", error_of(Args("set_language", json{{"language", 5}}).get<std::string>("language")),
       "invalid args `language` for command `set_language`: invalid type: integer `5`, expected a string"},
      {"text for number", error_of(Args("get_local_map", json{{"id", "7"}}).get<int64_t>("id")),
       "invalid args `id` for command `get_local_map`: invalid type: string \"7\", expected i64"},
      {"fraction for number", error_of(Args("get_local_map", json{{"id", 1.5}}).get<int64_t>("id")),
       "invalid args `id` for command `get_local_map`: invalid type: floating point `1.5`, expected i64"},
      {"beyond i64", error_of(Args("get_local_map", json::parse(R"({"id":9223372036854775808})")).get<int64_t>("id")),
       "invalid args `id` for command `get_local_map`: invalid value: integer `9223372036854775808`, expected i64"},
      {"long text quoted only at its start",
       error_of(Args("get_local_map", json{{"id", std::string(200, 'a') + std::string(10'000'000, 'b')}}).get<int64_t>("id")),
       "invalid args `id` for command `get_local_map`: invalid type: string \"" + std::string(80, 'a') +
           "…\", expected i64"},
      {"cut between whole characters, broken bytes replaced",
       error_of(Args("get_local_map", json{{"id", std::string("\xff") + std::string(79, 'x') + "\xc3\xa4\xc3\xa4"}})
                    .get<int64_t>("id")),
       "invalid args `id` for command `get_local_map`: invalid type: string \"\xef\xbf\xbd" + std::string(79, 'x') +
           "…\", expected i64"},
      {"null for boolean", error_of(Args("set_setup_done", json{{"done", nullptr}}).get<bool>("done")),
       "invalid args `done` for command `set_setup_done`: invalid type: null, expected a boolean"},
      {"map for list", error_of(Args("set_map_rating", json{{"ids", json::object()}}).get<std::vector<int64_t>>("ids")),
       "invalid args `ids` for command `set_map_rating`: invalid type: map, expected a sequence"},
      {"bytes payload", error_of(Args::raw("set_map_rating", "\x01\x02").get<std::vector<int64_t>>("ids")),
       "invalid args `ids` for command `set_map_rating`: command set_map_rating expected a value for key ids but "
       "the IPC call used a bytes payload"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Args, OptionalArgumentsAndValues) {
  // `fields` is present but null, while `absent` is not in the object at all; opt must treat both
  // alike.
  Args a("parse_inbox_filename", json{{"filename", "x.pugc"}, {"fields", nullptr}, {"n", -3}, {"ids", {1, 2}}});
  EXPECT_EQ(a.get<std::string>("filename").value(), "x.pugc");
  EXPECT_FALSE(a.opt<int64_t>("fields").value().has_value());   // null counts as not given
  EXPECT_FALSE(a.opt<int64_t>("absent").value().has_value());
  EXPECT_EQ(a.value("ids").value(), a.member("ids"));  // by reference, not a copy
  // Unlike opt, value reports a missing key as a failure.
  EXPECT_FALSE(a.value("absent").ok());
  EXPECT_EQ(a.opt<int64_t>("n").value(), -3);
  EXPECT_EQ(a.get<std::vector<int64_t>>("ids").value(), (std::vector<int64_t>{1, 2}));
  // opt is lenient about absence, not about type: a present value of the wrong type fails with the
  // same wording that get uses.
  EXPECT_EQ(error_of(a.opt<bool>("filename")),
            "invalid args `filename` for command `parse_inbox_filename`: invalid type: string \"x.pugc\", "
            "expected a boolean");
  // An optional key still refuses a bytes payload.
  EXPECT_FALSE(Args::raw("parse_inbox_filename", "").opt<int64_t>("fields").ok());
}

// A key given twice would be read with one of its values and the other one
// silently dropped: refused before the command runs, also deep inside.
TEST(Args, CallBodiesWithARepeatedKeyAreRefused) {
  // Needed for the whole test, since the loop leaves the flag on English and the lines after it
  // set it themselves.
  test::GermanAgain restore;
  // The key `c` occurs twice, but in two sibling objects. Keys have to be unique within one
  // object, so this body is accepted unchanged.
  EXPECT_EQ(parse_call_json("x", R"({"a":1,"b":[{"c":1},{"c":2}]})").value(), json::parse(R"({"a":1,"b":[{"c":1},{"c":2}]})"));
  // The repeat sits at the top level, in a nested object, and in the second element of a list. In
  // the last body the `k` of the first element is no repeat; `k` 3 and 4 in the second are.
  const char* repeated[] = {R"({"creator":true,"creator":false})", R"({"m":{"k":1,"k":1}})",
                            R"([{"k":1},{"j":2,"k":3,"k":4}])"};
  for (const char* body : repeated) {
    set_lang(Lang::En);
    auto r = parse_call_json("update_map_metadata", body);
    // Must stop the test here on success, because the next lines read the error.
    ASSERT_FALSE(r.ok()) << body;
    EXPECT_EQ(r.error().kind(), ErrorKind::User);
    // The compared text ends at the opening quote because the key that follows differs by body:
    // `creator` in the first, `k` in the others.
    EXPECT_NE(r.error().text().find("The arguments of command update_map_metadata give the key “"), std::string::npos);
  }
  set_lang(Lang::De);
  EXPECT_EQ(parse_call_json("c", R"({"creator":true,"creator":false})").error().text(),
            "Die Angaben für den Befehl c enthalten den Schlüssel „creator“ mehrfach.");
  // A body that cannot be parsed gets its own message, distinct from the one for a repeated key.
  EXPECT_EQ(parse_call_json("c", "{nope").error().text(), "Die Argumente des Befehls c sind kein gültiges JSON.");
}

TEST(Args, BridgeNamesFirstMissingKeyInDeclaredOrderAndIgnoresState) {
  test::BridgeFixture f;
  // Both `mapId` and `on` are missing here, yet the text names `mapId` alone. The next call
  // supplies it, and then `on` is reported.
  EXPECT_EQ(f.call_json("set_fill_infos_not_found", json::object()),
            "invalid args `mapId` for command `set_fill_infos_not_found`: command set_fill_infos_not_found missing "
            "required key mapId");
  EXPECT_EQ(f.call_json("set_fill_infos_not_found", json{{"mapId", 3}}),
            "invalid args `on` for command `set_fill_infos_not_found`: command set_fill_infos_not_found missing "
            "required key on");
  // A member named `state` is not the application state.
  auto a = f.call("set_setup_done", json{{"state", 1}, {"done", true}});
  EXPECT_TRUE(a.ok) << a.body;
  // Reads the value back through a second command, which shows that `done` was stored although
  // `state` stood beside it.
  EXPECT_EQ(f.call_json("get_setup_done"), true);
}

}  // namespace
}  // namespace vantrel::command
