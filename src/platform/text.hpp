#pragma once
// Unicode text services over UTF-8 (ICU underneath): decoding with
// replacement, full case mapping in the root locale and the character
// properties the naming rules need. Nothing here fails; ill-formed UTF-8 is
// read as U+FFFD, one replacement per maximal ill-formed subsequence.
#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::text {

inline constexpr char32_t kReplacement = 0xFFFD;

char32_t decode_multibyte(std::string_view s, std::size_t& pos);
// Decodes the code point at `pos` and advances `pos` past it. `pos` must be
// below `s.size()`.
inline char32_t decode(std::string_view s, std::size_t& pos) {
  const auto b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) {
    ++pos;
    return b;
  }
  return decode_multibyte(s, pos);
}
// Decodes the code point that ends at `pos` and moves `pos` to its start.
// `pos` must be above 0.
char32_t decode_before(std::string_view s, std::size_t& pos);
// Appends the UTF-8 form of `c` (a scalar value; anything else becomes U+FFFD).
void append_utf8(std::string& out, char32_t c);
// True when `s` is well-formed UTF-8.
bool is_valid_utf8(std::string_view s);
// `s` with every ill-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view s);
// Number of Unicode scalar values (after replacement).
std::size_t char_count(std::string_view s);
// Byte offset of the first `n` characters (the whole length when shorter).
std::size_t byte_offset_of_char(std::string_view s, std::size_t n);

// Full lower-casing, root locale ("İ" gives "i̇", final sigma by context).
std::string to_lower(std::string_view s);
// The same, into `out` (cleared first); reuses its capacity.
void to_lower_into(std::string_view s, std::string& out);
// Full upper-casing of one character ("ß" gives "SS").
std::string upper_char(char32_t c);

bool is_white_space_multibyte(char32_t c);
// Unicode White_Space.
inline bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return is_white_space_multibyte(c);
}
// Unicode Alphabetic.
bool is_alphabetic(char32_t c);
// Unicode numeric: general categories Nd, Nl and No.
bool is_numeric(char32_t c);
inline bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

// Trims Unicode white space; ill-formed bytes count as non-space.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
// True when `s` holds a white-space character.
bool contains_white_space(std::string_view s);

}  // namespace vantrel::text
