// Placing the map files of a backup in the UGC folder while the restore
// runs: nothing there is ever overwritten or deleted, and every file this
// step created is removed again when it fails.
#include <zip.h>

#include <unordered_set>

#include "backup/backup_reader.hpp"
#include "backup/restore.hpp"
#include "core/io.hpp"
#include "core/language.hpp"
#include "core/logging.hpp"
#include "library/hash.hpp"
#include "platform/files.hpp"

namespace vantrel::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "quorvik_lib::backup";

// The name without its last extension; a name without a point, or whose
// only point leads it, is its own stem.
std::string_view stem_of(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// "<stem> [restored].pugc", then "<stem> [restored] (n).pugc" from n = 2.
std::string marked_name(std::string_view file, int n) {
  std::string out(stem_of(file));
  out += " [";
  out += tr("wiederhergestellt", "restored");
  out += "]";
  if (n > 1) out += " (" + std::to_string(n) + ")";
  return out + ".pugc";
}

Result<std::unordered_set<std::string>> present_hashes(const fs::path& ugc) {
  VT_TRY_ASSIGN(std::vector<MapFileEntry> files, list_map_files(ugc));
  std::unordered_set<std::string> out;
  for (const auto& f : files) {
    VT_TRY_ASSIGN(std::string h, hash::hash_regular_file(f.source));
    out.insert(std::move(h));
  }
  return out;
}

// The files created so far, removed (the latest first) unless the step
// got through.
struct CreatedFiles {
  std::vector<fs::path> paths;
  bool keep = false;
  ~CreatedFiles() {
    if (keep) return;
    for (auto p = paths.rbegin(); p != paths.rend(); ++p) {
      auto removed = platform::remove_file(*p);
      if (!removed)
        log::warn(kLogTarget, "Wiederherstellen: {} bleibt liegen ({})", p->string(),
                  io::from_platform(std::move(removed).error()).display());
    }
  }
};

// Into "_Archive" under the first free marked name; a name taken between the
// look and the move starts the search again.
Result<std::string> place_marked(const fs::path& part, const fs::path& ugc, std::string_view file) {
  const fs::path archive = ugc / "_Archive";
  VT_TRY(io::create_folders(archive));
  for (;;) {
    int n = 1;
    while (platform::exists_nofollow(archive / marked_name(file, n))) ++n;
    const std::string name = marked_name(file, n);
    VT_TRY_ASSIGN(bool moved, move_without_overwrite(part, archive / name));
    if (moved) return name;
  }
}

}  // namespace

Result<PlacedMaps> place_map_files(const BackupArchive& archive, const std::vector<MapEntry>& maps, const fs::path& ugc,
                                   uint64_t limit) {
  VT_TRY_ASSIGN(auto present, present_hashes(ugc));
  PlacedMaps out;
  CreatedFiles created;
  uint64_t extracted = 0;
  for (const auto& m : maps) {
    const fs::path folder = m.sub.empty() ? ugc : ugc / m.sub;
    VT_TRY(io::create_folders(folder));
    VT_TRY_ASSIGN(fs::path part, io::child_path(folder, "." + m.file + ".restoring.part"));
    created.paths.push_back(part);
    ::zip_file* f = archive.open_entry(m.index);
    if (f == nullptr) return not_a_backup();
    auto copied = copy_entry_limited(f, part, limit - extracted);
    zip_fclose(f);
    if (!copied) return copied.error();
    extracted += copied->bytes;
    if (present.contains(copied->sha256)) {
      VT_TRY(io::remove_file(part));
      created.paths.pop_back();
      ++out.present;
      continue;
    }
    VT_TRY_ASSIGN(fs::path target, io::child_path(folder, m.file));
    VT_TRY_ASSIGN(bool moved, move_without_overwrite(part, target));
    if (moved) {
      ++out.placed;
    } else {
      VT_TRY_ASSIGN(std::string name, place_marked(part, ugc, m.file));
      target = ugc / "_Archive" / name;
      out.renamed.push_back(std::move(name));
    }
    created.paths.back() = target;
    present.insert(std::move(copied->sha256));
  }
  created.keep = true;
  return out;
}

}  // namespace vantrel::backup
