// The playlists that follow a received collection: one per list the
// manifest stands for (each sender playlist, and the whole collection when
// the sender shared the library), created, kept or deleted on each receive.
#include <unordered_map>
#include <unordered_set>

#include "collections/collection_store.hpp"
#include "core/language.hpp"
#include "db/categories.hpp"
#include "platform/text.hpp"

namespace vantrel::collection_store {
namespace {

constexpr std::size_t kMaxNameChars = 40;

struct WantedPlaylist {
  std::string key;  // the sender's name of the list, "" for the whole collection
  std::string base_name;
  std::optional<std::string> theme_category;
};

std::vector<WantedPlaylist> wanted_playlists(const Manifest& m) {
  std::vector<WantedPlaylist> out;
  for (const auto& p : m.playlists)
    out.push_back({p.name, p.favorites ? tr("Favoriten", "Favorites") : p.name, p.theme_category});
  if (m.scope == collection::CollectionScope::Library) out.push_back({"", m.title, std::nullopt});
  return out;
}

// The first `n` characters of `s`, trailing white space removed.
std::string_view cut(std::string_view s, std::size_t n) {
  return text::trim_end(s.substr(0, text::byte_offset_of_char(s, n)));
}

Result<std::optional<int64_t>> theme_of(db::Conn& c, const std::optional<std::string>& name) {
  if (!name) return std::optional<int64_t>{};
  VT_TRY_ASSIGN(auto found, db::find_category_by_name(c, *name));
  if (!found) return std::optional<int64_t>{};
  return std::optional<int64_t>{found->first};
}

}  // namespace

std::string playlist_name_suffix(const std::optional<std::string>& sender) {
  const std::string_view who = sender ? text::trim(*sender) : std::string_view();
  if (who.empty()) return tr(" · Sammlung", " · collection");
  return tr(" · von ", " · from ") + std::string(who);
}

Result<std::string> following_playlist_name(db::Conn& c, std::string_view base_name, const std::string& suffix) {
  std::string_view base = text::trim(base_name);
  if (base.empty()) base = "Playlist";
  const std::size_t suffix_chars = text::char_count(suffix);
  for (int64_t n = 1;; ++n) {
    const std::string tag = n == 1 ? std::string() : " (" + std::to_string(n) + ")";
    const std::size_t used = suffix_chars + text::char_count(tag);
    const std::size_t room = used >= kMaxNameChars ? 0 : kMaxNameChars - used;
    std::string candidate = std::string(cut(base, room)) + suffix + tag;
    // The column's NOCASE collation decides, as the unique index does.
    VT_TRY_ASSIGN(bool taken, c.exists("SELECT 1 FROM playlists WHERE name = ?1", candidate));
    if (!taken) return candidate;
  }
}

Status sync_collection_playlists(db::Conn& c, int64_t collection_id, const Manifest& manifest) {
  const std::string suffix = playlist_name_suffix(manifest.sender);
  const std::vector<WantedPlaylist> wanted = wanted_playlists(manifest);

  std::unordered_map<std::string, int64_t> following;
  {
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT COALESCE(collection_playlist, ''), id FROM playlists "
                                         "WHERE collection_id = ?1 ORDER BY id",
                                         collection_id));
    VT_TRY(st.each([&](db::Stmt& s) { following[s.col_text(0)] = s.col_int(1); }));
  }
  std::unordered_set<std::string_view> wanted_keys;
  for (const auto& w : wanted) wanted_keys.insert(w.key);
  for (const auto& [key, id] : following)
    if (!wanted_keys.contains(key)) VT_TRY(c.run("DELETE FROM playlists WHERE id = ?1", id));

  // Two sender lists of one name are one list to follow (their members are
  // found by the name): one playlist for them.
  std::unordered_set<std::string_view> done;
  for (const auto& w : wanted) {
    if (following.contains(w.key) || !done.insert(w.key).second) continue;
    VT_TRY_ASSIGN(std::string name, following_playlist_name(c, w.base_name, suffix));
    VT_TRY_ASSIGN(std::optional<int64_t> theme, theme_of(c, w.theme_category));
    VT_TRY(c.run("INSERT INTO playlists (name, position, collection_id, collection_playlist, theme_category_id) "
                 "VALUES (?1, (SELECT COALESCE(MAX(position), 0) + 1 FROM playlists), ?2, ?3, ?4)",
                 name, collection_id, w.key, theme));
  }
  return {};
}

}  // namespace vantrel::collection_store
