// The window's access policy and its address checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/window/access_policy.hpp"
#include "shell/window/url_checks.hpp"

namespace vantrel::shell {
namespace {

// Pins down what a page in the window may do: which shell operations granted_op knows, which
// addresses opener_allows passes on, and which ones is_app_uri counts as the program's own. Each
// check is a function of one string, tried on tables of accepted and refused values. One test
// reads the names from the interface's source instead, so that the grants and the calls made there
// cannot drift apart unnoticed.
TEST(WindowPolicy, GrantsTheOperationsOfTheInterface) {
  for (const char* name :
       {"plugin:app|version", "plugin:window|is_decorated", "plugin:window|is_maximized", "plugin:window|minimize",
        "plugin:window|toggle_maximize", "plugin:window|internal_toggle_maximize", "plugin:window|close",
        "plugin:window|start_dragging", "plugin:window|is_fullscreen", "plugin:window|set_fullscreen",
        "plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message", "plugin:opener|open_url",
        "plugin:opener|reveal_item_in_dir", "plugin:clipboard|read_image"}) {
    EXPECT_TRUE(granted_op(name).has_value()) << name;
  }
  EXPECT_EQ(granted_op("plugin:window|set_fullscreen"), ShellOp::WindowSetFullscreen);
}

TEST(WindowPolicy, RefusesEveryOtherShellOperation) {
  // Several names are near misses of granted ones: another case, a trailing space, an empty
  // operation, an extra "|x". They hold the lookup to exact matches, without trimming or prefix
  // rules.
  for (const char* name :
       {"plugin:window|set_title", "plugin:window|set_size", "plugin:window|set_decorations",
        "plugin:window|create", "plugin:webview|create_webview", "plugin:webview|internal_toggle_devtools",
        "plugin:opener|open_path", "plugin:clipboard|read_text", "plugin:clipboard|write_image", "plugin:window|Minimize", "plugin:window|minimize ", "plugin:window|",
        "plugin:", "plugin:event|listen", "plugin:app|version|x"}) {
    EXPECT_FALSE(granted_op(name).has_value()) << name;
  }
  EXPECT_EQ(acl_refusal("plugin:window|set_title"), "Command plugin:window|set_title not allowed by ACL");
}

TEST(WindowPolicy, OnlyPluginNamesAreShellCalls) {
  EXPECT_TRUE(is_plugin_call("plugin:window|close"));
  EXPECT_FALSE(is_plugin_call("get_startup_problem"));
  // The prefix counts only at the very start of the name, not somewhere inside it.
  EXPECT_FALSE(is_plugin_call("xplugin:window|close"));
}

// Every shell call the interface's call layer names must be granted, or the
// page would meet a refusal at run time.
TEST(WindowPolicy, GrantsEveryShellCallOfTheCallLayer) {
  const char* root = std::getenv("VANTREL_SOURCE_DIR");
  if (!root) GTEST_SKIP() << "VANTREL_SOURCE_DIR not set";
  std::ifstream in(std::string(root) + "/ui/src/api/shell.ts");
  if (!in) GTEST_SKIP() << "no interface call layer in this tree";
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  int found = 0;
  // Finds names in single quotes only. With the opening quote of 'plugin:window|close' at 10, the
  // closing one is at 30 and the name has 30 - 10 - 1 = 19 characters.
  for (size_t at = text.find("'plugin:"); at != std::string::npos; at = text.find("'plugin:", at + 1)) {
    size_t end = text.find('\'', at + 1);
    ASSERT_NE(end, std::string::npos);
    std::string name = text.substr(at + 1, end - at - 1);
    EXPECT_TRUE(granted_op(name).has_value()) << name;
    ++found;
  }
  // Keeps the test from passing on nothing: if the source quoted its names differently, the loop
  // would find none and check none.
  EXPECT_GT(found, 0);
}

TEST(WindowOpener, PassesOnlyItsFourSchemes) {
  // The scheme is compared without regard to case, and http and https need the "//" that mailto
  // and tel do without. A space or line break refuses an address wherever it stands, also at the
  // end of one that would otherwise pass.
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://example.org/maps?id=3", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"mailto:someone@example.org", true},
      {"tel:+49301234567", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"vantrel://localhost/index.html", false},
      {"ftp://example.org", false},
      {"https:example.org", false},  // not of the form http(s)://…
      {"", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n", false},
      {" https://example.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(opener_allows(c.url), c.allowed) << c.url;
}

TEST(WindowNavigation, StaysOnTheAppOrigin) {
  // Scheme and host both have to match in full: "localhost.example" and "localhost:8080" are
  // refused although they begin with the right host. What follows the host is free, and may be
  // missing altogether.
  struct Case {
    const char* uri;
    bool app;
  } cases[] = {
      {"vantrel://localhost/index.html", true},
      {"vantrel://localhost/", true},
      {"vantrel://localhost", true},
      {"vantrel://localhost/#x", true},
      {"vantrel://localhost.example/index.html", false},
      {"vantrel://localhost:8080/", false},
      {"vantrel://other/", false},
      {"https://example.org/", false},
      {"about:blank", false},
      {"ipc://localhost/get_startup_problem", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_app_uri(c.uri), c.app) << c.uri;
}

}  // namespace
}  // namespace vantrel::shell
