#pragma once
// The one error type of the core. Every fallible operation gives a Result<T>
// whose error is an Error; commands turn it into one text for the user.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace vantrel {

enum class ErrorKind { Io, Db, Json, Config, User, DbTooNew, DataMove, Shell };

// The I/O error kinds the user messages distinguish.
enum class IoKind { NotFound, PermissionDenied, AlreadyExists, StorageFull, ResourceBusy, InvalidData, Other };

// errno → kind, after the platform table: EBUSY/ETXTBSY in use; ENOSPC/EDQUOT
// full; ENOENT/ENOTDIR not found; EACCES/EPERM/EROFS no access;
// EEXIST/ENOTEMPTY exists; anything else other.
IoKind io_kind_from_errno(int err);

class Error {
 public:
  // I/O error reported by the OS (errno). `context` (optional) is prepended
  // to the OS description, e.g. a path: "<context>: No such file (os error 2)".
  static Error io(int err, std::string context = {});
  // I/O error made with a given kind and description (e.g. invalid UTF-8).
  static Error io_kind(IoKind kind, std::string description);
  static Error db(std::string description);
  // A database error with SQLite's result code, so that callers can tell a
  // damaged file or one that is no database from other failures.
  static Error db(std::string description, int sqlite_code);
  static Error json(std::string description);
  static Error config(std::string text);
  static Error user(std::string text);
  // User error in the language of the flag at this moment.
  static Error user(std::string_view de, std::string_view en);
  static Error db_too_new(int32_t found, int32_t supported);
  static Error data_move(std::string old_dir, std::string new_dir, std::string cause);
  static Error shell(std::string description);

  ErrorKind kind() const { return kind_; }
  // Io only: the classified kind and the errno (0 when made with a kind).
  IoKind io_kind() const { return io_kind_; }
  int os_code() const { return os_code_; }
  // Db only: SQLite's (extended) result code; 0 when none was given.
  int sqlite_code() const { return sqlite_code_; }
  // DbTooNew only.
  int32_t found() const { return found_; }
  int32_t supported() const { return supported_; }
  // The payload text (description, config text, user text, or the cause of DataMove).
  const std::string& text() const { return text_; }
  const std::string& old_dir() const { return old_; }
  const std::string& new_dir() const { return new_; }

  // One technical line in English, never empty.
  std::string display() const;
  // Developer form: kind name and fields by name.
  std::string debug() const;

 private:
  Error(ErrorKind kind) : kind_(kind) {}
  ErrorKind kind_;
  IoKind io_kind_ = IoKind::Other;
  int os_code_ = 0;
  int sqlite_code_ = 0;
  int32_t found_ = 0, supported_ = 0;
  std::string text_, old_, new_;
};

std::ostream& operator<<(std::ostream& os, const Error& e);

namespace error {
// One or two sentences for the user, German or English by the language flag.
std::string user_message(const Error& e);
// What a failed command hands back: the user text alone for `User`, else the
// user message, a line feed, the detail label and the display text.
std::string user_text(Error e);
// `user_text` as a JSON string value (quoted, escaped).
std::string user_text_json(Error e);

// The first 80 characters of a text that a message quotes (a path, a name
// from outside), "…" marking the cut: a caller may send megabytes, and the
// message would hand them all back.
std::string shortened(std::string_view text);
}  // namespace error

}  // namespace vantrel

#include "core/result.hpp"
