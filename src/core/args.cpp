/*
 * Turns the payload of a command call into typed values and words the refusal when it does not
 * fit. JSON text is parsed by parse_call_json into the document that an Args object holds, while a
 * raw payload is kept as bytes and has no keys to look up. The convert functions check the type
 * and range of a single value and know neither its key nor its command; Args::invalid makes the
 * text that names both. parse_byte_array stands apart and reads an array of numbers straight into
 * bytes.
 */
#include "core/args.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include <fmt/format.h>

#include "core/strict_json.hpp"

namespace vantrel::command {

namespace {
std::string format_double(double d) {
  // Shortest text that reads back the same value; whole numbers keep ".0".
  char buf[40];
  // 17 significant digits identify every double, so the last round is exact if no shorter one was:
  // 0.25 fails as "0.2" and stops at "0.25". NaN equals nothing, itself included, and runs through
  // all rounds.
  for (int prec = 1; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  std::string s = buf;
  // The suffix marks a whole number as floating point, 5 becoming "5.0"; a text with an exponent,
  // infinity and NaN stay as they are.
  if (std::isfinite(d) && s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}
// A text as a JSON string, cut after its first 80 characters (an error
// quotes what it refused, and a caller may send megabytes). Bytes that are
// not UTF-8 are replaced.
std::string quoted_start(const std::string& s) {
  // Without the replace handler dump would throw on invalid UTF-8, here in the middle of building
  // an error.
  return nlohmann::json(error::shortened(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

Result<nlohmann::json> parse_call_json(std::string_view command, std::string_view text) {
  auto doc = strict_json::parse(text, {.max_depth = kMaxCallDepth});
  if (doc) return std::move(doc->value);
  // A repeated key and too deep nesting get messages of their own, because such a text can be
  // well-formed JSON and "not valid JSON" would mislead the caller.
  switch (doc.error().refusal) {
    case strict_json::Refusal::RepeatedKey:
      return Error::user(
          fmt::format("Die Angaben für den Befehl {} enthalten den Schlüssel „{}“ mehrfach.", command, doc.error().key),
          fmt::format("The arguments of command {} give the key “{}” more than once.", command, doc.error().key));
    case strict_json::Refusal::TooDeep:
      return Error::user(fmt::format("Die Argumente des Befehls {} sind zu tief verschachtelt (höchstens {} Ebenen).",
                                     command, kMaxCallDepth),
                         fmt::format("The arguments of command {} are nested too deeply (at most {} levels).", command,
                                     kMaxCallDepth));
    default:
      return Error::user(fmt::format("Die Argumente des Befehls {} sind kein gültiges JSON.", command),
                         fmt::format("The arguments of command {} are not valid JSON.", command));
  }
}

namespace {
// Appends each element; anything but a byte value at the top level stops.
struct ByteArrayReader : nlohmann::json_sax<nlohmann::json> {
  std::string bytes;
  std::size_t max_bytes = 0;
  int depth = 0;
  bool full = false;

  // Returning false stops the parse. The byte is appended before the size is compared, so with
  // max_bytes 3 the fourth element sets `full` and four bytes are held. Depth 0 means a bare
  // number outside any array, which is refused.
  bool add(uint64_t v) {
    if (depth != 1 || v > 255) return false;
    bytes += static_cast<char>(v);
    full = bytes.size() > max_bytes;
    return !full;
  }
  bool number_unsigned(number_unsigned_t v) override { return add(v); }
  // The parser reports numbers written with a minus sign here: -0 counts as the byte 0, -1 is
  // refused.
  bool number_integer(number_integer_t v) override { return v >= 0 && add(static_cast<uint64_t>(v)); }
  // Only the outermost array passes; a nested one raises the depth to 2 and ends the parse.
  bool start_array(std::size_t) override { return ++depth == 1; }
  bool end_array() override { return --depth == 0; }
  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool string(string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return false; }
  bool key(string_t&) override { return false; }
  bool end_object() override { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};
}  // namespace

// Nothing is returned for a text that is not an array of numbers from 0 to 255. One that is too
// long still gives a result, of max_bytes + 1 bytes, so the caller must compare the size with its
// limit; what follows the extra byte has not been looked at. "[]" gives an empty string.
std::optional<std::string> parse_byte_array(std::string_view text, std::size_t max_bytes) {
  ByteArrayReader reader;
  reader.max_bytes = max_bytes;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader) && !reader.full) return std::nullopt;
  return std::move(reader.bytes);
}

// Scalars are quoted with their value, but arrays and objects are named only by kind, so a large
// argument does not end up in the error text.
std::string json_found(const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::null: return "null";
    case T::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case T::number_integer: return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    case T::number_unsigned: return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    case T::number_float: return "floating point `" + format_double(v.get<double>()) + "`";
    case T::string: return "string " + quoted_start(v.get_ref<const std::string&>());
    case T::array: return "sequence";
    case T::object: return "map";
    case T::binary: return "byte array";
    case T::discarded: break;
  }
  return "unknown value";
}

// The number 5 where a text was wanted reads "invalid type: integer `5`, expected a string".
std::string json_mismatch(const nlohmann::json& v, std::string_view expected) {
  return "invalid type: " + json_found(v) + ", expected " + std::string(expected);
}

namespace detail {

Result<std::string> convert_string(const nlohmann::json& v) {
  if (!v.is_string()) return Error::user(json_mismatch(v, "a string"));
  return v.get<std::string>();
}

Result<bool> convert_bool(const nlohmann::json& v) {
  if (!v.is_boolean()) return Error::user(json_mismatch(v, "a boolean"));
  return v.get<bool>();
}

// The parser stores 5 as unsigned and -5 as signed, so both forms are handled. A number out of
// range is an "invalid value", anything else an "invalid type", and that includes 3.0, which is a
// floating-point value.
Result<int64_t> convert_int(const nlohmann::json& v, int64_t lo, int64_t hi, const char* expected) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    int64_t x = v.get<int64_t>();
    if (x < lo || x > hi) return Error::user("invalid value: " + json_found(v) + ", expected " + expected);
    return x;
  }
  if (v.is_number_unsigned()) {
    uint64_t x = v.get<uint64_t>();
    // A negative `hi` would become a huge number in the cast and let everything through, so it is
    // tested first.
    if (hi < 0 || x > static_cast<uint64_t>(hi)) {
      return Error::user("invalid value: " + json_found(v) + ", expected " + expected);
    }
    return static_cast<int64_t>(x);
  }
  return Error::user(json_mismatch(v, expected));
}

Result<uint64_t> convert_uint(const nlohmann::json& v, uint64_t hi, const char* expected) {
  if (v.is_number_unsigned()) {
    uint64_t x = v.get<uint64_t>();
    if (x > hi) return Error::user("invalid value: " + json_found(v) + ", expected " + expected);
    return x;
  }
  if (v.is_number_integer()) {
    int64_t x = v.get<int64_t>();
    // The sign is tested before the cast, which would turn -1 into the largest uint64_t.
    if (x < 0 || static_cast<uint64_t>(x) > hi) {
      return Error::user("invalid value: " + json_found(v) + ", expected " + expected);
    }
    return static_cast<uint64_t>(x);
  }
  return Error::user(json_mismatch(v, expected));
}

Result<double> convert_double(const nlohmann::json& v) {
  // Integers count as numbers too, so 3 is accepted as 3.0; beyond 2^53 the conversion may round.
  if (!v.is_number()) return Error::user(json_mismatch(v, "f64"));
  return v.get<double>();
}

}  // namespace detail

Args::Args(std::string_view command, nlohmann::json json, std::map<std::string, std::string> headers)
    : command_(command), json_(std::move(json)), headers_(std::move(headers)) {}

Args Args::raw(std::string_view command, std::string bytes, std::map<std::string, std::string> headers) {
  Args a;
  a.command_ = std::string(command);
  a.raw_ = true;
  a.bytes_ = std::move(bytes);
  a.headers_ = std::move(headers);
  return a;
}

// The name must match exactly, upper and lower case included. A header that is present but empty
// gives an empty string, not nullopt.
std::optional<std::string> Args::header(std::string_view name) const {
  auto it = headers_.find(std::string(name));
  if (it == headers_.end()) return std::nullopt;
  return it->second;
}

Error Args::invalid(std::string_view key, std::string_view cause) const {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command_;
  text += "`: ";
  text += cause;
  return Error::user(std::move(text));
}

// Gives nullptr for a raw payload, a document that is no object and an absent key; a key set to
// null gives a pointer to that null value. The pointer leads into json_ and must not outlive this
// object.
const nlohmann::json* Args::member(std::string_view key) const {
  if (raw_ || !json_.is_object()) return nullptr;
  auto it = json_.find(key);
  if (it == json_.end()) return nullptr;
  return &*it;
}

Result<const nlohmann::json*> Args::value(std::string_view key) const {
  // Checked before the lookup because member() also gives nullptr for a raw payload, and the error
  // would then blame a missing key.
  if (raw_) {
    return invalid(key, "command " + command_ + " expected a value for key " + std::string(key) +
                            " but the IPC call used a bytes payload");
  }
  const nlohmann::json* v = member(key);
  if (v == nullptr) return invalid(key, "command " + command_ + " missing required key " + std::string(key));
  return v;
}

}  // namespace vantrel::command
