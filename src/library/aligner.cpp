#include "library/aligner.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "core/io.hpp"
#include "core/language.hpp"
#include "core/logging.hpp"
#include "db/categories.hpp"
#include "naming/category_hint.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::placement {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTarget = "quorvik_lib::placement";

// Up to this many moves share one catalog transaction (one commit, so one
// sync of the catalog, instead of one per move). A crash leaves at most these
// files at their new places with their rows unwritten; the next scan
// recognises each by its hash.
constexpr std::size_t kBatch = 1024;

// The lower-cased names in one folder, read on first use in a pass and kept
// up to date with the align's own moves, so that each taken test sees the
// moves before it without listing the folder again. A file that appears from
// outside in the meantime is still never replaced: the move refuses an
// existing target.
class FolderView {
 public:
  explicit FolderView(fs::path folder) : folder_(std::move(folder)) {}
  const fs::path& path() const { return folder_; }
  void forget() {
    loaded_ = false;
    counts_.clear();
  }
  int count(const std::string& lower) {
    load();
    auto it = counts_.find(lower);
    return it == counts_.end() ? 0 : it->second;
  }
  // Changes made before the first look are in the listing anyway.
  void add(const std::string& lower) {
    if (loaded_) ++counts_[lower];
  }
  void remove(const std::string& lower) {
    if (!loaded_) return;
    auto it = counts_.find(lower);
    if (it != counts_.end() && --it->second <= 0) counts_.erase(it);
  }

 private:
  void load() {
    if (loaded_) return;
    for (const auto& name : io::list_names(folder_).value_or(std::vector<std::string>{}))
      if (text::is_valid_utf8(name)) ++counts_[text::to_lower(name)];
    loaded_ = true;
  }
  fs::path folder_;
  bool loaded_ = false;
  std::unordered_map<std::string, int> counts_;
};

struct Move {
  const PlanEntry* entry;
  const PlacedMap* map;
  fs::path source;
  fs::path dest;
  FolderView* from;
  FolderView* to;
};

class Aligner {
 public:
  Aligner(db::Db& db, const fs::path& ugc, CatalogNames& names)
      : db_(db), root_(ugc), standby_(ugc / kStandby), names_(names) {}

  Status run(std::vector<std::pair<const PlanEntry*, const PlacedMap*>> pending, AlignOutcome& outcome) {
    while (true) {
      progress_ = false;
      root_.forget();
      standby_.forget();
      std::vector<std::pair<const PlanEntry*, const PlacedMap*>> kept;
      for (const auto& [e, m] : pending) {
        if (!step(e, m, outcome)) kept.emplace_back(e, m);
        if (batch_.size() >= kBatch) flush(outcome);
      }
      flush(outcome);
      if (progress_ && !kept.empty()) {
        pending = std::move(kept);
        continue;
      }
      for (const auto& [e, m] : kept)
        outcome.skipped.push_back(SkippedMap{m->id, m->filename,
                                             is_german() ? "„" + e->filename + "“ ist belegt"
                                                         : "“" + e->filename + "” is taken"});
      return {};
    }
  }

 private:
  // One pair: false when its target is taken (kept for the next pass).
  bool step(const PlanEntry* e, const PlacedMap* m, AlignOutcome& outcome) {
    if (m->status != db::MapStatus::Installed) return true;  // only installed maps are candidates
    FolderView& from = m->standby ? standby_ : root_;
    FolderView& to = e->standby ? standby_ : root_;
    auto source = io::child_path(from.path(), m->filename);
    auto dest = io::child_path(to.path(), e->filename);
    if (!source || !dest) {
      outcome.skipped.push_back(
          SkippedMap{m->id, m->filename, error::user_message(!source ? source.error() : dest.error())});
      return true;
    }

    // A name that a move of this batch gave up is still held in the
    // catalog until the batch is written; write it first, so that no row
    // ever names a file that another map's move put there.
    const std::string folded_target = fold(e->filename);
    const std::string folded_source = fold(m->filename);
    if (freed_.count(folded_target)) flush(outcome);

    // Taken: an entry of the destination folder with the same lower-cased
    // name other than the source itself (a change of letter case alone is
    // never blocked), another map's row, or a stored version file.
    const std::string lower_target = text::to_lower(e->filename);
    const std::string lower_source = text::to_lower(m->filename);
    int holders = to.count(lower_target);
    if (&from == &to && lower_source == lower_target) --holders;
    if (holders > 0 || !names_.free_for(folded_target, m->id)) return false;

    Status made = ensure_folder(to);
    if (made) made = io::move_noreplace(*source, *dest);
    if (!made) {
      // A file that appeared at the target since the test is never
      // replaced: the map waits like one whose target is taken.
      if (made.error().kind() == ErrorKind::Io && made.error().io_kind() == IoKind::AlreadyExists) {
        to.add(lower_target);
        return false;
      }
      outcome.skipped.push_back(SkippedMap{m->id, m->filename, error::user_message(made.error())});
      return true;
    }
    from.remove(lower_source);
    to.add(lower_target);
    names_.remove(folded_source, m->id);
    names_.add(folded_target, m->id);
    if (folded_source != folded_target) freed_.insert(folded_source);
    batch_.push_back(Move{e, m, std::move(*source), std::move(*dest), &from, &to});
    return true;
  }

  Status ensure_folder(FolderView& to) {
    if (&to != &standby_ || standby_made_) return {};
    VT_TRY(io::create_folders(standby_.path()));
    standby_made_ = true;
    return {};
  }

  // Writes the rows of the batch's moves in one transaction, after the
  // folders' entries are on disk. A move whose row cannot be written is put
  // back and reported with the catalog's error.
  void flush(AlignOutcome& outcome) {
    if (batch_.empty()) return;
    std::vector<Move> batch = std::move(batch_);
    batch_.clear();
    freed_.clear();

    bool root_dirty = false, standby_dirty = false;
    for (const auto& mv : batch)
      for (const FolderView* f : {mv.from, mv.to}) (f == &root_ ? root_dirty : standby_dirty) = true;
    // The renames reach the disk before the catalog records them.
    if (root_dirty) (void)io::fsync_dir(root_.path());
    if (standby_dirty) (void)io::fsync_dir(standby_.path());

    std::vector<std::optional<Error>> failed(batch.size());
    Status whole = write_rows(batch, failed);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const Move& mv = batch[i];
      std::optional<Error> err = whole ? failed[i] : std::optional<Error>(whole.error());
      if (!err) {
        ++outcome.moved;
        progress_ = true;
        continue;
      }
      put_back(mv);
      outcome.skipped.push_back(SkippedMap{mv.map->id, mv.map->filename, error::user_message(*err)});
    }
  }

  // One transaction. A row whose write fails (a statement error leaves the
  // transaction open) is noted in `failed`; an error that ends the
  // transaction itself is returned: then no row of the batch was written.
  Status write_rows(const std::vector<Move>& batch, std::vector<std::optional<Error>>& failed) {
    VT_TRY_ASSIGN(auto g, db_.lock());
    db::Conn& c = g.conn();
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    if (!categories_) {
      // The keywords do not change while the placement lock is held.
      VT_TRY_ASSIGN(auto keywords, db::category_keywords(c));
      categories_.emplace(keywords);
    }
    // One statement per row, so that a row is written whole or not at all;
    // the hint comes from the name without its number and is kept when the
    // name yields none.
    VT_TRY_ASSIGN(db::Stmt place,
                  c.prepare("UPDATE maps SET filename = ?1, standby = ?2, pubg_prefix = ?3, "
                            "category_hint = COALESCE(?5, category_hint), updated_at = datetime('now') WHERE id = ?4"));
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const PlanEntry& e = *batch[i].entry;
      std::string_view bare = e.filename;
      if (e.prefix && bare.substr(0, e.prefix->size()) == *e.prefix) bare.remove_prefix(e.prefix->size());
      std::optional<std::string> hint = naming::category_hint_for(bare, *categories_);
      Status row = place.reset();
      if (row) row = place.bind_all(e.filename, e.standby, e.prefix, e.map_id, hint);
      if (row) row = place.run();
      if (row) continue;
      if (!c.in_transaction()) return row;  // the catalog rolled the whole batch back
      failed[i] = row.error();
    }
    return tx.commit();
  }

  void put_back(const Move& mv) {
    Status back = io::move_noreplace(mv.dest, mv.source);
    if (!back) {
      log::error(kTarget, "Datei ließ sich nicht zurücklegen: {} → {} ({})", mv.dest.string(), mv.source.string(),
                 back.error().display());
      return;  // the file stays at its new place; the next scan finds it there
    }
    mv.to->remove(text::to_lower(mv.entry->filename));
    mv.from->add(text::to_lower(mv.map->filename));
    names_.remove(fold(mv.entry->filename), mv.map->id);
    names_.add(fold(mv.map->filename), mv.map->id);
  }

  db::Db& db_;
  FolderView root_;
  FolderView standby_;
  CatalogNames& names_;
  std::vector<Move> batch_;
  std::unordered_set<std::string> freed_;  // folded names given up by moves of the batch
  std::optional<naming::CategoryIndex> categories_;
  bool standby_made_ = false;
  bool progress_ = false;
};

}  // namespace

Status carry_out_moves(db::Db& db, const fs::path& ugc, CatalogNames& names,
                       std::vector<std::pair<const PlanEntry*, const PlacedMap*>> pending, AlignOutcome& outcome) {
  Aligner aligner(db, ugc, names);
  return aligner.run(std::move(pending), outcome);
}

}  // namespace vantrel::placement
