#include "naming/in_game_names.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "naming/scan.hpp"

namespace vantrel::naming {

namespace {

constexpr int kTopLevel = 3;

std::optional<std::string_view> view(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

// Which optional parts a request's name carries at a level: bit 0 the
// category, bit 1 the version, bit 2 the creator, each only when the request
// has that part. Two levels with the same parts give the same name.
unsigned parts_at(const NameRequest& r, int level, const NamingOptions& o) {
  unsigned bits = 0;
  if ((level >= 2 || o.category) && r.category) bits |= 1;
  if ((level >= 3 || o.version) && r.version) bits |= 2;
  if ((level >= 1 || o.creator) && r.creator) bits |= 4;
  return bits;
}

std::string build_with(const std::vector<NameRequest>& requests, std::size_t i, unsigned bits,
                       const StemNameBuilder& build) {
  const NameRequest& r = requests[i];
  return build(StemNameInput{r.current_file_name, view(r.display_name), (bits & 1) ? view(r.category) : std::nullopt,
                             (bits & 2) ? view(r.version) : std::nullopt, (bits & 4) ? view(r.creator) : std::nullopt,
                             view(r.variant_label), r.aliases, i});
}

// The groups of in_game_names by key: an open-addressed table of group
// numbers + 1 (0 an empty slot), at most half full, with the keys' bytes in
// blocks that never move, so that placing a name allocates nothing but a new
// key's bytes. Groups are never removed, only emptied. Measured with
// naming_bench (10,000 names): the names take 4.4–4.9 ms with this table and
// 7.0–7.5 ms with a std::unordered_map<std::string, std::size_t> in its place.
class KeyTable {
 public:
  explicit KeyTable(std::size_t expected) {
    while (slot_count_ < 2 * expected + 2) slot_count_ *= 2;
    slots_.assign(slot_count_, 0);
  }

  // The number of the group with `key` (hash `h`); else `next` after
  // `add(kept key)` has made it. `group(g)` gives group g, with `key` and
  // `hash`.
  template <class GroupOf, class Add>
  std::size_t find_or_add(std::string_view key, std::size_t h, std::size_t next, GroupOf group, Add add) {
    std::size_t at = h & (slot_count_ - 1);
    for (; slots_[at] != 0; at = (at + 1) & (slot_count_ - 1)) {
      const auto& g = group(slots_[at] - 1);
      if (g.hash == h && g.key == key) return static_cast<std::size_t>(slots_[at] - 1);
    }
    add(keep(key));
    slots_[at] = static_cast<std::uint32_t>(next + 1);
    ++count_;
    if (2 * count_ > slot_count_) grow(group);
    return next;
  }

 private:
  std::string_view keep(std::string_view k) {
    if (k.size() > block_left_) {
      const std::size_t size = std::max<std::size_t>(k.size(), 64 * 1024);
      blocks_.push_back(std::make_unique<char[]>(size));
      block_at_ = blocks_.back().get();
      block_left_ = size;
    }
    std::copy(k.begin(), k.end(), block_at_);
    const std::string_view kept(block_at_, k.size());
    block_at_ += k.size();
    block_left_ -= k.size();
    return kept;
  }
  template <class GroupOf>
  void grow(GroupOf group) {
    slot_count_ *= 2;
    slots_.assign(slot_count_, 0);
    for (std::size_t g = 0; g < count_; ++g) {
      std::size_t at = group(g).hash & (slot_count_ - 1);
      while (slots_[at] != 0) at = (at + 1) & (slot_count_ - 1);
      slots_[at] = static_cast<std::uint32_t>(g + 1);
    }
  }

  std::size_t slot_count_ = 16;
  std::size_t count_ = 0;
  std::vector<std::uint32_t> slots_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_left_ = 0;
  char* block_at_ = nullptr;
};

// A taken name is no collision for a map whose own file has it already. A
// request that may not keep a contested name (a download that is no map of
// the library yet) has no file of the library: its own name gives it no claim.
bool owns_taken_name(const NameRequest& r, std::string_view lower_current, std::string_view lower_name) {
  return r.may_keep_contested && lower_current == lower_name;
}

// Collisions over names that are already lower-cased.
std::vector<std::size_t> collisions_lower(const std::vector<NameRequest>& requests,
                                          const std::vector<std::string>& lower_names,
                                          const std::vector<std::string>& lower_current, const StoredNames& stored) {
  std::unordered_map<std::string_view, std::size_t> count;
  count.reserve(lower_names.size() * 2);
  for (const auto& n : lower_names) ++count[n];
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lower_names.size(); ++i) {
    const std::string& n = lower_names[i];
    if (count[n] >= 2 || (stored.contains(n) && !owns_taken_name(requests[i], lower_current[i], n))) out.push_back(i);
  }
  return out;
}

std::vector<std::string> lower_all(const std::vector<std::string>& names) {
  std::vector<std::string> out(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) scan::lower_into(names[i], out[i]);
  return out;
}

}  // namespace

std::vector<std::string> level_names(const std::vector<NameRequest>& requests, std::size_t i,
                                     const NamingOptions& options, const StemNameBuilder& build) {
  std::vector<std::string> out;
  unsigned seen[kTopLevel + 1];
  std::string lower;
  for (int level = 0; level <= kTopLevel; ++level) {
    const unsigned bits = parts_at(requests[i], level, options);
    if (std::find(seen, seen + level, bits) != seen + level) {
      seen[level] = bits;
      continue;
    }
    seen[level] = bits;
    scan::lower_into(build_with(requests, i, bits, build), lower);
    if (std::find(out.begin(), out.end(), lower) == out.end()) out.push_back(lower);
  }
  return out;
}

std::vector<std::size_t> find_collisions(const std::vector<NameRequest>& requests,
                                         const std::vector<std::string>& names, const StoredNames& stored) {
  std::vector<std::string> current(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) scan::lower_into(requests[i].current_file_name, current[i]);
  return collisions_lower(requests, lower_all(names), current, stored);
}

std::unordered_map<std::int64_t, std::string> in_game_names(const std::vector<NameRequest>& requests,
                                                            const NamingOptions& options, const StoredNames& stored,
                                                            const StemNameBuilder& build) {
  const std::size_t n = requests.size();
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<int> level(n, 0);
  // A request's lower-cased current name matters only where names collide or
  // archive names are stored, so it is made when first asked for.
  std::vector<std::string> lower_current_of(n);
  std::vector<bool> lowered(n, false);
  auto lower_current = [&](std::size_t i) -> const std::string& {
    if (!lowered[i]) {
      scan::lower_into(requests[i].current_file_name, lower_current_of[i]);
      lowered[i] = true;
    }
    return lower_current_of[i];
  };

  // The requests by lower-cased name. A group keeps its key and its number,
  // so a request names its group by number while its own name changes, and
  // only placing a name hashes it. A pass only rebuilds
  // the raised requests and only looks again at the groups they are in now:
  // every other request keeps its name and, as it was not raised, either
  // collided at the top level already or still does not collide. A group's
  // members are a list threaded through `next` (most groups hold one).
  struct Group {
    std::string_view key;  // kept by the key table
    std::size_t hash = 0;
    std::size_t head = kNone;
    std::size_t size = 0;
  };
  // Groups by number; a request names its group by number while its own
  // name changes.
  std::vector<Group> group_store;
  group_store.reserve(n);
  KeyTable keys(n);
  auto group_for = [&](std::string_view key) {
    const std::size_t h = std::hash<std::string_view>{}(key);
    return keys.find_or_add(key, h, group_store.size(), [&](std::size_t g) -> const Group& { return group_store[g]; },
                            [&](std::string_view kept) { group_store.push_back(Group{kept, h}); });
  };
  std::vector<std::string> names(n);
  std::vector<std::size_t> group_of(n);
  std::vector<std::size_t> next(n, kNone);
  std::string lower;
  auto place = [&](std::size_t i) {
    names[i] = build_with(requests, i, parts_at(requests[i], level[i], options), build);
    scan::lower_into(names[i], lower);
    const std::size_t gi = group_for(lower);
    Group& g = group_store[gi];
    next[i] = g.head;
    g.head = i;
    ++g.size;
    group_of[i] = gi;
    return gi;
  };
  auto leave = [&](std::size_t i) {
    Group& g = group_store[group_of[i]];
    std::size_t* link = &g.head;
    while (*link != i) link = &next[*link];
    *link = next[i];
    --g.size;
  };
  auto collides = [&](std::size_t i) {
    const Group& g = group_store[group_of[i]];
    return g.size >= 2 || (!stored.empty() && !owns_taken_name(requests[i], lower_current(i), g.key) &&
                           stored.contains(std::string(g.key)));
  };

  std::vector<std::size_t> check(n);
  for (std::size_t i = 0; i < n; ++i) {
    place(i);
    check[i] = i;
  }
  std::vector<std::size_t> raised, moved;
  std::vector<std::size_t> touched;
  for (;;) {
    raised.clear();
    for (std::size_t i : check)
      if (level[i] < kTopLevel && collides(i)) raised.push_back(i);
    if (raised.empty()) break;
    // A raised request whose level adds no part it has keeps its name and its
    // group. Every other one leaves its group before any joins one, so that
    // the groups seen afterwards hold the names of this pass only.
    touched.clear();
    moved.clear();
    for (std::size_t i : raised) {
      const unsigned before = parts_at(requests[i], level[i], options);
      ++level[i];
      if (parts_at(requests[i], level[i], options) == before) {
        touched.push_back(group_of[i]);
        continue;
      }
      leave(i);
      moved.push_back(i);
    }
    for (std::size_t i : moved) touched.push_back(place(i));
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    check.clear();
    for (const std::size_t gi : touched)
      for (std::size_t i = group_store[gi].head; i != kNone; i = next[i]) check.push_back(i);
  }

  // Names still shared: one keeper at most, the others numbered. Groups are
  // independent, so their order does not matter; members go by index.
  std::vector<std::size_t> members;
  std::vector<std::pair<std::int64_t, std::string>> numbered;
  for (const Group& g : group_store) {
    const std::string_view name = g.key;
    if (g.size == 0 || !collides(g.head)) continue;
    members.clear();
    for (std::size_t i = g.head; i != kNone; i = next[i]) members.push_back(i);
    std::sort(members.begin(), members.end());
    std::optional<std::size_t> keeper;
    if (!stored.contains(std::string(name))) {
      for (std::size_t i : members)
        if (requests[i].may_keep_contested && lower_current(i) == name) {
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
      numbered.emplace_back(requests[i].id, std::string(stem) + " #" + std::to_string(requests[i].id) + ".pugc");
    }
  }

  // Every name, then the numbered ones over them.
  std::unordered_map<std::int64_t, std::string> result;
  result.reserve(n);
  for (std::size_t i = 0; i < n; ++i) result[requests[i].id] = std::move(names[i]);
  for (auto& [id, name] : numbered) result[id] = std::move(name);
  return result;
}

}  // namespace vantrel::naming
