#pragma once
// A library on temporary folders (catalog in root/data, map files in
// root/UGC) with the backup operations at hand: writing a backup,
// restoring one, and a call's error text in German and in English.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "backup/backup_create.hpp"
#include "backup/backup_reader.hpp"
#include "backup/restore.hpp"
#include "core/language.hpp"
#include "support/library_fixture.hpp"

namespace vantrel::test {

// 2026-12-25 12:00 local time: the aside name's date.
inline std::chrono::system_clock::time_point christmas_noon() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 25;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

class BackupTest : public ::testing::Test {
 protected:
  BackupTest() { set_lang(Lang::En); }
  void TearDown() override { set_lang(Lang::En); }

  std::filesystem::path data() const { return lib.root() / "data"; }
  std::filesystem::path staging() const { return lib.root() / "data.restoring"; }

  Result<backup::BackupInfo> create(const std::filesystem::path& dest, bool include_maps = false,
                                    std::optional<std::string> ui = std::nullopt,
                                    const backup::BackupLimits& limits = backup::kLimits,
                                    std::chrono::system_clock::time_point now = christmas_noon()) {
    backup::BackupRequest r;
    r.dest = dest;
    r.include_maps = include_maps;
    r.ui = std::move(ui);
    r.data_dir = data();
    r.ugc = lib.ugc();
    r.app_version = "0.6.0";
    return backup::create_backup(lib.db(), r, limits, now);
  }

  Result<backup::RestoreResult> restore(const std::filesystem::path& file, std::optional<std::string> ui = std::nullopt,
                                        const backup::BackupLimits& limits = backup::kLimits) {
    return backup::restore({file, data(), lib.ugc(), std::move(ui)}, limits, christmas_noon());
  }

  // The error text of `call` in German, then in English.
  template <class F>
  std::pair<std::string, std::string> texts(F&& call) {
    std::pair<std::string, std::string> out;
    for (auto [lang, slot] : {std::pair{Lang::De, &out.first}, std::pair{Lang::En, &out.second}}) {
      set_lang(lang);
      auto r = call();
      *slot = r ? "(no error)" : r.error().text();
    }
    set_lang(Lang::En);
    return out;
  }

  LibraryFixture lib;
};

}  // namespace vantrel::test
