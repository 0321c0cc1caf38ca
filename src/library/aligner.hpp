#pragma once
// The moves of an align: each map of `pending` to its planned name and
// folder, in batches that share one catalog transaction, a pair whose target
// is taken retried while others make progress.
#include <filesystem>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "db/db.hpp"
#include "library/catalog_names.hpp"
#include "library/placement.hpp"

namespace vantrel::placement {

// `names` are the catalog's names as the plan saw them; the moves keep them
// up to date. Maps left where they are go to `outcome.skipped`.
Status carry_out_moves(db::Db& db, const std::filesystem::path& ugc, CatalogNames& names,
                       std::vector<std::pair<const PlanEntry*, const PlacedMap*>> pending, AlignOutcome& outcome);

}  // namespace vantrel::placement
