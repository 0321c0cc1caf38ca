/*
 * Feeds literal texts to parse and scan and checks which are refused, what a repeated key does to
 * the result, and which events a scan reports. The first test runs a table of cases through a
 * helper that folds a parse into one word. The later tests pass their own options and callbacks,
 * to look at marked members, kept values and a scan that its callback cuts short.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/strict_json.hpp"

namespace vantrel::strict_json {
namespace {

// Every bracket is closed, so depth is the one possible ground for a refusal: nested(2) is [[]].
std::string nested(int n) { return std::string(n, '[') + std::string(n, ']'); }

// "ok", or the refusal with its key.
std::string outcome(std::string_view text, const Options& options = {}) {
  auto doc = parse(text, options);
  if (doc) return "ok";
  switch (doc.error().refusal) {
    case Refusal::NotJson: return "not json";
    case Refusal::TooLarge: return "too large";
    case Refusal::TooDeep: return "too deep";
    case Refusal::RepeatedKey: return "repeated " + doc.error().key;
  }
  return "?";
}

TEST(StrictJson, RefusesWhatThePlainReaderLetsThrough) {
  Options small;
  // "[1,2,3]" has 7 bytes and passes, "[1,2,3,4]" has 9 and does not.
  small.max_bytes = 8;
  Options object_root;
  object_root.root_object = true;
  // The 100000 open brackets are never closed, yet the answer is "too deep": the depth limit
  // strikes before the missing end is noticed.
  struct Case {
    std::string text;
    Options options;
    std::string want;
  } cases[] = {
      {R"({"a":1,"b":{"c":2}})", {}, "ok"},
      {R"({"a":1,"a":2})", {}, "repeated a"},
      {R"({"a":{"b":1,"b":2}})", {}, "repeated b"},
      {R"([{"a":1},{"a":2}])", {}, "ok"},  // one key per object
      {"{} \t\r\n", {}, "ok"},
      {"{} x", {}, "not json"},
      {"{}{}", {}, "not json"},
      {"{} \f", {}, "not json"},
      {"", {}, "not json"},
      {"{\"a\":\"\xff\"}", {}, "not json"},
      {nested(64), {}, "ok"},
      {nested(65), {}, "too deep"},
      {std::string(100000, '['), {}, "too deep"},
      {"[1,2,3]", small, "ok"},
      {"[1,2,3,4]", small, "too large"},
      {"[1]", object_root, "not json"},
      {"1", object_root, "not json"},
      {"{}", object_root, "ok"},
  };
  // Cut to 40 characters so that a failure does not print 100000 brackets.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text, c.options), c.want) << c.text.substr(0, 40);
}

TEST(StrictJson, RepeatPolicyMarksTheTopLevelMemberOrKeepsTheLast) {
  Options options;
  // Keys of the root object have depth 1. The repeats of "k" and "j" lie deeper and mark "m" and
  // "n"; "o" has no repeat and stays unmarked.
  options.on_repeat = [](int depth, std::string_view key) {
    if (depth > 1) return OnRepeat::MarkTop;
    return key == "x" ? OnRepeat::Refuse : OnRepeat::KeepLast;
  };
  auto doc = parse(R"({"m":{"k":1,"k":2},"n":[{"j":1,"j":1}],"o":{"p":1},"y":1,"y":2})", options);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->marked, (std::set<std::string>{"m", "n"}));
  EXPECT_EQ(doc->value["y"], 2);
  EXPECT_EQ(doc->value["m"]["k"], 2);
  EXPECT_EQ(outcome(R"({"x":1,"x":2})", options), "repeated x");
}

TEST(StrictJson, WithoutKeyTrackingTheLaterValueCountsAndContainersSayTheirKind) {
  Options options;
  options.track_keys = false;
  options.on_repeat = [](int, std::string_view) { return OnRepeat::Refuse; };  // not asked
  auto doc = parse(R"({"y":1,"y":{"z":[1],"z":[2]}})", options);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->value["y"]["z"], nlohmann::json::array({2}));
  std::string kinds;
  EXPECT_TRUE(scan(R"({"a":[{}]})", options, [&](const Event& e, Failure*) {
    if (e.kind == Event::Open || e.kind == Event::Close) kinds += e.object ? 'o' : 'a';
    return true;
  }));
  EXPECT_EQ(kinds, "oaooao");
}

TEST(StrictJson, ScanReportsEventsBuildsNothingAndCanStop) {
  // Counts the elements of the top-level "maps" array, as a caller that
  // bounds a list before any tree exists does.
  int maps = 0;
  bool in_maps = false;
  std::string format;
  auto on_event = [&](const Event& e, Failure* stop) {
    if (e.depth == 2 && e.key == "maps") in_maps = e.kind == Event::Open;
    if (e.kind == Event::Close && e.depth == 2) in_maps = false;
    if (e.kind == Event::Scalar && e.depth == 1 && e.key == "format") format = e.scalar->get<std::string>();
    // A container's depth counts itself, a scalar's does not: inside "maps", {} opens at depth 3
    // while 7 is reported at depth 2.
    const bool element = (e.kind == Event::Open && e.depth == 3) || (e.kind == Event::Scalar && e.depth == 2);
    if (in_maps && element && ++maps > 2) {
      stop->refusal = Refusal::TooLarge;
      return false;
    }
    return true;
  };
  EXPECT_TRUE(scan(R"({"format":"f","maps":[{},7]})", {}, on_event));
  EXPECT_EQ(format, "f");
  // The callback holds the counter by reference, and the first scan left it at 2.
  maps = 0;
  auto r = scan(R"({"format":"f","maps":[{},[],3],"other":[1,2,3]})", {}, on_event);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().refusal, Refusal::TooLarge);
  auto deep = scan(nested(65), {}, {});
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().refusal, Refusal::TooDeep);
}

}  // namespace
}  // namespace vantrel::strict_json
