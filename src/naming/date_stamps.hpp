#pragma once
// Date stamps in map names: "(upd 12.03.)", "(March 3rd)", "(2024-05-01)", …
#include <string>

namespace vantrel::naming {

// remove_date_groups on `s` itself, for callers tidying a name in place.
void remove_date_groups_in_place(std::string& s);

}  // namespace vantrel::naming
