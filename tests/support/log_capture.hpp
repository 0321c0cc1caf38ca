#pragma once
// The log lines a piece of work writes at warning level and above, read by
// capturing stderr around it.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/logging.hpp"
#include "support/fake_env.hpp"

namespace vantrel::test {

template <class F>
std::vector<std::string> warnings_during(F&& f) {
  log::install(fake_env({{"QUORVIK_LOG", "warn"}}));
  ::testing::internal::CaptureStderr();
  f();
  std::fflush(stderr);
  std::istringstream out(::testing::internal::GetCapturedStderr());
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

}  // namespace vantrel::test
