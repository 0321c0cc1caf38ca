/*
 * Calls the router directly, with no HTTP in between: get() builds a request for one channel,
 * ask() hands it to Router::handle and waits for the answer, and the tests compare status, headers
 * and body. Page requests return embedded files, Asset requests return pictures from the disk as
 * far as the configured bases and later grants allow, and Ipc requests run commands of the bridge.
 * In each test the fixture is declared before the router built on its bridge, so it is destroyed
 * after it.
 */
#include <gtest/gtest.h>

#include <future>

#include "app/bridge.hpp"
#include "shell/assets.hpp"
#include "shell/router.hpp"
#include "support/bridge_fixture.hpp"

namespace vantrel::shell {
namespace {

namespace fs = std::filesystem;

// Turns the callback of handle into a return value. The callback may hold a reference to the local
// promise because get() does not return before the value is set. It has to be called exactly once:
// without a call the test hangs, and a second set_value throws.
Response ask(Router& r, Request req) {
  std::promise<Response> p;
  auto f = p.get_future();
  r.handle(std::move(req), [&p](Response out) { p.set_value(std::move(out)); });
  return f.get();
}

// Leaves method, headers and body at the defaults of Request; the Ipc test sets POST itself.
Request get(Channel ch, std::string path) {
  Request r;
  r.channel = ch;
  r.path = std::move(path);
  return r;
}

TEST(Router, EveryEmbeddedFileIsServedWithThePolicy) {
  test::BridgeFixture f;
  Router router(f.bridge(), RouterConfig{"ipc://localhost", "asset://localhost", {}});
  EXPECT_EQ(router.csp(),
            "default-src 'self' ipc: ipc://localhost; img-src 'self' asset: asset://localhost data: blob:; "
            "style-src 'self' 'unsafe-inline'; font-src 'self' data:");
  // Named one by one because the loop below would also pass over an empty list.
  ASSERT_NE(assets::find("/index.html"), nullptr);
  ASSERT_NE(assets::find("/assets/index.js"), nullptr);
  ASSERT_NE(assets::find("/assets/index.css"), nullptr);
  for (const auto& a : assets::all()) {
    // Compares addresses, not contents, so two entries with the same path would fail here.
    EXPECT_EQ(assets::find(a.path), &a) << a.path;
    Response r = ask(router, get(Channel::Page, a.path));
    EXPECT_EQ(r.status, 200) << a.path;
    EXPECT_EQ(r.headers["content-security-policy"], router.csp()) << a.path;
    EXPECT_EQ(r.headers["content-type"], a.mime) << a.path;
    EXPECT_EQ(r.body.size(), a.raw_size) << a.path;
  }
  Response root = ask(router, get(Channel::Page, "/"));
  EXPECT_EQ(root.body, *assets::read(*assets::find("/index.html")));
  EXPECT_EQ(root.headers["content-type"], "text/html; charset=utf-8");
  // Near misses of real paths: a shortened name, a folder and another case. The lookup has to
  // match the whole path exactly.
  for (const char* missing : {"/nope.js", "/index.htm", "/assets/", "/INDEX.HTML", ""}) {
    if (std::string(missing).empty()) continue;
    EXPECT_EQ(assets::find(missing), nullptr) << missing;
    EXPECT_EQ(ask(router, get(Channel::Page, missing)).status, 404) << missing;
  }
}

TEST(Router, AssetScopeIsTheThreePictureFoldersOfEachBase) {
  test::BridgeFixture f;
  const fs::path data = f.data_dir(), local = f.temp().path() / "state" / "de.kestrawn.vantrel";
  Router router(f.bridge(), RouterConfig{"", "", {data, local}});
  test::write_file(data / "screenshots" / "1" / "deep" / "a.webp", test::webp_bytes("A"));
  test::write_file(local / "thumbnails" / "t.webp", test::webp_bytes("T"));
  test::write_file(data / "collections" / "c" / "x.png", test::png_bytes("C"));
  test::write_file(data / "elsewhere" / "b.webp", test::webp_bytes("B"));
  test::write_file(f.temp().path() / "outside.webp", test::webp_bytes("O"));
  fs::create_directories(data / "thumbnails");
  // The link lies in an allowed folder and its target does not, so the 403 expected below requires
  // judging the resolved path.
  fs::create_symlink(f.temp().path() / "outside.webp", data / "thumbnails" / "link.webp");

  struct Case {
    fs::path path;
    int status;
  };
  // Within the scope a missing file gives 404; outside it the answer is 403 even for files that
  // exist, such as elsewhere/b.webp. The row with ".." begins with an allowed folder as text but
  // leads out of it.
  const Case cases[] = {
      {data / "screenshots" / "1" / "deep" / "a.webp", 200},
      {local / "thumbnails" / "t.webp", 200},
      {data / "collections" / "c" / "x.png", 200},
      {data / "screenshots" / "missing.webp", 404},
      {data / "screenshots", 403},  // the folder itself is no file below it
      {data / "elsewhere" / "b.webp", 403},
      {data / "catalog.db", 403},
      {f.temp().path() / "outside.webp", 403},
      {data.string() + "/screenshots/../elsewhere/b.webp", 403},
      {data / "thumbnails" / "link.webp", 403},  // a link leading out
      {"relative/screenshots/a.webp", 403},
  };
  for (const auto& c : cases) {
    std::string p = c.path.string();
    // An absolute path gets a second slash here, "/x/a.webp" becoming "//x/a.webp", while the
    // requests after grant() begin with one. Both forms must reach the file.
    Response r = ask(router, get(Channel::Asset, "/" + p));
    EXPECT_EQ(r.status, c.status) << p;
    if (c.status != 200) {
      EXPECT_EQ(r.body, "") << p;
    }
  }
  // Percent-encoded, as the page sends it.
  EXPECT_EQ(ask(router, get(Channel::Asset, "/%2F" + (data / "screenshots/1/deep/a.webp").string().substr(1))).body, test::webp_bytes("A"));
  // "zz" are no hex digits; such a path is refused like one outside the scope.
  EXPECT_EQ(ask(router, get(Channel::Asset, "/%zz")).status, 403);

  // A dropped or picked file is served from then on; a folder with what is below it.
  router.grant(data / "elsewhere" / "b.webp");
  EXPECT_EQ(ask(router, get(Channel::Asset, (data / "elsewhere" / "b.webp").string())).status, 200);
  // Granting a single file opens nothing beside it: outside.webp is refused here and served only
  // once its folder is granted.
  EXPECT_EQ(ask(router, get(Channel::Asset, (f.temp().path() / "outside.webp").string())).status, 403);
  router.grant(f.temp().path());
  EXPECT_EQ(ask(router, get(Channel::Asset, (f.temp().path() / "outside.webp").string())).status, 200);
}

// What a picture element may show and nothing a browser could run: the type
// comes from the bytes, and every answer forbids sniffing and scripts.
TEST(Router, AssetsServeOnlyPictureBytesAndEveryAnswerIsInert) {
  test::BridgeFixture f;
  const fs::path shots = f.data_dir() / "screenshots" / "1";
  Router router(f.bridge(), RouterConfig{"", "", {f.data_dir()}});
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'><script>fetch('/ipc/x')</script></svg>";
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    const char* type;
  };
  // Names and contents disagree on purpose: png-named.svg holds PNG bytes and is served as
  // image/png, html-named.png holds HTML and gets 415. A GIF is a picture but not among the served
  // types. "RIFF" alone ends before offset 8, where a WebP file carries its second mark, so the
  // check must cope with short files. Rows with nullptr have no type to compare.
  const Case cases[] = {
      {"a.png", test::png_bytes("x"), 200, "image/png"},
      {"b.jpg", "\xff\xd8\xff\xe0jfif", 200, "image/jpeg"},
      {"c.webp", test::webp_bytes("x"), 200, "image/webp"},
      {"png-named.svg", test::png_bytes("y"), 200, "image/png"},
      {"script.svg", svg, 415, nullptr},
      {"page.html", "<html><script>alert(1)</script></html>", 415, nullptr},
      {"html-named.png", "<html><script>alert(1)</script></html>", 415, nullptr},
      {"anim.gif", "GIF89a....", 415, nullptr},
      {"short.webp", "RIFF", 415, nullptr},
      {"empty.png", "", 415, nullptr},
  };
  for (const auto& c : cases) {
    test::write_file(shots / c.name, c.bytes);
    Response r = ask(router, get(Channel::Asset, (shots / c.name).string()));
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.body, c.status == 200 ? c.bytes : "") << c.name;
    if (c.type) {
      EXPECT_EQ(r.headers["content-type"], c.type) << c.name;
    }
  }
  // One served, one refused and one missing file, because the two headers must be on error answers
  // as well. a.png was written by the loop above.
  for (const fs::path& p : {shots / "a.png", f.data_dir() / "catalog.db", shots / "missing.png"}) {
    Response r = ask(router, get(Channel::Asset, p.string()));
    EXPECT_EQ(r.headers["x-content-type-options"], "nosniff") << p;
    EXPECT_EQ(r.headers["content-security-policy"], "sandbox; default-src 'none'") << p;
  }
}

TEST(Router, IpcAnswersCommandsAndRefusesShellOperationsWithoutTheWindow) {
  test::BridgeFixture f;
  Router router(f.bridge(), RouterConfig{});
  // On this channel the path is a slash and the command's name; the arguments travel in the body.
  Request req = get(Channel::Ipc, "/gallery_available");
  req.method = "POST";
  Response r = ask(router, req);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "false");

  // %3A is ":" and %7C is "|", so the name is decoded before it is judged, as the message shows.
  // The outer quotes belong to the body, which is a JSON string.
  req.path = "/plugin%3Awindow%7Cset_title";
  r = ask(router, req);
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.body, "\"Command plugin:window|set_title not allowed by ACL\"");

  req.path = "/set_language";
  // The request is reused, so this body stays in it until it is cleared below.
  req.body = "{not json";
  r = ask(router, req);
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.body, "\"Die Argumente des Befehls set_language sind kein gültiges JSON.\"");

  req.method = "GET";
  req.body.clear();
  req.path = "/gallery_available";
  // The same command was answered with 200 by POST at the start, so the method alone leads to 405.
  EXPECT_EQ(ask(router, req).status, 405);
}

}  // namespace
}  // namespace vantrel::shell
