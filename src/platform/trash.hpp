#pragma once
// The desktop's trash (the freedesktop.org trash folders, through GIO).
#include <filesystem>

#include "platform/os_error.hpp"

namespace vantrel::platform {

// Moves the file or folder to the trash of its file system. Fails (ENOTSUP
// among others) where that file system has no trash.
OsStatus move_to_trash(const std::filesystem::path& path);

}  // namespace vantrel::platform
