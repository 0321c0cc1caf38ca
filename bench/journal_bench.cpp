// The cleanup journal, which every apply step loads and saves: a journal of
// 2,000 entries and 200 merges with snapshots of real catalog rows, in one run
//   (a) `load_journal` + `save_journal` on the catalog, next to reading the
//       setting, nlohmann's plain `json::parse` and `dump`, and writing it back;
//   (b) the reader and the writer alone on the text, next to plain
//       `json::parse` and `dump` of the same text.
// Alternated, medians of 9. Goal: within 2x.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_support.hpp"
#include "catalog_bench_support.hpp"
#include "cleanup/journal.hpp"
#include "cleanup/records.hpp"
#include "db/settings.hpp"
#include "db/snapshots.hpp"

using namespace bench;
using namespace vantrel;
using vantrel::bench::fill_plain_catalog;
using vantrel::bench::median_ms;

namespace {

// kEntries is also the number of maps the catalog is filled with. Merges take the ids 1 to 200 as
// gone and 1999 down to 1800 as kept, so the two ranges stay apart as long as kMerges is below
// half of kEntries.
constexpr int kEntries = 2000, kMerges = 200;

// Rows a merged map carries: pictures, kept versions, names, playlist places.
void add_dependent_rows(db::Conn& c, int64_t id) {
  // Three pictures and three old names per map; only the first picture (k = 0) is the primary one.
  for (int k = 0; k < 3; ++k) {
    vantrel::bench::must(c.run("INSERT INTO screenshots (map_id, path, is_primary) VALUES (?1, ?2, ?3)", id,
                               "screenshots/" + std::to_string(id) + "/" + std::to_string(k) + ".png", k == 0));
    vantrel::bench::must(c.run("INSERT INTO map_filename_history (map_id, old_filename, new_filename, source) "
                               "VALUES (?1, ?2, ?3, 'smart_rename')",
                               id, "old name " + std::to_string(k) + ".pugc", "newer name.pugc"));
  }
  // Stored as a version that is not current; the 64 letters have the length of a SHA-256 in hex.
  vantrel::bench::must(c.run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, "
                             "stored_filename, is_current) VALUES (?1, ?2, '0.9', 'filename', 'older.pugc', 0)",
                             id, std::string(64, 'e')));
  // Playlist 1 is the one main inserts before it makes the journal. The map's id doubles as its
  // position, which gives each map its own place, and OR IGNORE passes over a row that is already
  // there.
  vantrel::bench::must(
      c.run("INSERT OR IGNORE INTO playlist_maps (playlist_id, map_id, position) VALUES (1, ?1, ?1)", id));
}

// Builds the journal in memory and the catalog rows behind it; saving is left to main. The
// connection belongs to the guard `g`, so `c` may be used only until this function returns.
cleanup::Journal make_journal(db::Db& d) {
  fill_plain_catalog(d, kEntries);
  auto g = vantrel::bench::must(d.lock());
  db::Conn& c = g.conn();
  // Without a WHERE this fills the texts of all maps. It has to run before the snapshots below are
  // taken, or they would be smaller than those of real rows.
  vantrel::bench::must(c.run("UPDATE maps SET notes = 'Played on Friday with the whole clan, great fun.', "
                             "summary = 'A map for eight players.', source_url = 'https://example.org/map'"));
  cleanup::Journal j;
  for (int i = 1; i <= kEntries; ++i) {
    // The remainders mix filled and empty fields: i = 15 gets a prefix, a set category and a
    // variant pointing at 14, while i = 4 gets none of the three.
    db::Entry e;
    e.map_id = i;
    e.display_name = "Arena " + std::to_string(i);
    e.version = "1." + std::to_string(i % 10);
    e.creator = "Bob";
    e.filename = std::to_string(i) + " TDM - Arena Sky v1." + std::to_string(i % 10) + " - Bob.pugc";
    e.category_hint = "TDM";
    e.pubg_prefix = i % 3 == 0 ? std::optional<std::string>("07 ") : std::nullopt;
    e.manual_category = i % 2 ? db::CategoryChoice::set("Team Deathmatch") : db::CategoryChoice::automatic();
    e.variant = db::VariantState{i % 5 ? std::nullopt : std::optional<std::string>("Night"), false,
                                 i % 5 ? std::nullopt : std::optional<int64_t>(i - 1), std::nullopt, false};
    // Copies the category chosen above, so it must come after manual_category is set.
    e.after = db::Fields{"Arena Sky", "1." + std::to_string(i % 10), "Bob", e.manual_category, std::nullopt,
                         std::nullopt, false};
    j.entries.push_back(std::move(e));
  }
  for (int i = 1; i <= kMerges; ++i) {
    // The rows must exist before map_snapshot reads the map, or the snapshot would lack them. The
    // gone map itself stays in the catalog, since only its record is needed here.
    add_dependent_rows(c, i);
    cleanup::MergeRecord m;
    m.keep_id = kEntries - i;
    m.gone_id = i;
    m.label = "Arena " + std::to_string(i);
    m.snapshot = vantrel::bench::must(db::map_snapshot(c, i));
    m.current_version_id = i;
    m.archive_name = "Arena " + std::to_string(i) + " [1].pugc";
    m.filename = "Arena " + std::to_string(i) + ".pugc";
    m.filled = {{"notes", "Played on Friday"}, {"rating", 4}};
    m.keep_tags = {"Fun", "Night"};
    m.added_playlists = {1};
    j.merges.push_back(std::move(m));
  }
  return j;
}

}  // namespace

int main() {
  const fs::path dir = make_scratch("vantrel-journal-bench", 64u << 20);
  auto d = vantrel::bench::must(db::Db::open(dir / "catalog.db"));
  vantrel::bench::must(d->with([](db::Conn& c) { return c.run("INSERT INTO playlists (name) VALUES ('Evening')"); }));
  const cleanup::Journal journal = make_journal(*d);
  // Both catalog sides read the stored journal, so it is saved once before the first round. `text`
  // is the same journal for the sides that work without the catalog.
  vantrel::bench::must(d->with([&](db::Conn& c) { return cleanup::save_journal(c, journal); }));
  const std::string text = vantrel::bench::must(cleanup::journal_to_json(journal));

  constexpr int kRuns = 9;
  std::vector<double> ours, plain, reader, parse_dump;
  for (int r = 0; r < kRuns; ++r) {
    // median_ms is asked for a single run each time, so the four sides take turns within a round
    // and the medians are formed over the nine rounds below.
    ours.push_back(median_ms(1, [&](int) {
      vantrel::bench::must(d->with([&](db::Conn& c) -> Status {
        VT_TRY_ASSIGN(auto j, cleanup::load_journal(c));
        if (j.entries.size() != kEntries || j.merges.size() != kMerges) fail("the journal came back short");
        return cleanup::save_journal(c, j);
      }));
    }));
    // Plain json sorts its keys, so from the second round on load_journal reads a text in that
    // order, while this side reads what save_journal has just written. The loader must therefore
    // accept both orders.
    plain.push_back(median_ms(1, [&](int) {
      vantrel::bench::must(d->with([&](db::Conn& c) -> Status {
        VT_TRY_ASSIGN(auto stored, db::get_setting(c, cleanup::kJournalKey));
        nlohmann::json v = nlohmann::json::parse(*stored);
        if (v["entries"].size() != kEntries) fail("the reference read short");
        std::string out = v.dump();
        return db::set_setting(c, cleanup::kJournalKey, std::string_view(out));
      }));
    }));
    reader.push_back(median_ms(1, [&](int) {
      auto j = vantrel::bench::must(cleanup::journal_from_text(text));
      // The comparison byte for byte also proves that reader and writer lose nothing; it is part
      // of the measured time.
      if (vantrel::bench::must(cleanup::journal_to_json(j)) != text) fail("the text did not come back the same");
    }));
    parse_dump.push_back(median_ms(1, [&](int) {
      std::string out = nlohmann::json::parse(text).dump();
      // Sorting the keys moves text around but keeps its length, so only the size can be compared
      // here.
      if (out.size() != text.size()) fail("the reference text changed size");
    }));
  }
  // The reference wrote its own key order; the journal's own save restores it.
  vantrel::bench::must(d->with([&](db::Conn& c) { return cleanup::save_journal(c, journal); }));
  // Takes a copy, so sorting leaves the caller's list as it was. Nine values give index 4, the
  // fifth smallest; an empty list is not allowed.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double a = median(ours), ra = median(plain), b = median(reader), rb = median(parse_dump);
  std::printf("journal of %d entries and %d merges: %.2f MB of text\n", kEntries, kMerges, text.size() / 1e6);
  std::printf("(a) load + save on the catalog %7.2f ms   setting + plain parse + dump + setting %7.2f ms (%.2fx, goal <= 2x: %s)\n",
              a, ra, a / ra, verdict(a / ra <= 2));
  std::printf("(b) reader + writer on the text %7.2f ms   plain parse + dump %7.2f ms (%.2fx, goal <= 2x: %s)\n", b, rb,
              b / rb, verdict(b / rb <= 2));
  return 0;
}
