// Group rows of the cleanup analysis: versions, duplicates, fixes and
// variants, and the distinct pairs that hold versions and duplicates back.
#include "cleanup/analysis_fixture.hpp"
#include "cleanup/distinct_pairs.hpp"

namespace vantrel::test {
namespace {

using cleanup::GroupKind;
using O = std::optional<std::string>;

class Groups : public AnalysisTest {
 protected:
  int64_t map(const std::string& file, O hash, const std::string& status = "installed") {
    MapRow m{file};
    m.hash = std::move(hash);
    m.status = status;
    return add(m);
  }
  // The map's current version row.
  void current(int64_t id, const std::string& label, int64_t mtime) {
    sql("INSERT INTO map_versions (map_id, file_hash, file_mtime, version_label, label_source, is_current) "
        "VALUES (?1, 'h' || ?1, ?2, ?3, 'filename', 1)",
        id, mtime, label);
  }
  // (kind, keep, other) of every row, in order.
  std::vector<std::tuple<GroupKind, int64_t, int64_t>> rows() {
    std::vector<std::tuple<GroupKind, int64_t, int64_t>> out;
    for (const auto& g : analyse().groups) out.emplace_back(g.kind, g.keep_id, g.other_id);
    return out;
  }
  using Rows = std::vector<std::tuple<GroupKind, int64_t, int64_t>>;
};

TEST_F(Groups, OneFileTwiceIsADuplicateAndNoVersion) {
  const int64_t a = map("Harbor Run - Bob.pugc", "h1");
  const int64_t b = map("Harbor Run - Bob (2).pugc", "h1");  // the same identity key
  EXPECT_EQ(rows(), (Rows{{GroupKind::Duplicate, a, b}}));
}

TEST_F(Groups, FileNamesWithoutANameJoinNoGroup) {
  map("!!!.pugc", "e1");
  map("???.pugc", "e2");
  EXPECT_EQ(rows(), Rows{});
}

TEST_F(Groups, StatusDecidesWhoTakesPart) {
  const int64_t a = map("Reef v1 - Bob.pugc", "r1");
  map("Reef v2 - Bob.pugc", "r2", "archived");  // never a version
  const int64_t c = map("Reef Copy.pugc", "r1", "archived");
  map("Reef Wish.pugc", "r1", "wishlist");
  map("Reef Bin.pugc", "r1", "trashed");
  EXPECT_EQ(rows(), (Rows{{GroupKind::Duplicate, a, c}}));
}

TEST_F(Groups, VersionNumbersThenFileTimes) {
  MapRow ten{"Dune v1.10 - Bob.pugc"}, nine{"Dune v1.9 - Bob.pugc"};
  ten.version = "1.10";
  nine.version = "1.9";
  const int64_t t = add(ten), n = add(nine);
  current(t, "1.10", 1000);
  current(n, "1.9", 9000);  // newer file, lower number
  // "v1.10" is no number: the newer file stays.
  MapRow vten{"Mesa v1.10 - Bob.pugc"}, vnine{"Mesa v1.9 - Bob.pugc"};
  vten.version = "v1.10";
  vnine.version = "v1.9";
  const int64_t vt = add(vten), vn = add(vnine);
  current(vt, "v1.10", 1000);
  current(vn, "v1.9", 9000);
  const auto groups = analyse().groups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(std::tie(groups[0].keep_id, groups[0].other_id), std::tie(t, n));
  EXPECT_EQ(groups[0].keep_label, O("1.10"));
  EXPECT_EQ(groups[0].other_label, O("1.9"));
  EXPECT_EQ(groups[0].keep_filename, "Dune v1.10 - Bob.pugc");
  EXPECT_EQ(groups[0].keep_name, "Dune v1.10 - Bob.pugc");  // no display name: the file name
  EXPECT_EQ(std::tie(groups[1].keep_id, groups[1].other_id), std::tie(vn, vt));
}

TEST_F(Groups, APlusSignIsPartOfAVersionNumber) {
  MapRow plus{"Oasis v3 - Bob.pugc"}, two{"Oasis v2 - Bob.pugc"};
  plus.version = "+3";
  two.version = "2";
  const int64_t p = add(plus), t = add(two);
  EXPECT_EQ(rows(), (Rows{{GroupKind::Version, p, t}}));
}

TEST_F(Groups, AGroupOfThreeKeepsOne) {
  MapRow a{"Pit v1 - Bob.pugc"}, b{"Pit v3 - Bob.pugc"}, c{"Pit v2 - Bob.pugc"};
  a.version = "1";
  b.version = "3";
  c.version = "2";
  a.display = b.display = c.display = "01 Pit";
  a.hash = "p1";
  b.hash = "p3";
  c.hash = "p2";
  const int64_t ia = add(a), ib = add(b), ic = add(c);
  const auto groups = analyse().groups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(std::tie(groups[0].keep_id, groups[0].other_id), std::tie(ib, ic));
  EXPECT_EQ(std::tie(groups[1].keep_id, groups[1].other_id), std::tie(ib, ia));
  EXPECT_EQ(groups[0].keep_label, O("3"));  // no version row: the stored version
  EXPECT_EQ(groups[0].keep_name, "Pit");
}

TEST_F(Groups, VariantsStayOutOfVersionsAndTheirBaseOutOfDuplicates) {
  const int64_t base = map("Mill v1 - Bob.pugc", "m1");
  add({.file = "Mill v2 - Bob.pugc", .variant_label = "Night", .hash = "m2"});
  add({.file = "Mill v3 - Bob.pugc", .variant_of = base, .hash = "m1"});  // the base's own file
  // Suggested as fixes of a map the library does not have: no row either.
  map("Cove v1 [Fix] - Bob.pugc", "c1");
  map("Cove v2 [Fix] - Bob.pugc", "c2");
  EXPECT_EQ(rows(), Rows{});
}

TEST_F(Groups, FixesAndVariantsComeLastAndIgnoreDistinctPairs) {
  const int64_t base = map("Sky Arena.pugc", "s1");
  const int64_t fix = map("Sky Arena Fixed.pugc", "s2");
  const int64_t old = map("Lava Pit.pugc", "l1", "archived");
  const int64_t old_fix = map("Lava Pit Fixed.pugc", "l2");
  const int64_t night = map("Frost Bay [Night].pugc", "f2");
  const int64_t bay = map("Frost Bay.pugc", "f1");
  const int64_t v1 = map("Dust v1 - Kuro.pugc", "d1");
  const int64_t v2 = map("Dust v2 - Kuro.pugc", "d2");
  const int64_t dup = map("Dust Copy.pugc", "d1");
  ok(cleanup::add_distinct_pair(*db, fix, base));
  // Fixes and variants in library order of the suggesting maps.
  EXPECT_EQ(rows(), (Rows{{GroupKind::Version, v2, v1},
                          {GroupKind::Duplicate, v1, dup},
                          {GroupKind::Variant, bay, night},
                          {GroupKind::Fix, old, old_fix},
                          {GroupKind::Fix, base, fix}}));
  const auto groups = analyse().groups;
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(groups[2].variant_label, O("Night"));
  EXPECT_FALSE(groups[2].archive_original);
  EXPECT_FALSE(groups[3].archive_original) << "the base is archived already";
  EXPECT_TRUE(groups[4].archive_original);
  for (const auto& g : groups) {
    if (g.kind != GroupKind::Version) {
      EXPECT_FALSE(g.keep_label || g.other_label);
    }
    if (g.kind == GroupKind::Version || g.kind == GroupKind::Duplicate) {
      EXPECT_FALSE(g.variant_label || g.archive_original);
    }
  }
}

TEST_F(Groups, DistinctPairsHoldVersionsAndDuplicatesBack) {
  const int64_t v1 = map("Dust v1 - Kuro.pugc", "d1");
  const int64_t v2 = map("Dust v2 - Kuro.pugc", "d2");
  const int64_t v3 = map("Dust v3 - Kuro.pugc", "d3");
  const int64_t dup = map("Dust Copy.pugc", "d1");
  ok(cleanup::add_distinct_pair(*db, v3, v2));
  ok(cleanup::add_distinct_pair(*db, dup, v1));
  // The other maps of the group are still offered.
  EXPECT_EQ(rows(), (Rows{{GroupKind::Version, v3, v1}}));
}

TEST_F(Groups, ADamagedDistinctListFailsTheAnalysis) {
  map("Dust v1 - Kuro.pugc", "d1");
  sql("INSERT INTO settings (key, value) VALUES ('cleanup.distinct', '[[1,2,3]]')");
  auto r = cleanup::cleanup_analysis(*db);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), ErrorKind::Json);
}

TEST_F(Groups, TheDuplicateToKeep) {
  // An installed map before a richer archived one.
  const int64_t bare = map("Bare.pugc", "x1");
  const int64_t rich = map("Rich.pugc", "x1", "archived");
  sql("UPDATE maps SET creator = 'Bob', notes = 'n', rating = 4, summary = 's' WHERE id = ?1", rich);
  // Among installed maps the more filled fields; blank texts count as empty.
  const int64_t blank = map("Blank.pugc", "y1");
  const int64_t filled = map("Filled.pugc", "y1");
  sql("UPDATE maps SET creator = '  ', notes = ' ', description = '' WHERE id = ?1", blank);
  sql("UPDATE maps SET source_url = 'https://example.org/x' WHERE id = ?1", filled);
  // Equal: the lower id.
  const int64_t first = map("Zed One.pugc", "z1");
  const int64_t second = map("Alpha Two.pugc", "z1");
  // Groups in library order of their first members ("Alpha Two" first).
  EXPECT_EQ(rows(), (Rows{{GroupKind::Duplicate, first, second},
                          {GroupKind::Duplicate, bare, rich},
                          {GroupKind::Duplicate, filled, blank}}));
}

}  // namespace
}  // namespace vantrel::test
