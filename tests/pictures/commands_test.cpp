// The picture commands as the interface calls them: arguments, bodies and
// headers, the answers' JSON, and two adds of one image at once.
#include <gtest/gtest.h>

#include <thread>

#include "pictures/picture_fixture.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::jpeg;
using test::png;

// Sends the picture commands through the bridge against a catalog with one map, and checks each
// answer together with the rows and files it leaves. `call` passes JSON arguments, while
// `call_raw` passes a byte body with headers. `ok_json` and `refused` parse the answer and fail
// the test when the outcome is the other one. What was stored is then read straight from the
// catalog by SQL, so a right answer over a wrong row is noticed too.
std::string n(int64_t v) { return std::to_string(v); }

class PictureCommands : public test::PictureTest {
 protected:
  // The refusals below are compared as English text, so the language is set before the first call;
  // the base class sets it back to German in `TearDown`.
  void SetUp() override {
    set_lang(Lang::En);
    map = add_map("Alpha.pugc");
  }
  // The optional is dereferenced unchecked, so `id` must belong to an existing row.
  std::string origin_of(int64_t id) { return *text("SELECT origin FROM screenshots WHERE id = " + n(id)); }
  int64_t map = 0;
};

TEST_F(PictureCommands, FileOriginIsOwnOnlyForExactlyOwn) {
  struct Case {
    json origin;  // a discarded value: the key is left out
    const char* stored;
  } const cases[] = {{"own", "own"},           {"OWN", "external"}, {nullptr, "external"},
                     {json(json::value_t::discarded), "external"}, {"external", "external"}, {"mine", "external"}};
  // The number goes into both the file name and the image's tail. Distinct content matters: an
  // image the map already has would answer with its old row, and "OWN" would then find the "own"
  // stored by the case before.
  int i = 0;
  for (const auto& k : cases) {
    const fs::path file = b.temp() / ("shot" + n(i) + ".png");
    test::write_file(file, png(n(i++)));
    json args = {{"mapId", map}, {"path", file.string()}};
    // A null origin is sent as JSON null and a discarded one is not sent at all; both end as
    // "external".
    if (!k.origin.is_discarded()) args["origin"] = k.origin;
    auto id = ok_json(call("add_screenshot_file", args));
    EXPECT_EQ(origin_of(id.get<int64_t>()), k.stored) << args.dump();
  }
  // `rfind(prefix, 0) == 0` tests the start of the text, leaving the rest of the message free.
  EXPECT_EQ(refused(call("add_screenshot_file", {{"mapId", map}, {"path", 5}})).rfind("invalid args `path`", 0), 0u);
}

TEST_F(PictureCommands, PastedBytesAreCheckedBodyFirstThenTheMapHeader) {
  const std::string missing = "Map for the image is missing.";
  const std::string invalid = "No valid image data received.";
  const std::map<std::string, std::string> good = {{"map-id", n(map)}};

  // Bodies.
  EXPECT_EQ(refused(call_raw("add_screenshot_bytes", "", good)), "Only PNG, JPEG or WebP images.");
  // The header is good here, so the body alone causes the refusal. 256 and -1 lie just outside a
  // byte, 1.5 is no integer, and the last two bodies are no arrays.
  for (json body : {json::object(), json::array({256}), json::array({1.5}), json::array({-1}), json::array({"a"}),
                    json("text"), json(7)}) {
    app::Call c = app::Call::with_json("add_screenshot_bytes", body);
    c.headers = good;
    EXPECT_EQ(refused(b.bridge().call_and_wait(std::move(c))), invalid) << body.dump();
  }
  // Both parts are unusable here; were the header looked at first, the answer would be `missing`.
  EXPECT_EQ(refused(call("add_screenshot_bytes", json::object())), invalid);  // and no header at all

  std::string bytes = png("json");
  json array = json::array();
  // Going through `unsigned char` keeps the values in 0 to 255: the PNG's first byte 0x89 becomes
  // 137, where a signed char would give -119 and have the body refused.
  for (unsigned char ch : bytes) array.push_back(ch);
  app::Call c = app::Call::with_json("add_screenshot_bytes", array);
  c.headers = good;
  int64_t from_json = ok_json(b.bridge().call_and_wait(std::move(c))).get<int64_t>();
  // The same image as raw bytes answers with the id of the JSON add, so both body forms decode to
  // one picture and one row.
  EXPECT_EQ(ok_json(call_raw("add_screenshot_bytes", bytes, good)).get<int64_t>(), from_json);

  // The map-id header.
  struct Case {
    // `nullopt` sends no header and "" sends an empty one.
    std::optional<std::string> header;
    std::string refusal;  // empty: added to `map`
  } const cases[] = {
      {std::nullopt, missing},
      {"", missing},
      {" " + n(map), missing},
      {n(map) + "a", missing},
      {n(map) + "\t", missing},
      {"+", missing},
      {"-", missing},
      {"9223372036854775808", missing},
      {"+" + n(map), ""},
      {"-" + n(map), "The map no longer exists."},
      {"9223372036854775807", "The map no longer exists."},
  };
  int i = 0;
  // The header must be a whole int64 with an optional sign; blanks are not trimmed.
  // 9223372036854775807 is the largest such value, so it parses and fails at the map lookup, while
  // one more no longer parses. A negated id parses as well and names no map.
  for (const auto& k : cases) {
    std::map<std::string, std::string> headers;
    if (k.header) headers["map-id"] = *k.header;
    auto a = call_raw("add_screenshot_bytes", jpeg(n(i++)), headers);
    if (k.refusal.empty()) {
      EXPECT_TRUE(a.ok) << a.body;
    } else {
      EXPECT_EQ(refused(a), k.refusal) << k.header.value_or("(none)");
    }
  }
  // One row comes from the PNG sent twice above and one from the "+" header, so no refused call
  // left a row.
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots"), 2);
}

TEST_F(PictureCommands, PastedImageOriginComesFromItsHeader) {
  // The tails 1, 2 and 3 make three different images, so each call gets a row of its own and the
  // origins cannot mix.
  auto own = ok_json(call_raw("add_screenshot_bytes", png("1"), {{"map-id", n(map)}, {"image-origin", "own"}}));
  auto caps = ok_json(call_raw("add_screenshot_bytes", png("2"), {{"map-id", n(map)}, {"image-origin", "OWN"}}));
  auto none = ok_json(call_raw("add_screenshot_bytes", png("3"), {{"map-id", n(map)}}));
  EXPECT_EQ(origin_of(own.get<int64_t>()), "own");
  EXPECT_EQ(origin_of(caps.get<int64_t>()), "external");
  EXPECT_EQ(origin_of(none.get<int64_t>()), "external");
}

TEST_F(PictureCommands, TheListAnswersInTheDocumentedShape) {
  // The first picture of a map becomes its title, which is why `listed[0]` is expected to be
  // primary and the second is not.
  int64_t first = add(map, png("a"), db::ScreenshotOrigin::Own);
  int64_t second = add(map, png("b"));
  auto listed = ok_json(call("list_screenshots", {{"mapId", map}}));
  ASSERT_EQ(listed.size(), 2u);
  std::vector<std::string> keys;
  for (const auto& [k, v] : listed[0].items()) keys.push_back(k);
  // nlohmann::json sorts keys, so the order is checked on the text.
  const auto a = call("list_screenshots", {{"mapId", map}});
  // `find` returns the first occurrence, so these pairs compare positions inside the first
  // picture's object.
  EXPECT_LT(a.body.find("\"id\""), a.body.find("\"mapId\""));
  EXPECT_LT(a.body.find("\"isPrimary\""), a.body.find("\"origin\""));
  EXPECT_LT(a.body.find("\"addedAt\""), a.body.find("\"fit\""));
  EXPECT_EQ(keys.size(), 7u);
  EXPECT_EQ(listed[0]["id"], first);
  EXPECT_EQ(listed[0]["mapId"], map);
  EXPECT_EQ(listed[0]["isPrimary"], true);
  EXPECT_EQ(listed[0]["origin"], "own");
  EXPECT_EQ(listed[0]["fit"], nullptr);
  // A time such as "2000-01-01 00:00:00" has 10 + 1 + 8 = 19 characters.
  EXPECT_EQ(listed[0]["addedAt"].get<std::string>().size(), 19u);
  EXPECT_EQ(listed[1]["id"], second);
  EXPECT_EQ(listed[1]["isPrimary"], false);
  // An unknown map is no error for the list; it gives an empty array.
  EXPECT_EQ(ok_json(call("list_screenshots", {{"mapId", 4242}})), json::array());
}

TEST_F(PictureCommands, TheTitleFitShowsInTheMapRecord) {
  int64_t id = add(map, png("a"));
  // Lists the maps anew on each call, so it sees the latest change. Index 0 is enough because the
  // fixture made one map, and its single picture is the title whose fit the record shows.
  auto fit_of_map = [&] { return ok_json(call("list_local_maps", json::object()))[0]["thumbnailFit"]; };
  EXPECT_EQ(fit_of_map(), nullptr);
  EXPECT_EQ(ok_json(call("set_screenshot_fit", {{"id", id}, {"fit", "whole"}})), nullptr);
  EXPECT_EQ(fit_of_map(), "whole");
  ok_json(call("set_screenshot_fit", {{"id", id}, {"fit", nullptr}}));
  EXPECT_EQ(fit_of_map(), nullptr);
  ok_json(call("set_screenshot_fit", {{"id", id}, {"fit", "fill"}}));
  // The fit is "fill" at this point, so the null below shows that leaving the key out clears it
  // just as an explicit null does.
  ok_json(call("set_screenshot_fit", {{"id", id}}));
  EXPECT_EQ(fit_of_map(), nullptr);

  // An unknown word, a known word in the wrong case and a wrong type are all refused as arguments.
  for (json bad : {json("cover"), json("Fill"), json(1)}) {
    EXPECT_EQ(refused(call("set_screenshot_fit", {{"id", id}, {"fit", bad}})).rfind("invalid args `fit`", 0), 0u)
        << bad.dump();
  }
  EXPECT_EQ(refused(call("set_screenshot_fit", {{"id", 999}, {"fit", "fill"}})), "Image 999 not found.");
}

TEST_F(PictureCommands, TheListCommandsChangeOrderOriginAndDeletePictures) {
  int64_t a = add(map, png("a"));
  int64_t c = add(map, png("c"));
  EXPECT_EQ(ok_json(call("set_primary_screenshot", {{"id", c}})), nullptr);
  EXPECT_EQ(ok_json(call("list_screenshots", {{"mapId", map}}))[0]["id"], c);
  EXPECT_EQ(ok_json(call("reorder_screenshots", {{"mapId", map}, {"ids", {a, c}}})), nullptr);
  EXPECT_EQ(ok_json(call("list_screenshots", {{"mapId", map}}))[0]["id"], a);
  // The list lacks `c`; a reorder must name the map's full set of pictures.
  EXPECT_EQ(refused(call("reorder_screenshots", {{"mapId", map}, {"ids", {a}}})),
            "The images have changed in the meantime — please try again.");
  EXPECT_EQ(ok_json(call("set_screenshot_origin", {{"id", a}, {"origin", "own"}})), nullptr);
  EXPECT_EQ(origin_of(a), "own");

  // The path has to be read before the deletion, which takes the row with it.
  const fs::path file = *text("SELECT path FROM screenshots WHERE id = " + n(a));
  EXPECT_EQ(ok_json(call("delete_screenshot", {{"id", a}})), nullptr);
  EXPECT_FALSE(fs::exists(file));
  // The title passes to the remaining picture. The query needs no WHERE because there is one map.
  EXPECT_EQ(text("SELECT thumbnail_path FROM maps"), text("SELECT path FROM screenshots WHERE id = " + n(c)));
  EXPECT_EQ(refused(call("delete_screenshot", {{"id", a}})), "Image " + n(a) + " not found.");
}

TEST_F(PictureCommands, TwoAddsOfOneImageAtOnceGiveOneRowAndOneId) {
  // The tail of 1 MiB makes each add take longer, which gives the two threads more room to
  // overlap.
  const std::string bytes = png(std::string(1 << 20, 'z'));
  for (int round = 0; round < 5; ++round) {
    // The round number makes a new image each time, so five rounds must end in exactly five rows.
    const std::string image = bytes + n(round);
    app::Answer answers[2];
    // Each thread writes its own array element, and both are joined before the answers are read,
    // so the test itself needs no lock.
    std::thread t1([&] { answers[0] = call_raw("add_screenshot_bytes", image, {{"map-id", n(map)}}); });
    std::thread t2([&] { answers[1] = call_raw("add_screenshot_bytes", image, {{"map-id", n(map)}}); });
    t1.join();
    t2.join();
    EXPECT_EQ(ok_json(answers[0]), ok_json(answers[1]));
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots"), 5);
  // Counting files as well as rows shows that the second add of a pair leaves no extra file in the
  // folder.
  EXPECT_EQ(test::file_names_in(folder(map)).size(), 5u);
}

}  // namespace
}  // namespace vantrel
