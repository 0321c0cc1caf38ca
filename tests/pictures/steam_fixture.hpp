#pragma once
// Steam trees made by the test under a temporary home folder (HOME and TZ are
// set for the test and restored after it): account screenshot folders,
// pictures with chosen times and sizes (sparse files keep the large ones
// cheap), links in place of folders and files; and the listing through the
// command the picker calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>

#include "pictures/picture_fixture.hpp"
#include "pictures/steam.hpp"

namespace vantrel::test {

namespace fs = std::filesystem;

// Sets an environment variable for the scope; the old value comes back.
class EnvScope {
 public:
  EnvScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
    ::tzset();
  }
  ~EnvScope() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
    ::tzset();
  }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline const char* kFlatpakSteam = ".var/app/com.valvesoftware.Steam/.local/share/Steam";

class SteamTest : public PictureTest {
 protected:
  fs::path home() const { return b.temp().path() / "home"; }
  fs::path steam() const { return home() / ".local/share/Steam"; }

  // The screenshot folder of an account below a Steam folder (created).
  static fs::path account(const fs::path& steam_folder, const std::string& id) {
    fs::path p = steam_folder / "userdata" / id / "760" / "remote" / "578080" / "screenshots";
    fs::create_directories(p);
    return p;
  }
  // A picture file; `mtime` (seconds since 1970) when given.
  static fs::path shot(const fs::path& folder, const std::string& name, const std::string& bytes,
                       std::optional<time_t> mtime = std::nullopt) {
    const fs::path p = folder / name;
    write_file(p, bytes);
    if (mtime) set_mtime(p, *mtime, 0);
    return p;
  }
  // A PNG of exactly `size` bytes, the rest a hole.
  static fs::path sparse_png(const fs::path& folder, const std::string& name, uint64_t size) {
    const fs::path p = folder / name;
    write_file(p, png());
    fs::resize_file(p, size);
    return p;
  }
  static void set_mtime(const fs::path& p, time_t sec, long nsec) {
    struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  static void link(const fs::path& target, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(target, at);
  }

  // The listing through the command, as JSON (the test fails on an error).
  nlohmann::json listing(int64_t map_id) { return ok_json(call("list_steam_screenshots", {{"mapId", map_id}})); }
  static std::vector<std::string> names(const nlohmann::json& listing) {
    std::vector<std::string> out;
    for (const auto& s : listing["shots"]) out.push_back(s["name"].get<std::string>());
    return out;
  }
  std::size_t table_size() {
    std::lock_guard hold(app().steam_shots.mutex);
    return app().steam_shots.by_id.size();
  }
  std::optional<SteamShot> table_entry(const std::string& id) {
    std::lock_guard hold(app().steam_shots.mutex);
    auto it = app().steam_shots.by_id.find(id);
    if (it == app().steam_shots.by_id.end()) return std::nullopt;
    return it->second;
  }
  // The refusal texts of a call made in German, then in English (which
  // stays the language afterwards).
  template <class F>
  Texts refused_in_both(F&& f) {
    Texts out;
    set_lang(Lang::De);
    out.de = refused(f());
    set_lang(Lang::En);
    out.en = refused(f());
    return out;
  }
  void choose(const fs::path& folder) { ok_json(call("set_steam_folder", {{"path", folder.string()}})); }

  EnvScope home_env{"HOME", (fs::create_directories(home()), home().string())};
  EnvScope tz_env{"TZ", "UTC"};
};

}  // namespace vantrel::test
