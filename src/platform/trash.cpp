/*
 * Hands the path to GIO's trash call and turns a GError into the OsStatus the caller gets.
 */
#include "platform/trash.hpp"

#include <gio/gio.h>

#include "platform/fault_injection.hpp"
#include "platform/gio_error.hpp"

namespace vantrel::platform {

OsStatus move_to_trash(const std::filesystem::path& path) {
  if (int err = testing::injected(testing::Op::Trash)) return OsError{err, "trash " + path.string()};
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  gboolean ok = g_file_trash(file, nullptr, &error);
  // Released before the result is looked at, so both outcomes free it.
  g_object_unref(file);
  if (!ok) return take_gerror(error, "trash " + path.string());
  testing::succeeded(testing::Op::Trash);
  return {};
}

}  // namespace vantrel::platform
