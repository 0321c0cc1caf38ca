// libFuzzer target over the info reader: any bytes, never a crash, a hang
// or a record that breaks the reader's own limits. Built with clang
// (-DVANTREL_FUZZ=ON); its corpus (tests/inbox/fuzz_corpus) replays as an
// ordinary test in every build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "inbox/pugc_info.hpp"
#include "platform/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  auto info = pugc_info::parse_info(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!info) return 0;
  bool within = text::char_count(info->title) <= 200 && !info->title.empty() && info->categories.size() <= 20 &&
                info->file_ids.size() <= 200 && info->file_names.size() <= 200 && info->images.size() <= 13 &&
                text::is_valid_utf8(info->title) &&
                (!info->description || text::char_count(*info->description) <= 20000);
  if (!within) std::abort();
  return 0;
}
