#pragma once
// What the benchmarks share: a failed step ends the run with its error.
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/result.hpp"

namespace vantrel::bench {

template <class T>
T must(Result<T> r) {
  if (!r) {
    std::fprintf(stderr, "%s\n", r.error().debug().c_str());
    std::exit(1);
  }
  return std::move(r).value();
}
inline void must(Status s) {
  if (!s) {
    std::fprintf(stderr, "%s\n", s.error().debug().c_str());
    std::exit(1);
  }
}

}  // namespace vantrel::bench
