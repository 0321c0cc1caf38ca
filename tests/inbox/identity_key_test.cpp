// The identity key of a file name, by which the cleanup finds versions of
// one map.
#include <gtest/gtest.h>

#include "inbox/name_key.hpp"

namespace vantrel::inbox {
namespace {

TEST(IdentityKey, Table) {
  struct Case {
    const char* file;
    const char* key;
  };
  const Case cases[] = {
      {"Harbor Run - Bob.pugc", "harborrun|bob"},
      {"07 Harbor Run - Bob.pugc", "harborrun|bob"},     // a list number goes
      {"12Harbor Run - Bob.pugc", "harborrun|bob"},
      {"2024 Harbor Run - Bob.pugc", "2024harborrun|bob"},  // a year stays
      {"HARBOR-RUN! - BOB.pugc", "harborrun|bob"},       // case and punctuation folded
      {"Harbor Run v2 - Bob.pugc", "harborrun|bob"},     // the version is no part of it
      {"Harbor_Run_v2 - Bob.pugc", "harborrunv2|bob"},   // unless the parser leaves it in the name
      {"Harbor Run v1.2 [Night Edition] - Bob.pugc", "harborrun[nightedition|bob"},
      {"Harbor Run [Fix].pugc", "harborrun[fix"},
      {"Ärger Bahn - Jörg.pugc", "ärgerbahn|jörg"},
      {"TDM - Harbor Run - Bob.pugc", "harborrun|bob"},  // the category is no part of it
      {"Harbor Run.pugc", "harborrun"},
      {"!!!.pugc", ""},                                  // no name, no key
      {"!!! - Bob.pugc", ""},
      {".pugc", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(identity_key(c.file), c.key) << c.file;
}

}  // namespace
}  // namespace vantrel::inbox
