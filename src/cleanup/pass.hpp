#pragma once
// The pass rule of the tidy-up: the journal of the previous tidy-up stays
// undoable until a new pass has recorded something. Every apply command
// begins a pass (or continues the one of its wizard run), does its work and
// ends the pass, also when the work failed.
//
// While a pass runs, the previous journal's text waits in the catalog under
// `cleanup.pass_previous`, never only in memory: a crash, a kill or a failed
// end step between begin and end would otherwise lose the undo of the
// previous tidy-up for good. The start-up settles a copy that a cut-off pass
// left, as the end step would have. Each step that writes two keys does so
// in one transaction.
#include "core/result.hpp"
#include "db/db.hpp"

namespace vantrel::cleanup {

inline constexpr const char* kPendingPassKey = "cleanup.pending_pass";
inline constexpr const char* kPassPreviousKey = "cleanup.pass_previous";

enum class PassStart {
  Continuing,  // the command adds to the journal in `cleanup.last`
  Started,     // a new pass: the previous journal waits under `cleanup.pass_previous`
};

// `new_pass` false continues unless `cleanup.pending_pass` is set. A start
// copies the previous text (or its absence) aside and deletes
// `cleanup.last`; the text is handled only as text, so a new pass clears an
// unreadable journal too. It never writes `cleanup.pending_pass`.
Result<PassStart> begin_pass(db::Conn& c, bool new_pass);
// After a start: a journal that holds something ends the pass (the marker and
// the copy go); an empty one puts the previous text back and sets
// `cleanup.pending_pass`, so that the next command begins the pass again.
Status end_pass(db::Conn& c, PassStart start);
// At start-up, before any command: a copy left by a pass that was cut off is
// settled as its end step would have settled it.
Status settle_cut_off_pass(db::Conn& c);

}  // namespace vantrel::cleanup
