#include "naming/file_name.hpp"

#include <algorithm>
#include <cstdint>

#include "naming/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::naming {

namespace scan {

void split_white(std::string_view s, std::vector<std::string_view>& out) {
  out.clear();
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
    while (i + 8 <= n) {
      std::uint64_t x;
      std::memcpy(&x, s.data() + i, 8);
      constexpr std::uint64_t kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
      if (x & kHigh) break;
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
  if (p != s.size()) {
    b = s.size() - 1;
    c = text::kReplacement;
  }
  if (start) *start = b;
  return c;
}

}  // namespace scan

using scan::is_ascii_digit;
using scan::is_ascii_lower;
using scan::is_ascii_upper;
using scan::is_letter;

const std::array<std::string_view, 19> BUILTIN_MODE_WORDS = {
    "AIM MAP", "BOMB",  "CONQUEST", "FFA",   "FUN",  "GUNGAME",       "TDM", "TRAINING", "BR",   "ONLYUP",
    "LOGIC",   "GUNMODE", "1NTC",   "OTHER", "RACE", "ZOMBIE", "HIDE AND SEEK", "1V1", "RUSH"};

namespace {

constexpr std::string_view kDash = " - ";



}  // namespace

// ---------------------------------------------------------------- mode words

ModeWords::ModeWords(const std::vector<std::string>& words) {
  keys_.reserve(words.size());
  for (const auto& w : words) {
    Key k{text::to_lower(w), 0};
    k.chars = text::char_count(k.key);
    k.key.append(kDash);
    max_key_bytes_ = std::max(max_key_bytes_, k.key.size());
    first_bytes_.add(static_cast<unsigned char>(k.key[0]));
    keys_.push_back(std::move(k));
  }
}

ModeWords::ModeWords(std::span<const std::string_view> words) {
  keys_.reserve(words.size());
  for (auto w : words) {
    Key k{text::to_lower(w), 0};
    k.chars = text::char_count(k.key);
    k.key.append(kDash);
    max_key_bytes_ = std::max(max_key_bytes_, k.key.size());
    first_bytes_.add(static_cast<unsigned char>(k.key[0]));
    keys_.push_back(std::move(k));
  }
}

const ModeWords& ModeWords::builtin() {
  static const ModeWords words{std::span<const std::string_view>(BUILTIN_MODE_WORDS)};
  return words;
}

std::vector<std::string> mode_words_from_categories(const KeywordTable& table) {
  std::vector<std::string> out;
  for (const auto& c : table) {
    out.push_back(c.name);
    for (const auto& k : c.keywords)
      if (!is_other_team_size(k, c.name)) out.push_back(k);
  }
  return out;
}

// ---------------------------------------------------------------- steps

std::string_view strip_pugc_extension(std::string_view name) {
  constexpr std::string_view ext = ".pugc";
  if (name.size() < ext.size()) return name;
  const char* e = name.data() + name.size() - ext.size();
  // OR 0x20 folds A-Z onto a-z and leaves ".pugc"'s letters as they are;
  // only "." needs comparing on its own.
  if (e[0] == '.' && (e[1] | 0x20) == 'p' && (e[2] | 0x20) == 'u' && (e[3] | 0x20) == 'g' && (e[4] | 0x20) == 'c')
    return name.substr(0, name.size() - ext.size());
  return name;
}

std::string_view strip_copy_counter(std::string_view text) {
  if (text.empty() || text.back() != ')') return text;
  const std::size_t open = text.substr(0, text.size() - 1).rfind('(');
  if (open == std::string_view::npos) return text;
  const std::string_view inner = text.substr(open + 1, text.size() - open - 2);
  if (inner.empty() || inner.size() > 3) return text;
  for (char c : inner)
    if (c < '0' || c > '9') return text;
  const std::string_view before = scan::trim_end(text.substr(0, open));
  if (before.empty()) return text;
  return before;
}

std::pair<std::string_view, std::string_view> strip_number_prefix(std::string_view text) {
  if (text.size() >= 3 && is_ascii_digit(text[0]) && is_ascii_digit(text[1]) &&
      (text[2] == ' ' || is_ascii_upper(text[2]))) {
    const std::string_view after = scan::trim_start(text.substr(2));
    const std::size_t prefix_len = text.size() - after.size();
    return {text.substr(0, prefix_len), after};
  }
  return {std::string_view{}, text};
}

std::optional<std::string_view> parse_version_token(std::string_view word) {
  std::size_t i = 0;
  if (i < word.size() && (word[i] == 'v' || word[i] == 'V')) ++i;
  if (i < word.size() && word[i] == '.' && i + 1 < word.size()) ++i;
  if (i >= word.size() || !is_ascii_digit(word[i])) return std::nullopt;
  for (std::size_t j = i; j < word.size(); ++j)
    if (!is_ascii_digit(word[j]) && word[j] != '.') return std::nullopt;
  return word.substr(i);
}

bool is_plausible_creator(std::string_view text) {
  const std::string_view t = scan::trim(text);
  if (t.empty() || t.find('(') != std::string_view::npos) return false;
  std::size_t pos = 0, word = std::string_view::npos;
  auto bad = [](std::string_view w) {
    const bool candidate = w[0] == 'v' || w[0] == 'V' || w.find('.') != std::string_view::npos;
    return candidate && parse_version_token(w).has_value();
  };
  while (pos < t.size()) {
    const std::size_t at = pos;
    if (text::is_white_space(text::decode(t, pos))) {
      if (word != std::string_view::npos && bad(t.substr(word, at - word))) return false;
      word = std::string_view::npos;
    } else if (word == std::string_view::npos) {
      word = at;
    }
  }
  return word == std::string_view::npos || !bad(t.substr(word));
}

namespace {

// The splitting steps over views into the name; only the parse's results are
// copied out.
struct Split {
  std::string_view rest;
  std::optional<std::string_view> part;
};

Split tag_split(std::string_view name) {
  const std::string_view t = scan::trim_end(name);
  if (!t.empty() && t.back() == ']') {
    const std::size_t open = t.substr(0, t.size() - 1).rfind('[');
    if (open != std::string_view::npos) {
      const std::string_view tag = scan::trim(t.substr(open + 1, t.size() - open - 2));
      const std::string_view before = scan::trim_end(t.substr(0, open));
      if (!tag.empty() && !before.empty() && tag.find(']') == std::string_view::npos) return {before, tag};
    }
  }
  return {name, std::nullopt};
}

Split version_split(std::string_view name) {
  const std::string_view t = scan::trim(name);
  if (t.empty()) return {std::string_view{}, std::nullopt};
  const scan::Cut cut = scan::last_white(t);
  const std::string_view last = cut.pos == std::string_view::npos ? t : t.substr(cut.pos + cut.len);
  std::string_view rest = cut.pos == std::string_view::npos ? std::string_view{} : scan::trim(t.substr(0, cut.pos));
  const auto value = parse_version_token(last);
  if (!value || rest.empty()) return {t, std::nullopt};
  if (last[0] != 'v' && last[0] != 'V') {
    const scan::Cut rc = scan::last_white(rest);
    const std::string_view before = rc.pos == std::string_view::npos ? rest : rest.substr(rc.pos + rc.len);
    const bool has_dot = last.find('.') != std::string_view::npos;
    const bool year = last.size() == 4 && (last.starts_with("19") || last.starts_with("20"));
    if (scan::eq_ascii_ci(before, "cs") || (!has_dot && (scan::eq_ascii_ci(before, "vs") || year)))
      return {t, std::nullopt};
  }
  const scan::Cut rc = scan::last_white(rest);
  if (rc.pos != std::string_view::npos) {
    const std::string_view w = rest.substr(rc.pos + rc.len);
    if (w == "v" || w == "V") rest = scan::trim_end(rest.substr(0, rc.pos));
  }
  return {rest, *value};
}

// (name without "by X", X) when the name has a creator after "by".
std::optional<std::pair<std::string, std::string>> by_creator(std::string_view name) {
  bool maybe = false;
  for (std::size_t i = 0; i + 1 < name.size() && !maybe; ++i)
    maybe = (name[i] == 'b' || name[i] == 'B') && (name[i + 1] == 'y' || name[i + 1] == 'Y');
  if (!maybe) return std::nullopt;
  const auto words = scan::split_white(name);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!scan::eq_ascii_ci(words[i], "by")) continue;
    if (i == 0 || i + 1 == words.size()) break;
    // Trim characters that are neither alphanumeric nor "_" at both ends.
    const std::string_view w = words[i + 1];
    auto keep = [](char32_t c) { return c == '_' || is_letter(c) || text::is_numeric(c); };
    std::size_t pos = 0, begin = std::string_view::npos, end = 0;
    while (pos < w.size()) {
      const std::size_t at = pos;
      if (keep(text::decode(w, pos))) {
        if (begin == std::string_view::npos) begin = at;
        end = pos;
      }
    }
    if (begin == std::string_view::npos) break;
    std::vector<std::string_view> rest;
    for (std::size_t j = 0; j < words.size(); ++j)
      if (j != i && j != i + 1) rest.push_back(words[j]);
    return std::pair{scan::join(rest), std::string(w.substr(begin, end - begin))};
  }
  return std::nullopt;
}

std::pair<std::string, std::optional<std::string>> owned(const Split& s) {
  return {std::string(s.rest), s.part ? std::optional<std::string>(*s.part) : std::nullopt};
}

}  // namespace

std::pair<std::string, std::optional<std::string>> split_trailing_tag(std::string_view name) {
  return owned(tag_split(name));
}

std::pair<std::string, std::optional<std::string>> split_trailing_version(std::string_view name) {
  return owned(version_split(name));
}

std::pair<std::string, std::optional<std::string>> split_by_creator(std::string_view name) {
  if (auto r = by_creator(name)) return {std::move(r->first), std::move(r->second)};
  return {std::string(name), std::nullopt};
}

std::optional<std::size_t> find_dotted_version_word(const std::vector<std::string_view>& words) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view w = words[i];
    while (!w.empty() && w.front() == '.') w.remove_prefix(1);
    while (!w.empty() && w.back() == '.') w.remove_suffix(1);
    if (w.empty() || (w[0] != 'v' && w[0] != 'V')) continue;
    const auto v = parse_version_token(w);
    if (!v || v->find('.') == std::string_view::npos) continue;
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

// ---------------------------------------------------------------- date stamps

namespace {

struct Token {
  std::string_view text;
  std::size_t start;
  bool digits;
};

constexpr std::string_view kUpdateWords[] = {"upd", "upt", "last", "stand", "update", "updated"};
constexpr std::string_view kOrdinals[] = {"st", "nd", "rd", "th"};
constexpr std::string_view kMonths[] = {
    "jan", "january", "januar", "jänner", "feb", "february", "februar", "mar", "march", "mär",
    "märz", "maerz", "apr", "april", "may", "mai", "jun", "june", "juni", "jul",
    "july", "juli", "aug", "august", "sep", "sept", "oct", "october", "okt",
    "oktober", "nov", "november", "dec", "december", "dez", "dezember"};  // and "september"
constexpr auto kUpdatePacked = scan::pack_all(kUpdateWords);
constexpr auto kOrdinalPacked = scan::pack_all(kOrdinals);
constexpr auto kMonthPacked = scan::pack_all(kMonths);

bool is_month(std::string_view lower) {
  // Every month word starts with one of these letters; most words of a group do not.
  if (lower.empty() || std::string_view("adfjmnos").find(lower[0]) == std::string_view::npos) return false;
  return scan::in_packed(lower, kMonthPacked) || lower == "september";
}

// Decimal value of ASCII digits; nothing when it does not fit 32 bits.
std::optional<std::uint32_t> number_of(std::string_view d) {
  std::uint64_t v = 0;
  for (char c : d) {
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

bool in_range(std::string_view d, std::uint32_t lo, std::uint32_t hi) {
  const auto v = number_of(d);
  return v && *v >= lo && *v <= hi;
}

bool numeric_stamp(std::string_view rest) {
  // Two or three parts; an empty part or a fourth one is no stamp.
  std::string_view parts[3];
  std::size_t count = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == '-' || rest[i] == '.' || rest[i] == '/') {
      if (i == from || count == 3) return false;
      parts[count++] = rest.substr(from, i - from);
      from = i + 1;
    }
  }
  if (count == 2) {
    const auto a = parts[0], b = parts[1];
    if (a.size() <= 2 && in_range(a, 1, 12) && b.size() == 4) return true;
    if (a.size() == 4 && b.size() <= 2 && in_range(b, 1, 12)) return true;
    return false;
  }
  if (count == 3) {
    const auto a = parts[0], b = parts[1], c = parts[2];
    if (a.size() <= 2 && (c.size() == 2 || c.size() == 4) && in_range(a, 1, 31) && b.size() <= 2 &&
        in_range(b, 1, 31) && (in_range(b, 0, 12) || in_range(a, 0, 12)))
      return true;
    if (a.size() == 4 && b.size() <= 2 && in_range(b, 1, 12) && c.size() <= 2 && in_range(c, 1, 31)) return true;
    return false;
  }
  return false;
}

}  // namespace

bool is_date_stamp(std::string_view inner) {
  // Every form of a stamp holds a number.
  if (std::none_of(inner.begin(), inner.end(), [](char c) { return is_ascii_digit(c); })) return false;
  const std::string_view t = scan::trim(inner);
  if (t.empty()) return false;
  // Only digits and separators: the words step below would find digit runs
  // alone, start at the first and hand the numeric test the rest.
  if (std::all_of(t.begin(), t.end(), [](char c) { return is_ascii_digit(c) || c == '-' || c == '.' || c == '/'; })) {
    std::string_view rest = t.substr(t.find_first_of("0123456789"));
    if (rest.back() == '.') rest.remove_suffix(1);
    return numeric_stamp(rest);
  }
  // One list per thread: stamps are checked for every parenthesised group.
  thread_local std::vector<Token> tokens;
  tokens.clear();
  {
    std::size_t pos = 0, start = 0;
    int kind = 0;  // 0 none, 1 digits, 2 letters
    auto flush = [&](std::size_t at) {
      if (kind) tokens.push_back({t.substr(start, at - start), start, kind == 1});
      kind = 0;
    };
    while (pos < t.size()) {
      const std::size_t at = pos;
      const auto b = static_cast<unsigned char>(t[pos]);
      const char32_t c = b < 0x80 ? (++pos, char32_t{b}) : text::decode(t, pos);
      const int k = is_ascii_digit(c) ? 1 : is_letter(c) ? 2 : 0;
      if (k != kind) {
        flush(at);
        if (k) {
          kind = k;
          start = at;
        }
      }
    }
    flush(t.size());
  }
  // Each word lower-cased on its own, as a word.
  std::string lower_buf;
  auto lower = [&](std::string_view w) -> std::string_view {
    if (scan::is_ascii(w)) {
      lower_buf.resize(w.size());
      for (std::size_t i = 0; i < w.size(); ++i) lower_buf[i] = scan::ascii_lower(w[i]);
    } else {
      scan::lower_into(w, lower_buf);
    }
    return lower_buf;
  };
  std::size_t first = 0;
  while (first < tokens.size() && !tokens[first].digits &&
         scan::in_packed(lower(tokens[first].text), kUpdatePacked))
    ++first;
  if (first >= tokens.size()) return false;
  std::string_view rest = scan::trim(t.substr(tokens[first].start));
  if (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);

  if (!rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
        return is_ascii_digit(c) || c == '-' || c == '.' || c == '/';
      }))
    return numeric_stamp(rest);

  // Word form: two or three items, so a fourth ends the test.
  enum Kind { Num, Month, Other };
  struct Item {
    Kind kind;
    std::string_view digits;
  };
  Item items[3];
  std::size_t count = 0;
  auto add = [&](Item it) {
    if (count == 3) return false;
    items[count++] = it;
    return true;
  };
  for (std::size_t i = first; i < tokens.size(); ++i) {
    const Token& tk = tokens[i];
    if (tk.digits) {
      if (!add({Num, tk.text})) return false;
      continue;
    }
    const std::string_view lw = lower(tk.text);
    if (is_month(lw)) {
      if (!add({Month, {}})) return false;
    } else if (scan::in_packed(lw, kOrdinalPacked) && count > 0 && items[count - 1].kind == Num && i > first &&
               tokens[i - 1].digits) {
      continue;
    } else {
      if (!add({Other, {}})) return false;
    }
  }
  auto day = [](const Item& it) { return it.kind == Num && it.digits.size() <= 2 && in_range(it.digits, 1, 31); };
  if (count == 2) {
    const auto &a = items[0], &b = items[1];
    if (day(a) && b.kind == Month) return true;
    if (a.kind == Month && b.kind == Num && b.digits.size() == 4) return true;
    if (a.kind == Month && day(b)) return true;
    return false;
  }
  if (count == 3) {
    const auto &a = items[0], &b = items[1], &c = items[2];
    const bool last_ok = c.kind == Num && (c.digits.size() == 2 || c.digits.size() == 4);
    if (!last_ok) return false;
    if (a.kind == Num && b.kind == Month && day(a)) return true;
    if (a.kind == Month && b.kind == Num && day(b)) return true;
    return false;
  }
  return false;
}


namespace {

// remove_date_groups in place: a group gives way to one space, so the text
// only shrinks and writing stays behind reading (and behind the group that
// is being tested).
void remove_date_groups_in_place(std::string& s) {
  std::size_t w = 0, copied = 0;
  std::size_t start = std::string::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(') {
      start = i;
    } else if (s[i] == ')' && start != std::string::npos) {
      if (is_date_stamp(std::string_view(s).substr(start + 1, i - start - 1))) {
        std::copy(s.begin() + static_cast<std::ptrdiff_t>(copied), s.begin() + static_cast<std::ptrdiff_t>(start),
                  s.begin() + static_cast<std::ptrdiff_t>(w));
        w += start - copied;
        s[w++] = ' ';
        copied = i + 1;
      }
      start = std::string::npos;
    }
  }
  if (copied == 0) return;  // no group removed
  std::copy(s.begin() + static_cast<std::ptrdiff_t>(copied), s.end(), s.begin() + static_cast<std::ptrdiff_t>(w));
  w += s.size() - copied;
  s.resize(w);
}

}  // namespace

std::string remove_date_groups(std::string_view text) {
  std::string out(text);
  remove_date_groups_in_place(out);
  return out;
}

// ---------------------------------------------------------------- tidy name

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
  // 1. Leading white space and dashes.
  std::size_t pos = 0;
  while (pos < raw.size()) {
    std::size_t next = pos;
    const char32_t c = text::decode(raw, next);
    if (c != '-' && !text::is_white_space(c)) break;
    pos = next;
  }
  const std::string_view remainder = raw.substr(pos);
  // 2. Names with the " - " structure pass.
  if (scan::find_dash(remainder) != std::string_view::npos) {
    out.assign(remainder);
    return;
  }
  // 3.–5.
  const auto [prefix, core] = strip_number_prefix(remainder);
  std::string& s = out;
  if (several_words(core))
    s.assign(remainder);
  else
    change_one_word(remainder, prefix, core, s);
  // 6.–9.
  if (s.find('(') != std::string::npos) remove_date_groups_in_place(s);
  s = space_cjk(std::move(s));
  s = glue_number(std::move(s));
  s = glue_v_version(std::move(s));
  // 10.–11.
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

// ---------------------------------------------------------------- parser

FileNameParts parse_file_name(std::string_view file_name, const ModeWords& mode_words) {
  FileNameParts parts;
  const std::string_view base = strip_copy_counter(scan::trim(strip_pugc_extension(file_name)));
  const std::string& tidy = tidy_raw_name_kept(base);

  // Mode: the longest mode word before " - ", the later among equals. Only
  // as much of the name is lower-cased as the longest key can cover.
  thread_local std::string lower;  // kept: a listing parses every map
  const ModeWords::Key* winner = nullptr;
  if (scan::may_start_lower(tidy, mode_words.first_bytes())) {
    scan::lower_prefix_into(tidy, mode_words.max_key_bytes(), lower);
    for (const auto& k : mode_words.keys())
      if (k.key[0] == lower[0] && lower.starts_with(k.key) && (!winner || k.chars >= winner->chars)) winner = &k;
  }
  std::string_view rest = tidy;
  if (winner) {
    // The file's own spelling of the mode: as many characters as lower-case
    // to the mode word (lower-casing can change the count, as for "İ").
    const std::size_t word_bytes = winner->key.size() - kDash.size();
    std::size_t mode_end = 0;
    const bool ascii_mode = scan::is_ascii(std::string_view(tidy).substr(0, word_bytes));
    if (!ascii_mode) scan::lower_into(tidy, lower);
    if (ascii_mode || lower.size() == tidy.size()) {
      mode_end = word_bytes;
    } else {
      std::size_t lowered = 0;
      std::string one;
      while (lowered < word_bytes && mode_end < tidy.size()) {
        const std::size_t at = mode_end;
        text::decode(tidy, mode_end);
        text::to_lower_into(std::string_view(tidy).substr(at, mode_end - at), one);
        lowered += one.size();
      }
      if (lowered != word_bytes) mode_end = text::byte_offset_of_char(tidy, winner->chars);
    }
    parts.mode = std::string(tidy.substr(0, mode_end));
    const std::string_view after = std::string_view(tidy).substr(mode_end);
    rest = scan::trim(after.starts_with(kDash) ? after.substr(kDash.size())
                                               : after.substr(text::byte_offset_of_char(after, 3)));
  }

  std::string_view name;
  const std::size_t dash = scan::rfind_dash(rest);
  if (dash != std::string_view::npos && is_plausible_creator(rest.substr(dash + 3))) {
    parts.creator = std::string(scan::trim(rest.substr(dash + 3)));
    name = scan::trim(rest.substr(0, dash));
  } else {
    name = scan::trim(rest);
  }

  const Split tagged = tag_split(name);
  if (tagged.part) parts.tag = std::string(*tagged.part);
  const Split versioned = version_split(tagged.rest);
  if (versioned.part) parts.version = std::string(*versioned.part);
  name = versioned.rest;
  if (!parts.creator) {
    if (auto r = by_creator(name)) {
      parts.creator = std::move(r->second);
      if (!r->first.empty()) parts.name = std::move(r->first);
      return parts;
    }
  }
  if (!name.empty()) parts.name = std::string(name);
  return parts;
}

FileNameParts parse_file_name(std::string_view file_name, const std::vector<std::string>& mode_words) {
  return parse_file_name(file_name, ModeWords(mode_words));
}

FileNameParts parse_file_name_builtin(std::string_view file_name) {
  return parse_file_name(file_name, ModeWords::builtin());
}

// ---------------------------------------------------------------- builder

namespace {

std::optional<std::string_view> view_of(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

}  // namespace

std::string build_file_name_from_views(const FileNamePartViews& parts) {
  std::size_t size = 16;
  for (const auto* p : {&parts.mode, &parts.name, &parts.version, &parts.creator, &parts.tag})
    if (*p) size += (*p)->size() + 3;
  // Written in place: mode, then the middle (name, version, tag), then the
  // creator, " - " between the pieces present.
  std::string out;
  out.reserve(size);
  if (parts.mode) out.append(*parts.mode);
  const bool any_before = parts.mode.has_value();
  const std::size_t before_middle = out.size();
  if (any_before) out.append(kDash);
  const std::size_t middle_at = out.size();
  if (parts.name && parts.version) {
    out.append(*parts.name).append(" v").append(*parts.version);
  } else if (parts.name) {
    out.append(*parts.name);
  } else if (parts.version) {
    out.append("v").append(*parts.version);
  }
  if (parts.tag) {
    out.append(" [").append(*parts.tag).append("]");
    // A middle with a tag goes without its leading white space.
    const std::string_view middle = std::string_view(out).substr(middle_at);
    const std::size_t lead = middle.size() - scan::trim_start(middle).size();
    out.erase(middle_at, lead);
  }
  const bool has_middle = out.size() != middle_at;
  if (!has_middle) out.resize(before_middle);
  const bool any = any_before || has_middle;
  if (parts.creator) {
    if (any) out.append(kDash);
    out.append(*parts.creator);
  } else if (!any) {
    return "unknown.pugc";
  }
  out.append(".pugc");
  return out;
}

std::string build_file_name(const FileNameParts& parts) {
  return build_file_name_from_views(FileNamePartViews{view_of(parts.mode), view_of(parts.name),
                                                     view_of(parts.version), view_of(parts.creator),
                                                     view_of(parts.tag)});
}

std::string build_clean_file_name(const FileNamePartViews& parts) {
  return clean_file_name_chars(build_file_name_from_views(parts));
}

bool is_version_label(std::string_view label) {
  if (label.empty() || !is_ascii_digit(label[0])) return false;
  return std::all_of(label.begin(), label.end(), [](char c) { return is_ascii_digit(c) || c == '.'; });
}

}  // namespace vantrel::naming
