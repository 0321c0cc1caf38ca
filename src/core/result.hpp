#pragma once
// A small value-or-error type: every fallible operation of the core returns
// Result<T>; nothing is thrown across a command.
#include <utility>

#include "core/error.hpp"
#include "platform/basic_result.hpp"

namespace vantrel {

template <class T>
using Result = BasicResult<T, Error>;

using Status = Result<void>;

}  // namespace vantrel

// Propagate an error: `VT_TRY(expr);` for Result<void>-like values,
// `VT_TRY_ASSIGN(auto x, expr);` to bind the value.
#define VT_CONCAT_INNER(a, b) a##b
#define VT_CONCAT(a, b) VT_CONCAT_INNER(a, b)

#define VT_TRY(expr)                                          \
  do {                                                        \
    auto&& vt_try_r_ = (expr);                                \
    if (!vt_try_r_) return std::move(vt_try_r_).error();      \
  } while (0)

#define VT_TRY_ASSIGN_IMPL(tmp, decl, expr)                   \
  auto tmp = (expr);                                          \
  if (!tmp) return std::move(tmp).error();                    \
  decl = std::move(tmp).value()

#define VT_TRY_ASSIGN(decl, expr) \
  VT_TRY_ASSIGN_IMPL(VT_CONCAT(vt_try_tmp_, __LINE__), decl, expr)
