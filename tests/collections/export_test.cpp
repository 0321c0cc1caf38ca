// Exporting a collection: which maps, playlists and pictures go in, the
// manifest's exact text, the destination and its temporary file, the id and
// sender settings, and the bounds the build keeps for the reader.
#include <gtest/gtest.h>

#include "collections/commands.hpp"
#include "collections/collection_fixture.hpp"
#include "collections/export_fixture.hpp"
#include "collections/manifest_json.hpp"
#include "core/app_state.hpp"
#include "library/hash.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using collection::BuiltCollection;
using test::MapRow;
using test::ok;

// Key and name joined in manifest order, so that one comparison checks the numbering, the names
// and the order together.
std::vector<std::string> names_of(const BuiltCollection& b) {
  std::vector<std::string> out;
  for (const auto& m : b.manifest.maps) out.push_back(m.key + "=" + m.name);
  return out;
}

class Export : public test::ExportTest {};

TEST_F(Export, PlaylistsGiveTheirMapsOnceAtTheFirstPlaceAndNeverFromTheTrash) {
  const int64_t a = add({.file = "A.pugc", .display = "Alpha"});
  // Without a display name the export falls back to the filename less its extension, whatever the
  // extension's case: "Zombie Run.PUGC" becomes "Zombie Run".
  const int64_t b = add({.file = "Zombie Run.PUGC"});
  const int64_t t = add({.file = "T.pugc", .display = "Trashed", .status = "trashed"});
  // The trashed map stands between the other two to show that it uses up no key: the next map is
  // m2, not m3.
  const int64_t first = playlist("First", {b, t, a});
  const int64_t second = playlist("Second", {a});
  // The selection names `second` before `first`, yet the manifest lists First first, so the order
  // of the ids given does not decide. The id 12345 belongs to no playlist here and is passed over
  // without an error.
  auto built = ok(collection::preview_collection(*db, playlists({second, first, 12345})));
  EXPECT_EQ(names_of(built), (std::vector<std::string>{"m1=Zombie Run", "m2=Alpha"}));
  ASSERT_EQ(built.manifest.playlists.size(), 2u);
  EXPECT_EQ(built.manifest.playlists[0].maps, (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(built.manifest.playlists[1].maps, (std::vector<std::string>{"m2"}));
  EXPECT_EQ(built.manifest.scope, collection::CollectionScope::Playlists);

  // An empty selection is a valid one and gives an empty manifest, not a refusal and not the whole
  // library.
  auto none = ok(collection::preview_collection(*db, playlists({})));
  EXPECT_TRUE(none.manifest.maps.empty() && none.manifest.playlists.empty() && none.manifest.categories.empty());
}

TEST_F(Export, ATrashedBaseStillNamesTheVariantAndLendsItsLink) {
  // The blanks around the name and the link are there to be trimmed; both values are expected
  // without them below.
  const int64_t base = add({.file = "Base.pugc", .display = " Base Map ", .source = " https://example.org/base ",
                            .status = "trashed"});
  add({.file = "V.pugc", .display = "Night", .variant_label = "Night", .variant_of = base});
  const int64_t alive = add({.file = "L.pugc", .display = "Live"});
  const int64_t child = add({.file = "C.pugc", .display = "Child", .variant_of = alive});
  auto built = ok(collection::preview_collection(*db, library()));
  // The library comes out by name, not in the order of insertion, and the trashed base gets no key
  // of its own.
  ASSERT_EQ(names_of(built), (std::vector<std::string>{"m1=Child", "m2=Live", "m3=Night"}));
  const auto& night = built.manifest.maps[2];
  // The base is not in the collection, so the variant carries no key for it, only its trimmed
  // name. Where the base is exported, as Live is for Child, the key stands beside the name.
  EXPECT_EQ(*night.variant, (collection::ManifestVariant{"Night", false, std::nullopt, "Base Map"}));
  EXPECT_EQ(night.source_url, "https://example.org/base");
  // Child is m1 and its base m2, so a variant can refer to a map that comes later in the manifest.
  EXPECT_EQ(*built.manifest.maps[0].variant, (collection::ManifestVariant{std::nullopt, false, "m2", "Live"}));
  // Night has no link of its own but takes its base's, so it is not reported. Child and Live have
  // none from either side and are, in manifest order.
  ASSERT_EQ(built.without_link.size(), 2u);
  EXPECT_EQ(built.without_link[0].id, child);
  EXPECT_EQ(built.without_link[1].name, "Live");
}

TEST_F(Export, TheLibraryGivesEveryPlaylistAndNamesTheQuickCollectionInTheUsersLanguage) {
  const int64_t a = add({.file = "A.pugc", .display = "A", .status = "archived"});
  const int64_t w = add({.file = "W.pugc", .display = "W", .status = "wishlist"});
  const int64_t old = playlist("Old", {a});
  // Old is archived here and must still be exported, since the library selection takes archived
  // playlists too. The quick collection gets a map so that it is not empty.
  with([&](db::Conn& c) {
    ok(db::write_archived_playlists(c, {old}));
    int64_t quick = ok(db::ensure_quick_collection(c));
    ok(db::add_to_playlist(c, quick, {w}));
    return 0;
  });
  // Each call builds a new preview from the same catalog, so only the language set beforehand can
  // change the names between two calls.
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& p : ok(collection::preview_collection(*db, library())).manifest.playlists) out.push_back(p.name);
    return out;
  };
  auto de = names();
  set_lang(Lang::En);
  auto en = names();
  EXPECT_NE(std::find(de.begin(), de.end(), "Schnellsammlung"), de.end());
  EXPECT_NE(std::find(en.begin(), en.end(), "Quick collection"), en.end());
  EXPECT_NE(std::find(en.begin(), en.end(), "Old"), en.end());
  // The archived map and the wishlist map both count: of the statuses tried in these tests, only
  // the trash keeps a map out.
  EXPECT_EQ(ok(collection::preview_collection(*db, library())).manifest.maps.size(), 2u);
}

TEST_F(Export, OneSetOfPlaylistsHasOneIdWhateverItsOrder) {
  const int64_t m = add({.file = "M.pugc"});
  const int64_t p3 = playlist("Three", {m});
  const int64_t p7 = playlist("Seven", {m});
  auto first = ok(export_to(playlists({p7, p3}), dir / "one"));
  // Another order and a repeated id still mean the same set, so this export has to find the id
  // that the first one stored.
  auto second = ok(export_to(playlists({p3, p7, p3}), dir / "two"));
  // The key holds the ids sorted as numbers and without repeats. For ids 9 and 10 it ends in
  // "9,10", where sorting them as text would give "10,9".
  const std::string key = "collection_id:playlists:" + std::to_string(std::min(p3, p7)) + "," + std::to_string(std::max(p3, p7));
  EXPECT_EQ(collection::collection_id_key(playlists({p7, p3, p7})), key);
  EXPECT_EQ(setting(key), first.manifest.id);
  EXPECT_EQ(first.manifest.id, second.manifest.id);
  EXPECT_EQ(first.manifest.id.size(), 32u);
  EXPECT_EQ(collection::collection_id_key(playlists({})), "collection_id:playlists:");
  EXPECT_EQ(collection::collection_id_key(library()), "collection_id:library");

  // A stored id that a reader would refuse is replaced, and the new one kept.
  with([&](db::Conn& c) { return ok(db::set_setting(c, "collection_id:library", "not valid!")), 0; });
  // The stored value must end up equal to the one in the manifest, or the next export of the
  // library would go out under a different id.
  auto lib = ok(export_to(library(), dir / "lib"));
  EXPECT_NE(lib.manifest.id, "not valid!");
  EXPECT_EQ(setting("collection_id:library"), lib.manifest.id);
}

TEST_F(Export, PicturesByContentOncePerArchiveWithinTheirLimits) {
  const int64_t a = add({.file = "A.pugc", .display = "A"});
  const int64_t b = add({.file = "B.pugc", .display = "B"});
  // The first file is a JPEG with a .png name. Its entry is expected with "jpg", because the type
  // comes from the content and not from the filename.
  const std::string jpeg = test::jpeg_of_size(640, 480, "shared");
  picture(a, "really-a-jpeg.png", jpeg);
  picture(b, "same.jpg", jpeg);
  picture(a, "again.jpg", jpeg);  // the same picture twice on one map: listed once
  // A small valid PNG padded to exactly 20 MiB (20,971,520 bytes) is the largest that may go in;
  // `over` has one byte more and is left out.
  std::string exact = test::png_of_size(10, 10);
  exact.resize(20 * 1024 * 1024, 'x');
  picture(b, "exact.png", exact);
  std::string over = exact + "x";
  picture(b, "over.png", over);
  // A picture of external origin is left out by rule rather than by failure, so it has its own
  // counter and does not add to `missing_images`.
  picture(b, "external.png", test::png_of_size(5, 5), db::ScreenshotOrigin::External);
  picture(b, "text.png", "no picture at all");
  // The catalog row stays while its file is gone, which the export counts as missing instead of
  // failing.
  fs::remove(picture(b, "gone.png", test::png_of_size(6, 6)));
  // This file is within the size limit in bytes but claims 400 million pixels, so the bound on
  // dimensions has to catch it.
  picture(b, "huge.png", test::png_of_size(20'000, 20'000));

  auto built = ok(export_to(library(), dir / "out"));
  const std::string jpeg_name = test::picture_entry_name(jpeg, "jpg");
  EXPECT_EQ(built.manifest.maps[0].images, std::vector<std::string>{jpeg_name});
  EXPECT_EQ(built.manifest.maps[1].images, (std::vector<std::string>{jpeg_name, test::picture_entry_name(exact, "png")}));
  // Two distinct contents are left: the JPEG, which both maps list under one entry name, and the
  // padded PNG.
  EXPECT_EQ(built.pictures.size(), 2u);
  EXPECT_EQ(built.missing_images, 4u);  // over 20 MiB, no picture, deleted, too many pixels
  EXPECT_EQ(built.skipped_external_images, 1u);
  auto content = read_back(dir / "out.vantrel");
  EXPECT_EQ(content.images.size(), 2u);
  EXPECT_TRUE(content.warnings.empty());
  // Does nothing unless the variable is set; then it keeps a copy at that path. `copy_file` throws
  // if a file is already there, so the path has to be a new one.
  if (const char* keep = std::getenv("VANTREL_KEEP_EXPORT")) fs::copy_file(dir / "out.vantrel", keep);

  // The manifest first and deflated, the pictures stored, every entry a
  // regular file of mode 0644.
  const std::string bytes = test::read_file(dir / "out.vantrel");
  std::vector<std::string> entries;
  // Walks the ZIP central directory by its record signature. The search runs over the raw bytes,
  // so a stored picture that held the same four bytes would show up as an extra entry.
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    // ZIP numbers are little-endian. The casts to unsigned char matter where char is signed: mode
    // 33188 is stored as the bytes A4 81, and A4 would otherwise turn negative and spoil the
    // result.
    auto u16 = [&](std::size_t o) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at + o]) |
                                                                 (static_cast<unsigned char>(bytes[at + o + 1]) << 8)); };
    // Offset 40 is the upper half of the external attributes, where the Unix mode is kept. The
    // others are the method at 10, time at 12, date at 14 and name length at 28; the name itself
    // begins at 46.
    const unsigned mode = u16(40);
    entries.push_back(std::to_string(u16(10)) + " " + std::to_string(mode) + " " + std::to_string(u16(12)) + "/" +
                      std::to_string(u16(14)) + " " + bytes.substr(at + 46, u16(28)).substr(0, 13));
  }
  // Method 8 is deflate and 0 is stored. The time 0 with the date 33 is midnight on 1 January
  // 1980, the earliest a ZIP can hold, so the entries carry no real time. Names are cut to 13
  // characters: all of "manifest.json", or "images/" and six more.
  EXPECT_EQ(entries, (std::vector<std::string>{"8 33188 0/33 manifest.json", "0 33188 0/33 images/" + jpeg_name.substr(7, 6),
                                               "0 33188 0/33 images/" + test::picture_entry_name(exact, "png").substr(7, 6)}));
}

TEST_F(Export, TheDestinationGetsItsExtensionAndIsReplacedThroughTheTemporaryFile) {
  add({.file = "A.pugc", .display = "A"});
  EXPECT_EQ(collection::export_destination("/x/Maps"), "/x/Maps.vantrel");
  EXPECT_EQ(collection::export_destination("/x/Maps.zip"), "/x/Maps.zip.vantrel");
  EXPECT_EQ(collection::export_destination("/x/Maps.VANTREL"), "/x/Maps.VANTREL");
  // A name that is only a dot and letters has no extension in `std::filesystem`, so one is still
  // added.
  EXPECT_EQ(collection::export_destination("/x/.vantrel"), "/x/.vantrel.vantrel");
  // The temporary name always gets the lower-case extension, so both spellings of a destination
  // lead to the same temporary file.
  EXPECT_EQ(collection::part_path("/x/Maps.VANTREL"), "/x/Maps.vantrel.part");
  EXPECT_EQ(collection::part_path("/x/Maps.vantrel"), "/x/Maps.vantrel.part");

  test::write_file(dir / "Maps.vantrel", "an earlier file");
  ok(export_to(library(), dir / "Maps"));
  EXPECT_TRUE(fs::exists(dir / "Maps.vantrel"));
  EXPECT_FALSE(fs::exists(dir / "Maps.vantrel.part"));
  EXPECT_EQ(read_back(dir / "Maps.vantrel").manifest.maps.size(), 1u);
  // An extension in capitals is accepted as it stands, while .zip below is kept as part of the
  // name and followed by the real extension.
  ok(export_to(library(), dir / "Maps.VANTREL"));
  EXPECT_TRUE(fs::exists(dir / "Maps.VANTREL"));
  ok(export_to(library(), dir / "Maps.zip"));
  EXPECT_TRUE(fs::exists(dir / "Maps.zip.vantrel"));
}

TEST_F(Export, ABlankSenderKeepsTheStoredName) {
  add({.file = "A.pugc"});
  EXPECT_EQ(ok(collection::last_collection_sender(*db)), std::nullopt);
  auto named = ok(export_to(library(), dir / "a", "  Ann  "));
  EXPECT_EQ(named.manifest.sender, "Ann");
  EXPECT_EQ(ok(collection::last_collection_sender(*db)), "Ann");
  // A sender of blanks counts as none for this manifest, but it must not overwrite the stored
  // name, which is still Ann afterwards.
  auto blank = ok(export_to(library(), dir / "b", "   "));
  EXPECT_EQ(blank.manifest.sender, std::nullopt);
  EXPECT_EQ(ok(collection::last_collection_sender(*db)), "Ann");
  EXPECT_EQ(read_back(dir / "b.vantrel").manifest.sender, std::nullopt);
}

TEST_F(Export, TheManifestTextIsExactlyTheFormatsOwn) {
  const std::string hash = std::string(64, 'a');
  // Chosen so that each value shows a rule: blanks to trim, a real line break to escape, a size
  // beyond 32 bits, and a category whose case differs from the catalog's "Sniper", which is the
  // spelling the manifest takes.
  add({.file = "full.pugc", .display = "Full", .creator = " Bob ", .version = "1.2",
                            .source = "https://example.org/full", .notes = "Two\nlines", .hash = hash,
                            .category = "sniper", .rating = 4, .size = 5'000'000'000, .tags = R"(["a","b"])"});
  add({.file = "bare.pugc"});
  with([&](db::Conn& c) {
    return ok(c.run("INSERT INTO categories (name, keywords, sort_order, color, icon) VALUES ('Sniper', '[]', 99, "
                    "'#112233', 'crosshair')")),
           0;
  });
  collection::ExportHeader header{"0123456789abcdef0123456789abcdef", " My maps ", "2026-12-25T16:03:42Z", "0.6.0",
                                  std::nullopt};
  // Calls the build directly with a fixed id, time and version, because the text can be compared
  // byte for byte only if nothing in it varies between runs.
  auto built = ok(collection::build_manifest(*db, library(), header));
  // Field order, indentation and explicit nulls are all part of the comparison. "bare" comes
  // before "Full" because names sort without regard to case. A map with a hash gets one current
  // version labelled with its version text; one without gets an empty list. The two playlists are
  // there although this test adds none.
  const std::string golden = R"({
  "format": "vantrel-collection",
  "formatVersion": 1,
  "id": "0123456789abcdef0123456789abcdef",
  "title": "My maps",
  "sender": null,
  "createdAt": "2026-12-25T16:03:42Z",
  "appVersion": "0.6.0",
  "scope": "library",
  "categories": [
    {
      "name": "Sniper",
      "color": "#112233",
      "icon": "crosshair"
    }
  ],
  "playlists": [
    {
      "name": "Favoriten",
      "favorites": true,
      "themeCategory": null,
      "maps": []
    },
    {
      "name": "Schnellsammlung",
      "favorites": false,
      "themeCategory": null,
      "maps": []
    }
  ],
  "maps": [
    {
      "key": "m1",
      "name": "bare",
      "creator": null,
      "version": null,
      "category": null,
      "tags": [],
      "rating": null,
      "notes": null,
      "sourceUrl": null,
      "originalFilename": null,
      "fileSize": null,
      "versions": [],
      "variant": null,
      "images": []
    },
    {
      "key": "m2",
      "name": "Full",
      "creator": "Bob",
      "version": "1.2",
      "category": "Sniper",
      "tags": [
        "a",
        "b"
      ],
      "rating": 4,
      "notes": "Two\nlines",
      "sourceUrl": "https://example.org/full",
      "originalFilename": null,
      "fileSize": 5000000000,
      "versions": [
        {
          "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
          "label": "1.2",
          "current": true
        }
      ],
      "variant": null,
      "images": []
    }
  ]
})";
  // Only the categories the maps use are listed; the library has more.
  EXPECT_EQ(built.manifest_text, golden);
}

TEST_F(Export, ASelectionBeyondWhatACollectionHoldsIsRefusedBeforeAnythingIsWritten) {
  with([&](db::Conn& c) {
    // One map more than the 2000 allowed. All rows go in under a single lock, with just the
    // columns they need.
    for (int i = 0; i < 2001; ++i)
      ok(c.run("INSERT INTO maps (filename, status, tags) VALUES (?1, 'installed', '[]')",
               "m" + std::to_string(i) + ".pugc"));
    return 0;
  });
  const test::Texts texts = test::refusal([&] { return export_to(library(), dir / "big"); });
  EXPECT_EQ(texts, (test::Texts{"Diese Auswahl ist zu groß für eine Sammlung (höchstens 2000 Maps und 200 Playlists). "
                                "Wähle weniger Playlists.",
                                "This selection is too large for a collection (at most 2000 maps and 200 playlists). "
                                "Choose fewer playlists."}));
  // The preview has to refuse with the same texts, so that a user learns of the limit before
  // choosing a destination.
  EXPECT_EQ(test::refusal([&] { return collection::preview_collection(*db, library()); }), texts);
  EXPECT_FALSE(fs::exists(dir / "big.vantrel"));
  EXPECT_FALSE(fs::exists(dir / "big.vantrel.part"));
}

TEST_F(Export, PicturesBeyondTheFilesBoundStayOutAndThePreviewSaysTheSame) {
  // 130 MiB of pictures of 5 MiB: what fits in 100 MiB goes in, in order.
  const int64_t m = add({.file = "M.pugc", .display = "M"});
  const int64_t n = add({.file = "N.pugc", .display = "N"});
  // The number drawn into each picture and the padding letter make all 26 contents different;
  // equal ones would be merged and never reach the bound.
  for (int i = 0; i < 26; ++i) {
    std::string bytes = test::png_of_size(100, 100, std::to_string(i));
    bytes.resize(5 * 1024 * 1024, static_cast<char>('a' + i % 26));
    picture(i < 13 ? m : n, "p" + std::to_string(i) + ".png", bytes);
  }
  auto preview = ok(collection::preview_collection(*db, library()));
  auto built = ok(export_to(library(), dir / "big"));
  // 19 pictures make 95 MiB. A twentieth would bring the pictures alone to 100 MiB, leaving no
  // room for the manifest and the ZIP's own records, so 7 of the 26 stay out.
  EXPECT_EQ(built.pictures.size(), 19u);
  EXPECT_EQ(built.missing_images, 26u - 19u);
  // The preview writes no archive, so it has to work out the same limit in advance for its counts
  // to agree with the export's.
  EXPECT_EQ(preview.pictures.size(), built.pictures.size());
  EXPECT_EQ(preview.missing_images, built.missing_images);
  EXPECT_LT(fs::file_size(dir / "big.vantrel"), 100u * 1024 * 1024);
  auto content = read_back(dir / "big.vantrel");
  EXPECT_EQ(content.images.size(), 19u);
  EXPECT_TRUE(content.warnings.empty());
}

TEST_F(Export, AGeneratedLibraryReadsBackWithoutAWarning) {
  std::vector<int64_t> ids;
  for (int i = 0; i < 60; ++i) {
    // Every fifth map from the second on is a variant of the one before it: map 1 of map 0, map 6
    // of map 5. The base's id is already in `ids`, as `i % 5 == 1` rules out index -1. Ratings run
    // from 0 to 5, and the notes carry CRLF line ends.
    ids.push_back(add({.file = "map " + std::to_string(i) + ".pugc", .display = "Map " + std::to_string(i),
                       .creator = "C" + std::to_string(i % 7), .version = "1." + std::to_string(i % 3),
                       .source = "https://example.org/m/" + std::to_string(i), .notes = "Note\r\nwith lines",
                       .hash = hash::sha256_hex(std::to_string(i)), .variant_label = i % 5 == 1 ? "Night" : std::optional<std::string>(),
                       .variant_of = i % 5 == 1 ? std::optional<int64_t>(ids[static_cast<std::size_t>(i - 1)]) : std::nullopt,
                       .rating = i % 6, .size = 1000 + i, .tags = R"(["fun","Squad"])"}));
    if (i % 4 == 0) picture(ids.back(), "p" + std::to_string(i) + ".png", test::png_of_size(64, 64, std::to_string(i)));
  }
  playlist("Evening", {ids[3], ids[1], ids[40]});
  ok(export_to(library(), dir / "all", "Ann"));
  auto content = read_back(dir / "all.vantrel");
  EXPECT_TRUE(content.warnings.empty()) << test::warning_list(content.warnings).size();
  EXPECT_EQ(content.manifest.maps.size(), 60u);
  // Pictures go to the maps 0, 4, 8 and so on up to 56, which makes 15, each with its own content.
  EXPECT_EQ(content.images.size(), 15u);
  EXPECT_EQ(content.manifest.sender, "Ann");
}

TEST_F(Export, TheCommandsReadTheirSelectionAndAnswerTheSummary) {
  AppState state;
  state.db = db;
  const int64_t m = add({.file = "M.pugc", .display = "M"});
  const int64_t p = playlist("P", {m});
  // Success and failure both come back as text, so one comparison covers the JSON answer and the
  // error message alike.
  auto call = [&](const nlohmann::json& args) -> std::string {
    auto r = collection::commands::preview_collection(state, command::Args("preview_collection", args));
    return r ? r->dump() : r.error().text();
  };
  // Compared as text, so the order of the fields counts too. In these braces a list of pairs with
  // string keys becomes a JSON object, and `{p}` an array of one number.
  EXPECT_EQ(call({{"selection", {{"kind", "playlists"}, {"ids", {p}}}}}),
            R"({"maps":1,"playlists":1,"images":0,"withoutLink":[{"id":)" + std::to_string(m) +
                R"(,"name":"M"}],"missingImages":0,"skippedExternalImages":0})");
  // A library selection may give `ids` as null or, as in the export below, leave it out; the table
  // of refusals shows that an array is not accepted.
  EXPECT_EQ(call({{"selection", {{"kind", "library"}, {"ids", nullptr}}}}).substr(0, 10), R"({"maps":1,)");
  const std::string prefix = "invalid args `selection` for command `preview_collection`: ";
  // Each row breaks one thing in turn: the selection's own type, a missing or unknown kind, then
  // missing, wrongly typed or unwanted ids. The messages are compared whole, so their wording is
  // fixed here.
  const struct {
    nlohmann::json selection;
    std::string cause;
  } refused[] = {
      {"library", "invalid type: string \"library\", expected adjacently tagged enum Selection"},
      {nlohmann::json::object(), "missing field `kind`"},
      {{{"kind", "everything"}}, "unknown variant `everything`, expected `library` or `playlists`"},
      {{{"kind", "playlists"}}, "missing field `ids`"},
      {{{"kind", "playlists"}, {"ids", {"1"}}}, "invalid type: string \"1\", expected i64"},
      {{{"kind", "playlists"}, {"ids", 1}}, "invalid type: integer `1`, expected a sequence"},
      {{{"kind", "library"}, {"ids", {1}}}, "invalid type: sequence, expected unit"},
  };
  for (const auto& r : refused) EXPECT_EQ(call({{"selection", r.selection}}), prefix + r.cause) << r.selection;
  // `rfind` with position 0 can match only at the start, so this checks the beginning of the
  // message and leaves the cause open.
  EXPECT_EQ(call(nlohmann::json::object()).rfind("invalid args `selection`", 0), 0u);

  auto exported = collection::commands::export_collection(
      state, command::Args("export_collection", {{"selection", {{"kind", "library"}}}, {"title", "T"},
                                                 {"sender", nullptr}, {"dest", (dir / "cmd").string()}}));
  ASSERT_TRUE(exported) << exported.error().text();
  EXPECT_TRUE(fs::exists(dir / "cmd.vantrel"));
  // The export above had a null sender and so stored no name; the command answers this with a JSON
  // null, not an error.
  auto sender = collection::commands::last_collection_sender(state, command::Args("last_collection_sender", {}));
  EXPECT_TRUE(sender && sender->is_null());
}

}  // namespace
}  // namespace vantrel
