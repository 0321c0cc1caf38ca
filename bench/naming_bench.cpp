// Naming speed over a library of generated, realistic map file names: parse,
// build and detect the category of each, then the naming functions one stage
// at a time (hint, keywords, parse, variant marks, signatures, in-game names).
// The reference loop copies and ICU-lower-cases the same strings in the same
// run. The listing's naming work as a whole is measured where it runs, in the
// listing (library_query_bench, listing_serve_bench).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "naming/builtin_categories.hpp"
#include "naming/category_hint.hpp"
#include "naming/file_name.hpp"
#include "naming/in_game_names.hpp"
#include "naming/signature.hpp"
#include "naming/variant_marker.hpp"
#include "platform/text.hpp"

using namespace vantrel;
using Clock = std::chrono::steady_clock;

namespace {

// The seed is fixed, so repeated runs of one build with the same `n` measure the same names and
// their figures can be compared.
std::vector<std::string> make_names(std::size_t n) {
  std::mt19937 rng(20261231);
  auto pick = [&](const auto& v) -> const auto& { return v[rng() % std::size(v)]; };
  const char* modes[] = {"TDM", "ZOMBIE", "Race", "HIDE AND SEEK", "FFA", "GUNGAME", "1v1", "BR", "OnlyUp"};
  const char* words[] = {"Sky", "Arena", "Desert", "Storm", "Night", "City", "Maze", "Tower", "Jungle", "Prison",
                         "Boxing", "Zombie", "Survival", "Parkour", "Island", "Factory", "Bunker", "Straße",
                         "Château", "Nebel", "Castle", "Dust", "Harbor", "Canyon"};
  const char* creators[] = {"Bob", "MapBauer", "xX_Sniper_Xx", "Anna", "Jürgen", "John.Doe", "KimLee", "Team7"};
  const char* tags[] = {"Night", "Fix", "Edit 2", "Remix", "Winter"};
  std::vector<std::string> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string s;
    const unsigned style = rng() % 8;
    // Drawn independently, so both words can be the same. They are drawn for each style, as all
    // eight use them.
    const std::string w1 = pick(words), w2 = pick(words);
    switch (style) {
      case 0:  // the canonical form
        // For example "TDM - Sky Arena v1.3 [Remix] - Bob".
        s = std::string(pick(modes)) + " - " + w1 + " " + w2 + " v1." + std::to_string(rng() % 10) + " [" +
            pick(tags) + "] - " + pick(creators);
        break;
      case 1:
        s = std::string(pick(modes)) + " - " + w1 + " " + w2 + " - " + pick(creators);
        break;
      case 2:  // list number and underscores
        // The prefix follows the index, not the generator: i = 4 gives "04_Sky_Arena", i = 9 gives
        // "19_Sky_Arena".
        s = (i % 10 < 9 ? "0" : "1") + std::to_string(i % 10) + "_" + w1 + "_" + w2;
        break;
      case 3:  // camel case with a date stamp and a copy counter
        // For example "SkyArena (12.03.2024) (2)"; the date is constant and the counter runs from
        // 0 to 4.
        s = w1 + w2 + " (12.03.2024) (" + std::to_string(rng() % 5) + ")";
        break;
      case 4:
        s = w1 + " " + w2 + " by " + pick(creators);
        break;
      case 5:
        // No separator before the version, as in "SkyArenav3"; the number is 1 to 9.
        s = w1 + w2 + "v" + std::to_string(rng() % 9 + 1);
        break;
      case 6:
        s = w1 + " " + w2 + " Fixed - " + pick(creators);
        break;
      default:
        // The mode stands between the words instead of in front, after a number from 10 to 98: "42
        // Sky TDM Arena (upd Dec 3rd 24)".
        s = std::to_string(10 + rng() % 89) + " " + w1 + " " + pick(modes) + " " + w2 + " (upd Dec 3rd 24)";
        break;
    }
    // Every seventh name, starting with the first, gets the upper-case extension.
    s += (i % 7 == 0) ? ".PUGC" : ".pugc";
    out.push_back(std::move(s));
  }
  return out;
}

// Copies the built-in categories into a table of owned strings, the form from which both the
// category index and the mode words are built.
naming::KeywordTable builtin_table() {
  naming::KeywordTable t;
  for (const auto& c : naming::BUILTIN_CATEGORIES) {
    naming::CategoryKeywords row{std::string(c.key), {}};
    for (auto k : c.keywords) row.keywords.emplace_back(k);
    t.push_back(std::move(row));
  }
  return t;
}

// Returns the fastest round rather than an average, since other load on the machine only ever adds
// time. With no rounds the start value 1e300 comes back.
template <class F>
double best_ms(int rounds, F&& f) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = Clock::now();
    f();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    best = std::min(best, ms);
  }
  return best;
}

// Each measured loop stores its total here. A volatile write must be carried out, so the compiler
// can't drop the work that led to it.
volatile std::size_t sink;

// The stem rule the catalog hands to the in-game names: the canonical name of
// the parts the level carries, cleaned.
std::string stem_rule(const naming::StemNameInput& in) {
  return naming::build_clean_file_name({in.category, in.display_name, in.version, in.creator, in.variant_label});
}

}  // namespace

// Arguments (optional, for profiling): the number of names, the rounds.
int main(int argc, char** argv) {
  const std::size_t kMaps = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
  const int kRounds = argc > 2 ? std::atoi(argv[2]) : 7;
  const auto names = make_names(kMaps);
  const auto table = builtin_table();

  const double ref = best_ms(kRounds, [&] {
    std::size_t total = 0;
    // Declared outside the loop so that its buffer can be reused from name to name, while `copy`
    // is built afresh for each.
    std::string lower;
    for (const auto& n : names) {
      std::string copy = n;
      text::to_lower_into(copy, lower);
      total += lower.size() + copy.size();
    }
    sink = total;
  });

  const double core = best_ms(kRounds, [&] {
    // Index and mode words are built inside the timed function, so each round pays for this setup
    // once, spread over all names.
    const naming::CategoryIndex index(table);
    const naming::ModeWords modes(naming::mode_words_from_categories(table));
    std::size_t total = 0;
    for (const auto& n : names) {
      const naming::FileNameParts p = naming::parse_file_name(n, modes);
      total += naming::clean_file_name_chars(naming::build_file_name(p)).size();
      if (auto c = naming::detect_category(n, index)) total += c->size();
    }
    sink = total;
  });

  // The naming stages one at a time over all names.
  const naming::CategoryIndex index(table);
  std::vector<naming::FileNameParts> parsed(names.size());
  // Parsed ahead of the timing, so that the marker, signature and build stages below measure only
  // their own work. These stages use the built-in mode words, not the `ModeWords` made from the
  // table above.
  for (std::size_t i = 0; i < names.size(); ++i) parsed[i] = naming::parse_file_name_builtin(names[i]);
  const double t_hint = best_ms(kRounds, [&] {
    std::size_t total = 0;
    for (const auto& n : names)
      if (auto c = naming::category_hint_for(n, index)) total += c->size();
    sink = total;
  });
  const double t_keywords = best_ms(kRounds, [&] {
    std::size_t total = 0;
    for (const auto& n : names)
      if (auto c = naming::category_by_keywords(n, index)) total += c->size();
    sink = total;
  });
  const double t_parse = best_ms(kRounds, [&] {
    std::size_t total = 0;
    // `value_or` covers names for which the parser finds no name part; they add 0 to the total.
    for (const auto& n : names) total += naming::parse_file_name_builtin(n).name.value_or("").size();
    sink = total;
  });
  const double t_marker = best_ms(kRounds, [&] {
    std::size_t total = 0;
    for (const auto& p : parsed)
      if (auto m = naming::variant_marker(p)) total += m->label.size();
    sink = total;
  });
  const double t_signature = best_ms(kRounds, [&] {
    std::size_t total = 0;
    for (const auto& p : parsed) total += naming::name_signature(p).base_words.size();
    sink = total;
  });
  // Marker and signature from one set of words, as a listing wants both.
  const double t_marker_signature = best_ms(kRounds, [&] {
    std::size_t total = 0;
    for (const auto& p : parsed) {
      // The words are computed once and shared. The marker has to read them first, because the
      // signature call then takes them over by move.
      naming::SignatureWords words = naming::signature_words(p);
      if (auto m = naming::variant_marker(p, words)) total += m->label.size();
      total += naming::name_signature(p, std::move(words)).base_words.size();
    }
    sink = total;
  });
  const double t_build = best_ms(kRounds, [&] {
    std::size_t total = 0;
    for (const auto& p : parsed) total += naming::clean_file_name_chars(naming::build_file_name(p)).size();
    sink = total;
  });

  // The requests are filled before the clock starts, so parsing and category detection don't count
  // towards the in-game stage.
  std::vector<naming::NameRequest> requests(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto& r = requests[i];
    // Ids start at 1, one above the index.
    r.id = static_cast<std::int64_t>(i + 1);
    r.current_file_name = names[i];
    r.display_name = parsed[i].name;
    r.category = naming::detect_category(names[i], index);
    r.creator = parsed[i].creator;
    r.version = parsed[i].version;
    // Aliases belong to a category, so a name without a detected one keeps the empty default.
    if (r.category) r.aliases = index.aliases(*r.category);
  }
  // Unlike the other stages this one gets all requests in a single call, with `stem_rule` as the
  // callback that builds a stem.
  const double t_in_game = best_ms(kRounds, [&] { sink = naming::in_game_names(requests, {}, {}, stem_rule).size(); });

  // Milliseconds to names per second: 10,000 names in 50 ms give 10,000 / 0.05 = 200,000.
  const double per_sec_core = kMaps / (core / 1000.0);
  const double per_sec_ref = kMaps / (ref / 1000.0);
  std::printf("naming bench: %zu generated file names, best of %d rounds\n", kMaps, kRounds);
  std::printf("  reference (copy + ICU lower-case): %8.2f ms  %12.0f names/s\n", ref, per_sec_ref);
  // The ratio is time over time, so higher means slower: 50 ms against a reference of 5 ms prints
  // 10.0x.
  std::printf("  parse + build + detect category:   %8.2f ms  %12.0f names/s  ratio %.1fx reference\n", core,
              per_sec_core, core / ref);
  // Each stage was timed by itself over all names, so these figures don't add up to the combined
  // time printed above.
  std::printf("  stages: hint %.2f, keywords %.2f, parse %.2f, marker %.2f, signature %.2f (both from "
              "one set of words %.2f), build + clean %.2f, in-game names %.2f ms\n",
              t_hint, t_keywords, t_parse, t_marker, t_signature, t_marker_signature, t_build, t_in_game);
  return 0;
}
