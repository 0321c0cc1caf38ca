/*
 * Carries out the user's decisions on the suggested groups, one pick after another, between a
 * begin_pass and an end_pass. A pick goes to a merge, duplicate or link step when it is applied
 * and to a stored rejection when it is not. The outcome of a pick becomes a row in the results
 * instead of ending the loop.
 */
#include "cleanup/group_picks.hpp"

#include "cleanup/distinct_pairs.hpp"
#include "cleanup/duplicate_merge.hpp"
#include "cleanup/merge.hpp"
#include "cleanup/pass.hpp"
#include "cleanup/variant_link.hpp"
#include "db/db.hpp"
#include "db/variants.hpp"

namespace vantrel::cleanup {

Error suggestion_gone() {
  return Error::user("Der Vorschlag passt nicht mehr – bitte neu aufräumen.",
                     "The suggestion no longer fits — please tidy up again.");
}

Status apply_group_pick(db::Db& db, const std::filesystem::path& ugc, const GroupPick& p) {
  if (!p.apply) {
    // A rejected version or duplicate is remembered as a pair of ids, while a rejected fix or
    // variant dismisses the hint on other_id alone.
    if (p.kind == GroupKind::Version || p.kind == GroupKind::Duplicate)
      return add_distinct_pair(db, p.keep_id, p.other_id);
    return db.with([&](db::Conn& c) { return db::dismiss_variant_hint(c, p.other_id); });
  }
  switch (p.kind) {
    case GroupKind::Version: return merge_as_versions(db, ugc, p.keep_id, p.other_id, false);
    case GroupKind::Duplicate: return merge_duplicates(db, ugc, p.keep_id, p.other_id);
    case GroupKind::Fix: return link_variant(db, ugc, p.keep_id, p.other_id, true, p.archive_original);
    case GroupKind::Variant: return link_variant(db, ugc, p.keep_id, p.other_id, false, p.archive_original);
  }
  return {};
}

Result<std::vector<GroupResult>> apply_cleanup_groups(db::Db& db, const std::filesystem::path& ugc,
                                                      const std::vector<GroupPick>& picks, bool new_pass) {
  VT_TRY_ASSIGN(PassStart start, db.with([&](db::Conn& c) { return begin_pass(c, new_pass); }));
  std::vector<GroupResult> results;
  results.reserve(picks.size());
  for (const GroupPick& p : picks) {
    // A failed pick is turned into a result here; using VT_TRY instead would skip the remaining
    // picks and end_pass.
    Status done = apply_group_pick(db, ugc, p);
    results.push_back(done ? GroupResult{p.other_id, true, std::nullopt}
                           : GroupResult{p.other_id, false, error::user_message(done.error())});
  }
  VT_TRY(db.with([&](db::Conn& c) { return end_pass(c, start); }));
  return results;
}

}  // namespace vantrel::cleanup
