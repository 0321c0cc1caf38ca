// Renaming a map file: the name check, the rename in the map's folder with
// its row and history, the refusals, and what a failed step leaves behind.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/language.hpp"
#include "db/db.hpp"
#include "library/library.hpp"
#include "maps/rename.hpp"
#include "naming/file_name_check.hpp"
#include "platform/fault_injection.hpp"
#include "support/catalog_test.hpp"
#include "support/map_files_fixture.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using platform::testing::FailureScope;
using platform::testing::Op;
using test::refusal;
using test::Texts;

// Checks the name rules by themselves, then the rename of a map file with its row and history, and
// last what builds on it: the proposal, the rename after an edit, the restoring of an earlier name
// and the repair during a scan. The calls go straight to the functions, not through the bridge. A
// rename touches the file and the catalog, so the tests look at both, and often at the history
// too. Failures are planted at the move itself or by a trigger in the catalog, to show that the
// two still agree afterwards.
TEST(FileNameCheck, ReasonsInOrder) {
  struct Case {
    std::string name;
    const char* reason;  // English; empty: valid
  };
  // A name can break several rules, and the expected text shows which is reported: “ .pugc” begins
  // with a blank, but with nothing else before the ending it is the ending that counts. Reserved
  // names are compared without case, up to the first dot and without trailing blanks, so “CON
  // .pugc” and “nul.old.pugc” are caught and “CONFIG.pugc” is not. With the five bytes of “.pugc”,
  // 250 letters make exactly 255 and 251 make one too many.
  const Case cases[] = {
      {"", "empty"},
      {"   ", "empty"},
      {"maps/x.pugc", "only a file name, not a path"},
      {"a\\b.pugc", "only a file name, not a path"},
      {"a:b.pugc", "contains characters that Windows does not allow"},
      {"a?.pugc", "contains characters that Windows does not allow"},
      {"a\tb.pugc", "contains characters that Windows does not allow"},
      {"con.pugc", "name reserved by Windows"},
      {"Com1.pugc", "name reserved by Windows"},
      {"CON .pugc", "name reserved by Windows"},
      {"LPT¹.pugc", "name reserved by Windows"},
      {"nul.old.pugc", "name reserved by Windows"},
      {"CONFIG.pugc", ""},
      {" CON.pugc", "must not begin with a blank or a dot"},
      {" x.pugc", "must not begin with a blank or a dot"},
      {"\u3000x.pugc", "must not begin with a blank or a dot"},
      {"..pugc", "must not begin with a blank or a dot"},
      {".x.pugc", "must not begin with a blank or a dot"},
      {"x .pugc", ""},
      {"\u202e.pugc", "contains invisible text-direction controls"},
      {"Map \u2067x\u2069.pugc", "contains invisible text-direction controls"},
      {"\u200fx.pugc", "contains invisible text-direction controls"},
      {"x.PUGC", ""},
      {"Ärger 漢字.pugc", ""},
      {".pugc", "must end in .pugc"},
      {" .pugc", "must end in .pugc"},
      {"x.pugc.", "must end in .pugc"},
      {"x.pug", "must end in .pugc"},
      {"x.pugc ", "must end in .pugc"},
      {std::string(250, 'a') + ".pugc", ""},
      {std::string(251, 'a') + ".pugc", "too long for the file system (255 bytes max)"},
      // 84 CJK characters take 252 bytes: under the limit in characters, over it in bytes.
      {[] { std::string s; for (int i = 0; i < 84; ++i) s += "漢"; return s; }() + ".pugc",
       "too long for the file system (255 bytes max)"},
  };
  // The reasons in the table are English, so the language is set before the loop.
  set_lang(Lang::En);
  for (const auto& c : cases) {
    Status s = naming::validate_file_name(c.name);
    if (!*c.reason) {
      // The text after << is evaluated only when the check fails, so error() is not asked of a
      // valid result.
      EXPECT_TRUE(s.ok()) << c.name << ": " << s.error().text();
    } else {
      ASSERT_FALSE(s.ok()) << c.name;
      EXPECT_EQ(s.error().text(), "Invalid file name “" + error::shortened(c.name) + "”: " + c.reason);
    }
  }
  set_lang(Lang::De);
  EXPECT_EQ(naming::validate_file_name("a:b.pugc").error().text(),
            "Ungültiger Dateiname „a:b.pugc“: enthält unter Windows verbotene Zeichen");
  // A long name is cut to 80 characters and “…” in the message, the same shortening the loop
  // applies through error::shortened.
  EXPECT_EQ(naming::validate_file_name(std::string(251, 'a') + ".pugc").error().text(),
            "Ungültiger Dateiname „" + std::string(80, 'a') + "…“: zu lang für das Dateisystem (höchstens 255 Bytes)");
  EXPECT_EQ(naming::validate_file_name(" x.pugc").error().text(),
            "Ungültiger Dateiname „ x.pugc“: darf nicht mit Leerraum oder einem Punkt beginnen");
  EXPECT_EQ(naming::validate_file_name("\u202ex.pugc").error().text(),
            "Ungültiger Dateiname „\u202ex.pugc“: enthält unsichtbare Steuerzeichen der Schreibrichtung");
}

TEST(FileNameCheck, CaseRenameTemporaryName) {
  // A dot in front and a suffix behind. case_rename_target() takes both off again, so the wanted
  // name can be read back from the temporary file alone.
  EXPECT_EQ(naming::case_rename_temp_name("TDM - Arena.pugc"), ".TDM - Arena.pugc.quorvik-rename");
  EXPECT_EQ(naming::case_rename_target(".TDM - Arena.pugc.quorvik-rename"), "TDM - Arena.pugc");
  EXPECT_EQ(naming::case_rename_target("TDM - Arena.pugc"), std::nullopt);
  // Dot and suffix are there but nothing stands between them, so there is no name to go back to.
  EXPECT_EQ(naming::case_rename_target("..quorvik-rename"), std::nullopt);
}

class Rename : public test::MapFilesTest {
 protected:
  // The old name is read from the catalog right before the call, so it agrees with the row even
  // after several renames in a row.
  Status rename_to(int64_t id, const std::string& to, db::RenameSource source = db::RenameSource::SmartRename) {
    std::string from = lib.filename_of(id);
    return rename::rename_map_file(lib.db(), lib.ugc(), id, from, to, source);
  }
  // Gives the history as “old>new:source”, oldest first and joined by “;”. An empty string means
  // that no row was written.
  std::string history(int64_t id) {
    std::string out;
    // The guard has to live until the rows are read, because the statement runs on the connection
    // it gives access to.
    auto g = lib.db().lock();
    auto st = g->conn().prepare(
        "SELECT old_filename, new_filename, source FROM map_filename_history WHERE map_id = ?1 ORDER BY id", id);
    auto r = st->each([&](db::Stmt& s) {
      out += (out.empty() ? "" : ";") + s.col_text(0) + ">" + s.col_text(1) + ":" + s.col_text(2);
    });
    EXPECT_TRUE(r.ok());
    return out;
  }
};

TEST_F(Rename, RefusalsLeaveFileAndRowAlone) {
  int64_t arena = scanned("Arena.pugc");
  scanned("Other.pugc");
  scanned("Über.pugc");
  lib.put("_Archive/Kept.pugc");
  lib.put("Stray.pugc");  // a file no map owns
  struct Case {
    std::string to;
    Texts want;
  };
  // The first four targets differ from a name already taken in letter case alone, so a look-up by
  // exact spelling would miss them. They cover the places a clash can come from: another map's
  // row, a file in the archive and a file in the folder that no map owns.
  const Case cases[] = {
      {"other.PUGC",
       {"Eine andere Map in der Library heißt schon „other.PUGC“.",
        "Another map in the library is already called “other.PUGC”."}},
      // Only full lower-casing finds this one; NOCASE folds ASCII alone.
      {"ÜBER.pugc",
       {"Eine andere Map in der Library heißt schon „ÜBER.pugc“.",
        "Another map in the library is already called “ÜBER.pugc”."}},
      {"KEPT.pugc",
       {"„Kept.pugc“ liegt im Archiv (_Archive) — Umbenennen nicht möglich",
        "“Kept.pugc” is in the archive (_Archive) — cannot rename"}},
      {"stray.pugc",
       {"Im UGC-Ordner gibt es schon „stray.pugc“. Bitte einen anderen Namen wählen.",
        "The UGC folder already contains “stray.pugc”. Please choose a different name."}},
      {"Arena.txt",
       {"Ungültiger Dateiname „Arena.txt“: muss auf .pugc enden", "Invalid file name “Arena.txt”: must end in .pugc"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal([&] { return rename_to(arena, c.to); }), c.want) << c.to;
  }
  // Looked at once after all the refusals: a file, row or history entry changed by one of them
  // would show here.
  EXPECT_EQ(lib.filename_of(arena), "Arena.pugc");
  EXPECT_EQ(names(lib.ugc()), "Arena.pugc|Other.pugc|Stray.pugc|Über.pugc");
  EXPECT_EQ(history(arena), "");

  // The row still names the file, but the disk no longer has it. The person gets a sentence that
  // says so, not a bare system error.
  fs::remove(lib.ugc() / "Arena.pugc");
  EXPECT_EQ(refusal([&] { return rename_to(arena, "Arena v2.pugc"); }),
            (Texts{"Die Datei „Arena.pugc“ gibt es nicht mehr. Vielleicht wurde sie verschoben oder gelöscht.",
                   "The file “Arena.pugc” no longer exists. It may have been moved or deleted."}));
}

TEST_F(Rename, RenamesInTheMapsFolderWithHistoryWithoutPrefix) {
  int64_t arena = scanned("tdm - arena.pugc");
  ASSERT_TRUE(rename_to(arena, "TDM - Arena.pugc").ok());  // letter case only: a plain rename on this file system
  EXPECT_EQ(names(lib.ugc()), "TDM - Arena.pugc");
  EXPECT_EQ(lib.filename_of(arena), "TDM - Arena.pugc");

  // A map on standby is renamed inside _Standby; the history leaves the in-game number out.
  lib.exec("UPDATE maps SET standby = 1, pubg_prefix = '03 ', filename = '03 TDM - Arena.pugc' WHERE id = " +
           std::to_string(arena));
  fs::create_directories(lib.standby());
  // The file is moved to where the row now says it is, under the same name. Row and disk have to
  // match, or the rename would not find its file.
  fs::rename(lib.ugc() / "TDM - Arena.pugc", lib.standby() / "03 TDM - Arena.pugc");
  // The prefix “03 ” is taken off both names for the history, which records “TDM - Arena.pugc” to
  // “TDM - Arena v2.pugc”.
  ASSERT_TRUE(rename_to(arena, "03 TDM - Arena v2.pugc").ok());
  ASSERT_TRUE(rename_to(arena, "TDM - Arena v2.pugc").ok());  // only the prefix goes: no history row
  EXPECT_EQ(names(lib.standby()), "TDM - Arena v2.pugc");
  // Three renames but two rows: without “03 ” the third has the same name on both sides.
  EXPECT_EQ(history(arena),
            "tdm - arena.pugc>TDM - Arena.pugc:smart_rename;TDM - Arena.pugc>TDM - Arena v2.pugc:smart_rename");

  // The same name again: nothing moves, no row, but the row is written.
  lib.exec("UPDATE maps SET updated_at = '2000-01-01 00:00:00'");
  ASSERT_TRUE(rename_to(arena, "TDM - Arena v2.pugc", db::RenameSource::Restore).ok());
  EXPECT_NE(cell("SELECT updated_at FROM maps"), "2000-01-01 00:00:00");
  // The call passed Restore as its source, so a row written by it would contain “restore”.
  EXPECT_EQ(history(arena).find("restore"), std::string::npos);
}

TEST_F(Rename, TheTemporaryRouteIsUndoneWhenItsSecondStepFails) {
  // A second name for the same file stands in for a case-insensitive mount:
  // the target "exists" and is the map's own file, so the rename goes through
  // the temporary name. Its second step meets the extra name and fails; the
  // file is back under its old name and the row unchanged.
  int64_t arena = scanned("tdm - arena.pugc");
  // Both names lead to one and the same file, which is what a look at the target shows on a file
  // system that ignores case.
  fs::create_hard_link(lib.ugc() / "tdm - arena.pugc", lib.ugc() / "TDM - Arena.pugc");
  Status s = rename_to(arena, "TDM - Arena.pugc");
  EXPECT_FALSE(s.ok());
  // The two names from before and no third: the temporary name was cleared away.
  EXPECT_EQ(names(lib.ugc()), "TDM - Arena.pugc|tdm - arena.pugc");
  EXPECT_EQ(lib.filename_of(arena), "tdm - arena.pugc");
}

TEST_F(Rename, FailedStepsLoseNothing) {
  int64_t arena = scanned("Arena.pugc", "ARENA BYTES");
  {
    FailureScope scope;
    // EACCES is a plain failure and must end the rename. EXDEV further down fails the same step
    // but leads to a copy instead.
    platform::testing::fail_next(Op::Rename, EACCES);
    EXPECT_FALSE(rename_to(arena, "Arena v2.pugc").ok());
  }
  EXPECT_EQ(names(lib.ugc()), "Arena.pugc");
  EXPECT_EQ(lib.filename_of(arena), "Arena.pugc");

  // The catalog refuses the new name after the file moved: the file goes back.
  lib.exec("CREATE TRIGGER refuse BEFORE UPDATE OF filename ON maps BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  Status s = rename_to(arena, "Arena v2.pugc");
  ASSERT_FALSE(s.ok());
  // The error handed back is the catalog's own, the reason for the failure, although a move back
  // took place after it.
  EXPECT_EQ(s.error().kind(), ErrorKind::Db);
  EXPECT_EQ(names(lib.ugc()), "Arena.pugc");
  // The trigger would also refuse the rename that follows.
  lib.exec("DROP TRIGGER refuse");

  // Across file systems the file is copied, checked and put in place without replacing.
  {
    FailureScope scope;
    // EXDEV is what the system answers when source and target lie on different file systems, where
    // a rename cannot work. Planting it brings the copy into play without a second file system.
    platform::testing::fail_next(Op::Rename, EXDEV);
    ASSERT_TRUE(rename_to(arena, "Arena v2.pugc").ok());
  }
  EXPECT_EQ(names(lib.ugc()), "Arena v2.pugc");
  // The bytes are compared because this file is a copy; the name alone would not show a short or
  // empty one.
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena v2.pugc"), "ARENA BYTES");
}

// A real file put at the target after the checks, just before the move:
// the rename fails, and both files stay as they were.
TEST_F(Rename, AFileThatAppearsAtTheTargetIsNeverReplaced) {
  int64_t arena = scanned("Arena.pugc", "ARENA BYTES");
  Status s;
  {
    FailureScope scope;
    // The callback runs at the move itself, when the checks have already found the name free.
    // Written any earlier, the file would be met by the check for existing names and the move
    // would never be tried.
    platform::testing::before_next(Op::Rename,
                                   [&] { test::write_file(lib.ugc() / "Arena v2.pugc", "SOMEONE ELSE'S"); });
    s = rename_to(arena, "Arena v2.pugc");
  }
  ASSERT_FALSE(s.ok());
  // The kind shows that the move itself noticed the file. A move that replaces its target would
  // have succeeded and destroyed the other file's bytes.
  EXPECT_EQ(s.error().io_kind(), IoKind::AlreadyExists);
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena.pugc"), "ARENA BYTES");
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena v2.pugc"), "SOMEONE ELSE'S");
  EXPECT_EQ(lib.filename_of(arena), "Arena.pugc");
  EXPECT_EQ(history(arena), "");
}

TEST_F(Rename, ProposalAndRenameAfterEdit) {
  int64_t arena = scanned("arena.pugc");
  lib.exec("UPDATE maps SET display_name = '07 Arena', creator = 'Bob'");
  // Two layers are opened: the outer holds a catalog error, the inner is empty when no map has
  // this id.
  auto map = db::get_map(lib.db(), arena).value().value();
  rename::RenameProposal p = rename::rename_proposal(lib.ugc(), map);
  // The leading “07 ” of the display name is left out and the creator added. The map has no
  // category, so none stands in front.
  EXPECT_EQ(p.proposed, "Arena - Bob.pugc");
  EXPECT_TRUE(p.changes);
  EXPECT_EQ(p.conflict, std::nullopt);

  // A file under the proposed name turns up as a conflict text in the proposal, which is still
  // made; nothing is renamed at this point.
  lib.put("Arena - Bob.pugc");
  set_lang(Lang::En);
  EXPECT_EQ(rename::rename_proposal(lib.ugc(), map).conflict, "Arena - Bob.pugc already exists in the UGC folder");
  // Cleared away so that the rename below finds the name free.
  fs::remove(lib.ugc() / "Arena - Bob.pugc");

  EXPECT_EQ(rename::rename_after_edit(lib.db(), lib.ugc(), arena).value(), "Arena - Bob.pugc");
  // The rename also stores the display name without its number, so “07 Arena” is “Arena” in the
  // row as well as in the file name.
  EXPECT_EQ(cell("SELECT display_name FROM maps"), "Arena");
  EXPECT_EQ(names(lib.ugc()), "Arena - Bob.pugc");
  // Nothing left to change: the present name, nothing written.
  EXPECT_EQ(rename::rename_after_edit(lib.db(), lib.ugc(), arena).value(), "Arena - Bob.pugc");

  lib.exec("UPDATE maps SET status = 'archived'");
  EXPECT_EQ(refusal([&] { return rename::rename_after_edit(lib.db(), lib.ugc(), arena); }).en,
            "Archived maps are not renamed — in the archive they keep their full name and get the PUBG name when "
            "restored.");
  EXPECT_EQ(refusal([&] { return rename::rename_after_edit(lib.db(), lib.ugc(), 999); }),
            (Texts{"Diese Map ist nicht mehr in der Library.", "This map is no longer in the library."}));
}

TEST_F(Rename, DisplayNameNumberCleanUp) {
  struct Case {
    const char* display;
    const char* after;
  };
  // A number goes when it has two digits and a blank or a capital letter follows. “2024 Arena” has
  // four digits and “07arena” goes on in lower case, so both stay. “07” and “07 ” stay because
  // nothing would be left of the name.
  const Case cases[] = {{"07 Arena", "Arena"}, {"07Arena", "Arena"},   {"2024 Arena", "2024 Arena"},
                        {"07arena", "07arena"}, {"07", "07"},           {"07 ", "07 "}};
  int n = 0;
  for (const auto& c : cases) {
    std::string file = "file" + std::to_string(++n) + ".pugc";
    int64_t id = scanned(file);
    // Limited to this map's id, since the maps of the earlier cases are still in the catalog.
    lib.exec("UPDATE maps SET display_name = '" + std::string(c.display) + "' WHERE id = " + std::to_string(id));
    auto r = rename::rename_after_edit(lib.db(), lib.ugc(), id);
    ASSERT_TRUE(r.ok()) << c.display << ": " << r.error().display();
    EXPECT_EQ(cell("SELECT display_name FROM maps WHERE id = " + std::to_string(id)), c.after) << c.display;
  }
}

TEST_F(Rename, RestoreGivesEarlierNamesBackUpToAVersionSwitch) {
  int64_t id = scanned("C.pugc");
  // One chain of names, Z to A to B to C, with a version switch between A and B. The rows name map
  // 1, so the map scanned above must be the first in the catalog. With the marker at 0, all three
  // rows count as stored without the in-game number.
  lib.exec("INSERT INTO map_filename_history (map_id, old_filename, new_filename, source, changed_at) VALUES "
           "(1, 'Z.pugc', 'A.pugc', 'smart_rename', '2024-01-01 00:00:00'),"
           "(1, 'A.pugc', 'B.pugc', 'version', '2024-01-02 00:00:00'),"
           "(1, 'B.pugc', 'C.pugc', 'smart_rename', '2024-01-03 00:00:00');"
           "UPDATE settings SET value = '0' WHERE key = 'history.base_names_from_id';");
  auto restore = [&](const std::string& name) { return rename::restore_filename(lib.db(), lib.ugc(), id, name); };
  EXPECT_EQ(restore("C.pugc").value(), "C.pugc");  // the present name: at once
  // Going back from C, only B was used since the version switch. A and Z belong to the version
  // before it, so giving one back would put that version's name on the present file.
  for (const char* older : {"A.pugc", "Z.pugc"})
    EXPECT_EQ(refusal([&] { return restore(older); }).en,
              std::string("“") + older + "” belonged to another version — activate that version under “Versions” instead.");
  EXPECT_EQ(refusal([&] { return restore("Q.pugc"); }),
            (Texts{"„Q.pugc“ ist kein früherer Name dieser Map.", "“Q.pugc” is not a previous name of this map."}));

  // Rows after the marker were stored without the in-game number: it is put back in front.
  lib.exec("UPDATE maps SET pubg_prefix = '05 ', filename = '05 C.pugc'");
  // The file follows the row to “05 C.pugc”; the restore needs both to agree.
  fs::rename(lib.ugc() / "C.pugc", lib.ugc() / "05 C.pugc");
  EXPECT_EQ(restore("B.pugc").value(), "05 B.pugc");
  EXPECT_EQ(names(lib.ugc()), "05 B.pugc");
  // The number is on the file but not in the history: the rename from “05 C.pugc” to “05 B.pugc”
  // is stored as C to B.
  EXPECT_EQ(cell("SELECT old_filename || '>' || new_filename || ':' || source FROM map_filename_history "
                 "ORDER BY id DESC LIMIT 1"),
            "C.pugc>B.pugc:restore");
  EXPECT_EQ(restore("C.pugc").value(), "05 C.pugc");  // and back again

  // An archived map is refused here too, with a text that names reactivating as the first step.
  lib.exec("UPDATE maps SET status = 'archived'");
  EXPECT_EQ(refusal([&] { return restore("B.pugc"); }).en, "Reactivate the archived map first, then rename it.");
}

TEST_F(Rename, TheScanPutsBackAnInterruptedCaseRename) {
  int64_t arena = scanned("arena.pugc", "ARENA");
  // Cut off after the first step: the row still names the old spelling.
  fs::rename(lib.ugc() / "arena.pugc", lib.ugc() / ".ARENA.pugc.quorvik-rename");
  ASSERT_TRUE(library::rescan(lib.db(), lib.ugc(), lib.root() / "screenshots").ok());
  EXPECT_EQ(names(lib.ugc()), "arena.pugc");
  EXPECT_EQ(lib.filename_of(arena), "arena.pugc");
  // Still a single map: the file was recognized as the one the row belongs to and not taken in as
  // a new one.
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM maps"), 1);
}

}  // namespace
}  // namespace vantrel
