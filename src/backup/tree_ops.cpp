// The take-over's file operations on whole folders: the recursive copy into
// a staging folder, and the rename and delete that wait out a file in use.
#include <cerrno>
#include <chrono>
#include <thread>

#include "backup/data_move.hpp"
#include "backup/move_support.hpp"
#include "core/io.hpp"
#include "core/logging.hpp"
#include "platform/text.hpp"

namespace vantrel::data_move {

namespace {

constexpr int kAttempts = 5;
constexpr auto kRetryPause = std::chrono::milliseconds(200);

// Another program holds the file: worth a short wait. A denied access is
// not, it stays denied.
bool in_use(int err) { return err == EBUSY || err == ETXTBSY; }

// Runs `attempt` (giving 0 or an errno, and filling `context`) until it
// succeeds, fails otherwise, or the fifth try failed.
template <class Attempt>
Status retrying(Attempt&& attempt) {
  for (int tries = 1;; ++tries) {
    std::string context;
    int err = attempt(context);
    if (err == 0) return {};
    if (!in_use(err) || tries == kAttempts) return Error::io(err, std::move(context));
    std::this_thread::sleep_for(kRetryPause);
  }
}

void skip(const fs::path& entry) {
  log::warn(kLogTarget, "Umzug: {} übersprungen (kein Ordner, keine Datei)", entry.string());
}

}  // namespace

Status rename_retrying(const fs::path& from, const fs::path& to) {
  return retrying([&](std::string& context) {
    auto r = platform::rename_noreplace(from, to);
    if (r) return 0;
    context = std::move(r.error().context);
    return r.error().code;
  });
}

Status remove_dir_all_retrying(const fs::path& folder) {
  return retrying([&](std::string& context) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ec) return 0;
    context = "remove " + folder.string();
    return ec.value();
  });
}

namespace {

Status copy_entries(const fs::path& from, const fs::path& to, const KeepName& keep) {
  VT_TRY(io::create_folders(to));
  VT_TRY_ASSIGN(auto entries, io::from_platform(platform::list_folder(from)));
  for (const auto& e : entries) {
    if (!keep(text::to_valid_utf8(e.name))) continue;
    const fs::path src = from / e.name;
    auto kind = e.kind;
    if (kind == platform::EntryKind::Unknown) {
      // Links come here too: the listing does not tell what they point at.
      VT_TRY_ASSIGN(auto type, look(src));
      if (!type) continue;  // gone since the listing
      kind = *type == fs::file_type::directory ? platform::EntryKind::Folder
             : *type == fs::file_type::regular ? platform::EntryKind::File
                                               : platform::EntryKind::Other;
    }
    switch (kind) {
      case platform::EntryKind::Folder:
        VT_TRY(copy_entries(src, to / e.name, keep));
        break;
      case platform::EntryKind::File:
        VT_TRY(io::from_platform(platform::copy_file_unsynced(src, to / e.name)));
        break;
      // A link, or a FIFO, socket or device: a FIFO would block the copy's
      // open for good, and a link may point anywhere.
      default:
        skip(src);
        break;
    }
  }
  return {};
}

}  // namespace

Status copy_tree(const fs::path& from, const fs::path& to, const KeepName& keep) {
  VT_TRY(copy_entries(from, to, keep));
  // One sync of the file system for the whole copy: every file and folder
  // of it is durable from here. A sync per file cost five times a `cp -r`
  // with one `sync` after it on 5,000 pictures (data_move_bench).
  return io::from_platform(platform::sync_filesystem(to));
}

}  // namespace vantrel::data_move
