// Variant links: the label rules, the link refusals, what a link writes, the
// dismissed suggestion, and the cleanup's record and restore of the columns.
#include <gtest/gtest.h>

#include "db/categories.hpp"
#include "db/variants.hpp"
#include "support/catalog_test.hpp"

namespace vantrel::db {
namespace {

using test::ok;
using test::refusal;
using test::Texts;

// Links maps as variants through set_map_variant and checks which labels and originals are refused
// and what an accepted link writes to the map's row. link() sends label, fix mark and original as
// one update, while current_version() uses plain SQL to give a map the version that a link then
// records as its base. Refusals are compared in both languages, so the text also shows which rule
// answered. The later tests dismiss a suggestion, then record a map's columns with
// record_journal_entries and bring them back with set_variant.
class Variants : public test::CatalogTest {
 protected:
  Status link(int64_t id, const std::string& label, std::optional<int64_t> of, bool fix = false) {
    return set_map_variant(c(), id, VariantUpdate{label, fix, of});
  }
  void current_version(int64_t map, const std::string& label) {
    // Older versions are demoted, not deleted, so a variant can still point at one that is no
    // longer current. The new label also serves as the file hash, because ?2 fills both columns.
    ok(c().run("UPDATE map_versions SET is_current = 0 WHERE map_id = ?1", map));
    ok(c().run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, is_current) "
               "VALUES (?1, ?2, ?2, 'manual', 1)",
               map, label));
  }
};

TEST_F(Variants, LabelRulesInTheirOrder) {
  int64_t id = add("a.pugc");
  const std::string forty = std::string(38, 'x') + "äö";  // 40 characters, 42 bytes
  // Trimming comes before the length check: 43 characters go in with the blanks, and the 40 that
  // remain are just within the limit.
  ok(link(id, "  " + forty + " ", std::nullopt));
  EXPECT_EQ(text("SELECT variant_label FROM maps WHERE id = ?1", id), forty);
  ok(link(id, "Night-Edit", std::nullopt));  // a hyphen without blanks around it

  struct Case {
    std::string label;
    Texts want;
  };
  const Texts brackets{"Eckige Klammern sind in der Bezeichnung nicht möglich.",
                       "Square brackets are not allowed in the label."};
  // forty + "y" has 41 characters, one too many. "a/[b" breaks both the bracket rule and the file
  // name rule, and must be answered with the bracket text. The zero-width space is invisible but
  // refused like the slash.
  for (const Case& k : {
           Case{"   ", {"Die Bezeichnung ist leer.", "The label is empty."}},
           Case{forty + "y", {"Die Bezeichnung ist zu lang (höchstens 40 Zeichen).",
                              "The label is too long (40 characters max)."}},
           Case{"[x]", brackets},
           Case{"a/[b", brackets},  // the earlier rule wins
           Case{"Night - Edit", {"„ - “ trennt im Dateinamen den Creator und ist in der Bezeichnung nicht möglich.",
                                 "“ - ” separates the creator in the file name and is not allowed in the label."}},
           Case{"a/b", {"Die Bezeichnung enthält Zeichen, die in Dateinamen nicht erlaubt sind.",
                        "The label contains characters that are not allowed in file names."}},
           Case{"zero\u200Bwidth", {"Die Bezeichnung enthält Zeichen, die in Dateinamen nicht erlaubt sind.",
                                     "The label contains characters that are not allowed in file names."}},
       }) {
    SCOPED_TRACE(k.label);
    EXPECT_EQ(refusal([&] { return link(id, k.label, std::nullopt); }), k.want);
  }
  // Still the last accepted label, so none of the refused calls wrote anything.
  EXPECT_EQ(text("SELECT variant_label FROM maps WHERE id = ?1", id), "Night-Edit");
}

TEST_F(Variants, LinkRefusals) {
  int64_t base = add("base.pugc", "Base");
  int64_t other = add("other.pugc");
  int64_t v = add("v.pugc");
  // The link copies the display name of base to v. That is why the last case below is refused with
  // “Base” and not with a name of v's own.
  ok(link(v, "Fix", base, true));
  int64_t nameless_variant = add("nameless.pugc");
  ok(link(nameless_variant, "Edit", base));

  struct Case {
    const char* what;
    int64_t id;
    std::optional<int64_t> of;
    Texts want;
  };
  // Together these keep links one level deep: a map with variants cannot become one, and a variant
  // cannot serve as an original. A map with variants is refused even when the update names no
  // original.
  for (const Case& k : {
           Case{"unknown map", 999, base, {"Map 999 nicht gefunden.", "Map 999 not found."}},
           // Other maps name `base` as their original, with or without a new one.
           Case{"has variants", base, other,
                {"Von dieser Map hängen Varianten ab — sie kann nicht selbst Variante werden.",
                 "Variants depend on this map — it cannot become a variant itself."}},
           Case{"has variants, no original", base, std::nullopt,
                {"Von dieser Map hängen Varianten ab — sie kann nicht selbst Variante werden.",
                 "Variants depend on this map — it cannot become a variant itself."}},
           Case{"itself", other, other,
                {"Eine Map kann nicht Variante von sich selbst sein.", "A map cannot be a variant of itself."}},
           Case{"missing original", other, 999, {"Original nicht gefunden.", "Original not found."}},
           Case{"original is a variant (display name)", other, v,
                {"„Base“ ist selbst eine Variante — bitte deren Original wählen.",
                 "“Base” is itself a variant — please choose its original."}},
       }) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(refusal([&] { return link(k.id, "Night", k.of); }), k.want);
  }
  // An original without display name is named by its file name.
  ok(c().run("UPDATE maps SET display_name = NULL WHERE id = ?1", nameless_variant));
  EXPECT_EQ(refusal([&] { return link(other, "Night", nameless_variant); }),
            (Texts{"„nameless.pugc“ ist selbst eine Variante — bitte deren Original wählen.",
                   "“nameless.pugc” is itself a variant — please choose its original."}));
  // The map used in most refusals must end without a link, so a refusal may not leave a
  // half-written one.
  EXPECT_EQ(integer("SELECT variant_of FROM maps WHERE id = ?1", other), std::nullopt);
}

TEST_F(Variants, LinkTakesOverTheOriginalOnlyWhenItChanges) {
  int64_t a = add("a.pugc", "Alpha", "Ann");
  current_version(a, "a1");
  int64_t b = add("b.pugc", "Beta", std::nullopt);
  int64_t v = add("v.pugc", "Mine", "Me");

  // A first link replaces Mine and Me with the names of the original and records its current
  // version, a1, as the base.
  ok(link(v, " Fix ", a, true));
  MapRecord m = map(v);
  EXPECT_EQ(m.variant_label, "Fix");
  EXPECT_TRUE(m.variant_fix);
  EXPECT_EQ(m.variant_of, a);
  EXPECT_EQ(m.display_name, "Alpha");
  EXPECT_EQ(m.creator, "Ann");
  EXPECT_EQ(m.variant_base_label, "a1");

  // Same original again: names and base version stay, even after edits and a
  // newer version of the original.
  ok(c().run("UPDATE maps SET display_name = 'Edited' WHERE id = ?1", v));
  // The original now stands at a2 while v keeps a1 as its base; this difference is what
  // variant_outdated reports.
  current_version(a, "a2");
  // Label and fix mark are written on every accepted link, even to the same original. The fix
  // argument is left at false here, so the mark from the first link goes.
  ok(link(v, "Night", a));
  m = map(v);
  EXPECT_EQ(m.display_name, "Edited");
  EXPECT_EQ(m.variant_base_label, "a1");
  EXPECT_TRUE(m.variant_outdated);
  EXPECT_FALSE(m.variant_fix);

  // Another original: its names (an absent creator written as absent) and no
  // base version when it has no current one.
  ok(link(v, "Night", b));
  m = map(v);
  EXPECT_EQ(m.display_name, "Beta");
  EXPECT_EQ(m.creator, std::nullopt);
  EXPECT_EQ(m.variant_base_label, std::nullopt);

  // No original: the base version goes, the names stay.
  ok(link(v, "Night", a));
  // The link to a just before gave v a base version to lose. Unlinking does not bring back the
  // name Mine; v stays Alpha.
  ok(link(v, "Night", std::nullopt));
  m = map(v);
  EXPECT_EQ(m.variant_of, std::nullopt);
  EXPECT_EQ(integer("SELECT variant_base_version_id FROM maps WHERE id = ?1", v), std::nullopt);
  EXPECT_EQ(m.display_name, "Alpha");
}

TEST_F(Variants, DismissingTheSuggestion) {
  int64_t id = add("Sky Arena Fixed.pugc", "Sky Arena Fixed");
  add("Sky Arena.pugc", "Sky Arena");
  // Without a suggestion to begin with, the check after the dismissal would pass for nothing, so
  // the test stops here.
  ASSERT_TRUE(map(id).variant_suggestion);
  age(id);
  ok(dismiss_variant_hint(c(), id));
  EXPECT_FALSE(map(id).variant_suggestion);
  EXPECT_FALSE(touched(id));
  // total_changes() counts the rows changed on the connection since it was opened. An equal count
  // afterwards shows that dismissing for an unknown map succeeds without changing a row.
  const int64_t before = count("SELECT total_changes()");
  ok(dismiss_variant_hint(c(), 999));
  EXPECT_EQ(count("SELECT total_changes()"), before);
}

TEST_F(Variants, JournalEntriesAndTheirRestore) {
  int64_t a = add("a.pugc", "Alpha");
  current_version(a, "a1");
  // RACE occurs in this test only in this file name. The final game_mode check relies on it once
  // the manual category is gone, although the hint says TDM.
  int64_t v = add("RACE - v.pugc", "Mine", "Me", "1.0");
  ok(link(v, "Fix", a, true));
  ok(c().run("INSERT INTO categories (name, sort_order) VALUES ('Sniper', 99)"));
  ok(set_category(c(), {v}, CategoryChoice::set("Sniper")));
  ok(c().run("UPDATE maps SET category_hint = 'TDM' WHERE id = ?1", v));

  std::vector<Entry> appended;
  // The callback receives the collected entries, and its Status decides the outcome. The unknown
  // ids stand on both sides of v, so skipping one must not end the run.
  auto entries = ok(record_journal_entries(c(), {999, v, 998}, [&](const std::vector<Entry>& e) -> Status {
    appended = e;
    return {};
  }));
  ASSERT_EQ(entries.size(), 1u);  // ids without map are passed over
  EXPECT_EQ(appended.size(), 1u);
  // A reference into entries, which has to stay alive and unchanged until set_variant has used e
  // below.
  const Entry& e = entries[0];
  EXPECT_EQ(e.map_id, v);
  EXPECT_EQ(e.display_name, "Alpha");
  EXPECT_EQ(e.manual_category, CategoryChoice::set("Sniper"));
  EXPECT_EQ(e.category_hint, "TDM");
  ASSERT_TRUE(e.variant);
  EXPECT_EQ(e.variant->label, "Fix");
  EXPECT_TRUE(e.variant->fix);
  EXPECT_EQ(e.variant->of, a);
  EXPECT_TRUE(e.variant->base_version_id);

  // A failing journal write leaves nothing behind and is the result.
  auto failed = record_journal_entries(c(), {v}, [](const std::vector<Entry>&) -> Status {
    return Error::db("disk full");
  });
  EXPECT_FALSE(failed);

  // The original and the category are gone meanwhile: the link is dropped,
  // the category becomes automatic, the rest comes back.
  ok(c().run("UPDATE maps SET variant_of = NULL, variant_label = NULL, display_name = 'Changed' WHERE id = ?1", v));
  // From here e.variant->of names a row that no longer exists, so set_variant cannot simply write
  // the recorded id back.
  ok(c().run("DELETE FROM maps WHERE id = ?1", a));
  ok(c().run("DELETE FROM categories WHERE name = 'Sniper'"));
  ok(set_variant(c(), e));
  MapRecord m = map(v);
  EXPECT_EQ(m.display_name, "Alpha");
  EXPECT_EQ(m.category_source, "auto");
  EXPECT_EQ(m.game_mode, "RACE");
  // The label returns although its original is gone, since a label may stand without a link. The
  // base version may not, and is checked as NULL below.
  EXPECT_EQ(m.variant_label, "Fix");
  EXPECT_EQ(m.variant_of, std::nullopt);
  EXPECT_EQ(integer("SELECT variant_base_version_id FROM maps WHERE id = ?1", v), std::nullopt);
}

}  // namespace
}  // namespace vantrel::db
