/*
 * Compares list entries and builds the keys they are compared by. The compare functions return a
 * negative, zero or positive number, and the less functions turn these into the ascending or
 * descending order of one list. Screenshot times from a name stamp and from a file both end up as
 * a ShotTime, so they can be sorted together. Version texts become number lists first, which
 * version_merge_less then weighs against time, label and id.
 */
#include "core/ordering.hpp"

#include <ctime>
#include <utility>

namespace vantrel::ordering {

namespace {

template <class T>
int cmp(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// One component of a path, in the order of kinds.
struct Component {
  // The order of the enumerators is the sort order: compare_paths compares kinds with "<".
  enum Kind { Root, CurDir, ParentDir, Name } kind;
  std::string_view name;
};

// Splits a path step by step without copying, so the text must outlive the object. "a//./b/"
// yields a, b; "./a" yields CurDir, a; "/./a" yields Root, a.
class Components {
 public:
  explicit Components(std::string_view s) : s_(s) {
    if (!s_.empty() && s_[0] == '/') {
      // i_ stays at 0; next() skips the slash itself after handing out the root.
      pending_ = Component{Component::Root, {}};
    } else if (s_ == "." || s_.starts_with("./")) {
      pending_ = Component{Component::CurDir, {}};
      i_ = 1;
    }
  }
  // The next component, or nothing at the end.
  std::optional<Component> next() {
    if (pending_) return std::exchange(pending_, std::nullopt);
    for (;;) {
      while (i_ < s_.size() && s_[i_] == '/') ++i_;
      if (i_ >= s_.size()) return std::nullopt;
      std::size_t end = s_.find('/', i_);
      if (end == std::string_view::npos) end = s_.size();
      std::string_view part = s_.substr(i_, end - i_);
      i_ = end;
      if (part == ".") continue;
      if (part == "..") return Component{Component::ParentDir, {}};
      return Component{Component::Name, part};
    }
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  std::optional<Component> pending_;
};

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the year before, which puts the leap day last in the
  // year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 4 * 146097 + 135080 -
  // 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(int64_t y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, as it indexes the table.
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Rounds down where "/" rounds toward zero: floor_div(-1, 10000000) is -1, not 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int compare_bytes(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // char may be signed; without the casts, bytes from 0x80 up could sort before ASCII.
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return cmp(a.size(), b.size());
}

int compare_paths(std::string_view a, std::string_view b) {
  Components ca(a), cb(b);
  for (;;) {
    auto x = ca.next(), y = cb.next();
    // Whichever path still has a component is the longer one and comes later; if both end together
    // they are equal.
    if (!x || !y) return x ? 1 : (y ? -1 : 0);
    if (x->kind != y->kind) return x->kind < y->kind ? -1 : 1;
    // Names are empty for the other kinds, so these compare equal and the loop goes on.
    if (int c = compare_bytes(x->name, y->name)) return c;
  }
}

bool name_then_path_less(const NameAndPath& a, const NameAndPath& b) {
  if (int c = compare_bytes(a.name, b.name)) return c < 0;
  return compare_bytes(a.path, b.path) < 0;
}

int64_t modified_ms(std::chrono::system_clock::time_point t) {
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  return ms > 0 ? ms : 0;
}

int64_t modified_ms(std::filesystem::file_time_type t) {
  return modified_ms(std::chrono::file_clock::to_sys(t));
}

bool position_then_id_less(const PositionAndId& a, const PositionAndId& b) {
  if (a.position != b.position) return a.position < b.position;
  return a.id < b.id;
}

int compare_shot_times(const ShotTime& a, const ShotTime& b) {
  if (int c = cmp(a.day, b.day)) return c;
  if (int c = cmp(a.second, b.second)) return c;
  return cmp(a.fraction, b.fraction);
}

// "20240229120000_1.jpg" gives day 19782 and second 43200, while a stamp of 20230229 is refused
// because that February has 28 days.
std::optional<ShotTime> shot_time_from_name(std::string_view name) {
  // The size test comes first because name[14] is read right after it.
  if (name.size() < 15 || (name[14] != '_' && name[14] != '.')) return std::nullopt;
  for (std::size_t i = 0; i < 14; ++i)
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
  auto num = [&](std::size_t pos, std::size_t len) {
    unsigned v = 0;
    for (std::size_t i = pos; i < pos + len; ++i) v = v * 10 + static_cast<unsigned>(name[i] - '0');
    return v;
  };
  unsigned y = num(0, 4), mo = num(4, 2), d = num(6, 2), h = num(8, 2), mi = num(10, 2), s = num(12, 2);
  // The month is tested before days_in_month uses it as an index, so the order of these conditions
  // matters.
  if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return ShotTime{days_from_civil(y, mo, d), static_cast<int32_t>(h * 3600 + mi * 60 + s), 0};
}

ShotTime shot_time_from_local(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const int64_t ticks = duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(t.time_since_epoch()).count();
  // Rounding down keeps the fraction from going negative before 1970: tick -1 becomes second -1
  // with fraction 9999999.
  const int64_t secs = floor_div(ticks, 10000000);
  const time_t tt = static_cast<time_t>(secs);
  struct tm local {};
  localtime_r(&tt, &local);
  ShotTime out;
  out.day = days_from_civil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                            static_cast<unsigned>(local.tm_mday));
  // tm_sec may be 60 in a leap second; the cap keeps the second of the day at 86399 or less.
  out.second = local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
  out.fraction = static_cast<int32_t>(ticks - secs * 10000000);
  return out;
}

ShotTime shot_time_from_file_time(std::filesystem::file_time_type t) {
  return shot_time_from_local(std::chrono::file_clock::to_sys(t));
}

bool shot_less(const ShotKey& a, const ShotKey& b) {
  if (int c = compare_shot_times(a.time, b.time)) return c > 0;
  return compare_bytes(a.name, b.name) > 0;
}

std::string backup_entry_name(std::string_view sub_folder, std::string_view file_name) {
  std::string out = "maps/";
  if (!sub_folder.empty()) {
    out += sub_folder;
    out += '/';
  }
  out += file_name;
  return out;
}

// Two other names are equal in both directions, so the stable sort leaves them in their listed
// order.
bool catalog_last_less(std::string_view a, std::string_view b) { return a != "catalog.db" && b == "catalog.db"; }

void sort_unique_paths(std::vector<std::string>& paths) {
  stable_sort(paths, [](const std::string& a, const std::string& b) { return path_less(a, b); });
  std::vector<std::string> out;
  out.reserve(paths.size());
  // Sorting has made equal paths neighbours, so a look at the last kept one is enough. "a//b" and
  // "a/b" are equal here, and the spelling listed first stays.
  for (auto& p : paths)
    if (out.empty() || compare_paths(out.back(), p) != 0) out.push_back(std::move(p));
  paths.swap(out);
}

bool game_mode_less(const GameModeCounts& a, const GameModeCounts& b) {
  if (a.sharing != b.sharing) return a.sharing > b.sharing;
  if (a.maps != b.maps) return a.maps > b.maps;
  return compare_bytes(a.mode, b.mode) < 0;
}

// One bad part rejects the whole text: "1.2" gives {1, 2}, but "1.", "1..2" and "1.2b" give
// nothing.
std::optional<VersionNumbers> parse_version_numbers(std::string_view text, PlusSign plus) {
  if (text.empty()) return std::nullopt;
  VersionNumbers out;
  std::size_t i = 0;
  for (;;) {
    std::size_t end = text.find('.', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(i, end - i);
    if (plus == PlusSign::Read && !part.empty() && part[0] == '+') part.remove_prefix(1);
    if (part.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      uint64_t digit = static_cast<uint64_t>(c - '0');
      // Tested before multiplying, so v never wraps: 18446744073709551615 still passes, and with a
      // last digit of 6 it is refused.
      if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
      v = v * 10 + digit;
    }
    out.push_back(v);
    if (end == text.size()) return out;
    i = end + 1;
  }
}

// A missing part does not count as zero: {1, 2} is less than {1, 2, 0}.
int compare_version_numbers(const VersionNumbers& a, const VersionNumbers& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (int c = cmp(a[i], b[i])) return c;
  return cmp(a.size(), b.size());
}

VersionMergeKey version_merge_key(std::optional<std::string_view> version, std::optional<std::string_view> label,
                                  std::optional<int64_t> file_time, int64_t id, PlusSign plus) {
  VersionMergeKey key;
  if (version) key.numbers = parse_version_numbers(*version, plus);
  // The label steps in when the version is absent or does not read as numbers; it is also kept
  // below as a key of its own.
  if (!key.numbers && label) key.numbers = parse_version_numbers(*label, plus);
  key.file_time = file_time;
  if (label) key.label = std::string(*label);
  key.id = id;
  return key;
}

bool version_merge_less(const VersionMergeKey& a, const VersionMergeKey& b) {
  // Skipping numbers that one side lacks can form a circle. Take A (number 2, time 10), B (no
  // number, time 20) and C (number 1, time 30): A comes before C, C before B, and B before A.
  if (a.numbers && b.numbers) {
    if (int c = compare_version_numbers(*a.numbers, *b.numbers)) return c > 0;
  }
  if (a.file_time.has_value() != b.file_time.has_value()) return a.file_time.has_value();
  // Both have a time or neither has at this point, so testing a covers b too.
  if (a.file_time && *a.file_time != *b.file_time) return *a.file_time > *b.file_time;
  if (a.label.has_value() != b.label.has_value()) return a.label.has_value();
  if (a.label) {
    if (int c = compare_bytes(*a.label, *b.label)) return c > 0;
  }
  return a.id > b.id;
}

bool numbered_less(const NumberedName& a, const NumberedName& b) {
  if (int c = compare_bytes(a.number, b.number)) return c < 0;
  return compare_bytes(a.file_name, b.file_name) < 0;
}

std::string number_text(int64_t n, int64_t numbered_count) {
  std::string digits = std::to_string(n);
  // The width follows the total, not n, so padded texts line up for the byte order of
  // numbered_less: 7 becomes "07" among 99 maps and "007" among 100.
  std::size_t width = numbered_count > 99 ? 3 : 2;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace vantrel::ordering
