// The placement engine on temporary UGC folders: numbering, parking in
// _Standby, chains and cycles of renames, taken targets and failed moves.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/language.hpp"
#include "db/map_record.hpp"
#include "db/playlists.hpp"
#include "library/placement.hpp"
#include "platform/fault_injection.hpp"
#include "support/library_fixture.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::LibraryFixture;
using namespace platform::testing;

class Placement : public ::testing::Test {
 protected:
  void SetUp() override { set_lang(Lang::En); }
  LibraryFixture f;

  int64_t installed(const std::string& name) {
    f.put(name);
    return f.add_map(name);
  }
  void favourite(std::vector<int64_t> ids) {
    auto g = f.db().lock();
    for (auto id : ids) ASSERT_TRUE(db::set_map_favorite(g->conn(), id, true).ok());
  }
  void activate(std::optional<int64_t> id) {
    auto g = f.db().lock();
    ASSERT_TRUE(db::activate_playlist(g->conn(), id).ok());
  }
  placement::AlignOutcome align_ok() {
    auto r = placement::align(f.db(), f.ugc());
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().display());
    return r.ok() ? *r : placement::AlignOutcome{};
  }
};

TEST_F(Placement, AllMapsNumbersFavouritesInTheirOrder) {
  int64_t a = installed("Alpha.pugc");
  int64_t b = installed("Bravo.pugc");
  int64_t c = installed("Charlie.pugc");
  favourite({c, a});
  auto out = align_ok();
  EXPECT_EQ(out.moved, 2u);
  EXPECT_TRUE(out.skipped.empty());
  EXPECT_EQ(f.names_in(f.ugc()), (std::vector<std::string>{"01 Charlie.pugc", "02 Alpha.pugc", "Bravo.pugc"}));
  EXPECT_EQ(f.filename_of(c), "01 Charlie.pugc");
  EXPECT_EQ(f.text_of("SELECT pubg_prefix FROM maps WHERE id = " + std::to_string(a)), "02 ");
  EXPECT_EQ(f.filename_of(b), "Bravo.pugc");
  EXPECT_TRUE(placement::is_aligned(f.db(), f.ugc()));

  // Un-favouriting drops the number; the name stays.
  {
    auto g = f.db().lock();
    ASSERT_TRUE(db::set_map_favorite(g->conn(), c, false).ok());
  }
  align_ok();
  EXPECT_EQ(f.names_in(f.ugc()), (std::vector<std::string>{"01 Alpha.pugc", "Bravo.pugc", "Charlie.pugc"}));
}

TEST_F(Placement, PlaylistParksTheOthersInStandby) {
  int64_t a = installed("Alpha.pugc");
  int64_t b = installed("Bravo.pugc");
  int64_t list = f.add_playlist("Mine", {b});
  activate(list);
  auto out = align_ok();
  EXPECT_EQ(out.moved, 2u);
  EXPECT_EQ(f.names_in(f.ugc()), (std::vector<std::string>{"01 Bravo.pugc"}));
  EXPECT_EQ(f.names_in(f.standby()), (std::vector<std::string>{"Alpha.pugc"}));
  EXPECT_EQ(f.int_of("SELECT standby FROM maps WHERE id = " + std::to_string(a)), 1);

  // Back to all maps: the parked map returns, the number goes.
  activate(std::nullopt);
  align_ok();
  EXPECT_EQ(f.names_in(f.ugc()), (std::vector<std::string>{"Alpha.pugc", "Bravo.pugc"}));
  EXPECT_TRUE(f.names_in(f.standby()).empty());
}

// Map files that are links stay in the library through a park and an unpark:
// a relative link would point at nothing from inside _Standby.
TEST_F(Placement, LinkedMapFilesKeepTheirFileWhenParked) {
  test::write_file(f.root() / "real" / "Real.pugc", "REAL");
  test::write_file(f.root() / "real" / "Abs.pugc", "ABS");
  fs::create_symlink("../real/Real.pugc", f.ugc() / "Rel.pugc");
  fs::create_symlink(f.root() / "real" / "Abs.pugc", f.ugc() / "Abs.pugc");
  int64_t rel = f.add_map("Rel.pugc");
  int64_t abs = f.add_map("Abs.pugc");
  int64_t other = installed("Other.pugc");
  activate(f.add_playlist("Mine", {other}));
  align_ok();
  EXPECT_EQ(test::read_file(f.standby() / "Rel.pugc"), "REAL");
  EXPECT_EQ(test::read_file(f.standby() / "Abs.pugc"), "ABS");

  activate(std::nullopt);
  align_ok();
  EXPECT_EQ(test::read_file(f.ugc() / f.filename_of(rel)), "REAL");
  EXPECT_EQ(test::read_file(f.ugc() / f.filename_of(abs)), "ABS");
  EXPECT_TRUE(fs::is_symlink(f.ugc() / f.filename_of(rel)));
  EXPECT_EQ(test::read_file(f.root() / "real" / "Real.pugc"), "REAL");
}

TEST_F(Placement, NameClashInStandbyTakesTheSecondNameThenSkips) {
  int64_t a = installed("Alpha.pugc");
  int64_t b = installed("Bravo.pugc");
  f.put("_Standby/ALPHA.PUGC", "foreign");  // belongs to no map
  int64_t list = f.add_playlist("Mine", {b});
  activate(list);
  align_ok();
  std::string second = "Alpha #" + std::to_string(a) + ".pugc";
  EXPECT_EQ(f.filename_of(a), second);
  EXPECT_EQ(f.names_in(f.standby()), (std::vector<std::string>{"ALPHA.PUGC", second}));

  // Both names taken: the map stays in the game folder and is reported.
  LibraryFixture g;
  g.put("Alpha.pugc");
  int64_t ga = g.add_map("Alpha.pugc");
  g.put("Bravo.pugc");
  int64_t gb = g.add_map("Bravo.pugc");
  g.put("_Standby/alpha.pugc", "foreign");
  g.put("_Standby/ALPHA #" + std::to_string(ga) + ".PUGC", "foreign too");
  int64_t glist = g.add_playlist("Mine", {gb});
  {
    auto l = g.db().lock();
    ASSERT_TRUE(db::activate_playlist(l->conn(), glist).ok());
  }
  auto out = placement::align(g.db(), g.ugc());
  ASSERT_TRUE(out.ok());
  ASSERT_EQ(out->skipped.size(), 1u);
  EXPECT_EQ(out->skipped[0].id, ga);
  EXPECT_EQ(out->skipped[0].reason, "No free name in _Standby");
  EXPECT_TRUE(fs::exists(g.ugc() / "Alpha.pugc"));
  EXPECT_FALSE(placement::is_aligned(g.db(), g.ugc()));

  // A name that carries the map's mark already is not marked again (it
  // would grow by one mark on every move): its base is the only name.
  LibraryFixture h;
  h.put("Bravo.pugc");
  int64_t hb = h.add_map("Bravo.pugc");
  int64_t hc = h.add_map("placeholder.pugc");
  const std::string marked = "Charlie #" + std::to_string(hc) + ".pugc";
  h.exec("UPDATE maps SET filename = '" + marked + "' WHERE id = " + std::to_string(hc));
  h.put(marked);
  h.put("_Standby/" + marked, "foreign");
  int64_t hlist = h.add_playlist("Mine", {hb});
  {
    auto l = h.db().lock();
    ASSERT_TRUE(db::activate_playlist(l->conn(), hlist).ok());
  }
  auto hout = placement::align(h.db(), h.ugc());
  ASSERT_TRUE(hout.ok());
  ASSERT_EQ(hout->skipped.size(), 1u);
  EXPECT_EQ(hout->skipped[0].id, hc);
  EXPECT_EQ(h.filename_of(hc), marked);
  EXPECT_EQ(h.names_in(h.standby()), (std::vector<std::string>{marked}));
}

TEST_F(Placement, NinetyNineNumbersHaveTwoDigitsAHundredThree) {
  for (int n : {99, 100}) {
    LibraryFixture g;
    std::vector<int64_t> ids;
    for (int i = 0; i < n; ++i) {
      std::string name = "Map " + std::to_string(i) + ".pugc";
      g.put(name);
      ids.push_back(g.add_map(name));
    }
    {
      auto l = g.db().lock();
      for (auto id : ids) ASSERT_TRUE(db::set_map_favorite(l->conn(), id, true).ok());
    }
    auto p = placement::plan(g.db(), g.ugc());
    ASSERT_TRUE(p.ok());
    auto preview = placement::preview(*p);
    ASSERT_EQ(preview.numbered.size(), static_cast<size_t>(n));
    EXPECT_EQ(preview.numbered.front(), n == 99 ? "01 Map 0.pugc" : "001 Map 0.pugc");
    EXPECT_EQ(preview.numbered.back(), n == 99 ? "99 Map 98.pugc" : "100 Map 99.pugc");
  }
}

// A file whose name begins with a number of the game's form gets its number
// replaced, not a second one in front; its proposed name agrees, so nothing
// asks for a rename afterwards. A map without a number keeps its own.
TEST_F(Placement, ANumberInTheNameIsReplacedNotDoubled) {
  int64_t hacienda = installed("17 Hacienda Infection [Winter].pugc");
  int64_t days = installed("100 Days.pugc");
  int64_t bravo = installed("05 Bravo.pugc");
  // Without a display name the file's own name is the name; with one, the
  // name it builds.
  f.exec("UPDATE maps SET display_name = NULL WHERE id <> " + std::to_string(days));
  f.exec("UPDATE maps SET display_name = '100 Days' WHERE id = " + std::to_string(days));
  favourite({hacienda, days});
  auto p = placement::plan(f.db(), f.ugc());
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(placement::preview(*p).numbered,
            (std::vector<std::string>{"01 Hacienda Infection [Winter].pugc", "02 Days.pugc"}));
  align_ok();
  EXPECT_EQ(f.names_in(f.ugc()),
            (std::vector<std::string>{"01 Hacienda Infection [Winter].pugc", "02 Days.pugc", "05 Bravo.pugc"}));
  auto maps = db::list_maps(f.db());
  ASSERT_TRUE(maps.ok());
  for (const auto& m : *maps) EXPECT_EQ(m.proposed_filename, m.filename) << m.id;
  EXPECT_EQ(f.filename_of(bravo), "05 Bravo.pugc");
}

TEST_F(Placement, ChainCompletesOverPassesCycleIsReportedTaken) {
  // Chain: the member's target is the present name of a numbered map that
  // leaves the game (and, its base being taken, gets the second name).
  int64_t first = installed("Q.pugc");
  f.put("01 Q.pugc");
  int64_t blocker = f.add_map("01 Q.pugc", "installed", false, "01 ");
  int64_t list = f.add_playlist("Chain", {first});
  activate(list);
  auto out = align_ok();
  EXPECT_TRUE(out.skipped.empty());
  EXPECT_EQ(out.moved, 2u);
  EXPECT_EQ(f.filename_of(first), "01 Q.pugc");
  EXPECT_EQ(f.filename_of(blocker), "Q #" + std::to_string(blocker) + ".pugc");
  EXPECT_EQ(f.names_in(f.standby()), (std::vector<std::string>{"Q #" + std::to_string(blocker) + ".pugc"}));

  // The same chain within one pass: the map that frees the name comes first.
  LibraryFixture h;
  h.put("01 R.pugc");
  int64_t leaves = h.add_map("01 R.pugc", "installed", false, "01 ");
  h.put("R.pugc");
  int64_t joins = h.add_map("R.pugc");
  int64_t joined = h.add_playlist("Chain", {joins});
  {
    auto l = h.db().lock();
    ASSERT_TRUE(db::activate_playlist(l->conn(), joined).ok());
  }
  auto one = placement::align(h.db(), h.ugc());
  ASSERT_TRUE(one.ok());
  EXPECT_TRUE(one->skipped.empty());
  EXPECT_EQ(one->moved, 2u);
  EXPECT_EQ(h.filename_of(joins), "01 R.pugc");
  EXPECT_EQ(h.filename_of(leaves), "R #" + std::to_string(leaves) + ".pugc");
  EXPECT_TRUE(placement::is_aligned(h.db(), h.ugc()));

  // Cycle: two numbered maps whose targets are each other's names.
  LibraryFixture g;
  g.put("02 Z.pugc", "one");
  g.put("01 Z.pugc", "two");
  int64_t m1 = g.add_map("02 Z.pugc", "installed", false, "02 ");
  int64_t m2 = g.add_map("01 Z.pugc", "installed", false, "01 ");
  int64_t cyc = g.add_playlist("Cycle", {m1, m2});
  {
    auto l = g.db().lock();
    ASSERT_TRUE(db::activate_playlist(l->conn(), cyc).ok());
  }
  auto r = placement::align(g.db(), g.ugc());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->moved, 0u);
  ASSERT_EQ(r->skipped.size(), 2u);
  EXPECT_EQ(r->skipped[0].reason, "“01 Z.pugc” is taken");
  EXPECT_EQ(test::read_file(g.ugc() / "02 Z.pugc"), "one");
  EXPECT_EQ(test::read_file(g.ugc() / "01 Z.pugc"), "two");
}

TEST_F(Placement, TakenTargetsAreNeverOverwritten) {
  int64_t a = installed("Alpha.pugc");
  f.put("01 Alpha.pugc", "not a map of ours");
  favourite({a});
  auto out = align_ok();
  ASSERT_EQ(out.skipped.size(), 1u);
  EXPECT_EQ(out.skipped[0].reason, "“01 Alpha.pugc” is taken");
  EXPECT_EQ(test::read_file(f.ugc() / "01 Alpha.pugc"), "not a map of ours");
  EXPECT_TRUE(fs::exists(f.ugc() / "Alpha.pugc"));

  // A stored version file of any map holds its name as well.
  LibraryFixture g;
  g.put("Bravo.pugc");
  int64_t b = g.add_map("Bravo.pugc");
  g.exec("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, stored_filename) VALUES (" +
         std::to_string(b) + ", 'h', 'x', 'added', '01 BRAVO.pugc')");
  {
    auto l = g.db().lock();
    ASSERT_TRUE(db::set_map_favorite(l->conn(), b, true).ok());
  }
  auto r = placement::align(g.db(), g.ugc());
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->skipped.size(), 1u);
  EXPECT_EQ(g.filename_of(b), "Bravo.pugc");
}

TEST_F(Placement, TargetAppearingBetweenTestAndMoveIsReportedTaken) {
  int64_t a = installed("Alpha.pugc");
  installed("Bravo.pugc");
  favourite({a});
  FailureScope scope;
  fail_next(Op::Rename, EEXIST);  // the move finds its target occupied
  auto out = align_ok();
  ASSERT_EQ(out.skipped.size(), 1u);
  EXPECT_EQ(out.skipped[0].id, a);
  EXPECT_EQ(out.skipped[0].reason, "“01 Alpha.pugc” is taken");
  EXPECT_EQ(out.moved, 0u);
  EXPECT_TRUE(fs::exists(f.ugc() / "Alpha.pugc"));
  EXPECT_EQ(f.filename_of(a), "Alpha.pugc");
  EXPECT_EQ(f.names_in(f.ugc()), (std::vector<std::string>{"Alpha.pugc", "Bravo.pugc"}));
}

// Not an injected error: a real file, put at the target after the plan found
// the name free and just before the move.
TEST_F(Placement, FileAppearingAtTheTargetBeforeTheMoveIsNeverReplaced) {
  int64_t a = installed("Alpha.pugc");
  installed("Bravo.pugc");
  favourite({a});
  FailureScope scope;
  before_next(Op::Rename, [&] { test::write_file(f.ugc() / "01 Alpha.pugc", "someone else's"); });
  auto out = align_ok();
  ASSERT_EQ(out.skipped.size(), 1u);
  EXPECT_EQ(out.skipped[0].reason, "“01 Alpha.pugc” is taken");
  EXPECT_EQ(test::read_file(f.ugc() / "01 Alpha.pugc"), "someone else's");
  EXPECT_EQ(test::read_file(f.ugc() / "Alpha.pugc"), "PUGC:Alpha.pugc");
  EXPECT_EQ(f.filename_of(a), "Alpha.pugc");
}

TEST_F(Placement, FailedMoveAndFailedRowWriteLeaveTheFileWhereItWas) {
  int64_t a = installed("Alpha.pugc");
  int64_t b = installed("Bravo.pugc");
  favourite({a, b});
  {
    FailureScope scope;
    fail_next(Op::Rename, EACCES);
    auto out = align_ok();
    ASSERT_EQ(out.skipped.size(), 1u);
    EXPECT_EQ(out.skipped[0].id, a);
    EXPECT_EQ(out.moved, 1u);
    EXPECT_TRUE(fs::exists(f.ugc() / "Alpha.pugc"));
  }
  // The catalog refuses the placement write: the file goes back.
  f.exec("CREATE TRIGGER refuse BEFORE UPDATE OF standby ON maps WHEN NEW.id = " + std::to_string(a) +
         " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  auto out = align_ok();
  ASSERT_EQ(out.skipped.size(), 1u);
  EXPECT_EQ(out.moved, 0u);
  EXPECT_TRUE(fs::exists(f.ugc() / "Alpha.pugc"));
  EXPECT_FALSE(fs::exists(f.ugc() / "01 Alpha.pugc"));
  EXPECT_EQ(f.filename_of(a), "Alpha.pugc");
}

TEST_F(Placement, EmptyGameGuardAndResync) {
  int64_t a = installed("Alpha.pugc");
  int64_t empty = f.add_playlist("Empty", {});
  (void)a;
  activate(empty);
  auto r = placement::align(f.db(), f.ugc());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("the chosen playlist has no installed map"), std::string::npos);
  auto s = placement::resync(f.db(), f.ugc());
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->moved, 0u);
  EXPECT_EQ(f.names_in(f.ugc()), (std::vector<std::string>{"Alpha.pugc"}));

  // A library without maps, or without its folder, is aligned.
  LibraryFixture g;
  EXPECT_TRUE(placement::is_aligned(g.db(), g.ugc() / "missing"));
}

// The selection's plan is carried out only when the catalog then holds that
// selection; a store that wrote another one gets a plan of its own.
TEST_F(Placement, StoreAndAlignCarriesOutThePlanOfTheStoredSelection) {
  int64_t a = installed("Alpha.pugc");
  int64_t b = installed("Bravo.pugc");
  int64_t first = f.add_playlist("First", {a});
  int64_t second = f.add_playlist("Second", {b});
  db::PubgSelection planned;
  planned.kind = db::PubgSelection::Kind::Playlist;
  planned.playlist_id = first;
  auto as_planned = placement::store_and_align(f.db(), f.ugc(), planned,
                                               [&](db::Conn& c) { return db::activate_playlist(c, first); });
  ASSERT_TRUE(as_planned.ok()) << as_planned.error().display();
  EXPECT_EQ(f.names_in(f.ugc()), (std::vector<std::string>{"01 Alpha.pugc"}));

  auto other = placement::store_and_align(f.db(), f.ugc(), planned,
                                          [&](db::Conn& c) { return db::activate_playlist(c, second); });
  ASSERT_TRUE(other.ok()) << other.error().display();
  EXPECT_EQ(f.names_in(f.ugc()), (std::vector<std::string>{"01 Bravo.pugc"}));
  EXPECT_EQ(f.names_in(f.standby()), (std::vector<std::string>{"Alpha.pugc"}));
  EXPECT_TRUE(placement::is_aligned(f.db(), f.ugc()));

  // A refused store leaves folder and selection as they were.
  auto refused = placement::store_and_align(f.db(), f.ugc(), planned,
                                            [](db::Conn&) -> Status { return Error::user("nein", "no"); });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(f.names_in(f.ugc()), (std::vector<std::string>{"01 Bravo.pugc"}));
}

TEST_F(Placement, WithResyncKeepsAnAlignedFolderAlignedOnly) {
  int64_t a = installed("Alpha.pugc");
  int64_t b = installed("Bravo.pugc");
  ASSERT_TRUE(placement::is_aligned(f.db(), f.ugc()));
  Status s = placement::with_resync(f.db(), f.ugc(), [&] {
    return f.db().with([&](db::Conn& c) { return db::set_map_favorite(c, b, true); });
  });
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(f.filename_of(b), "01 Bravo.pugc");

  // A failed change moves nothing.
  Status failed = placement::with_resync(f.db(), f.ugc(), [&]() -> Status { return Error::user("no", "no"); });
  EXPECT_FALSE(failed.ok());

  // Out of line (a map put into _Standby by hand): the change is made,
  // nothing moves.
  fs::create_directories(f.standby());
  fs::rename(f.ugc() / "Alpha.pugc", f.standby() / "Alpha.pugc");
  f.exec("UPDATE maps SET standby = 1 WHERE id = " + std::to_string(a));
  Status out_of_line = placement::with_resync(f.db(), f.ugc(), [&] {
    return f.db().with([&](db::Conn& c) { return db::set_map_favorite(c, a, true); });
  });
  ASSERT_TRUE(out_of_line.ok());
  EXPECT_EQ(f.filename_of(a), "Alpha.pugc");
  EXPECT_TRUE(fs::exists(f.standby() / "Alpha.pugc"));
}

// What the preview lists, missing files and archived members of the active
// playlist, comes in library order: maps without a display name first, then
// by display name, then by file name (both without regard to case), then id.
TEST_F(Placement, ThePreviewListsMissingAndArchivedMapsInLibraryOrder) {
  const struct {
    const char* file;
    const char* display;  // null: none
  } maps[] = {{"zulu.pugc", "alpha"}, {"Yankee.pugc", nullptr}, {"x-ray.pugc", "Bravo"},
              {"able.pugc", nullptr}, {"c.pugc", "ALPHA"}};
  std::vector<int64_t> members;
  for (const char* status : {"installed", "archived"}) {
    for (const auto& m : maps) {
      const std::string file = std::string(status) == "archived" ? std::string("arch-") + m.file : m.file;
      int64_t id = f.add_map(file, status);  // no file: an installed one is missing
      f.exec("UPDATE maps SET display_name = " + (m.display ? "'" + std::string(m.display) + "'" : "NULL") +
             " WHERE id = " + std::to_string(id));
      members.push_back(id);
    }
  }
  activate(f.add_playlist("All", members));
  auto p = placement::plan(f.db(), f.ugc());
  ASSERT_TRUE(p.ok()) << p.error().display();
  const auto preview = placement::preview(*p);
  EXPECT_EQ(preview.missing,
            (std::vector<std::string>{"able.pugc", "Yankee.pugc", "c.pugc", "zulu.pugc", "x-ray.pugc"}));
  EXPECT_EQ(preview.archived_members, (std::vector<std::string>{"arch-able.pugc", "arch-Yankee.pugc", "arch-c.pugc",
                                                                "arch-zulu.pugc", "arch-x-ray.pugc"}));
}

TEST_F(Placement, CatalogNamesThatAreNoPlainFileNamesNameNoFile) {
  // Files where such names would point, outside the UGC folder.
  test::write_file(f.root() / "Outside.pugc", "outside");
  int64_t up = f.add_map("../Outside.pugc");
  int64_t absolute = f.add_map((f.root() / "Outside.pugc").string());
  int64_t plain = installed("Plain.pugc");
  favourite({up, absolute, plain});
  auto p = placement::plan(f.db(), f.ugc());
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->missing.size(), 2u);
  ASSERT_EQ(p->entries.size(), 1u);
  EXPECT_EQ(p->entries[0].map_id, plain);
  auto out = align_ok();
  EXPECT_EQ(out.moved, 1u);
  EXPECT_EQ(test::read_file(f.root() / "Outside.pugc"), "outside");
  EXPECT_EQ(f.names_in(f.ugc()), (std::vector<std::string>{"01 Plain.pugc"}));
}

TEST_F(Placement, CategoriesAreTheLibraryQuerysCategories) {
  // The plan reads the maps' categories on its own: by file name, by the
  // stored hint, by keywords, the manual choice, a variant taking its base's.
  int64_t by_name = installed("TDM - Alpha.pugc");
  int64_t by_hint = installed("Bravo.pugc");
  f.exec("UPDATE maps SET category_hint = 'Zombie' WHERE id = " + std::to_string(by_hint));
  installed("Charlie Zombie Survival.pugc");
  int64_t manual = installed("TDM - Delta.pugc");
  f.exec("UPDATE maps SET category_source = 'manual', game_mode = 'Own' WHERE id = " + std::to_string(manual));
  int64_t manual_none = installed("TDM - Echo.pugc");
  f.exec("UPDATE maps SET category_source = 'manual', game_mode = NULL WHERE id = " + std::to_string(manual_none));
  int64_t variant = installed("Foxtrot.pugc");
  f.exec("UPDATE maps SET variant_of = " + std::to_string(by_name) + " WHERE id = " + std::to_string(variant));
  int64_t manual_variant = installed("Golf.pugc");
  f.exec("UPDATE maps SET variant_of = " + std::to_string(by_name) +
         ", category_source = 'manual', game_mode = 'Mine' WHERE id = " + std::to_string(manual_variant));
  installed("Hotel.pugc");

  db::PubgSelection sel;
  sel.kind = db::PubgSelection::Kind::Categories;
  sel.categories = {"TDM"};
  auto p = placement::plan(f.db(), f.ugc(), sel);
  ASSERT_TRUE(p.ok());
  auto records = db::list_maps(f.db());
  ASSERT_TRUE(records.ok());
  ASSERT_EQ(records->size(), p->maps.size());
  for (const auto& r : *records) {
    SCOPED_TRACE(r.filename);
    EXPECT_EQ(p->maps.at(r.id).game_mode, r.game_mode);
  }
  EXPECT_EQ(p->maps.at(manual).game_mode, "Own");
  EXPECT_EQ(p->maps.at(variant).game_mode, p->maps.at(by_name).game_mode);
}

}  // namespace
}  // namespace vantrel
