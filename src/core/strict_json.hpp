#pragma once
// The one reader for JSON that comes from outside: info files, collection
// manifests, the cleanup journal, backup headers and command arguments.
//
// nlohmann's own parser keeps the last of a repeated key without a word and
// nests as deep as the text does; this reader refuses both, and a text larger
// than its limit, before a tree of values exists. Only space, tab, line feed
// and carriage return may follow the value.
//
//   auto doc = strict_json::parse(text, {.max_bytes = 4 << 20, .max_depth = 64});
//   if (!doc) switch (doc.error().refusal) { … }
//   const nlohmann::json& v = doc->value;
#include <cstddef>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/basic_result.hpp"

namespace vantrel::strict_json {

enum class Refusal {
  NotJson,      // no JSON value, text after it, or a root of the wrong kind
  TooLarge,     // more bytes than `max_bytes`
  TooDeep,      // more containers open at once than `max_depth`
  RepeatedKey,  // an object gives one key twice (and `on_repeat` refused it)
};

struct Failure {
  Refusal refusal;
  std::string key;  // the repeated key, for RepeatedKey
};

// What a repeated key does to the document.
enum class OnRepeat {
  Refuse,    // the whole text is refused
  MarkTop,   // the top-level member holding it is named in Document::marked; the last value stays
  KeepLast,  // the last value stays, nothing is said
};

struct Options {
  std::size_t max_bytes = std::numeric_limits<std::size_t>::max();
  int max_depth = 64;        // containers open at once, the root's own included
  bool root_object = false;  // a root other than one object is NotJson
  // Decides a repeated key; depth 1 is a key of the root object. Unset: Refuse.
  std::function<OnRepeat(int depth, std::string_view key)> on_repeat;
  // False: every repeated key keeps its last value without a word and the
  // keys of an object are not remembered, so memory stays flat however many
  // keys an object gives (`on_repeat` is not asked). For formats whose rule
  // is that the later value counts.
  bool track_keys = true;
};

struct Document {
  nlohmann::json value;
  std::set<std::string> marked;  // top-level keys whose value repeated a key (OnRepeat::MarkTop)
};

BasicResult<Document, Failure> parse(std::string_view text, const Options& options = {});

// A pass over the text that builds nothing: the same refusals as parse, with
// memory that does not grow with the text. `on_event` (optional) sees every
// event and may stop the pass by returning false, which refuses the text as
// NotJson unless it set `*stop` to another refusal.
struct Event {
  enum Kind { Key, Scalar, Open, Close } kind;
  // Open and Close: the depth of the container itself (the root is 1).
  // Key and Scalar: the depth of the container they lie in (0 for a scalar root).
  int depth;
  std::string_view key;          // Key: the key; otherwise the member's key ("" in arrays and at the root)
  const nlohmann::json* scalar;  // Scalar: the value
  bool object = false;           // Open and Close: the container is an object (else an array)
};
BasicResult<void, Failure> scan(std::string_view text, const Options& options,
                                const std::function<bool(const Event&, Failure* stop)>& on_event = {});

}  // namespace vantrel::strict_json
