/*
 * Sends real HTTP requests to a carrier running on a thread of the test process and checks what it
 * refuses, what it answers and which headers it adds. Tests that depend on exact headers use
 * test::http_call, because InProcessServer::command puts the right token on every call. For
 * refused commands the status is not enough: the tests also look at the state the command would
 * have changed, the language or the setup flag. Each test makes its own server, whose destructor
 * stops the carrier and joins its thread.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/language.hpp"
#include "shell/assets.hpp"
#include "shell/loopback_support.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

// Every refused request gets 403 with an empty body and changes nothing.
TEST(Loopback, RefusesStrangersAndDoesNothing) {
  // Locals are destroyed in reverse order, so restore ends after the server, when its thread has
  // been joined and no request can change the language any more.
  test::GermanAgain restore;
  test::InProcessServer s;
  const std::string port = std::to_string(s.port());
  const std::string token = s.token();
  struct Case {
    const char* what;
    httplib::Headers headers;
  };
  // Each row spoils one thing. The rows from "other Host" on carry the right token, so their 403
  // can only come from Host, Origin or Sec-Fetch-Site. The shortened and lengthened tokens show
  // that the length counts: a comparison over the shorter of two strings would accept the first
  // character alone.
  const Case cases[] = {
      {"no token", {}},
      {"wrong token", {{"X-Vantrel-Token", std::string(64, '0')}}},
      {"token with a different length", {{"X-Vantrel-Token", token.substr(1)}}},
      {"token's first 63 characters", {{"X-Vantrel-Token", token.substr(0, 63)}}},
      {"token's first character", {{"X-Vantrel-Token", token.substr(0, 1)}}},
      {"token with a character added", {{"X-Vantrel-Token", token + "0"}}},
      {"token in another header", {{"Authorization", "Bearer " + token}}},
      {"other Host", {{"X-Vantrel-Token", token}, {"Host", "evil.example:" + port}}},
      {"Host with another port", {{"X-Vantrel-Token", token}, {"Host", "127.0.0.1:1"}}},
      {"Host without port", {{"X-Vantrel-Token", token}, {"Host", "localhost"}}},
      {"cross-origin page", {{"X-Vantrel-Token", token}, {"Origin", "http://evil.example"}}},
      {"origin on another port", {{"X-Vantrel-Token", token}, {"Origin", "http://127.0.0.1:1"}}},
      {"null origin", {{"X-Vantrel-Token", token}, {"Origin", "null"}}},
      {"cross-site fetch", {{"X-Vantrel-Token", token}, {"Sec-Fetch-Site", "cross-site"}}},
      {"same-site fetch", {{"X-Vantrel-Token", token}, {"Sec-Fetch-Site", "same-site"}}},
  };
  for (const auto& c : cases) {
    // The command would switch to English if it ran, so the refusal can be seen in the language as
    // well as in the status.
    auto a = test::http_call(s.port(), "POST", "/ipc/set_language", c.headers, R"({"language":"en"})");
    EXPECT_EQ(a.status, 403) << c.what;
    EXPECT_EQ(a.body, "") << c.what;
    // The language can be read directly here because the server shares this process.
    EXPECT_TRUE(is_german()) << c.what << ": the command must not have run";
  }
  // The same call from the page itself works, by either local name.
  for (const std::string& host : {"127.0.0.1:" + port, "localhost:" + port}) {
    // Host and Origin name the same address and port, as a browser sends them when the page calls
    // its own server.
    auto a = test::http_call(s.port(), "POST", "/ipc/gallery_available",
                             {{"X-Vantrel-Token", token}, {"Host", host}, {"Origin", "http://" + host},
                              {"Sec-Fetch-Site", "same-origin"}},
                             "{}");
    EXPECT_EQ(a.status, 200) << host;
    EXPECT_EQ(a.body, "false");
  }
}

TEST(Loopback, ARepeatedArgumentKeyIsRefusedBeforeTheCommandRuns) {
  test::GermanAgain restore;
  test::InProcessServer s;
  // Had the first value been used, the flag read back below would be true.
  auto a = test::http_call(s.port(), "POST", "/ipc/set_setup_done", s.auth(), R"({"done":true,"done":false})");
  EXPECT_EQ(a.status, 400);
  // The error is a JSON string, so the body is parsed before it is compared.
  EXPECT_EQ(json::parse(a.body), "Die Angaben für den Befehl set_setup_done enthalten den Schlüssel „done“ mehrfach.");
  auto after = test::http_call(s.port(), "POST", "/ipc/get_setup_done", s.auth(), "{}");
  EXPECT_EQ(after.body, "false");
}

TEST(Loopback, PagesNeedNoTokenButStillTheHost) {
  test::InProcessServer s;
  // A browser cannot add a header of its own when it opens an address, so the first page has to
  // come without the token.
  auto page = test::http_call(s.port(), "GET", "/", {});
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<html"), std::string::npos);
  auto wrong_host = test::http_call(s.port(), "GET", "/", {{"Host", "attacker.example"}});
  EXPECT_EQ(wrong_host.status, 403);
  EXPECT_EQ(wrong_host.body, "");
}

TEST(Loopback, SendsNoCorsHeadersAndThePolicyOnPages) {
  test::InProcessServer s;
  httplib::Headers from_page = {{"X-Vantrel-Token", s.token()},
                                {"Origin", "http://127.0.0.1:" + std::to_string(s.port())}};
  // A page, a command that works and an unknown command, so that error answers are looked at too.
  for (const auto& a : {test::http_call(s.port(), "GET", "/index.html", from_page),
                        test::http_call(s.port(), "POST", "/ipc/get_setup_done", from_page, "{}"),
                        test::http_call(s.port(), "POST", "/ipc/nope", from_page, "{}")}) {
    // Status 0 means no answer and therefore no headers; the loop below would then pass without
    // having checked anything.
    EXPECT_NE(a.status, 0);
    for (const auto& [k, v] : a.headers) {
      std::string lower = k;
      // Header names may come in any case. The cast to unsigned char is needed because tolower is
      // undefined for negative values.
      for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      // rfind with position 0 looks only at the start: "access-control-allow-origin" gives 0,
      // "content-type" gives npos.
      EXPECT_NE(lower.rfind("access-control-", 0), 0u) << k;
    }
  }
  auto page = test::http_call(s.port(), "GET", "/index.html", {});
  EXPECT_EQ(page.headers.find("Content-Security-Policy") != page.headers.end() ||
                page.headers.find("content-security-policy") != page.headers.end(),
            true);
}

// The carrier sends every answer as it is: compressing the interface's files
// anew on each request would cost more time than the whole page takes.
TEST(Loopback, AnswersComeUncompressedAlsoWhenTheBrowserOffersEncodings) {
  test::InProcessServer s;
  httplib::Headers offers = {{"Accept-Encoding", "gzip, deflate, br"}};
  const auto* page = assets::find("/index.html");
  ASSERT_NE(page, nullptr);
  auto html = test::http_call(s.port(), "GET", "/index.html", offers);
  auto answer = test::http_call(s.port(), "POST", "/ipc/gallery_available", {{"X-Vantrel-Token", s.token()},
                                                                            {"Accept-Encoding", "br"}}, "{}");
  for (const auto* a : {&html, &answer}) {
    EXPECT_EQ(a->status, 200);
    // http_call lets the client unpack a compressed body, so comparing bodies could succeed for a
    // compressed answer as well. The missing header is what tells them apart.
    EXPECT_EQ(a->headers.count("Content-Encoding"), 0u);
  }
  auto bytes = assets::read(*page);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(html.body, *bytes);
  EXPECT_NE(html.headers.find("Content-Type"), html.headers.end());
  EXPECT_EQ(answer.body, "false");
}

TEST(Loopback, AssetProtocolNeedsTheTokenAndKeepsToItsScope) {
  test::InProcessServer s;
  const auto shot = s.fixture().data_dir() / "screenshots" / "7" / "a b.webp";
  test::write_file(shot, test::webp_bytes("picture"));
  const auto outside = s.fixture().data_dir() / "catalog-copy.webp";
  test::write_file(outside, test::webp_bytes("secret"));
  // Escapes the slashes too, so the whole path becomes one segment: "/7/a b.webp" turns into
  // "%2F7%2Fa%20b.webp". The loop takes unsigned char so that bytes from 0x80 up stay positive for
  // isalnum and %02X.
  auto enc = [](const std::string& p) {
    std::string out;
    for (unsigned char c : p) {
      if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
        out += static_cast<char>(c);
      } else {
        char b[4];
        std::snprintf(b, sizeof b, "%%%02X", c);
        out += b;
      }
    }
    return out;
  };
  auto get = [&](const std::string& path, httplib::Headers h) { return test::http_call(s.port(), "GET", path, h); };

  auto ok = get("/asset/" + enc(shot.string()), s.auth());
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, test::webp_bytes("picture"));
  // An image element cannot send a header, so the token is also accepted in the query.
  EXPECT_EQ(get("/asset/" + enc(shot.string()) + "?token=" + s.token(), {}).body, test::webp_bytes("picture"));
  EXPECT_EQ(get("/asset/" + enc(shot.string()), {}).status, 403);
  EXPECT_EQ(get("/asset/" + enc(shot.string()) + "?token=" + std::string(64, 'a'), {}).status, 403);
  // Tokens of 63, 1 and 65 characters, tried by both ways in, since query and header must be
  // equally strict.
  for (const std::string& near : {s.token().substr(0, 63), s.token().substr(0, 1), s.token() + "0"}) {
    EXPECT_EQ(get("/asset/" + enc(shot.string()) + "?token=" + near, {}).status, 403) << near.size();
    EXPECT_EQ(get("/asset/" + enc(shot.string()), {{"X-Vantrel-Token", near}}).status, 403) << near.size();
  }

  // The token is right and the file exists inside the data folder, so the refusal comes from its
  // lying in none of the picture folders.
  auto refused = get("/asset/" + enc(outside.string()), s.auth());
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body, "");
}

}  // namespace
}  // namespace vantrel::shell
