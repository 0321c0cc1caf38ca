// A map's picture list: its order, the title picture after choosing and
// reordering, the changed-images refusal, fit and origin, and deletion with
// what becomes of the file.
#include <gtest/gtest.h>

#include "pictures/picture_fixture.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using db::ScreenshotFit;
using db::ScreenshotOrigin;
using test::png;
using test::refusal;
using test::Texts;

// Calls the list functions of `db` and `screenshots` directly, without the commands, mostly on a
// map with three pictures at positions 0, 1 and 2. The primary picture is the title, and the map
// row repeats its path as the thumbnail, so tests check both after a change. `conn()` keeps the
// catalog locked between statements, whereas helpers such as `list`, `text` and `sql` go through
// the catalog themselves; `unlock()` therefore comes between a change and reading it back.
const Texts kChanged{"Die Bilder haben sich inzwischen geändert – bitte noch einmal.",
                     "The images have changed in the meantime — please try again."};

std::string n(int64_t v) { return std::to_string(v); }

class PictureList : public test::PictureTest {
 protected:
  // The order of the adds matters: `a` comes first and is the title, then `b2` and `c` follow.
  void SetUp() override {
    map = add_map("Alpha.pugc");
    a = add(map, png("a"));
    b2 = add(map, png("b"));
    c = add(map, png("c"));
  }
  // The first call takes the lock and later calls reuse it. The reference must not be used after
  // `unlock()`, which drops the guard.
  db::Conn& conn() {
    if (!guard) guard.emplace(test::ok(db().lock()));
    return guard->conn();
  }
  void unlock() { guard.reset(); }
  std::string path_of(int64_t id) { return *text("SELECT path FROM screenshots WHERE id = " + n(id)); }
  std::vector<int64_t> ids() {
    std::vector<int64_t> out;
    for (const auto& s : list(map)) out.push_back(s.id);
    return out;
  }
  // "id:position:primary" in list order.
  std::string rows() {
    // The inner SELECT puts the rows in list order before they are joined; with ids 1 to 3 a fresh
    // map reads "1:0:1 2:1:0 3:2:0". Without rows `group_concat` gives NULL, which becomes an
    // empty string.
    return text("SELECT group_concat(id || ':' || position || ':' || is_primary, ' ') FROM "
                "(SELECT * FROM screenshots WHERE map_id = " + n(map) + " ORDER BY position, id)")
        .value_or("");
  }
  std::optional<std::string> thumbnail() { return text("SELECT thumbnail_path FROM maps WHERE id = " + n(map)); }
  // Puts a fixed past time on the maps, so that a new stamp shows at once without waiting for the
  // clock to move on.
  void age() { sql("UPDATE maps SET updated_at = '2000-01-01 00:00:00'"); }
  // Means something only after `age()`; without it the stamp differs from the fixed time anyway.
  bool touched() { return text("SELECT updated_at FROM maps WHERE id = " + n(map)) != "2000-01-01 00:00:00"; }

  // The second picture is `b2` because `b` is already the bridge fixture in the base class.
  int64_t map = 0, a = 0, b2 = 0, c = 0;
  // As a member of the derived class it is destroyed before the base's bridge, so a test may end
  // with the lock still held.
  std::optional<db::Guard> guard;
};

using PictureOrder = test::PictureTest;

TEST_F(PictureOrder, ByPositionThenIdWithFitAndOriginReadStrictly) {
  int64_t other = add_map("Bravo.pugc");
  // Ids 5 and 3 share position 0 and 5 is inserted first, so the expected order 3, 5, 4 needs the
  // id as second key. The unknown fit 'odd' must read as no fit, like NULL.
  sql("INSERT INTO screenshots (id, map_id, path, position, origin, fit) VALUES "
      "(5, " + n(other) + ", '/p/5', 0, 'own', 'odd'), (3, " + n(other) + ", '/p/3', 0, 'external', NULL), "
      "(4, " + n(other) + ", '/p/4', 1, 'external', 'whole')");
  auto shots = list(other);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].id, 3);
  EXPECT_EQ(shots[1].id, 5);
  EXPECT_EQ(shots[2].id, 4);
  EXPECT_EQ(shots[1].origin, ScreenshotOrigin::Own);
  EXPECT_EQ(shots[0].origin, ScreenshotOrigin::External);
  EXPECT_EQ(shots[1].fit, std::nullopt);
  EXPECT_EQ(shots[0].fit, std::nullopt);
  EXPECT_EQ(shots[2].fit, ScreenshotFit::Whole);
  EXPECT_EQ(shots[2].map_id, other);
  EXPECT_TRUE(list(12345).empty());
}

TEST_F(PictureList, ChoosingTheTitlePictureMovesItToTheFront) {
  age();
  test::ok(db::set_primary_screenshot(conn(), c));
  unlock();
  // `c` goes from position 2 to 0, and the other two move down one place without changing their
  // order.
  EXPECT_EQ(rows(), n(c) + ":0:1 " + n(a) + ":1:0 " + n(b2) + ":2:0");
  EXPECT_EQ(thumbnail(), path_of(c));
  EXPECT_TRUE(touched());

  // Choosing it again still renumbers and stamps the map.
  sql("UPDATE screenshots SET position = position * 3");
  // The positions are now 0, 3 and 6, so the 0, 1 and 2 expected below can come only from the
  // second call, even though `c` is the title already.
  age();
  test::ok(db::set_primary_screenshot(conn(), c));
  unlock();
  EXPECT_EQ(rows(), n(c) + ":0:1 " + n(a) + ":1:0 " + n(b2) + ":2:0");
  EXPECT_TRUE(touched());

  EXPECT_EQ(refusal([&] { return db::set_primary_screenshot(conn(), 999); }),
            (Texts{"Bild 999 nicht gefunden.", "Image 999 not found."}));
}

TEST_F(PictureList, ReorderingTakesExactlyTheMapsPicturesAndMakesTheFirstTheTitle) {
  test::ok(db::reorder_screenshots(conn(), map, {b2, c, a}));
  unlock();
  EXPECT_EQ(rows(), n(b2) + ":0:1 " + n(c) + ":1:0 " + n(a) + ":2:0");
  EXPECT_EQ(thumbnail(), path_of(b2));

  int64_t other_map = add_map("Bravo.pugc");
  int64_t foreign = add(other_map, png("f"));
  // The lists are, in turn: one picture short, one too many, a repeat in place of `a`, another
  // map's picture in place of `a`, and empty. The third and fourth have the right length, so
  // comparing sizes alone would let them through.
  const std::vector<int64_t> wrong[] = {{b2, c}, {b2, c, a, foreign}, {b2, c, c}, {b2, c, foreign}, {}};
  const std::string before = rows();
  for (const auto& ids : wrong) {
    EXPECT_EQ(refusal([&] { return db::reorder_screenshots(conn(), map, ids); }), kChanged) << ids.size();
    unlock();
    // A refusal must come without a partial change: both the order and the title stay.
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(thumbnail(), path_of(b2));
  }

  int64_t empty_map = add_map("Charlie.pugc");
  // The empty list refused above is right here, since it names exactly the pictures of a map that
  // has none.
  EXPECT_TRUE(db::reorder_screenshots(conn(), empty_map, {}).ok());
}

TEST_F(PictureList, FitAndOriginChangeOnlyThePicture) {
  // The stamp is aged once, so the single check after the loop covers the fit changes and the
  // origin changes together.
  age();
  test::ok(db::set_screenshot_fit(conn(), a, ScreenshotFit::Fill));
  unlock();
  EXPECT_EQ(list(map)[0].fit, ScreenshotFit::Fill);
  test::ok(db::set_screenshot_fit(conn(), a, std::nullopt));
  unlock();
  EXPECT_EQ(list(map)[0].fit, std::nullopt);

  struct Case {
    const char* text;
    const char* stored;
  } const origins[] = {{"own", "own"}, {"OWN", "external"}, {"", "external"}, {"external", "external"}};
  // The first case stores "own", so the second must actively turn the row back to "external" and
  // cannot pass on an old value.
  for (const auto& k : origins) {
    test::ok(db::set_screenshot_origin(conn(), a, db::origin_from_text(k.text)));
    unlock();
    EXPECT_EQ(text("SELECT origin FROM screenshots WHERE id = " + n(a)), k.stored) << k.text;
  }
  EXPECT_FALSE(touched());

  const Texts gone{"Bild 999 nicht gefunden.", "Image 999 not found."};
  EXPECT_EQ(refusal([&] { return db::set_screenshot_fit(conn(), 999, std::nullopt); }), gone);
  EXPECT_EQ(refusal([&] { return db::set_screenshot_origin(conn(), 999, ScreenshotOrigin::Own); }), gone);
}

TEST_F(PictureList, DeletingAPictureThatIsNotTheTitleChangesNothingElse) {
  // Leaves a gap after `b2`. `c` is still expected at 4 afterwards, because a deletion does not
  // renumber the rest.
  sql("UPDATE screenshots SET position = 4 WHERE id = " + n(c));
  age();
  const fs::path file = path_of(b2);
  test::ok(screenshots::delete_screenshot(db(), root(), b2));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(rows(), n(a) + ":0:1 " + n(c) + ":4:0");
  EXPECT_EQ(thumbnail(), path_of(a));
  EXPECT_FALSE(touched());
}

TEST_F(PictureList, DeletingTheTitleHandsItOnAndTheLastOneClearsIt) {
  const std::string path_b = path_of(b2);
  test::ok(screenshots::delete_screenshot(db(), root(), a));
  // The next picture in order becomes the title but keeps position 1, so after a deletion the
  // title need not stand at position 0.
  EXPECT_EQ(rows(), n(b2) + ":1:1 " + n(c) + ":2:0");
  EXPECT_EQ(thumbnail(), path_b);

  // `c` goes first so that the title `b2` is the last one left, with no picture to hand the title
  // to.
  test::ok(screenshots::delete_screenshot(db(), root(), c));
  test::ok(screenshots::delete_screenshot(db(), root(), b2));
  EXPECT_EQ(thumbnail(), std::nullopt);
  EXPECT_EQ(test::file_names_in(folder(map)), std::vector<std::string>{});

  EXPECT_EQ(refusal([&] { return screenshots::delete_screenshot(db(), root(), a); }),
            (Texts{"Bild " + n(a) + " nicht gefunden.", "Image " + n(a) + " not found."}));
}

TEST_F(PictureList, AFileStillNamedElsewhereOrOutsideThePictureFolderIsKept) {
  // Another map's row names the same file.
  int64_t other = add_map("Bravo.pugc");
  const std::string shared = path_of(a);
  sql("INSERT INTO screenshots (map_id, path) VALUES (" + n(other) + ", '" + shared + "')");
  // The other map's row still names the file after this row is gone, so the file has to stay.
  test::ok(screenshots::delete_screenshot(db(), root(), a));
  EXPECT_TRUE(fs::exists(shared));

  // A row that names a file outside the data folder, and one whose file is gone.
  const fs::path outside = b.temp() / "mine.png";
  test::write_file(outside, png("mine"));
  sql("INSERT INTO screenshots (map_id, path) VALUES (" + n(map) + ", '" + outside.string() + "')");
  // The row was inserted by hand, so its id is fetched as the highest one, being the newest.
  int64_t outside_id = count("SELECT MAX(id) FROM screenshots");
  test::ok(screenshots::delete_screenshot(db(), root(), outside_id));
  EXPECT_TRUE(fs::exists(outside));

  // A row from a catalog made elsewhere may name any file of the data folder,
  // the catalog itself among them: only the picture folder is ours to clean.
  const fs::path beside = data() / "notes.png";
  test::write_file(beside, png("notes"));
  sql("INSERT INTO screenshots (map_id, path) VALUES (" + n(map) + ", '" + beside.string() + "')");
  test::ok(screenshots::delete_screenshot(db(), root(), count("SELECT MAX(id) FROM screenshots")));
  EXPECT_TRUE(fs::exists(beside));

  // With the file removed beforehand, the deletion must still succeed and take the row away.
  fs::remove(path_of(c));
  EXPECT_TRUE(screenshots::delete_screenshot(db(), root(), c).ok());
  // Four of the map's five rows have been deleted by now: `a`, the two inserted by hand and `c`.
  EXPECT_EQ(ids(), std::vector<int64_t>{b2});
}

}  // namespace
}  // namespace vantrel
