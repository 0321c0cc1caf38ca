#pragma once
// The log lines a piece of code writes, read off stderr. The logger is
// installed once per process, so the first caller's filter holds for every
// later one: both helpers ask for "info" (which includes warnings and errors).
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/logging.hpp"
#include "support/fake_env.hpp"

namespace vantrel::test {

template <class F>
std::string log_during(F&& f) {
  log::install(fake_env({{"QUORVIK_LOG", "info"}, {"QUORVIK_LOG_STYLE", "never"}}));
  ::testing::internal::CaptureStderr();
  f();
  std::fflush(stderr);
  return ::testing::internal::GetCapturedStderr();
}

// The lines at warning level and above.
template <class F>
std::vector<std::string> warnings_during(F&& f) {
  std::istringstream out(log_during(std::forward<F>(f)));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);)
    if (line.find(" WARN ") != std::string::npos || line.find(" ERROR ") != std::string::npos) lines.push_back(line);
  return lines;
}

}  // namespace vantrel::test
