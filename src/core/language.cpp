/*
 * Keeps the language in one atomic flag that tr reads at each call, so a text built before a
 * switch stays in its old language.
 */
#include "core/language.hpp"

#include <atomic>

namespace vantrel {

namespace {
// Relaxed access is enough, since no other data is published through the flag.
std::atomic<bool> g_english{false};
}

Lang current_lang() { return g_english.load(std::memory_order_relaxed) ? Lang::En : Lang::De; }
void set_lang(Lang lang) { g_english.store(lang == Lang::En, std::memory_order_relaxed); }
bool is_german() { return !g_english.load(std::memory_order_relaxed); }

Status set_lang_code(std::string_view code) {
  if (code == "de") {
    set_lang(Lang::De);
  } else if (code == "en") {
    set_lang(Lang::En);
  } else {
    return Error::config("unsupported language: " + std::string(code));
  }
  return {};
}

std::string tr(std::string_view de, std::string_view en) {
  return std::string(is_german() ? de : en);
}

}  // namespace vantrel
