#include "platform/text.hpp"

#include <gtest/gtest.h>

namespace vantrel::text {
namespace {

TEST(Text, LowerCasingIsFullAndRootLocale) {
  EXPECT_EQ(to_lower("Sky ARENA 12"), "sky arena 12");
  EXPECT_EQ(to_lower("ÄÖÜ Straße"), "äöü straße");
  // Full mapping: one character can become two; final sigma by context.
  EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");
  EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδος");
  // No normalisation: decomposed stays decomposed.
  EXPECT_EQ(to_lower("A\xCC\x88"), "a\xCC\x88");
}

TEST(Text, IllFormedUtf8IsReplacedNeverPassedOn) {
  EXPECT_FALSE(is_valid_utf8("a\xFF" "b"));
  EXPECT_TRUE(is_valid_utf8("a\xEF\xBF\xBD"));
  EXPECT_EQ(to_valid_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(to_lower("\xC3\x84\xE2\x82"), "\xC3\xA4\xEF\xBF\xBD");  // truncated sequence at the end
  EXPECT_EQ(char_count("\xF0\x9F\x98\x80" "a\xC3"), 3u);
  std::size_t pos = 0;
  EXPECT_EQ(decode("\xED\xA0\x80", pos), kReplacement);  // a surrogate is no scalar value
}

TEST(Text, UpperCasingOfOneCharacter) {
  EXPECT_EQ(upper_char(U'ß'), "SS");
  EXPECT_EQ(upper_char(U'r'), "R");
  EXPECT_EQ(upper_char(U'é'), "É");
  EXPECT_EQ(upper_char(U'1'), "1");
}

TEST(Text, Properties) {
  EXPECT_TRUE(is_white_space(U'\u00A0'));
  EXPECT_TRUE(is_white_space(U'\u3000'));
  EXPECT_FALSE(is_white_space(U'\u200B'));  // zero width space is not White_Space
  EXPECT_TRUE(is_alphabetic(U'ß'));
  EXPECT_TRUE(is_alphabetic(U'漢'));
  EXPECT_FALSE(is_alphabetic(U'_'));
  EXPECT_TRUE(is_numeric(U'²'));
  EXPECT_TRUE(is_numeric(U'٣'));
  EXPECT_FALSE(is_numeric(U'a'));
}

TEST(Text, TrimUsesUnicodeWhiteSpace) {
  EXPECT_EQ(trim("\u00A0 Sky\u3000"), "Sky");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim_end("a \xFF "), "a \xFF");
  EXPECT_EQ(byte_offset_of_char("äb", 1), 2u);
}

}  // namespace
}  // namespace vantrel::text
