/*
 * Pins the two texts an error can give: the technical display text and the message for the user,
 * which follows the language flag. user_text joins them, putting the display text on a second,
 * labelled line, except for errors of kind User, which consist of their own message. The flag is
 * global and the tests expect to start in German, so a test that switches it has to put it back,
 * either with LangGuard or by hand. The wanted system texts and numbers are those of Linux.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/language.hpp"

namespace vantrel {
namespace {

// Switches the language for one scope. The destructor sets German, not the language that was
// active before, so a nested guard would end the outer one's English early. It also runs when a
// failed ASSERT leaves the test.
struct LangGuard {
  explicit LangGuard(Lang l) { set_lang(l); }
  ~LangGuard() { set_lang(Lang::De); }
};

TEST(ErrorText, DisplayTextPerKind) {
  struct Case {
    Error e;
    std::string display;
  };
  // db_too_new takes the schema found first and the supported one second. The row with -3 shows
  // that a negative schema number is printed as it is.
  const Case cases[] = {
      {Error::io_kind(IoKind::NotFound, "gone"), "I/O error: gone"},
      {Error::db("no such table: x"), "Database error: no such table: x"},
      {Error::json("bad at line 1 column 2"), "JSON error: bad at line 1 column 2"},
      {Error::config("unsupported language: fr"), "Configuration error: unsupported language: fr"},
      {Error::user("Nope"), "Nope"},
      {Error::db_too_new(19, 18), "Database is from a newer version (schema 19, this app supports 18)"},
      {Error::db_too_new(-3, 18), "Database is from a newer version (schema -3, this app supports 18)"},
      {Error::data_move("/a", "/b", "boom"), "Moving data from /a to /b failed: boom"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.e.display(), c.display);
  // From an errno value the text is made of the system's own wording plus the number, here 2 for
  // ENOENT.
  EXPECT_EQ(Error::io(ENOENT).display(), "I/O error: No such file or directory (os error 2)");
  // Checks just that the display text ends with the given `x`; the words before it are left open.
  EXPECT_EQ(Error::shell("x").display().rfind("x"), Error::shell("x").display().size() - 1);
}

TEST(ErrorText, UserTextAddsDetailLineInFlagLanguage) {
  Error cfg = Error::config("unsupported language: fr");
  EXPECT_EQ(error::user_text(cfg),
            "Das hat nicht geklappt.\nTechnische Angabe: Configuration error: unsupported language: fr");
  // Declared in the middle on purpose: the check above needs German, the one below English, both
  // on the same error object.
  LangGuard en(Lang::En);
  EXPECT_EQ(error::user_text(cfg), "That didn't work.\nTechnical details: Configuration error: unsupported language: fr");
}

TEST(ErrorText, EmptyUserTextHasNoDetailLine) {
  // With an empty message there is nothing to explain, so neither the label nor a line break may
  // appear.
  EXPECT_EQ(error::user_text(Error::user("")), "");
  // The JSON form is a complete string literal: a"b comes back with outer quotes and a backslash
  // before the inner one.
  EXPECT_EQ(error::user_text_json(Error::user("a\"b")), "\"a\\\"b\"");
}

TEST(ErrorText, DataMoveNamesOnlyOldFolderInMessage) {
  LangGuard en(Lang::En);
  // The three texts are the old folder, the new folder and the cause. The message tells the user
  // where the data still lies, while the new folder and the cause appear in the technical line
  // alone.
  Error e = Error::data_move("/old", "/new", "disk gone");
  EXPECT_EQ(error::user_message(e), "Vantrel could not move your data to the new folder. It is still unchanged in /old.");
  EXPECT_EQ(error::user_text(e),
            "Vantrel could not move your data to the new folder. It is still unchanged in /old.\n"
            "Technical details: Moving data from /old to /new failed: disk gone");
}

TEST(ErrorText, ErrnoClassification) {
  struct Case {
    int err;
    const char* en;
  };
  // Related codes share one message, for example ENOENT and ENOTDIR. EIO belongs to none of the
  // specific groups and gets the general read or write message.
  const Case cases[] = {
      {EBUSY, "The file is in use, for example by PUBG. Close PUBG and try again."},
      {ETXTBSY, "The file is in use, for example by PUBG. Close PUBG and try again."},
      {ENOSPC, "The drive is full."},
      {EDQUOT, "The drive is full."},
      {ENOENT, "The file was not found. It may have been moved or deleted."},
      {ENOTDIR, "The file was not found. It may have been moved or deleted."},
      {EACCES, "No access to the file or folder. It may be read-only."},
      {EPERM, "No access to the file or folder. It may be read-only."},
      {EROFS, "No access to the file or folder. It may be read-only."},
      {EEXIST, "A file with this name already exists there."},
      {ENOTEMPTY, "A file with this name already exists there."},
      {EIO, "A file could not be read or written."},
  };
  LangGuard en(Lang::En);
  for (const auto& c : cases) EXPECT_EQ(error::user_message(Error::io(c.err)), c.en) << c.err;
  // Built from a kind without an errno value. InvalidData also ends at the general message, and
  // the text given to it does not show up there.
  EXPECT_EQ(error::user_message(Error::io_kind(IoKind::InvalidData, "stream did not contain valid UTF-8")),
            "A file could not be read or written.");
}

TEST(ErrorText, GermanMessages) {
  // The detail `x` must not leak into the message; it belongs to the technical line.
  EXPECT_EQ(error::user_message(Error::db("x")), "Die Datenbank der App ließ sich nicht lesen oder schreiben.");
  EXPECT_EQ(error::user_message(Error::json("x")), "Eine Datei mit Map-Infos ließ sich nicht lesen.");
  EXPECT_EQ(error::user_message(Error::io(ENOSPC)), "Auf dem Laufwerk ist kein Platz mehr.");
  EXPECT_EQ(error::user_message(Error::db_too_new(19, 18)),
            "Deine Daten stammen aus einer neueren Version von Vantrel. Bitte installiere die neueste Version.");
}

TEST(ErrorText, UserMessageOfEveryKindInBothLanguages) {
  struct Case {
    Error e;
    const char* de;
    const char* en;
  };
  // The same error objects are used for both languages. Config and shell errors share one general
  // message, and User texts come back word for word in either language, so their two columns are
  // equal.
  const Case cases[] = {
      {Error::io(EBUSY),
       "Die Datei ist gerade in Benutzung, zum Beispiel von PUBG. Schließe PUBG und versuch es noch einmal.",
       "The file is in use, for example by PUBG. Close PUBG and try again."},
      {Error::io(EDQUOT), "Auf dem Laufwerk ist kein Platz mehr.", "The drive is full."},
      {Error::io_kind(IoKind::NotFound, "gone"),
       "Die Datei wurde nicht gefunden. Vielleicht wurde sie verschoben oder gelöscht.",
       "The file was not found. It may have been moved or deleted."},
      {Error::io(EROFS), "Kein Zugriff auf die Datei oder den Ordner. Vielleicht ist sie schreibgeschützt.",
       "No access to the file or folder. It may be read-only."},
      {Error::io(ENOTEMPTY), "Eine Datei mit diesem Namen gibt es dort schon.",
       "A file with this name already exists there."},
      {Error::io(EINVAL), "Eine Datei ließ sich nicht lesen oder schreiben.", "A file could not be read or written."},
      {Error::db("x"), "Die Datenbank der App ließ sich nicht lesen oder schreiben.",
       "The app's database could not be read or written."},
      {Error::json("x"), "Eine Datei mit Map-Infos ließ sich nicht lesen.", "A file with map info could not be read."},
      {Error::config("x"), "Das hat nicht geklappt.", "That didn't work."},
      {Error::shell("x"), "Das hat nicht geklappt.", "That didn't work."},
      {Error::user("Nur so"), "Nur so", "Nur so"},
      {Error::user(""), "", ""},
      {Error::db_too_new(19, 18),
       "Deine Daten stammen aus einer neueren Version von Vantrel. Bitte installiere die neueste Version.",
       "Your data comes from a newer version of Vantrel. Please install the latest version."},
      {Error::data_move("/alt", "/neu", "x"),
       "Vantrel konnte deine Daten nicht in den neuen Ordner übernehmen. Sie liegen unverändert in /alt.",
       "Vantrel could not move your data to the new folder. It is still unchanged in /alt."},
  };
  for (const auto& c : cases) {
    // No guard is set before this loop: it relies on the flag still being German.
    EXPECT_EQ(error::user_message(c.e), c.de) << c.e.display();
    const bool user = c.e.kind() == ErrorKind::User;
    // The wanted text is put together from display(), so this checks how the parts are joined. The
    // display texts themselves are fixed in DisplayTextPerKind.
    EXPECT_EQ(error::user_text(c.e), user ? c.de : std::string(c.de) + "\nTechnische Angabe: " + c.e.display());
  }
  // Has to come after the German loop; from here to the end of the test the flag is English.
  LangGuard en(Lang::En);
  for (const auto& c : cases) {
    EXPECT_EQ(error::user_message(c.e), c.en) << c.e.display();
    const bool user = c.e.kind() == ErrorKind::User;
    EXPECT_EQ(error::user_text(c.e), user ? c.en : std::string(c.en) + "\nTechnical details: " + c.e.display());
  }
}

TEST(ErrorText, UnsupportedLanguageKeepsTheFlag) {
  auto r = set_lang_code("fr");
  ASSERT_FALSE(r.ok());
  // The flag was German before the refused call, so German here means that the failure changed
  // nothing.
  EXPECT_TRUE(is_german());
  EXPECT_EQ(error::user_text(std::move(r).error()),
            "Das hat nicht geklappt.\nTechnische Angabe: Configuration error: unsupported language: fr");
  ASSERT_TRUE(set_lang_code("en").ok());
  EXPECT_FALSE(is_german());
  // Checks the switch back and also leaves the flag as the following tests expect it.
  ASSERT_TRUE(set_lang_code("de").ok());
  EXPECT_TRUE(is_german());
}

TEST(ErrorText, IoDisplayNamesContextAndOsCode) {
  // The optional second argument is context and goes in front of the system text: `open /x`, then
  // the wording for EACCES, which is 13.
  Error e = Error::io(EACCES, "open /x");
  EXPECT_EQ(e.display(), "I/O error: open /x: Permission denied (os error 13)");
  EXPECT_EQ(e.io_kind(), IoKind::PermissionDenied);
  EXPECT_EQ(e.os_code(), 13);
  // An error made from a kind alone has no system code behind it and reports 0.
  EXPECT_EQ(Error::io_kind(IoKind::NotFound, "gone").os_code(), 0);
}

TEST(ErrorText, TextFollowsFlagAtBuildTime) {
  // The error is built once, under German. Both messages come from this one object, so the
  // language is looked up when the text is made, not when the error is created.
  Error e = Error::io(ENOENT);
  std::string de = error::user_message(e);
  set_lang(Lang::En);
  std::string en = error::user_message(e);
  // Set back before the checks, which need just the two stored strings.
  set_lang(Lang::De);
  EXPECT_NE(de, en);
  EXPECT_EQ(de, "Die Datei wurde nicht gefunden. Vielleicht wurde sie verschoben oder gelöscht.");
}

}  // namespace
}  // namespace vantrel
