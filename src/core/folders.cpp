/*
 * Works out where the program's folders lie, from environment variables and the other system
 * lookups, without creating any of them. Each resolver walks a fixed order of sources and takes
 * the first that answers; the overloads without arguments run the same rules on system_lookups().
 * The paths of the lock files and the restore folder are then derived from the data folder's path
 * alone, so callers that pass the same path get the same names.
 */
#include "core/folders.hpp"

#include "platform/known_folders.hpp"
#include "platform/text.hpp"

namespace vantrel::folders {

namespace {

// Hands the value on unchecked: an empty variable still counts as set here, so callers that mind
// must test for it. A Lookups without env acts like an empty environment.
std::optional<std::string> var(const Lookups& sys, const char* name) { return sys.env ? sys.env(name) : std::nullopt; }

// Variables read as text: a value that is not valid UTF-8 counts as unset,
// and so does an empty one (it would make a path relative to the working
// folder).
std::optional<std::string> text_var(const Lookups& sys, const char* name) {
  auto v = var(sys, name);
  if (!v || v->empty() || !text::is_valid_utf8(*v)) return std::nullopt;
  return v;
}

// An empty HOME is treated like a missing one and leads on to the password database.
std::optional<fs::path> home(const Lookups& sys) {
  if (auto h = var(sys, "HOME"); h && !h->empty()) return fs::path(*h);
  if (sys.passwd_home) return sys.passwd_home();
  return std::nullopt;
}

// An XDG base folder: the variable when it holds an absolute path, else the
// default under the home folder.
std::optional<fs::path> xdg_base(const Lookups& sys, const char* name, const char* fallback) {
  if (auto v = var(sys, name); v && !v->empty() && fs::path(*v).is_absolute()) return fs::path(*v);
  if (auto h = home(sys)) return *h / fallback;
  return std::nullopt;
}

// Must stay relative: joining a library path with an absolute one would drop the library.
const fs::path kProtonLocal = "steamapps/compatdata/578080/pfx/drive_c/users/steamuser/AppData/Local";

std::optional<fs::path> proton_local_app_data(const Lookups& sys) {
  if (!sys.steam_libraries) return std::nullopt;
  auto h = home(sys);
  if (!h) return std::nullopt;
  for (const auto& lib : sys.steam_libraries(*h)) {
    fs::path local = lib / kProtonLocal;
    std::error_code ec;
    // The error code overload returns false for a library that cannot be read, so the search moves
    // on to the next one instead of throwing. The result stops at Local because game_ugc() appends
    // TslGame itself.
    if (fs::is_directory(local / "TslGame", ec)) return local;
  }
  return std::nullopt;
}

fs::path game_ugc(const fs::path& local_app_data) { return local_app_data / "TslGame" / "Saved" / "UGC"; }

// The path without trailing "/" and "/." pieces.
std::string_view strip_trailing(std::string_view s) {
  // Repeats because the pieces can alternate: "/a/b/./" becomes "/a/b/.", then "/a/b". The size
  // checks keep a lone "/" whole.
  for (;;) {
    if (s.size() > 1 && s.back() == '/') {
      s.remove_suffix(1);
    } else if (s.size() > 1 && s.ends_with("/.")) {
      s.remove_suffix(2);
    } else {
      return s;
    }
  }
}

// The last component, unless the path ends in a root, "." or "..".
std::optional<std::string_view> last_name(const fs::path& p) {
  // The returned view points into p, so p has to outlive it.
  std::string_view s = strip_trailing(p.native());
  auto slash = s.rfind('/');
  std::string_view name = slash == std::string_view::npos ? s : s.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

}  // namespace

Lookups system_lookups() {
  // The order must match the fields of Lookups: environment, downloads, Steam libraries, password
  // database.
  return Lookups{platform::process_env_lookup(), platform::xdg_download_dir, platform::steam_libraries,
                 platform::passwd_home};
}

std::optional<fs::path> roaming_app_data(const Lookups& sys) { return xdg_base(sys, "XDG_DATA_HOME", ".local/share"); }
std::optional<fs::path> local_app_data(const Lookups& sys) { return xdg_base(sys, "XDG_STATE_HOME", ".local/state"); }

Result<fs::path> resolve_data_dir(const Lookups& sys) {
  auto base = roaming_app_data(sys);
  if (!base) return Error::config("the data folder cannot be resolved: neither XDG_DATA_HOME nor a home folder is set");
  return *base / kAppId;
}
Result<fs::path> resolve_data_dir() { return resolve_data_dir(system_lookups()); }

std::optional<fs::path> resolve_local_data_dir(const Lookups& sys) {
  auto base = local_app_data(sys);
  if (!base) return std::nullopt;
  return *base / kAppId;
}
std::optional<fs::path> resolve_local_data_dir() { return resolve_local_data_dir(system_lookups()); }

fs::path resolve_ugc_folder(const Lookups& sys) {
  if (auto v = text_var(sys, kUgcFolderVar)) return fs::path(*v);
  if (auto v = text_var(sys, "LOCALAPPDATA")) return game_ugc(*v);
  if (auto local = proton_local_app_data(sys)) return game_ugc(*local);
  // HOME is read directly here, without the password database as a fallback. An empty value gives
  // the same relative folder as the last line.
  if (auto h = var(sys, "HOME")) return fs::path(*h) / kDevUgcFolder;
  return fs::path(kDevUgcFolder);
}
fs::path resolve_ugc_folder() { return resolve_ugc_folder(system_lookups()); }

fs::path resolve_downloads_dir(const Lookups& sys) {
  if (sys.downloads_dir) {
    if (auto d = sys.downloads_dir()) return *d;
  }
  if (auto v = var(sys, "USERPROFILE")) return fs::path(*v) / "Downloads";
  if (auto v = var(sys, "HOME")) return fs::path(*v) / "Downloads";
  return fs::path("Downloads");
}
fs::path resolve_downloads_dir() { return resolve_downloads_dir(system_lookups()); }

std::string data_dir_name(const fs::path& data_dir) {
  auto name = last_name(data_dir);
  if (!name) return std::string(kAppId);
  return text::to_valid_utf8(*name);
}

fs::path sibling_with_suffix(const fs::path& data_dir, std::string_view suffix) {
  std::string name = data_dir_name(data_dir);
  name += suffix;
  // Without a usable last component there is no sibling to name, so the file goes inside: "/" with
  // ".lock" gives "/de.kestrawn.vantrel.lock".
  if (!last_name(data_dir)) return data_dir / name;
  // The trailing slash has to go first, since parent_path() of "/x/app/" is "/x/app" and the
  // result would land inside the data folder. Stripped, the suffix ".lock" gives "/x/app.lock".
  return fs::path(std::string(strip_trailing(data_dir.native()))).parent_path() / name;
}

fs::path restoring_dir(const fs::path& data_dir) { return sibling_with_suffix(data_dir, ".restoring"); }
fs::path restore_lock_path(const fs::path& data_dir) { return sibling_with_suffix(data_dir, ".restoring.lock"); }
fs::path data_lock_path(const fs::path& data_dir) { return sibling_with_suffix(data_dir, ".lock"); }

fs::path catalog_path(const fs::path& data_dir) { return data_dir / kCatalogFile; }

}  // namespace vantrel::folders
