#pragma once
// The process's one logger. Records carry a level and a target (the module
// path of the code: "quorvik_lib", "quorvik_lib::db", ...) and go to stderr
// as `<time> <LEVEL> <target>: <message>`.
//
// QUORVIK_LOG holds the filter: comma-separated directives `level` or
// `target=level` (a bare target means every level); for a record the
// directive with the longest target that begins its target wins, a bare
// level stands for every other target, and without any valid directive only
// errors are written. QUORVIK_LOG_STYLE: "never", "always", else colour when
// stderr is a terminal. No secret, token or file content goes into a record.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/env.hpp"

namespace vantrel::log {

enum class Level { Off, Error, Warn, Info, Debug, Trace };

std::optional<Level> parse_level(std::string_view text);

class Filter {
 public:
  // Only errors, for every target.
  Filter() = default;
  // Malformed directives are skipped; their texts are added to `malformed`.
  static Filter parse(std::string_view directives, std::vector<std::string>* malformed = nullptr);

  Level level_for(std::string_view target) const;
  bool enabled(Level level, std::string_view target) const {
    return level != Level::Off && level <= level_for(target);
  }

 private:
  struct Directive {
    std::string target;
    Level level;
  };
  std::vector<Directive> directives_;  // with a target
  Level fallback_ = Level::Error;
};

enum class Style { Auto, Always, Never };
Style parse_style(std::optional<std::string_view> text);

// Installs the logger from QUORVIK_LOG and QUORVIK_LOG_STYLE, writing to
// `out`. A malformed directive is reported once on `out` and ignored. When a
// logger is installed already, nothing changes and the result is false.
bool install(const platform::EnvLookup& env, std::FILE* out = stderr);

bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

template <class... Args>
void record(Level level, std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  if (enabled(level, target)) write(level, target, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  record(Level::Error, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  record(Level::Warn, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  record(Level::Info, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  record(Level::Debug, target, f, std::forward<Args>(args)...);
}

}  // namespace vantrel::log
