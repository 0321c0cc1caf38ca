// Source links and the download origin: host extraction, the origin rules
// over hostile attribute values, the link checks in both languages, and the
// site constants the interface shares.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/language.hpp"
#include "inbox/source.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "support/bridge_fixture.hpp"
#include "support/catalog_test.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::source {
namespace {

using Opt = std::optional<std::string>;

TEST(UrlHost, Table) {
  struct Case {
    std::string url;
    Opt host;
  } cases[] = {
      {"https://www.CurseForge.com/x", "www.curseforge.com"},
      {"http://a.b-c.d?x", "a.b-c.d"},
      {"https://user:pw@host.org:8080/x", "host.org"},
      {"https://a@b@host.org/x", "host.org"},
      {"HTTPS://host.org/", std::nullopt},  // the scheme in lower case only
      {"javascript:alert(1)", std::nullopt},
      {"ftp://host.org/", std::nullopt},
      {"https://", std::nullopt},
      {"https://:80/", std::nullopt},
      {"https://[::1]:8080/x", std::nullopt},
      {"https://h\xc3\xa4st.org/", std::nullopt},
      {"https://ho st.org/", std::nullopt},
      {std::string("https://ho\0st.org/", 18), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(url_host(c.url), c.host) << c.url;
}

// The download address is tried first and the referrer only when that address gives no usable
// host. The kind is a short name for known sites and otherwise the host itself. Blanks at the
// ends, a byte order mark, the query and the fragment are dropped from the stored address, while
// login, port and letter case stay in it.
TEST(DownloadOrigin, FromAttributeValues) {
  struct Case {
    Opt host_url, referrer;
    // An empty want means that neither value gave an origin. Inside a DownloadOrigin the last
    // field is the showroom id, absent in all these rows whether written {} or std::nullopt.
    std::optional<DownloadOrigin> want;
  } cases[] = {
      {"https://edge.forgecdn.net/files/1/2/map.pugc?x=1#y", std::nullopt,
       DownloadOrigin{"curseforge", "https://edge.forgecdn.net/files/1/2/map.pugc", std::nullopt}},
      {"  https://www.curseforge.com/a  \n", std::nullopt,
       DownloadOrigin{"curseforge", "https://www.curseforge.com/a", std::nullopt}},
      {"\xef\xbb\xbfhttps://curseforge.com/a", std::nullopt,
       DownloadOrigin{"curseforge", "https://curseforge.com/a", std::nullopt}},
      {"https://cdn.discordapp.net/attachments/1/m.pugc", std::nullopt,
       DownloadOrigin{"discord", "https://cdn.discordapp.net/attachments/1/m.pugc", std::nullopt}},
      // The chat rule is a plain suffix, as it always was.
      {"https://notdiscord.com/m.pugc", std::nullopt, DownloadOrigin{"discord", "https://notdiscord.com/m.pugc", {}}},
      {"https://notcurseforge.com/m", std::nullopt, DownloadOrigin{"notcurseforge.com", "https://notcurseforge.com/m", {}}},
      {"https://user:pw@Files.Example.org:8443/m.pugc", std::nullopt,
       DownloadOrigin{"files.example.org", "https://user:pw@Files.Example.org:8443/m.pugc", {}}},
      // The download address unusable: the referrer page is taken.
      {"javascript:alert(1)", "https://www.curseforge.com/pubg/p",
       DownloadOrigin{"curseforge", "https://www.curseforge.com/pubg/p", {}}},
      {"", "https://www.curseforge.com/p", DownloadOrigin{"curseforge", "https://www.curseforge.com/p", {}}},
      {std::string(16385, 'a'), "https://r.org/", DownloadOrigin{"r.org", "https://r.org/", {}}},
      {"https://[::1]:8080/m.pugc", "https://r.org/", DownloadOrigin{"r.org", "https://r.org/", {}}},
      {std::string("https://a.org/m\0x", 17), "https://r.org/", DownloadOrigin{"r.org", "https://r.org/", {}}},
      {"https://a.org/\x01", std::nullopt, std::nullopt},
      // Invalid UTF-8 is replaced; the host is still there.
      {"https://a.org/m\xff.pugc", std::nullopt, DownloadOrigin{"a.org", "https://a.org/m\xef\xbf\xbd.pugc", {}}},
      {"https://a.org/" + std::string(16384 - 14, 'x'), std::nullopt,
       DownloadOrigin{"a.org", "https://a.org/" + std::string(16384 - 14, 'x'), {}}},
      {std::nullopt, std::nullopt, std::nullopt},
      {"   ", "  ", std::nullopt},
      {"https://?x", std::nullopt, std::nullopt},
  };
  // The label is cut to 60 bytes because some rows are over 16000 long; "-" stands for an absent
  // address.
  for (const auto& c : cases)
    EXPECT_EQ(origin_from_values(c.host_url, c.referrer), c.want) << c.host_url.value_or("-").substr(0, 60);
}

// The showroom rule matches the domain itself or a subdomain of it, so "notshowroom.test" stays
// its own kind, unlike the chat rule's plain suffix. The id is taken only from a full GUID right
// after "/api/maps/". A shortened GUID, a wrong separator or another path still counts as
// showroom, but without an id.
TEST(DownloadOrigin, ShowroomRuleWithATestDomain) {
  // No showroom domain is known: with the built-in (empty) one no host counts.
  EXPECT_EQ(origin_kind("maps.example"), "maps.example");
  // A trailing dot is kept and the host stays its own kind.
  EXPECT_EQ(origin_kind("example."), "example.");
  const std::string guid = "0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D";
  struct Case {
    std::string url;
    std::string kind;
    Opt id;
  } cases[] = {
      {"https://api.showroom.test/api/maps/" + guid + "/file?x", "showroom", guid},
      {"https://showroom.test/api/maps/" + guid, "showroom", guid},
      {"https://showroom.test/api/maps/0A1B2C3D-4E5F", "showroom", std::nullopt},
      {"https://showroom.test/api/maps/0A1B2C3D_4E5F-6A7B-8C9D-0E1F2A3B4C5D", "showroom", std::nullopt},
      {"https://showroom.test/maps/" + guid, "showroom", std::nullopt},
      {"https://notshowroom.test/api/maps/" + guid, "notshowroom.test", std::nullopt},
  };
  for (const auto& c : cases) {
    auto o = origin_from_values(c.url, std::nullopt, "showroom.test");
    // An assertion and not an expectation, since the next lines dereference o.
    ASSERT_TRUE(o) << c.url;
    EXPECT_EQ(o->download_host, c.kind) << c.url;
    EXPECT_EQ(o->showroom_id, c.id) << c.url;
  }
}

// Finds out by writing, so the file must exist and afterwards carries "probe" as its download
// origin. Any write error counts as no support, and the callers then skip their test.
bool has_user_xattrs(const std::filesystem::path& file) {
  return platform::write_download_origin(file, {std::string("probe"), std::nullopt}).ok();
}

TEST(DownloadOrigin, ReadFromTheFilesAttributes) {
  test::TempDir dir;
  auto file = dir / "m.pugc";
  test::write_file(file, "x");
  if (!has_user_xattrs(file)) GTEST_SKIP() << "no user attributes on this file system";
  EXPECT_EQ(read_zone_identifier(file), std::nullopt);  // "probe" has no host
  // Replaces the probe's value. "not a url" has no host, so the referrer decides.
  ASSERT_TRUE(platform::write_download_origin(file, {"not a url", "https://www.curseforge.com/pubg/x"}).ok());
  EXPECT_EQ(read_zone_identifier(file), (DownloadOrigin{"curseforge", "https://www.curseforge.com/pubg/x", {}}));
  // A missing file reads as no origin, not as an error.
  EXPECT_EQ(read_zone_identifier(dir / "none.pugc"), std::nullopt);
}

// The library's scan fills the origin in by the same rules.
TEST(DownloadOrigin, TheScanStoresTheKind) {
  test::BridgeFixture b;
  const auto ugc = b.temp() / "UGC";
  test::write_file(ugc / "Map.pugc", "x");
  if (!has_user_xattrs(ugc / "Map.pugc")) GTEST_SKIP() << "no user attributes on this file system";
  ASSERT_TRUE(platform::write_download_origin(ugc / "Map.pugc", {"https://edge.forgecdn.net/files/1/Map.pugc?t=1", {}}).ok());
  ::setenv("QUORVIK_UGC_FOLDER", ugc.c_str(), 1);
  // The scan copies the attribute into the catalog, so the origin has to be on the file before
  // this call.
  ASSERT_TRUE(b.call("rescan_library").ok);
  auto maps = nlohmann::json::parse(b.call("list_local_maps").body);
  ::unsetenv("QUORVIK_UGC_FOLDER");
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]["downloadHost"], "curseforge");
  // The guard lives to the end of the test, so the bridge calls come before it.
  auto g = b.bridge().app()->db->lock();
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(*g->conn().query_opt_text("SELECT download_url FROM maps"), "https://edge.forgecdn.net/files/1/Map.pugc");
}

TEST(SourceLink, Checks) {
  using test::Texts;
  const Texts too_long{"Der Quell-Link ist zu lang.", "The source link is too long."};
  const Texts spaces{"Der Quell-Link darf keine Leerzeichen enthalten.", "The source link must not contain spaces."};
  const Texts scheme{"Der Quell-Link muss mit https:// beginnen.", "The source link must start with https://."};
  const Texts site{"Im Quell-Link fehlt die Adresse der Seite.", "The source link is missing the site address."};
  const Texts login{"Der Quell-Link darf keine Zugangsdaten enthalten.",
                    "The source link must not contain login details."};
  const std::string base = "https://a.org/";
  struct Case {
    std::string link;
    // Empty means the link is accepted; otherwise the refusal must match in German and in English.
    std::optional<Texts> refused;
  } cases[] = {
      {base + std::string(2048 - base.size(), 'x'), std::nullopt},
      {"  " + base + std::string(2048 - base.size(), 'x') + "\n", std::nullopt},
      {base + std::string(2049 - base.size(), 'x'), too_long},
      {"https://a.org/a b", spaces},
      {"https://a.org/a\xc2\xa0" "b", spaces},  // a no-break space
      {"https://a.org/a\x7f", spaces},
      {"https://a.org/a\xc2\x80" "b", spaces},  // U+0080, a C1 control
      {"ftp://a.org/", scheme},
      {"javascript:alert(1)", scheme},
      {"https://", site},
      {"HTTP:///x", site},
      {"https://user:pw@a.org/", login},
      {"https://a.org/@user", std::nullopt},  // "@" in the path is no login
      {"HTTPS://A.org/X", std::nullopt},       // kept as written
  };
  for (const auto& c : cases) {
    if (!c.refused) {
      auto r = validate_source_link(c.link);
      ASSERT_TRUE(r.ok()) << c.link;
      // The first star opens the result, the second the optional link inside it. Only the blanks
      // around the link may be gone.
      EXPECT_EQ(**r, std::string(text::trim(c.link))) << c.link;
    } else {
      EXPECT_EQ(test::refusal([&] { return validate_source_link(c.link); }), *c.refused) << c.link;
    }
  }
}

// Blank input succeeds with no link, which differs from a refusal. The last value is U+3000, an
// ideographic space, so trimming has to know Unicode blanks and not just ASCII ones.
TEST(SourceLink, BlankMeansNone) {
  for (const char* blank : {"", "  ", "\t\n", "\xe3\x80\x80"}) {
    auto r = validate_source_link(blank);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->has_value());
  }
}

// The interface's copy of the site values (ui/src/inbox/sites.ts) agrees.
TEST(Sites, TheInterfaceHasTheSameValues) {
  // Whoever runs the test must set this to the source root; without it the test fails and is not
  // skipped.
  const char* root = std::getenv("VANTREL_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::ifstream in(std::string(root) + "/ui/src/inbox/sites.ts");
  ASSERT_TRUE(in) << "ui/src/inbox/sites.ts";
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string ts = ss.str();
  // Plain text search, no TypeScript parsing: the first "key: '" in the file counts, and the value
  // runs to the next single quote. Double quotes, other spacing or an escaped quote in sites.ts
  // would break the match.
  auto value = [&](const std::string& key) -> std::optional<std::string> {
    const std::string open = key + ": '";
    auto at = ts.find(open);
    // A missing key gives no value, which equals no constant, so it fails even where the constant
    // is empty.
    if (at == std::string::npos) return std::nullopt;
    at += open.size();
    return ts.substr(at, ts.find('\'', at) - at);
  };
  EXPECT_EQ(value("modSiteDomain"), sites::kModSiteDomain);
  EXPECT_EQ(value("modSitePubgSection"), sites::kModSitePubgSection);
  EXPECT_EQ(value("modSiteSearch"), sites::kModSiteSearch);
  EXPECT_EQ(value("mediaAttachments"), sites::kMediaAttachments);
  EXPECT_EQ(value("mediaAvatars"), sites::kMediaAvatars);
  EXPECT_EQ(value("fileDeliveryDomain"), sites::kFileDeliveryDomain);
  EXPECT_EQ(value("showroomDomain"), sites::kShowroomDomain);
  EXPECT_EQ(value("showroomName"), sites::kShowroomName);
  // Rebuilds the list as it must stand in sites.ts: domains a and b give "chatDomains: ['a',
  // 'b']". Order, spacing and a single line all matter.
  std::string chat = "chatDomains: [";
  for (std::size_t i = 0; i < sites::kChatDomains.size(); ++i)
    chat += (i ? ", '" : "'") + std::string(sites::kChatDomains[i]) + "'";
  // The closing bracket belongs to the search, so an extra domain at the end of the interface's
  // list fails too.
  EXPECT_NE(ts.find(chat + "]"), std::string::npos) << chat;
}

}  // namespace
}  // namespace vantrel::source
