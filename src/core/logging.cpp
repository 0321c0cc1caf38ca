/*
 * Decides by level and target which log records are written and sends them through a spdlog
 * logger. Filter and logger sit together in one State, published through an atomic pointer, so
 * logging takes no lock once a State exists. install builds the State from the environment; a
 * record made earlier lets current() create a default one, which install can still replace. write
 * does not ask the filter itself: callers test enabled first, as record does.
 */
#include "core/logging.hpp"

#include <atomic>
#include <memory>
#include <mutex>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ansicolor_sink.h>

namespace vantrel::log {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::Error: return spdlog::level::err;
    case Level::Warn: return spdlog::level::warn;
    case Level::Info: return spdlog::level::info;
    case Level::Debug: return spdlog::level::debug;
    case Level::Trace: return spdlog::level::trace;
    case Level::Off: break;
  }
  return spdlog::level::off;
}

// %* : the level in capitals.
class LevelFlag : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    // Trace and any level without a case of its own keep this start value.
    std::string_view name = "TRACE";
    switch (msg.level) {
      case spdlog::level::err:
      case spdlog::level::critical: name = "ERROR"; break;
      case spdlog::level::warn: name = "WARN"; break;
      case spdlog::level::info: name = "INFO"; break;
      case spdlog::level::debug: name = "DEBUG"; break;
      default: break;
    }
    dest.append(name.data(), name.data() + name.size());
  }
  // spdlog clones custom flags when it copies a pattern formatter, so each copy gets its own
  // instance.
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

// Swapped as a pair, so one load of the pointer gives a filter and the logger that belongs to it.
struct State {
  Filter filter;
  std::shared_ptr<spdlog::logger> logger;
};

std::shared_ptr<spdlog::logger> make_logger(std::FILE* out, Style style) {
  auto mode = style == Style::Always  ? spdlog::color_mode::always
              : style == Style::Never ? spdlog::color_mode::never
                                      : spdlog::color_mode::automatic;
  auto sink = std::make_shared<spdlog::sinks::ansicolor_sink<spdlog::details::console_mutex>>(out, mode);
  // The pattern below ends the time with a literal Z, which is true only while the formatter works
  // in UTC.
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  // The flag has to be added before set_pattern, which compiles the pattern and looks up custom
  // flags then. %^ and %$ enclose the level alone, so only it is coloured.
  formatter->add_flag<LevelFlag>('*').set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %^%*%$ %v");
  sink->set_formatter(std::move(formatter));
  auto logger = std::make_shared<spdlog::logger>("vantrel", std::move(sink));
  logger->set_level(spdlog::level::trace);  // the Filter decides
  // Every record is flushed at once, so the last ones before a crash are not left in a buffer.
  logger->flush_on(spdlog::level::trace);
  return logger;
}

// Held for every change to g_state, g_explicit and g_kept; readers of g_state go without it.
std::mutex g_install_mutex;
std::atomic<State*> g_state{nullptr};
bool g_explicit = false;  // under g_install_mutex
// States are never freed (not even at exit): another thread may still be
// writing through one.
auto* const g_kept = new std::vector<std::unique_ptr<State>>();

// Records made before start-up installs the logger: errors only, stderr.
State* current() {
  if (State* s = g_state.load(std::memory_order_acquire)) return s;
  std::lock_guard lock(g_install_mutex);
  // Second look under the lock: another thread may have stored a State while this one waited, and
  // the default would otherwise replace an installed logger.
  if (State* s = g_state.load(std::memory_order_acquire)) return s;
  // g_explicit stays false here, so a later install still succeeds.
  g_kept->push_back(std::make_unique<State>(State{Filter{}, make_logger(stderr, Style::Auto)}));
  g_state.store(g_kept->back().get(), std::memory_order_release);
  return g_kept->back().get();
}

}  // namespace

// Ignores ASCII case but not blanks, so Filter::parse trims first; an empty text is no level.
std::optional<Level> parse_level(std::string_view text) {
  std::string t = lower_ascii(text);
  if (t == "off") return Level::Off;
  if (t == "error") return Level::Error;
  if (t == "warn") return Level::Warn;
  if (t == "info") return Level::Info;
  if (t == "debug") return Level::Debug;
  if (t == "trace") return Level::Trace;
  return std::nullopt;
}

Filter Filter::parse(std::string_view directives, std::vector<std::string>* malformed) {
  Filter f;
  auto bad = [&](std::string_view d) {
    if (malformed) malformed->emplace_back(d);
  };
  std::size_t start = 0;
  // The last piece sets start to size + 1, which ends the loop. "warn,db=debug" has 13 characters:
  // start goes 0, 5, 14. A trailing comma only adds an empty piece, which is skipped.
  while (start <= directives.size()) {
    std::size_t comma = directives.find(',', start);
    if (comma == std::string_view::npos) comma = directives.size();
    std::string_view d = trim(directives.substr(start, comma - start));
    start = comma + 1;
    if (d.empty()) continue;
    std::size_t eq = d.find('=');
    if (eq == std::string_view::npos) {
      // A bare word is tried as a level first, so "debug" sets the fallback and is not taken as a
      // target.
      if (auto level = parse_level(d))
        f.fallback_ = *level;
      else if (d.find_first_of(" \t") == std::string_view::npos)
        f.directives_.push_back({std::string(d), Level::Trace});
      else
        bad(d);
      continue;
    }
    std::string_view target = trim(d.substr(0, eq));
    auto level = parse_level(trim(d.substr(eq + 1)));
    // Both sides are needed: "=debug" and "db=" are malformed.
    if (target.empty() || !level || d.find('=', eq + 1) != std::string_view::npos) {
      bad(d);
      continue;
    }
    // A later directive for the same target replaces the earlier one.
    std::erase_if(f.directives_, [&](const Directive& x) { return x.target == target; });
    f.directives_.push_back({std::string(target), *level});
  }
  return f;
}

// Targets match as plain text prefixes, not by module: "db" also covers "dbx". With db=debug and
// db::sql=off, a record of "db::sql::x" gets Off, because 7 characters beat 2.
Level Filter::level_for(std::string_view target) const {
  const Directive* best = nullptr;
  for (const auto& d : directives_)
    if (target.starts_with(d.target) && (!best || d.target.size() > best->target.size())) best = &d;
  return best ? best->level : fallback_;
}

// Unlike levels, styles are case-sensitive: "Never" falls through to Auto.
Style parse_style(std::optional<std::string_view> text) {
  if (!text) return Style::Auto;
  if (*text == "never") return Style::Never;
  if (*text == "always") return Style::Always;
  return Style::Auto;
}

bool install(const platform::EnvLookup& env, std::FILE* out) {
  std::lock_guard lock(g_install_mutex);
  if (g_explicit) return false;
  // An empty lookup function counts as both variables being unset.
  auto directives = env ? env("QUORVIK_LOG") : std::nullopt;
  auto style = env ? env("QUORVIK_LOG_STYLE") : std::nullopt;
  std::vector<std::string> malformed;
  Filter filter = directives ? Filter::parse(*directives, &malformed) : Filter{};
  auto logger = make_logger(out, parse_style(style ? std::optional<std::string_view>(*style) : std::nullopt));
  for (const auto& d : malformed)
    std::fprintf(out, "warning: ignoring malformed QUORVIK_LOG directive \"%s\"\n", d.c_str());
  if (!malformed.empty()) std::fflush(out);
  g_kept->push_back(std::make_unique<State>(State{std::move(filter), std::move(logger)}));
  // Stored last with release order, so a thread that loads the pointer with acquire sees the State
  // fully built.
  g_state.store(g_kept->back().get(), std::memory_order_release);
  g_explicit = true;
  return true;
}

bool enabled(Level level, std::string_view target) { return current()->filter.enabled(level, target); }

void write(Level level, std::string_view target, std::string_view message) {
  // The message is passed as an argument, not as the format string, so braces in it are printed as
  // they are.
  current()->logger->log(to_spdlog(level), "{}: {}", target, message);
}

}  // namespace vantrel::log
