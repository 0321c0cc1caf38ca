#pragma once
// Maps taken for versions of one map, newest first: the first is the map
// that remains. The cleanup analysis orders each version group with it, the
// merge preview its two maps; the order itself is the core's ordering of
// maps to be merged as versions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ordering.hpp"
#include "core/result.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"

namespace vantrel::cleanup {

struct VersionEntry {
  const db::MapRecord* map = nullptr;
  // Its current version's label (also when empty); without a current
  // version, its own version text.
  std::optional<std::string> label;
  std::optional<int64_t> file_time;  // of its current version's file
};

// One map's entry: one indexed read of its current version. The caller
// holds the lock.
Result<VersionEntry> version_entry(db::Conn& c, const db::MapRecord& m);

// Newest first. The comparison is not transitive where only some maps have
// version numbers, so the core's stable merge sort does it.
void sort_versions(std::vector<VersionEntry>& entries, ordering::PlusSign plus = ordering::PlusSign::Read);

// The entries of `maps`, each read under a lock of its own, newest first.
Result<std::vector<VersionEntry>> order_versions(db::Db& db, const std::vector<const db::MapRecord*>& maps);

}  // namespace vantrel::cleanup
