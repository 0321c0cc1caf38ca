#pragma once
// Address checks of the window: what the link opener may hand to the
// system, and which navigations stay inside the program.
#include <string_view>

namespace vantrel::shell {

// The opener's scope: `http://…`, `https://…`, `mailto:…` and `tel:…` (scheme
// compared without regard to case). Anything else, and any address that
// carries a control character or blank, is refused.
bool opener_allows(std::string_view url);

// True for addresses of the program's own pages (`vantrel://localhost/…`).
bool is_app_uri(std::string_view uri);

}  // namespace vantrel::shell
