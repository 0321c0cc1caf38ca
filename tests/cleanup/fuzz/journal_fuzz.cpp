// libFuzzer target over the journal reader: any bytes, never a crash or a
// hang, and a journal that reads is written to a text that reads back to
// the same journal. Built with clang (-DVANTREL_FUZZ=ON); its corpus
// (tests/cleanup/fuzz_corpus) replays as an ordinary test in every build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cleanup/records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)cleanup::merges_from_text(text);
  auto journal = cleanup::journal_from_text(text);
  if (!journal) return 0;
  auto written = cleanup::journal_to_json(*journal);
  if (!written) std::abort();  // every text that reads is valid UTF-8
  auto again = cleanup::journal_from_text(*written);
  if (!again || !(*again == *journal)) std::abort();
  return 0;
}
