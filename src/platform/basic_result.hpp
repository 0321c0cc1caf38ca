/*
 * Carries either a success value or an error as a return value. The general template keeps them in
 * a variant, index 0 for the value and 1 for the error; the void form needs just an optional
 * error. Callers test the result first and then take the matching side.
 */
#pragma once
// A value or an error, the shape shared by the platform layer's OsResult and
// the core's Result: nothing is thrown across a layer.
#include <optional>
#include <utility>
#include <variant>

namespace vantrel {

template <class T, class E>
class [[nodiscard]] BasicResult {
 public:
  // Both constructors are implicit, so a function can return a plain value or a plain error.
  BasicResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  BasicResult(E error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // On an error this throws std::bad_variant_access, as error() does on a value.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & { return std::get<1>(v_); }
  const E& error() const& { return std::get<1>(v_); }
  E&& error() && { return std::get<1>(std::move(v_)); }

  T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }
  T value_or(T fallback) && { return ok() ? std::get<0>(std::move(v_)) : std::move(fallback); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] BasicResult<void, E> {
 public:
  // Success is the default state: no error is set.
  BasicResult() = default;
  BasicResult(E error) : e_(std::move(error)) {}

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Call only when ok() is false; dereferencing an empty optional is undefined and does not throw.
  E& error() & { return *e_; }
  const E& error() const& { return *e_; }
  E&& error() && { return std::move(*e_); }

 private:
  std::optional<E> e_;
};

}  // namespace vantrel
