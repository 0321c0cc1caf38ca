// Reading a collection file: the archive's bounds at their edges, the entry
// names, the picture check, and a well-formed file read whole.
#include <gtest/gtest.h>

#include "collections/collection_read.hpp"
#include "core/language.hpp"
#include "collections/collection_fixture.hpp"

namespace vantrel {
namespace {

using collection_read::classify_entry;
using collection_read::EntryClass;
using test::RawEntry;
using test::RawZip;

// Typed as 64 bits wide so that sums such as 100 * kMiB are not worked out in int.
constexpr uint64_t kMiB = 1 << 20;

// Folds success and failure into one string, so a table can expect "(read)" or an error text in
// the same column.
std::string message_of(const Result<collection_read::CollectionContent>& r) {
  return r ? std::string("(read)") : r.error().text();
}
// The German texts are compared word for word, which relies on the fixture setting the language
// before each test.
const std::string kNot = "Das ist keine Vantrel-Sammlung, oder die Datei ist beschädigt.";
const std::string kTooLarge = "Die Sammlung ist zu groß, Vantrel öffnet sie nicht.";
const std::string kForeign =
    "Die Sammlung enthält Dateien, die nicht hineingehören. Vantrel öffnet sie zur Sicherheit nicht.";

// Builds a name of the accepted form from a number: 12 becomes 62 zeros followed by "12".
// Different numbers give different names, but the digits are no hash of the content, so such an
// entry passes the name rule and nothing more.
std::string hex_name(std::size_t n, std::string_view ext = "png") {
  std::string digits = std::to_string(n);
  return "images/" + std::string(64 - digits.size(), '0') + digits + "." + std::string(ext);
}

// Deflated (method 8), so that even a manifest padded to megabytes adds little to the size of the
// file.
RawEntry manifest_entry(const std::string& text) { return {.name = "manifest.json", .data = text, .method = 8}; }

class Read : public ::testing::Test {
 protected:
  void SetUp() override { set_lang(Lang::De); }
  test::CollectionFiles files;
};

// The picture na is listed by both maps yet comes back once, and nb stands before it as in the
// first map's list. The playlist names m2 before m1, and that order has to survive as well.
TEST_F(Read, AWellFormedFileGivesItsManifestPicturesAndNoWarning) {
  const std::string a = test::png_of_size(800, 600, "a"), b = test::jpeg_of_size(1920, 1080, "b");
  const std::string na = test::picture_entry_name(a, "png"), nb = test::picture_entry_name(b, "jpg");
  auto m = test::base_manifest();
  m["maps"][0]["images"] = {nb, na};
  m["maps"].push_back(m["maps"][0]);
  m["maps"][1]["key"] = "m2";
  m["maps"][1]["images"] = {na};
  m["playlists"] = {{{"name", "Abends"}, {"favorites", false}, {"themeCategory", nullptr}, {"maps", {"m2", "m1"}}}};
  auto read = files.read(m, {a, b});
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->images, (std::vector<std::string>{nb, na}));
  EXPECT_TRUE(read->warnings.empty());
  EXPECT_EQ(read->manifest.maps.size(), 2u);
  EXPECT_EQ(read->manifest.playlists[0].maps, (std::vector<std::string>{"m2", "m1"}));
  EXPECT_EQ(read->manifest.scope, collection::CollectionScope::Playlists);
}

TEST_F(Read, TheFileSizeLimitHoldsAtItsEdgeAndOneBytePastIt) {
  // Four stored entries of 20 MiB and a fifth that fills the file to exactly
  // 100 MiB; zeros are no picture, so they are left out without a word.
  RawZip zip;
  zip.entries.push_back(manifest_entry(test::manifest_with()));
  for (std::size_t i = 0; i < 4; ++i) zip.entries.push_back({.name = hex_name(i), .data = std::string(20 * kMiB, '\0')});
  // What the archive will weigh apart from the fifth picture's data: the bytes so far, a local
  // header of 30, a central directory header of 46, and the name, which stands in both. The end
  // record is already counted in bytes().
  const std::size_t overhead = zip.bytes().size() + 30 + 46 + 2 * hex_name(9).size();
  // The data is stored, so each byte of it is one byte of file. After 80 MiB in four entries this
  // one stays just under 20 MiB, which keeps the limit for a single picture out of the test.
  zip.entries.push_back({.name = hex_name(9), .data = std::string(100 * kMiB - overhead, '\0')});
  const std::string exact = zip.bytes();
  // Guards the sum above: if it were off, the test would no longer sit on the edge.
  ASSERT_EQ(exact.size(), 100 * kMiB);
  EXPECT_EQ(message_of(files.read_bytes(exact)), "(read)");
  // One byte more, as a sparse file: refused by its size before it is opened.
  const auto big = files.write("", "big.vantrel");
  // Growing an empty file fills it with zeros, which hold no archive. The answer "too large" in
  // place of "no collection" therefore shows that the size is looked at first.
  std::filesystem::resize_file(big, 100 * kMiB + 1);
  EXPECT_EQ(message_of(collection_read::read_collection(big)), kTooLarge);
}

// Each limit is tried at its last allowed value and one past it, with the other quantities kept
// small so that only the named bound can decide.
TEST_F(Read, EntryAndSizeBoundsAtTheirEdges) {
  const std::string manifest = test::manifest_with();
  // The manifest counts as an entry too, so n pictures make n + 1 entries and 1999 of them reach
  // exactly 2000.
  auto with_pictures = [&](std::size_t n) {
    RawZip zip;
    zip.entries.push_back(manifest_entry(manifest));
    for (std::size_t i = 0; i < n; ++i) zip.entries.push_back({.name = hex_name(i), .data = "x"});
    return zip.bytes();
  };
  // The manifest padded with spaces to its limit, declared honestly.
  auto padded = [&](std::size_t size) {
    RawZip zip;
    std::string text = manifest;
    // Spaces after the JSON value are legal, so the padded manifest still parses. The size must
    // exceed the manifest's own length, or resize would cut it short.
    text.resize(size, ' ');
    zip.entries.push_back(manifest_entry(text));
    return zip.bytes();
  };
  auto picture_of = [&](std::size_t size) {
    RawZip zip;
    zip.entries.push_back(manifest_entry(manifest));
    // Deflated zeros keep the file tiny while the picture unpacks to the full size. Zeros are no
    // picture, but that does not refuse the file; only the size can.
    zip.entries.push_back({.name = hex_name(1), .data = std::string(size, '\0'), .method = 8});
    return zip.bytes();
  };
  const struct {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"2000 entries", with_pictures(1999), "(read)"},
      {"2001 entries", with_pictures(2000), kTooLarge},
      {"manifest of 4 MiB", padded(4 * kMiB), "(read)"},
      {"manifest of 4 MiB + 1", padded(4 * kMiB + 1), kTooLarge},
      {"picture of 20 MiB", picture_of(20 * kMiB), "(read)"},
      {"picture of 20 MiB + 1", picture_of(20 * kMiB + 1), kTooLarge},
      {"no entry at all", RawZip{}.bytes(), kNot},
      {"only pictures", RawZip{{{.name = hex_name(1), .data = "x"}}}.bytes(), kNot},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(files.read_bytes(c.bytes)), c.message) << c.what;
}

TEST_F(Read, TheDeclaredTotalAndTheBytesReadAreBoundedTogether) {
  // Fifteen pictures of 20 MiB declared: refused before any is inflated.
  // Thirteen whose headers declare 1 KiB and that inflate to 20 MiB each
  // stay below the total; the fifteenth such passes 300 MiB while read.
  auto zip_of = [&](std::size_t n, uint64_t declared) {
    // 20 MiB of zeros deflate to roughly 20 KB, so even sixteen copies stay far below the limit on
    // the file itself.
    const std::string zeros(20 * kMiB, '\0');
    const std::string packed = test::deflate_raw(zeros, 9);
    RawZip zip;
    zip.entries.push_back(manifest_entry(test::manifest_with()));
    // The checksum is that of the real content, so a wrong checksum cannot be what refuses the
    // file; `declared` alone sets what the header claims.
    for (std::size_t i = 0; i < n; ++i)
      zip.entries.push_back({.name = hex_name(i), .method = 8, .compressed = packed,
                             .crc = test::crc32_of(zeros), .declared_size = declared});
    return zip.bytes();
  };
  // 15 times 20 MiB is 300 MiB in the headers alone, and the manifest comes on top.
  EXPECT_EQ(message_of(files.read_bytes(zip_of(15, 20 * kMiB))), kTooLarge);
  // Here the headers add up to only 320,000 bytes while the content unpacks to 320 MiB, so the
  // declared sizes cannot give it away and the bytes must be counted while inflating.
  EXPECT_EQ(message_of(files.read_bytes(zip_of(16, 20'000))), kTooLarge);
}

// The comparison is exact: case, folder, extension and the count of 64 lower-case hex digits all
// matter. The near misses include 63 and 65 digits, a doubled extension and a missing dot.
TEST_F(Read, OnlyTheManifestAndWellNamedPicturesAreAccepted) {
  const std::string hex(64, 'a');
  const struct {
    std::string name;
    EntryClass::Kind kind;
  } names[] = {
      {"manifest.json", EntryClass::Manifest},
      {"images/" + hex + ".png", EntryClass::Picture},
      {"images/" + hex + ".jpg", EntryClass::Picture},
      {"images/" + hex + ".webp", EntryClass::Picture},
      {"Manifest.json", EntryClass::Foreign},
      {"manifest.json/", EntryClass::Foreign},
      {"./manifest.json", EntryClass::Foreign},
      {"images/" + hex + ".jpeg", EntryClass::Foreign},
      {"images/" + hex + ".PNG", EntryClass::Foreign},
      {"images/" + std::string(64, 'A') + ".png", EntryClass::Foreign},
      {"images/" + hex.substr(1) + ".png", EntryClass::Foreign},
      {"images/" + hex + "a.png", EntryClass::Foreign},
      {"images/" + hex + ".png.png", EntryClass::Foreign},
      {"images/" + hex + "png", EntryClass::Foreign},
      {"pictures/" + hex + ".png", EntryClass::Foreign},
      {"images/", EntryClass::Foreign},
      {"image", EntryClass::Foreign},
      {"", EntryClass::Foreign},
  };
  for (const auto& n : names) EXPECT_EQ(classify_entry(n.name).kind, n.kind) << n.name;
  // For a picture the name is also split into hash and extension, which the later check of the
  // content needs.
  auto picture = classify_entry("images/" + hex + ".webp");
  EXPECT_EQ(picture.hash, hex);
  EXPECT_EQ(picture.extension, "webp");

  // Any of them beside a good manifest refuses the whole file.
  for (const std::string name : {"Manifest.json", "images/", "notes.txt"}) {
    // The manifest is good and the second entry harmless in content, so its name alone causes the
    // refusal.
    RawZip zip{{manifest_entry(test::manifest_with()), {.name = name, .data = "{}"}}};
    EXPECT_EQ(message_of(files.read_bytes(zip.bytes())), kForeign) << name;
  }
}

// Three pictures fail, each for its own reason: the type does not fit the extension, the name is
// not the content's hash, or the width is zero. The fourth is good and must be kept, so one bad
// picture costs neither the file nor its neighbours.
TEST_F(Read, APictureThatFailsItsCheckIsLeftOutWithAWarningPerMap) {
  const std::string png = test::png_of_size(64, 64, "p");
  const std::string as_jpg = test::picture_entry_name(png, "jpg");  // a PNG under a .jpg name
  const std::string good = test::jpeg_of_size(64, 64, "j");
  // Carries the same bytes as the good picture, so nothing but the name can be wrong with it.
  const std::string wrong_hash = "images/" + std::string(64, 'b') + ".jpg";
  const std::string no_size = test::png_of_size(0, 10, "z");
  // All names have the accepted form, since a foreign one would refuse the whole file. The
  // manifest starts empty and is filled in further down, at index 0.
  RawZip zip{{manifest_entry(""),
              {.name = as_jpg, .data = png},
              {.name = wrong_hash, .data = good},
              {.name = test::picture_entry_name(good, "jpg"), .data = good},
              {.name = test::picture_entry_name(no_size, "png"), .data = no_size}}};
  auto m = test::base_manifest();
  m["maps"][0]["images"] = {as_jpg, wrong_hash, test::picture_entry_name(good, "jpg"),
                            test::picture_entry_name(no_size, "png")};
  m["maps"].push_back(m["maps"][0]);
  m["maps"][1]["key"] = "m2";
  m["maps"][1]["name"] = "Other";
  zip.entries[0].data = m.dump();
  auto read = files.read_bytes(zip.bytes());
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->images, std::vector<std::string>{test::picture_entry_name(good, "jpg")});
  // Two maps list the same three bad pictures, which makes six warnings: they are counted per map
  // and mention, not per picture.
  EXPECT_EQ(test::warning_list(read->warnings),
            (std::vector<std::string>{"brokenImage:Map", "brokenImage:Map", "brokenImage:Map", "brokenImage:Other",
                                      "brokenImage:Other", "brokenImage:Other"}));
}

// Unlike a broken picture, an oversized one refuses the file. A side may be at most 16,384 and the
// area at most 64 Mi: 16,384 x 4,096 is exactly 67,108,864, while 8,192 x 8,193 is 8,192 pixels
// more. 16,385 x 1 has hardly any area and fails by its side.
TEST_F(Read, APictureDeclaringTooManyPixelsRefusesTheFile) {
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {test::png_of_size(16'384, 4'096, "edge"), "(read)"},  // 64 Mi pixels exactly
      {test::png_of_size(16'385, 1, "side"), kTooLarge},
      {test::png_of_size(8'192, 8'193, "area"), kTooLarge},
      {test::jpeg_of_size(20'000, 100, "wide"), kTooLarge},
      {test::jpeg_of_size(16'000, 4'000, "fine"), "(read)"},
  };
  for (const auto& c : cases) {
    // Dereferenced without a check, since every case is made as a PNG or a JPEG and so has a type.
    auto type = collection::picture_type(c.bytes);
    RawZip zip{{manifest_entry(test::manifest_with()),
                {.name = test::picture_entry_name(c.bytes, collection::extension_of(*type)), .data = c.bytes}}};
    EXPECT_EQ(message_of(files.read_bytes(zip.bytes())), c.message);
  }
}

TEST(PictureSize, EachFormatsHeaderGivesItsSize) {
  using collection::declared_size;
  using collection::PictureType;
  // Writes the low byte first; the value must fit into 16 bits, and into 24 for the next helper.
  auto le16 = [](uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  auto le24 = [](uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v >> 16)};
  };
  // The length is given because the literal contains zero bytes and would otherwise end at the
  // first of them.
  const std::string riff = std::string("RIFF\0\0\0\0WEBP", 12);
  const std::string lossy = riff + "VP8 " + std::string(4, '\0') + std::string(3, '\0') + "\x9d\x01\x2a" +
                            le16(1920) + le16(1080);
  // The lossless form packs width and height, each less one, into 14 bits apiece: 1919 in the low
  // bits and 1079 above them must read back as 1920x1080.
  const uint32_t bits = (1919u) | (1079u << 14);
  const std::string lossless = riff + "VP8L" + std::string(4, '\0') + "\x2f" + le16(bits & 0xFFFF) + le16(bits >> 16);
  // The extended form also stores each side less one, in 24 bits, so 99,999 and 0 mean 100000x1. A
  // reader taking only 16 bits would get the width wrong.
  const std::string extended = riff + "VP8X" + std::string(4, '\0') + std::string(4, '\0') + le24(99'999) + le24(0);
  auto size_of = [&](const std::string& b, PictureType t) {
    auto s = declared_size(b, t);
    return s ? std::to_string(s->width) + "x" + std::to_string(s->height) : std::string("none");
  };
  EXPECT_EQ(size_of(lossy, PictureType::Webp), "1920x1080");
  EXPECT_EQ(size_of(lossless, PictureType::Webp), "1920x1080");
  EXPECT_EQ(size_of(extended, PictureType::Webp), "100000x1");
  // Ends right after the chunk's name, so reading must stop at the end of the data and report no
  // size.
  EXPECT_EQ(size_of(riff + "VP8 ", PictureType::Webp), "none");
  EXPECT_EQ(size_of(test::jpeg_of_size(640, 480), PictureType::Jpg), "640x480");
  EXPECT_EQ(size_of(std::string("\xff\xd8\xff\xda\x00\x02", 6), PictureType::Jpg), "none");  // scan before a frame
  EXPECT_EQ(size_of(test::png_of_size(3, 5), PictureType::Png), "3x5");
  // Twenty bytes of a PNG reach to the end of the width and stop before the height, so half a size
  // counts as none.
  EXPECT_EQ(size_of(test::png_of_size(3, 5).substr(0, 20), PictureType::Png), "none");
}

}  // namespace
}  // namespace vantrel
