#include "db/db.hpp"

// The pre-update hook is declared only with this switch; Debian's SQLite is
// built with it (see the comment at the top of db/db.hpp).
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <system_error>

#include "core/io.hpp"
#include "core/logging.hpp"
#include "db/derived_library.hpp"
#include "db/migrations.hpp"
#include "db/schema.hpp"
#include "db/settings.hpp"
#include "platform/file_lock.hpp"
#include "platform/files.hpp"

namespace vantrel::db {

namespace {
// Through the project's logger: its filter, its line format, stderr only.
constexpr const char* kLogTarget = "quorvik_lib::db";
}  // namespace

Error sqlite_error(sqlite3* db, int rc, std::string_view context) {
  std::string msg;
  if (!context.empty()) {
    msg.append(context);
    msg += ": ";
  }
  // The connection's message is the detailed one when it belongs to this rc.
  const char* text = nullptr;
  if (db && sqlite3_errcode(db) == rc) text = sqlite3_errmsg(db);
  if (!text) text = sqlite3_errstr(rc);
  msg += text ? text : "unknown error";
  return Error::db(std::move(msg), rc);
}

bool is_unreadable_file(const Error& e) {
  const int primary = e.sqlite_code() & 0xff;
  return e.kind() == ErrorKind::Db && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB);
}

// ---- Stmt -------------------------------------------------------------------

Stmt& Stmt::operator=(Stmt&& o) noexcept {
  if (this != &o) {
    release();
    conn_ = o.conn_;
    st_ = std::exchange(o.st_, nullptr);
    slot_ = std::exchange(o.slot_, -1);
  }
  return *this;
}

Stmt::~Stmt() { release(); }

void Stmt::release() noexcept {
  if (!st_) return;
  if (slot_ >= 0 && conn_) {
    conn_->give_back(slot_);
  } else {
    sqlite3_finalize(st_);
  }
  st_ = nullptr;
  slot_ = -1;
}

Status Stmt::check(int rc) {
  if (rc == SQLITE_OK) return {};
  return sqlite_error(conn_ ? conn_->raw() : nullptr, rc);
}

Status Stmt::bind(int idx, std::nullptr_t) { return check(sqlite3_bind_null(st_, idx)); }
Status Stmt::bind(int idx, int64_t v) { return check(sqlite3_bind_int64(st_, idx, v)); }
Status Stmt::bind(int idx, double v) { return check(sqlite3_bind_double(st_, idx, v)); }
Status Stmt::bind(int idx, std::string_view v) {
  return check(sqlite3_bind_text64(st_, idx, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}
Status Stmt::bind(int idx, const Value& v) {
  struct Visit {
    Stmt* s;
    int i;
    Status operator()(std::monostate) { return s->bind(i, nullptr); }
    Status operator()(int64_t x) { return s->bind(i, x); }
    Status operator()(double x) { return s->bind(i, x); }
    Status operator()(const std::string& x) { return s->bind(i, std::string_view(x)); }
    Status operator()(const Blob& b) {
      return s->check(sqlite3_bind_blob64(s->st_, i, b.bytes.data(), b.bytes.size(), SQLITE_TRANSIENT));
    }
  };
  return std::visit(Visit{this, idx}, v);
}

Status Stmt::reset() {
  sqlite3_reset(st_);
  return check(sqlite3_clear_bindings(st_));
}

Result<bool> Stmt::step() {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Error e = sqlite_error(conn_ ? conn_->raw() : nullptr, rc);
  sqlite3_reset(st_);
  return e;
}

Status Stmt::run() {
  while (true) {
    VT_TRY_ASSIGN(bool row, step());
    if (!row) return {};
  }
}

int Stmt::column_count() const { return sqlite3_column_count(st_); }
std::string Stmt::column_name(int i) const {
  const char* n = sqlite3_column_name(st_, i);
  return n ? n : "";
}
bool Stmt::is_null(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
int64_t Stmt::col_int(int i) const { return sqlite3_column_int64(st_, i); }
double Stmt::col_double(int i) const { return sqlite3_column_double(st_, i); }
std::string Stmt::col_text(int i) const {
  const unsigned char* t = sqlite3_column_text(st_, i);
  int n = sqlite3_column_bytes(st_, i);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}
std::optional<int64_t> Stmt::col_opt_int(int i) const {
  if (is_null(i)) return std::nullopt;
  return col_int(i);
}
std::optional<std::string> Stmt::col_opt_text(int i) const {
  if (is_null(i)) return std::nullopt;
  return col_text(i);
}
Value Stmt::col_value(int i) const {
  switch (sqlite3_column_type(st_, i)) {
    case SQLITE_INTEGER: return col_int(i);
    case SQLITE_FLOAT: return col_double(i);
    case SQLITE_TEXT: return col_text(i);
    case SQLITE_BLOB: {
      auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st_, i));
      int n = sqlite3_column_bytes(st_, i);
      return Blob{std::vector<unsigned char>(p, p + n)};
    }
    default: return std::monostate{};
  }
}

// ---- Tx / Savepoint ---------------------------------------------------------

Tx::~Tx() { rollback(); }

Status Tx::commit() {
  if (!conn_) return Error::db("transaction already ended");
  Status s = nested_.conn_ ? nested_.release() : conn_->exec("COMMIT");
  if (s) conn_ = nullptr;  // on failure the destructor rolls back
  return s;
}

void Tx::rollback() {
  if (!conn_) return;
  if (nested_.conn_) nested_.rollback();
  else if (conn_->in_transaction()) (void)conn_->exec("ROLLBACK");
  conn_ = nullptr;
}

Savepoint::~Savepoint() { rollback(); }

Status Savepoint::release() {
  if (!conn_) return Error::db("savepoint already ended");
  Status s = conn_->exec("RELEASE \"" + name_ + "\"");
  if (s) conn_ = nullptr;
  return s;
}

void Savepoint::rollback() {
  if (!conn_) return;
  // SQLite calls no rollback hook for a savepoint: what was derived from
  // its writes in the meantime must be read again all the same.
  conn_->note_rolled_back_savepoint();
  if (conn_->in_transaction()) {
    (void)conn_->exec("ROLLBACK TO \"" + name_ + "\"");
    (void)conn_->exec("RELEASE \"" + name_ + "\"");
  }
  conn_ = nullptr;
}

// ---- Conn -------------------------------------------------------------------

// A few dozen statements, found by their SQL text. A statement is handed to
// one `Stmt` at a time; a second use of the same text while the first is
// still alive (a nested query) gets a statement of its own.
struct Conn::StmtCache {
  static constexpr size_t kSlots = 64;
  struct Slot {
    std::string sql;
    size_t hash = 0;
    sqlite3_stmt* st = nullptr;
    bool in_use = false;
    uint64_t used = 0;  // for replacing the least recently used
  };
  std::vector<Slot> slots;
  uint64_t clock = 0;

  ~StmtCache() {
    for (auto& s : slots) {
      if (s.st) sqlite3_finalize(s.st);
    }
  }
};

// What the hooks gather: the generation, the changes since the last take,
// the last data version seen, and where the map id stands in the tables
// whose rows belong to a map.
namespace {
// Each connection counts from its own base, so that generations of two
// catalogs opened one after the other in a process never meet.
uint64_t generation_base() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(uint64_t{1} << 40);
}
}  // namespace

struct Conn::Tracking {
  uint64_t generation = generation_base();
  CatalogChanges changes;
  // What the open transaction touched so far: a rollback gives it back to
  // `changes`, so that what was followed inside is read again.
  CatalogChanges in_tx{false};
  int64_t data_version = -1;
  int screenshots_map = -1, versions_map = -1, playlist_maps_map = -1;
};

Conn::Conn(sqlite3* db) : db_(db) {}

Conn::Conn(Conn&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)),
      cache_(std::move(o.cache_)),
      tracking_(std::move(o.tracking_)),
      derived_(std::move(o.derived_)) {
  if (tracking_) {
    sqlite3_preupdate_hook(db_, &Conn::on_preupdate, this);
    sqlite3_rollback_hook(db_, &Conn::on_rollback, this);
    sqlite3_commit_hook(db_, &Conn::on_commit, this);
  }
}

Conn::~Conn() {
  derived_.reset();
  cache_.reset();  // statements first: the connection closes only without them
  if (db_) sqlite3_close_v2(db_);
}

Status Conn::enable_change_tracking() {
  if (tracking_) return {};
  auto t = std::make_unique<Tracking>();
  auto at = [&](std::string_view table, int& out) -> Status {
    VT_TRY_ASSIGN(auto cols, table_columns(table));
    for (std::size_t i = 0; i < cols.size(); ++i)
      if (cols[i] == "map_id") out = static_cast<int>(i);
    if (out < 0) return Error::db("no map_id in " + std::string(table));
    return {};
  };
  VT_TRY(at("screenshots", t->screenshots_map));
  VT_TRY(at("map_versions", t->versions_map));
  VT_TRY(at("playlist_maps", t->playlist_maps_map));
  VT_TRY_ASSIGN(t->data_version, query_int("PRAGMA data_version"));
  tracking_ = std::move(t);
  sqlite3_preupdate_hook(db_, &Conn::on_preupdate, this);
  sqlite3_rollback_hook(db_, &Conn::on_rollback, this);
  sqlite3_commit_hook(db_, &Conn::on_commit, this);
  return {};
}

namespace {
void merge_changes(CatalogChanges& into, const CatalogChanges& from) {
  into.everything = into.everything || from.everything;
  into.maps.insert(from.maps.begin(), from.maps.end());
  into.playlists = into.playlists || from.playlists;
  into.versions = into.versions || from.versions;
  into.categories = into.categories || from.categories;
  into.settings = into.settings || from.settings;
}
}  // namespace

void Conn::on_preupdate(void* self, sqlite3* db, int op, const char* schema, const char* table, long long old_key,
                        long long new_key) {
  Tracking& t = *static_cast<Conn*>(self)->tracking_;
  ++t.generation;
  if (std::strcmp(schema, "main") != 0) return;
  // Noted in the changes, and in the open transaction's record too.
  const bool in_tx = sqlite3_get_autocommit(db) == 0;
  for (CatalogChanges* target : {&t.changes, in_tx ? &t.in_tx : nullptr}) {
    if (target) note_row(t, *target, db, op, table, old_key, new_key);
  }
}

void Conn::note_row(Tracking& t, CatalogChanges& ch, sqlite3* db, int op, const char* table, long long old_key,
                    long long new_key) {
  if (ch.everything) return;
  const std::string_view name(table);
  // The map a row of a belonging table refers to, before and after.
  auto note_map_column = [&](int col) {
    sqlite3_value* v = nullptr;
    if (op != SQLITE_INSERT && sqlite3_preupdate_old(db, col, &v) == SQLITE_OK && v &&
        sqlite3_value_type(v) == SQLITE_INTEGER)
      ch.maps.insert(sqlite3_value_int64(v));
    v = nullptr;
    if (op != SQLITE_DELETE && sqlite3_preupdate_new(db, col, &v) == SQLITE_OK && v &&
        sqlite3_value_type(v) == SQLITE_INTEGER)
      ch.maps.insert(sqlite3_value_int64(v));
  };
  if (name == "maps") {
    if (op != SQLITE_INSERT) ch.maps.insert(old_key);
    if (op != SQLITE_DELETE) ch.maps.insert(new_key);
  } else if (name == "playlist_maps") {
    note_map_column(t.playlist_maps_map);
  } else if (name == "screenshots") {
    note_map_column(t.screenshots_map);
  } else if (name == "map_versions") {
    note_map_column(t.versions_map);
    ch.versions = true;
  } else if (name == "playlists") {
    ch.playlists = true;
  } else if (name == "categories") {
    ch.categories = true;
  } else if (name == "settings") {
    ch.settings = true;
  }
}

void Conn::on_rollback(void* self) {
  Tracking& t = *static_cast<Conn*>(self)->tracking_;
  ++t.generation;
  merge_changes(t.changes, t.in_tx);
  t.in_tx = CatalogChanges{false};
}

int Conn::on_commit(void* self) {
  static_cast<Conn*>(self)->tracking_->in_tx = CatalogChanges{false};
  return 0;  // the commit goes ahead
}

void Conn::note_rolled_back_savepoint() {
  if (!tracking_) return;
  // The rows the savepoint undid are among those the transaction touched:
  // they are read again, together with the transaction's others.
  ++tracking_->generation;
  merge_changes(tracking_->changes, tracking_->in_tx);
}

void Conn::note_everything() {
  if (!tracking_) return;
  ++tracking_->generation;
  tracking_->changes = CatalogChanges{};
}

uint64_t Conn::generation() {
  if (!tracking_) return 0;
  auto v = query_opt_int("PRAGMA data_version");
  // A data version that cannot be read counts as a change: nothing kept is
  // trusted without it.
  if (!v || !*v || **v != tracking_->data_version) {
    note_everything();
    if (v && *v) tracking_->data_version = **v;
  }
  return tracking_->generation;
}

CatalogChanges Conn::take_changes() {
  if (!tracking_) return CatalogChanges{};
  CatalogChanges out = std::move(tracking_->changes);
  tracking_->changes = CatalogChanges{};
  tracking_->changes.everything = false;
  return out;
}

void Conn::enable_statement_cache() {
  if (!cache_) cache_ = std::make_unique<StmtCache>();
}

void Conn::give_back(int slot) noexcept {
  auto& s = cache_->slots[static_cast<size_t>(slot)];
  // Ends a read still open and frees the bound values; the next user binds
  // its own.
  sqlite3_reset(s.st);
  sqlite3_clear_bindings(s.st);
  s.in_use = false;
}

Result<Stmt> Conn::prepare_raw(std::string_view sql) {
  size_t hash = 0;
  StmtCache::Slot* target = nullptr;  // where a new statement is kept
  if (cache_) {
    hash = std::hash<std::string_view>{}(sql);
    auto& slots = cache_->slots;
    for (size_t i = 0; i < slots.size(); ++i) {
      auto& s = slots[i];
      if (s.hash != hash || s.sql != sql) continue;
      if (s.in_use) continue;  // a nested use: another copy, or one of its own
      s.in_use = true;
      s.used = ++cache_->clock;
      return Stmt(this, s.st, static_cast<int>(i));
    }
    if (slots.size() < StmtCache::kSlots) {
      target = &slots.emplace_back();
    } else {
      for (auto& s : slots) {
        if (!s.in_use && (!target || s.used < target->used)) target = &s;
      }
    }
  }
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), target ? SQLITE_PREPARE_PERSISTENT : 0,
                              &st, nullptr);
  if (rc != SQLITE_OK || !st) {
    Error e = rc != SQLITE_OK ? sqlite_error(db_, rc) : Error::db("empty statement");
    if (st) sqlite3_finalize(st);
    if (target && !target->st) cache_->slots.pop_back();  // the slot just added
    return e;
  }
  if (!target) return Stmt(this, st);
  if (target->st) sqlite3_finalize(target->st);
  target->sql.assign(sql);
  target->hash = hash;
  target->st = st;
  target->in_use = true;
  target->used = ++cache_->clock;
  return Stmt(this, st, static_cast<int>(target - cache_->slots.data()));
}

Status Conn::exec(std::string_view sql) {
  std::string text(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc == SQLITE_OK) return {};
  std::string msg = err ? err : (sqlite3_errstr(rc) ? sqlite3_errstr(rc) : "unknown error");
  sqlite3_free(err);
  return Error::db(std::move(msg), rc);
}

Result<Tx> Conn::begin() {
  // SQLite's savepoints of one name form a stack, so nested transactions
  // release and roll back innermost first.
  if (in_transaction()) {
    VT_TRY_ASSIGN(Savepoint nested, savepoint("vt_tx"));
    return Tx(this, std::move(nested));
  }
  VT_TRY(exec("BEGIN IMMEDIATE"));
  return Tx(this);
}

Result<Savepoint> Conn::savepoint(std::string_view name) {
  std::string n(name);
  for (char ch : n) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
    if (!ok) return Error::db("invalid savepoint name");
  }
  if (n.empty()) return Error::db("invalid savepoint name");
  VT_TRY(exec("SAVEPOINT \"" + n + "\""));
  return Savepoint(this, std::move(n));
}

bool Conn::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }
int64_t Conn::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
int64_t Conn::changes() const { return sqlite3_changes64(db_); }
Error Conn::last_error() const { return sqlite_error(db_, sqlite3_errcode(db_)); }

Result<std::vector<std::string>> Conn::table_columns(std::string_view table) {
  // table_info as a table-valued function takes the table name as a bound value.
  VT_TRY_ASSIGN(Stmt st, prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid", table));
  std::vector<std::string> cols;
  VT_TRY(st.each([&](Stmt& r) {
    if (!r.is_null(0)) cols.push_back(r.col_text(0));
  }));
  return cols;
}

// ---- Guard / Db -------------------------------------------------------------

Guard::Guard(Db* db, std::unique_lock<SpinMutex> lk, Conn* c)
    : db_(db), lk_(std::move(lk)), conn_(c), uncaught_(std::uncaught_exceptions()) {}

Guard::Guard(Guard&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)), lk_(std::move(o.lk_)), conn_(o.conn_), uncaught_(o.uncaught_) {}

Guard::~Guard() {
  if (!db_ || !lk_.owns_lock()) return;
  if (std::uncaught_exceptions() > uncaught_) {
    // A fault while holding the lock: the connection's state is unknown.
    db_->poisoned_ = true;
  } else if (conn_->in_transaction()) {
    // A transaction left open would make the next holder's BEGIN fail.
    log::warn(kLogTarget, "Transaktion beim Freigeben noch offen, zurückgerollt");
    (void)conn_->exec("ROLLBACK");
  }
}

Db::Db(std::filesystem::path path, sqlite3* raw) : path_(std::move(path)), conn_(new Conn(raw)) {}

Db::~Db() = default;

Result<Guard> Db::lock() {
  std::unique_lock<SpinMutex> lk(mu_);
  if (poisoned_) return Error::db("DB-Mutex poisoned");
  return Guard(this, std::move(lk), conn_.get());
}

// ---- bulk writes ------------------------------------------------------------

namespace {
// SQLite's defaults, which every other command runs with.
constexpr const char* kUsualWriting =
    "PRAGMA synchronous = FULL; PRAGMA wal_autocheckpoint = 1000; PRAGMA cache_size = -2000;";
}  // namespace

BulkWrites::BulkWrites(Db& db) : db_(db) {
  auto g = db_.lock();
  if (!g) return;
  Status s = g->conn().exec("PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0; PRAGMA cache_size = -" +
                            std::to_string(kBulkCacheMiB * 1024) + ";");
  if (!s) log::warn(kLogTarget, "Einstellungen für lange Schreibläufe nicht gesetzt: {}", s.error().display());
}

BulkWrites::~BulkWrites() {
  auto g = db_.lock();
  if (!g) return;
  Conn& c = g->conn();
  // The one checkpoint of the run; PASSIVE waits for no reader of another
  // program, whose part the next automatic checkpoint takes.
  Status s = c.exec("PRAGMA wal_checkpoint(PASSIVE);");
  if (s) s = c.exec(kUsualWriting);
  if (!s) log::warn(kLogTarget, "Einstellungen nach langem Schreiblauf nicht zurückgesetzt: {}", s.error().display());
}

// ---- opening ----------------------------------------------------------------

namespace {

constexpr int kBusyTimeoutMs = 10000;

// A complete copy of the catalog beside it, made under a temporary name of
// its own and put in place by the platform's careful steps only when
// complete, so an interrupted copy is made again and no file is replaced.
Status make_backup_copy(const std::filesystem::path& src, const std::filesystem::path& dst) {
  VT_TRY_ASSIGN(std::filesystem::path tmp, io::from_platform(platform::create_temp_file(dst)));
  std::error_code ec;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(src.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    Error e = sqlite_error(raw, rc, src.string());
    sqlite3_close_v2(raw);
    std::filesystem::remove(tmp, ec);
    return e;
  }
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  Status s;
  {
    Conn c = Conn::adopt(raw);  // closes `raw`
    s = c.run("VACUUM INTO ?1", text_of(tmp));
  }
  if (!s) {
    std::filesystem::remove(tmp, ec);
    return s;
  }
  return io::from_platform(platform::place_file(tmp, dst));
}

}  // namespace

std::string text_of(const std::filesystem::path& p) { return p.string(); }

Conn Conn::adopt(sqlite3* raw) { return Conn(raw); }

Result<sqlite3*> open_connection(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    Error e = sqlite_error(raw, rc, path.string());
    sqlite3_close_v2(raw);
    return e;
  }
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  sqlite3_extended_result_codes(raw, 1);
  // Foreign keys first: the REFERENCES actions hold only with them on.
  const char* setup =
      "PRAGMA foreign_keys = ON;"
      "PRAGMA trusted_schema = OFF;"
      "PRAGMA journal_mode = WAL;";
  char* err = nullptr;
  rc = sqlite3_exec(raw, setup, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    Error e = Error::db(err ? err : sqlite3_errstr(rc), rc);
    sqlite3_free(err);
    sqlite3_close_v2(raw);
    return e;
  }
  return raw;
}

Result<std::unique_ptr<Db>> Db::open(const std::filesystem::path& path) {
  std::error_code ec;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return Error::io(ec.value(), path.parent_path().string());
  }
  // Two programs started at once on one data folder would both create the
  // schema, or both copy and upgrade an old catalog, each undoing the other's
  // steps. The second waits here until the first has opened the catalog
  // completely, then finds it current.
  std::filesystem::path lock_path = path;
  lock_path += kOpenLockSuffix;
  VT_TRY_ASSIGN(auto held, io::from_platform(platform::lock_file(lock_path, /*wait=*/true)));
  return open_locked(path);
}

Result<std::unique_ptr<Db>> Db::open_locked(const std::filesystem::path& path) {
  std::error_code ec;
  bool existed = std::filesystem::exists(path, ec) && !ec;

  if (existed) {
    VT_TRY_ASSIGN(int32_t stored, schema_version(path));
    if (stored > SCHEMA_VERSION) return Error::db_too_new(stored, SCHEMA_VERSION);
    if (stored >= 1 && stored < SCHEMA_VERSION) {
      std::filesystem::path bak = path;
      bak += ".bak-v" + std::to_string(stored);
      std::error_code bec;
      if (!std::filesystem::exists(bak, bec)) {
        VT_TRY(make_backup_copy(path, bak));
        log::info(kLogTarget, "DB-Sicherung vor Migration: {}", bak.string());
      }
    }
  }

  VT_TRY_ASSIGN(sqlite3* raw, open_connection(path));
  std::unique_ptr<Db> db(new Db(path, raw));
  {
    auto g = db->lock();
    if (!g) return Error::db("DB-Mutex poisoned beim Migrations-Run");
    Conn& c = g->conn();
    VT_TRY(c.exec(schema::kSchemaVersionTable));
    int64_t current = 0;
    if (auto v = max_schema_version(c); v && *v) current = **v;
    VT_TRY(run_migrations(c, current));
    auto after = max_schema_version(c);
    if (!after || !*after || **after != SCHEMA_VERSION) {
      std::string found = (after && *after) ? "Some(" + std::to_string(**after) + ")" : "None";
      return Error::config("Schema-Version-Mismatch: code expects " + std::to_string(SCHEMA_VERSION) +
                           ", db has " + found);
    }
    VT_TRY(c.exec(schema::kForeignKeyIndexes));
    // Once: a stored "off" of the creator option from older versions is dropped.
    auto reset = setting_value(c, kCreatorReset);
    if (!reset) {
      VT_TRY_ASSIGN(bool present, c.exists("SELECT 1 FROM settings WHERE key = ?1", kCreatorReset));
      if (present) return std::move(reset).error();
      VT_TRY_ASSIGN(auto tx, c.begin());
      VT_TRY(c.run("DELETE FROM settings WHERE key = ?1 AND value = '0'", "pubg_name.creator"));
      VT_TRY(c.run("INSERT INTO settings (key, value) VALUES (?1, '1')", kCreatorReset));
      VT_TRY(tx.commit());
    }
  }
  db->conn_->enable_statement_cache();  // the schema is final now
  VT_TRY(db->conn_->enable_change_tracking());
  VT_TRY(db->init_history_base_marker());
  VT_TRY(db->ensure_quick_collection());
  VT_TRY(db->reset_legacy_pubg_selection());
  if (!existed) VT_TRY(db->store_setup_done(false));
  return db;
}

Status Db::init_history_base_marker() {
  VT_TRY_ASSIGN(auto v, get_setting(kHistoryBase));
  if (v) return {};
  VT_TRY_ASSIGN(int64_t max_id, with([](Conn& c) {
    return c.query_int("SELECT COALESCE(MAX(id), 0) FROM map_filename_history");
  }));
  return set_setting(kHistoryBase, std::to_string(max_id));
}

Status Db::reset_legacy_pubg_selection() {
  return with([](Conn& c) -> Status {
    VT_TRY_ASSIGN(int64_t n, c.query_int("SELECT COUNT(*) FROM playlists WHERE active = 1"));
    VT_TRY_ASSIGN(int64_t empty, c.query_int(
        "SELECT EXISTS (SELECT 1 FROM playlists p WHERE p.active = 1 AND NOT EXISTS ("
        "SELECT 1 FROM playlist_maps pm JOIN maps m ON m.id = pm.map_id "
        "WHERE pm.playlist_id = p.id AND m.status = 'installed'))"));
    if (n < 2 && !empty) return {};
    VT_TRY(c.run("UPDATE playlists SET active = 0 WHERE active = 1"));
    log::info(kLogTarget, "Auswahl „In PUBG“ zurückgesetzt (Altbestand: {} aktiv, leer: {})", n,
              empty ? "true" : "false");
    return {};
  });
}

Result<std::vector<std::string>> text_column_rows(Stmt& st) {
  std::vector<std::string> out;
  VT_TRY(st.each([&](Stmt& s) { out.push_back(s.col_text(0)); }));
  return out;
}

}  // namespace vantrel::db
