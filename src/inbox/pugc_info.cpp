/*
 * Reads an info document in stages: size and encoding, strict JSON parsing, the required fields,
 * the types of the optional ones, and only then cleaning and copying into the record. A failure in
 * a required field or a wrongly typed text or list refuses the whole document, while a bad main
 * file or picture is merely left out. The cleaning functions work on decoded characters and expect
 * the valid UTF-8 that parse_info has checked. add_json_fields writes the finished record back out
 * as JSON.
 */
#include "inbox/pugc_info.hpp"

#include <algorithm>
#include <set>
#include <string_view>

#include "core/strict_json.hpp"
#include "inbox/sites.hpp"
#include "platform/text.hpp"

namespace vantrel::pugc_info {
namespace {

using json = nlohmann::json;

// Applies to page addresses and picture addresses alike, and counts bytes; the text limits count
// characters.
constexpr std::size_t kMaxUrlBytes = 500;
constexpr std::size_t kMaxDescription = 20000;
constexpr std::size_t kMaxIndent = 32;
// Containers below the document's own object; the bookmarklet writes two.
constexpr int kMaxDepth = 1 + 16;

// The keys of the document table; one of them given twice refuses it.
constexpr std::string_view kTableKeys[] = {"pugcInfo", "site",    "url",         "title",    "creator",
                                           "categories", "fileIds", "fileNames", "summary", "description",
                                           "mainFile", "savedAt", "images"};

bool is_table_key(std::string_view key) {
  return std::find(std::begin(kTableKeys), std::end(kTableKeys), key) != std::end(kTableKeys);
}

// Read strictly: a repeated table key refuses the document (the plain reader
// keeps the last one), a repeated key inside a nested value makes that
// top-level value unreadable, and a root other than one object or nesting
// deeper than kMaxDepth refuses it.
std::optional<strict_json::Document> read_document(std::string_view text) {
  strict_json::Options options;
  options.max_depth = kMaxDepth;
  options.root_object = true;
  options.on_repeat = [](int depth, std::string_view key) {
    // Depth 1 is the document's own object. Deeper repeats only mark their top-level value, which
    // parse_info consults for mainFile.
    if (depth > 1) return strict_json::OnRepeat::MarkTop;
    return is_table_key(key) ? strict_json::OnRepeat::Refuse : strict_json::OnRepeat::KeepLast;
  };
  auto doc = strict_json::parse(text, options);
  if (!doc) return std::nullopt;
  return std::move(doc).value();
}

// Characters the cleaning treats as noise: controls and invisible format marks.
bool is_noise(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x200B || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

template <class Pred>
bool any_char(std::string_view s, Pred pred) {
  for (std::size_t pos = 0; pos < s.size();)
    if (pred(text::decode(s, pos))) return true;
  return false;
}

// The limit is turned into a byte offset first, so a cut does not split a multi-byte character.
std::string keep_chars(std::string s, std::size_t limit) {
  s.resize(text::byte_offset_of_char(s, limit));
  return s;
}

// The leading white space of a line: its length in characters and bytes.
std::pair<std::size_t, std::size_t> leading_space(std::string_view line) {
  std::size_t chars = 0, pos = 0;
  while (pos < line.size()) {
    std::size_t next = pos;
    // `next` runs ahead of `pos`, so the first character that is not white space stays uncounted
    // and begins the line's body.
    if (!text::is_white_space(text::decode(line, next))) break;
    pos = next;
    ++chars;
  }
  return {chars, pos};
}

// A line of a fenced block: noise removed, trailing white space removed.
std::string clean_code_line(std::string_view line) {
  std::string out;
  for (std::size_t pos = 0; pos < line.size();) {
    char32_t c = text::decode(line, pos);
    // Noise is dropped without a space in its place, unlike in clean_line. Tabs are control
    // characters and go as well, while leading spaces stay.
    if (!is_noise(c)) text::append_utf8(out, c);
  }
  return std::string(text::trim_end(out));
}

std::optional<std::string> checked_url(const json& v) {
  if (!v.is_string()) return std::nullopt;
  std::string_view u = text::trim(v.get_ref<const std::string&>());
  // Query and fragment are removed before the tests, so infos saved from one page through
  // different links carry the same address; choose_info depends on that equality.
  u = u.substr(0, u.find_first_of("?#"));
  // The section prefix alone names no map page, so something must follow it.
  if (!u.starts_with(sites::kModSitePubgSection) || u.size() <= sites::kModSitePubgSection.size()) return std::nullopt;
  if (u.size() > kMaxUrlBytes) return std::nullopt;
  if (any_char(u, [](char32_t c) { return text::is_white_space(c) || is_control(c); })) return std::nullopt;
  return std::string(u);
}

// Text or null; another type refuses the document (nullopt outside).
std::optional<std::optional<std::string>> text_or_null(const json& doc, const char* key) {
  // Two levels of optional: an empty outer one means a wrong type, an empty inner one means the
  // key is absent or null. Callers must test the outer level before they look at the text.
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return std::nullopt;
  return std::optional<std::string>(it->get<std::string>());
}

std::optional<std::string> non_empty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

// An optional array whose elements all pass `is`; absent is empty.
template <class Is>
std::optional<const json*> typed_array(const json& doc, const char* key, Is is) {
  // Static, so the pointer returned for an absent key stays valid. Otherwise the pointer leads
  // into `doc`, which must outlive its use.
  static const json kEmpty = json::array();
  auto it = doc.find(key);
  if (it == doc.end()) return &kEmpty;
  // Null is not an array, so a list given as null refuses the document, whereas a null text counts
  // as absent.
  if (!it->is_array()) return std::nullopt;
  for (const auto& e : *it)
    if (!is(e)) return std::nullopt;
  return &*it;
}

// Accepts an object with id, label and an optional name, or the short array form [id, label] or
// [id, label, name]. Both are reduced to the same three pointers, so the checks below exist once.
// An empty result costs the caller only this field, not the document.
std::optional<MainFile> main_file(const json& v) {
  const json *id = nullptr, *label = nullptr, *name = nullptr;
  if (v.is_object()) {
    auto i = v.find("id"), l = v.find("label"), n = v.find("name");
    if (i == v.end() || l == v.end()) return std::nullopt;
    id = &*i;
    label = &*l;
    if (n != v.end()) name = &*n;
  } else if (v.is_array() && (v.size() == 2 || v.size() == 3)) {
    id = &v[0];
    label = &v[1];
    if (v.size() == 3) name = &v[2];
  } else {
    return std::nullopt;
  }
  // Negative and fractional numbers are not unsigned integers in the JSON library, so they are
  // refused here rather than converted.
  if (!id->is_number_unsigned() || !label->is_string()) return std::nullopt;
  if (name && !name->is_null() && !name->is_string()) return std::nullopt;
  MainFile m;
  m.id = id->get<uint64_t>();
  if (m.id == 0) return std::nullopt;
  m.label = clean_line(label->get_ref<const std::string&>(), 100);
  if (m.label.empty()) return std::nullopt;
  // A name that cleans to nothing is stored as absent, so pairing does not compare against an
  // empty name.
  if (name && name->is_string()) m.name = non_empty(clean_line(name->get_ref<const std::string&>(), 255));
  return m;
}

template <class T>
bool contains(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

// White space and noise are not copied but remembered in `gap`, and one space is written when the
// next kept character arrives. For that reason trailing runs leave no space: " a \t b " becomes "a
// b".
std::string clean_line(std::string_view in, std::optional<std::size_t> limit) {
  std::string out;
  out.reserve(in.size());
  bool gap = false;
  for (std::size_t pos = 0; pos < in.size();) {
    char32_t c = text::decode(in, pos);
    if (is_noise(c) || text::is_white_space(c)) {
      // While nothing has been written the gap stays false, which drops leading space.
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    text::append_utf8(out, c);
  }
  if (limit) out = keep_chars(std::move(out), *limit);
  return out;
}

// Works in two passes: the first unifies line ends, the second cleans line by line and joins the
// results. Blank lines are not written at once but remembered until a line with content follows.
std::string clean_description(std::string_view in) {
  std::string unified;
  unified.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      unified += '\n';
      // Skips the line feed of a CR LF pair, which would otherwise count as a second, blank line.
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else {
      unified += in[i];
    }
  }
  std::string out;
  bool in_code = false, blank_before = false;
  std::string_view rest = unified;
  for (;;) {
    auto nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    std::string produced;
    auto [indent, indent_bytes] = leading_space(line);
    std::string_view body = line.substr(indent_bytes);
    // Any line whose first visible text is three backticks switches the state, whatever follows
    // them. The fence line itself loses its indentation, and a block left open runs to the end of
    // the text.
    if (body.starts_with("```")) {
      produced = clean_line(line, std::nullopt);
      in_code = !in_code;
    } else if (in_code) {
      produced = clean_code_line(line);
    } else {
      std::string cleaned = clean_line(body, std::nullopt);
      // Indentation is counted in characters and rewritten as spaces, so a tab becomes one space
      // and 40 spaces become 32.
      if (!cleaned.empty()) produced = std::string(std::min(indent, kMaxIndent), ' ') + cleaned;
    }
    if (produced.empty()) {
      blank_before = true;
    } else {
      // Blank lines before the first content or after the last leave no trace, and a run between
      // two lines gives one: "a\n\n\n\nb" becomes "a\n\nb". This holds inside fenced blocks too.
      if (!out.empty()) out += blank_before ? "\n\n" : "\n";
      out += produced;
      blank_before = false;
    }
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  // The cut comes last, so the limit applies to the cleaned text, with its added indentation and
  // line breaks.
  return keep_chars(std::move(out), kMaxDescription);
}

// Compares the address as plain bytes without decoding it. Percent signs, queries and fragments
// fail the character test, so an accepted address has no second spelling hidden in it.
bool is_curseforge_image_url(std::string_view url) {
  if (url.size() > kMaxUrlBytes) return false;
  std::string_view rest;
  if (url.starts_with(sites::kMediaAttachments)) {
    rest = url.substr(sites::kMediaAttachments.size());
  } else if (url.starts_with(sites::kMediaAvatars)) {
    rest = url.substr(sites::kMediaAvatars.size());
  } else {
    return false;
  }
  if (rest.empty()) return false;
  for (char c : rest) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '_' || c == '/';
    if (!ok) return false;
  }
  for (;;) {
    auto slash = rest.find('/');
    std::string_view piece = rest.substr(0, slash);
    // An empty piece stands for a leading, doubled or trailing slash, so "a//b" and "a/" are
    // refused as well as "a/../b".
    if (piece.empty() || piece == "." || piece == "..") return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

// The order matters: the length is tested before any work on the text, and the encoding before the
// JSON reader and the cleaning functions decode it.
std::optional<PugcInfo> parse_info(std::string_view text) {
  if (text.size() > kMaxInfoBytes) return std::nullopt;
  // The plain reader would skip a byte-order mark; the bookmarklet writes none.
  if (text.starts_with("\xEF\xBB\xBF") || !text::is_valid_utf8(text)) return std::nullopt;
  auto read = read_document(text);
  if (!read) return std::nullopt;
  // `doc` refers into `read`, and the iterators and array pointers below lead there too, so `read`
  // must stay alive and unchanged until the record is filled.
  const json& doc = read->value;

  auto version = doc.find("pugcInfo");
  // The version must be the integer 1; 1.0 and "1" are refused.
  if (version == doc.end() || !version->is_number_unsigned() || version->get<uint64_t>() != 1) return std::nullopt;
  auto site = doc.find("site");
  if (site == doc.end() || !site->is_string() || site->get_ref<const std::string&>() != "curseforge")
    return std::nullopt;
  auto url_value = doc.find("url");
  if (url_value == doc.end()) return std::nullopt;
  auto url = checked_url(*url_value);
  if (!url) return std::nullopt;
  auto title_value = doc.find("title");
  if (title_value == doc.end() || !title_value->is_string()) return std::nullopt;

  auto creator = text_or_null(doc, "creator");
  auto summary = text_or_null(doc, "summary");
  auto description = text_or_null(doc, "description");
  auto categories = typed_array(doc, "categories", [](const json& e) { return e.is_string(); });
  auto file_ids = typed_array(doc, "fileIds", [](const json& e) { return e.is_number_unsigned(); });
  auto file_names = typed_array(doc, "fileNames", [](const json& e) { return e.is_string(); });
  // These fields may be absent, but a wrong type in one of them refuses the document.
  if (!creator || !summary || !description || !categories || !file_ids || !file_names) return std::nullopt;

  PugcInfo info;
  info.url = std::move(*url);
  info.title = clean_line(title_value->get_ref<const std::string&>(), 200);
  // Tested after the cleaning, so a title made only of spaces or invisible characters is refused
  // as well.
  if (info.title.empty()) return std::nullopt;
  if (*creator) info.creator = non_empty(clean_line(**creator, 100));
  for (const auto& e : **categories) {
    // The cap counts kept entries, so blanks and repeats use up no place, and the first 20
    // distinct categories win. The lists below work the same way with their own caps.
    if (info.categories.size() == 20) break;
    std::string c = clean_line(e.get_ref<const std::string&>(), 50);
    if (!c.empty() && !contains(info.categories, c)) info.categories.push_back(std::move(c));
  }
  for (const auto& e : **file_ids) {
    if (info.file_ids.size() == 200) break;
    uint64_t id = e.get<uint64_t>();
    if (id != 0 && !contains(info.file_ids, id)) info.file_ids.push_back(id);
  }
  for (const auto& e : **file_names) {
    if (info.file_names.size() == 200) break;
    std::string n = clean_line(e.get_ref<const std::string&>(), std::nullopt);
    // A name of 256 characters or more is skipped rather than cut, because a shortened name would
    // no longer match the downloaded file in pairing.
    if (!n.empty() && text::char_count(n) < 256 && !contains(info.file_names, n)) info.file_names.push_back(std::move(n));
  }
  // The presence of the key decides, not its value: with "summary": null the description is still
  // read as the long text and the summary stays empty.
  if (doc.find("summary") == doc.end()) {
    // Older bookmarklets wrote the short text as the description.
    if (*description) info.summary = non_empty(clean_line(**description, 500));
  } else {
    if (*summary) info.summary = non_empty(clean_line(**summary, 500));
    if (*description) info.description = non_empty(clean_description(**description));
  }
  // A mainFile with a repeated key inside is passed over, since it is unclear which value was
  // meant; the rest of the document still counts.
  if (auto m = doc.find("mainFile"); m != doc.end() && !read->marked.contains("mainFile")) info.main_file = main_file(*m);
  if (auto images = doc.find("images"); images != doc.end() && images->is_array()) {
    for (const auto& e : *images) {
      if (info.images.size() == 13) break;
      // Unlike in the typed lists above, a wrong element is skipped and the others are kept.
      if (!e.is_string()) continue;
      const std::string& u = e.get_ref<const std::string&>();
      // Picture addresses are stored unchanged, since the test admits only the plain form.
      if (is_curseforge_image_url(u) && !contains(info.images, u)) info.images.push_back(u);
    }
  }
  return info;
}

// Every field is written even when it has no value: missing texts and a missing main file become
// null, empty lists become []. Readers can therefore rely on the same keys in each record. The
// ordered JSON type keeps new keys in the order of these assignments.
void add_json_fields(const PugcInfo& info, nlohmann::ordered_json& out) {
  using oj = nlohmann::ordered_json;
  auto opt = [](const std::optional<std::string>& s) { return s ? oj(*s) : oj(); };
  out["url"] = info.url;
  out["title"] = info.title;
  out["creator"] = opt(info.creator);
  out["categories"] = info.categories;
  out["fileIds"] = info.file_ids;
  out["fileNames"] = info.file_names;
  out["summary"] = opt(info.summary);
  out["description"] = opt(info.description);
  if (info.main_file) {
    oj m = oj::object();
    m["id"] = info.main_file->id;
    m["label"] = info.main_file->label;
    m["name"] = opt(info.main_file->name);
    out["mainFile"] = std::move(m);
  } else {
    out["mainFile"] = nullptr;
  }
  out["images"] = info.images;
}

}  // namespace vantrel::pugc_info
