#pragma once
// The hostile collection files of tests/collections/hostile/, as this
// generator writes them: each a `.vantrel` file that a reader must refuse
// with one message, without writing anything or running out of memory.
// The committed files are checked against it; VANTREL_WRITE_CORPUS=1 writes
// them anew.
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test {

enum class Refusal { NotACollection, TooLarge, FromNewer, ForeignFiles };

struct HostileFile {
  std::string name;  // without ".vantrel"
  std::string bytes;
  Refusal refusal;
};

std::vector<HostileFile> hostile_corpus();

// A manifest text of the current format with the given lists (JSON texts).
std::string manifest_with(std::string_view maps = "[]", std::string_view playlists = "[]",
                          std::string_view categories = "[]");

}  // namespace vantrel::test
