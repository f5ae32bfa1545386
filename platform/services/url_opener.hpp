#pragma once
#include <string>

namespace pm {

// Hands an http or https URL to the desktop's opener (xdg-open) without a shell in between. Other
// schemes are refused, so no file or program is ever started from a URL. Returns whether the opener
// was started.
bool open_in_browser(const std::string& url);

}  // namespace pm
