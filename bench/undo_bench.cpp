// The undo of the last tidy-up on libraries of 1,000 and 10,000 scanned maps:
// a pass renamed 500 maps (entries, new names, new file names, `after`) and
// merged 50 pairs as versions. Timed: the undo as its command runs it (inside
// the re-sync of the game's folder), next to the same 550 renames as a plain
// rename(2) loop plus the same rows written with plain SQL, one transaction
// per map. Alternated, medians of 5; between runs the catalog file and the
// files are put back to the state after the pass (untimed).
// Goals: within 5x of the reference; 10x the maps at most 12x the time.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "catalog_bench_support.hpp"
#include "cleanup/journal.hpp"
#include "cleanup/merge.hpp"
#include "cleanup/pass.hpp"
#include "cleanup/undo.hpp"
#include "db/db.hpp"
#include "db/map_writes.hpp"
#include "library/library.hpp"
#include "library/placement.hpp"
#include "maps/rename.hpp"

using namespace bench;
using namespace vantrel;
using vantrel::bench::median_ms;

namespace {

constexpr int kRenamed = 500, kPairs = 50;

// Pads with zeros to `width`, so 7 at width 5 gives "00007"; a longer number stays whole. The
// comparison comes first because width - s.size() is unsigned and would wrap for such a number.
std::string num(int i, int width) {
  std::string s = std::to_string(i);
  return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

struct Library {
  fs::path root, ugc, catalog, pass_copy;
  // What the pass changed, for the reference and for putting the pass back.
  struct Renamed {
    int64_t id;
    std::string original, clean, display, version, creator;
  };
  std::vector<Renamed> renamed;
  struct Merged {
    // `version` is the id of a map_versions row, not a version number; the reference uses it to
    // hand that row back to `gone`.
    int64_t keep, gone, version;
    std::string original, archived;
  };
  std::vector<Merged> merged;
};

Library build(const fs::path& base, int maps) {
  Library lib;
  lib.root = base / ("lib-" + std::to_string(maps));
  lib.ugc = lib.root / "UGC";
  lib.catalog = lib.root / "catalog.db";
  lib.pass_copy = lib.root / "after-pass.db";
  fs::create_directories(lib.ugc);
  const int plain = maps - 2 * kPairs;
  for (int i = 1; i <= plain; ++i) write_random_file(lib.ugc / ("Map " + num(i, 5) + ".pugc"), 64, i);
  for (int i = 1; i <= kPairs; ++i) {
    write_random_file(lib.ugc / ("Pair " + num(i, 3) + " v1.pugc"), 64, 100000 + i);
    write_random_file(lib.ugc / ("Pair " + num(i, 3) + " v2.pugc"), 64, 200000 + i);
  }
  auto d = vantrel::bench::must(db::Db::open(lib.catalog));
  vantrel::bench::must(library::rescan(*d, lib.ugc, lib.root / "screenshots"));
  // Strips the five characters of ".pugc", so "Map 00001.pugc" shows as "Map 00001".
  // reference_once writes the same '1' and 'Ann' back as literals, so the two places must change
  // together.
  vantrel::bench::must(d->with([](db::Conn& c) {
    return c.exec("UPDATE maps SET display_name = substr(filename, 1, length(filename) - 5), version = '1', "
                  "creator = 'Ann'");
  }));
  auto id_of = [&](const std::string& f) {
    return vantrel::bench::must(
        d->with([&](db::Conn& c) { return c.query_int("SELECT id FROM maps WHERE filename = ?1", f); }));
  };
  // Every (maps / 500)-th plain map is renamed, so they spread over the list.
  std::vector<int64_t> ids;
  for (int k = 0; k < kRenamed; ++k) {
    // With 1,000 maps `plain` is 900 and the step 900 / 500 = 1, which takes maps 1 to 500; with
    // 10,000 it is 9900 / 500 = 19, ending at map 9482. Below 600 maps the step would be 0 and
    // each round would pick map 1.
    int i = 1 + k * (plain / kRenamed);
    Library::Renamed r;
    r.original = "Map " + num(i, 5) + ".pugc";
    r.id = id_of(r.original);
    r.clean = "Clean " + num(i, 5) + " - Bob.pugc";
    r.display = "Map " + num(i, 5);
    ids.push_back(r.id);
    lib.renamed.push_back(r);
  }
  auto start = vantrel::bench::must(d->with([](db::Conn& c) { return cleanup::begin_pass(c, true); }));
  vantrel::bench::must(d->with([&](db::Conn& c) { return cleanup::record_entries(c, ids); }));
  vantrel::bench::must(d->with([&](db::Conn& c) { return cleanup::end_pass(c, start); }));
  for (const auto& r : lib.renamed) {
    vantrel::bench::must(d->with([&](db::Conn& c) {
      // Cutting the four characters of "Map " turns "Map 00020" into "Clean 00020", in line with
      // the new file name.
      return db::set_name_fields(c, r.id, "Clean " + r.display.substr(4), std::string("2"), std::string("Bob"));
    }));
    vantrel::bench::must(
        rename::rename_map_file(*d, lib.ugc, r.id, r.original, r.clean, db::RenameSource::SmartRename));
  }
  vantrel::bench::must(d->with([&](db::Conn& c) { return cleanup::record_after_states(c, ids); }));
  // undo_once expects a single undo_last to restore 550 entries, so the merges made here have to
  // be undone together with the renames above.
  start = vantrel::bench::must(d->with([](db::Conn& c) { return cleanup::begin_pass(c, false); }));
  for (int i = 1; i <= kPairs; ++i) {
    Library::Merged m;
    m.original = "Pair " + num(i, 3) + " v1.pugc";
    m.gone = id_of(m.original);
    m.keep = id_of("Pair " + num(i, 3) + " v2.pugc");
    // Has to be read before the merge, while the row still belongs to `gone`; afterwards its id is
    // the way to the archived file's name.
    m.version = vantrel::bench::must(d->with(
        [&](db::Conn& c) { return c.query_int("SELECT id FROM map_versions WHERE map_id = ?1", m.gone); }));
    vantrel::bench::must(cleanup::merge_as_versions(*d, lib.ugc, m.keep, m.gone, false));
    m.archived = vantrel::bench::must(d->with([&](db::Conn& c) {
      return c.query_text("SELECT stored_filename FROM map_versions WHERE id = ?1", m.version);
    }));
    lib.merged.push_back(m);
  }
  vantrel::bench::must(d->with([&](db::Conn& c) { return cleanup::end_pass(c, start); }));
  d.reset();  // the last connection folds the WAL into the file
  fs::copy_file(lib.catalog, lib.pass_copy, fs::copy_options::overwrite_existing);
  return lib;
}

// The files and the catalog as the pass left them.
void put_pass_back(const Library& lib) {
  // Expects the files under their original names, as both timed functions leave them. fs::rename
  // throws when one is missing, so a pair that did not come back ends the bench here; undo_once
  // itself looks only for the renamed maps.
  for (const auto& r : lib.renamed) fs::rename(lib.ugc / r.original, lib.ugc / r.clean);
  for (const auto& m : lib.merged) fs::rename(lib.ugc / m.original, lib.ugc / "_Archive" / m.archived);
  // A WAL left from the run belongs to the catalog being replaced, and SQLite could apply it to
  // the copy. The callers' connections are closed by now, and removing a file that does not exist
  // is no error.
  for (const char* side : {"-wal", "-shm"}) fs::remove(lib.catalog.string() + side);
  fs::copy_file(lib.pass_copy, lib.catalog, fs::copy_options::overwrite_existing);
}

double undo_once(const Library& lib) {
  auto d = vantrel::bench::must(db::Db::open(lib.catalog));
  cleanup::UndoResult result;
  // One run per call, since the undo uses up the state it starts from; opening the catalog and the
  // checks stay outside the time.
  double ms = median_ms(1, [&](int) {
    result = vantrel::bench::must(placement::with_resync(*d, lib.ugc, [&] { return cleanup::undo_last(*d, lib.ugc); }));
  });
  // One entry per renamed map and one per pair: 500 + 50 = 550.
  if (result.restored != kRenamed + kPairs || !result.problems.empty() || !result.kept.empty())
    fail("the undo restored " + std::to_string(result.restored));
  for (const auto& r : lib.renamed)
    if (!fs::exists(lib.ugc / r.original)) fail("not renamed back: " + r.original);
  return ms;
}

// The same renames and rows, plainly.
double reference_once(const Library& lib) {
  auto d = vantrel::bench::must(db::Db::open(lib.catalog));
  // A second run would fail at the first rename, as the clean name is gone by then. The lock taken
  // inside is held over all 550 maps.
  return median_ms(1, [&](int) {
    auto g = vantrel::bench::must(d->lock());
    db::Conn& c = g.conn();
    for (const auto& r : lib.renamed) {
      if (::rename((lib.ugc / r.clean).c_str(), (lib.ugc / r.original).c_str()) != 0) fail("rename " + r.clean);
      auto tx = vantrel::bench::must(c.begin());
      vantrel::bench::must(c.run("UPDATE maps SET display_name = ?1, version = '1', creator = 'Ann', filename = ?2, "
                                 "category_hint = NULL, updated_at = datetime('now') WHERE id = ?3",
                                 r.display, r.original, r.id));
      vantrel::bench::must(c.run("INSERT INTO map_filename_history (map_id, old_filename, new_filename, source) "
                                 "VALUES (?1, ?2, ?3, 'restore')",
                                 r.id, r.clean, r.original));
      vantrel::bench::must(tx.commit());
    }
    for (const auto& m : lib.merged) {
      if (::rename((lib.ugc / "_Archive" / m.archived).c_str(), (lib.ugc / m.original).c_str()) != 0)
        fail("rename " + m.archived);
      auto tx = vantrel::bench::must(c.begin());
      // The map comes back under its former id, and before the next statement points the version
      // row at it.
      vantrel::bench::must(c.run("INSERT INTO maps (id, filename, display_name, status) VALUES (?1, ?2, ?3, 'installed')",
                                 m.gone, m.original, m.original));
      // The stored name is cleared because the file is back in the UGC folder.
      vantrel::bench::must(c.run("UPDATE map_versions SET map_id = ?1, is_current = 1, stored_filename = NULL "
                                 "WHERE id = ?2",
                                 m.gone, m.version));
      vantrel::bench::must(c.run("UPDATE maps SET tags = '[]', updated_at = datetime('now') WHERE id = ?1", m.keep));
      vantrel::bench::must(tx.commit());
    }
  });
}

}  // namespace

int main() {
  const fs::path dir = make_scratch("vantrel-undo-bench", 512u << 20);
  std::vector<double> medians;
  for (int maps : {1000, 10000}) {
    Library lib = build(dir, maps);
    std::vector<double> ours, plain;
    for (int r = 0; r < 5; ++r) {
      ours.push_back(undo_once(lib));
      put_pass_back(lib);
      plain.push_back(reference_once(lib));
      put_pass_back(lib);
    }
    std::sort(ours.begin(), ours.end());
    std::sort(plain.begin(), plain.end());
    // Index 2 is the middle of the five sorted values, so it depends on the loop's count of 5.
    const double a = ours[2], ref = plain[2];
    medians.push_back(a);
    std::printf("%5d maps: undo of %d entries and %d merges %8.1f ms   plain renames + SQL %7.1f ms (%.2fx, goal <= 5x: %s)\n",
                maps, kRenamed, kPairs, a, ref, a / ref, verdict(a / ref <= 5));
  }
  // Both libraries undo the same 550 changes, so this ratio shows what the library's size alone
  // adds. It relies on the small library running first: 20 ms and then 60 ms would give 3.00x.
  const double growth = medians[1] / medians[0];
  std::printf("growth for 10x the maps: %.2fx (goal <= 12x: %s)\n", growth, verdict(growth <= 12));
  return 0;
}
