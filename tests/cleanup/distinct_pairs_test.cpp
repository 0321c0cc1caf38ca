// Distinct pairs: the setting's strict form, loading and the adding step.
#include "cleanup/analysis_fixture.hpp"
#include "cleanup/distinct_pairs.hpp"

namespace vantrel::test {
namespace {

using cleanup::DistinctPairs;

// The tests look at the stored list of id pairs both as raw text and through the loading, lookup
// and adding functions. store plants a text without any parsing and stored returns the exact
// characters, so a rewrite can be told from an untouched value. Adding loads the list first, puts
// the smaller id in front and writes the pairs sorted and without spaces, so unreadable text makes
// it fail just as loading does.
class DistinctPairsTest : public AnalysisTest {
 protected:
  std::optional<std::string> stored() { return ok(db->get_setting(cleanup::kDistinctKey)); }
  void store(const std::string& text) { ok(db->set_setting(cleanup::kDistinctKey, std::string_view(text))); }
};

TEST_F(DistinctPairsTest, Adding) {
  ok(cleanup::add_distinct_pair(*db, 9, 4));
  EXPECT_EQ(stored(), "[[4,9]]");
  ok(cleanup::add_distinct_pair(*db, 4, 9));
  ok(cleanup::add_distinct_pair(*db, 9, 4));
  EXPECT_EQ(stored(), "[[4,9]]");
  ok(cleanup::add_distinct_pair(*db, 2, 5));
  EXPECT_EQ(stored(), "[[2,5],[4,9]]");
  ok(cleanup::add_distinct_pair(*db, 7, 7));
  // Any two ids are taken, equal or negative ones too. 1 and -3 become [-3,1], which sorts first
  // by number.
  ok(cleanup::add_distinct_pair(*db, 1, -3));
  EXPECT_EQ(stored(), "[[-3,1],[2,5],[4,9],[7,7]]");

  // A pair already there is written again, in the compact form.
  store(" [ [4, 9] ]\n");
  ok(cleanup::add_distinct_pair(*db, 9, 4));
  EXPECT_EQ(stored(), "[[4,9]]");
}

TEST_F(DistinctPairsTest, AHandWrittenPairStaysAsItIs) {
  store("[[9,4]]");
  const DistinctPairs pairs = ok(cleanup::load_distinct_pairs(*db));
  // The lookup orders its two ids before searching, so both calls look for 4,9 and neither finds
  // the stored 9,4.
  EXPECT_FALSE(cleanup::is_distinct(pairs, 4, 9));
  EXPECT_FALSE(cleanup::is_distinct(pairs, 9, 4));
  ok(cleanup::add_distinct_pair(*db, 9, 4));
  EXPECT_EQ(stored(), "[[4,9],[9,4]]");
}

TEST_F(DistinctPairsTest, Loading) {
  // A setting that was never stored is an empty list, whereas a stored empty text is an error.
  EXPECT_EQ(ok(cleanup::load_distinct_pairs(*db)), DistinctPairs{});
  struct Case {
    const char* text;
    DistinctPairs want;
  };
  const Case cases[] = {
      {"[]", {}},
      {" \t[[4,9]]\r\n", {{4, 9}}},
      {"[ [ 4 , 9 ] , [4,9], [1, 2] ]", {{1, 2}, {4, 9}}},
      {"[[-9223372036854775808,9223372036854775807]]", {{INT64_MIN, INT64_MAX}}},
  };
  for (const auto& c : cases) {
    store(c.text);
    EXPECT_EQ(ok(cleanup::load_distinct_pairs(*db)), c.want) << c.text;
  }
}

TEST_F(DistinctPairsTest, AnythingElseIsAJsonErrorThatFailsEveryCaller) {
  // Whole numbers written as 1.0 or 1e2 are refused, and so are ids one step outside the signed
  // 64-bit range, which must not wrap round.
  const char* bad[] = {
      "",          " ",         "[[1,2,3]]",  "[[1]]",      "[[1.5,2]]",  "[[1.0,2]]", "[[1e2,2]]",
      "[[4,9]]x",  "[[4,9]] []", "[[9223372036854775808,1]]", "[[-9223372036854775809,1]]",
      "[[18446744073709551616,1]]", "{}", "[1,2]", "[[1,\"2\"]]", "[[true,1]]", "[[null,1]]", "[[[1],2]]",
      "\xEF\xBB\xBF[]", "null", "[[1,2],]",
  };
  for (const char* text : bad) {
    store(text);
    auto loaded = cleanup::load_distinct_pairs(*db);
    ASSERT_FALSE(loaded.ok()) << text;
    EXPECT_EQ(loaded.error().kind(), ErrorKind::Json) << text;
    // Adding must not fall back to an empty list here, since writing that would lose the stored
    // text.
    auto added = cleanup::add_distinct_pair(*db, 1, 2);
    ASSERT_FALSE(added.ok()) << text;
    EXPECT_EQ(added.error().kind(), ErrorKind::Json) << text;
    EXPECT_EQ(stored(), text) << "nothing rewrites a damaged value";
  }
}

}  // namespace
}  // namespace vantrel::test
