#pragma once
// The script the window puts into its page before the page's own script
// runs: the carrier's bases, the link opener, native alert and confirm, and
// the drag region. Page scripts of the window are not subject to the page's
// content security policy.
#include <string>

namespace vantrel::shell {

const std::string& window_page_script();

}  // namespace vantrel::shell
