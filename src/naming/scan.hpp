#pragma once
// Small scanning helpers shared by the naming sources (not a public API).
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.hpp"

namespace vantrel::naming::scan {

inline bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_upper(char32_t c) { return c >= 'A' && c <= 'Z'; }
inline bool is_ascii_lower(char32_t c) { return c >= 'a' && c <= 'z'; }
inline bool is_ascii_letter(char32_t c) { return is_ascii_upper(c) || is_ascii_lower(c); }
// A letter of the naming rules: ASCII, or at or above U+00AA and alphabetic.
inline bool is_letter(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  return c >= 0xAA && text::is_alphabetic(c);
}

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool starts_with_ascii_ci(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (ascii_lower(s[i]) != ascii_lower(prefix[i])) return false;
  return true;
}
inline bool eq_ascii_ci(std::string_view a, std::string_view b) {
  return a.size() == b.size() && starts_with_ascii_ci(a, b);
}

// text::trim, text::trim_start and text::trim_end, answering at once when an
// end is an ASCII character other than white space (nearly every name).
inline bool solid_ascii(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x80 && b != ' ' && !(b >= 0x09 && b <= 0x0D);
}
inline std::string_view trim_start(std::string_view s) {
  return s.empty() || solid_ascii(s.front()) ? s : text::trim_start(s);
}
inline std::string_view trim_end(std::string_view s) {
  return s.empty() || solid_ascii(s.back()) ? s : text::trim_end(s);
}
inline std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

// True when every byte of `s` is below 0x80.
inline bool is_ascii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// text::to_lower(s) into `out` (cleared first, capacity kept). Text of ASCII
// and Latin-1 letters, whose lower case is one fixed letter each, is done
// here; anything else (and ill-formed UTF-8) goes to ICU.
void lower_into(std::string_view s, std::string& out);

// A prefix of text::to_lower(s) at least `min_bytes` long (all of it when the
// whole is shorter), into `out`. Full lower-casing never looks across an ASCII
// space (the final-sigma context stops there, and ill-formed sequences end
// before it), so the text is lowered piece by piece between spaces, ASCII
// pieces without ICU, and the rest is never read.
void lower_prefix_into(std::string_view s, std::size_t min_bytes, std::string& out);

// A set of bytes, for telling at once that no key can start a text.
struct ByteSet {
  std::uint64_t bits[4] = {0, 0, 0, 0};
  void add(unsigned char b) { bits[b / 64] |= 1ull << (b % 64); }
  bool has(unsigned char b) const { return (bits[b / 64] >> (b % 64)) & 1u; }
};
// False only when no lower-case key starting with a byte of `firsts` can be a
// prefix of text::to_lower(s): `s` starts with an ASCII character whose lower
// case is not in the set.
inline bool may_start_lower(std::string_view s, const ByteSet& firsts) {
  if (s.empty()) return false;
  const auto b = static_cast<unsigned char>(s[0]);
  return b >= 0x80 || firsts.has(static_cast<unsigned char>(ascii_lower(s[0])));
}

// Short word lists compared as numbers: a word of up to eight bytes packed
// into one integer beside its length. Measured with naming_bench (10,000
// names, the date-stamp word lists): the parse stage takes 4.43–4.46 ms with
// packed lists and 4.56–4.76 ms with std::find over the words.
struct Packed {
  std::uint64_t bytes;
  std::size_t size;
  bool operator==(const Packed&) const = default;
};
constexpr Packed pack(std::string_view w) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < w.size() && i < 8; ++i) v |= std::uint64_t{static_cast<unsigned char>(w[i])} << (8 * i);
  return {v, w.size()};
}
// Every word of `words` must be at most eight bytes long.
template <std::size_t N>
constexpr std::array<Packed, N> pack_all(const std::string_view (&words)[N]) {
  std::array<Packed, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    if (words[i].size() > 8) throw "a packed word is longer than eight bytes";  // stops the constant evaluation
    out[i] = pack(words[i]);
  }
  return out;
}
template <std::size_t N>
bool in_packed(std::string_view w, const std::array<Packed, N>& list) {
  if (w.size() > 8) return false;
  Packed p{0, w.size()};
  if constexpr (std::endian::native == std::endian::little)
    std::memcpy(&p.bytes, w.data(), w.size());  // the order pack() puts the bytes in
  else
    p = pack(w);
  for (const Packed& q : list)
    if (q == p) return true;
  return false;
}

// Where " - " first or last stands in `s`, or npos: found by its dash, as
// names hold far fewer dashes than spaces (the library's finds compare at
// every space, or at every position from the end).
inline std::size_t find_dash(std::string_view s) {
  if (s.size() < 3) return std::string_view::npos;
  for (std::size_t d = s.find('-', 1); d != std::string_view::npos && d + 1 < s.size(); d = s.find('-', d + 1))
    if (s[d - 1] == ' ' && s[d + 1] == ' ') return d - 1;
  return std::string_view::npos;
}
inline std::size_t rfind_dash(std::string_view s) {
  if (s.size() < 3) return std::string_view::npos;
  for (std::size_t d = s.rfind('-', s.size() - 2); d != std::string_view::npos && d >= 1; d = s.rfind('-', d - 1)) {
    if (s[d - 1] == ' ' && s[d + 1] == ' ') return d - 1;
    if (d == 1) break;
  }
  return std::string_view::npos;
}

// Words between runs of white space.
void split_white(std::string_view s, std::vector<std::string_view>& out);
inline std::vector<std::string_view> split_white(std::string_view s) {
  std::vector<std::string_view> out;
  split_white(s, out);
  return out;
}
std::string join(const std::vector<std::string_view>& words, std::string_view sep = " ");

// Byte position of the last white-space character and its length, or npos.
struct Cut {
  std::size_t pos;
  std::size_t len;
};
Cut last_white(std::string_view s);

// The first code point of `s` (U+FFFD for ill-formed), or 0 when empty.
inline char32_t first_char(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t p = 0;
  return text::decode(s, p);
}
// The last code point of well-formed or ill-formed `s`, and where it starts.
char32_t last_char(std::string_view s, std::size_t* start = nullptr);

}  // namespace vantrel::naming::scan

namespace vantrel::naming {
// The character tests the name rules use unqualified.
using scan::is_ascii_digit;
using scan::is_ascii_lower;
using scan::is_ascii_upper;
using scan::is_letter;
}  // namespace vantrel::naming
