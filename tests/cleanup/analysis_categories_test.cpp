// Category suggestions of the cleanup analysis.
#include <algorithm>
#include <map>
#include <random>

#include "cleanup/analysis_fixture.hpp"
#include "db/categories.hpp"
#include "db/map_record.hpp"
#include "naming/categories.hpp"
#include "naming/file_name.hpp"

namespace vantrel::test {
namespace {

using O = std::optional<std::string>;

// Builds small libraries of maps, runs the cleanup analysis over them and checks which category
// each uncategorised map is offered, and for what reason. Suggestions come from a category name
// found in the map's name or else from categorised maps that share a significant word. Several
// tests grow one library in stages, so later expectations rest on the maps added before. The last
// test compares the analysis with a slow, direct restatement of the rules on a seeded random
// library.
class CategorySuggestions : public AnalysisTest {
 protected:
  // Analyses afresh on each call, so a result fetched before an insert is stale. A map without a
  // row is absent here and at() would throw, hence count() where absence is expected.
  std::map<int64_t, cleanup::CategoryRow> rows() {
    std::map<int64_t, cleanup::CategoryRow> out;
    for (auto& r : analyse().categories) out.emplace(r.map_id, r);
    return out;
  }
  // Leaves auto_source unset, so the category is stored as chosen by hand.
  int64_t in(const std::string& category, const std::string& display, const std::string& status = "installed") {
    MapRow m{display + ".pugc", display};
    m.category = category;
    m.status = status;
    return add(m);
  }
  int64_t plain(const std::string& display, const std::string& status = "installed") {
    MapRow m{display + ".pugc", display};
    m.status = status;
    return add(m);
  }
};

TEST_F(CategorySuggestions, WhoGetsARow) {
  category("Racing");
  // Shares "Drift" with all the maps below, so a row missing there comes from the map's own state
  // and not from a lack of similar maps.
  in("Racing", "Drift King");
  const int64_t open = plain("Drift Park");
  const int64_t chosen = plain("Drift Lane");
  sql("UPDATE maps SET category_source = 'manual' WHERE id = ?1", chosen);  // "no category" chosen by hand
  const int64_t archived = plain("Drift Hill", "archived");
  const int64_t wish = plain("Drift Bay", "wishlist");
  const int64_t trashed = plain("Drift Pit", "trashed");
  MapRow variant{"Drift Park Night.pugc", "Drift Park Night"};
  variant.variant_of = open;
  const int64_t linked = add(variant);
  auto got = rows();
  EXPECT_TRUE(got.count(open));
  for (int64_t none : {chosen, archived, wish, trashed, linked}) EXPECT_FALSE(got.count(none)) << none;
}

TEST_F(CategorySuggestions, NameMatch) {
  category("Zombie");
  const int64_t z = plain("Zombie Arena 2");
  // Matches no category and resembles no categorised map, yet its row exists: a row may come
  // without a suggestion.
  const int64_t x = plain("Xombie Arena");
  auto got = rows();
  ASSERT_TRUE(got.count(z));
  EXPECT_EQ(got.at(z).suggested, O("Zombie"));
  EXPECT_EQ(got.at(z).name_contains, O("Zombie"));
  EXPECT_EQ(got.at(z).similar_to, O());
  EXPECT_EQ(got.at(z).preselected, O());
  EXPECT_EQ(got.at(x).suggested, O());

  // Same position: the longer name.
  category("Zombie Arena");
  got = rows();
  EXPECT_EQ(got.at(z).suggested, O("Zombie Arena"));
  EXPECT_EQ(got.at(z).name_contains, O("Zombie Arena"));

  // Two similar maps make the matched category certain.
  in("Zombie Arena", "Arena of Doom");
  in("Zombie Arena", "Dead Arena");
  got = rows();
  EXPECT_EQ(got.at(z).preselected, O("Zombie Arena"));
  // The name match stays the reason shown; the similar maps only add the certainty.
  EXPECT_EQ(got.at(z).similar_to, O());
}

TEST_F(CategorySuggestions, SimilarMaps) {
  category("Racing");
  category("Arena");
  const int64_t row = plain("Drift Park");
  in("Racing", "07 Night Drift");
  in("Arena", "Sand Castle");
  in("Arena", "Sky Castle");
  // Arena has two maps but none shares a word with "Drift Park"; Racing has one map and it does.
  // Similar maps therefore weigh more than the size of a category.
  auto got = rows();
  // One similar map: suggested, not preselected; the similar name without
  // its list number.
  EXPECT_EQ(got.at(row).suggested, O("Racing"));
  EXPECT_EQ(got.at(row).similar_to, O("Night Drift"));
  EXPECT_EQ(got.at(row).name_contains, O());
  EXPECT_EQ(got.at(row).preselected, O());

  // Two: preselected too. The first in library order stays the similar
  // name ("07 …" sorts before "D…").
  in("Racing", "Drift King", "archived");  // archived maps count
  got = rows();
  EXPECT_EQ(got.at(row).suggested, O("Racing"));
  EXPECT_EQ(got.at(row).similar_to, O("Night Drift"));
  EXPECT_EQ(got.at(row).preselected, O("Racing"));

  // A tie in similar maps: suggested by the larger category, never certain.
  in("Arena", "Drift Arena");
  in("Arena", "Drift Dome");
  // Both categories now have two similar maps; Arena wins with four maps in total against two.
  got = rows();
  EXPECT_EQ(got.at(row).suggested, O("Arena"));
  EXPECT_EQ(got.at(row).similar_to, O("Drift Arena"));
  EXPECT_EQ(got.at(row).preselected, O());
}

TEST_F(CategorySuggestions, StopWordsAndNumbersMakeNoMapsSimilar) {
  category("Racing");
  in("Racing", "The Map 2024");
  in("Racing", "The Map 2024 Final");
  // The three names have only "The", "Map" and "2024" in common. If one of these counted, two
  // Racing maps would be similar and Racing would be suggested.
  const int64_t row = plain("The Map 2024 Update");
  EXPECT_EQ(rows().at(row).suggested, O());
  EXPECT_EQ(cleanup::significant_words("The new MAP of 2024: Été à Paris, v2 x1"),
            (std::vector<std::string>{"été", "paris"}));
}

// One value is no JSON at all, the other is JSON but an object; the analysis must still run and
// find Racing through the shared "Drift".
TEST_F(CategorySuggestions, KeywordsThatAreNoListReadAsNone) {
  category("Racing", "not a list");
  category("Arena", R"({"a":1})");
  in("Racing", "Drift King");
  const int64_t row = plain("Drift Park");
  EXPECT_EQ(rows().at(row).suggested, O("Racing"));
}

// The statistics as written: every row map against every categorised map.
std::vector<cleanup::CategoryRow> pairwise(const std::vector<db::MapRecord>& maps,
                                           const std::vector<cleanup::NameRow>& names,
                                           const std::vector<db::Category>& categories) {
  // The category is kept in game_mode; an empty text counts as no category, just like null.
  auto has_category = [](const db::MapRecord& m) { return m.game_mode && !m.game_mode->empty(); };
  auto shares = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (const auto& w : a)
      if (std::find(b.begin(), b.end(), w) != b.end()) return true;
    return false;
  };
  std::vector<cleanup::CategoryRow> out;
  for (const auto& m : maps) {
    if (m.status != db::MapStatus::Installed || m.variant_of || has_category(m) || m.manual_category()) continue;
    // A name the analysis itself proposes for the map replaces the stored one, so matching works
    // on the name as it would read afterwards.
    O shown = m.display_name;
    for (const auto& r : names)
      if (r.map_id == m.id) shown = r.display_name;
    cleanup::CategoryRow row;
    row.map_id = m.id;
    row.name = shown && !shown->empty() ? std::string(naming::without_number_prefix(*shown)) : m.filename;
    const auto words = cleanup::significant_words(row.name);
    struct Stat {
      std::string name;
      int64_t similar = 0, maps = 0;
      O first;
    };
    std::vector<Stat> stats;
    for (const auto& o : maps) {
      // Status is not looked at here, so archived and trashed maps in the list count towards their
      // category too.
      if (o.id == m.id || !has_category(o)) continue;
      // Other maps go by their stored name, without the proposals used above, and only null falls
      // back to the file name.
      const std::string other_name = o.display_name ? *o.display_name : o.filename;
      const auto other_words = cleanup::significant_words(other_name);
      const bool similar = !words.empty() && !other_words.empty() && shares(words, other_words);
      auto it = std::find_if(stats.begin(), stats.end(), [&](const Stat& s) { return s.name == *o.game_mode; });
      if (it == stats.end()) it = stats.insert(stats.end(), Stat{*o.game_mode, 0, 0, {}});
      ++it->maps;
      if (similar) {
        ++it->similar;
        // Set once per category, so the first similar map in list order stays the one shown.
        if (!it->first) it->first = std::string(naming::without_number_prefix(other_name));
      }
    }
    // Category names are unique in stats, so the final comparison by name settles every tie and
    // the order is definite.
    std::stable_sort(stats.begin(), stats.end(), [](const Stat& a, const Stat& b) {
      if (a.similar != b.similar) return a.similar > b.similar;
      if (a.maps != b.maps) return a.maps > b.maps;
      return a.name < b.name;
    });
    O suggestion, similar_to, certain;
    if (!stats.empty() && stats[0].similar >= 1) {
      suggestion = stats[0].name;
      similar_to = stats[0].first;
    }
    // After the sort, stats[1] is the runner-up. Two similar maps against one are certain, two
    // against two are not, and a single similar map never is.
    if (!stats.empty() && stats[0].similar >= 2 && (stats.size() == 1 || stats[1].similar < stats[0].similar))
      certain = stats[0].name;
    // The added blanks make find() match whole words only, also at either end of the name: " art "
    // is not found in " party ".
    const std::string p = " " + naming::normalize(row.name) + " ";
    O match;
    std::size_t match_at = 0, match_len = 0;
    for (const auto& c : categories) {
      const std::string n = naming::normalize(c.name);
      if (n.empty()) continue;
      const std::size_t at = p.find(" " + n + " ");
      if (at == std::string::npos) continue;
      // The earliest match wins, then the longer one. Equal position and length means the same
      // normalised name, and the first category listed stays.
      if (!match || at < match_at || (at == match_at && n.size() > match_len)) {
        match = c.name;
        match_at = at;
        match_len = n.size();
      }
    }
    if (match) {
      row.suggested = row.name_contains = match;
      // An empty certain never equals the match. If the similar maps point to another category,
      // the name match is still suggested but not preselected.
      if (certain == match) row.preselected = match;
    } else {
      row.suggested = suggestion;
      row.similar_to = similar_to;
      row.preselected = certain;
    }
    out.push_back(row);
  }
  return out;
}

TEST_F(CategorySuggestions, IndexedStatisticsEqualThePairwiseDefinition) {
  const char* cats[] = {"Racing", "Arena", "Zombie", "Sniper", "Hide Seek"};
  for (const char* c : cats) category(c);
  const char* words[] = {"Drift", "Castle", "Night", "Arena",  "Storm", "Desert", "Harbor", "Neon",
                         "Frost", "The",    "Map",   "2024",   "Dead",  "Zombie", "Ghost",  "Tower"};
  // The fixed seed makes a failing library come up again on the next run.
  std::mt19937 rng(7);
  std::vector<MapRow> rows_to_add;
  for (int i = 0; i < 300; ++i) {
    std::string name = std::string(words[rng() % 16]) + " " + words[rng() % 16];
    if (rng() % 3 == 0) name += " " + std::string(words[rng() % 16]);
    if (rng() % 7 == 0) name = "0" + std::to_string(rng() % 10) + " " + name;
    // The running number keeps file names distinct although display names repeat.
    MapRow m{name + " " + std::to_string(i) + ".pugc", name};
    // Leaves some maps with a file name only, to reach the fallback for missing names.
    if (rng() % 9 == 0) m.display.reset();
    if (rng() % 2 == 0) m.category = cats[rng() % 5];
    const int s = static_cast<int>(rng() % 10);
    m.status = s == 0 ? "archived" : s == 1 ? "trashed" : "installed";
    rows_to_add.push_back(m);
  }
  // One transaction holds all 300 inserts. add_on() works on the connection already held, where
  // add() would call db->with() again from inside it.
  ok(db->with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(auto tx, c.begin());
    for (const MapRow& m : rows_to_add) VT_TRY(add_on(c, m));
    return tx.commit();
  }));
  const cleanup::Analysis a = analyse();
  const auto maps = ok(db::list_maps(*db));
  const auto categories = ok(db::list_categories(*db));
  const auto want = pairwise(maps, a.names, categories);
  ASSERT_GT(want.size(), 100u);
  // Rows are compared by position below, so the counts must agree first; the analysis must also
  // keep the order of list_maps().
  ASSERT_EQ(a.categories.size(), want.size());
  std::size_t suggested = 0, preselected = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto &g = a.categories[i], &w = want[i];
    EXPECT_EQ(g.map_id, w.map_id);
    EXPECT_EQ(g.name, w.name) << w.map_id;
    EXPECT_EQ(g.suggested, w.suggested) << w.name;
    EXPECT_EQ(g.similar_to, w.similar_to) << w.name;
    EXPECT_EQ(g.name_contains, w.name_contains) << w.name;
    EXPECT_EQ(g.preselected, w.preselected) << w.name;
    // Counts only suggestions that came from a similar map, as a name match leaves similar_to
    // empty.
    suggested += w.similar_to.has_value();
    preselected += w.preselected.has_value();
  }
  // The library exercises both kinds of suggestion.
  EXPECT_GT(suggested, 20u);
  EXPECT_GT(preselected, 5u);
}

}  // namespace
}  // namespace vantrel::test
