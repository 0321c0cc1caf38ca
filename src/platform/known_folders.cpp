/*
 * Finds a user's folders by asking GLib, the password database and the file system, and reports
 * absence as an empty optional or list. The longest path is steam_libraries: it takes the root
 * from steam_root, reads that root's library list whole and merges in what parse_library_folders
 * returns. The parser pulls tokens from VdfLexer, which keeps the reading position, and pairs them
 * into keys and values by brace depth.
 */
#include "platform/known_folders.hpp"

#include <glib.h>
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files.hpp"

namespace vantrel::platform {

std::optional<fs::path> xdg_download_dir() {
  // GLib owns this string, so it is copied into the path and not freed.
  const gchar* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (!dir || !*dir) return std::nullopt;
  return fs::path(dir);
}

std::optional<fs::path> passwd_home() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit, hence the 16384 bytes. The strings of pw point into
  // buf, which must outlive the copy of pw_dir.
  std::string buf(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  struct passwd pw {};
  struct passwd* found = nullptr;
  // A user without an entry is no error code: the call returns 0 and leaves found null.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !pw.pw_dir || !*pw.pw_dir)
    return std::nullopt;
  return fs::path(pw.pw_dir);
}

std::vector<fs::path> steam_root_candidates(const fs::path& home) {
  std::vector<fs::path> out;
  for (const char* rel : {".steam/root", ".steam/steam", ".local/share/Steam",
                          ".var/app/com.valvesoftware.Steam/.local/share/Steam"})
    out.push_back(home / rel);
  return out;
}

std::optional<fs::path> steam_root(const fs::path& home) {
  for (auto& p : steam_root_candidates(home)) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) return p;  // links followed
  }
  return std::nullopt;
}

namespace {

// Tokens of the KeyValues text format: quoted or bare strings and braces.
class VdfLexer {
 public:
  explicit VdfLexer(std::string_view s) : s_(s) {}
  enum class Kind { String, Open, Close, End };
  // Each call that does not return End consumes input, so reading until End terminates. Only
  // String writes to out.
  Kind next(std::string& out) {
    skip_blank();
    if (i_ >= s_.size()) return Kind::End;
    char c = s_[i_];
    if (c == '{' || c == '}') {
      ++i_;
      return c == '{' ? Kind::Open : Kind::Close;
    }
    out.clear();
    if (c == '"') {
      for (++i_; i_ < s_.size() && s_[i_] != '"'; ++i_) {
        if (s_[i_] == '\\' && i_ + 1 < s_.size()) {
          char e = s_[++i_];
          out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          out += s_[i_];
        }
      }
      // For an unclosed string this leaves i_ one past the size, which the >= and < tests
      // tolerate.
      ++i_;  // closing quote (or past the end)
      return Kind::String;
    }
    while (i_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[i_])) && s_[i_] != '{' && s_[i_] != '}' &&
           s_[i_] != '"')
      out += s_[i_++];
    return Kind::String;
  }

 private:
  void skip_blank() {
    while (i_ < s_.size()) {
      if (std::isspace(static_cast<unsigned char>(s_[i_]))) {
        ++i_;
      } else if (s_.substr(i_, 2) == "//") {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      } else {
        break;
      }
    }
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::vector<fs::path> parse_library_folders(std::string_view vdf) {
  std::vector<fs::path> out;
  VdfLexer lex(vdf);
  std::optional<std::string> key;
  std::string tok;
  int depth = 0;
  for (;;) {
    auto kind = lex.next(tok);
    if (kind == VdfLexer::Kind::End) break;
    if (kind == VdfLexer::Kind::Open) {
      ++depth;
      key.reset();
    } else if (kind == VdfLexer::Kind::Close) {
      // A surplus closing brace ends the parse, keeping the paths found so far.
      if (--depth < 0) break;
      key.reset();
    } else if (!key) {
      key = tok;
    } else {
      // libraryfolders { "0" { "path" "…" } }, or the older { "1" "…" }.
      bool entry = (depth == 2 && iequals(*key, "path")) || (depth == 1 && is_digits(*key));
      if (entry && !tok.empty()) out.emplace_back(tok);
      key.reset();
    }
  }
  return out;
}

std::vector<fs::path> steam_libraries(const fs::path& home) {
  std::vector<fs::path> libs;
  auto root = steam_root(home);
  if (!root) return libs;
  libs.push_back(*root);
  std::ifstream in(*root / "steamapps" / "libraryfolders.vdf", std::ios::binary);
  if (!in) return libs;
  std::stringstream ss;
  ss << in.rdbuf();
  for (auto& lib : parse_library_folders(ss.str())) {
    bool known = false;
    // The list may name the root again, or one folder by two paths; both tests keep such repeats
    // out.
    for (const auto& have : libs) known = known || have == lib || same_file(have, lib);
    if (!known) libs.push_back(lib);
  }
  return libs;
}

}  // namespace vantrel::platform
