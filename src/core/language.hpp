#pragma once
// The process-wide language flag: German from the start, changed only by
// `set_language`. Read without a lock whenever a text for the user is built.
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vantrel {

enum class Lang { De, En };

Lang current_lang();
void set_lang(Lang lang);
bool is_german();

// Picks the German or the English text by the flag at this moment.
inline const char* tr(const char* de, const char* en) { return is_german() ? de : en; }
std::string tr(std::string_view de, std::string_view en);

// "de" or "en" sets the flag; any other code is a Config error
// ("unsupported language: <code>") and leaves the flag as it was.
Status set_lang_code(std::string_view code);

}  // namespace vantrel
