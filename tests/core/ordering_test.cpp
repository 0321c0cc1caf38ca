/*
 * Checks the sort orders behind the app's lists: names, paths, file times, playlists, screenshots,
 * backups, game modes and versions. Many tests shuffle a small list, sort it with the module's own
 * stable_sort and compare the complete order, so they also depend on ties keeping their input
 * order. That sort has to cope with comparisons that contradict themselves, because the version
 * comparison can run in a circle.
 */
#include "core/ordering.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace vantrel::ordering {
namespace {

// Works on its own copy, so callers can pass a plain list of texts and get the sorted one back.
std::vector<std::string> sorted_bytes(std::vector<std::string> v) {
  stable_sort(v, [](const std::string& a, const std::string& b) { return bytes_less(a, b); });
  return v;
}

TEST(Ordering, StableSortKeepsEqualEntriesAndHandlesSmallLists) {
  std::vector<int> empty;
  stable_sort(empty, std::less<int>());
  EXPECT_TRUE(empty.empty());
  std::vector<int> one{7};
  stable_sort(one, std::less<int>());
  EXPECT_EQ(one, std::vector<int>{7});

  // Pairs (key, original index) of 37 entries: odd sizes cross run borders.
  std::vector<std::pair<int, int>> v;
  // The keys run 0, 2, 4, 1, 3 and repeat, so each of the five occurs seven or eight times and
  // there are many ties.
  for (int i = 0; i < 37; ++i) v.push_back({(i * 7) % 5, i});
  // Looks at the key alone. The index stays out of the comparison, so that comparing whole pairs
  // afterwards reveals a tie that lost its order.
  auto by_key = [](auto& a, auto& b) { return a.first < b.first; };
  stable_sort(v, by_key);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));  // keys, then original order
  auto once = v;
  // Sorting an already sorted list must change nothing.
  stable_sort(v, by_key);
  EXPECT_EQ(v, once);
}

TEST(Ordering, StableSortSurvivesNonTransitiveComparison) {
  // A at 2.0 with the oldest time, B without numbers, middle time, C at 1.0
  // with the newest time: A<C by numbers, C<B and B<A by time.
  std::vector<VersionMergeKey> keys = {
      version_merge_key("2.0", std::nullopt, 100, 1),
      version_merge_key("beta", std::nullopt, 200, 2),
      version_merge_key("1.0", std::nullopt, 300, 3),
  };
  // First proves that the circle exists. 2.0 comes before 1.0 by numbers; `beta` has none, so time
  // decides against it, newest first: 300 before 200 before 100. The standard sorts require a
  // consistent order and have undefined behaviour with such a comparison.
  EXPECT_TRUE(version_merge_less(keys[0], keys[2]));
  EXPECT_TRUE(version_merge_less(keys[2], keys[1]));
  EXPECT_TRUE(version_merge_less(keys[1], keys[0]));
  // Starts in ascending order because next_permutation ends at the last arrangement; that way all
  // six input orders are tried.
  std::vector<int> perm = {0, 1, 2};
  do {
    std::vector<VersionMergeKey> v;
    for (int i : perm) v.push_back(keys[i]);
    stable_sort(v, version_merge_less);
    std::vector<int64_t> ids;
    for (auto& k : v) ids.push_back(k.id);
    // A circle has no correct order, so the ids are sorted before the check, which asks just that
    // none is lost or doubled.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3}));
  } while (std::next_permutation(perm.begin(), perm.end()));

  // A comparison that always says "less" still returns every element once.
  std::vector<int> many(100);
  for (int i = 0; i < 100; ++i) many[i] = i;
  stable_sort(many, [](int, int) { return true; });
  std::sort(many.begin(), many.end());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(many[i], i);
}

TEST(Ordering, ByteOrder) {
  // `Z` is 0x5A, `_` is 0x5F and `a` is 0x61: capitals come first and case is not folded.
  EXPECT_EQ(sorted_bytes({"alpha", "Zeta", "_x"}), (std::vector<std::string>{"Zeta", "_x", "alpha"}));
  // Digits are compared as characters: `1` is below `9`, so map10 precedes map9.
  EXPECT_EQ(sorted_bytes({"map9", "map10"}), (std::vector<std::string>{"map10", "map9"}));
  EXPECT_EQ(sorted_bytes({"2.pugc", "10.pugc"}), (std::vector<std::string>{"10.pugc", "2.pugc"}));
  EXPECT_EQ(sorted_bytes({"map1", "map"}), (std::vector<std::string>{"map", "map1"}));
  // The first byte of `ä` is 0xC3 and must rank above `~`, 0x7E. Compared as signed characters it
  // would be negative and come first.
  EXPECT_EQ(sorted_bytes({"\xc3\xa4rger", "zebra", "~"}), (std::vector<std::string>{"zebra", "~", "\xc3\xa4rger"}));
}

TEST(Ordering, PathOrder) {
  struct Case {
    const char *a, *b;
    int want;
  };
  // Paths are compared component by component, ranked as root, `.`, `..`, then names. The results
  // are exactly -1, 0 or 1, which the swapped check below relies on.
  const Case cases[] = {
      {"/a/b", "/a//b/", 0},          // repeated and trailing separators
      {"/a/./b", "/a/b", 0},          // "." inside is skipped
      {"./a", "a", -1},               // a leading "." counts
      {"/", "./a", -1},               // root before "."
      {"./x", "../x", -1},            // "." before ".."
      {"../x", "a", -1},              // ".." before names
      {"/a", "/a/b", -1},             // leading components first
      {"a\\b", "a/b", 1},             // a backslash is part of the name
      {"/s/B.png", "/s/a.png", -1},   // names in byte order
      {"/u/123/x", "/u/45/x", -1},    // as texts, never as numbers
      {"/u/12/x", "/u/123/x", -1},
      {"a", "/a", 1},
      {"", "a", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_paths(c.a, c.b), c.want) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, and equal paths must stay 0; otherwise the result
    // would depend on which side an entry stands.
    EXPECT_EQ(compare_paths(c.b, c.a), -c.want) << c.b << " vs " << c.a;
  }
}

TEST(Ordering, SortUniquePaths) {
  // Three entries are the same path, one of them written with a doubled slash, and a single
  // /s/a.png remains. The one with `..` is kept as a different path: what it leads to depends on
  // the disk, since `c` could be a link.
  std::vector<std::string> paths = {"/s/a.png", "/s/B.png", "/s//a.png", "/s/a.png", "/s/c/../a.png"};
  sort_unique_paths(paths);
  EXPECT_EQ(paths, (std::vector<std::string>{"/s/B.png", "/s/a.png", "/s/c/../a.png"}));
  std::vector<std::string> none;
  sort_unique_paths(none);
  EXPECT_TRUE(none.empty());
}

TEST(Ordering, InboxFilesByNameThenPlainPath) {
  struct F {
    std::string name, path;
  };
  // The two x.pugc tie by name, so /d comes before /i by path. X.pugc is a different name and
  // sorts with the capitals.
  std::vector<F> v = {{"alpha.pugc", "/d/alpha.pugc"}, {"Beta.pugc", "/i/Beta.pugc"},
                      {"x.pugc", "/i/x.pugc"}, {"x.pugc", "/d/x.pugc"}, {"X.pugc", "/d/X.pugc"}};
  stable_sort(v, [](const F& a, const F& b) { return name_then_path_less({a.name, a.path}, {b.name, b.path}); });
  std::vector<std::string> got;
  for (auto& f : v) got.push_back(f.path);
  EXPECT_EQ(got, (std::vector<std::string>{"/i/Beta.pugc", "/d/X.pugc", "/d/alpha.pugc", "/d/x.pugc", "/i/x.pugc"}));
}

TEST(Ordering, CollectionFilesNewestFirst) {
  using namespace std::chrono;
  // Times before 1970 are clamped to 0, the same value as the epoch itself.
  EXPECT_EQ(modified_ms(system_clock::time_point{} - seconds(5)), 0);
  EXPECT_EQ(modified_ms(system_clock::time_point{}), 0);
  EXPECT_EQ(modified_ms(system_clock::time_point{} + milliseconds(1500)), 1500);
  // Entries b and d share the time 20 and must stay in this order.
  std::vector<std::pair<int64_t, char>> v = {{0, 'a'}, {20, 'b'}, {10, 'c'}, {20, 'd'}};
  stable_sort(v, [](auto& a, auto& b) { return newest_first_less(a.first, b.first); });
  EXPECT_EQ(v, (std::vector<std::pair<int64_t, char>>{{20, 'b'}, {20, 'd'}, {10, 'c'}, {0, 'a'}}));
}

TEST(Ordering, PlaylistsAndIds) {
  // Positions 2, 1, 1 with ids 5, 9, 3 as the database gives them (by position, then id).
  std::vector<PositionAndId> db = {{1, 3}, {1, 9}, {2, 5}, {-1, 7}};
  // Sorting by position alone gives 3 before 9 just because the input already has them that way.
  // The -1 is treated as an ordinary number and comes first.
  auto by_position = db;
  stable_sort(by_position, [](auto& a, auto& b) { return number_less(a.position, b.position); });
  std::vector<int64_t> ids;
  for (auto& p : by_position) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<int64_t>{7, 3, 9, 5}));

  // Here 8 stands before 2 at the same position, so the comparison has to settle the tie by id
  // itself.
  std::vector<PositionAndId> active = {{3, 1}, {1, 8}, {1, 2}};
  stable_sort(active, position_then_id_less);
  EXPECT_EQ(active[0].id, 2);
  EXPECT_EQ(active[1].id, 8);
  EXPECT_EQ(active[2].id, 1);
}

TEST(Ordering, ShotTimeFromName) {
  struct Case {
    const char* name;
    bool valid;
  };
  // A name needs fourteen digits for year, month, day, hour, minute and second, followed by `_` or
  // `.`. The date has to exist: 29 February is accepted for 2024 and refused for 2023. Hour 24,
  // minute 60 and second 60 are out of range.
  const Case cases[] = {
      {"20240131235959_1.jpg", true}, {"20240229120000.png", true}, {"20230229120000_1.jpg", false},
      {"20241301000000_1.jpg", false}, {"20240100000000_1.jpg", false}, {"20240101240000_1.jpg", false},
      {"20240101006000_1.jpg", false}, {"20240101000060_1.jpg", false}, {"2024010100000_1.jpg", false},
      {"20240101000000-1.jpg", false}, {"20240101000000", false}, {"2024O101000000_1.jpg", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shot_time_from_name(c.name).has_value(), c.valid) << c.name;
  auto t = shot_time_from_name("19700102000001_1.jpg");
  ASSERT_TRUE(t);
  // Midnight plus one second on 2 January 1970 is day 1, second 1, with no fraction.
  EXPECT_EQ(*t, (ShotTime{1, 1, 0}));
}

TEST(Ordering, ShotTimeFromFileTimeIsLocalWithFraction) {
  using namespace std::chrono;
  // The result is in local time, so the zone is fixed to make the wanted numbers hold on every
  // machine. tzset makes the C library take over the changed variable. The setting stays for the
  // rest of the process.
  setenv("TZ", "UTC", 1);
  tzset();
  // 86461 seconds are one day and 61 seconds. The fraction counts steps of 100 nanoseconds, so
  // 1234500 becomes 12345.
  auto t = system_clock::time_point{} + seconds(86400 + 61) + nanoseconds(1234500);
  EXPECT_EQ(shot_time_from_local(t), (ShotTime{1, 61, 12345}));
  // Just before the epoch the day is rounded down, not towards zero: day -1, its last second and
  // the largest fraction. Seconds and fraction thus stay non-negative.
  auto before = system_clock::time_point{} - nanoseconds(100);
  EXPECT_EQ(shot_time_from_local(before), (ShotTime{-1, 86399, 9999999}));
}

TEST(Ordering, SteamShotsNewestFirstThenNameDescending) {
  ShotTime second{19000, 100, 0};
  ShotTime with_fraction{19000, 100, 5};
  ShotTime later{19000, 101, 0};
  struct S {
    ShotTime t;
    std::string name;
    int folder;
  };
  // The fraction puts w.jpg ahead of the others in the same second. Among equal times x_2 precedes
  // x_1, and the two x_1.jpg have equal keys, so folder 1 stays before folder 2.
  std::vector<S> v = {{second, "x_1.jpg", 1}, {second, "x_2.jpg", 1}, {with_fraction, "w.jpg", 1},
                      {later, "a.jpg", 1},   {second, "x_1.jpg", 2}};
  stable_sort(v, [](const S& a, const S& b) { return shot_less({a.t, a.name}, {b.t, b.name}); });
  std::vector<std::string> got;
  for (auto& s : v) got.push_back(s.name + "@" + std::to_string(s.folder));
  EXPECT_EQ(got, (std::vector<std::string>{"a.jpg@1", "w.jpg@1", "x_2.jpg@1", "x_1.jpg@1", "x_1.jpg@2"}));
}

TEST(Ordering, BackupEntriesAndStagingFolder) {
  // An empty folder name adds no extra level: b.pugc becomes maps/b.pugc. In byte order the
  // underscore folders land between the capital and the small letters.
  std::vector<std::string> names = {backup_entry_name("", "b.pugc"),       backup_entry_name("_Trash", "a.pugc"),
                                    backup_entry_name("", "Z.pugc"),       backup_entry_name("_Archive", "a.pugc"),
                                    backup_entry_name("_Standby", "a.pugc"), backup_entry_name("", "1.pugc")};
  EXPECT_EQ(sorted_bytes(names), (std::vector<std::string>{"maps/1.pugc", "maps/Z.pugc", "maps/_Archive/a.pugc",
                                                           "maps/_Standby/a.pugc", "maps/_Trash/a.pugc",
                                                           "maps/b.pugc"}));

  // Just the exact name catalog.db is moved to the end. The others tie and keep their input order,
  // including Catalog.db with its capital.
  std::vector<std::string> staging = {"catalog.db", "screenshots", "Catalog.db", "ui.json"};
  stable_sort(staging, [](const std::string& a, const std::string& b) { return catalog_last_less(a, b); });
  EXPECT_EQ(staging, (std::vector<std::string>{"screenshots", "Catalog.db", "ui.json", "catalog.db"}));
}

TEST(Ordering, GameModes) {
  // The first number decides, larger first, so 3 beats 2 even against the 9. Then the second
  // number counts in the same direction, and last the name in byte order.
  std::vector<GameModeCounts> v = {{2, 9, "tdm"}, {3, 4, "b"}, {3, 5, "arena"}, {3, 5, "Arena"}};
  stable_sort(v, game_mode_less);
  std::vector<std::string_view> got;
  for (auto& g : v) got.push_back(g.mode);
  EXPECT_EQ(got, (std::vector<std::string_view>{"Arena", "arena", "b", "tdm"}));
}

TEST(Ordering, VersionNumberParse) {
  using N = VersionNumbers;
  struct Case {
    const char* text;
    std::optional<N> want;
  };
  // One bad part refuses the whole text. Leading zeros vanish, so 1.02 reads as 1 and 2, and one
  // plus sign per part is allowed. 18446744073709551615 is the largest 64-bit value; one more is
  // refused instead of wrapping to 0.
  const Case cases[] = {
      {"1.2.0", N{1, 2, 0}},
      {"1.02", N{1, 2}},
      {"+1.+2", N{1, 2}},
      {"7", N{7}},
      {"18446744073709551615", N{18446744073709551615ull}},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"v1.2", std::nullopt},
      {"1..2", std::nullopt},
      {"1.", std::nullopt},
      {".1", std::nullopt},
      {"++1", std::nullopt},
      {"1.2a", std::nullopt},
      {"1+2", std::nullopt},
      {"-1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_version_numbers(c.text), c.want) << c.text;
  EXPECT_EQ(parse_version_numbers("+1.+2", PlusSign::NotRead), std::nullopt);
  EXPECT_EQ(parse_version_numbers("1.2", PlusSign::NotRead), (N{1, 2}));
  // When the shared parts are equal the longer list is greater, so a trailing zero counts.
  EXPECT_GT(compare_version_numbers({1, 2, 0}, {1, 2}), 0);
  EXPECT_GT(compare_version_numbers({1, 10}, {1, 9}), 0);
  EXPECT_EQ(compare_version_numbers({1, 2}, {1, 2}), 0);
}

TEST(Ordering, VersionMergeKeepsTheNewest) {
  // The entry sorted to the front is the one that wins the merge. The list must not be empty,
  // since front() is read unconditionally.
  auto first_id = [](std::vector<VersionMergeKey> v) {
    stable_sort(v, version_merge_less);
    return v.front().id;
  };
  // Numbers decide.
  EXPECT_EQ(first_id({version_merge_key("1.9", {}, 500, 1), version_merge_key("1.10", {}, 100, 2)}), 2);
  // Equal numbers: the later file time, then a time over none.
  EXPECT_EQ(first_id({version_merge_key("2.0", {}, 100, 1), version_merge_key("2.0", {}, 200, 2)}), 2);
  EXPECT_EQ(first_id({version_merge_key("2.0", {}, {}, 1), version_merge_key("2.0", {}, 5, 2)}), 2);
  // Equal times: the greater label, then a label over none, then the greater id.
  EXPECT_EQ(first_id({version_merge_key("2.0", "b", 7, 1), version_merge_key("2.0", "a", 7, 2)}), 1);
  EXPECT_EQ(first_id({version_merge_key({}, "x", {}, 1), version_merge_key({}, {}, {}, 2)}), 1);
  EXPECT_EQ(first_id({version_merge_key({}, {}, {}, 1), version_merge_key({}, {}, {}, 2)}), 2);
  // A version text with a letter falls back to the numbers of the label.
  EXPECT_EQ(first_id({version_merge_key("v3", "3.0", 1, 1), version_merge_key("2.5", "2.5", 9, 2)}), 1);
  // Neither has numbers: time decides.
  EXPECT_EQ(first_id({version_merge_key("v3", "new", 1, 1), version_merge_key("2.5", "2.5", 9, 2)}), 2);
}

TEST(Ordering, NumberedMaps) {
  // Numbers are padded to the width of the total: two digits for 12 maps, three for 100.
  EXPECT_EQ(number_text(1, 12), "01");
  EXPECT_EQ(number_text(12, 12), "12");
  EXPECT_EQ(number_text(1, 100), "001");
  EXPECT_EQ(number_text(100, 100), "100");
  std::vector<std::pair<std::string, std::string>> v;
  // Fed in from 12 down to 1 with one shared file name, so the number text has to do the sorting.
  // Without padding, `10` would come before `2`.
  for (int i = 12; i >= 1; --i) v.push_back({number_text(i, 12), "m.pugc"});
  stable_sort(v, [](auto& a, auto& b) { return numbered_less({a.first, a.second}, {b.first, b.second}); });
  for (int i = 0; i < 12; ++i) EXPECT_EQ(v[i].first, number_text(i + 1, 12));
}

TEST(Ordering, InterfaceStateKeys) {
  // `-` is 0x2D and `.` is 0x2E, so pugc-palette precedes the keys that start with `pugc.`.
  EXPECT_EQ(sorted_bytes({"vantrel.language", "pugc.libraryView", "pugc-palette", "pugc.oldVersionAction",
                          "pugc.cardTitle"}),
            (std::vector<std::string>{"pugc-palette", "pugc.cardTitle", "pugc.libraryView", "pugc.oldVersionAction",
                                      "vantrel.language"}));
}

}  // namespace
}  // namespace vantrel::ordering
