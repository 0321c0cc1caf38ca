// libFuzzer target over the whole collection reader: any bytes as a file,
// read from an in-memory descriptor. Built with clang (scripts/fuzz.sh);
// its corpus (tests/collections/fuzz_corpus/archive) replays as an ordinary
// test in every build.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "collections/fuzz/fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  vantrel::fuzz::check_archive_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
