/*
 * Chooses the label of a map version and notes its source: a version parsed from the file name,
 * else a bracketed date stamp, else the file's local date, else today. label_for_map_file runs
 * that chain, then compares the outcome with the map's current row and turns to the date when
 * other content would repeat its label. The catalog is read here, not written; the dates depend on
 * the local time zone.
 */
#include "maps/versions.hpp"

#include <ctime>

#include "naming/file_name.hpp"
#include "platform/text.hpp"

namespace vantrel::versions {
namespace {

// An empty result means that the date could not be formed; date_label tests for it and falls back
// to today.
std::string format_local(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return {};
  char buf[32];
  if (std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm) == 0) return {};
  return buf;
}

bool is_skip_word(std::string_view lower) {
  return lower == "upd" || lower == "upt" || lower == "last" || lower == "stand" || lower == "update" ||
         lower == "updated";
}

// The inner text from its first token that is no leading update word, trimmed.
std::string stamp_text(std::string_view inner) {
  std::size_t pos = 0;
  while (pos < inner.size()) {
    std::size_t start = pos;
    char32_t c = text::decode(inner, pos);
    bool digit = c >= '0' && c <= '9';
    bool letter = !digit && text::is_alphabetic(c);
    if (!digit && !letter) continue;
    std::size_t end = pos;
    while (end < inner.size()) {
      std::size_t next = end;
      char32_t d = text::decode(inner, next);
      bool d_digit = d >= '0' && d <= '9';
      bool d_letter = !d_digit && text::is_alphabetic(d);
      if (digit ? !d_digit : !d_letter) break;
      end = next;
    }
    std::string_view token = inner.substr(start, end - start);
    pos = end;
    // A token is a run of digits alone or of letters alone, so "upd12.03" splits after "upd". "upd
    // 12.03.24" loses its first token and yields "12.03.24"; if every token is a skip word, the
    // whole text is kept.
    if (letter && is_skip_word(text::to_lower(token))) continue;
    return std::string(text::trim(inner.substr(start)));
  }
  return std::string(text::trim(inner));
}

}  // namespace

std::string today_label() { return format_local(std::time(nullptr)); }

Label date_label(std::optional<int64_t> file_mtime, const std::string& today) {
  if (file_mtime) {
    int64_t secs = *file_mtime / 1000;
    // Division rounds toward zero, but times before 1970 need the floor: -1500 ms gives -1, then
    // -2, while -2000 ms stays at -2.
    if (*file_mtime < 0 && *file_mtime % 1000 != 0) --secs;
    std::string s = format_local(static_cast<std::time_t>(secs));
    if (!s.empty()) return {s, db::LabelSource::FileDate};
  }
  return {today, db::LabelSource::Added};
}

Label label_from_file_name(std::string_view file_name, std::optional<int64_t> file_mtime, const std::string& today) {
  naming::FileNameParts parts = naming::parse_file_name_builtin(file_name);
  if (parts.version) return {*parts.version, db::LabelSource::Filename};

  // Parenthesised groups as the date-group rule finds them; the last stamp wins.
  std::string_view stem = naming::strip_pugc_extension(file_name);
  std::vector<std::string_view> groups;
  std::optional<std::size_t> open;
  for (std::size_t i = 0; i < stem.size(); ++i) {
    if (stem[i] == '(') {
      // A second "(" restarts the group, so "(a (b) c)" yields "b" alone.
      open = i;
    } else if (stem[i] == ')' && open) {
      groups.push_back(stem.substr(*open + 1, i - *open - 1));
      open.reset();
    }
  }
  for (auto it = groups.rbegin(); it != groups.rend(); ++it)
    if (naming::is_date_stamp(*it)) return {stamp_text(*it), db::LabelSource::Filename};
  return date_label(file_mtime, today);
}

Result<Label> label_for_map_file(db::Conn& c, int64_t map_id, std::string_view file_name, std::string_view file_hash,
                                 std::optional<int64_t> file_mtime) {
  std::string today = today_label();
  Label label = label_from_file_name(file_name, file_mtime, today);
  VT_TRY_ASSIGN(db::Stmt st,
                c.prepare("SELECT file_hash, version_label FROM map_versions WHERE map_id = ?1 AND is_current = 1",
                          map_id));
  VT_TRY_ASSIGN(bool row, st.step());
  // Without a current row, or with the same content, the label stands.
  if (row && st.col_text(0) != file_hash && st.col_text(1) == label.first) return date_label(file_mtime, today);
  return label;
}

bool label_as_map_version(std::string_view label, db::LabelSource source) {
  switch (source) {
    case db::LabelSource::Manual: return true;
    // A date stamp taken from the name labels the version but does not become the map's version
    // number.
    case db::LabelSource::Filename: return !naming::is_date_stamp(label);
    default: return false;
  }
}

}  // namespace vantrel::versions
