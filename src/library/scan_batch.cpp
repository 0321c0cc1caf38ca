// The scan's write batches: one hold of the catalog's lock and one
// transaction over the catalog work of many files, ended by time.
#include "library/scan_state.hpp"

namespace vantrel::scanner::detail {

Result<db::Conn*> Batch::conn() {
  if (!guard_) {
    VT_TRY_ASSIGN(auto g, db_.lock());
    guard_.emplace(std::move(g));
    auto tx = guard_->conn().begin();
    if (!tx) {
      guard_.reset();
      return std::move(tx).error();
    }
    tx_.emplace(std::move(tx).value());
    files_ = 0;
    started_ = Clock::now();
  }
  return &guard_->conn();
}

Result<bool> Batch::content_known(const std::string& hash) {
  VT_TRY_ASSIGN(db::Conn * c, conn());
  return c->exists("SELECT 1 FROM maps WHERE file_hash = ?1 AND status IS NOT 'wishlist' LIMIT 1", hash);
}

Status Batch::file_done() {
  if (guard_ && (++files_ >= kBatchFiles || Clock::now() - started_ >= kBatchTime)) return end();
  return {};
}

Status Batch::end() {
  Status s;
  if (tx_) {
    s = tx_->commit();
    tx_.reset();
  }
  guard_.reset();
  return s;
}

}  // namespace vantrel::scanner::detail
