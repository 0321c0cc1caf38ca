#pragma once
// A small value-or-error type: every fallible operation of the core returns
// Result<T>; nothing is thrown across a command.
#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "core/error.hpp"

namespace vantrel {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  Error& error() & { return std::get<1>(v_); }
  const Error& error() const& { return std::get<1>(v_); }
  Error&& error() && { return std::get<1>(std::move(v_)); }

  T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : e_(std::move(error)) {}

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }

  Error& error() & { return *e_; }
  const Error& error() const& { return *e_; }
  Error&& error() && { return std::move(*e_); }

 private:
  std::optional<Error> e_;
};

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
