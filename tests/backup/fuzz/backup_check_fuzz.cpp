// libFuzzer target over the restore's check pass: any bytes as a backup
// file (an in-memory file), under tiny limits so that every size rule is
// within reach. Built with clang (scripts/fuzz.sh); its corpus
// (tests/backup/fuzz_corpus) replays as an ordinary test in every build.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backup/fuzz/backup_fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  vantrel::fuzz::check_backup_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
