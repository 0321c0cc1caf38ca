#include "db/map_names.hpp"

#include <algorithm>

#include "naming/file_name.hpp"
#include "platform/text.hpp"

namespace vantrel::db {

namespace {

// The tag of a file name: the parse's, else the trailing "[...]" of its stem.
// The parse moves a dotted version word to the end ("Arena v1.2 [Night]"
// reads as "Arena [Night]" with version 1.2), so the tag the builder wrote
// into such a name would be lost on the way back.
std::optional<std::string> file_name_tag(std::string_view current) {
  if (auto tag = naming::parse_file_name_builtin(current).tag) return tag;
  std::string_view stem = naming::strip_copy_counter(text::trim(naming::strip_pugc_extension(current)));
  return naming::split_trailing_tag(stem).second;
}

StemPrep prep_stem(std::string_view current, OptView display_name, OptView category, bool has_variant_label,
                   const std::vector<std::string>& category_texts) {
  StemPrep p;
  if (!display_name) return p;
  std::string_view name = text::trim(*display_name);
  // Every leading list number goes, not only the first: a rename drops one
  // from the display name, and the name would be proposed anew after it.
  for (;;) {
    auto [prefix, core] = naming::strip_number_prefix(name);
    if (prefix.empty()) break;
    name = text::trim_start(core);
  }
  if (name.empty()) return p;
  p.name = name;
  if (category && !category->empty()) {
    std::string lower_name = text::to_lower(name);
    std::string lower_cat = text::to_lower(*category) + " - ";
    p.carried = lower_name.compare(0, lower_cat.size(), lower_cat) == 0;
    if (!p.carried) {
      auto dash = name.find(" - ");
      if (dash != std::string_view::npos) {
        std::string head = naming::normalize(name.substr(0, dash));
        p.carried = std::find(category_texts.begin(), category_texts.end(), head) != category_texts.end();
      }
    }
  }
  // A file name's variant part is a trailing "[...]": without a ']' the
  // parse cannot find one.
  if (!has_variant_label && current.find(']') != std::string_view::npos) p.file_tag = file_name_tag(current);
  if (!name.empty() && name.back() == ']') {
    if (auto tag = naming::split_trailing_tag(name).second) p.name_tag = text::to_lower(*tag);
  }
  return p;
}

// Whether the name ends with this tag in brackets already (letter case aside).
bool name_ends_with(const StemPrep& p, std::string_view tag) {
  return p.name_tag && *p.name_tag == text::to_lower(text::trim(tag));
}

// Aliases per category name, worked out once per distinct name.
class AliasCache {
 public:
  explicit AliasCache(const naming::KeywordTable& table) : table_(table) {}
  const std::vector<std::string>& get(const std::optional<std::string>& name) {
    if (!name) return empty_;
    auto it = cache_.find(*name);
    if (it == cache_.end()) it = cache_.emplace(*name, naming::category_aliases(table_, *name)).first;
    return it->second;
  }

 private:
  const naming::KeywordTable& table_;
  std::unordered_map<std::string, std::vector<std::string>> cache_;
  std::vector<std::string> empty_;
};

// The request of one record, its file name left to the caller.
naming::NameRequest request_of(const MapRecord& m) {
  // The aliases stay out of the request: the builder below reads the
  // prepared rule, which already holds what they decide.
  naming::NameRequest r;
  r.id = m.id;
  r.display_name = m.display_name;
  r.category = m.game_mode;
  r.creator = m.creator;
  r.version = m.version;
  r.variant_label = m.variant_label;
  r.may_keep_contested = true;
  return r;
}

// In-game names of the requests, `preps[i]` being the prepared stem rule of
// request i (which also carries the category's aliases).
std::unordered_map<int64_t, std::string> names_of_requests(const std::vector<naming::NameRequest>& requests,
                                                           const std::vector<StemPrep>& preps,
                                                           const naming::NamingOptions& options,
                                                           const naming::StoredNames& stored) {
  auto build = [&](const naming::StemNameInput& in) {
    return compose_stem(preps[in.request], in.current_file_name, in.category, in.version, in.creator,
                        in.variant_label);
  };
  return naming::in_game_names(requests, options, stored, build);
}

std::string stem_impl(std::string_view current, OptView display_name, OptView category, OptView version,
                      OptView creator, OptView variant_label, const std::vector<std::string>& category_texts) {
  StemPrep p = prep_stem(current, display_name, category, variant_label.has_value(), category_texts);
  return compose_stem(p, current, category, version, creator, variant_label);
}

}  // namespace

std::string compose_stem(const StemPrep& p, std::string_view current, OptView category, OptView version,
                         OptView creator, OptView variant_label) {
  if (p.name.empty()) return std::string(current);
  // Views into the record's texts: the builder copies each part once, into
  // the name.
  naming::FileNamePartViews parts;
  if (category && !category->empty() && !p.carried) parts.mode = category;
  parts.name = p.name;
  if (version && naming::is_version_label(*version)) parts.version = version;
  parts.creator = creator;
  // A name that ends with its tag already ("Arena [Beta]") takes it from
  // there: the file built from it carries the tag once, and reading that file
  // back must not add it a second time.
  OptView tag = variant_label ? variant_label : p.file_tag ? OptView(*p.file_tag) : std::nullopt;
  if (tag && !name_ends_with(p, *tag)) parts.tag = tag;
  return naming::build_clean_file_name(parts);
}

std::string stem_file_name(std::string_view current, const std::optional<std::string>& display_name,
                           const std::optional<std::string>& category, const std::optional<std::string>& version,
                           const std::optional<std::string>& creator, const std::optional<std::string>& variant_label,
                           const std::vector<std::string>& category_texts) {
  return stem_impl(current, view(display_name), view(category), view(version), view(creator), view(variant_label),
                   category_texts);
}

Result<naming::StoredNames> stored_version_names(Conn& c) {
  naming::StoredNames out;
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT stored_filename FROM map_versions WHERE stored_filename IS NOT NULL"));
  std::string lower;
  VT_TRY(st.each([&](Stmt& s) {
    text::to_lower_into(s.col_text(0), lower);
    out.insert(lower);
  }));
  return out;
}

namespace {
// The requests of records the caller keeps as they are (`n` of them, the
// i-th as `record(i)`); room for `more`.
template <class Record>
std::vector<naming::NameRequest> requests_over(std::size_t n, Record record, std::size_t more) {
  std::vector<naming::NameRequest> requests;
  requests.reserve(n + more);
  for (std::size_t i = 0; i < n; ++i) {
    const MapRecord& m = record(i);
    requests.push_back(request_of(m));
    requests.back().current_file_name = std::string(m.filename_without_prefix());
  }
  return requests;
}
std::vector<naming::NameRequest> requests_of(const std::vector<MapRecord>& maps, std::size_t more) {
  return requests_over(maps.size(), [&](std::size_t i) -> const MapRecord& { return maps[i]; }, more);
}

template <class Record>
std::vector<StemPrep> preps_over(std::size_t n, Record record, const naming::KeywordTable& table) {
  AliasCache aliases(table);
  std::vector<StemPrep> preps(n);
  for (std::size_t i = 0; i < n; ++i) {
    const MapRecord& m = record(i);
    preps[i] = prep_stem(m.filename_without_prefix(), view(m.display_name), view(m.game_mode),
                         m.variant_label.has_value(), aliases.get(m.game_mode));
  }
  return preps;
}
}  // namespace

std::unordered_map<int64_t, std::string> in_game_names_of(const std::vector<MapRecord>& maps,
                                                          const std::vector<naming::NameRequest>& added,
                                                          const naming::KeywordTable& table,
                                                          const naming::NamingOptions& options,
                                                          const naming::StoredNames& taken) {
  std::vector<naming::NameRequest> requests = requests_of(maps, added.size());
  std::vector<StemPrep> preps = prep_stems(maps, table);
  AliasCache aliases(table);
  for (const naming::NameRequest& r : added) {
    requests.push_back(r);
    preps.push_back(prep_stem(r.current_file_name, view(r.display_name), view(r.category), r.variant_label.has_value(),
                              aliases.get(r.category)));
  }
  return names_of_requests(requests, preps, options, taken);
}

// The same for the records of a load: a file name without in-game prefix
// (nearly all of them) is lent to its request and given back afterwards
// instead of being copied. The prepared rules hold no view of it.
std::unordered_map<int64_t, std::string> in_game_names_lending(std::vector<MapRecord>& maps,
                                                               const std::vector<StemPrep>& preps,
                                                               const naming::NamingOptions& options,
                                                               const naming::StoredNames& stored) {
  std::vector<naming::NameRequest> requests;
  requests.reserve(maps.size());
  std::vector<bool> lent(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    MapRecord& m = maps[i];
    requests.push_back(request_of(m));
    const std::string_view bare = m.filename_without_prefix();
    if (bare.size() == m.filename.size()) {
      requests.back().current_file_name = std::move(m.filename);
      lent[i] = true;
    } else {
      requests.back().current_file_name = std::string(bare);
    }
  }
  auto names = names_of_requests(requests, preps, options, stored);
  for (std::size_t i = 0; i < maps.size(); ++i)
    if (lent[i]) maps[i].filename = std::move(requests[i].current_file_name);
  return names;
}

std::vector<StemPrep> prep_stems(const std::vector<MapRecord>& maps, const naming::KeywordTable& table) {
  return preps_over(maps.size(), [&](std::size_t i) -> const MapRecord& { return maps[i]; }, table);
}

std::vector<std::vector<std::string>> level_names_of(const std::vector<const MapRecord*>& maps,
                                                     const naming::KeywordTable& table,
                                                     const naming::NamingOptions& options) {
  auto record = [&](std::size_t i) -> const MapRecord& { return *maps[i]; };
  const std::vector<naming::NameRequest> requests = requests_over(maps.size(), record, 0);
  const std::vector<StemPrep> preps = preps_over(maps.size(), record, table);
  auto build = [&](const naming::StemNameInput& in) {
    return compose_stem(preps[in.request], in.current_file_name, in.category, in.version, in.creator,
                        in.variant_label);
  };
  std::vector<std::vector<std::string>> out(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) out[i] = naming::level_names(requests, i, options, build);
  return out;
}

void propose(MapRecord& m) {
  switch (m.status) {
    case MapStatus::Archived: m.proposed_filename = m.stem_filename; break;
    case MapStatus::Trashed: m.proposed_filename = m.filename; break;
    default:
      if (m.standby || !m.pubg_prefix) m.proposed_filename = m.pubg_filename;
      else m.proposed_filename = *m.pubg_prefix + std::string(naming::without_game_number(m.pubg_filename));
  }
}

std::vector<StemPrep> stems_of(std::vector<MapRecord>& maps, const naming::KeywordTable& table) {
  std::vector<StemPrep> preps = prep_stems(maps, table);
  for (std::size_t i = 0; i < maps.size(); ++i) {
    MapRecord& m = maps[i];
    m.stem_filename = compose_stem(preps[i], m.filename_without_prefix(), view(m.game_mode), view(m.version),
                                   view(m.creator), view(m.variant_label));
  }
  return preps;
}

}  // namespace vantrel::db
