#include "naming/in_game_names.hpp"

#include <algorithm>
#include <limits>

#include "platform/text.hpp"

namespace vantrel::names {

namespace {

constexpr int kTopLevel = 3;

std::optional<std::string_view> view(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

std::string build_at(const NameRequest& r, int level, const NamingOptions& o, const StemNameBuilder& build) {
  const bool category = level >= 2 || o.category;
  const bool version = level >= 3 || o.version;
  const bool creator = level >= 1 || o.creator;
  return build(StemNameInput{r.current_file_name, view(r.display_name),
                             category ? view(r.category) : std::nullopt, version ? view(r.version) : std::nullopt,
                             creator ? view(r.creator) : std::nullopt, view(r.variant_label), r.aliases});
}

// Collisions over names that are already lower-cased.
std::vector<std::size_t> collisions_lower(const std::vector<std::string>& lower_names,
                                          const std::vector<std::string>& lower_current, const StoredNames& stored) {
  std::unordered_map<std::string_view, std::size_t> count;
  count.reserve(lower_names.size() * 2);
  for (const auto& n : lower_names) ++count[n];
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lower_names.size(); ++i) {
    const std::string& n = lower_names[i];
    if (count[n] >= 2 || (stored.contains(n) && lower_current[i] != n)) out.push_back(i);
  }
  return out;
}

std::vector<std::string> lower_all(const std::vector<std::string>& names) {
  std::vector<std::string> out(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) text::to_lower_into(names[i], out[i]);
  return out;
}

}  // namespace

std::vector<std::size_t> find_collisions(const std::vector<NameRequest>& requests,
                                         const std::vector<std::string>& names, const StoredNames& stored) {
  std::vector<std::string> current(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) text::to_lower_into(requests[i].current_file_name, current[i]);
  return collisions_lower(lower_all(names), current, stored);
}

std::unordered_map<std::int64_t, std::string> in_game_names(const std::vector<NameRequest>& requests,
                                                            const NamingOptions& options, const StoredNames& stored,
                                                            const StemNameBuilder& build) {
  const std::size_t n = requests.size();
  std::vector<int> level(n, 0);
  std::vector<std::string> lower_current(n);
  for (std::size_t i = 0; i < n; ++i) text::to_lower_into(requests[i].current_file_name, lower_current[i]);

  std::vector<std::string> names(n), lower(n);
  std::vector<bool> built(n, false);
  for (;;) {
    // Only requests whose level changed need a new name.
    for (std::size_t i = 0; i < n; ++i) {
      if (built[i]) continue;
      names[i] = build_at(requests[i], level[i], options, build);
      text::to_lower_into(names[i], lower[i]);
      built[i] = true;
    }
    bool raised = false;
    for (std::size_t i : collisions_lower(lower, lower_current, stored))
      if (level[i] < kTopLevel) {
        ++level[i];
        built[i] = false;
        raised = true;
      }
    if (!raised) break;
  }

  std::unordered_map<std::int64_t, std::string> result;
  result.reserve(n);
  for (std::size_t i = 0; i < n; ++i) result[requests[i].id] = names[i];

  // Names still shared: one keeper at most, the others numbered.
  std::unordered_map<std::string_view, std::vector<std::size_t>> groups;
  std::vector<std::string_view> order;
  for (std::size_t i : collisions_lower(lower, lower_current, stored)) {
    auto [it, fresh] = groups.try_emplace(lower[i]);
    if (fresh) order.push_back(it->first);
    it->second.push_back(i);
  }
  for (std::string_view name : order) {
    const auto& members = groups[name];
    std::optional<std::size_t> keeper;
    if (!stored.contains(std::string(name))) {
      for (std::size_t i : members)
        if (requests[i].may_keep_contested && lower_current[i] == name) {
          keeper = i;
          break;
        }
      if (!keeper)
        for (std::size_t i : members)
          if (requests[i].may_keep_contested && (!keeper || requests[i].id < requests[*keeper].id)) keeper = i;
    }
    for (std::size_t i : members) {
      if (keeper == i) continue;
      std::string_view stem = names[i];
      if (stem.ends_with(".pugc")) stem.remove_suffix(5);
      result[requests[i].id] = std::string(stem) + " #" + std::to_string(requests[i].id) + ".pugc";
    }
  }
  return result;
}

}  // namespace vantrel::names
