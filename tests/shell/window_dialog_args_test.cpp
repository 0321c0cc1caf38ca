// Arguments of the page's dialog calls.
#include <gtest/gtest.h>

#include "shell/window/dialog_args.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

// Feeds JSON arguments to the parsers for open, save and message dialogs and checks the options or
// the refusal that comes out. Absent options give defaults, while options of the wrong type give
// an error rather than a default. The last test covers the way back, where open_result turns
// chosen paths into the JSON the page receives.
TEST(WindowDialogArgs, OpenReadsTheOptionsObject) {
  auto o = parse_open_args(json::parse(R"({"options":{"title":"Pick","directory":true,"multiple":true,
      "defaultPath":"/tmp","filters":[{"name":"Maps","extensions":["pugc",".PUGC","*.zip","*"]}]}})"));
  ASSERT_TRUE(o.ok()) << o.error().display();
  EXPECT_EQ(o->title, "Pick");
  EXPECT_TRUE(o->directory);
  EXPECT_TRUE(o->multiple);
  EXPECT_EQ(o->default_path, "/tmp");
  // Has to stop the test on a mismatch, as filters[0] is read next. Of the four extensions, "pugc"
  // and ".PUGC" both gain the "*." form with their case kept, while "*.zip" and "*" are already
  // patterns and stay as they are.
  ASSERT_EQ(o->filters.size(), 1u);
  EXPECT_EQ(o->filters[0].name, "Maps");
  EXPECT_EQ(o->filters[0].patterns, (std::vector<std::string>{"*.pugc", "*.PUGC", "*.zip", "*"}));
}

TEST(WindowDialogArgs, MissingOptionsAreDefaults) {
  // The last text is a JSON null in place of the whole argument object, which counts as no options
  // too.
  for (const char* text : {"{}", R"({"options":null})", R"({"options":{}})", "null"}) {
    auto o = parse_open_args(json::parse(text));
    ASSERT_TRUE(o.ok()) << text;
    EXPECT_FALSE(o->directory);
    EXPECT_FALSE(o->multiple);
    EXPECT_TRUE(o->filters.empty());
  }
  // The flat form (options given directly) is read the same way.
  auto flat = parse_save_args(json::parse(R"({"defaultPath":"backup.zip"})"));
  ASSERT_TRUE(flat.ok());
  EXPECT_EQ(flat->default_path, "backup.zip");
}

TEST(WindowDialogArgs, RefusesIllTypedOptions) {
  // Besides wrong types, a filter is refused when its extensions are absent, empty or contain a
  // slash, and so is an argument that is an array. One bad filter fails the whole call.
  for (const char* text :
       {R"({"options":3})", R"({"options":{"directory":"yes"}})", R"({"options":{"title":5}})",
        R"({"options":{"filters":{}}})", R"({"options":{"filters":[{"name":"x"}]}})",
        R"({"options":{"filters":[{"name":"x","extensions":[]}]}})",
        R"({"options":{"filters":[{"name":"x","extensions":["a/b"]}]}})", "[1]"}) {
    auto o = parse_open_args(json::parse(text));
    ASSERT_FALSE(o.ok()) << text;
    EXPECT_EQ(o.error().kind(), ErrorKind::Shell);
    EXPECT_NE(o.error().display().find("plugin:dialog|open"), std::string::npos) << o.error().display();
  }
  // A save dialog has no folder or multiple mode: those keys are not read.
  auto save = parse_save_args(json::parse(R"({"options":{"directory":true,"multiple":true}})"));
  ASSERT_TRUE(save.ok());
  EXPECT_FALSE(save->directory);
  EXPECT_FALSE(save->multiple);
}

TEST(WindowDialogArgs, MessageKindsAndButtons) {
  auto plain = parse_message_args(json::parse(R"({"message":"Hallo"})"));
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->message, "Hallo");
  EXPECT_EQ(plain->kind, MessageKind::Info);
  EXPECT_FALSE(plain->ok_cancel);

  auto ask = parse_message_args(json::parse(R"({"message":"Sicher?","kind":"warning","buttons":"OkCancel","title":"T"})"));
  ASSERT_TRUE(ask.ok());
  EXPECT_EQ(ask->kind, MessageKind::Warning);
  EXPECT_TRUE(ask->ok_cancel);
  EXPECT_EQ(ask->title, "T");

  // The message is required and has to be a string. Unknown kinds and buttons are refused instead
  // of falling back to Info or a single button, and a bare string does not stand in for the
  // object.
  for (const char* text : {R"({})", R"({"message":1})", R"({"message":"x","kind":"fatal"})",
                           R"({"message":"x","buttons":"YesNo"})", R"("x")"})
    EXPECT_FALSE(parse_message_args(json::parse(text)).ok()) << text;
}

TEST(WindowDialogArgs, OpenResultShapes) {
  FileDialogOptions single, many;
  many.multiple = true;
  // No path gives null in both modes, not an empty array. With paths, the mode decides the shape:
  // one string for single, an array for multiple.
  EXPECT_TRUE(open_result(single, {}).is_null());
  EXPECT_TRUE(open_result(many, {}).is_null());
  EXPECT_EQ(open_result(single, {"/a"}), json("/a"));
  EXPECT_EQ(open_result(many, {"/a", "/b"}), json::parse(R"(["/a","/b"])"));
}

}  // namespace
}  // namespace vantrel::shell
