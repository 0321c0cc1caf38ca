// File drops: the dragged `text/uri-list`, and what a drop opens up for the
// asset protocol.
#include <gtest/gtest.h>

#include "app/bridge.hpp"
#include "shell/router.hpp"
#include "shell/window/uri_list.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::shell {
namespace {

// Checks the way of a drop from text to access: parse_uri_list splits the dragged list and keeps
// the paths of local files, and each path passed to Router::grant widens what the asset channel
// serves. In the list, comment lines, blank lines and repeats vanish, either line ending works,
// and the order of first appearance stays. The eight lines here thus leave five paths.
TEST(WindowUriList, LocalFileAddressesBecomePaths) {
  std::string list =
      "# dragged from the file manager\r\n"
      "file:///home/u/Downloads/Erangel%20Rush.pugc\r\n"
      "file://localhost/home/u/Bilder/shot.png\r\n"
      "file:/home/u/plain\n"
      "FILE:///home/u/upper\r\n"
      "file:///home/u/Downloads/Erangel%20Rush.pugc\r\n"  // repeated
      "  file:///home/u/space-around  \r\n"
      "\r\n";
  EXPECT_EQ(parse_uri_list(list), (std::vector<std::string>{"/home/u/Downloads/Erangel Rush.pugc",
                                                            "/home/u/Bilder/shot.png", "/home/u/plain",
                                                            "/home/u/upper", "/home/u/space-around"}));
}

TEST(WindowUriList, OtherAddressesAreLeftOut) {
  // An empty path stands for a refused address. Escapes are decoded, so "%2F" becomes a slash, but
  // a zero byte, a non-hex escape and one cut short refuse the whole address. The host has to be
  // empty or exactly localhost.
  struct Case {
    const char* uri;
    const char* path;
  } cases[] = {
      {"file:///a/%C3%A4.pugc", "/a/\xC3\xA4.pugc"},
      {"file:///a/b%2Fc", "/a/b/c"},
      {"file:///a/x.png#frag", "/a/x.png"},
      {"file://otherhost/a/b", ""},
      {"file://localhost.evil/a", ""},
      {"https://example.org/map.pugc", ""},
      {"file:relative/path", ""},
      {"file://", ""},
      {"file:///a/%00b", ""},
      {"file:///a/%zz", ""},
      {"file:///a/%4", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(file_uri_to_path(c.uri), c.path) << c.uri;
  EXPECT_TRUE(parse_uri_list("https://example.org/\r\nfile://host/x\r\n").empty());
}

// The asset protocol serves a dropped folder's files, and nothing beside it.
TEST(WindowDrop, DroppedFolderWidensTheAssetScope) {
  test::TempDir tmp;
  test::write_file(tmp / "dropped/a.png", test::png_bytes("1"));
  test::write_file(tmp / "dropped/sub/b.png", test::png_bytes("2"));
  test::write_file(tmp / "beside.png", test::png_bytes("3"));
  // Shares the leading text "dropped" with the granted folder without lying inside it, so a grant
  // compared as a plain string prefix would fail below.
  test::write_file(tmp / "dropped-more/c.png", test::png_bytes("4"));

  app::Bridge bridge;
  RouterConfig config;
  config.asset_bases = {tmp / "data"};
  Router router(bridge, config);

  // Asks for a file as the page would, with the whole path as one escaped segment: "/tmp/a.png" is
  // sent as "/%2Ftmp%2Fa.png". The reply is written to a local variable, so it has to arrive
  // before handle returns; without one the result is 0, which matches no expected status.
  auto status_of = [&](const std::filesystem::path& p) {
    Request req;
    req.channel = Channel::Asset;
    std::string encoded;
    for (unsigned char c : p.string()) {
      if (std::isalnum(c) || c == '.' || c == '-' || c == '_') encoded += static_cast<char>(c);
      else {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        encoded += buf;
      }
    }
    req.path = "/" + encoded;
    int status = 0;
    router.handle(req, [&](Response r) { status = r.status; });
    return status;
  };

  // Shows that the file is closed before the grant, as it lies outside the only asset base.
  // Without this line the 200 further down would prove nothing.
  EXPECT_EQ(status_of(tmp / "dropped/a.png"), 403);
  for (const auto& path : parse_uri_list("file://" + (tmp / "dropped").string() + "\r\n")) router.grant(path);
  EXPECT_EQ(status_of(tmp / "dropped/a.png"), 200);
  EXPECT_EQ(status_of(tmp / "dropped/sub/b.png"), 200);
  EXPECT_EQ(status_of(tmp / "beside.png"), 403);
  EXPECT_EQ(status_of(tmp / "dropped-more/c.png"), 403);
  // The path keeps its ".." and so begins with the granted folder while naming a file beside it.
  // This has to run before beside.png gets a grant of its own.
  EXPECT_EQ(status_of(tmp / "dropped/../beside.png"), 403);

  // A dropped file opens up that file alone.
  router.grant(tmp / "beside.png");
  EXPECT_EQ(status_of(tmp / "beside.png"), 200);
  EXPECT_EQ(status_of(tmp / "dropped-more/c.png"), 403);
}

}  // namespace
}  // namespace vantrel::shell
