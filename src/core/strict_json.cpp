/*
 * Turns JSON text into a value tree or a run of events under the same limits. parse and scan each
 * set up a Reader and pass it to run, which checks the size and then lets nlohmann's SAX parser
 * call the Reader's handlers. Scalars go through value and containers through open and close,
 * while a stack of frames tracks the nesting. A handler that returns false ends the parse, and the
 * Reader's failure then holds the reason.
 */
#include "core/strict_json.hpp"

#include <optional>
#include <vector>

namespace vantrel::strict_json {
namespace {

using json = nlohmann::json;

// One SAX handler for both forms: with `build` it places every value into the
// tree, without it it only checks and reports events.
class Reader : public nlohmann::json_sax<json> {
 public:
  Reader(const Options& options, bool build, const std::function<bool(const Event&, Failure*)>* on_event)
      : options_(options), build_(build), on_event_(on_event) {}

  Document doc;
  std::optional<Failure> failure;

  bool null() override { return value(json(nullptr)); }
  bool boolean(bool v) override { return value(json(v)); }
  bool number_integer(number_integer_t v) override { return value(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return value(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return value(json(v)); }
  bool string(string_t& v) override { return value(json(std::move(v))); }
  bool binary(binary_t&) override { return refuse(Refusal::NotJson); }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return refuse(Refusal::NotJson);
  }

  bool key(string_t& k) override {
    // A key only arrives inside an open object, so the stack is not empty here.
    Frame& f = stack_.back();
    const int depth = static_cast<int>(stack_.size());
    if (options_.track_keys && !f.keys.insert(k).second) {
      // Under MarkTop, {"a":{"b":1,"b":2}} meets the second "b" at depth 2 while top_key_ is "a",
      // so "a" is marked. A repeat at depth 1 marks nothing.
      OnRepeat what = options_.on_repeat ? options_.on_repeat(depth, k) : OnRepeat::Refuse;
      if (what == OnRepeat::Refuse) {
        failure = Failure{Refusal::RepeatedKey, k};
        return false;
      }
      if (what == OnRepeat::MarkTop && depth > 1) doc.marked.insert(top_key_);
    }
    if (depth == 1) top_key_ = k;
    // key_ is not restored when a nested container closes: an object gives a new key before its
    // next value, and member_key ignores key_ inside arrays.
    key_ = std::move(k);
    return report(Event{Event::Key, depth, key_, nullptr});
  }

 private:
  struct Frame {
    json* node;  // null when nothing is built
    bool object;
    std::set<std::string> keys;
  };

  bool refuse(Refusal r) {
    if (!failure) failure = Failure{r, {}};
    return false;
  }

  bool report(const Event& e) {
    if (!on_event_ || !*on_event_) return true;
    Failure stop{Refusal::NotJson, {}};
    if ((*on_event_)(e, &stop)) return true;
    failure = std::move(stop);
    return false;
  }

  std::string_view member_key() const { return !stack_.empty() && stack_.back().object ? key_ : std::string_view(); }

  // The returned pointer becomes a frame's node. It stays valid because a parent array grows only
  // after its open child has closed; growing earlier could move the child.
  json* place(json v) {
    if (stack_.empty()) {
      doc.value = std::move(v);
      return &doc.value;
    }
    json& parent = *stack_.back().node;
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    json& slot = parent[key_];
    // Assigning replaces the whole slot, so a repeated key never merges two objects:
    // {"a":{"x":1},"a":{"y":2}} leaves only "y".
    slot = std::move(v);
    return &slot;
  }

  bool value(json v) {
    if (stack_.empty() && options_.root_object) return refuse(Refusal::NotJson);
    // The event points at the local v, so it has to be reported before v is moved into the tree,
    // and on_event may use the pointer only during the call.
    if (!report(Event{Event::Scalar, static_cast<int>(stack_.size()), member_key(), &v})) return false;
    if (build_) place(std::move(v));
    return true;
  }

  bool open(bool object) {
    if (stack_.empty() && options_.root_object && !object) return refuse(Refusal::NotJson);
    // The stack counts containers already open: with max_depth 2, [[1]] passes and the third
    // bracket of [[[1]]] is refused.
    if (static_cast<int>(stack_.size()) >= options_.max_depth) return refuse(Refusal::TooDeep);
    if (!report(Event{Event::Open, static_cast<int>(stack_.size()) + 1, member_key(), nullptr, object})) return false;
    json* node = build_ ? place(object ? json::object() : json::array()) : nullptr;
    stack_.push_back(Frame{node, object, {}});
    return true;
  }

  bool close() {
    // Taken before the pop, so that Close reports the same depth as its Open.
    const int depth = static_cast<int>(stack_.size());
    const bool object = stack_.back().object;
    stack_.pop_back();
    return report(Event{Event::Close, depth, {}, nullptr, object});
  }

  const Options& options_;
  bool build_;
  const std::function<bool(const Event&, Failure*)>* on_event_;
  std::vector<Frame> stack_;
  std::string key_, top_key_;
};

std::optional<Failure> run(Reader& reader, std::string_view text, const Options& options) {
  if (text.size() > options.max_bytes) return Failure{Refusal::TooLarge, {}};
  bool ok = false;
  try {
    ok = json::sax_parse(text.begin(), text.end(), &reader, json::input_format_t::json, /*strict=*/true);
  } catch (const std::exception&) {
    ok = false;
  }
  if (ok) return std::nullopt;
  return reader.failure.value_or(Failure{Refusal::NotJson, {}});
}

}  // namespace

BasicResult<Document, Failure> parse(std::string_view text, const Options& options) {
  Reader reader(options, /*build=*/true, nullptr);
  if (auto failure = run(reader, text, options)) return *failure;
  return std::move(reader.doc);
}

BasicResult<void, Failure> scan(std::string_view text, const Options& options,
                                const std::function<bool(const Event&, Failure* stop)>& on_event) {
  Reader reader(options, /*build=*/false, &on_event);
  if (auto failure = run(reader, text, options)) return *failure;
  return {};
}

}  // namespace vantrel::strict_json
