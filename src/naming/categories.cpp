/*
 * Brings names and keywords into one comparable form, lower-case words separated by single spaces,
 * and builds the keyword and category rules on it. Keyword lists pass between JSON text and
 * vectors, and clean_keywords reduces them to distinct normalised entries within the limits.
 * strip_category_prefix compares the start of a name with the forms that category_aliases collects
 * from the table. Category names are checked against the same character cleaning that is applied
 * to file names, and messages for the user carry a German and an English text.
 */
#include "naming/categories.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "core/language.hpp"
#include "naming/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::naming {

namespace {

// Reads exactly one flat array of strings; stops at anything else, so deep or
// mixed input never builds a tree.
struct StringArraySax : nlohmann::json_sax<nlohmann::json> {
  // Not owned. Strings read before a failure stay in it, so the caller must discard the vector on
  // an error.
  std::vector<std::string>* out;
  int depth = 0;
  bool ok = true;
  explicit StringArraySax(std::vector<std::string>* o) : out(o) {}
  // Returning false from a handler makes the parser stop at once.
  bool fail() { return ok = false; }
  bool null() override { return fail(); }
  bool boolean(bool) override { return fail(); }
  bool number_integer(number_integer_t) override { return fail(); }
  bool number_unsigned(number_unsigned_t) override { return fail(); }
  bool number_float(number_float_t, const string_t&) override { return fail(); }
  bool string(string_t& s) override {
    // Depth 0 means a bare string outside an array, which is refused.
    if (depth != 1) return fail();
    out->push_back(std::move(s));
    return true;
  }
  bool binary(binary_t&) override { return fail(); }
  bool start_object(std::size_t) override { return fail(); }
  bool key(string_t&) override { return fail(); }
  bool end_object() override { return fail(); }
  bool start_array(std::size_t) override {
    // A second opening bracket is refused here, so depth does not exceed 1 however deeply the
    // input nests.
    if (depth != 0) return fail();
    ++depth;
    return true;
  }
  bool end_array() override {
    --depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return fail(); }
};

std::string quoted_de(std::string_view s) { return "„" + std::string(s) + "“"; }
std::string quoted_en(std::string_view s) { return "“" + std::string(s) + "”"; }

}  // namespace

// ASCII bytes as normalising keeps them: letters lower-cased, digits as they
// are, anything else 0 (a gap).
constexpr auto kAsciiNormal = [] {
  std::array<char, 128> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<char>(c + 32);
  return t;
}();

// Tries a pass for pure ASCII and starts again with full Unicode handling at the first other byte.
// "  Hide & Seek!" becomes "hide seek": the "&" is a gap like the spaces around it. The input must
// not be a view into `out`, which is overwritten from the start.
void normalize_into(std::string_view input, std::string& out) {
  // The input's size is enough for the ASCII pass, since each space written stands for at least
  // one skipped byte; the writes through `d` rely on this.
  out.resize(input.size());
  char* d = out.data();
  std::size_t n = 0;
  bool gap = false;
  std::size_t i = 0;
  const std::size_t size = input.size();
  while (i < size) {
    auto b = static_cast<unsigned char>(input[i]);
    if (b >= 0x80) break;
    char l = kAsciiNormal[b];
    if (l == 0) {
      gap = true;
      ++i;
      continue;
    }
    // A space is written just before a following word, so neither leading nor trailing gaps leave
    // one.
    if (gap && n > 0) d[n++] = ' ';
    gap = false;
    // The rest of the word, without looking at gaps.
    do {
      d[n++] = l;
      if (++i == size) break;
      b = static_cast<unsigned char>(input[i]);
      // A byte outside ASCII also ends the word; the outer loop then meets it again and breaks
      // with i short of the end, which selects the slower pass below.
      l = b < 0x80 ? kAsciiNormal[b] : 0;
    } while (l != 0);
  }
  if (i == input.size()) {
    out.resize(n);
    return;
  }
  // Not ASCII: lower-case all of it first.
  out.clear();
  // Kept per thread so that repeated calls can reuse its memory without sharing it between
  // threads.
  thread_local std::string lower;
  scan::lower_into(input, lower);
  out.reserve(lower.size());
  gap = false;
  std::size_t pos = 0;
  while (pos < lower.size()) {
    const std::size_t at = pos;
    const char32_t c = text::decode(lower, pos);
    if (text::is_alphanumeric(c)) {
      if (gap && !out.empty()) out.push_back(' ');
      gap = false;
      out.append(lower, at, pos - at);
    } else {
      gap = true;
    }
  }
}

std::string normalize(std::string_view text) {
  std::string out;
  normalize_into(text, out);
  return out;
}

Result<std::vector<std::string>> parse_keywords(std::string_view text) {
  std::vector<std::string> out;
  StringArraySax sax(&out);
  const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json,
                                                /*strict=*/true);
  // Strict parsing also refuses text after the closing bracket. `[]` gives an empty list, while
  // `["a",["b"]]` is an error and not a partial list.
  if (!parsed || !sax.ok || sax.depth != 0) return Error::json("keyword list is not a JSON array of strings");
  return out;
}

Result<std::string> keywords_to_json(const std::vector<std::string>& keywords) {
  // dump() throws on strings that are not valid UTF-8; the exception becomes an ordinary error
  // here.
  try {
    return nlohmann::json(keywords).dump();
  } catch (const nlohmann::json::exception& e) {
    return Error::json(e.what());
  }
}

// Keeps the order of first appearance: "Co-Op", "co op" and "!" give the single entry "co op". One
// overlong keyword rejects the whole list.
Result<std::vector<std::string>> clean_keywords(const std::vector<std::string>& keywords) {
  std::vector<std::string> accepted;
  for (const auto& k : keywords) {
    std::string n = normalize(k);
    if (n.empty()) continue;
    if (std::find(accepted.begin(), accepted.end(), n) != accepted.end()) continue;
    if (text::char_count(n) > kMaxKeywordChars) {
      const std::string max = std::to_string(kMaxKeywordChars);
      return Error::user("Erkennungswort " + quoted_de(n) + " ist zu lang (höchstens " + max + " Zeichen).",
                         "Keyword " + quoted_en(n) + " is too long (" + max + " characters max).");
    }
    accepted.push_back(std::move(n));
  }
  // Counted after empty and repeated entries are gone, so those do not use up the limit.
  if (accepted.size() > kMaxKeywords) {
    const std::string max = std::to_string(kMaxKeywords);
    return Error::user("Höchstens " + max + " Erkennungswörter pro Kategorie.",
                       "At most " + max + " keywords per category.");
  }
  return accepted;
}

Result<std::string> validate_category_name(std::string_view name) {
  const std::string_view t = text::trim(name);
  if (t.empty())
    return Error::user("Bitte einen Namen für die Kategorie eingeben.", "Please enter a name for the category.");
  std::string de, en;
  if (text::char_count(t) > kMaxNameChars) {
    de = "höchstens " + std::to_string(kMaxNameChars) + " Zeichen";
    en = std::to_string(kMaxNameChars) + " characters max";
  } else if (t.find(" - ") != std::string_view::npos ||
             (t.size() > 1 && (t.starts_with("- ") || t.ends_with(" -")))) {
    de = "„ - “ ist nicht erlaubt (trennt im Dateinamen Kategorie und Name)";
    en = "“ - ” is not allowed (it separates category and name in the file name)";
  } else if (clean_file_name_chars(t) != t) {
    de = "enthält Zeichen, die in Dateinamen verboten sind";
    en = "contains characters that are not allowed in file names";
  } else {
    return std::string(t);
  }
  return Error::user("Kategorie " + quoted_de(t) + ": " + de, "Category " + quoted_en(t) + ": " + en);
}

std::string clean_label(std::string_view input) {
  std::string s(input);
  // Commas go before trimming, so that ",beta," becomes "beta" without outer spaces.
  std::replace(s.begin(), s.end(), ',', ' ');
  const std::string_view t = text::trim(s);
  // The limit counts characters; converting it to a byte offset keeps a multi-byte character from
  // being split.
  return std::string(t.substr(0, text::byte_offset_of_char(t, kMaxLabelChars)));
}

// Expects normalised text, as just a lower-case "v" counts. "2v2" and "10v10" pass; "v2", "2v" and
// "1vs1" do not, nor does a second "v", which fails the digit test.
bool is_team_size(std::string_view k) {
  const std::size_t v = k.find('v');
  if (v == std::string_view::npos || v == 0 || v + 1 == k.size()) return false;
  for (std::size_t i = 0; i < k.size(); ++i)
    if (i != v && !(k[i] >= '0' && k[i] <= '9')) return false;
  return true;
}

// "2v2" is another team size for "TDM", but "1v1" is not for "1V1", as both normalise alike.
bool is_other_team_size(std::string_view keyword, std::string_view category_name) {
  const std::string k = normalize(keyword);
  return is_team_size(k) && k != normalize(category_name);
}

std::vector<std::string> category_aliases(const KeywordTable& table, std::string_view name) {
  std::vector<std::string> out;
  const std::string wanted = text::to_lower(name);
  std::string lower;
  for (const auto& c : table) {
    text::to_lower_into(c.name, lower);
    if (lower != wanted) continue;
    const std::string norm_name = normalize(c.name);
    out.push_back(norm_name);
    for (const auto& k : c.keywords) {
      std::string nk = normalize(k);
      // A team size can be a keyword without standing for the category's name, unless it is that
      // name. Rows whose names differ just in case all contribute.
      if (is_team_size(nk) && nk != norm_name) continue;
      out.push_back(std::move(nk));
    }
  }
  return out;
}

std::optional<std::string> strip_prefix_ignore_case(std::string_view input, std::string_view prefix) {
  const std::size_t n = text::char_count(prefix);
  // The cut is measured in characters, since upper and lower case of a letter can differ in byte
  // length. "CTF_Dust" with prefix "ctf" gives "_Dust"; no word boundary is required.
  const std::size_t cut = text::byte_offset_of_char(input, n);
  if (text::char_count(input.substr(0, cut)) < n) return std::nullopt;
  if (text::to_lower(input.substr(0, cut)) != text::to_lower(prefix)) return std::nullopt;
  return std::string(input.substr(cut));
}

std::optional<std::string> strip_category_prefix(std::string_view input, const KeywordTable& table,
                                                 std::string_view category_name) {
  const std::size_t dash = input.find(" - ");
  if (dash == std::string_view::npos) return std::nullopt;
  // Normalising lets "Capture-The-Flag - Dust" match the keyword "capture the flag" and return
  // "Dust". The text after the first separator is returned as written.
  const std::string head = normalize(input.substr(0, dash));
  const auto aliases = category_aliases(table, category_name);
  if (std::find(aliases.begin(), aliases.end(), head) == aliases.end()) return std::nullopt;
  return std::string(input.substr(dash + 3));
}

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) { return scan::eq_ascii_ci(a, b); }

std::vector<std::string> remove_moved_keywords(const std::vector<std::string>& keywords) {
  std::vector<std::string> out;
  for (const auto& k : keywords) {
    const std::string n = normalize(k);
    // The test uses the normalised form, so "Golf" goes too, but the keywords that stay keep their
    // spelling.
    if (n == "dodgeball" || n == "derby" || n == "golf") continue;
    out.push_back(k);
  }
  return out;
}


// Replaces forbidden and control characters with "_" and drops invisible marks, so "a:b" becomes
// "a_b". validate_category_name relies on text without such characters coming back identical.
std::string clean_file_name_chars(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  std::size_t pos = 0;
  while (pos < input.size()) {
    // Plain ASCII runs are copied whole.
    std::size_t run = pos;
    while (run < input.size()) {
      const auto b = static_cast<unsigned char>(input[run]);
      if (b < 0x20 || b >= 0x80 || b == '"' || b == '*' || b == '/' || b == ':' || b == '<' || b == '>' ||
          b == '?' || b == '\\' || b == '|')
        break;
      ++run;
    }
    out.append(input, pos, run - pos);
    pos = run;
    if (pos == input.size()) break;
    const std::size_t at = pos;
    const char32_t c = text::decode(input, pos);
    switch (c) {
      case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
        out.push_back('_');
        // This continues the outer loop, not the switch, so the character is not appended a second
        // time below.
        continue;
      case 0x200B: case 0x200E: case 0x200F: case 0xFEFF:
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      out.push_back('_');
    } else if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
      continue;
    } else if (c == text::kReplacement) {
      text::append_utf8(out, c);  // ill-formed bytes never reach a file name
    } else {
      out.append(input.substr(at, pos - at));
    }
  }
  return out;
}

}  // namespace vantrel::naming
