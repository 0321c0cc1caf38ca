#pragma once
// The arguments of one command call and their extraction.
//
// A handler extracts its keys in the command's declared order, each with
// VT_TRY_ASSIGN, so the first missing or ill-typed key is the one reported:
//
//   VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("mapId"));
//   VT_TRY_ASSIGN(bool on, args.get<bool>("on"));
//   VT_TRY_ASSIGN(const nlohmann::json* v, args.value("options"));  // any value, by reference
//
// The failure texts are the bridge's own and English in both languages:
//   invalid args `<key>` for command `<name>`: <cause>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace vantrel::command {

// Description of what a JSON value is, in the reader's mismatch wording:
// "integer `5`", "string \"x\"", "boolean `true`", "null", "sequence", "map", …
std::string json_found(const nlohmann::json& v);
// "invalid type: <found>, expected <expected>"
std::string json_mismatch(const nlohmann::json& v, std::string_view expected);

// Containers open at once in a call's arguments; no command takes more than a few.
constexpr int kMaxCallDepth = 64;

// The JSON body of a call. A key given twice in one object is refused (a
// reader would silently keep one of the values), and so are nesting deeper
// than kMaxCallDepth and text that is no JSON; each with a text in the
// user's language.
Result<nlohmann::json> parse_call_json(std::string_view command, std::string_view text);

// The bytes of a JSON text that is one array of integers from 0 to 255 (the
// JSON form of a byte body), read without a tree of values: ten million
// elements as a tree would take half a gigabyte. Reading stops after
// `max_bytes` + 1 elements, so a body that is too large is still seen as
// such by its command. None for any other text.
std::optional<std::string> parse_byte_array(std::string_view text, std::size_t max_bytes);

class Args {
 public:
  // JSON arguments (any JSON value; only an object carries keys).
  Args(std::string_view command, nlohmann::json json, std::map<std::string, std::string> headers = {});
  // A raw byte body.
  static Args raw(std::string_view command, std::string bytes, std::map<std::string, std::string> headers = {});

  std::string_view command() const { return command_; }
  bool is_raw() const { return raw_; }
  const std::string& bytes() const { return bytes_; }    // the raw body (raw calls)
  const nlohmann::json& json() const { return json_; }   // the JSON value (JSON calls)
  // A request header by lower-case name.
  std::optional<std::string> header(std::string_view name) const;

  // A required argument of type T: std::string, bool, the integer types,
  // double, std::vector<T>, std::optional<T>.
  template <class T>
  Result<T> get(std::string_view key) const;
  // An optional argument: absent, or JSON null, gives nullopt.
  template <class T>
  Result<std::optional<T>> opt(std::string_view key) const;

  // The argument error text for `key`, for handlers that convert a record
  // themselves: Error::user("invalid args `key` for command `name`: cause").
  Error invalid(std::string_view key, std::string_view cause) const;
  // The member for `key` (null for a raw body, a non-object or a missing key).
  const nlohmann::json* member(std::string_view key) const;
  // A required argument of any JSON type, by reference: a value from outside
  // may be large or deeply nested, and a copy would cost both.
  Result<const nlohmann::json*> value(std::string_view key) const;

 private:
  Args() = default;

  std::string command_;
  bool raw_ = false;
  std::string bytes_;
  nlohmann::json json_;
  std::map<std::string, std::string> headers_;
};

namespace detail {
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// Converts a JSON value to T, or gives the mismatch cause.
Result<std::string> convert_string(const nlohmann::json& v);
Result<bool> convert_bool(const nlohmann::json& v);
Result<int64_t> convert_int(const nlohmann::json& v, int64_t lo, int64_t hi, const char* expected);
Result<uint64_t> convert_uint(const nlohmann::json& v, uint64_t hi, const char* expected);
Result<double> convert_double(const nlohmann::json& v);

template <class T>
Result<T> convert(const nlohmann::json& v) {
  static_assert(!std::is_same_v<T, nlohmann::json>, "take a JSON argument by reference through Args::value");
  if constexpr (std::is_same_v<T, std::string>) {
    return convert_string(v);
  } else if constexpr (std::is_same_v<T, bool>) {
    return convert_bool(v);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    static const std::string name = "i" + std::to_string(sizeof(T) * 8);
    VT_TRY_ASSIGN(int64_t x, convert_int(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), name.c_str()));
    return static_cast<T>(x);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    static const std::string name = "u" + std::to_string(sizeof(T) * 8);
    VT_TRY_ASSIGN(uint64_t x, convert_uint(v, std::numeric_limits<T>::max(), name.c_str()));
    return static_cast<T>(x);
  } else if constexpr (std::is_floating_point_v<T>) {
    VT_TRY_ASSIGN(double x, convert_double(v));
    return static_cast<T>(x);
  } else if constexpr (is_optional<T>::value) {
    if (v.is_null()) return T{};
    VT_TRY_ASSIGN(auto x, convert<typename T::value_type>(v));
    return T{std::move(x)};
  } else if constexpr (is_vector<T>::value) {
    if (!v.is_array()) return Error::user(json_mismatch(v, "a sequence"));
    T out;
    out.reserve(v.size());
    for (const auto& e : v) {
      VT_TRY_ASSIGN(auto x, convert<typename T::value_type>(e));
      out.push_back(std::move(x));
    }
    return out;
  } else {
    static_assert(sizeof(T) == 0, "no JSON conversion for this argument type");
  }
}
}  // namespace detail

template <class T>
Result<T> Args::get(std::string_view key) const {
  if constexpr (detail::is_optional<T>::value) {
    return opt<typename T::value_type>(key);
  } else {
    VT_TRY_ASSIGN(const nlohmann::json* v, value(key));
    auto r = detail::convert<T>(*v);
    if (!r) return invalid(key, r.error().text());
    return std::move(r).value();
  }
}

template <class T>
Result<std::optional<T>> Args::opt(std::string_view key) const {
  if (raw_) {
    VT_TRY(value(key));  // the bytes-payload cause
  }
  const nlohmann::json* v = member(key);
  if (v == nullptr || v->is_null()) return std::optional<T>{};
  auto r = detail::convert<T>(*v);
  if (!r) return invalid(key, r.error().text());
  return std::optional<T>{std::move(r).value()};
}

}  // namespace vantrel::command
