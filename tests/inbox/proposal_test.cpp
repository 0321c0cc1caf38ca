// The proposed file name of a download: the library's naming applied to the
// download's parts (or the typed ones) together with every map, the taken
// names of the UGC folder, its archive and the stored versions.
#include <gtest/gtest.h>

#include "db/map_writes.hpp"
#include "db/settings.hpp"
#include "inbox/folders.hpp"
#include "inbox/name_proposal.hpp"
#include "support/bridge_fixture.hpp"
#include "support/catalog_test.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::inbox {
namespace {

namespace fs = std::filesystem;
using test::ok;

// Checks the file name that parse_inbox_filename proposes for a download, given a catalog and a
// UGC folder that each test fills. The plain proposal joins category, name and creator. If it is
// taken, the version is added, and where the file name has none, a number such as #1. propose()
// returns the whole result with the parsed parts, and name() just the proposed file name. The last
// test goes through the bridge instead of this fixture.
class Proposal : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creates the UGC folder along with its archive.
    fs::create_directories(ugc / "_Archive");
    db = ok(db::Db::open(t / "catalog.db"));
  }
  NameProposal propose(const std::string& filename, NameOverride fields = {}) {
    return ok(parse_inbox_filename(*db, ugc, filename, fields));
  }
  std::string name(const std::string& filename, NameOverride fields = {}) {
    return propose(filename, std::move(fields)).proposed_filename;
  }
  // Writes a row without a file on disk, so a test can tell names taken in the catalog from names
  // taken in a folder.
  int64_t map(const std::string& filename, std::optional<std::string> display = std::nullopt,
              std::optional<std::string> creator = std::nullopt) {
    auto g = ok(db->lock());
    return ok(db::upsert_map_by_filename(g.conn(), filename, display, std::nullopt, creator, std::nullopt, 1));
  }
  void sql(const std::string& statement) {
    auto g = ok(db->lock());
    ok(g.conn().exec(statement));
  }
  test::TempDir t;
  fs::path ugc = t / "UGC";
  std::unique_ptr<db::Db> db;
};

// Holds all four parts: category, name, version and creator.
const std::string kTdm = "TDM - Zombie Run v1.2 - Kestrel.pugc";

TEST_F(Proposal, PartsAndOverrides) {
  auto p = propose(kTdm);
  // The version is parsed but stays out of the name unless the name is taken or a setting asks for
  // it.
  EXPECT_EQ(p.proposed_filename, "TDM - Zombie Run - Kestrel.pugc");
  EXPECT_EQ(p.parsed_mode, "TDM");
  EXPECT_EQ(p.parsed_name, "Zombie Run");
  EXPECT_EQ(p.parsed_creator, "Kestrel");
  EXPECT_EQ(p.parsed_version, "1.2");
  EXPECT_EQ(p.detected_category, "TDM");

  struct Case {
    const char* what;
    // The fields stand in the order name, creator, category, version.
    NameOverride typed;
    std::string want;
  } cases[] = {
      {"blank overrides count as none", {" ", "\t", "  ", ""}, "TDM - Zombie Run - Kestrel.pugc"},
      {"padded name", {"  Night Run  ", std::nullopt, std::nullopt, std::nullopt}, "TDM - Night Run - Kestrel.pugc"},
      {"creator", {std::nullopt, " Raven ", std::nullopt, std::nullopt}, "TDM - Zombie Run - Raven.pugc"},
      {"version, while the options leave it out", {std::nullopt, std::nullopt, std::nullopt, "2.0"},
       "TDM - Zombie Run - Kestrel.pugc"},
      {"category in another case", {std::nullopt, std::nullopt, "  race ", std::nullopt},
       "RACE - Zombie Run - Kestrel.pugc"},
      {"unknown category: the detected one", {std::nullopt, std::nullopt, "Nope", std::nullopt},
       "TDM - Zombie Run - Kestrel.pugc"},
  };
  for (const auto& c : cases) {
    auto r = propose(kTdm, c.typed);
    EXPECT_EQ(r.proposed_filename, c.want) << c.what;
    EXPECT_EQ(r.parsed_name, "Zombie Run") << "the parsed parts describe the file name: " << c.what;
  }
}

TEST_F(Proposal, TakenNames) {
  // In the archive, in another case: the next level of the name.
  test::write_file(ugc / "_Archive/tdm - zombie run - KESTREL.pugc", "x");
  EXPECT_EQ(name(kTdm), "TDM - Zombie Run v1.2 - Kestrel.pugc");
  fs::remove(ugc / "_Archive/tdm - zombie run - KESTREL.pugc");

  // Standby and trash files count only as stored versions.
  test::write_file(ugc / "_Standby/TDM - Zombie Run - Kestrel.pugc", "x");
  test::write_file(ugc / "_Trash/TDM - Zombie Run - Kestrel.pugc", "x");
  EXPECT_EQ(name(kTdm), "TDM - Zombie Run - Kestrel.pugc");
  const int64_t other = map("Other.pugc");
  // No file of this name lies in the archive; the stored version alone takes the name, again in
  // another case.
  sql("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, stored_filename) VALUES (" +
      std::to_string(other) + ", 'h', '1', 'manual', 'TDM - ZOMBIE RUN - Kestrel.pugc')");
  EXPECT_EQ(name(kTdm), "TDM - Zombie Run v1.2 - Kestrel.pugc");
}

// A download is no map of the library yet: a taken name that is its own file
// name gives it no claim, in the archive or in the game's folder.
TEST_F(Proposal, ADownloadsOwnNameIsTakenToo) {
  // The name has no version to add, so the number follows directly. It is 1 because the library is
  // empty.
  test::write_file(ugc / "_Archive/TDM - Old Arena.pugc", "x");
  EXPECT_EQ(name("TDM - Old Arena.pugc"), "TDM - Old Arena #1.pugc");
  test::write_file(ugc / "Kestrel Run - Bob.pugc", "x");
  EXPECT_EQ(name("Kestrel Run - Bob.pugc"), "Kestrel Run - Bob #1.pugc");
}

TEST_F(Proposal, AMapHoldingTheNameKeepsIt) {
  // The row's file name is the plain proposal, so the download has to move on to the form with its
  // version.
  map("TDM - Zombie Run - Kestrel.pugc", "Zombie Run", "Kestrel");
  EXPECT_EQ(name(kTdm), "TDM - Zombie Run v1.2 - Kestrel.pugc");
}

TEST_F(Proposal, NumberedWithTheProvisionalId) {
  // The category is found from the word "zombie" in the name, so the plain proposal is "ZOMBIE -
  // zombie run.pugc", which this file takes.
  test::write_file(ugc / "_Archive/zombie - zombie run.pugc", "x");
  EXPECT_EQ(name("zombie run.pugc"), "ZOMBIE - zombie run #1.pugc") << "an empty library: id 1";
  map("A.pugc");
  map("B.pugc");
  // Two maps now hold the ids 1 and 2, so the next one would be 3.
  EXPECT_EQ(name("zombie run.pugc"), "ZOMBIE - zombie run #3.pugc");
}

TEST_F(Proposal, CleanedAndFollowingTheOptions) {
  // A colon and a question mark become underscores, while the zero-width space goes without a
  // trace. The word that gave the category stays in the name.
  EXPECT_EQ(name("Race: Go? Fast\u200b.pugc"), "RACE - Race_ Go_ Fast.pugc");
  // The options are read anew for each proposal, so the change shows without opening the catalog
  // again.
  sql("INSERT INTO settings (key, value) VALUES ('pubg_name.version', '1'), ('pubg_name.category', '0')");
  EXPECT_EQ(name(kTdm), "Zombie Run v1.2 - Kestrel.pugc");
  sql("UPDATE settings SET value = 'yes' WHERE key = 'pubg_name.category'");  // not "0" or "1": the default
  EXPECT_EQ(name(kTdm), "TDM - Zombie Run v1.2 - Kestrel.pugc");
}

}  // namespace
}  // namespace vantrel::inbox

namespace vantrel::inbox {
namespace {

TEST(InboxCommands, ListingAndProposalThroughTheBridge) {
  test::BridgeFixture b;
  const auto inbox = b.temp() / "inbox";
  std::filesystem::create_directories(inbox);
  ::setenv(kInboxFolderVar, inbox.c_str(), 1);
  ::setenv("QUORVIK_UGC_FOLDER", (b.temp() / "UGC").c_str(), 1);
  test::write_file(inbox / "Map v2.pugc", "x");
  auto listed = nlohmann::json::parse(b.call("list_inbox_files").body);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["suggestedLabel"], "2");

  // The typed name replaces "Map", while the category and the creator still come from the file
  // name.
  auto proposal = b.call("parse_inbox_filename", {{"filename", "TDM - Map - Bob.pugc"}, {"fields", {{"name", "Other"}}}});
  ASSERT_TRUE(proposal.ok) << proposal.body;
  EXPECT_EQ(nlohmann::json::parse(proposal.body)["proposedFilename"], "TDM - Other - Bob.pugc");
  // A number where a text belongs refuses the call instead of being converted or ignored.
  auto wrong = b.call("parse_inbox_filename", {{"filename", "x.pugc"}, {"fields", {{"name", 5}}}});
  EXPECT_FALSE(wrong.ok);
  ::unsetenv(kInboxFolderVar);
  ::unsetenv("QUORVIK_UGC_FOLDER");
}

}  // namespace
}  // namespace vantrel::inbox
