#pragma once
// The log lines a piece of code writes, read off stderr. The logger is
// installed once per process, so the first caller's filter holds for every
// later one: the tests that read log lines ask for "info" (which includes
// warnings and errors).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

}  // namespace vantrel::test
