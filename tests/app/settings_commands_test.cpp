/*
 * Exercises the small commands that keep their state in the settings table or in a file of the
 * data folder: the set-up flag, the last seen version, the list of maps without found infos, the
 * backup's file name and the handed-over interface state. The tests call the commands through the
 * bridge and look at the stored text directly in the catalog, so both the answer and the stored
 * form are pinned. They also plant values the commands would not write themselves, to fix how such
 * values are read.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <future>
#include <set>

#include <nlohmann/json.hpp>

#include "support/bridge_fixture.hpp"
#include "support/catalog_fixtures.hpp"

namespace vantrel::app {
namespace {

using nlohmann::json;

class SettingsCommands : public ::testing::Test {
 protected:
  test::BridgeFixture f;
  // Key and value are put into the SQL text as they are, so a test value must not contain a single
  // quote.
  void set_raw(const std::string& key, const std::string& value) {
    test::sql_exec(f.catalog(), "INSERT OR REPLACE INTO settings (key, value) VALUES ('" + key + "', '" + value + "')");
  }
  void del_raw(const std::string& key) { test::sql_exec(f.catalog(), "DELETE FROM settings WHERE key = '" + key + "'"); }
  // Gives no value when the key has no row, which lets a test tell a removed setting from one
  // stored as empty text.
  std::optional<std::string> raw(const std::string& key) {
    return test::sql_text(f.catalog(), "SELECT value FROM settings WHERE key = '" + key + "'");
  }
};

TEST_F(SettingsCommands, SetupDoneReadsOnlyZeroAsNotDone) {
  EXPECT_EQ(f.call_json("get_setup_done"), false);  // a new catalog stores "0"
  EXPECT_EQ(f.call_json("set_setup_done", json{{"done", true}}), nullptr);
  EXPECT_EQ(raw("setup.done"), "1");
  EXPECT_EQ(f.call_json("get_setup_done"), true);
  EXPECT_EQ(f.call_json("set_setup_done", json{{"done", false}}), nullptr);
  EXPECT_EQ(raw("setup.done"), "0");
  // The stored text is compared, not its number: "00" is not "0" and so reads as done.
  for (const char* v : {"", "yes", "00"}) {
    set_raw("setup.done", v);
    EXPECT_EQ(f.call_json("get_setup_done"), true) << v;
  }
  del_raw("setup.done");
  EXPECT_EQ(f.call_json("get_setup_done"), true);  // a library made without the key counts as set up
}

TEST_F(SettingsCommands, WhatsNewSeenKeepsTheTextAsSent) {
  EXPECT_EQ(f.call_json("get_whats_new_seen"), nullptr);
  EXPECT_EQ(f.call_json("set_whats_new_seen", json{{"version", "0.6.0"}}), nullptr);
  EXPECT_EQ(f.call_json("get_whats_new_seen"), "0.6.0");
  // Empty text is a stored value and comes back as such; null is the answer only while nothing has
  // been stored.
  EXPECT_EQ(f.call_json("set_whats_new_seen", json{{"version", ""}}), nullptr);
  EXPECT_EQ(f.call_json("get_whats_new_seen"), "");
}

TEST_F(SettingsCommands, FillInfosNotFoundList) {
  EXPECT_EQ(f.call_json("get_fill_infos_not_found"), json::array());
  f.call("set_fill_infos_not_found", json{{"mapId", 5}, {"on", true}});
  f.call("set_fill_infos_not_found", json{{"mapId", 5}, {"on", true}});
  f.call("set_fill_infos_not_found", json{{"mapId", -2}, {"on", true}});
  // Marking 5 twice leaves one entry, and -2 comes first although it was added last: the list is
  // stored sorted and without duplicates.
  EXPECT_EQ(raw("fill_infos.not_found"), "[-2,5]");
  f.call("set_fill_infos_not_found", json{{"mapId", -2}, {"on", false}});
  f.call("set_fill_infos_not_found", json{{"mapId", 5}, {"on", false}});
  EXPECT_EQ(raw("fill_infos.not_found"), std::nullopt);  // never stored empty
  EXPECT_EQ(f.call_json("get_fill_infos_not_found"), json::array());

  set_raw("fill_infos.not_found", "[3,1,3]");
  EXPECT_EQ(f.call_json("get_fill_infos_not_found"), json::parse("[1,3]"));
  // One bad element makes the whole list read as empty: a fraction, text after the array, an
  // object instead of an array, or a number too large for 64 bits.
  for (const char* unreadable : {"not json", "[1.5]", "[1] x", "{\"a\":1}", "[99999999999999999999]"}) {
    set_raw("fill_infos.not_found", unreadable);
    EXPECT_EQ(f.call_json("get_fill_infos_not_found"), json::array()) << unreadable;
  }
  // The unreadable value from the last round is still stored here. The new mark replaces it, so
  // the result is "[7]".
  f.call("set_fill_infos_not_found", json{{"mapId", 7}, {"on", true}});
  EXPECT_EQ(raw("fill_infos.not_found"), "[7]");
}

// Marks made at the same time are all kept: each read-change-write is one
// transaction.
TEST_F(SettingsCommands, ConcurrentMarksAreNotLost) {
  std::vector<std::future<Answer>> calls;
  for (int i = 1; i <= 40; ++i) {
    // `std::launch::async` is needed for a thread per call. With the default policy the calls
    // could be deferred and run one after another in `get`, and nothing would overlap.
    calls.push_back(std::async(std::launch::async, [this, i] {
      return f.bridge().call_and_wait(Call::with_json("set_fill_infos_not_found", json{{"mapId", i}, {"on", true}}));
    }));
  }
  for (auto& c : calls) EXPECT_TRUE(c.get().ok);
  // The ids 1 to 40 all differ, so every lost mark would lower the count.
  EXPECT_EQ(f.call_json("get_fill_infos_not_found").size(), 40u);
}

TEST_F(SettingsCommands, BackupFileNameUsesTheLocalDate) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  EXPECT_EQ(f.call_json("backup_file_name"), std::string("Vantrel-Sicherung-") + date + ".zip");
}

TEST_F(SettingsCommands, TakeRestoredUiHandsTheFilteredStateOverOnce) {
  const auto file = f.data_dir() / "restored-ui.json";
  EXPECT_EQ(f.call_json("take_restored_ui"), nullptr);  // no file

  // One byte over the limit: 4 + 97 = 101 bytes is dropped, while the key with 4 + 96 = 100 bytes
  // is kept. Also dropped are "pugc.count", whose value is not text, and "other", whose name does
  // not fit.
  std::string long_key = "pugc" + std::string(97, 'x');  // 101 bytes
  test::write_file(file, json{{"vantrel.language", "en"},
                              {"pugc-palette", "dark"},
                              {"pugc.count", 3},
                              {"other", "x"},
                              {long_key, "y"},
                              {"pugc" + std::string(96, 'y'), "kept"}}
                             .dump());
  // The answer is a JSON text inside a string, hence the `dump()`. The json object sorts its keys,
  // so the order in which they are written here has no influence.
  EXPECT_EQ(f.call_json("take_restored_ui"),
            json({{"pugc" + std::string(96, 'y'), "kept"}, {"pugc-palette", "dark"}, {"vantrel.language", "en"}})
                .dump());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(f.call_json("take_restored_ui"), nullptr);

  struct Case {
    const char* text;
    json answer;
  };
  // JSON that is not an object, or has no fitting key, gives the text "{}", while text that is not
  // JSON gives null. The file is used up in both cases.
  for (const Case& c : {Case{"[1,2]", "{}"}, Case{"\"pugc\"", "{}"}, Case{"{\"other\":\"x\"}", "{}"},
                        Case{"not json", nullptr}}) {
    test::write_file(file, c.text);
    EXPECT_EQ(f.call_json("take_restored_ui"), c.answer) << c.text;
    EXPECT_FALSE(std::filesystem::exists(file)) << c.text;
  }

  // Text that cannot be read stays for later.
  test::write_file(file, "{\"pugc\":\"\xff\"}");
  // The byte 0xff never occurs in UTF-8, so this already fails as text, unlike "not json" above,
  // which can be read but not parsed.
  auto a = f.call("take_restored_ui");
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace vantrel::app
