// The fuzzers' corpora and the hostile files replay as ordinary tests: every
// input they keep is read without a crash and within the format's rules.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "collections/fuzz/fuzz_checks.hpp"
#include "support/temp_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

fs::path collections_dir() { return fs::path(std::getenv("VANTREL_SOURCE_DIR")) / "tests" / "collections"; }

int replay(const fs::path& folder, void (*check)(std::string_view)) {
  int n = 0;
  for (const auto& f : fs::directory_iterator(folder)) {
    check(test::read_file(f.path()));
    ++n;
  }
  return n;
}

TEST(FuzzCorpus, ArchivesReplay) {
  EXPECT_GT(replay(collections_dir() / "fuzz_corpus" / "archive", fuzz::check_archive_bytes), 3);
  EXPECT_GT(replay(collections_dir() / "hostile", fuzz::check_archive_bytes), 20);
}

TEST(FuzzCorpus, TheWellFormedSeedOfAnotherZipWriterReads) {
  auto read = collection_read::read_collection(collections_dir() / "fuzz_corpus" / "archive" / "full.vantrel");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->images.size(), 3u);
  EXPECT_TRUE(read->warnings.empty());
}

TEST(FuzzCorpus, ManifestsReplay) {
  EXPECT_GT(replay(collections_dir() / "fuzz_corpus" / "manifest", fuzz::check_manifest_bytes), 3);
}

}  // namespace
}  // namespace vantrel
