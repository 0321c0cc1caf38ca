// Name proposals: each installed map's file name read again by the parser,
// cleaned of list numbers and of a category written in front, compared with
// what is stored, and asked about where the guess may be wrong.
#include <algorithm>
#include <array>
#include <unordered_map>

#include <fmt/format.h>

#include "cleanup/analysis_steps.hpp"
#include "cleanup/naming_copy.hpp"
#include "core/language.hpp"
#include "db/db.hpp"
#include "naming/file_name.hpp"
#include "naming/signature.hpp"
#include "platform/text.hpp"

namespace vantrel::cleanup {

namespace {

constexpr std::string_view kPugc = ".pugc";

bool has_alnum(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();)
    if (text::is_alphanumeric(text::decode(s, pos))) return true;
  return false;
}

// The words of `s` between runs of white space.
std::vector<std::string_view> white_space_words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = std::string_view::npos;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t at = pos;
    const bool white = text::is_white_space(text::decode(s, pos));
    if (white && start != std::string_view::npos) {
      out.push_back(s.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!white && start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

std::size_t occurrences(std::string_view hay, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

bool contains(const std::vector<std::string>& terms, std::string_view s) {
  return std::find(terms.begin(), terms.end(), s) != terms.end();
}

// The forms of a file name that a text is looked for in, made once for the
// several texts of a map: its words, its letters with "_" and spaces taken
// out, and the name part the parser finds without categories.
class FileNameWords {
 public:
  explicit FileNameWords(std::string_view file_name) {
    std::string_view rest = file_name;
    if (rest.ends_with(kPugc)) rest.remove_suffix(kPugc.size());
    std::string glued;
    glued.reserve(rest.size());
    for (char ch : rest)
      if (ch != '_' && ch != ' ') glued += ch;
    static const naming::ModeWords kNoCategories(std::vector<std::string>{});
    const naming::FileNameParts parts = naming::parse_file_name(rest, kNoCategories);
    hay_ = " " + naming::normalize(rest) + " " + naming::normalize(glued) + " " +
           (parts.name ? naming::normalize(*parts.name) : std::string()) + " ";
  }
  bool holds(std::string_view text) const {
    const std::string wanted = naming::normalize(text);
    return !wanted.empty() && hay_.find(" " + wanted + " ") != std::string::npos;
  }

 private:
  std::string hay_;
};

}  // namespace

bool text_in_filename(std::string_view text, std::string_view file_name) {
  return FileNameWords(file_name).holds(text);
}

namespace analysis {
namespace {

// Normalised terms of a category name, worked out once per name.
class Terms {
 public:
  explicit Terms(const naming::KeywordTable& table) : table_(table) {}
  const std::vector<std::string>& of(const std::string& category) {
    auto it = cache_.find(category);
    if (it == cache_.end()) it = cache_.emplace(category, naming::category_aliases(table_, category)).first;
    return it->second;
  }

 private:
  const naming::KeywordTable& table_;
  std::unordered_map<std::string, std::vector<std::string>> cache_;
};

// One considered map, in library order.
struct Entry {
  std::size_t at = 0;  // position in the list
  std::optional<std::string> question;
  bool own_wording = false;
};

// A category written in front of the name: "TDM- Harbor Run", or a first
// word of one or two letters ("BR Harbor Run"). Unchanged when neither fits.
std::string without_category_prefix(const std::string& proposal, const std::vector<std::string>& terms) {
  const std::string_view name = naming::without_number_prefix(proposal);
  if (name.empty()) return proposal;
  if (std::size_t dash = name.find("- "); dash != std::string_view::npos && dash > 0) {
    std::size_t before = dash;
    const bool white_before = text::is_white_space(text::decode_before(name, before));
    const std::string_view after = text::trim(name.substr(dash + 2));
    if (!white_before && contains(terms, naming::normalize(name.substr(0, dash))) && has_alnum(after))
      return std::string(after);
  }
  std::size_t pos = 0, chars = 0;
  bool letters = true;
  for (;;) {
    if (pos >= name.size()) return proposal;  // no white space
    const std::size_t at = pos;
    const char32_t c = text::decode(name, pos);
    if (text::is_white_space(c)) {
      if (chars > 2 || !letters) return proposal;
      const std::string_view rest = text::trim(name.substr(pos));
      if (contains(terms, naming::normalize(name.substr(0, at))) && has_alnum(rest)) return std::string(rest);
      return proposal;
    }
    ++chars;
    if (!text::is_alphabetic(c)) letters = false;
  }
}

bool has_remake_word(std::string_view name) {
  static constexpr std::array<std::string_view, 10> kWords = {"fix",    "edit",   "fixed",   "fixes",   "remix",
                                                               "edited", "custom", "rebuild", "variant", "variante"};
  for (const std::string& w : naming::split_words(name))
    if (std::find(kWords.begin(), kWords.end(), w) != kWords.end()) return true;
  return false;
}

// The last words of the name that spell a category term, as written.
std::optional<std::string> category_word_at_end(std::string_view name, const std::vector<std::string>& terms) {
  const std::vector<std::string_view> words = white_space_words(name);
  for (const std::string& term : terms) {
    if (term.empty()) continue;
    const std::size_t k = static_cast<std::size_t>(std::count(term.begin(), term.end(), ' ')) + 1;
    if (words.size() <= k) continue;
    std::string tail;
    for (std::size_t i = words.size() - k; i < words.size(); ++i) {
      if (!tail.empty()) tail += ' ';
      tail.append(words[i]);
    }
    if (naming::normalize(tail) == term) return tail;
  }
  return std::nullopt;
}

bool version_inside_name(std::string_view stem, std::string_view version) {
  if (version.empty()) return false;
  const std::string s = text::to_lower(stem), v = text::to_lower(version);
  for (const char* mark : {"v", "v.", "v "})
    if (s.find(mark + v) != std::string::npos) return false;
  return occurrences(s, v) == 1;
}

std::string quoted_question(const char* de, const char* en, std::string_view what) {
  return fmt::format(fmt::runtime(tr(de, en)), what);
}

// The question of a fully analysed map, the first that applies.
std::optional<std::string> question_of(const db::MapRecord& copy, std::string_view stem,
                                       const std::vector<std::string>* terms, bool own_wording) {
  const std::string& name = *copy.display_name;
  if (own_wording) return tr("Den Namen hast du selbst vergeben – ersetzen?", "You named this yourself — replace it?");
  if (has_remake_word(name))
    return tr("Ist das eine Neuauflage einer Map, die du schon hast?", "Is this a remake of a map you already have?");
  if (terms) {
    const std::string_view bare = naming::without_number_prefix(stem);
    if (bare.find('_') != std::string_view::npos && bare.find(" - ") == std::string_view::npos) {
      if (auto tail = category_word_at_end(name, *terms))
        return quoted_question("Gehört „{}“ am Ende zum Namen?", "Is “{}” at the end part of the name?", *tail);
    }
  }
  if (copy.version && version_inside_name(stem, *copy.version))
    return quoted_question("Ist „{}“ eine Version oder Teil des Namens?", "Is “{}” a version or part of the name?",
                           *copy.version);
  if (!copy.creator && name.find(" - ") != std::string::npos)
    return std::string(tr("Wer hat die Map gebaut?", "Who made this map?"));
  return std::nullopt;
}

// A stored field is the user's own wording when it says something, the
// proposal says otherwise and the file name does not hold it. The stem's
// words are made when first needed.
bool own_wording(const std::optional<std::string>& stored, const std::optional<std::string>& proposed,
                 std::string_view stem, std::optional<FileNameWords>& stem_words) {
  if (!stored || text::trim(*stored).empty()) return false;
  if (*stored == proposed.value_or(std::string())) return false;
  if (!stem_words) stem_words.emplace(stem);
  return !stem_words->holds(*stored);
}

// Proposes the name fields of `m` into `copy` and returns its entry.
Entry propose(const db::MapRecord& m, db::MapRecord& copy, std::size_t at, const naming::ModeWords& modes,
              Terms& terms) {
  const std::string_view stem = m.filename_without_prefix();
  const naming::FileNameParts parts = naming::parse_file_name(stem, modes);

  std::string candidate = parts.name ? std::string(naming::without_number_prefix(*parts.name)) : std::string();
  if (candidate.empty()) candidate = m.display_name.value_or(std::string());
  std::string name =
      m.display_name && naming::without_number_prefix(*m.display_name) == candidate ? *m.display_name : candidate;
  const std::vector<std::string>* category_terms = has_category(m) ? &terms.of(*m.game_mode) : nullptr;
  if (category_terms) name = without_category_prefix(name, *category_terms);

  std::optional<std::string> version = parts.version;
  if (!version && m.version && !text_in_filename(*m.version, name)) version = m.version;
  std::optional<std::string> creator = parts.creator;
  if (!creator && m.creator) {
    const std::string hay = version ? name + " v" + *version + " " + *version : name;
    if (!text_in_filename(*m.creator, hay)) creator = m.creator;
  }

  copy.display_name = std::move(name);
  copy.version = std::move(version);
  copy.creator = std::move(creator);

  Entry e;
  e.at = at;
  std::optional<FileNameWords> stem_words;
  e.own_wording = own_wording(m.display_name, copy.display_name, stem, stem_words) ||
                  own_wording(m.version, copy.version, stem, stem_words) ||
                  own_wording(m.creator, copy.creator, stem, stem_words);
  e.question = question_of(copy, stem, category_terms, e.own_wording);
  return e;
}

}  // namespace

Result<std::vector<NameRow>> name_rows(db::Db& db, const std::vector<db::MapRecord>& maps,
                                       const naming::KeywordTable& table) {
  const naming::ModeWords modes(naming::mode_words_from_categories(table));
  Terms terms(table);
  std::vector<db::MapRecord> copies;
  copies.reserve(maps.size());
  for (const db::MapRecord& m : maps) copies.push_back(naming_copy(m));
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const db::MapRecord& m = maps[i];
    if (m.status != db::MapStatus::Installed) continue;
    // A variant keeps its name fields: only its file name may change.
    if (m.variant_label || m.variant_of) entries.push_back(Entry{i, std::nullopt, false});
    else entries.push_back(propose(m, copies[i], i, modes, terms));
  }

  VT_TRY_ASSIGN(auto proposed, db.with([&](db::Conn& c) { return db::pubg_file_names(c, copies); }));

  std::vector<NameRow> rows;
  for (const Entry& e : entries) {
    const db::MapRecord& m = maps[e.at];
    const db::MapRecord& copy = copies[e.at];
    const auto it = proposed.find(m.id);
    const std::string_view bare = m.filename_without_prefix();
    const std::string_view file = it != proposed.end() ? std::string_view(it->second) : bare;
    // Whether the in-game prefix followed by the proposed name is the stored
    // file name, without building that text for every map.
    const std::string_view prefix = m.pubg_prefix ? std::string_view(*m.pubg_prefix) : std::string_view();
    const bool same_file = m.filename.size() == prefix.size() + file.size() &&
                           std::string_view(m.filename).starts_with(prefix) &&
                           std::string_view(m.filename).substr(prefix.size()) == file;
    if (copy.display_name == m.display_name && copy.version == m.version && copy.creator == m.creator && same_file)
      continue;
    NameRow r;
    r.map_id = m.id;
    r.current_filename = std::string(bare);
    r.display_name = copy.display_name.value_or(std::string());
    r.version = copy.version;
    r.creator = copy.creator;
    r.category = m.game_mode;
    r.proposed_filename = std::string(file);
    r.sure = !e.question;
    r.checked = !e.own_wording;
    r.reason = e.question;
    r.stored_name = m.display_name;
    r.stored_version = m.version;
    r.stored_creator = m.creator;
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace analysis
}  // namespace vantrel::cleanup
