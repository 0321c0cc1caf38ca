#pragma once
// The platform layer's own failure value: an errno and a short context (a
// path, an operation). The layer sits below the core's Error type, so it
// cannot build one; callers convert with the adapters of core/io.hpp, which
// classify the errno by the core's table.
#include <string>

#include "platform/basic_result.hpp"

namespace vantrel::platform {

struct OsError {
  int code = 0;         // errno
  std::string context;  // e.g. "rename /a/b -> /c/d"
};

template <class T>
using OsResult = BasicResult<T, OsError>;

using OsStatus = OsResult<void>;

}  // namespace vantrel::platform
