/*
 * Builds the errors that the core passes around and turns them into text. Each factory function
 * fills the fields that belong to its kind and leaves the rest at the defaults of the class. The
 * output side then switches on that kind: display() and debug() give technical lines in English,
 * user_message() gives a sentence in the user's language, and user_text() joins that sentence with
 * the display line. A User error has its wording fixed when it is made; for the other kinds the
 * language is chosen when the message is asked for.
 */
#include "core/error.hpp"

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/language.hpp"

namespace vantrel {

// Codes that call for the same advice share a kind, since io_message() picks its sentence by kind
// alone. EILSEQ becomes InvalidData, and an unlisted code, 0 included, becomes Other. ENOTEMPTY
// stands with EEXIST because a rename onto a filled folder may report either of them.
IoKind io_kind_from_errno(int err) {
  switch (err) {
    case EBUSY:
    case ETXTBSY: return IoKind::ResourceBusy;
    case ENOSPC:
    case EDQUOT: return IoKind::StorageFull;
    case ENOENT:
    case ENOTDIR: return IoKind::NotFound;
    case EACCES:
    case EPERM:
    case EROFS: return IoKind::PermissionDenied;
    case EEXIST:
    case ENOTEMPTY: return IoKind::AlreadyExists;
    case EILSEQ: return IoKind::InvalidData;
    default: return IoKind::Other;
  }
}

Error Error::io(int err, std::string context) {
  Error e(ErrorKind::Io);
  e.io_kind_ = io_kind_from_errno(err);
  e.os_code_ = err;
  // The text is copied into a string at once, because a later strerror() call may overwrite its
  // buffer. With err 2 and the context "/x/y", Linux gives "/x/y: No such file or directory (os
  // error 2)" in the C locale.
  std::string msg = std::strerror(err);
  msg += " (os error " + std::to_string(err) + ")";
  e.text_ = context.empty() ? msg : context + ": " + msg;
  return e;
}

Error Error::io_kind(IoKind kind, std::string description) {
  Error e(ErrorKind::Io);
  e.io_kind_ = kind;
  e.text_ = std::move(description);
  return e;
}

Error Error::db(std::string description) {
  Error e(ErrorKind::Db);
  e.text_ = std::move(description);
  return e;
}

// The code is kept beside the description and shows up in neither display() nor debug(); a caller
// that needs it has to ask sqlite_code().
Error Error::db(std::string description, int sqlite_code) {
  Error e = db(std::move(description));
  e.sqlite_code_ = sqlite_code;
  return e;
}

Error Error::json(std::string description) {
  Error e(ErrorKind::Json);
  e.text_ = std::move(description);
  return e;
}

Error Error::config(std::string text) {
  Error e(ErrorKind::Config);
  e.text_ = std::move(text);
  return e;
}

Error Error::user(std::string text) {
  Error e(ErrorKind::User);
  e.text_ = std::move(text);
  return e;
}

Error Error::user(std::string_view de, std::string_view en) { return user(tr(de, en)); }

// text() stays empty for this kind. The two schema numbers are put into words in display() and
// debug(), not in user_message().
Error Error::db_too_new(int32_t found, int32_t supported) {
  Error e(ErrorKind::DbTooNew);
  e.found_ = found;
  e.supported_ = supported;
  return e;
}

Error Error::data_move(std::string old_dir, std::string new_dir, std::string cause) {
  Error e(ErrorKind::DataMove);
  e.old_ = std::move(old_dir);
  e.new_ = std::move(new_dir);
  e.text_ = std::move(cause);
  return e;
}

Error Error::shell(std::string description) {
  Error e(ErrorKind::Shell);
  e.text_ = std::move(description);
  return e;
}

std::string Error::display() const {
  switch (kind_) {
    case ErrorKind::Io: return "I/O error: " + text_;
    case ErrorKind::Db: return "Database error: " + text_;
    case ErrorKind::Json: return "JSON error: " + text_;
    case ErrorKind::Config: return "Configuration error: " + text_;
    case ErrorKind::User: return text_;
    case ErrorKind::DbTooNew:
      return "Database is from a newer version (schema " + std::to_string(found_) + ", this app supports " +
             std::to_string(supported_) + ")";
    case ErrorKind::DataMove: return "Moving data from " + old_ + " to " + new_ + " failed: " + text_;
    case ErrorKind::Shell: return "Window shell error: " + text_;
  }
  // Reached only when kind_ holds a value outside the enumeration. As the switch has no default
  // case, a compiler that checks switches can point out a kind that was added without a text.
  return text_;
}

std::string Error::debug() const {
  switch (kind_) {
    case ErrorKind::Io: return "Io(" + text_ + ")";
    case ErrorKind::Db: return "Db(" + text_ + ")";
    case ErrorKind::Json: return "Json(" + text_ + ")";
    case ErrorKind::Config: return "Config(" + text_ + ")";
    case ErrorKind::User: return "User(" + text_ + ")";
    case ErrorKind::DbTooNew:
      return "DbTooNew { found: " + std::to_string(found_) + ", supported: " + std::to_string(supported_) + " }";
    case ErrorKind::DataMove: return "DataMove { old: " + old_ + ", new: " + new_ + ", cause: " + text_ + " }";
    case ErrorKind::Shell: return "Shell(" + text_ + ")";
  }
  return text_;
}

std::ostream& operator<<(std::ostream& os, const Error& e) { return os << e.display(); }

namespace error {

namespace {
std::string io_message(const Error& e) {
  switch (e.io_kind()) {
    case IoKind::ResourceBusy:
      return tr("Die Datei ist gerade in Benutzung, zum Beispiel von PUBG. Schließe PUBG und versuch es noch einmal.",
                "The file is in use, for example by PUBG. Close PUBG and try again.");
    case IoKind::StorageFull: return tr("Auf dem Laufwerk ist kein Platz mehr.", "The drive is full.");
    case IoKind::NotFound:
      return tr("Die Datei wurde nicht gefunden. Vielleicht wurde sie verschoben oder gelöscht.",
                "The file was not found. It may have been moved or deleted.");
    case IoKind::PermissionDenied:
      return tr("Kein Zugriff auf die Datei oder den Ordner. Vielleicht ist sie schreibgeschützt.",
                "No access to the file or folder. It may be read-only.");
    case IoKind::AlreadyExists:
      return tr("Eine Datei mit diesem Namen gibt es dort schon.", "A file with this name already exists there.");
    // Neither kind has advice of its own to give, so both leave the switch for the general
    // sentence below it.
    case IoKind::InvalidData:
    case IoKind::Other: break;
  }
  return tr("Eine Datei ließ sich nicht lesen oder schreiben.", "A file could not be read or written.");
}
}  // namespace

std::string shortened(std::string_view text) {
  constexpr size_t kMaxChars = 80;
  size_t end = 0, chars = 0;
  while (end < text.size() && chars < kMaxChars) {
    // Takes one lead byte, then the continuation bytes (10xxxxxx) after it, so the cut never
    // splits a UTF-8 character. "ä" is two bytes long but counts once towards the 80.
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    ++chars;
  }
  std::string out(text.substr(0, end));
  // A text of exactly 80 characters ends the loop with end at its size and gets no mark; one of 81
  // keeps 80 and gains the "…".
  if (end < text.size()) out += "…";
  return out;
}

std::string user_message(const Error& e) {
  switch (e.kind()) {
    case ErrorKind::Io: return io_message(e);
    case ErrorKind::Db:
      return tr("Die Datenbank der App ließ sich nicht lesen oder schreiben.",
                "The app's database could not be read or written.");
    case ErrorKind::Json:
      return tr("Eine Datei mit Map-Infos ließ sich nicht lesen.", "A file with map info could not be read.");
    case ErrorKind::Config:
    case ErrorKind::Shell: return tr("Das hat nicht geklappt.", "That didn't work.");
    case ErrorKind::User: return e.text();
    case ErrorKind::DbTooNew:
      return tr("Deine Daten stammen aus einer neueren Version von Vantrel. Bitte installiere die neueste Version.",
                "Your data comes from a newer version of Vantrel. Please install the latest version.");
    case ErrorKind::DataMove:
      return tr("Vantrel konnte deine Daten nicht in den neuen Ordner übernehmen. Sie liegen unverändert in ",
                "Vantrel could not move your data to the new folder. It is still unchanged in ") +
             e.old_dir() + ".";
  }
  return {};
}

std::string user_text(Error e) {
  // display() of a User error is this same text, so going on would print it twice.
  if (e.kind() == ErrorKind::User) return e.text();
  std::string out = user_message(e);
  out += '\n';
  out += tr("Technische Angabe: ", "Technical details: ");
  out += e.display();
  return out;
}

std::string user_text_json(Error e) {
  return nlohmann::json(user_text(std::move(e))).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace error
}  // namespace vantrel
