/*
 * Labels a map, falling back to the file name only when the display name is missing, not when it
 * is empty.
 */
#include "cleanup/map_label.hpp"

#include "naming/file_name.hpp"

namespace vantrel::cleanup {

std::string map_label(const db::MapRecord& m) {
  if (!m.display_name) return m.filename;
  return std::string(naming::without_number_prefix(*m.display_name));
}

}  // namespace vantrel::cleanup
