#pragma once
// The platform layer's own failure value: an errno and a short context (a
// path, an operation). The layer sits below the core's Error type, so it
// cannot build one; callers convert with the adapters of core/io.hpp, which
// classify the errno by the core's table.
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vantrel::platform {

struct OsError {
  int code = 0;         // errno
  std::string context;  // e.g. "rename /a/b -> /c/d"
};

template <class T>
class [[nodiscard]] OsResult {
 public:
  OsResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  OsResult(OsError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  OsError& error() & { return std::get<1>(v_); }
  const OsError& error() const& { return std::get<1>(v_); }
  OsError&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, OsError> v_;
};

template <>
class [[nodiscard]] OsResult<void> {
 public:
  OsResult() = default;
  OsResult(OsError error) : e_(std::move(error)) {}

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }

  OsError& error() & { return *e_; }
  const OsError& error() const& { return *e_; }
  OsError&& error() && { return std::move(*e_); }

 private:
  std::optional<OsError> e_;
};

using OsStatus = OsResult<void>;

}  // namespace vantrel::platform
