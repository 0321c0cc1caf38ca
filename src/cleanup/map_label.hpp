#pragma once
// The name the cleanup shows for a map, on its own so that the analysis can
// use it without the merge's file work.
#include <string>

#include "db/map_record.hpp"

namespace vantrel::cleanup {

// Its display name, trimmed and without a leading list number, else its
// file name.
std::string map_label(const db::MapRecord& m);

}  // namespace vantrel::cleanup
