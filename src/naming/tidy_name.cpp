// Tidying a raw map name into a readable one: the steps of tidy_raw_name.
#include <algorithm>
#include <string>

#include "naming/date_stamps.hpp"
#include "naming/file_name.hpp"
#include "naming/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::naming {


namespace {

bool is_cjk(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF);
}
bool is_ascii_alnum(char32_t c) { return is_ascii_digit(c) || scan::is_ascii_letter(c); }

std::string space_cjk(std::string s) {
  bool any = false;
  for (unsigned char c : s)
    if (c >= 0xE3) {
      any = true;
      break;
    }
  if (!any) return s;
  std::string out;
  out.reserve(s.size() + 8);
  std::size_t pos = 0;
  char32_t prev = 0;
  while (pos < s.size()) {
    const std::size_t at = pos;
    const char32_t c = text::decode(s, pos);
    if (at > 0 && ((is_cjk(prev) && is_ascii_alnum(c)) || (is_ascii_alnum(prev) && is_cjk(c)))) out.push_back(' ');
    out.append(s.substr(at, pos - at));
    prev = c;
  }
  return out;
}

// Splits at the last white-space character: (head, tail).
std::pair<std::string_view, std::string_view> head_tail(std::string_view s) {
  const scan::Cut cut = scan::last_white(s);
  if (cut.pos == std::string_view::npos) return {std::string_view{}, s};
  return {s.substr(0, cut.pos), s.substr(cut.pos + cut.len)};
}

std::string glue_number(std::string s) {
  const auto [head, tail] = head_tail(s);
  if (tail.empty() || !(is_ascii_digit(tail.back()) || tail.back() == '.')) return s;
  std::size_t b = tail.size();
  while (b > 0 && (is_ascii_digit(tail[b - 1]) || tail[b - 1] == '.')) --b;
  const std::string_view word = tail.substr(0, b), run = tail.substr(b);
  std::string_view core = run;
  while (!core.empty() && core.back() == '.') core.remove_suffix(1);
  if (word.empty() || !is_letter(scan::last_char(word)) || core.empty() ||
      core.find('.') == std::string_view::npos || !is_ascii_digit(core[0]))
    return s;
  std::string out;
  out.reserve(s.size() + 2);
  out.append(head).append(" ").append(word).append(" ").append(run);
  return out;
}

std::string glue_v_version(std::string s) {
  const auto [head, tail] = head_tail(s);
  const std::size_t v = tail.find_last_of("vV");
  if (v == std::string_view::npos || v == 0) return s;
  const std::string_view word = tail.substr(0, v), vpart = tail.substr(v);
  // At least two letters directly before the "v".
  int letters = 0;
  std::size_t end = word.size();
  while (end > 0 && letters < 2) {
    std::size_t start = 0;
    const char32_t c = scan::last_char(word.substr(0, end), &start);
    if (!is_letter(c)) break;
    ++letters;
    end = start;
  }
  if (letters < 2 || vpart.size() < 2 || !is_ascii_digit(vpart[1]) || vpart.back() == '.') return s;
  for (std::size_t i = 1; i < vpart.size(); ++i)
    if (!is_ascii_digit(vpart[i]) && vpart[i] != '.') return s;
  std::string out;
  out.reserve(s.size() + 2);
  out.append(head).append(" ").append(word).append(" ").append(vpart);
  return out;
}

// Whether `core` without its parenthesised text (nesting counted; unmatched
// ")" dropped), trimmed, still holds white space: then it has several words.
bool several_words(std::string_view core) {
  int depth = 0;
  bool seen = false, gap = false;
  std::size_t pos = 0;
  while (pos < core.size()) {
    const auto b = static_cast<unsigned char>(core[pos]);
    const char32_t c = b < 0x80 ? (++pos, char32_t{b}) : text::decode(core, pos);
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (depth == 0) {
      if (text::is_white_space(c)) {
        gap = seen;
      } else {
        if (gap) return true;
        seen = true;
      }
    }
  }
  return false;
}

// Words with single ASCII spaces between them: nothing to collapse. White
// space beyond ASCII starts with one of the bytes C2, E1, E2 or E3; a name
// holding any of them takes the full pass.
// Kept out of line: inlined, it draws a false maybe-uninitialized warning
// from GCC 12 through the moved-from strings of the tidying steps.
[[gnu::noinline]] bool collapsed(std::string_view v) {
  if (!v.empty() && (v.front() == ' ' || v.back() == ' ')) return false;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto c = static_cast<unsigned char>(v[i]);
    if (c >= 0x80) {
      if (c == 0xC2 || (c >= 0xE1 && c <= 0xE3)) return false;
      continue;
    }
    if ((c >= 0x09 && c <= 0x0D) || (c == ' ' && i + 1 < v.size() && v[i + 1] == ' ')) return false;
  }
  return true;
}

// Runs of white space become one space; ends trimmed. In place: the text
// only ever shrinks, so writing never overtakes reading.
std::string collapse_white(std::string s) {
  if (collapsed(s)) return s;  // most names
  std::size_t w = 0;
  bool gap = false;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto b = static_cast<unsigned char>(s[pos]);
    const std::size_t at = pos;
    const bool white = b < 0x80 ? (++pos, b == ' ' || (b >= 0x09 && b <= 0x0D)) : text::is_white_space(text::decode(s, pos));
    if (white) {
      gap = w > 0;
      continue;
    }
    if (gap) s[w++] = ' ';
    gap = false;
    for (std::size_t i = at; i < pos; ++i) s[w++] = s[i];
  }
  s.resize(w);
  return s;
}

// Into `out`, reusing its capacity.
void change_one_word(std::string_view remainder, std::string_view prefix, std::string_view core, std::string& out) {
  const std::size_t us = core.find('_');
  if (us == 2 || us == 3) {
    const bool lower_before = std::all_of(core.begin(), core.begin() + static_cast<std::ptrdiff_t>(us),
                                          [](char c) { return is_ascii_lower(static_cast<unsigned char>(c)); });
    if (lower_before && us + 1 < core.size() && core.find('_', us + 1) == std::string_view::npos) {
      out.assign(remainder);
      return;
    }
  }
  out.assign(prefix);
  out.reserve(prefix.size() + core.size() + 8);
  if (us != std::string_view::npos) {
    for (char c : core) out.push_back(c == '_' ? ' ' : c);
    return;
  }
  for (std::size_t i = 0; i < core.size(); ++i) {
    if (i > 0 && is_ascii_upper(static_cast<unsigned char>(core[i])) &&
        is_ascii_lower(static_cast<unsigned char>(core[i - 1])))
      out.push_back(' ');
    out.push_back(core[i]);
  }
}

// Into `out` (never `raw`'s storage), whose capacity every step reuses.
void tidy_once(std::string_view raw, std::string& out) {
  // Leading white space and dashes.
  std::size_t pos = 0;
  while (pos < raw.size()) {
    std::size_t next = pos;
    const char32_t c = text::decode(raw, next);
    if (c != '-' && !text::is_white_space(c)) break;
    pos = next;
  }
  const std::string_view remainder = raw.substr(pos);
  // Names with the " - " structure pass.
  if (scan::find_dash(remainder) != std::string_view::npos) {
    out.assign(remainder);
    return;
  }
  // A list number before a single word, and the word itself made readable.
  const auto [prefix, core] = strip_number_prefix(remainder);
  std::string& s = out;
  if (several_words(core))
    s.assign(remainder);
  else
    change_one_word(remainder, prefix, core, s);
  // Date groups out, CJK spaced from Latin, numbers and "v" versions glued on.
  if (s.find('(') != std::string::npos) remove_date_groups_in_place(s);
  s = space_cjk(std::move(s));
  s = glue_number(std::move(s));
  s = glue_v_version(std::move(s));
  // White space collapsed, and a dotted version word moved to the end.
  // A dotted version word has a "v" before a digit or a dot; without one the
  // words joined again are the collapsed text.
  bool v_word = false;
  for (std::size_t i = 0; i + 1 < s.size() && !v_word; ++i)
    v_word = (s[i] == 'v' || s[i] == 'V') && (is_ascii_digit(s[i + 1]) || s[i + 1] == '.');
  if (!v_word || s.find('.') == std::string::npos) {
    s = collapse_white(std::move(s));
    return;
  }
  auto words = scan::split_white(s);
  if (const auto i = find_dotted_version_word(words)) {
    std::string_view w = words[*i];
    while (!w.empty() && w.front() == '.') w.remove_prefix(1);
    while (!w.empty() && w.back() == '.') w.remove_suffix(1);
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(*i));
    words.push_back(w);
  }
  s = scan::join(words);  // the words point into `s`: joined before it is replaced
}

}  // namespace

const std::string& tidy_raw_name_kept(std::string_view raw) {
  // Buffers kept per thread, so that tidying name after name allocates
  // little. `raw` may point into `last_tidy` (a caller passing the kept text
  // back), so the text is tidied into the spare buffer first.
  thread_local std::string last_tidy, spare;
  tidy_once(raw, spare);
  last_tidy.swap(spare);
  return last_tidy;
}

std::string tidy_raw_name(std::string_view raw) { return tidy_raw_name_kept(raw); }

}  // namespace vantrel::naming
