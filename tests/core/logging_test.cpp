/*
 * Checks the log filter on its own, from directive text to the level for a target, and then the
 * installed logger with its output read back from a temporary file. The logger is installed once
 * per process and a second install is refused, so a single test covers everything that needs it.
 * The environment is faked, which keeps the machine's own log settings out.
 */
#include "core/logging.hpp"

#include <cstdio>

#include <gtest/gtest.h>

#include "support/fake_env.hpp"

namespace vantrel::log {
namespace {

TEST(LogFilter, DirectivesAndMostSpecificPrefix) {
  struct Case {
    const char* directives;
    const char* target;
    Level want;
  };
  // The longest matching target prefix decides, then a bare level, then Error. With
  // `warn,quorvik_lib=debug,quorvik_lib::db=off`, the target `quorvik_lib::backup` matches just
  // `quorvik_lib` and gets Debug, while `other` matches no prefix and gets Warn.
  const Case cases[] = {
      {"", "quorvik_lib", Level::Error},
      {"info", "quorvik_lib::db", Level::Info},
      {"INFO", "x", Level::Info},
      {"quorvik_lib=debug", "quorvik_lib::db", Level::Debug},
      {"quorvik_lib=debug", "other", Level::Error},
      {"warn,quorvik_lib=debug,quorvik_lib::db=off", "quorvik_lib::db", Level::Off},
      {"warn,quorvik_lib=debug,quorvik_lib::db=off", "quorvik_lib::backup", Level::Debug},
      {"warn,quorvik_lib=debug,quorvik_lib::db=off", "other", Level::Warn},
      {"quorvik_lib::db=off,quorvik_lib=trace", "quorvik_lib::db", Level::Off},  // order does not matter
      {"quorvik_lib=info,quorvik_lib=warn", "quorvik_lib", Level::Warn},          // a later one replaces
      {"quorvik_lib", "quorvik_lib::db", Level::Trace},                           // bare target: every level
      {" debug , ", "x", Level::Debug},
      {"quorvik_lib=loud", "quorvik_lib", Level::Error},  // malformed: ignored
  };
  for (const auto& c : cases) EXPECT_EQ(Filter::parse(c.directives).level_for(c.target), c.want) << c.directives;
}

TEST(LogFilter, ReportsEachMalformedDirective) {
  std::vector<std::string> bad;
  // Malformed parts are collected in the order given, and the good ones around them still apply.
  // As `a=loud` is dropped, `a` falls back to the bare `info`.
  Filter f = Filter::parse("info,a=loud,=debug,a=b=c,two words,b=debug", &bad);
  EXPECT_EQ(bad, (std::vector<std::string>{"a=loud", "=debug", "a=b=c", "two words"}));
  EXPECT_EQ(f.level_for("b"), Level::Debug);
  EXPECT_EQ(f.level_for("a"), Level::Info);
  EXPECT_FALSE(f.enabled(Level::Debug, "a"));
  EXPECT_TRUE(f.enabled(Level::Error, "a"));
  // `off` silences errors too.
  EXPECT_FALSE(Filter::parse("off").enabled(Level::Error, "a"));
}

TEST(LogFilter, Style) {
  EXPECT_EQ(parse_style(std::nullopt), Style::Auto);
  EXPECT_EQ(parse_style("never"), Style::Never);
  EXPECT_EQ(parse_style("always"), Style::Always);
  // Style words are matched by exact case, unlike level names, where `INFO` works.
  EXPECT_EQ(parse_style("Always"), Style::Auto);
}

// Reads the whole stream from its start. C requires a flush or a repositioning between writing and
// reading on the same stream; the flush also brings buffered lines into the file.
std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string out;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  return out;
}

TEST(Logger, InstallsOnceAndWritesFilteredLines) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  // No bare level is given, so targets outside `quorvik_lib::backup` stay at Error. That is why
  // the second message below is dropped and the third is written.
  auto env = test::fake_env({{"QUORVIK_LOG", "quorvik_lib::backup=info,nonsense=loud"}, {"QUORVIK_LOG_STYLE", "never"}});
  ASSERT_TRUE(install(env, out));

  info("quorvik_lib::backup", "Unfertige Wiederherstellung verworfen: {}", "/d/x.restoring");
  info("quorvik_lib", "Ein anderer Start übernimmt gerade die Daten, dieser endet");  // filtered out
  error("quorvik_lib", "Wiederherstellen vor dem Start fehlgeschlagen: {}", 42);

  // A second install keeps the first logger and its filter.
  std::FILE* other = std::tmpfile();
  // Had this `trace` filter taken effect, the debug line that follows would be written somewhere;
  // both streams are checked for it.
  EXPECT_FALSE(install(test::fake_env({{"QUORVIK_LOG", "trace"}}), other));
  debug("quorvik_lib", "not written");
  EXPECT_EQ(contents(other), "");
  std::fclose(other);

  std::string text = contents(out);
  std::fclose(out);
  EXPECT_NE(text.find("warning: ignoring malformed QUORVIK_LOG directive \"nonsense=loud\"\n"), std::string::npos);
  // Searches again from one character past the first hit, so npos means that the warning occurs
  // once.
  EXPECT_EQ(text.find("ignoring", text.find("ignoring") + 1), std::string::npos) << "reported once";
  EXPECT_NE(text.find("Z INFO quorvik_lib::backup: Unfertige Wiederherstellung verworfen: /d/x.restoring\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Z ERROR quorvik_lib: Wiederherstellen vor dem Start fehlgeschlagen: 42\n"), std::string::npos);
  EXPECT_EQ(text.find("anderer Start"), std::string::npos);
  EXPECT_EQ(text.find("not written"), std::string::npos);
  // The escape character starts a terminal colour sequence.
  EXPECT_EQ(text.find('\033'), std::string::npos) << "style never: no colour";
  // <time>: 2026-12-31T00:00:00.000Z at the start of a record line.
  auto line = text.find("INFO");
  ASSERT_NE(line, std::string::npos);
  // Goes back from `INFO` to the end of the previous line and takes the 24 characters after it,
  // the full length of a timestamp with milliseconds and `Z`.
  std::string stamp = text.substr(text.rfind('\n', line) + 1, 24);
  EXPECT_EQ(stamp.size(), 24u);
  EXPECT_EQ(stamp[4], '-');
  EXPECT_EQ(stamp[10], 'T');
  EXPECT_EQ(stamp[23], 'Z');
}

}  // namespace
}  // namespace vantrel::log
