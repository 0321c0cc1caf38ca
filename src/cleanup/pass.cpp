#include "cleanup/pass.hpp"

#include <optional>
#include <string>

#include "cleanup/journal.hpp"
#include "db/settings.hpp"

namespace vantrel::cleanup {
namespace {

// The copy keeps the absence of a journal apart from any text: "-" for none,
// "+" followed by the text.
std::string encode(const std::optional<std::string>& previous) { return previous ? "+" + *previous : "-"; }
std::optional<std::string> decode(const std::string& copy) {
  if (copy.empty() || copy[0] != '+') return std::nullopt;
  return copy.substr(1);
}

// The end of a started pass, on the copy it left (inside the caller's
// transaction).
Status settle(db::Conn& c, const std::optional<std::string>& copy) {
  VT_TRY_ASSIGN(Journal journal, load_journal(c));
  if (!journal.empty()) {
    // The new pass recorded something: the previous journal is given up.
    VT_TRY(db::delete_setting(c, kPendingPassKey));
  } else {
    if (copy) VT_TRY(db::set_setting(c, kJournalKey, decode(*copy)));
    VT_TRY(db::set_setting(c, kPendingPassKey, std::string_view("1")));
  }
  return db::delete_setting(c, kPassPreviousKey);
}

}  // namespace

Result<PassStart> begin_pass(db::Conn& c, bool new_pass) {
  if (!new_pass) {
    VT_TRY_ASSIGN(auto pending, db::get_setting(c, kPendingPassKey));
    if (!pending) return PassStart::Continuing;
  }
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  VT_TRY_ASSIGN(auto copy, db::get_setting(c, kPassPreviousKey));
  VT_TRY_ASSIGN(auto previous, db::get_setting(c, kJournalKey));
  // A copy still here belongs to a pass that was cut off before the start-up
  // could settle it: when that pass left no journal, its own previous text is
  // the one to keep.
  if (copy && !previous) previous = decode(*copy);
  VT_TRY(db::set_setting(c, kPassPreviousKey, std::string_view(encode(previous))));
  VT_TRY(db::delete_setting(c, kJournalKey));
  VT_TRY(tx.commit());
  return PassStart::Started;
}

Status end_pass(db::Conn& c, PassStart start) {
  if (start == PassStart::Continuing) return {};
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  VT_TRY_ASSIGN(auto copy, db::get_setting(c, kPassPreviousKey));
  VT_TRY(settle(c, copy));
  return tx.commit();
}

Status settle_cut_off_pass(db::Conn& c) {
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  VT_TRY_ASSIGN(auto copy, db::get_setting(c, kPassPreviousKey));
  if (!copy) return {};
  VT_TRY(settle(c, copy));
  return tx.commit();
}

}  // namespace vantrel::cleanup
