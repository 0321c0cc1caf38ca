#pragma once
// The steps of the cleanup analysis, each over the one list of map records
// read at its start (library order). Shared by analysis*.cpp only.
#include <vector>

#include "cleanup/analysis.hpp"
#include "db/categories.hpp"
#include "db/map_record.hpp"
#include "naming/categories.hpp"

namespace vantrel::cleanup::analysis {

// The name rows of the installed maps. Reads the proposed file names of the
// changed copies under the lock.
Result<std::vector<NameRow>> name_rows(db::Db& db, const std::vector<db::MapRecord>& maps,
                                       const naming::KeywordTable& table);

// The category rows of the installed maps without a category.
std::vector<CategoryRow> category_rows(const std::vector<db::MapRecord>& maps, const std::vector<NameRow>& names,
                                       const std::vector<db::Category>& categories);

// The group rows: versions, then duplicates, then fixes and variants. Reads
// the distinct pairs once, and the current version of each member of a
// version group under a lock of its own.
Result<std::vector<GroupRow>> group_rows(db::Db& db, const std::vector<db::MapRecord>& maps);

// A map has a category when its category name is present and not empty.
bool has_category(const db::MapRecord& m);

}  // namespace vantrel::cleanup::analysis
