#include "db/list_order.hpp"

#include <algorithm>
#include <cstdint>

#include "naming/scan.hpp"

namespace vantrel::db {

// SQLite's NOCASE collation: ASCII letters folded, bytes compared unsigned
// over the shorter length (a NUL on the left ends the comparison, as in
// SQLite), then the shorter text first.
int nocase_compare(std::string_view a, std::string_view b) {
  auto fold = [](unsigned char c) { return static_cast<int>(static_cast<unsigned char>(naming::scan::ascii_lower(static_cast<char>(c)))); };
  const std::size_t n = std::min(a.size(), b.size());
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  std::size_t i = 0;
  while (i < n && x[i] != 0 && fold(x[i]) == fold(y[i])) ++i;
  if (i < n) {
    if (int r = fold(x[i]) - fold(y[i]); r != 0) return r;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

namespace {

// The first 16 bytes of a text as NOCASE compares them, zero-padded, as two
// big-endian words: for texts without NUL bytes, different keys order the
// texts as `nocase_compare` does. `whole` tells whether the key holds the
// entire text, so that equal keys mean equal texts.
struct PrefixKey {
  uint64_t hi = 0, lo = 0;
  bool whole = true;
};
PrefixKey prefix_key(std::string_view s) {
  PrefixKey k;
  k.whole = s.size() <= 16 && s.find('\0') == std::string_view::npos;
  unsigned char b[16] = {};
  const std::size_t n = std::min<std::size_t>(s.size(), 16);
  for (std::size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == 0) {  // NOCASE stops here: leave the rest to the full comparison
      k.whole = false;
      break;
    }
    b[i] = static_cast<unsigned char>(naming::scan::ascii_lower(static_cast<char>(c)));
  }
  for (int i = 0; i < 8; ++i) k.hi = k.hi << 8 | b[i];
  for (int i = 8; i < 16; ++i) k.lo = k.lo << 8 | b[i];
  return k;
}

}  // namespace

// The list order: display name (none first), then file name, both NOCASE;
// rows equal in both keep the lower id first.
bool list_order(const MapRecord& a, const MapRecord& b) {
  if (a.display_name.has_value() != b.display_name.has_value()) return !a.display_name.has_value();
  if (a.display_name) {
    if (int r = nocase_compare(*a.display_name, *b.display_name); r != 0) return r < 0;
  }
  if (int r = nocase_compare(a.filename, b.filename); r != 0) return r < 0;
  return a.id < b.id;
}

// The positions of `rows` in list order. The keys sit side by side, so that
// most comparisons stay within them and do not visit the records.
std::vector<std::size_t> list_positions(const std::vector<MapRecord>& rows) {
  struct Key {
    PrefixKey name, file;
    bool has_name;
    std::size_t row;
  };
  std::vector<Key> keys(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MapRecord& m = rows[i];
    keys[i].has_name = m.display_name.has_value();
    if (m.display_name) keys[i].name = prefix_key(*m.display_name);
    keys[i].file = prefix_key(m.filename);
    keys[i].row = i;
  }
  auto before = [&](const Key& a, const Key& b) {
    if (a.has_name != b.has_name) return !a.has_name;
    if (a.has_name) {
      if (a.name.hi != b.name.hi) return a.name.hi < b.name.hi;
      if (a.name.lo != b.name.lo) return a.name.lo < b.name.lo;
      if (!a.name.whole || !b.name.whole) return list_order(rows[a.row], rows[b.row]);
    }
    if (a.file.hi != b.file.hi) return a.file.hi < b.file.hi;
    if (a.file.lo != b.file.lo) return a.file.lo < b.file.lo;
    if (!a.file.whole || !b.file.whole) return list_order(rows[a.row], rows[b.row]);
    return rows[a.row].id < rows[b.row].id;
  };
  std::sort(keys.begin(), keys.end(), before);
  std::vector<std::size_t> out(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) out[i] = keys[i].row;
  return out;
}

// Puts `rows[order[k]]` at position k, moving each record once within the
// vector (a second vector of records would cost as much again in memory).
void apply_order(std::vector<MapRecord>& rows, const std::vector<std::size_t>& order) {
  std::vector<bool> done(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (done[k] || order[k] == k) continue;
    MapRecord held = std::move(rows[k]);
    std::size_t j = k;
    for (;;) {
      done[j] = true;
      const std::size_t from = order[j];
      if (from == k) {
        rows[j] = std::move(held);
        break;
      }
      rows[j] = std::move(rows[from]);
      j = from;
    }
  }
}

}  // namespace vantrel::db
