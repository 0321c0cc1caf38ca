/*
 * Decodes, checks, folds and trims UTF-8 text, with ICU supplying the Unicode rules and short
 * paths handling ASCII. Positions are byte offsets that the decoders move past one character at a
 * time, and ill-formed input decodes as kReplacement instead of failing. is_valid_utf8, the
 * counting functions and the trimming build on that. Case mapping shares one ICU map, created on
 * first use, for lowering.
 */
#include "platform/text.hpp"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <cstdlib>

namespace vantrel::text {

namespace {

bool all_ascii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Root-locale case map, made once; ICU allows concurrent use of a const map.
const UCaseMap* root_case_map() {
  // A static local is initialised once even when several threads arrive together. The map is never
  // closed, so the pointer stays valid.
  static const UCaseMap* map = [] {
    UErrorCode err = U_ZERO_ERROR;
    UCaseMap* m = ucasemap_open("", 0, &err);
    if (U_FAILURE(err) || m == nullptr) {
      std::fprintf(stderr, "ICU case map unavailable: %s\n", u_errorName(err));
      std::abort();
    }
    return m;
  }();
  return map;
}

}  // namespace

// Needs pos below the size; leaves it after the character or the ill-formed bytes read as one
// replacement.
char32_t decode_multibyte(std::string_view s, std::size_t& pos) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  int32_t i = static_cast<int32_t>(pos);
  UChar32 c;
  U8_NEXT_OR_FFFD(p, i, static_cast<int32_t>(s.size()), c);
  pos = static_cast<std::size_t>(i);
  return static_cast<char32_t>(c);
}

char32_t decode_before(std::string_view s, std::size_t& pos) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  // Needs pos above 0, as the byte before it is read unchecked. For "é" with pos 2 the result is
  // U+00E9 and pos 0.
  if (p[pos - 1] < 0x80) return p[--pos];
  int32_t i = static_cast<int32_t>(pos);
  UChar32 c;
  U8_PREV_OR_FFFD(p, 0, i, c);
  pos = static_cast<std::size_t>(i);
  return static_cast<char32_t>(c);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  // U8_APPEND_UNSAFE checks nothing, so surrogates and values beyond Unicode must be replaced
  // first; what remains fits the 4 bytes.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  char buf[4];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, c);
  out.append(buf, static_cast<std::size_t>(n));
}

bool is_valid_utf8(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    const char32_t c = decode(s, pos);
    if (c == kReplacement) {
      // A genuine U+FFFD is three bytes EF BF BD.
      if (pos - start != 3 || s.substr(start, 3) != "\xEF\xBF\xBD") return false;
    }
  }
  return true;
}

std::string to_valid_utf8(std::string_view s) {
  if (all_ascii(s) || is_valid_utf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  std::size_t pos = 0;
  while (pos < s.size()) append_utf8(out, decode(s, pos));
  return out;
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0, pos = 0;
  while (pos < s.size()) {
    decode(s, pos);
    ++n;
  }
  return n;
}

// Counts code points: in "aéb", n = 2 gives byte 3. An n past the end gives the size.
std::size_t byte_offset_of_char(std::string_view s, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < s.size(); ++i) decode(s, pos);
  return pos;
}

// s must not view out, which is cleared before s is read. Passing the same out again reuses its
// capacity.
void to_lower_into(std::string_view s, std::string& out) {
  out.clear();
  if (all_ascii(s)) {
    out.resize(s.size());
    char* d = out.data();
    const char* src = s.data();
    for (std::size_t i = 0, n = s.size(); i < n; ++i) {
      const char c = src[i];
      // One unsigned comparison covers both bounds: 'G' gives 6 and gains 32, while '@' wraps to
      // 255 and stays.
      d[i] = static_cast<char>(c + ((static_cast<unsigned char>(c - 'A') < 26) ? 32 : 0));
    }
    return;
  }
  // ICU passes ill-formed bytes through unchanged; replace them first so that
  // the result is always well-formed.
  std::string valid;
  if (!is_valid_utf8(s)) {
    valid = to_valid_utf8(s);
    s = valid;
  }
  // Lower case can be longer: U+0130 grows from two bytes to three. The slack usually spares a
  // second pass.
  out.resize(s.size() + s.size() / 2 + 8);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Reset for each attempt, because ICU functions return at once when handed a failed code.
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucasemap_utf8ToLower(root_case_map(), out.data(), static_cast<int32_t>(out.size()), s.data(),
                                           static_cast<int32_t>(s.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU returns the length it needs, so the second attempt fits.
      out.resize(static_cast<std::size_t>(n));
      continue;
    }
    if (U_FAILURE(err)) {
      // Falls back to the text in its original case, already made well-formed.
      out.assign(s);
      return;
    }
    out.resize(static_cast<std::size_t>(n));
    return;
  }
  out.assign(s);
}

std::string to_lower(std::string_view s) {
  std::string out;
  to_lower_into(s, out);
  return out;
}

// Returns a string because one character may become several: U+00DF gives "SS".
std::string upper_char(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c));
    return out;
  }
  UChar src[2];
  int32_t len = 0;
  UBool bad = false;
  U16_APPEND(src, len, 2, static_cast<UChar32>(c), bad);
  if (bad) {
    append_utf8(out, kReplacement);
    return out;
  }
  UChar dst[8];
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = u_strToUpper(dst, 8, src, len, "", &err);
  // A result too long for dst counts as a failure and yields the character unchanged.
  if (U_FAILURE(err) || n > 8) {
    append_utf8(out, c);
    return out;
  }
  for (int32_t i = 0; i < n;) {
    UChar32 u;
    U16_NEXT(dst, i, n, u);
    // A lone surrogate gets through U16_APPEND as one unit; append_utf8 replaces it here.
    append_utf8(out, static_cast<char32_t>(u));
  }
  return out;
}

bool is_white_space_multibyte(char32_t c) {
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool is_alphabetic(char32_t c) {
  // Setting bit 0x20 folds case: 'Q' (0x51) becomes 'q' (0x71), while '[' becomes '{', just above
  // 'z'.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return u_isUAlphabetic(static_cast<UChar32>(c));
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  // Covers the whole number category, so U+00BD (one half) and Roman numeral characters count, not
  // just decimal digits.
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

std::string_view trim_start(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Decoding moves a copy, so pos stays in front of the first character that is not blank.
    std::size_t next = pos;
    if (!is_white_space(decode(s, next))) break;
    pos = next;
  }
  return s.substr(pos);
}

// Walks backwards to avoid decoding the whole text. With bytes 61 C2 A0 20, end goes from 4 to 3
// to 1, leaving "a". The result views the caller's memory.
std::string_view trim_end(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  int32_t end = static_cast<int32_t>(s.size());
  while (end > 0) {
    if (p[end - 1] < 0x80) {
      if (!is_white_space(p[end - 1])) break;
      --end;
      continue;
    }
    int32_t i = end;
    UChar32 c;
    U8_PREV_OR_FFFD(p, 0, i, c);
    if (!is_white_space(static_cast<char32_t>(c))) break;
    end = i;
  }
  return s.substr(0, static_cast<std::size_t>(end));
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

bool contains_white_space(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size())
    if (is_white_space(decode(s, pos))) return true;
  return false;
}

}  // namespace vantrel::text
