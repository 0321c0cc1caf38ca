/*
 * Splits, lower-cases and joins UTF-8 text for the naming rules, with short cuts for ASCII and the
 * text library for the rest. The two lower-casing routines work together: the prefix one hands
 * each non-ASCII piece to lower_into, which in turn gives way to ICU at a character outside its
 * range. Buffers passed as out are overwritten; the views put in a word list point into the
 * caller's text, which must outlive them.
 */
#include "naming/scan.hpp"

#include "platform/text.hpp"

namespace vantrel::naming {

namespace scan {

void split_white(std::string_view s, std::vector<std::string_view>& out) {
  out.clear();
  // npos in `word` means no word is open, so leading, trailing and repeated white space give no
  // empty words.
  std::size_t pos = 0, word = std::string_view::npos;
  while (pos < s.size()) {
    const std::size_t at = pos;
    const char32_t c = text::decode(s, pos);
    if (text::is_white_space(c)) {
      if (word != std::string_view::npos) out.push_back(s.substr(word, at - word));
      word = std::string_view::npos;
    } else if (word == std::string_view::npos) {
      word = at;
    }
  }
  if (word != std::string_view::npos) out.push_back(s.substr(word));
}

void lower_into(std::string_view s, std::string& out) {
  out.resize(s.size());  // Latin-1 letters keep their two bytes
  char* d = out.data();
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Eight ASCII bytes at a time: A-Z gain 0x20, nothing else changes.
    // Measured with naming_bench (10,000 names): parse, build and detect take
    // 14.37–14.50 ms with it and 14.51–14.68 ms byte by byte; the listing of
    // library_query_bench 63 ms against 66 ms.
    while (i + 8 <= n) {
      std::uint64_t x;
      std::memcpy(&x, s.data() + i, 8);
      constexpr std::uint64_t kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
      if (x & kHigh) break;
      // No byte carries into the next: all are below 0x80 here, and 0x7F + 0x3F is 0xBE. For 'Z'
      // (0x5A) the sums are 0x99 and 0x7F, so only the first has its high bit; for '[' (0x5B) both
      // have it and the XOR clears it.
      const std::uint64_t ge_a = x + kOnes * (0x80 - 'A');  // high bit where byte >= 'A'
      const std::uint64_t gt_z = x + kOnes * (0x7F - 'Z');  // high bit where byte > 'Z'
      const std::uint64_t upper = (ge_a ^ gt_z) & kHigh;
      x |= upper >> 2;
      std::memcpy(d + i, &x, 8);
      i += 8;
    }
    if (i == n) break;
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      d[i] = ascii_lower(s[i]);
      continue;
    }
    const auto next = i + 1 < n ? static_cast<unsigned char>(s[i + 1]) : 0u;
    if ((b != 0xC2 && b != 0xC3) || (next & 0xC0) != 0x80) {
      // The whole of `s` is lowered again, not just the rest, so the bytes already written don't
      // matter.
      text::to_lower_into(s, out);
      return;
    }
    // U+0080..U+00FF: only U+00C0..U+00DE but U+00D7 change, by 0x20.
    d[i] = s[i];
    d[i + 1] = static_cast<char>(b == 0xC3 && next <= 0x9E && next != 0x97 ? next + 0x20 : next);
    ++i;
  }
}

void lower_prefix_into(std::string_view s, std::size_t min_bytes, std::string& out) {
  out.clear();
  thread_local std::string piece;
  std::size_t from = 0;
  while (from < s.size() && out.size() < min_bytes) {
    std::size_t space = s.find(' ', from);
    if (space == std::string_view::npos) space = s.size();
    const std::string_view part = s.substr(from, space - from);
    if (is_ascii(part)) {
      const std::size_t at = out.size();
      out.resize(at + part.size());
      for (std::size_t i = 0; i < part.size(); ++i) out[at + i] = ascii_lower(part[i]);
    } else {
      // lower_into sizes its output to its input, so it needs a buffer of its own; writing to
      // `out` would lose the earlier pieces.
      lower_into(part, piece);
      out.append(piece);
    }
    if (space < s.size()) out.push_back(' ');
    from = space + 1;
  }
}

std::string join(const std::vector<std::string_view>& words, std::string_view sep) {
  std::string out;
  std::size_t n = 0;
  for (auto w : words) n += w.size() + sep.size();
  out.reserve(n);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out.append(sep);
    out.append(words[i]);
  }
  return out;
}

Cut last_white(std::string_view s) {
  std::size_t pos = s.size();
  while (pos > 0) {
    const auto b = static_cast<unsigned char>(s[pos - 1]);
    if (b < 0x80) {
      --pos;
      if (b == ' ' || (b >= 0x09 && b <= 0x0D)) return {pos, 1};
      continue;
    }
    const std::size_t end = pos;
    if (text::is_white_space(text::decode_before(s, pos))) return {pos, end - pos};
  }
  return {std::string_view::npos, 0};
}

char32_t last_char(std::string_view s, std::size_t* start) {
  if (s.empty()) return 0;
  std::size_t b = s.size() - 1;
  for (int k = 0; k < 3 && b > 0 && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80; ++k) --b;
  std::size_t p = b;
  char32_t c = text::decode(s, p);
  // A decode that stops short of the end means the last byte belongs to no whole character. For
  // "a" followed by a stray 0x80, the step back lands on "a" and the decode ends at 1, not 2, so
  // the stray byte alone is reported as U+FFFD.
  if (p != s.size()) {
    b = s.size() - 1;
    c = text::kReplacement;
  }
  if (start) *start = b;
  return c;
}

}  // namespace scan

}  // namespace vantrel::naming
