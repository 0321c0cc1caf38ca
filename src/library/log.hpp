/*
 * Formats each message here, its format string checked against the argument types, and leaves
 * `write` to decide by level whether it is printed.
 */
#pragma once
// Log lines of the library, through the core's logger.
#include <fmt/format.h>

#include <string>
#include <string_view>

namespace vantrel::liblog {

void write(int level, std::string_view target, const std::string& message);
// Smaller is more severe: `write` drops values above Error.
enum Level { Error = 0, Warn = 1, Info = 2, Debug = 3 };

template <class... A>
void error(std::string_view target, fmt::format_string<A...> f, A&&... a) {
  write(Error, target, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void warn(std::string_view target, fmt::format_string<A...> f, A&&... a) {
  // The text is built before `write` filters, so a dropped warning still costs its formatting.
  write(Warn, target, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void info(std::string_view target, fmt::format_string<A...> f, A&&... a) {
  write(Info, target, fmt::format(f, std::forward<A>(a)...));
}

}  // namespace vantrel::liblog
