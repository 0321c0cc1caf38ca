#include "naming/in_game_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "db/map_record.hpp"
#include "naming/categories.hpp"

namespace vantrel::naming {
namespace {

// The catalog's stem-name rule, as the listing passes it in.
std::string stem_rule(const StemNameInput& in) {
  auto own = [](std::optional<std::string_view> v) { return v ? std::optional<std::string>(*v) : std::nullopt; };
  return db::stem_file_name(in.current_file_name, own(in.display_name), own(in.category), own(in.version),
                            own(in.creator), own(in.variant_label), in.aliases);
}

NameRequest req(std::int64_t id, const char* display, const char* category, const char* creator,
                const char* version = nullptr, const char* current = "x.pugc") {
  NameRequest r;
  r.id = id;
  r.current_file_name = current;
  if (display) r.display_name = display;
  if (category) {
    r.category = category;
    r.aliases = {naming::normalize(category)};
  }
  if (creator) r.creator = creator;
  if (version) r.version = version;
  return r;
}

using Names = std::unordered_map<std::int64_t, std::string>;

TEST(InGameNames, EmptyList) { EXPECT_TRUE(in_game_names({}, {}, {}, stem_rule).empty()); }

TEST(InGameNames, LevelsAddCreatorThenCategoryThenVersion) {
  // Defaults: category and creator on; different creators differ at level 0.
  std::vector<NameRequest> two = {req(1, "Arena", "TDM", "Bob"), req(2, "Arena", "TDM", "Anna")};
  EXPECT_EQ(in_game_names(two, {}, {}, stem_rule), (Names{{1, "TDM - Arena - Bob.pugc"}, {2, "TDM - Arena - Anna.pugc"}}));
  // Creator off: level 1 brings the creators back.
  const NamingOptions no_creator{true, false, false};
  EXPECT_EQ(in_game_names(two, no_creator, {}, stem_rule),
            (Names{{1, "TDM - Arena - Bob.pugc"}, {2, "TDM - Arena - Anna.pugc"}}));
  // Category off, same name and creator: level 2 adds the categories.
  std::vector<NameRequest> cats = {req(1, "Arena", "TDM", "Bob"), req(2, "Arena", "RACE", "Bob"),
                                   req(3, "Other", "FUN", "Bob")};
  const NamingOptions no_category{false, false, true};
  EXPECT_EQ(in_game_names(cats, no_category, {}, stem_rule),
            (Names{{1, "TDM - Arena - Bob.pugc"}, {2, "RACE - Arena - Bob.pugc"}, {3, "Other - Bob.pugc"}}));
  // Level 3 adds the version.
  std::vector<NameRequest> versions = {req(1, "Arena", "TDM", "Bob", "1.0"), req(2, "Arena", "TDM", "Bob", "2.0")};
  EXPECT_EQ(in_game_names(versions, {}, {}, stem_rule),
            (Names{{1, "TDM - Arena v1.0 - Bob.pugc"}, {2, "TDM - Arena v2.0 - Bob.pugc"}}));
}

TEST(InGameNames, EqualAtTheTopLevelAreNumbered) {
  // Letter case alone still collides; the map whose file already has the name keeps it.
  std::vector<NameRequest> r = {req(5, "Arena", "TDM", "Bob", nullptr, "x.pugc"),
                                req(9, "ARENA", "TDM", "Bob", nullptr, "tdm - arena - bob.pugc")};
  EXPECT_EQ(in_game_names(r, {}, {}, stem_rule),
            (Names{{5, "TDM - Arena - Bob #5.pugc"}, {9, "TDM - ARENA - Bob.pugc"}}));
  // Otherwise the smaller id keeps it.
  r[1].current_file_name = "y.pugc";
  EXPECT_EQ(in_game_names(r, {}, {}, stem_rule),
            (Names{{5, "TDM - Arena - Bob.pugc"}, {9, "TDM - ARENA - Bob #9.pugc"}}));
}

TEST(InGameNames, StoredArchiveNames) {
  const StoredNames stored = {"tdm - arena - bob.pugc"};
  // Another file name: escalates, and at level 3 is numbered.
  std::vector<NameRequest> r = {req(3, "Arena", "TDM", "Bob", "1.0", "x.pugc")};
  EXPECT_EQ(in_game_names(r, {}, stored, stem_rule), (Names{{3, "TDM - Arena v1.0 - Bob.pugc"}}));
  r[0].version.reset();
  EXPECT_EQ(in_game_names(r, {}, stored, stem_rule), (Names{{3, "TDM - Arena - Bob #3.pugc"}}));
  // Its own file already has that name: no collision.
  r[0].current_file_name = "TDM - Arena - Bob.pugc";
  EXPECT_EQ(in_game_names(r, {}, stored, stem_rule), (Names{{3, "TDM - Arena - Bob.pugc"}}));
  // A group whose name is stored is numbered completely.
  r.push_back(req(4, "Arena", "TDM", "Bob"));
  EXPECT_EQ(in_game_names(r, {}, stored, stem_rule),
            (Names{{3, "TDM - Arena - Bob #3.pugc"}, {4, "TDM - Arena - Bob #4.pugc"}}));
}

TEST(InGameNames, InboxEntryNeverKeepsAContestedName) {
  std::vector<NameRequest> r = {req(8, "Arena", "TDM", "Bob"), req(9, "Arena", "TDM", "Bob", nullptr, "TDM - Arena - Bob.pugc")};
  r[1].may_keep_contested = false;  // the file about to be taken in
  EXPECT_EQ(in_game_names(r, {}, {}, stem_rule),
            (Names{{8, "TDM - Arena - Bob.pugc"}, {9, "TDM - Arena - Bob #9.pugc"}}));
  r[0].may_keep_contested = false;
  EXPECT_EQ(in_game_names(r, {}, {}, stem_rule),
            (Names{{8, "TDM - Arena - Bob #8.pugc"}, {9, "TDM - Arena - Bob #9.pugc"}}));
}

TEST(InGameNames, AMapRaisedOntoAnotherNameMakesThatOneCollide) {
  // Creator off. 1 and 2 collide at level 0; 1 then takes the name that 3
  // had alone, so 3 collides in the next pass and gets its creator, while 2
  // (without a creator) keeps its name and is alone with it.
  const NamingOptions no_creator{true, false, false};
  std::vector<NameRequest> r = {req(1, "Arena", nullptr, "Bob"), req(2, "Arena", nullptr, nullptr),
                                req(3, "Arena - Bob", nullptr, "Kim")};
  EXPECT_EQ(in_game_names(r, no_creator, {}, stem_rule),
            (Names{{1, "Arena - Bob.pugc"}, {2, "Arena.pugc"}, {3, "Arena - Bob - Kim.pugc"}}));
}

TEST(InGameNames, BuilderSeesOnlyTheIncludedParts) {
  std::vector<NameRequest> r = {req(1, "Arena", "TDM", "Bob", "1.0")};
  r[0].variant_label = "Fix";
  std::vector<std::string> seen;
  auto spy = [&](const StemNameInput& in) {
    seen.push_back(std::string(in.category.value_or("-")) + "|" + std::string(in.version.value_or("-")) + "|" +
                   std::string(in.creator.value_or("-")) + "|" + std::string(in.variant_label.value_or("-")));
    return std::string("n.pugc");
  };
  in_game_names(r, {false, false, false}, {}, spy);
  EXPECT_EQ(seen, (std::vector<std::string>{"-|-|-|Fix"}));
}

TEST(InGameNames, FindCollisions) {
  std::vector<NameRequest> r = {req(1, "a", nullptr, nullptr, nullptr, "A.pugc"), req(2, "b", nullptr, nullptr),
                                req(3, "c", nullptr, nullptr), req(4, "d", nullptr, nullptr)};
  const std::vector<std::string> names = {"A.pugc", "Same.pugc", "same.PUGC", "Stored.pugc"};
  EXPECT_EQ(find_collisions(r, names, {"a.pugc", "stored.pugc"}), (std::vector<std::size_t>{1, 2, 3}));
  // A request that may not keep a contested name (a download) has no claim
  // to a taken name through its own file name.
  r[0].may_keep_contested = false;
  EXPECT_EQ(find_collisions(r, names, {"a.pugc", "stored.pugc"}), (std::vector<std::size_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace vantrel::naming
