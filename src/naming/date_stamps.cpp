// Date stamps in map names: which bracketed groups are dates, and their removal.
#include "naming/date_stamps.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "naming/file_name.hpp"
#include "naming/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::naming {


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

std::string remove_date_groups(std::string_view text) {
  std::string out(text);
  remove_date_groups_in_place(out);
  return out;
}

}  // namespace vantrel::naming
