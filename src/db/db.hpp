#pragma once
// The catalog handle: one SQLite connection behind one non-re-entrant lock.
//
//   VT_TRY_ASSIGN(auto g, db.lock());          // or db.with([&](Conn& c) {...})
//   Conn& c = g.conn();
//   VT_TRY_ASSIGN(auto tx, c.begin());        // BEGIN IMMEDIATE; rolled back unless committed
//   VT_TRY(c.run("UPDATE maps SET rating = ?1 WHERE id = ?2", rating, id));
//   VT_TRY_ASSIGN(auto st, c.prepare("SELECT id, filename FROM maps WHERE status = ?1", "installed"));
//   while (true) { VT_TRY_ASSIGN(bool row, st.step()); if (!row) break; st.col_int(0); ... }
//   VT_TRY(tx.commit());
//
// Every operation on the catalog is written on `Conn&`; the caller holds the
// lock. Operations that lock for themselves are the `Db` members and the free
// functions taking `Db&`. Nothing locks twice: a composed operation locks once
// and calls the `Conn&` forms. Every value is bound, never put into SQL text.
//
// The catalog generation. What depends on every map (in-game names with
// their collision levels, proposed file names, the placement plan) is
// derived once and kept for one generation of the catalog. Every write
// moves the generation, without the writer doing anything for it: the
// connection's pre-update hook counts every row that any statement changes
// (also inside triggers and foreign key actions) and notes which maps it
// belongs to, a rollback gives back what the transaction touched, and a
// commit of another connection or program shows as a new `PRAGMA
// data_version`. (The hook needs SQLite built with the pre-update hook, as
// Debian's is.)
//
//   uint64_t g = c.generation();   // under the lock; equal numbers: nothing was written in between
//   CatalogChanges ch = c.take_changes();  // what changed since the last take (the kept library's)
//   VT_TRY_ASSIGN(const DerivedLibrary* lib, derived_library(c));   // db/derived_library.hpp
//
// So a new command writes through `Conn` as it always does and cannot
// forget to move the generation; code that keeps its own derived state
// compares generations and never keeps anything across a change of it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.hpp"
#include "core/spin.hpp"
#include "naming/categories.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace vantrel::db {

// The schema version this program writes and understands.
inline constexpr int32_t SCHEMA_VERSION = 18;

// A column value as SQLite stores it.
struct Blob {
  std::vector<unsigned char> bytes;
  bool operator==(const Blob&) const = default;
};
using Value = std::variant<std::monostate, int64_t, double, std::string, Blob>;

class Conn;
class DerivedLibrary;

// What the writes since the last `Conn::take_changes` touched, as far as
// the kept library reads it.
struct CatalogChanges {
  CatalogChanges() = default;
  explicit CatalogChanges(bool all) : everything(all) {}
  // Follow nothing, derive afresh: another connection wrote, or nothing was
  // taken yet.
  bool everything = true;
  std::unordered_set<int64_t> maps;  // maps whose own rows, playlist places, pictures or versions changed
  bool playlists = false;            // the playlists' own rows (order, favourites, …)
  bool versions = false;             // rows of map_versions (stored file names, current versions)
  bool categories = false;           // the category table
  bool settings = false;             // the settings table
};

// A prepared statement; finalized on destruction. Parameters are 1-based,
// columns 0-based (as in SQLite).
class Stmt {
 public:
  Stmt() = default;
  Stmt(Stmt&& o) noexcept : conn_(o.conn_), st_(std::exchange(o.st_, nullptr)), slot_(std::exchange(o.slot_, -1)) {}
  Stmt& operator=(Stmt&& o) noexcept;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt();

  // Binding. Integers and bool bind as INTEGER, std::nullopt / nullptr /
  // an empty optional as NULL, text as TEXT (copied).
  Status bind(int idx, std::nullptr_t);
  Status bind(int idx, std::nullopt_t) { return bind(idx, nullptr); }
  Status bind(int idx, int64_t v);
  Status bind(int idx, double v);
  Status bind(int idx, std::string_view v);
  Status bind(int idx, const Value& v);
  Status bind(int idx, const std::string& v) { return bind(idx, std::string_view(v)); }
  Status bind(int idx, const char* v) { return bind(idx, std::string_view(v)); }
  Status bind(int idx, bool v) { return bind(idx, int64_t{v ? 1 : 0}); }
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                          !std::is_same_v<I, int64_t>, int> = 0>
  Status bind(int idx, I v) { return bind(idx, static_cast<int64_t>(v)); }
  template <class T>
  Status bind(int idx, const std::optional<T>& v) { return v ? bind(idx, *v) : bind(idx, nullptr); }
  // Binds the arguments to ?1, ?2, … in order.
  template <class... A>
  Status bind_all(A&&... args) {
    int i = 0;
    Status s;
    ((s.ok() ? (void)(s = bind(++i, std::forward<A>(args))) : (void)0), ...);
    return s;
  }
  // Resets the statement for another run with new bindings (bindings cleared).
  Status reset();

  // One step: true when a row is available, false when done.
  Result<bool> step();
  // Steps until done (for statements that return no rows of interest).
  Status run();
  // Calls f(*this) for every row; f returns void or Status (an error stops).
  template <class F>
  Status each(F&& f) {
    while (true) {
      VT_TRY_ASSIGN(bool row, step());
      if (!row) return {};
      if constexpr (std::is_void_v<std::invoke_result_t<F&, Stmt&>>) {
        f(*this);
      } else {
        VT_TRY(f(*this));
      }
    }
  }

  // Columns of the current row.
  int column_count() const;
  std::string column_name(int i) const;
  bool is_null(int i) const;
  int64_t col_int(int i) const;                         // NULL → 0
  double col_double(int i) const;                       // NULL → 0.0
  std::string col_text(int i) const;                    // NULL → ""
  std::optional<int64_t> col_opt_int(int i) const;      // NULL → none
  std::optional<std::string> col_opt_text(int i) const; // NULL → none
  Value col_value(int i) const;                         // by the value's storage class

  sqlite3_stmt* raw() const { return st_; }

 private:
  friend class Conn;
  Stmt(Conn* c, sqlite3_stmt* s, int slot = -1) : conn_(c), st_(s), slot_(slot) {}
  Status check(int rc);
  // Finalizes the statement, or hands a cached one back to its connection.
  void release() noexcept;
  Conn* conn_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
  int slot_ = -1;  // its place in the connection's statement cache, or -1
};

// A savepoint (may nest inside a transaction or another savepoint); rolled
// back to and released on destruction unless released.
class Savepoint {
 public:
  Savepoint(Savepoint&& o) noexcept : conn_(std::exchange(o.conn_, nullptr)), name_(std::move(o.name_)) {}
  Savepoint& operator=(Savepoint&&) = delete;
  Savepoint(const Savepoint&) = delete;
  ~Savepoint();
  Status release();
  void rollback();

 private:
  friend class Conn;
  friend class Tx;
  Savepoint() : conn_(nullptr) {}  // none: the state of a transaction that is not nested
  Savepoint(Conn* c, std::string name) : conn_(c), name_(std::move(name)) {}
  Conn* conn_;
  std::string name_;
};

// A transaction; rolled back on destruction unless committed. Begun inside
// another transaction it is a savepoint of that one: its commit keeps its
// writes for the outer commit, its rollback undoes only its own writes.
class Tx {
 public:
  Tx(Tx&& o) noexcept : conn_(std::exchange(o.conn_, nullptr)), nested_(std::move(o.nested_)) {}
  Tx& operator=(Tx&&) = delete;
  Tx(const Tx&) = delete;
  ~Tx();
  Status commit();
  // Rolls back now (also done by the destructor); errors are ignored.
  void rollback();

 private:
  friend class Conn;
  explicit Tx(Conn* c) : conn_(c) {}
  Tx(Conn* c, Savepoint nested) : conn_(c), nested_(std::move(nested)) {}
  Conn* conn_;
  Savepoint nested_;  // held by a transaction begun inside another
};

// The connection. Obtained from `Db::lock()`; never shared without the lock.
class Conn {
 public:
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  ~Conn();

  // Prepares one statement and binds the arguments to ?1, ?2, …
  template <class... A>
  Result<Stmt> prepare(std::string_view sql, A&&... args) {
    VT_TRY_ASSIGN(Stmt st, prepare_raw(sql));
    VT_TRY(st.bind_all(std::forward<A>(args)...));
    return st;
  }
  // Runs one statement with bound arguments to its end.
  template <class... A>
  Status run(std::string_view sql, A&&... args) {
    VT_TRY_ASSIGN(Stmt st, prepare(sql, std::forward<A>(args)...));
    return st.run();
  }
  // Runs a script of statements without parameters (fixed program text only).
  Status exec(std::string_view sql);

  // First column of the first row. `query_*` want a row with a non-NULL value
  // (else a Db error "Query returned no rows" / "… NULL"); `query_opt_*` give
  // none for no row or NULL.
  template <class... A>
  Result<int64_t> query_int(std::string_view sql, A&&... args) {
    VT_TRY_ASSIGN(auto v, query_opt_int(sql, std::forward<A>(args)...));
    if (!v) return Error::db("Query returned no rows");
    return *v;
  }
  template <class... A>
  Result<std::optional<int64_t>> query_opt_int(std::string_view sql, A&&... args) {
    VT_TRY_ASSIGN(Stmt st, prepare(sql, std::forward<A>(args)...));
    VT_TRY_ASSIGN(bool row, st.step());
    if (!row) return std::optional<int64_t>{};
    return st.col_opt_int(0);
  }
  template <class... A>
  Result<std::string> query_text(std::string_view sql, A&&... args) {
    VT_TRY_ASSIGN(auto v, query_opt_text(sql, std::forward<A>(args)...));
    if (!v) return Error::db("Query returned no rows");
    return std::move(*v);
  }
  template <class... A>
  Result<std::optional<std::string>> query_opt_text(std::string_view sql, A&&... args) {
    VT_TRY_ASSIGN(Stmt st, prepare(sql, std::forward<A>(args)...));
    VT_TRY_ASSIGN(bool row, st.step());
    if (!row) return std::optional<std::string>{};
    return st.col_opt_text(0);
  }
  // Whether the statement yields at least one row.
  template <class... A>
  Result<bool> exists(std::string_view sql, A&&... args) {
    VT_TRY_ASSIGN(Stmt st, prepare(sql, std::forward<A>(args)...));
    return st.step();
  }

  // "BEGIN IMMEDIATE"; the guard rolls back unless `commit()` is called.
  // Every transaction of the program writes, so it takes the write lock at
  // once: a second program on the same catalog then waits (busy timeout) at
  // the BEGIN, where a deferred transaction that had read first would fail
  // with "database is locked" once the other program committed. Inside an
  // open transaction it nests (a savepoint), so a caller may group several
  // operations that each keep their own writes together.
  Result<Tx> begin();
  // "SAVEPOINT <name>"; `name` is a fixed identifier of the program.
  Result<Savepoint> savepoint(std::string_view name);
  bool in_transaction() const;

  int64_t last_insert_rowid() const;
  int64_t changes() const;
  // The connection's last error as a Db error.
  Error last_error() const;
  // The names of a table's columns in order (PRAGMA table_info); `table` must
  // be a fixed name of the program.
  Result<std::vector<std::string>> table_columns(std::string_view table);

  sqlite3* raw() const { return db_; }

  // Takes ownership of an open connection (closed with the Conn). For a
  // second connection of the program's own (copies, read-only checks).
  static Conn adopt(sqlite3* raw);
  Conn(Conn&& o) noexcept;

  // From now on `prepare` keeps the statements it made and hands them out
  // again for the same SQL text: preparing costs about as much as running a
  // small query, and many commands run the same few queries. Switched on
  // once the schema is final (after the migrations), since a kept statement
  // would only report a changed schema when run, not when prepared.
  void enable_statement_cache();

  // The catalog generation (see the top of this file): moved by every row
  // any statement on this connection changes, by every rollback and by every
  // commit of another connection. Asks SQLite for the data version, so the
  // caller holds the lock.
  uint64_t generation();
  // The changes since the last call, and a fresh record from now on.
  CatalogChanges take_changes();
  // Starts following the writes (once the schema is final).
  Status enable_change_tracking();
  // The kept library of this connection (db/derived_library.hpp); null
  // until first asked for.
  std::unique_ptr<DerivedLibrary>& derived_slot() { return derived_; }

 private:
  friend class Db;
  friend class Stmt;
  explicit Conn(sqlite3* db);
  Result<Stmt> prepare_raw(std::string_view sql);
  void give_back(int slot) noexcept;
  // Called by SQLite for every row change, and by rollbacks.
  static void on_preupdate(void* self, sqlite3* db, int op, const char* schema, const char* table, long long old_key,
                           long long new_key);
  static void on_rollback(void* self);
  static int on_commit(void* self);
  struct Tracking;
  static void note_row(Tracking& t, CatalogChanges& ch, sqlite3* db, int op, const char* table, long long old_key,
                       long long new_key);
  friend class Savepoint;
  void note_everything();
  void note_rolled_back_savepoint();
  sqlite3* db_;
  struct StmtCache;
  std::unique_ptr<StmtCache> cache_;
  std::unique_ptr<Tracking> tracking_;
  std::unique_ptr<DerivedLibrary> derived_;
};

class Db;

// Holds the lock; hands out the connection. Releasing it while a transaction
// is still open rolls that transaction back; releasing it while an exception
// unwinds leaves the lock broken ("DB-Mutex poisoned" for every later caller).
class Guard {
 public:
  Guard(Guard&& o) noexcept;
  Guard& operator=(Guard&&) = delete;
  Guard(const Guard&) = delete;
  ~Guard();
  Conn& conn() { return *conn_; }
  Conn& operator*() { return *conn_; }
  Conn* operator->() { return conn_; }

 private:
  friend class Db;
  Guard(Db* db, std::unique_lock<SpinMutex> lk, Conn* c);
  Db* db_;
  std::unique_lock<SpinMutex> lk_;
  Conn* conn_;
  int uncaught_;
};

class Db {
 public:
  // Opens (creating when missing) and migrates the catalog to SCHEMA_VERSION,
  // then applies the opening fix-ups. A catalog written by a newer program:
  // DbTooNew, file untouched; a file that is no database: Db. Runs under a
  // lock between processes on "<catalog>.lock" beside it (kOpenLockSuffix),
  // from the first look at the file to the last fix-up.
  static Result<std::unique_ptr<Db>> open(const std::filesystem::path& path);
  static constexpr const char* kOpenLockSuffix = ".lock";

  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db();

  // Takes the lock; a broken lock gives the Db error "DB-Mutex poisoned".
  Result<Guard> lock();
  // Locks, calls f(Conn&) and returns its result (a Result<…> or Status).
  template <class F>
  auto with(F&& f) -> std::invoke_result_t<F&, Conn&> {
    auto g = lock();
    if (!g) return std::move(g).error();
    return f(g->conn());
  }

  const std::filesystem::path& path() const { return path_; }

  // Settings (each takes the lock for one statement).
  Result<std::optional<std::string>> get_setting(std::string_view key);
  // A value inserts or replaces the row; none deletes it.
  Status set_setting(std::string_view key, std::optional<std::string_view> value);
  // `setup.done` as "1"/"0".
  Status store_setup_done(bool done);

  // (category name, keywords) by sort order, then id.
  Result<naming::KeywordTable> category_keywords();

  // Opening fix-ups (each locks for itself).
  Status init_history_base_marker();
  Status reset_legacy_pubg_selection();
  // The quick collection's playlist id, created when missing.
  Result<int64_t> ensure_quick_collection();

  // Test seam: marks the lock broken, as a fault while holding it would.
  void poison_for_test() { poisoned_ = true; }

 private:
  friend class Guard;
  Db(std::filesystem::path path, sqlite3* raw);
  static Result<std::unique_ptr<Db>> open_locked(const std::filesystem::path& path);
  std::filesystem::path path_;
  // Many workers read the catalog for a few microseconds each: a waiter
  // watches before it sleeps (see SpinMutex).
  SpinMutex mu_;
  bool poisoned_ = false;  // guarded by mu_
  std::unique_ptr<Conn> conn_;
};

// Settings for a long run of writes on the catalog's connection (the library
// scan), from construction to destruction; each end locks for itself.
//  - A page cache of kBulkCacheMiB: the scan's transactions touch the maps
//    table and its indexes all over, and with SQLite's default of 2 MiB a
//    batch spilled dirty pages to the log before its commit and read them
//    back (10% of a first scan of 50,000 maps). 64 MiB holds the table and
//    indexes of about 100,000 plain maps; pages are taken only as used, and
//    the cache returns to its default afterwards.
//  - Commits without syncing the log (WAL with synchronous NORMAL: the
//    catalog stays consistent, a power loss may cost the last batches,
//    which the next scan writes again), and no automatic checkpoint in
//    between (10% of the scan): the log is checkpointed once at the end,
//    and the usual settings are restored.
class BulkWrites {
 public:
  static constexpr int kBulkCacheMiB = 64;
  explicit BulkWrites(Db& db);
  ~BulkWrites();
  BulkWrites(const BulkWrites&) = delete;
  BulkWrites& operator=(const BulkWrites&) = delete;

 private:
  Db& db_;
};

// Opens a read-write connection (created when missing) with the catalog's
// settings: foreign keys on, trusted_schema off, WAL, busy timeout.
Result<sqlite3*> open_connection(const std::filesystem::path& path);
// A path as UTF-8 text for binding.
std::string text_of(const std::filesystem::path& p);

// A Db error with SQLite's message for `rc` on `db` (either may be null).
Error sqlite_error(sqlite3* db, int rc, std::string_view context = {});
// Whether SQLite reported the file as damaged or as no database at all.
bool is_unreadable_file(const Error& e);

// The first column of every row of a prepared, bound query, as text, in row
// order; the first error ends it.
Result<std::vector<std::string>> text_column_rows(Stmt& st);

}  // namespace vantrel::db
