// The info reader: what refuses a document, how each field is cleaned and
// capped, and the record's JSON form.
#include <gtest/gtest.h>

#include <functional>

#include "inbox/info_doc.hpp"
#include "inbox/pugc_info.hpp"

namespace vantrel::pugc_info {
namespace {

using nlohmann::ordered_json;
using test::info_doc;

// Feeds documents to parse_info and checks which it refuses, which it repairs and which parts it
// drops. The tests start from the valid info_doc() and change one field with with() or without(),
// so a refusal can be laid to that field. Edits to the text itself cover what an ordered_json
// cannot hold, such as a repeated key. A wrong type in a text or id field refuses the whole
// document, while an unusable mainFile or images leaves just that field empty. The cleaning
// functions are also called directly at the end.
std::optional<PugcInfo> parse(const ordered_json& doc) { return parse_info(doc.dump(2)); }
// A null value is stored as JSON null, which the reader may treat differently from a key that
// without() removed; the summary is one such field.
ordered_json with(const char* key, ordered_json value) {
  auto d = info_doc();
  d[key] = std::move(value);
  return d;
}
ordered_json without(const char* key) {
  auto d = info_doc();
  d.erase(key);
  return d;
}
// Counts repeats of `unit`, not bytes: 250 times "ä" is 250 characters but 500 bytes.
std::string chars(std::size_t n, const std::string& unit = "a") {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += unit;
  return s;
}

TEST(ParseInfo, TheBookmarkletsDocument) {
  auto info = parse(info_doc());
  ASSERT_TRUE(info);
  ordered_json j = ordered_json::object();
  add_json_fields(*info, j);
  // The expected text is parsed and dumped again, so its line breaks do not matter, but the order
  // of its keys does.
  EXPECT_EQ(j.dump(), ordered_json::parse(R"({"url":")" + test::kPage + R"(","title":"Zombie Run","creator":"Kestrel",
    "categories":["Zombie","Survival"],"fileIds":[5123456],"fileNames":["Zombie Run v1.2.pugc"],"summary":"Run.",
    "description":"Run from them.","mainFile":{"id":5123456,"label":"v1.2","name":"Zombie Run v1.2.pugc"},
    "images":[]})").dump());
}

// Whole numbers must be written as such: 1.0, 5.0 and 1e3 are refused for their form, and 2^64
// because it is one more than a uint64_t holds. The text of 262,145 bytes is a valid document
// padded with blanks, so its size alone is at fault. In the nesting case, too, the depth is what
// refuses it, since other unusable values of mainFile are accepted.
TEST(ParseInfo, Refusals) {
  // The indent of 2 matters: the replacements below look for this layout, with a blank after each
  // colon and the file id on a line of its own.
  const std::string ok = info_doc().dump(2);
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = ok;
    // If `from` is not found, replace() throws for a position past the end, so an edit that no
    // longer fits ends the test instead of passing on an unchanged document.
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"pugcInfo 2", with("pugcInfo", 2).dump()},
      {"pugcInfo 1.0", replace("\"pugcInfo\": 1", "\"pugcInfo\": 1.0")},
      {"pugcInfo as text", with("pugcInfo", "1").dump()},
      {"no pugcInfo", without("pugcInfo").dump()},
      {"site in other case", with("site", "CurseForge").dump()},
      {"no url", without("url").dump()},
      {"no title", without("title").dump()},
      {"title null", with("title", nullptr).dump()},
      {"title only blanks and zero-width", with("title", " \u200b \u200b\t").dump()},
      {"creator a number", with("creator", 5).dump()},
      {"categories null", with("categories", nullptr).dump()},
      {"categories with a number", with("categories", {"a", 1}).dump()},
      {"fileIds negative", with("fileIds", {5, -1}).dump()},
      {"fileIds fractional", replace("[\n    5123456\n  ]", "[5.5]")},
      {"fileIds 5.0", replace("[\n    5123456\n  ]", "[5.0]")},
      {"fileIds 1e3", replace("[\n    5123456\n  ]", "[1e3]")},
      {"fileIds 2^64", replace("[\n    5123456\n  ]", "[18446744073709551616]")},
      {"fileIds a text", with("fileIds", {"5"}).dump()},
      {"summary a list", with("summary", {"x"}).dump()},
      {"a repeated key", replace("\"title\": \"Zombie Run\"", "\"title\": \"A\", \"title\": \"B\"")},
      {"a byte-order mark", "\xEF\xBB\xBF" + ok},
      {"text after the object", ok + " {}"},
      {"a comment", "// c\n" + ok},
      {"an array", "[1, \"curseforge\"]"},
      {"not UTF-8", replace("Zombie Run\"", "Zombie \xff\"")},
      {"262,145 bytes", ok + std::string(262145 - ok.size(), ' ')},
      {"the section address alone", with("url", "https://www.curseforge.com/pubg-battlegrounds/").dump()},
      {"another site's address", with("url", "https://www.curseforge.com/minecraft/mc-mods/x").dump()},
      {"javascript address", with("url", "javascript:alert(1)//https://www.curseforge.com/pubg-battlegrounds/x").dump()},
      {"an address with a space", with("url", test::kPage + " x").dump()},
      {"an address with a control character", with("url", test::kPage + "\u0085x").dump()},
      {"an address of 501 bytes", with("url", test::kPage + "/" + chars(501 - test::kPage.size() - 1)).dump()},
      {"nesting of 17 levels", with("mainFile", ordered_json::parse(chars(17, "[") + chars(17, "]"))).dump()},
  };
  for (const auto& c : cases) EXPECT_FALSE(parse_info(c.text)) << c.what;
}

// These are the other sides of the limits: 262,144 bytes, an address of 500 bytes and 16 nested
// lists still pass. Overlong values fare differently by field: a title is cut to 200 characters,
// but a file name of 256 characters is dropped whole. The title cut between two words keeps its
// trailing blank, because the cut comes after the trimming.
TEST(ParseInfo, Accepted) {
  const std::string ok = info_doc().dump(2);
  struct Case {
    const char* what;
    std::string text;
    // An ASSERT inside a check leaves that lambda alone, and the loop goes on with the next case.
    std::function<void(const PugcInfo&)> check;
  } cases[] = {
      {"262,144 bytes with white space around", "\r\n\t" + ok + std::string(262144 - ok.size() - 3, ' '),
       [](const PugcInfo& i) { EXPECT_EQ(i.title, "Zombie Run"); }},
      {"an address with query and fragment, trimmed",
       with("url", "  " + test::kPage + "?x=1#top").dump(),
       [](const PugcInfo& i) { EXPECT_EQ(i.url, test::kPage); }},
      {"an address of 500 bytes", with("url", test::kPage + "/" + chars(500 - test::kPage.size() - 1)).dump(),
       [](const PugcInfo& i) { EXPECT_EQ(i.url.size(), 500u); }},
      {"a repeated key outside the table", R"({"x":1,"x":2,)" + ok.substr(1),
       [](const PugcInfo& i) { EXPECT_EQ(i.title, "Zombie Run"); }},
      {"nesting of 16 levels", with("mainFile", ordered_json::parse(chars(16, "[") + chars(16, "]"))).dump(),
       [](const PugcInfo& i) { EXPECT_FALSE(i.main_file); }},
      {"title of 250 characters", with("title", chars(250, "ä")).dump(),
       [](const PugcInfo& i) { EXPECT_EQ(i.title, chars(200, "ä")); }},
      {"title cut between two words", with("title", chars(199) + " " + chars(10, "b")).dump(),
       [](const PugcInfo& i) { EXPECT_EQ(i.title, chars(199) + " "); }},
      {"title with bidi controls and runs of space",
       with("title", "\u202eZombie\u2066  \u00a0Run\u200f\n").dump(),
       [](const PugcInfo& i) { EXPECT_EQ(i.title, "Zombie Run"); }},
      {"creator null and blank", with("creator", " \t ").dump(),
       [](const PugcInfo& i) { EXPECT_EQ(i.creator, std::nullopt); }},
      {"categories: case kept, repeats and blanks dropped, 20 at most",
       with("categories", [] {
         // Of these 35 entries the repeat and the blank go, and the long one is cut to 50
         // characters. That leaves three before the numbered ones, so c0 lands at index 3 and c16
         // at index 19, the last of twenty.
         ordered_json a = {"Zombie", "zombie", "Zombie", " ", chars(60)};
         for (int n = 0; n < 30; ++n) a.push_back("c" + std::to_string(n));
         return a;
       }()).dump(),
       [](const PugcInfo& i) {
         ASSERT_EQ(i.categories.size(), 20u);
         EXPECT_EQ(i.categories[0], "Zombie");
         EXPECT_EQ(i.categories[1], "zombie");
         EXPECT_EQ(i.categories[2], chars(50));
         EXPECT_EQ(i.categories[19], "c16");
       }},
      {"fileIds 0, 5, 5, 7", with("fileIds", {0, 5, 5, 7}).dump(),
       [](const PugcInfo& i) { EXPECT_EQ(i.file_ids, (std::vector<uint64_t>{5, 7})); }},
      {"250 fileIds", with("fileIds", [] {
         ordered_json a = ordered_json::array();
         // The first 200 are kept, so the last one left is 200.
         for (int n = 1; n <= 250; ++n) a.push_back(n);
         return a;
       }()).dump(),
       [](const PugcInfo& i) {
         ASSERT_EQ(i.file_ids.size(), 200u);
         EXPECT_EQ(i.file_ids.back(), 200u);
       }},
      {"fileIds up to 2^64-1", with("fileIds", {UINT64_MAX}).dump(),
       [](const PugcInfo& i) { EXPECT_EQ(i.file_ids, std::vector<uint64_t>{UINT64_MAX}); }},
      {"file names of 255 and 256 characters", with("fileNames", {chars(250, "é") + ".pugc", chars(251) + ".pugc"}).dump(),
       [](const PugcInfo& i) { EXPECT_EQ(i.file_names, std::vector<std::string>{chars(250, "é") + ".pugc"}); }},
      {"no images key, images not a list", with("images", "https://media.forgecdn.net/attachments/1/2/a.png").dump(),
       [](const PugcInfo& i) { EXPECT_TRUE(i.images.empty()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto info = parse_info(c.text);
    // Ends the whole test, because the check below would otherwise read an empty result.
    ASSERT_TRUE(info);
    c.check(*info);
  }
}

// A missing summary and a null one mean different things: missing moves the description into the
// summary and leaves no description, while null keeps the summary empty and the description where
// it was.
TEST(ParseInfo, SummaryRule) {
  // Absent: the description's text becomes the summary, on one line.
  auto absent = parse([] {
    auto d = info_doc();
    d.erase("summary");
    d["description"] = "two  \nwords";
    return d;
  }());
  ASSERT_TRUE(absent);
  // As a summary the line break becomes a blank; as a description, below, it stays and just the
  // blanks before it go.
  EXPECT_EQ(absent->summary, "two words");
  EXPECT_EQ(absent->description, std::nullopt);

  auto null_summary = parse([] {
    auto d = info_doc();
    d["summary"] = nullptr;
    d["description"] = "two  \nwords";
    return d;
  }());
  ASSERT_TRUE(null_summary);
  EXPECT_EQ(null_summary->summary, std::nullopt);
  EXPECT_EQ(null_summary->description, "two\nwords");

  auto long_summary = parse(with("summary", chars(600)));
  // The cap is 500 characters.
  EXPECT_EQ(long_summary->summary, chars(500));
  auto neither = parse([] {
    auto d = info_doc();
    d.erase("summary");
    d.erase("description");
    return d;
  }());
  // With no description either, there is nothing to move.
  EXPECT_EQ(neither->summary, std::nullopt);
}

// The main file may be an object or a list of id, label and optional name. It needs an id above 0
// and a label that is not blank after cleaning. A blank name counts as none, but a name of another
// type makes the whole main file unusable.
TEST(ParseInfo, MainFileRule) {
  struct Case {
    const char* what;
    ordered_json value;
    std::optional<MainFile> want;
  } cases[] = {
      {"object", {{"id", 9}, {"label", " v2 "}, {"name", "M.pugc"}}, MainFile{9, "v2", "M.pugc"}},
      {"array form", {9, "v2", nullptr}, MainFile{9, "v2", std::nullopt}},
      {"array without name", {9, "v2"}, MainFile{9, "v2", std::nullopt}},
      {"label cut to 100", {{"id", 9}, {"label", chars(150)}}, MainFile{9, chars(100), std::nullopt}},
      {"blank name", {{"id", 9}, {"label", "x"}, {"name", " \u200b"}}, MainFile{9, "x", std::nullopt}},
      {"id 0", {{"id", 0}, {"label", "x"}}, std::nullopt},
      {"id negative", {{"id", -3}, {"label", "x"}}, std::nullopt},
      {"id fractional", {{"id", 1.5}, {"label", "x"}}, std::nullopt},
      {"no label", {{"id", 9}}, std::nullopt},
      {"label null", {{"id", 9}, {"label", nullptr}}, std::nullopt},
      {"label only spaces", {{"id", 9}, {"label", "   "}}, std::nullopt},
      {"name a number", {{"id", 9}, {"label", "x"}, {"name", 4}}, std::nullopt},
      {"a text", "v2", std::nullopt},
      {"a number", 9, std::nullopt},
      {"null", nullptr, std::nullopt},
      {"array of four", {9, "v2", "n", 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto info = parse(with("mainFile", c.value));
    // Even the unusable values must leave the document readable.
    ASSERT_TRUE(info) << c.what;
    EXPECT_EQ(info->main_file, c.want) << c.what;
  }
  // A key repeated inside the main file makes it unreadable, not the document.
  std::string text = info_doc().dump();
  // The text is dumped without an indent, so no blank follows the colon, and 12 is the length of
  // "id":5123456 with its quotes.
  text.replace(text.find("\"id\":5123456"), 12, "\"id\":1,\"id\":2");
  auto info = parse_info(text);
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->main_file);
}

// The test is strict and repairs nothing: other letter case in the host, a leading blank, a query,
// a fragment, an empty or dotted path part and a percent escape all fail. At least one file name
// must follow the folder, and 500 bytes is the longest address that passes.
TEST(ImageAddresses, Test) {
  const std::string a = "https://media.forgecdn.net/attachments/", v = "https://media.forgecdn.net/avatars/";
  struct Case {
    std::string url;
    bool ok;
  } cases[] = {
      {a + "1234/567/shot_1.png", true},
      {v + "thumbnails/1/2/256/256/a.jpg", true},
      {a, false},
      {a + "1/%2e%2e/x.png", false},
      {a + "1/../x.png", false},
      {a + "1/./x.png", false},
      {a + "1//x.png", false},
      {a + "1/x/", false},
      {a + "1/x.png?w=1", false},
      {a + "1/x.png#f", false},
      {"http://media.forgecdn.net/attachments/1/x.png", false},
      {"https://MEDIA.forgecdn.net/attachments/1/x.png", false},
      {" " + a + "1/x.png", false},
      {a + std::string(500 - a.size(), 'x'), true},
      {a + std::string(501 - a.size(), 'x'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_curseforge_image_url(c.url), c.ok) << c.url;

  // Unlike in categories, a number in this list does not refuse the document; it is passed over
  // like the repeat, the address with a leading blank and the escaped one.
  ordered_json list = {a + "1/x.png", a + "1/x.png", 5, " " + a + "1/y.png", a + "1/%20.png"};
  for (int n = 0; n < 14; ++n) list.push_back(a + "2/" + std::to_string(n) + ".png");
  auto info = parse(with("images", list));
  ASSERT_TRUE(info);
  // Fifteen different valid addresses remain and 13 are kept: x.png and then 0.png to 11.png.
  ASSERT_EQ(info->images.size(), 13u);
  EXPECT_EQ(info->images[0], a + "1/x.png");
  EXPECT_EQ(info->images[12], a + "2/11.png");
}

// Line ends are unified first, so "\r\r\n" is two breaks and leaves an empty line. Outside a
// fence, runs of blanks within a line shrink to one, while indentation stays up to 32, with a tab
// counting as one. Inside a fence, double blanks stay, but tabs go, as the one before "c" shows.
TEST(CleanDescription, Normalisation) {
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"blank lines collapse", "\n\nOne\n\n\n\nTwo\n\n", "One\n\nTwo"},
      {"carriage returns", "a\r\nb\rc\r\r\nd", "a\nb\nc\n\nd"},
      {"indentation capped at 32", std::string(40, ' ') + "deep  text", std::string(32, ' ') + "deep text"},
      {"tabs count as indentation", "\t\t- item", "  - item"},
      {"fenced block keeps its spacing", "   ```cpp  \n  a  =\t b  \n\n\tc\n```\nx  y",
       "```cpp\n  a  = b\n\nc\n```\nx y"},
      {"invisible characters go", "a\u200bb \u202ec", "a b c"},
      {"blank-only lines are empty", "a\n \t \u200b\nb", "a\n\nb"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_description(c.in), c.out) << c.what;
  // The cap counts characters: 20,000 of "ü" are 40,000 bytes.
  EXPECT_EQ(clean_description(chars(25000, "ü")), chars(20000, "ü"));
}

TEST(CleanLine, Limits) {
  // Without a limit nothing is cut. The control character goes first, so the blanks on both sides
  // of it join into one, as do the no-break and the wide space.
  EXPECT_EQ(clean_line("  a \x01 b\u00a0\u3000c  ", std::nullopt), "a b c");
  // The cut comes last, so a blank at its edge stays.
  EXPECT_EQ(clean_line("abc def", 4), "abc ");
  EXPECT_EQ(clean_line("ééé", 2), "éé");
  EXPECT_EQ(clean_line("", 5), "");
}

}  // namespace
}  // namespace vantrel::pugc_info
