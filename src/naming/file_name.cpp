/*
 * Takes a map file name apart into mode, name, version, creator and tag, and writes such parts
 * back as one name. Parsing narrows one tidied text: the extension and copy counter go first, then
 * the mode from the front, then creator, tag and version from the back. A step that finds nothing
 * to cut passes its text on, so parsing has no failure result. The tidied text sits in a buffer
 * per thread, so the parts are copied out before the parser returns. ModeWords holds the
 * lower-cased keys for the mode step.
 */
#include "naming/file_name.hpp"

#include <algorithm>
#include <cstdint>

#include "naming/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::naming {


// The count is part of the type and repeated in the header, so adding a word changes both. A count
// above the number of words would leave empty entries, which ModeWords::add turns into the bare
// key " - ".
const std::array<std::string_view, 19> BUILTIN_MODE_WORDS = {
    "AIM MAP", "BOMB",  "CONQUEST", "FFA",   "FUN",  "GUNGAME",       "TDM", "TRAINING", "BR",   "ONLYUP",
    "LOGIC",   "GUNMODE", "1NTC",   "OTHER", "RACE", "ZOMBIE", "HIDE AND SEEK", "1V1", "RUSH"};

namespace {

// Three characters in three bytes. parse_file_name also steps over a dash with a plain 3, so a
// dash of another length needs changes there too.
constexpr std::string_view kDash = " - ";



}  // namespace

// ---------------------------------------------------------------- mode words

ModeWords::ModeWords(const std::vector<std::string>& words) {
  keys_.reserve(words.size());
  for (const auto& w : words) add(w);
}

ModeWords::ModeWords(std::span<const std::string_view> words) {
  keys_.reserve(words.size());
  for (auto w : words) add(w);
}

// Characters are counted before the dash is appended: "BOMB" becomes the key "bomb - " with chars
// 4 and 7 bytes. With the dash in the key, one prefix test covers both, so "BOMBER - Arena" does
// not match. The dash also guarantees that key[0] exists for an empty word.
void ModeWords::add(std::string_view word) {
  Key k{text::to_lower(word), 0};
  k.chars = text::char_count(k.key);
  k.key.append(kDash);
  max_key_bytes_ = std::max(max_key_bytes_, k.key.size());
  first_bytes_.add(static_cast<unsigned char>(k.key[0]));
  keys_.push_back(std::move(k));
}

// Built on the first call, once even with several threads, and kept until the program ends, so
// callers may hold the reference.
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
  // Without this test a shorter name would put e before the start of the text.
  if (name.size() < ext.size()) return name;
  const char* e = name.data() + name.size() - ext.size();
  // OR 0x20 folds A-Z onto a-z and leaves ".pugc"'s letters as they are;
  // only "." needs comparing on its own.
  if (e[0] == '.' && (e[1] | 0x20) == 'p' && (e[2] | 0x20) == 'u' && (e[3] | 0x20) == 'g' && (e[4] | 0x20) == 'c')
    return name.substr(0, name.size() - ext.size());
  return name;
}

// Cuts one counter of one to three digits: "Arena (2)" gives "Arena", "Arena (1) (2)" gives "Arena
// (1)". "Arena (2024)" stays because four digits look like a year, and "(2)" stays because nothing
// would be left.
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

// The two views put together are the input again. "01 Arena" gives "01 " and "Arena", "01Arena"
// gives "01" and "Arena"; "01arena" and "2024 Arena" have no prefix, which shows as an empty first
// view.
std::pair<std::string_view, std::string_view> strip_number_prefix(std::string_view text) {
  if (text.size() >= 3 && is_ascii_digit(text[0]) && is_ascii_digit(text[1]) &&
      (text[2] == ' ' || is_ascii_upper(text[2]))) {
    const std::string_view after = scan::trim_start(text.substr(2));
    const std::size_t prefix_len = text.size() - after.size();
    return {text.substr(0, prefix_len), after};
  }
  return {std::string_view{}, text};
}

std::string_view without_number_prefix(std::string_view text) {
  return strip_number_prefix(scan::trim(text)).second;
}

std::string_view without_game_number(std::string_view file_name) {
  // Counts up to four digits, one more than allowed, so that "2024 Arena.pugc" is seen to have too
  // many and keeps its number.
  std::size_t digits = 0;
  while (digits < file_name.size() && digits < 4 && is_ascii_digit(file_name[digits])) ++digits;
  if (digits < 2 || digits > 3 || digits >= file_name.size() || file_name[digits] != ' ') return file_name;
  std::string_view rest = file_name.substr(digits + 1);
  // The emptiness test must come first: it returns for an empty rest, on which front() would be
  // undefined. A second blank, as in "17  Arena.pugc", means the number is not in the expected
  // form and stays.
  if (scan::trim(strip_pugc_extension(rest)).empty() || rest.front() == ' ') return file_name;
  return rest;
}

// Skips an optional "v", then an optional dot, and wants a digit next: "V.1.3" gives "1.3", "v"
// alone gives nothing. A plain "12" passes too, so callers that must not take every number use
// is_version_word. The result is a view into the word.
std::optional<std::string_view> parse_version_token(std::string_view word) {
  std::size_t i = 0;
  if (i < word.size() && (word[i] == 'v' || word[i] == 'V')) ++i;
  if (i < word.size() && word[i] == '.' && i + 1 < word.size()) ++i;
  if (i >= word.size() || !is_ascii_digit(word[i])) return std::nullopt;
  for (std::size_t j = i; j < word.size(); ++j)
    if (!is_ascii_digit(word[j]) && word[j] != '.') return std::nullopt;
  return word.substr(i);
}

bool is_version_word(std::string_view w) {
  if (w.empty()) return false;
  const bool candidate = w[0] == 'v' || w[0] == 'V' || w.find('.') != std::string_view::npos;
  return candidate && parse_version_token(w).has_value();
}

std::string remove_version_tokens(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0, word = std::string_view::npos;
  auto flush = [&](std::size_t end) {
    if (word == std::string_view::npos) return;
    const std::string_view w = text.substr(word, end - word);
    if (is_version_word(w)) out += ' ';
    else out += w;
    word = std::string_view::npos;
  };
  while (pos < text.size()) {
    // decode moves pos past the character, so its start is saved first.
    const std::size_t at = pos;
    if (text::is_white_space(text::decode(text, pos))) {
      flush(at);
      out += text.substr(at, pos - at);
    } else if (word == std::string_view::npos) {
      word = at;
    }
  }
  flush(text.size());
  return out;
}

// Decides whether the text after the last dash may be a creator. A version word anywhere in it
// says no: in "Arena - Night v2" the part after the dash belongs to the name, and the parser
// leaves it there.
bool is_plausible_creator(std::string_view text) {
  const std::string_view t = scan::trim(text);
  if (t.empty() || t.find('(') != std::string_view::npos) return false;
  std::size_t pos = 0, word = std::string_view::npos;
  auto bad = is_version_word;
  while (pos < t.size()) {
    const std::size_t at = pos;
    if (text::is_white_space(text::decode(t, pos))) {
      if (word != std::string_view::npos && bad(t.substr(word, at - word))) return false;
      word = std::string_view::npos;
    } else if (word == std::string_view::npos) {
      word = at;
    }
  }
  // The last word has no white space after it, so the loop has not tested it yet.
  return word == std::string_view::npos || !bad(t.substr(word));
}

namespace {

// The splitting steps over views into the name; only the parse's results are
// copied out.
struct Split {
  std::string_view rest;
  std::optional<std::string_view> part;
};

// Looks for the last "[" before a closing "]" at the end: "Arena [Night]" gives "Arena" and
// "Night". An empty tag, a tag with nothing before it, or one with a further "]" inside is left in
// the name, which then comes back untrimmed.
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

// Only the last word can be the version, and only with something before it, so a map called "v2"
// keeps its name. Without a version the rest is the trimmed text.
Split version_split(std::string_view name) {
  const std::string_view t = scan::trim(name);
  if (t.empty()) return {std::string_view{}, std::nullopt};
  const scan::Cut cut = scan::last_white(t);
  const std::string_view last = cut.pos == std::string_view::npos ? t : t.substr(cut.pos + cut.len);
  std::string_view rest = cut.pos == std::string_view::npos ? std::string_view{} : scan::trim(t.substr(0, cut.pos));
  const auto value = parse_version_token(last);
  if (!value || rest.empty()) return {t, std::nullopt};
  // A number without "v" may belong to the name. "Arena 2" gives version 2, but "1 vs 1", "Arena
  // 2024" and a number after "cs" stay whole. With a "v" none of these exceptions apply, so "Arena
  // v2024" gives version 2024.
  if (last[0] != 'v' && last[0] != 'V') {
    const scan::Cut rc = scan::last_white(rest);
    const std::string_view before = rc.pos == std::string_view::npos ? rest : rest.substr(rc.pos + rc.len);
    const bool has_dot = last.find('.') != std::string_view::npos;
    const bool year = last.size() == 4 && (last.starts_with("19") || last.starts_with("20"));
    if (scan::eq_ascii_ci(before, "cs") || (!has_dot && (scan::eq_ascii_ci(before, "vs") || year)))
      return {t, std::nullopt};
  }
  // In "Arena v 2" the "v" is a word of its own and goes with the number. A rest that is nothing
  // but "v" stays, as the name would otherwise be empty.
  const scan::Cut rc = scan::last_white(rest);
  if (rc.pos != std::string_view::npos) {
    const std::string_view w = rest.substr(rc.pos + rc.len);
    if (w == "v" || w == "V") rest = scan::trim_end(rest.substr(0, rc.pos));
  }
  return {rest, *value};
}

// (name without "by X", X) when the name has a creator after "by".
std::optional<std::pair<std::string, std::string>> by_creator(std::string_view name) {
  // A cheap look for the two letters side by side, so that most work, splitting into words, is
  // skipped where "by" cannot occur.
  bool maybe = false;
  for (std::size_t i = 0; i + 1 < name.size() && !maybe; ++i)
    maybe = (name[i] == 'b' || name[i] == 'B') && (name[i + 1] == 'y' || name[i + 1] == 'Y');
  if (!maybe) return std::nullopt;
  const auto words = scan::split_white(name);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!scan::eq_ascii_ci(words[i], "by")) continue;
    // The first "by" decides: at the very start or end it names nobody, and later ones are not
    // tried.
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
    // Only one word counts as the creator, and what follows it stays in the name: "Arena by (Fox)
    // Night" gives "Arena Night" and "Fox".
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

// Surrounding dots go before the test, so "v1.2." counts, while "v2." becomes "v2" and has no dot
// left. A second match makes the choice ambiguous and gives nothing.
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

// ---------------------------------------------------------------- parser

FileNameParts parse_file_name(std::string_view file_name, const ModeWords& mode_words) {
  FileNameParts parts;
  // The extension must go first, because the counter is looked for at the very end: "Arena
  // (1).pugc" gives "Arena (1)", then "Arena".
  const std::string_view base = strip_copy_counter(scan::trim(strip_pugc_extension(file_name)));
  // A reference into the buffer kept per thread. The views below point into it, so nothing here
  // may call tidy_raw_name_kept again before the parts are copied.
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
      // Walks the original one character at a time until its lower-cased bytes add up to the word.
      // If a two-byte character lowers to three bytes, mode_end moves by 2 while lowered grows by
      // 3.
      std::size_t lowered = 0;
      std::string one;
      while (lowered < word_bytes && mode_end < tidy.size()) {
        const std::size_t at = mode_end;
        text::decode(tidy, mode_end);
        text::to_lower_into(std::string_view(tidy).substr(at, mode_end - at), one);
        lowered += one.size();
      }
      // The sum did not land on the end of the word, so the word's character count decides
      // instead.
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

  // The tag stands behind the version, so it has to be cut first: "Arena v1.2 [Night]" leaves
  // "Arena v1.2", whose last word is then the version.
  const Split tagged = tag_split(name);
  if (tagged.part) parts.tag = std::string(*tagged.part);
  const Split versioned = version_split(tagged.rest);
  if (versioned.part) parts.version = std::string(*versioned.part);
  name = versioned.rest;
  // A creator after the dash wins, and a "by Fox" in the name then stays there. Running after the
  // version step lets "Arena by Fox v2" give creator "Fox" and version 2.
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

// Prepares the keys anew on each call; for many names, build one ModeWords and use the other
// overload.
FileNameParts parse_file_name(std::string_view file_name, const std::vector<std::string>& mode_words) {
  return parse_file_name(file_name, ModeWords(mode_words));
}

FileNameParts parse_file_name_builtin(std::string_view file_name) {
  return parse_file_name(file_name, ModeWords::builtin());
}

// ---------------------------------------------------------------- builder

namespace {

// The view points into the given string, which must outlive it.
std::optional<std::string_view> view_of(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

}  // namespace

std::string build_file_name_from_views(const FileNamePartViews& parts) {
  // Two dashes, " v", " [" with "]" and ".pugc" take 6 + 2 + 3 + 5 = 16 bytes at most, so the text
  // never outgrows what is reserved.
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
  // The dash after the mode was written before it was known whether a middle follows. With none it
  // is taken back, so mode "BOMB" alone gives "BOMB.pugc" and with creator "Fox" gives "BOMB -
  // Fox.pugc".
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

// Stricter at the front than parse_version_token: "1.2" and "12." pass, "v1.2" and ".5" do not.
bool is_version_label(std::string_view label) {
  if (label.empty() || !is_ascii_digit(label[0])) return false;
  return std::all_of(label.begin(), label.end(), [](char c) { return is_ascii_digit(c) || c == '.'; });
}

}  // namespace vantrel::naming
