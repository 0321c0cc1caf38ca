// Renaming many maps to their proposed names: the preview's problems, the
// passes that let a chain through, and what each map's result says.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "cleanup/rename_by_scheme.hpp"
#include "core/language.hpp"
#include "maps/rename.hpp"
#include "platform/fault_injection.hpp"
#include "support/map_files_fixture.hpp"

namespace vantrel {
namespace {

class BulkRename : public test::MapFilesTest {
 protected:
  void SetUp() override { set_lang(Lang::En); }
  void TearDown() override { set_lang(Lang::De); }
  int64_t named(const std::string& file, const std::string& display) {
    int64_t id = scanned(file);
    lib.exec("UPDATE maps SET display_name = '" + display + "' WHERE id = " + std::to_string(id));
    return id;
  }
  std::string preview(const std::vector<int64_t>& ids) {
    auto rows = rename::preview_rename_many(lib.db(), lib.ugc(), ids);
    EXPECT_TRUE(rows.ok());
    std::string out;
    for (const auto& r : *rows)
      out += (out.empty() ? "" : "; ") + r.current + ">" + r.proposed + (r.changes ? "" : "=") +
             (r.problem ? " (" + *r.problem + ")" : "");
    return out;
  }
  std::string rename(const std::vector<int64_t>& ids, std::size_t per_commit = cleanup::kRenamesPerCommit) {
    auto results = cleanup::rename_maps_by_scheme(lib.db(), lib.ugc(), ids, per_commit);
    EXPECT_TRUE(results.ok());
    std::string out;
    for (const auto& r : *results)
      out += (out.empty() ? "" : "; ") + std::to_string(r.id) + (r.ok ? " ok " : " no ") + r.filename +
             (r.error ? " (" + *r.error + ")" : "");
    return out;
  }
};

TEST_F(BulkRename, AChainGoesThroughInTwoPassesASwapDoesNot) {
  int64_t a = named("A.pugc", "B"), b = named("B.pugc", "C");
  EXPECT_EQ(preview({a, b}), "A.pugc>B.pugc; B.pugc>C.pugc");
  // Alone, B keeps its name: the file in the way stays the problem.
  EXPECT_EQ(preview({a}), "A.pugc>B.pugc (B.pugc already exists in the UGC folder)");
  EXPECT_EQ(rename({a, b, 999}), std::to_string(a) + " ok B.pugc; " + std::to_string(b) + " ok C.pugc");
  EXPECT_EQ(names(lib.ugc()), "B.pugc|C.pugc");

  int64_t x = named("X.pugc", "Y"), y = named("Y.pugc", "X");
  EXPECT_EQ(preview({x, y}), "X.pugc>Y.pugc; Y.pugc>X.pugc");
  EXPECT_EQ(rename({x, y}),
            std::to_string(x) + " no X.pugc (Another map in the library is already called “Y.pugc”.); " +
                std::to_string(y) + " no Y.pugc (Another map in the library is already called “X.pugc”.)");
  EXPECT_EQ(rename({}), "");
}

TEST_F(BulkRename, MapsOutsideTheGameGetTheirOwnText) {
  int64_t archived = named("Arch.pugc", "Archived One"), trashed = named("Tr.pugc", "Trashed One"),
          wish = named("Wi.pugc", "Wished"), done = named("Done.pugc", "Done"),
          blocked = named("Blocked.pugc", "Foreign Name");
  // After the last scan, which would take the files in the UGC folder for installed maps again.
  lib.exec("UPDATE maps SET status = 'archived' WHERE id = " + std::to_string(archived));
  lib.exec("UPDATE maps SET status = 'trashed' WHERE id = " + std::to_string(trashed));
  lib.exec("UPDATE maps SET status = 'wishlist' WHERE id = " + std::to_string(wish));
  lib.put("Foreign Name.pugc");  // a file no map owns
  EXPECT_EQ(preview({archived, trashed, wish, done, blocked}),
            "Arch.pugc>Archived One.pugc (Archived — reactivate it first); "
            "Tr.pugc>Tr.pugc= (“Trashed One” is in the trash. Restore it first.); "
            "Wi.pugc>Wished.pugc (Archived — reactivate it first); Done.pugc>Done.pugc=; "
            "Blocked.pugc>Foreign Name.pugc (Foreign Name.pugc already exists in the UGC folder)");
  EXPECT_EQ(rename({archived, trashed, wish, done, blocked}),
            std::to_string(archived) + " no Arch.pugc (Archived — reactivate it first); " + std::to_string(trashed) +
                " no Tr.pugc (“Trashed One” is in the trash. Restore it first.); " + std::to_string(wish) +
                " no Wi.pugc (Archived — reactivate it first); " + std::to_string(done) + " ok Done.pugc; " +
                std::to_string(blocked) +
                " no Blocked.pugc (The UGC folder already contains “Foreign Name.pugc”. Please choose a different "
                "name.)");
}

// The rows of a sweep are committed together after its files were moved:
// when the commit cannot be made, every file of the batch goes back to the
// name its row still has; a row refused alone takes only its own file back.
TEST_F(BulkRename, AFailedCommitMovesEveryFileOfItsBatchBack) {
  using platform::testing::Op;
  std::vector<int64_t> ids;
  for (std::string n : {"One", "Two", "Three", "Four", "Five"}) ids.push_back(named(n + ".pugc", n + " New"));
  const std::string before = names(lib.ugc());
  const struct {
    const char* name;
    std::function<void()> arm;
    const char* error;
  } cases[] = {
      {"the folder sync fails", [] { platform::testing::fail_next(Op::Fsync, EIO); },
       "A file could not be read or written."},
      {"the commit is refused",
       [&] {
         // A deferred key is checked by the commit alone, after every row was written.
         lib.exec("CREATE TABLE refuse (map_id INTEGER REFERENCES maps(id) DEFERRABLE INITIALLY DEFERRED)");
         lib.exec("CREATE TRIGGER refuse_commit AFTER UPDATE OF filename ON maps "
                  "BEGIN INSERT INTO refuse VALUES (-1); END");
       },
       "The app's database could not be read or written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::FailureScope scope;
    c.arm();
    auto results = cleanup::rename_maps_by_scheme(lib.db(), lib.ugc(), ids);
    ASSERT_TRUE(results.ok());
    ASSERT_EQ(results->size(), ids.size());
    for (const auto& r : *results) {
      EXPECT_FALSE(r.ok) << r.filename;
      EXPECT_EQ(r.error.value_or(""), c.error);
    }
    EXPECT_EQ(names(lib.ugc()), before);
    EXPECT_EQ(cell("SELECT group_concat(filename, '|') FROM (SELECT filename FROM maps ORDER BY filename)"), before);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM map_filename_history"), "0");
  }
  lib.exec("DROP TRIGGER refuse_commit");

  // One row refused in the first of two batches: only its map keeps its
  // name and file.
  lib.exec("CREATE TRIGGER refuse_two BEFORE UPDATE OF filename ON maps WHEN NEW.filename = 'Two New.pugc' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto n = [&](int k) { return std::to_string(ids[k]); };
  EXPECT_EQ(rename(ids, 3), n(0) + " ok One New.pugc; " + n(1) +
                                " no Two.pugc (The app's database could not be read or written.); " + n(2) +
                                " ok Three New.pugc; " + n(3) + " ok Four New.pugc; " + n(4) + " ok Five New.pugc");
  EXPECT_EQ(names(lib.ugc()), "Five New.pugc|Four New.pugc|One New.pugc|Three New.pugc|Two.pugc");
}

}  // namespace
}  // namespace vantrel
