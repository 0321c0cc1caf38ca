#pragma once
// Internal to the platform layer: a GIO error as an OsError.
#include <glib.h>

#include <string>

#include "platform/os_error.hpp"

namespace vantrel::platform {

// The errno closest to a GError of the G_IO_ERROR domain (EIO for others).
int errno_from_gerror(const GError* error);
// Takes the error over (frees it) and names `context` before its message.
OsError take_gerror(GError* error, std::string context);

}  // namespace vantrel::platform
