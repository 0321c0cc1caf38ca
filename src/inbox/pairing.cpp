/*
 * Pairs a map file with one entry of the info list. pair_info first collects the entries that list
 * the file id found in the download address, and turns to the reduced file names only when no
 * entry lists that id. choose_info then settles on one candidate, and the main file's label may
 * add a version. Indexes refer to the caller's entry list, so they hold only while that list is
 * unchanged.
 */
#include "inbox/pairing.hpp"

#include "inbox/sites.hpp"
#include "inbox/source.hpp"
#include "naming/file_name.hpp"
#include "platform/text.hpp"

namespace vantrel::pugc_info {
namespace {

// 1 to `max` ASCII digits.
std::optional<uint64_t> digits(std::string_view s, std::size_t max) {
  // The length limit also keeps the sum from overflowing: callers pass at most 9 digits, far below
  // the range of uint64_t.
  if (s.empty() || s.size() > max) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

// Cuts the next path segment off `rest`: "4567/89/map" gives "4567" and leaves "89/map". After
// "?", "#" or the end, `rest` becomes empty, so a further call yields an empty segment, which
// digits() refuses.
std::string_view next_segment(std::string_view& rest) {
  auto end = rest.find_first_of("/?#");
  std::string_view seg = rest.substr(0, end);
  rest = end == std::string_view::npos || rest[end] != '/' ? std::string_view() : rest.substr(end + 1);
  return seg;
}

// "v1.2.10" or "1.2" → the numbers; 1 to 4 parts of 1 to 6 digits.
std::optional<std::string> version_from_label(std::string_view label) {
  std::string_view t = text::trim(label);
  if (!t.empty() && (t[0] == 'v' || t[0] == 'V')) {
    t.remove_prefix(1);
    if (!t.empty() && t[0] == '.') t.remove_prefix(1);
  }
  std::size_t parts = 0;
  std::string_view rest = t;
  for (;;) {
    auto dot = rest.find('.');
    // An empty part fails too, so "1..2", "1." and a bare "v" give no version.
    if (!digits(rest.substr(0, dot), 6) || ++parts > 4) return std::nullopt;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  // The text is returned as written, without the "v" but with leading zeros: "v1.02" gives "1.02".
  return std::string(t);
}

}  // namespace

const char* matched_by_name(MatchedBy m) { return m == MatchedBy::FileId ? "fileId" : "filename"; }

std::string file_name_key(std::string_view name) {
  // The extension goes first because the copy counter is expected at the end of what remains.
  std::string_view t = text::trim(naming::strip_pugc_extension(text::trim(name)));
  t = text::trim(naming::strip_copy_counter(t));
  return text::to_lower(t);
}

std::optional<uint64_t> cdn_file_id(std::string_view url) {
  auto host = source::url_host(url);
  if (!host) return std::nullopt;
  const std::string_view cdn = sites::kFileDeliveryDomain;
  // Subdomains count as well, but the character before the suffix must be a dot, so a longer
  // domain that merely ends in the same letters does not match.
  bool on_cdn = *host == cdn || (host->size() > cdn.size() && host->ends_with(cdn) &&
                                 (*host)[host->size() - cdn.size() - 1] == '.');
  if (!on_cdn) return std::nullopt;
  auto at = url.find("/files/");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = url.substr(at + 7);
  auto thousands = digits(next_segment(rest), 9);
  auto last = digits(next_segment(rest), 3);
  if (!thousands || !last) return std::nullopt;
  // The last segment counts as a number below 1000: "/files/4567/89/" gives 4567 * 1000 + 89 =
  // 4567089.
  return *thousands * 1000 + *last;
}

std::optional<std::size_t> choose_info(const std::vector<std::size_t>& candidates,
                                       const std::vector<inbox::InfoFileEntry>& entries) {
  if (candidates.empty()) return std::nullopt;
  const std::string& url = entries[candidates.front()].info.url;
  std::size_t best = candidates.front();
  for (std::size_t i : candidates) {
    // One differing page address makes the whole choice ambiguous, so no entry is picked, not even
    // the newest.
    if (entries[i].info.url != url) return std::nullopt;
    const auto &e = entries[i], &b = entries[best];
    // Equal times are settled by the greater file name, which keeps the result independent of the
    // list order.
    if (e.modified_ms > b.modified_ms || (e.modified_ms == b.modified_ms && e.filename >= b.filename)) best = i;
  }
  return best;
}

std::optional<std::size_t> find_by_file_name(const std::vector<inbox::InfoFileEntry>& entries, std::string_view key,
                                             std::size_t start) {
  for (std::size_t i = start; i < entries.size(); ++i)
    for (const auto& n : entries[i].info.file_names)
      if (file_name_key(n) == key) return i;
  return std::nullopt;
}

std::optional<InfoPair> pair_info(std::string_view pugc_name, const std::optional<std::string>& download_url,
                                  const std::vector<inbox::InfoFileEntry>& entries) {
  const std::optional<uint64_t> file_id = download_url ? cdn_file_id(*download_url) : std::nullopt;
  const std::string key = file_name_key(pugc_name);
  std::optional<InfoPair> pair;
  std::vector<std::size_t> candidates;
  if (file_id) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      for (uint64_t id : entries[i].info.file_ids)
        if (id == *file_id) {
          candidates.push_back(i);
          // One push per entry is enough, even if it lists the id twice.
          break;
        }
    if (!candidates.empty()) {
      auto chosen = choose_info(candidates, entries);
      if (!chosen) return std::nullopt;  // the file names are not tried then
      pair = InfoPair{*chosen, MatchedBy::FileId, std::nullopt};
    }
  }
  if (!pair) {
    // An empty key would match any listed name that also reduces to nothing.
    if (key.empty()) return std::nullopt;
    // Each search resumes one past the last hit, so an entry is added once however many of its
    // names match.
    for (auto i = find_by_file_name(entries, key, 0); i; i = find_by_file_name(entries, key, *i + 1))
      candidates.push_back(*i);
    auto chosen = choose_info(candidates, entries);
    if (!chosen) return std::nullopt;
    pair = InfoPair{*chosen, MatchedBy::FileName, std::nullopt};
  }
  if (const auto& m = entries[pair->index].info.main_file) {
    // The label describes the page's main file, which may not be this download; the version is
    // taken only when the id or the name shows that they are the same.
    bool same_file = (file_id && *file_id == m->id) || (m->name && !key.empty() && file_name_key(*m->name) == key);
    if (same_file) pair->version = version_from_label(m->label);
  }
  return pair;
}

}  // namespace vantrel::pugc_info
