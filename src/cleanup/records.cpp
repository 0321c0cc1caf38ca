/*
 * Turns the tidy-up journal and the list of hand merges into compact JSON text and back. Reading
 * runs the text through the strict parser, then the record readers walk the tree with small typed
 * getters; the first value that does not fit ends that record's reading with an error. The getters
 * move strings out of the tree, so a tree serves for one reading. Writing builds an ordered_json,
 * which keeps keys in the order they are assigned, and dumps it once at the end. Reader and writer
 * spell out their keys separately, so a key renamed in one must be renamed in the other.
 */
#include "cleanup/records.hpp"

#include <cstdint>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "core/strict_json.hpp"

namespace vantrel::cleanup {
using nlohmann::json;
using ojson = nlohmann::ordered_json;
namespace {

// The deepest valid journal: journal, merges, merge, snapshot, tables, pair,
// rows, row. A text nested deeper is no journal of ours.
constexpr int kMaxDepth = 16;

Error missing(const char* key) { return Error::json(fmt::format("missing field `{}`", key)); }
Error wrong(const char* key, const char* expected) {
  return Error::json(fmt::format("field `{}`: expected {}", key, expected));
}

// --- Reading: one value of an object, by the shared rules ------------------

// The member, or null when the key is missing.
json* member(json& o, const char* key) {
  // On a value that is no object, find returns end(), so each key would look missing. The record
  // readers therefore check is_object first.
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// Integers are signed 64-bit: a fraction, an exponent form or a larger number
// is no id (nlohmann's own `get` would cut or wrap them).
std::optional<int64_t> as_i64(const json& v) {
  // This test has to come first, because is_number_integer is true for unsigned values too:
  // 9223372036854775808 would otherwise reach the plain get below and wrap to a negative number.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  return std::nullopt;
}

// A null counts as present here: it fails as a wrong type, not as a missing field.
Result<int64_t> req_int(json& o, const char* key) {
  json* v = member(o, key);
  if (!v) return missing(key);
  auto n = as_i64(*v);
  if (!n) return wrong(key, "a 64-bit integer");
  return *n;
}

// Missing or null: none.
Result<std::optional<int64_t>> opt_int(json& o, const char* key) {
  json* v = member(o, key);
  if (!v || v->is_null()) return std::optional<int64_t>{};
  auto n = as_i64(*v);
  if (!n) return wrong(key, "a 64-bit integer or null");
  return n;
}

// Moves the text out of the tree, so the same key must not be read a second time.
Result<std::string> req_text(json& o, const char* key) {
  json* v = member(o, key);
  if (!v) return missing(key);
  if (!v->is_string()) return wrong(key, "a string");
  return std::move(v->get_ref<std::string&>());
}

// An empty string stays a present value, distinct from none; manual_category depends on that
// difference.
Result<std::optional<std::string>> opt_text(json& o, const char* key) {
  json* v = member(o, key);
  if (!v || v->is_null()) return std::optional<std::string>{};
  if (!v->is_string()) return wrong(key, "a string or null");
  return std::optional<std::string>(std::move(v->get_ref<std::string&>()));
}

Result<bool> req_bool(json& o, const char* key) {
  json* v = member(o, key);
  if (!v) return missing(key);
  if (!v->is_boolean()) return wrong(key, "a boolean");
  return v->get<bool>();
}

// The fallback stands in for a missing key alone. A null is refused, unlike in opt_int and
// opt_text.
Result<bool> bool_or(json& o, const char* key, bool fallback) {
  json* v = member(o, key);
  if (!v) return fallback;
  if (!v->is_boolean()) return wrong(key, "a boolean");
  return v->get<bool>();
}

// A list: `required` false lets a missing key read as the empty list.
Result<json*> list(json& o, const char* key, bool required) {
  json* v = member(o, key);
  if (!v) {
    if (required) return missing(key);
    // A null pointer is a success that means "no list", so a caller passing `required` false has
    // to test it before use. With `required` true the pointer can be dereferenced at once.
    return static_cast<json*>(nullptr);
  }
  if (!v->is_array()) return wrong(key, "a list");
  return v;
}

// Each element of a list read by `read`.
template <class T, class F>
Result<std::vector<T>> each_of(json& a, F&& read) {
  std::vector<T> out;
  out.reserve(a.size());
  for (auto& v : a) {
    // One bad element fails the whole list; the items read before it are dropped.
    VT_TRY_ASSIGN(T item, read(v));
    out.push_back(std::move(item));
  }
  return out;
}

// The list under `key` read by `read`; a missing key is the empty list.
template <class T, class F>
Result<std::vector<T>> list_of(json& o, const char* key, F&& read) {
  VT_TRY_ASSIGN(json * a, list(o, key, false));
  if (!a) return std::vector<T>{};
  return each_of<T>(*a, std::forward<F>(read));
}

// Order and repeated ids are kept as stored. With `required` false a missing key gives the empty
// list, but a null is still refused.
Result<std::vector<int64_t>> ids(json& o, const char* key, bool required = true) {
  VT_TRY_ASSIGN(json * a, list(o, key, required));
  std::vector<int64_t> out;
  if (!a) return out;
  out.reserve(a->size());
  for (const auto& e : *a) {
    auto n = as_i64(e);
    if (!n) return wrong(key, "a list of 64-bit integers");
    out.push_back(*n);
  }
  return out;
}

Result<std::vector<std::string>> texts(json& o, const char* key) {
  VT_TRY_ASSIGN(json * a, list(o, key, true));
  std::vector<std::string> out;
  out.reserve(a->size());
  for (auto& e : *a) {
    if (!e.is_string()) return wrong(key, "a list of strings");
    out.push_back(std::move(e.get_ref<std::string&>()));
  }
  return out;
}

// [[column, value], …]
Result<std::vector<db::FillEntry>> fills(json& o, const char* key) {
  VT_TRY_ASSIGN(json * a, list(o, key, true));
  std::vector<db::FillEntry> out;
  out.reserve(a->size());
  for (auto& e : *a) {
    // The size is tested before e[0] is touched. ["creator", "x"] passes and ["creator"] does not;
    // the second value may be of any JSON type, as the column decides what belongs there.
    if (!e.is_array() || e.size() != 2 || !e[0].is_string()) return wrong(key, "a list of [column, value] pairs");
    out.push_back(db::FillEntry{std::move(e[0].get_ref<std::string&>()), std::move(e[1])});
  }
  return out;
}

// "manualCategory": a name is a hand-set category, "" a hand-set "none",
// null or a missing key nothing recorded (the category was automatic). A
// category name is never empty, so "" means nothing else.
Result<db::CategoryChoice> manual_category(json& o, const char* key) {
  VT_TRY_ASSIGN(auto t, opt_text(o, key));
  if (!t) return db::CategoryChoice::automatic();
  if (t->empty()) return db::CategoryChoice::none();
  return db::CategoryChoice::set(std::move(*t));
}

// The two flags are required, while a missing label, `of` or base version reads as none.
Result<db::VariantState> variant_from(json& o) {
  if (!o.is_object()) return wrong("variant", "an object or null");
  db::VariantState v;
  VT_TRY_ASSIGN(v.label, opt_text(o, "label"));
  VT_TRY_ASSIGN(v.fix, req_bool(o, "fix"));
  VT_TRY_ASSIGN(v.of, opt_int(o, "of"));
  VT_TRY_ASSIGN(v.base_version_id, opt_int(o, "baseVersionId"));
  VT_TRY_ASSIGN(v.hint_dismissed, req_bool(o, "hintDismissed"));
  return v;
}

Result<db::Fields> fields_from(json& o) {
  // All keys below may be missing, so without this check a stray number under `after` would read
  // as a record with no values instead of failing.
  if (!o.is_object()) return wrong("after", "an object or null");
  db::Fields f;
  VT_TRY_ASSIGN(f.display_name, opt_text(o, "displayName"));
  VT_TRY_ASSIGN(f.version, opt_text(o, "version"));
  VT_TRY_ASSIGN(f.creator, opt_text(o, "creator"));
  VT_TRY_ASSIGN(f.manual_category, manual_category(o, "manualCategory"));
  VT_TRY_ASSIGN(f.variant_label, opt_text(o, "variantLabel"));
  VT_TRY_ASSIGN(f.variant_of, opt_int(o, "variantOf"));
  VT_TRY_ASSIGN(f.archived, bool_or(o, "archived", false));
  return f;
}

// Needs only a map id and a file name: {"mapId":7,"filename":"a"} is a whole entry with no texts,
// an automatic category, archived false and number_known false. Both stored forms of the journal
// read their entries here.
Result<db::Entry> entry_from(json& o) {
  if (!o.is_object()) return Error::json("an entry is no object");
  db::Entry e;
  VT_TRY_ASSIGN(e.map_id, req_int(o, "mapId"));
  VT_TRY_ASSIGN(e.display_name, opt_text(o, "displayName"));
  VT_TRY_ASSIGN(e.version, opt_text(o, "version"));
  VT_TRY_ASSIGN(e.creator, opt_text(o, "creator"));
  VT_TRY_ASSIGN(e.manual_category, manual_category(o, "manualCategory"));
  VT_TRY_ASSIGN(e.filename, req_text(o, "filename"));
  VT_TRY_ASSIGN(e.category_hint, opt_text(o, "categoryHint"));
  // Null and a missing key both leave the variant unset, which tells the undo that no variant part
  // was recorded, as opposed to one recorded with empty values.
  if (json* v = member(o, "variant"); v && !v->is_null()) {
    VT_TRY_ASSIGN(e.variant, variant_from(*v));
  }
  VT_TRY_ASSIGN(e.archived, bool_or(o, "archived", false));
  // With no `after`, the undo resets the map without comparing its present values to what the
  // tidy-up left.
  if (json* a = member(o, "after"); a && !a->is_null()) {
    VT_TRY_ASSIGN(e.after, fields_from(*a));
  }
  // Entries from before the key existed kept their file name unchanged.
  VT_TRY_ASSIGN(e.number_known, bool_or(o, "numberKnown", false));
  // The undo uses the prefix when number_known is true: with prefix "12_", file name "12_a" and a
  // present prefix of "15_", the name wanted back is "15_a".
  VT_TRY_ASSIGN(e.pubg_prefix, opt_text(o, "pubgPrefix"));
  return e;
}

Result<FavoritesStep> favorites_from(json& o) {
  if (!o.is_object()) return wrong("favorites", "an object or null");
  FavoritesStep f;
  VT_TRY_ASSIGN(f.playlist_id, req_int(o, "playlist_id"));
  VT_TRY_ASSIGN(f.name, req_text(o, "name"));
  VT_TRY_ASSIGN(f.map_ids, ids(o, "map_ids"));
  VT_TRY_ASSIGN(f.favorited, ids(o, "favorited"));
  return f;
}

Result<db::Duplicate> duplicate_from(json& o) {
  if (!o.is_object()) return Error::json("a duplicate step is no object");
  db::Duplicate d;
  VT_TRY_ASSIGN(d.keep_id, req_int(o, "keep_id"));
  VT_TRY_ASSIGN(d.gone_id, req_int(o, "gone_id"));
  VT_TRY_ASSIGN(d.label, req_text(o, "label"));
  VT_TRY_ASSIGN(d.filled, fills(o, "filled"));
  VT_TRY_ASSIGN(d.keep_tags, texts(o, "keep_tags"));
  VT_TRY_ASSIGN(d.added_playlists, ids(o, "added_playlists"));
  VT_TRY_ASSIGN(json * shots, list(o, "screenshots", true));
  for (const auto& s : *shots) {
    // A pair of the wrong shape gives no id, and the test below then stops before it reaches s[1],
    // which matters because indexing a const array past its end is undefined. [12, true] becomes
    // id 12, primary.
    auto id = s.is_array() && s.size() == 2 ? as_i64(s[0]) : std::nullopt;
    if (!id || !s[1].is_boolean()) return wrong("screenshots", "a list of [id, primary] pairs");
    d.screenshots.emplace_back(*id, s[1].get<bool>());
  }
  VT_TRY_ASSIGN(d.repointed_variants, ids(o, "repointed_variants"));
  // These three lists may be missing, so that a record without them stays readable.
  VT_TRY_ASSIGN(d.linked_items, ids(o, "linked_items", false));
  VT_TRY_ASSIGN(d.suggested_items, ids(o, "suggested_items", false));
  VT_TRY_ASSIGN(d.declined_items, ids(o, "declined_items", false));
  return d;
}

// The position of each key is part of the format: merge_from_json maps a merge stored as a bare
// list onto these names by index. Swapping two neighbours of the same type, such as linkedItems
// and suggestedItems, would raise no error and put the ids into the wrong fields.
constexpr const char* kMergeKeys[15] = {"keepId",          "goneId",         "label",          "snapshot",
                                        "currentVersionId", "archiveName",    "standby",        "filename",
                                        "filled",          "keepTags",       "addedPlaylists", "repointedVariants",
                                        "linkedItems",     "suggestedItems", "declinedItems"};

// Expects an object; merge_from_json has checked that, or built one from the list form.
Result<MergeRecord> merge_from_object(json& o) {
  MergeRecord r;
  VT_TRY_ASSIGN(r.keep_id, req_int(o, "keepId"));
  VT_TRY_ASSIGN(r.gone_id, req_int(o, "goneId"));
  VT_TRY_ASSIGN(r.label, req_text(o, "label"));
  // Looked up by hand because the snapshot has its own reader, which takes the value over. The
  // null test must come before the move.
  json* snapshot = member(o, "snapshot");
  if (!snapshot) return missing("snapshot");
  VT_TRY_ASSIGN(r.snapshot, db::snapshot_from_json(std::move(*snapshot)));
  VT_TRY_ASSIGN(r.current_version_id, req_int(o, "currentVersionId"));
  VT_TRY_ASSIGN(r.archive_name, req_text(o, "archiveName"));
  VT_TRY_ASSIGN(r.standby, req_bool(o, "standby"));
  VT_TRY_ASSIGN(r.filename, req_text(o, "filename"));
  VT_TRY_ASSIGN(r.filled, fills(o, "filled"));
  VT_TRY_ASSIGN(r.keep_tags, texts(o, "keepTags"));
  VT_TRY_ASSIGN(r.added_playlists, ids(o, "addedPlaylists"));
  VT_TRY_ASSIGN(r.repointed_variants, ids(o, "repointedVariants"));
  // Records written before collections were linked lack the three lists.
  VT_TRY_ASSIGN(r.linked_items, ids(o, "linkedItems", false));
  VT_TRY_ASSIGN(r.suggested_items, ids(o, "suggestedItems", false));
  VT_TRY_ASSIGN(r.declined_items, ids(o, "declinedItems", false));
  return r;
}

// Fits merge_from_json to each_of, which hands out references: the element is moved out of the
// tree and left empty there.
Result<MergeRecord> merge_from(json& m) { return merge_from_json(std::move(m)); }

// Each part may be missing, so {} reads as an empty journal. A null is accepted for `favorites`,
// but not for the three lists.
Result<Journal> journal_from_object(json& o) {
  if (!o.is_object()) return Error::json("not a journal object");
  Journal j;
  VT_TRY_ASSIGN(j.entries, list_of<db::Entry>(o, "entries", entry_from));
  VT_TRY_ASSIGN(j.merges, list_of<MergeRecord>(o, "merges", merge_from));
  if (json* f = member(o, "favorites"); f && !f->is_null()) {
    VT_TRY_ASSIGN(j.favorites, favorites_from(*f));
  }
  VT_TRY_ASSIGN(j.duplicates, list_of<db::Duplicate>(o, "duplicates", duplicate_from));
  return j;
}

// The strict reader's refusal as a Json error.
Error refusal(const strict_json::Failure& f) {
  // NotJson leaves the switch for the general message below it.
  switch (f.refusal) {
    case strict_json::Refusal::RepeatedKey: return Error::json(fmt::format("duplicate field `{}`", f.key));
    case strict_json::Refusal::TooDeep: return Error::json("nested too deeply");
    case strict_json::Refusal::TooLarge: return Error::json("too large");
    case strict_json::Refusal::NotJson: break;
  }
  return Error::json("not a single JSON value");
}

// Repeated keys, excess depth and trailing text are refused here, before a record is built, so the
// readers can take each key as unique.
Result<json> parse(std::string_view text) {
  strict_json::Options options;
  options.max_depth = kMaxDepth;
  auto doc = strict_json::parse(text, options);
  if (!doc) return refusal(doc.error());
  return std::move(doc->value);
}

// --- Writing -----------------------------------------------------------------

ojson opt(const std::optional<std::string>& v) { return v ? ojson(*v) : ojson(); }
// None is written as null instead of leaving the key out; opt_int and opt_text read it back as
// none.
ojson opt(const std::optional<int64_t>& v) { return v ? ojson(*v) : ojson(); }

// The inverse of manual_category: automatic becomes null, a hand-set none becomes "", a set
// category its name. A set category must have a non-empty name, or it would read back as none.
ojson category_json(const db::CategoryChoice& c) {
  switch (c.kind) {
    case db::CategoryChoice::Kind::Auto: return ojson();
    case db::CategoryChoice::Kind::None: return ojson("");
    case db::CategoryChoice::Kind::Set: break;
  }
  return ojson(c.name);
}

// Written as a list of pairs, the form that fills reads: one filled column gives
// [["creator","x"]].
ojson fills_json(const std::vector<db::FillEntry>& filled) {
  ojson a = ojson::array();
  for (const auto& f : filled) a.push_back(ojson::array({ojson(f.column), ojson(f.value)}));
  return a;
}

// The order of the assignments is the order of the keys in the stored text, here and in the
// writers below.
ojson variant_json(const db::VariantState& v) {
  ojson o = ojson::object();
  o["label"] = opt(v.label);
  o["fix"] = v.fix;
  o["of"] = opt(v.of);
  o["baseVersionId"] = opt(v.base_version_id);
  o["hintDismissed"] = v.hint_dismissed;
  return o;
}

ojson fields_json(const db::Fields& f) {
  ojson o = ojson::object();
  o["displayName"] = opt(f.display_name);
  o["version"] = opt(f.version);
  o["creator"] = opt(f.creator);
  o["manualCategory"] = category_json(f.manual_category);
  o["variantLabel"] = opt(f.variant_label);
  o["variantOf"] = opt(f.variant_of);
  o["archived"] = f.archived;
  return o;
}

// An entry without variant or `after` gets null for them, which entry_from reads back as unset.
ojson entry_json(const db::Entry& e) {
  ojson o = ojson::object();
  o["mapId"] = e.map_id;
  o["displayName"] = opt(e.display_name);
  o["version"] = opt(e.version);
  o["creator"] = opt(e.creator);
  o["manualCategory"] = category_json(e.manual_category);
  o["filename"] = e.filename;
  o["categoryHint"] = opt(e.category_hint);
  o["variant"] = e.variant ? variant_json(*e.variant) : ojson();
  o["archived"] = e.archived;
  o["after"] = e.after ? fields_json(*e.after) : ojson();
  o["numberKnown"] = e.number_known;
  o["pubgPrefix"] = opt(e.pubg_prefix);
  return o;
}

// These keys are snake_case, unlike those of an entry. Since favorites_from requires all four, a
// change of style here would make the whole journal unreadable.
ojson favorites_json(const FavoritesStep& f) {
  ojson o = ojson::object();
  o["playlist_id"] = f.playlist_id;
  o["name"] = f.name;
  o["map_ids"] = f.map_ids;
  o["favorited"] = f.favorited;
  return o;
}

ojson duplicate_json(const db::Duplicate& d) {
  ojson o = ojson::object();
  o["keep_id"] = d.keep_id;
  o["gone_id"] = d.gone_id;
  o["label"] = d.label;
  o["filled"] = fills_json(d.filled);
  o["keep_tags"] = d.keep_tags;
  o["added_playlists"] = d.added_playlists;
  ojson shots = ojson::array();
  // Each pair is [id, primary], with the id first as duplicate_from expects.
  for (const auto& [id, primary] : d.screenshots) shots.push_back(ojson::array({id, primary}));
  o["screenshots"] = std::move(shots);
  o["repointed_variants"] = d.repointed_variants;
  o["linked_items"] = d.linked_items;
  o["suggested_items"] = d.suggested_items;
  o["declined_items"] = d.declined_items;
  return o;
}

}  // namespace

// dump throws when a string is not valid UTF-8; the catch turns that into a Result. ordered_json
// throws the same exception types as json, so json::exception covers it.
Result<std::string> compact_text(const ojson& value) {
  try {
    return value.dump();
  } catch (const json::exception& e) {
    return Error::json(e.what());
  }
}

// Writes the object form with the keys of kMergeKeys in the same order; the list form is accepted
// on reading but not produced here.
ojson merge_to_json(const MergeRecord& r) {
  ojson o = ojson::object();
  o["keepId"] = r.keep_id;
  o["goneId"] = r.gone_id;
  o["label"] = r.label;
  o["snapshot"] = db::snapshot_to_json(r.snapshot);
  o["currentVersionId"] = r.current_version_id;
  o["archiveName"] = r.archive_name;
  o["standby"] = r.standby;
  o["filename"] = r.filename;
  o["filled"] = fills_json(r.filled);
  o["keepTags"] = r.keep_tags;
  o["addedPlaylists"] = r.added_playlists;
  o["repointedVariants"] = r.repointed_variants;
  o["linkedItems"] = r.linked_items;
  o["suggestedItems"] = r.suggested_items;
  o["declinedItems"] = r.declined_items;
  return o;
}

ojson merges_to_json(const std::vector<MergeRecord>& list) {
  // Starting from array() makes an empty list come out as [] and not as null, which
  // merges_from_text would refuse.
  ojson a = ojson::array();
  for (const auto& r : list) a.push_back(merge_to_json(r));
  return a;
}

Result<MergeRecord> merge_from_json(json j) {
  if (j.is_object()) return merge_from_object(j);
  // The list form needs exactly 15 values, so the three lists that an object may leave out have to
  // be there. The value at index 3, for example, becomes `snapshot`.
  if (j.is_array() && j.size() == std::size(kMergeKeys)) {
    json o = json::object();
    for (std::size_t i = 0; i < std::size(kMergeKeys); ++i) o[kMergeKeys[i]] = std::move(j[i]);
    return merge_from_object(o);
  }
  return Error::json("a merge is neither an object nor a list of its 15 values");
}

// An empty journal gives {"entries":[],"merges":[],"favorites":null,"duplicates":[]}. Invalid
// UTF-8 shows up in the dump at the end, not while the tree is built.
Result<std::string> journal_to_json(const Journal& journal) {
  ojson o = ojson::object();
  ojson entries = ojson::array();
  for (const auto& e : journal.entries) entries.push_back(entry_json(e));
  o["entries"] = std::move(entries);
  o["merges"] = merges_to_json(journal.merges);
  o["favorites"] = journal.favorites ? favorites_json(*journal.favorites) : ojson();
  ojson duplicates = ojson::array();
  for (const auto& d : journal.duplicates) duplicates.push_back(duplicate_json(d));
  o["duplicates"] = std::move(duplicates);
  return compact_text(o);
}

Result<Journal> journal_from_text(std::string_view text) {
  // A refusal by the parser leaves here with its own message; a failure in the fields ends in the
  // fixed message at the bottom.
  VT_TRY_ASSIGN(json v, parse(text));
  // The two forms, in this order. The first reads only objects and the
  // second only arrays, so the first's partial reading (it moves values out)
  // never spoils the second's.
  if (v.is_object()) {
    if (auto j = journal_from_object(v)) return j;
  } else if (v.is_array()) {
    // The bare list holds entries alone, so merges, duplicates and favourites stay empty. [] is
    // accepted and gives an empty journal.
    if (auto entries = each_of<db::Entry>(v, entry_from)) {
      Journal j;
      j.entries = std::move(entries).value();
      return j;
    }
  }
  return Error::json("data did not match any variant of untagged enum StoredJournal");
}

// Unlike journal_from_text, this passes on the error of the merge that failed, such as a missing
// `keepId`.
Result<std::vector<MergeRecord>> merges_from_text(std::string_view text) {
  VT_TRY_ASSIGN(json v, parse(text));
  if (!v.is_array()) return Error::json("the hand merges are no list");
  return each_of<MergeRecord>(v, merge_from);
}

}  // namespace vantrel::cleanup
