// The hostile corpus: each file of tests/collections/hostile/ is refused
// with its one message, in both languages, and leaves nothing behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "collections/collection_read.hpp"
#include "core/language.hpp"
#include "support/hostile_corpus.hpp"
#include "support/temp_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::Refusal;

// Without VANTREL_SOURCE_DIR the path is taken from the current directory, so the tests then have
// to be started in the source root.
fs::path corpus_dir() {
  const char* root = std::getenv("VANTREL_SOURCE_DIR");
  return fs::path(root ? root : ".") / "tests" / "collections" / "hostile";
}

// German first, English second, the order in which refusals_of fills its pair, so the two results
// compare directly.
std::pair<std::string, std::string> texts_of(Refusal r) {
  switch (r) {
    case Refusal::NotACollection:
      return {"Das ist keine Vantrel-Sammlung, oder die Datei ist beschädigt.",
              "This is not a Vantrel collection, or the file is damaged."};
    case Refusal::TooLarge:
      return {"Die Sammlung ist zu groß, Vantrel öffnet sie nicht.",
              "The collection is too large; Vantrel won't open it."};
    case Refusal::FromNewer:
      return {"Diese Sammlung stammt aus einem neueren Vantrel. Bitte aktualisiere Vantrel.",
              "This collection comes from a newer Vantrel. Please update Vantrel."};
    case Refusal::ForeignFiles:
      return {"Die Sammlung enthält Dateien, die nicht hineingehören. Vantrel öffnet sie zur Sicherheit nicht.",
              "The collection contains files that don't belong there. For safety, Vantrel won't open it."};
  }
  // Reached only by a value outside the enumerators. The switch has no default, which lets
  // compilers warn when a new Refusal lacks its texts.
  return {};
}

// The language is global, so it is put back to German however the scope is left. It does not
// restore the language that was set before.
struct LangScope {
  ~LangScope() { set_lang(Lang::De); }
};

// The message `read_collection` gives for `path` in each language.
std::pair<std::string, std::string> refusals_of(const fs::path& path) {
  LangScope restore;
  std::pair<std::string, std::string> out;
  for (Lang lang : {Lang::De, Lang::En}) {
    set_lang(lang);
    auto read = collection_read::read_collection(path);
    // An accepted file gives "(read)", which equals no refusal text, so the comparison in the
    // tests fails.
    std::string text = read ? "(read)" : read.error().text();
    (lang == Lang::De ? out.first : out.second) = text;
  }
  return out;
}

TEST(HostileCorpus, TheCommittedFilesAreTheGeneratorsOwn) {
  // The variable's presence counts, not its value. The comparison still runs after writing and so
  // checks what reached the disk.
  const bool write = std::getenv("VANTREL_WRITE_CORPUS") != nullptr;
  for (const auto& f : test::hostile_corpus()) {
    const fs::path p = corpus_dir() / (f.name + ".vantrel");
    if (write) test::write_file(p, f.bytes);
    ASSERT_TRUE(fs::exists(p)) << p << " is missing; run the test with VANTREL_WRITE_CORPUS=1";
    EXPECT_TRUE(test::read_file(p) == f.bytes) << p << " differs from its generator";
  }
}

TEST(HostileCorpus, EachFileIsRefusedWithItsMessageAndLeavesNothing) {
  for (const auto& f : test::hostile_corpus()) {
    test::TempDir dir;
    const fs::path p = dir / (f.name + ".vantrel");
    // The reader gets a copy in a folder of its own, so the listing below shows both a leftover
    // file and a vanished input.
    fs::copy_file(corpus_dir() / (f.name + ".vantrel"), p);
    EXPECT_EQ(refusals_of(p), texts_of(f.refusal)) << f.name;
    EXPECT_EQ(test::file_names_in(dir.path()), std::vector<std::string>{f.name + ".vantrel"}) << f.name;
  }
}

TEST(HostileCorpus, AFifoOrADeviceAtThePathIsNoCollection) {
  test::TempDir dir;
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here: a reader
  // that simply opened it would hang this test.
  const fs::path fifo = dir / "waiting.vantrel";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path device = dir / "null.vantrel";
  fs::create_symlink("/dev/null", device);
  const fs::path folder = dir / "folder.vantrel";
  fs::create_directory(folder);
  for (const auto& p : {fifo, device, folder, dir / "missing.vantrel"})
    EXPECT_EQ(refusals_of(p), texts_of(Refusal::NotACollection)) << p;
}

}  // namespace
}  // namespace vantrel
