// The export when the disk or the pictures fail it: an earlier file at the
// destination survives byte for byte, no temporary file is left, and a
// picture that changed after the build ends the export with its message.
#include <cerrno>

#include <gtest/gtest.h>

#include "collections/export_fixture.hpp"
#include "platform/fault_injection.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using platform::testing::Op;
using test::ok;

// The build opens each picture once to hash it; the next open is the
// temporary file's, the first step of the writing.
constexpr int kBuildOpens = 1;

class ExportFaults : public test::ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    const int64_t m = add({.file = "M.pugc", .display = "M"});
    pic = picture(m, "p.png", test::png_of_size(32, 32, "first"));
    test::write_file(dest, earlier);
  }
  void expect_untouched() {
    EXPECT_EQ(test::read_file(dest), earlier);
    for (const auto& name : test::file_names_in(dir.path())) EXPECT_FALSE(name.ends_with(".part")) << name;
  }
  platform::testing::FailureScope scope;
  const std::string earlier = "the collection of last week";
  fs::path dest = dir / "Maps.vantrel";
  fs::path pic;
};

TEST_F(ExportFaults, AFailingWriteFsyncOrRenameLeavesTheEarlierFile) {
  const struct {
    Op op;
    int err;
  } faults[] = {{Op::Open, EACCES}, {Op::Write, ENOSPC}, {Op::Fsync, EIO}, {Op::Rename, EXDEV}};
  for (const auto& f : faults) {
    platform::testing::fail_next(f.op, f.err, f.op == Op::Open ? kBuildOpens : 0);
    auto r = export_to(library(), dest);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::Io) << r.error().debug();
    EXPECT_EQ(r.error().os_code(), f.err);
    expect_untouched();
  }
  ok(export_to(library(), dest));  // and nothing stays armed
  EXPECT_EQ(read_back(dest).images.size(), 1u);
}

TEST_F(ExportFaults, ABitFlippedOnTheWayToTheDiskIsCaughtByTheReadBack) {
  // The writer goes back to finish each header, which mends a flip in a
  // header's first byte; a flip elsewhere must end the export.
  int caught = 0;
  for (int skip = 0; skip < 8; ++skip) {
    platform::testing::fail_next(Op::AlteredWrite, 1, skip);
    auto r = export_to(library(), dir / "flipped");
    platform::testing::clear_failures();
    if (r) {
      EXPECT_TRUE(read_back(dir / "flipped.vantrel").warnings.empty());
      continue;
    }
    ++caught;
    EXPECT_EQ(r.error().kind(), ErrorKind::Io) << r.error().debug();
    EXPECT_FALSE(fs::exists(dir / "flipped.vantrel.part"));
  }
  EXPECT_GT(caught, 0);
  EXPECT_EQ(test::read_file(dest), earlier);
}

TEST_F(ExportFaults, APictureDeletedAfterTheBuildIsAFileError) {
  platform::testing::before_next(Op::Open, [&] { fs::remove(pic); }, kBuildOpens);
  auto r = export_to(library(), dest);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::Io);
  EXPECT_EQ(r.error().os_code(), ENOENT);
  expect_untouched();
}

TEST_F(ExportFaults, APictureRewrittenAfterTheBuildEndsTheExportWithItsMessage) {
  std::string grown = test::png_of_size(32, 32, "first");
  grown.resize(20 * 1024 * 1024 + 1, 'g');
  for (const std::string& bytes : {test::png_of_size(32, 32, "other"), grown}) {
    const test::Texts texts = test::refusal([&] {
      test::write_file(pic, test::png_of_size(32, 32, "first"));
      platform::testing::before_next(Op::Open, [&] { test::write_file(pic, bytes); }, kBuildOpens);
      return export_to(library(), dest);
    });
    EXPECT_EQ(texts, (test::Texts{"Das Bild „" + pic.string() + "“ hat sich während des Exports geändert. Bitte noch "
                                  "einmal exportieren.",
                                  "The picture “" + pic.string() + "” changed during the export. Please export again."}));
    expect_untouched();
  }
}

}  // namespace
}  // namespace vantrel
