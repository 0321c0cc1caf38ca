// Name proposals of the cleanup analysis: which maps get a row, what it
// proposes and which question it asks.
#include <map>

#include "cleanup/analysis_fixture.hpp"

namespace vantrel::test {
namespace {

using O = std::optional<std::string>;

// Expected values of one row. The defaults stand for the plainest outcome, so Want{"Seas"} expects
// no version, no creator, no question and checked set; sure has no field because it follows from
// reason being empty.
struct Want {
  std::string display;
  O version{}, creator{};
  O reason{};           // none: sure
  bool checked = true;
};

// One library map and the row it should lead to. A bare {} in the last place leaves want empty and
// demands that the map gets no row at all, which differs from a Want with empty fields.
struct NameCase {
  const char* what;
  MapRow map;
  std::optional<Want> want;  // none: no row
};

// English wording, so a comparison with it holds only after set_lang(Lang::En).
const char* kOwn = "You named this yourself — replace it?";

class NameProposals : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    category("TDM");
    category("BR");
  }
  // Runs a new analysis on each call and keys its rows by map id, so a map without a row is simply
  // missing. emplace keeps the first row of an id, so a second one for the same map would go
  // unnoticed.
  std::map<int64_t, cleanup::NameRow> rows() {
    std::map<int64_t, cleanup::NameRow> out;
    for (auto& r : analyse().names) out.emplace(r.map_id, r);
    return out;
  }
};

TEST_F(NameProposals, Table) {
  set_lang(Lang::En);
  // Map values are positional: file name, display name, creator, version, status, category. The
  // first case stores version 1.2, which its file name lacks, and still needs no row. Neighbouring
  // cases mark the borders: "Cove_Run_v2" yields version 2 without a question, "Bay_Run_2" yields
  // 2 with one, and in "Harbor_Run_2_Night" the 2 stays in the name.
  const NameCase cases[] = {
      {"fields and file name agree", {"Harbor Run - Bob.pugc", "Harbor Run", "Bob", "1.2"}, {}},
      {"no stored display name", {"Desert Storm.pugc"}, Want{"Desert Storm"}},
      {"a stored list number is kept", {"Frost Bay.pugc", "03 Frost Bay"}, {}},
      {"list number and space", {"07 Quarry Run.pugc"}, Want{"Quarry Run"}},
      {"list number and capital", {"12Arena.pugc"}, Want{"Arena"}},
      {"a year is no list number", {"2024 Cup.pugc"}, Want{"2024 Cup"}},
      {"one digit is no list number", {"7 Seas.pugc"}, Want{"7 Seas"}},
      {"three digits are no list number", {"123 Go.pugc"}, Want{"123 Go"}},
      {"own creator", {"Canyon Rush - Bob.pugc", "Canyon Rush", "Lena"}, Want{"Canyon Rush", {}, "Bob", kOwn, false}},
      {"stored creator found in the file name",
       {"Canyon Dash Lena - Bob.pugc", "Canyon Dash", "Lena"},
       Want{"Canyon Dash Lena", {}, "Bob"}},
      {"own display name", {"Seas.pugc", "Seven Seas"}, Want{"Seas", {}, {}, kOwn, false}},
      {"remake word, version and creator certain",
       {"Pier Run Fix v3 - Bob.pugc"},
       Want{"Pier Run Fix", "3", "Bob", "Is this a remake of a map you already have?"}},
      {"category word at the end", {"Harbor_Run_TDM.pugc", {}, {}, {}, "installed", "TDM"},
       Want{"Harbor Run TDM", {}, {}, "Is “TDM” at the end part of the name?"}},
      {"category word at the end, creator separated",
       {"Dock Run TDM - Bob.pugc", {}, {}, {}, "installed", "TDM"},
       Want{"Dock Run TDM", {}, "Bob"}},
      {"a number that may be part of the name", {"Bay_Run_2.pugc"},
       Want{"Bay Run", "2", {}, "Is “2” a version or part of the name?"}},
      {"a number inside the name is no version", {"Harbor_Run_2_Night.pugc"}, Want{"Harbor Run 2 Night"}},
      {"a version with v", {"Cove_Run_v2.pugc"}, Want{"Cove Run", "2"}},
      {"a number written twice", {"Run_2_Run_2.pugc"}, Want{"Run 2 Run", "2"}},
      {"a name with a dash and no creator", {"Ghost - Town - (copy).pugc"},
       Want{"Ghost - Town - (copy)", {}, {}, "Who made this map?"}},
      {"category before a dash", {"TDM- Harbor Gate.pugc", {}, {}, {}, "installed", "TDM"}, Want{"Harbor Gate"}},
      {"category as a first word of two letters", {"BR Harbor Wall.pugc", {}, {}, {}, "installed", "BR"},
       Want{"Harbor Wall"}},
      {"a first word of three letters stays", {"TDM Harbor Town.pugc", {}, {}, {}, "installed", "TDM"},
       Want{"TDM Harbor Town"}},
      {"archived", {"Lost Ark.pugc", {}, {}, {}, "archived"}, {}},
      {"wish list", {"Far Cry.pugc", {}, {}, {}, "wishlist"}, {}},
      {"trashed", {"Old Junk.pugc", {}, {}, {}, "trashed"}, {}},
  };
  std::vector<int64_t> ids;
  // Every map goes in before the one analysis, so the cases share a library and ids[i] belongs to
  // cases[i].
  for (const auto& c : cases) ids.push_back(add(c.map));
  auto got = rows();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    auto it = got.find(ids[i]);
    if (!c.want) {
      EXPECT_EQ(it, got.end()) << c.what << ": " << (it != got.end() ? it->second.proposed_filename : "");
      continue;
    }
    ASSERT_NE(it, got.end()) << c.what;
    const cleanup::NameRow& r = it->second;
    EXPECT_EQ(r.display_name, c.want->display) << c.what;
    EXPECT_EQ(r.version, c.want->version) << c.what;
    EXPECT_EQ(r.creator, c.want->creator) << c.what;
    EXPECT_EQ(r.reason, c.want->reason) << c.what;
    EXPECT_EQ(r.sure, !c.want->reason) << c.what;
    // checked is independent of sure: the remake case asks a question and stays checked, while the
    // two cases with kOwn, which would replace a stored creator or name, start unchecked.
    EXPECT_EQ(r.checked, c.want->checked) << c.what;
    EXPECT_EQ(r.stored_name, c.map.display) << c.what;
  }
}

// Being a variant can come from a label or from variant_of alone, so one map of each sort is used.
// Both file names disagree with the stored names, yet the stored names win and only a new file
// name is proposed.
TEST_F(NameProposals, AVariantOnlyChangesItsFileName) {
  const int64_t base = add({"Old Mill.pugc", "Old Mill"});
  const int64_t a = add({.file = "mill copy [Night].pugc",
                         .display = "Old Mill Night Edition",
                         .creator = "Zed",
                         .variant_label = "Night"});
  const int64_t b = add({.file = "mill_fix.pugc", .display = "Old Mill Fixed", .variant_of = base});
  auto got = rows();
  for (int64_t id : {a, b}) {
    ASSERT_TRUE(got.count(id)) << id;
    const cleanup::NameRow& r = got.at(id);
    EXPECT_EQ(r.display_name, r.stored_name.value_or(""));
    EXPECT_EQ(r.creator, r.stored_creator);
    // No question even for "mill_fix", although a similar word in "Pier Run Fix" brings up the
    // remake question for an ordinary map.
    EXPECT_TRUE(r.sure);
    EXPECT_TRUE(r.checked);
    EXPECT_NE(r.proposed_filename, r.current_filename);
  }
  EXPECT_EQ(got.at(a).display_name, "Old Mill Night Edition");
  EXPECT_FALSE(got.count(base));
}

// The in-game prefix is cut from both file names of the row, and it counts
// as part of the stored file name.
TEST_F(NameProposals, InGamePrefix) {
  // Without its prefix "03 " the file name equals the display name, so nothing is left to propose.
  const int64_t same = add({.file = "03 Sky Arena.pugc", .display = "Sky Arena", .prefix = "03 "});
  // Gets a row for its missing display name alone; both file names come out as "Sky Dome.pugc".
  const int64_t a = add({.file = "04 Sky Dome.pugc", .prefix = "04 "});
  // The stored creator is absent from the file name, so the proposal appends it: "05 Sky
  // Vault.pugc" shows as "Sky Vault.pugc" and becomes "Sky Vault - Bob.pugc".
  const int64_t b = add({.file = "05 Sky Vault.pugc", .display = "Sky Vault", .creator = "Bob", .prefix = "05 "});
  auto got = rows();
  EXPECT_FALSE(got.count(same));
  ASSERT_TRUE(got.count(a) && got.count(b));
  EXPECT_EQ(got.at(a).current_filename, "Sky Dome.pugc");
  EXPECT_EQ(got.at(a).proposed_filename, "Sky Dome.pugc");
  EXPECT_EQ(got.at(b).current_filename, "Sky Vault.pugc");
  EXPECT_EQ(got.at(b).proposed_filename, "Sky Vault - Bob.pugc");
}

TEST_F(NameProposals, QuestionsInBothLanguages) {
  MapRow own{"Canyon Rush - Bob.pugc", "Canyon Rush", "Lena"};
  MapRow remake{"Pier Run Fix.pugc"};
  MapRow at_end{.file = "Harbor_Run_TDM.pugc", .category = "TDM"};
  MapRow number{"Bay_Run_2.pugc"};
  MapRow who{"Ghost - Town - (copy).pugc"};
  // Each add runs once, here, so both passes of the loop below look at the same five maps. The
  // texts are German first, English second.
  const std::pair<int64_t, std::pair<const char*, const char*>> want[] = {
      {add(own), {"Den Namen hast du selbst vergeben – ersetzen?", "You named this yourself — replace it?"}},
      {add(remake),
       {"Ist das eine Neuauflage einer Map, die du schon hast?", "Is this a remake of a map you already have?"}},
      {add(at_end), {"Gehört „TDM“ am Ende zum Namen?", "Is “TDM” at the end part of the name?"}},
      {add(number), {"Ist „2“ eine Version oder Teil des Namens?", "Is “2” a version or part of the name?"}},
      {add(who), {"Wer hat die Map gebaut?", "Who made this map?"}},
  };
  for (Lang lang : {Lang::De, Lang::En}) {
    set_lang(lang);
    auto got = rows();
    for (const auto& [id, texts] : want) {
      ASSERT_TRUE(got.count(id));
      EXPECT_EQ(got.at(id).reason, lang == Lang::De ? texts.first : texts.second);
    }
  }
}

TEST(TextInFilename, WordsGluedWordsAndTheParsedName) {
  struct Case {
    const char* text;
    const char* file;
    bool want;
  };
  // The extension is cut only in lower case, so "PUGC" is still found as a word of "Harbor.PUGC".
  // Case is ignored beyond ASCII too, as "Müller" in "MÜLLER" shows, and a text that is empty or
  // only punctuation is found nowhere.
  const Case cases[] = {
      {"Bob", "Harbor Run - Bob.pugc", true},
      {"harbor run", "Harbor_Run_v2.pugc", true},
      {"HarborRun", "Harbor_Run.pugc", true},   // "_" and spaces taken out
      {"Harb", "Harbor_Run.pugc", false},       // whole words only
      {"pugc", "Harbor.pugc", false},           // the extension is cut
      {"PUGC", "Harbor.PUGC", true},            // only ".pugc" exactly
      {"", "Harbor.pugc", false},
      {"!!", "Harbor.pugc", false},
      {"Müller", "Karte - MÜLLER.pugc", true},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanup::text_in_filename(c.text, c.file), c.want) << c.text << " / " << c.file;
}

}  // namespace
}  // namespace vantrel::test
