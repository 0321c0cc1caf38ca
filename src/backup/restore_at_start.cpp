// Completing a prepared restore at start: the markers, the two phases, and
// the waits for files and a data folder still in use.
#include "backup/restore_at_start.hpp"

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "backup/backup_format.hpp"
#include "backup/data_move.hpp"
#include "backup/move_support.hpp"
#include "backup/staging.hpp"
#include "core/folders.hpp"
#include "core/io.hpp"
#include "core/language.hpp"
#include "core/logging.hpp"
#include "platform/text.hpp"

namespace vantrel::backup {

namespace {

using data_move::look;

constexpr const char* kLogTarget = "quorvik_lib::backup";

constexpr int kAttempts = 30;
constexpr auto kRetryPause = std::chrono::milliseconds(200);
constexpr std::string_view kGermanPrefix = "Vor-Wiederherstellung-";
constexpr std::string_view kEnglishPrefix = "Before-Restore-";
// ASIDE holds one short name; anything longer is no marker of ours.
constexpr std::size_t kMaxAsideBytes = 4096;

Error still_in_use() {
  return Error::user(
      "Vantrel konnte die Sicherung noch nicht einsetzen, weil eine Datei noch benutzt wird. Es ist nichts "
      "verloren – bitte starte Vantrel noch einmal.",
      "Vantrel couldn't put the backup in place yet because a file is still in use. Nothing is lost – please "
      "start Vantrel again.");
}

// Another program holds the file: worth the wait. A denied access is not,
// it stays denied, and its own error says so truly.
bool in_use(int err) { return err == EBUSY || err == ETXTBSY || err == EWOULDBLOCK; }

// Runs `attempt` (0 or an errno, filling `context`) until it succeeds,
// fails otherwise, or the last attempt found the file still in use.
template <class Attempt>
Status while_in_use(std::string_view what, Attempt&& attempt) {
  for (int tries = 1;; ++tries) {
    std::string context;
    const int err = attempt(context);
    if (err == 0) return {};
    if (!in_use(err)) return Error::io(err, std::move(context));
    if (tries == kAttempts) {
      log::warn(kLogTarget, "{} bleibt belegt: {}", what, Error::io(err, std::move(context)).display());
      return still_in_use();
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

bool regular_file(const fs::path& p) { return platform::is_regular_file_nofollow(p); }

// The aside name from S's marker, trimmed; the not-a-backup error when it
// cannot be read or breaks the rule.
Result<std::string> read_aside_name(const fs::path& staging) {
  auto read = platform::read_regular_file(staging / std::string(kAsideFile), kMaxAsideBytes, platform::Links::Refuse);
  if (!read || read->outcome != platform::BoundedRead::Outcome::Read || !text::is_valid_utf8(read->bytes))
    return not_a_backup();
  std::string name(text::trim(read->bytes));
  if (!is_aside_name(name) || !is_safe_name(name)) return not_a_backup();
  return name;
}

// The data folder's lock, exclusively: a running program holds it shared.
Result<platform::FileLock> take_data_folder(const fs::path& data_dir) {
  const fs::path path = folders::data_lock_path(data_dir);
  std::optional<platform::FileLock> held;
  VT_TRY(while_in_use(path.string(), [&](std::string& context) {
    auto lock = platform::lock_file(path, /*wait=*/false);
    if (lock) {
      held.emplace(std::move(lock).value());
      return 0;
    }
    context = std::move(lock.error().context);
    return lock.error().code;
  }));
  return std::move(*held);
}

Status sync_folders(std::initializer_list<const fs::path*> folders) {
  for (const fs::path* f : folders) VT_TRY(io::fsync_dir(*f));
  return {};
}

bool stays_in_data_folder(std::string_view name) { return is_aside_name(name) || name == data_move::kMovedFromFile; }

// Phase 1: everything of D but the aside folders and the take-over's note
// into A, then SWAPPING (both folders durable first, so that the marker
// never claims more than the disk holds).
Status set_current_data_aside(const fs::path& data_dir, const fs::path& aside, const fs::path& staging) {
  VT_TRY_ASSIGN(auto entries, io::list_names(data_dir));
  for (const auto& name : entries) {
    if (stays_in_data_folder(name)) continue;
    VT_TRY_ASSIGN(fs::path target, free_target(aside, name));
    VT_TRY(move_with_retry(data_dir / name, target));
  }
  VT_TRY(sync_folders({&data_dir, &aside}));
  return io::from_platform(platform::create_marker(staging / std::string(kSwappingFile)));
}

bool is_marker(std::string_view name) {
  return name == kSwappingFile || name == kReadyFile || name == kAsideFile;
}

// Phase 2: S's payload into D (previous-ui.json as A's ui.json); a target
// that is taken goes to A first under the staged name + ".vorher".
Status move_backup_in(const fs::path& data_dir, const fs::path& aside, const fs::path& staging) {
  VT_TRY_ASSIGN(auto entries, io::list_names(staging));
  for (const auto& name : entries) {
    if (is_marker(name)) continue;
    const fs::path target = name == kPreviousUiFile ? aside / "ui.json" : data_dir / name;
    VT_TRY_ASSIGN(auto taken, look(target));
    if (taken) {
      VT_TRY_ASSIGN(fs::path away, free_target(aside, name + ".vorher"));
      VT_TRY(move_with_retry(target, away));
    }
    VT_TRY(move_with_retry(staging / name, target));
  }
  return sync_folders({&data_dir, &aside, &staging});
}

// Steps 3 to 11, under the restore lock.
Result<std::optional<fs::path>> complete_locked(const fs::path& data_dir, const fs::path& staging) {
  VT_TRY_ASSIGN(auto present, look(staging));
  if (!present) return std::optional<fs::path>{};  // another start completed it meanwhile
  if (*present != fs::file_type::directory || !regular_file(staging / std::string(kReadyFile))) {
    log::warn(kLogTarget, "Unfertige Wiederherstellung verworfen: {}", staging.string());
    VT_TRY(data_move::remove_dir_all_retrying(staging));
    return std::optional<fs::path>{};
  }
  VT_TRY_ASSIGN(std::string name, read_aside_name(staging));
  const fs::path aside = data_dir / name;
  VT_TRY(io::create_folders(data_dir));

  VT_TRY_ASSIGN(auto held, take_data_folder(data_dir));
  VT_TRY(io::create_folders(aside));
  if (!regular_file(staging / std::string(kSwappingFile))) VT_TRY(set_current_data_aside(data_dir, aside, staging));
  VT_TRY(move_backup_in(data_dir, aside, staging));
  VT_TRY(io::remove_file(staging / std::string(kReadyFile)));

  std::error_code ec;
  fs::remove_all(staging, ec);
  if (ec) log::warn(kLogTarget, "Rest der Wiederherstellung bleibt liegen: {}", Error::io(ec.value(), staging.string()).display());
  return std::optional<fs::path>{aside};
}

}  // namespace

bool is_aside_name(std::string_view name) { return name.starts_with(kGermanPrefix) || name.starts_with(kEnglishPrefix); }

Result<fs::path> free_target(const fs::path& folder, std::string_view name) {
  fs::path candidate = folder / std::string(name);
  for (int number = 2;; ++number) {
    VT_TRY_ASSIGN(auto taken, look(candidate));
    if (!taken) return candidate;
    candidate = folder / (std::string(name) + " (" + std::to_string(number) + ")");
  }
}

Status move_with_retry(const fs::path& from, const fs::path& to) {
  return while_in_use(from.string(), [&](std::string& context) {
    auto r = platform::rename_noreplace(from, to);
    if (r) return 0;
    context = std::move(r.error().context);
    return r.error().code;
  });
}

Result<platform::FileLock> hold_data_folder(const fs::path& data_dir) {
  return io::from_platform(
      platform::lock_file(folders::data_lock_path(real_data_dir(data_dir)), /*wait=*/true, platform::LockMode::Shared));
}

Result<std::optional<fs::path>> restore_pending_before_start(const fs::path& data_dir) {
  const fs::path real = real_data_dir(data_dir);
  const fs::path staging = staging_dir(real);
  VT_TRY_ASSIGN(auto present, look(staging));
  if (!present) return std::optional<fs::path>{};

  auto lock = platform::lock_file(folders::restore_lock_path(real), /*wait=*/true);
  if (!lock) return io::from_platform(std::move(lock).error());
  auto outcome = complete_locked(real, staging);
  lock->release_and_remove();
  return outcome;
}

}  // namespace vantrel::backup
