// libFuzzer target over the manifest bytes: the strict JSON pass, the
// mapping onto the records and the check with its cleaning. Built with clang
// (scripts/fuzz.sh); its corpus (tests/collections/fuzz_corpus/manifest)
// replays as an ordinary test in every build.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "collections/fuzz/fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  vantrel::fuzz::check_manifest_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
